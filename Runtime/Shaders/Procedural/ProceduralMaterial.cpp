/*
 * Drives a material whose textures the Substance kit computes while the program runs. Loading
 * resolves the package, the output textures and the input images, then queues the material with
 * the Substance system, which calls back through a table of hooks to link it, start its
 * computation and fetch input pixels. A new input value is first handed to the system as pending
 * and later applied to the input, whose flags decide what the next computation sends. The input
 * list is shared between threads under the inputs lock, while the handle record is reference
 * counted and swapped atomically.
 */
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"
#include "Runtime/Shaders/Procedural/SubstanceArchive.h"

namespace
{
// The player is always in play mode.
constexpr bool kPlayMode = true;

// Names the two inputs that can be fixed in the linked data. While the material's baked flag is
// set, PushInputs passes over them, and applying a value to either one drops the handle.
bool IsBakedSizeOrSeed(const EngineString& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

// Ties a kit pixel format code to the image format the source texture is extracted into.
// Sixteen-bit formats are extracted with 8 bits a channel and widened afterwards into a separate
// buffer.
struct TextureInputFormat
{
    unsigned code;
    TextureFormat format;
    int sixteenBitChannels; // 0: 8-bit data in the image itself
};

constexpr TextureInputFormat kTextureInputFormats[] = {
    {0, kTexFormatRGBA32, 0}, {1, kTexFormatDXT1, 0},   {8, kTexFormatRGB24, 0},  {9, kTexFormatDXT3, 0},
    {12, kTexFormatAlpha8, 0}, {16, kTexFormatRGBA32, 4}, {17, kTexFormatDXT5, 0}, {24, kTexFormatRGB24, 3},
};

const TextureInputFormat* FindTextureInputFormat(unsigned code)
{
    for (const TextureInputFormat& entry : kTextureInputFormats)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// Frees the image and the buffer with the counterparts of the allocations in ApplyTextureInput,
// and resets the fields so that a second call finds nothing to free.
void FreeTextureInput(SubstanceTextureInput& input)
{
    delete input.image; // pixels under NewDelete
    input.image = nullptr;
    if (input.buffer != nullptr)
        FreeLabeled(input.buffer, kMemSubstance);
    input.buffer = nullptr;
    input.descriptor = SubstanceTextureInputDesc{};
}
} // namespace

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreateMode mode) : Kavra::Material(label, mode)
{
    if (const SubstanceSystem* system = GetSubstanceSystem())
        m_LoadGeneration = system->GetLoadGeneration();
}

// Must be entered with the object registry locked by this thread, since the lock is given up and
// taken again inside. The order matters: the system first forgets the material, then the handle
// goes, and the input pixels go last because descriptors pushed to the kit point into them.
ProceduralMaterial::~ProceduralMaterial()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        // The worker may need the registry (an input texture) to finish the computation being waited for.
        UnlockObjectRegistry();
        system->ForgetMaterial(this);
        LockObjectRegistry();
    }
    ReleaseHandle();
    // Textures outliving the material must not reach it.
    for (ProceduralTexture* texture : m_Textures)
        if (texture != nullptr)
            texture->DetachMaterial(this);
    for (SubstanceTextureInput& input : m_TextureInputs)
        FreeTextureInput(input);
    m_TextureInputs.clear();
}

template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_TextureReferences, "m_Textures");
    transfer.Transfer(m_Flags, "m_Flags");
    // Cleared on the object in either direction, once the flags have passed through the stream;
    // the read flag below is cleared on reading alone.
    m_Flags &= ~unsigned(kProceduralMaterialInputChanged);
    if constexpr (TransferFunction::IsReading())
        m_Flags &= ~unsigned(kProceduralMaterialReadFlag);
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_PrototypeName, "m_PrototypeName");
    transfer.Align();
    // An empty prototype name is replaced by the object's own name, which clones then copy.
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)

void ProceduralMaterial::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    SubstanceSystem* system = GetSubstanceSystem();
    // With bit value 2 set, resolving and queueing are skipped here; OnAfterLoadThreaded does its
    // own resolving. Registration for animation happens either way.
    if ((mode & 2) == 0)
    {
        // Resolving comes before queueing, so the system gets a material with its textures and
        // archive in place. Materials with the generate or cache behaviour are not queued on load.
        ResolveReferences(false);
        ResolveAlphaSources();
        if (system != nullptr && m_LoadingBehavior != kProceduralLoadingGenerate &&
            m_LoadingBehavior != kProceduralLoadingCache)
            system->QueueMaterial(this);
    }
    if (system != nullptr)
        system->RegisterAnimatedMaterial(this);
}

void ProceduralMaterial::OnAfterLoadThreaded()
{
    // The same resolving as in OnAfterLoad, but through look-ups that may load the objects. Just
    // the two threaded behaviours are queued for linking from here.
    Super::OnAfterLoadThreaded();
    ResolveReferences(true);
    ResolveAlphaSources();
    if (SubstanceSystem* system = GetSubstanceSystem();
        system != nullptr && (m_LoadingBehavior == kProceduralLoadingThreaded ||
                              m_LoadingBehavior == kProceduralLoadingThreadedCache))
        system->QueueForLinking(this);
}

// Null until the material is linked, and also when its record carries no kit handle.
SubstanceHandle* ProceduralMaterial::GetHandle() const
{
    const SubstanceHandleRecord* record = GetHandleRecord();
    return record != nullptr ? record->handle : nullptr;
}

Object* ProceduralMaterial::Resolve(int instanceID, int classID, bool threaded) const
{
    if (instanceID == 0)
        return nullptr;
    Object* object = threaded ? Object::LookupInstanceIDOrLoad(instanceID) : DereferenceInstanceID(instanceID);
    // The class check is what lets the callers cast the result with static_cast; an object of
    // another class counts as missing.
    if (object == nullptr || !Object::IsDerivedFromClassID(object->GetCachedClassID(), classID))
        return nullptr;
    return object;
}

// Turns the stored references into pointers and input texture IDs. It can run more than once, as
// cloning does: existing image input entries are reused and the texture pointers are overwritten.
void ProceduralMaterial::ResolveReferences(bool threaded)
{
    if (m_TextureReferences.empty())
    {
        SetFlag(kProceduralMaterialBroken);
        return;
    }
    SubstanceArchive* archive = static_cast<SubstanceArchive*>(
        Resolve(m_SubstancePackage.GetInstanceID(), ClassID::SubstanceArchive, threaded));
    SetArchive(archive);
    if (archive == nullptr)
        m_SubstancePackage = PPtr<SubstanceArchive>();
    // Baked materials can go on without a package, because their textures need no computation; for
    // other behaviours a missing package breaks the material.
    if (archive == nullptr && m_LoadingBehavior != kProceduralLoadingBaked)
    {
        SetFlag(kProceduralMaterialBroken);
        return;
    }
    // Image inputs are numbered by their order among the image inputs alone. With the inputs
    // float, image, float, image, the last one uses m_TextureInputs[1]. PushInputs and
    // ApplyTextureInput count the same way, so the three must stay in step.
    size_t imageInputs = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != kSubstanceInputImage)
            continue;
        if (imageInputs == m_TextureInputs.size())
            m_TextureInputs.emplace_back();
        Object* texture = Resolve(input.value.texture.GetInstanceID(), ClassID::Texture2D, threaded);
        // The ID is kept rather than the pointer, so a texture destroyed later is simply not found
        // when its pixels are wanted.
        m_TextureInputs[imageInputs].textureInstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
        ++imageInputs;
    }
    // Entry i stands for reference i, and a missing texture leaves a null in its place. This is
    // why loops over m_Textures test for null.
    m_Textures.resize(m_TextureReferences.size(), nullptr);
    for (size_t i = 0; i < m_TextureReferences.size(); ++i)
    {
        auto* texture = static_cast<ProceduralTexture*>(
            Resolve(m_TextureReferences[i].GetInstanceID(), ClassID::ProceduralTexture, threaded));
        m_Textures[i] = texture;
        if (texture == nullptr)
        {
            // One missing texture marks the material broken, yet the remaining textures are still
            // resolved and attached.
            m_TextureReferences[i] = PPtr<ProceduralTexture>();
            SetFlag(kProceduralMaterialBroken);
            continue;
        }
        texture->AttachMaterial(this);
    }
}

// Completes alpha source UIDs that lack their upper half, which holds the package UID of the
// source texture. The source is the first texture of this material whose type matches; without a
// match the UID stays as it is.
void ProceduralMaterial::ResolveAlphaSources()
{
    for (ProceduralTexture* texture : m_Textures)
    {
        // A non-zero upper half means the UID is already complete, so running this again changes
        // nothing.
        if (texture == nullptr || texture->GetAlphaSource() == 0 || (texture->GetAlphaSourceUID() >> 32) != 0)
            continue;
        for (ProceduralTexture* source : m_Textures)
            if (source != nullptr && source->GetType() == texture->GetAlphaSource())
            {
                // For example, a source with package UID 5 and a stored lower half of 7 give
                // 0x0000000500000007.
                const uint64_t packageHalf = uint64_t(source->GetPackageUID()) << 32;
                texture->SetAlphaSourceUID(packageHalf | (texture->GetAlphaSourceUID() & 0xFFFFFFFFull));
                break;
            }
    }
}

// Gives a clone textures of its own in place of those it shares with its source. This is put off
// until the first RebuildTextures, so a clone that is never rebuilt costs no texture copies.
void ProceduralMaterial::CloneTextures()
{
    // Cleared first, so later rebuilds take the ordinary route and do not copy again. A baked
    // clone stops right after this and keeps sharing its textures.
    ClearFlag(kProceduralMaterialCopyTextures);
    if (kPlayMode && m_LoadingBehavior == kProceduralLoadingBaked)
        return;
    m_Textures.resize(m_TextureReferences.size(), nullptr);
    for (size_t i = 0; i < m_TextureReferences.size(); ++i)
    {
        // Relies on m_Textures as filled by ResolveReferences in Clone. A null entry gives a null
        // reference, and the resolving below then marks the material broken.
        ProceduralTexture* old = m_Textures[i];
        ProceduralTexture* copy = old != nullptr ? ProceduralTexture::CreateCopy(*old, *this) : nullptr;
        m_TextureReferences[i] = PPtr<ProceduralTexture>(copy);
    }
    {
        SubstanceLock::AutoLock inputs(SubstanceSystem::GetInputsLock());
        // Marks the whole list, so that the first computation pushes unchanged values as well.
        for (SubstanceInput& input : m_Inputs)
            input.flags |= kSubstanceInputMustSend;
    }
    // Replaces the shared pointers in m_Textures with the copies and attaches this material to
    // them.
    ResolveReferences(false);
    if (m_LoadingBehavior == kProceduralLoadingGenerate || m_LoadingBehavior == kProceduralLoadingCache)
        SetFlag(kProceduralMaterialGenerationRequested);
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueForLinking(this);
}

// A pending texture copy goes first and queues the material for linking itself. Otherwise baked
// materials are left alone and the rest are queued for computation.
void ProceduralMaterial::RebuildTextures()
{
    if (HasFlag(kProceduralMaterialCopyTextures))
    {
        CloneTextures();
        return;
    }
    if (kPlayMode && m_LoadingBehavior == kProceduralLoadingBaked)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueMaterial(this);
}

// Copies the settings and inputs but no handle record, so the clone starts unlinked. Null when the
// object cannot be created.
ProceduralMaterial* ProceduralMaterial::Clone(ProceduralMaterial& source)
{
    ProceduralMaterial* copy = CreateRuntimeObject<ProceduralMaterial>(4, kMemBaseObject);
    if (copy == nullptr)
        return nullptr;
    copy->m_SubstancePackage = source.m_SubstancePackage;
    copy->m_PrototypeName = source.m_PrototypeName;
    copy->m_Width = source.m_Width;
    copy->m_Height = source.m_Height;
    copy->m_TextureReferences = source.m_TextureReferences;
    copy->m_AnimationUpdateRate = source.m_AnimationUpdateRate;
    {
        // The source's inputs may be changed by another thread while they are copied.
        SubstanceLock::AutoLock inputs(SubstanceSystem::GetInputsLock());
        copy->m_Inputs = source.m_Inputs;
    }
    copy->m_LoadingBehavior = source.m_LoadingBehavior;
    // Two of the three flags cleared here are set again just below, so the net effect is that the
    // clone loses the baked size and seed flag. Its size and seed are then pushed like other
    // inputs.
    const unsigned cleared = kProceduralMaterialCopyTextures | kProceduralMaterialBakedSizeAndSeed |
                             kProceduralMaterialKeepLinkedData;
    copy->SetFlags((source.GetFlags() & ~cleared) | kProceduralMaterialCopyTextures |
                   kProceduralMaterialKeepLinkedData);
    copy->ResolveReferences(false);
    return copy;
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // The rate is in milliseconds and the time in seconds: with a rate of 40 and a last time of
    // 2.0, the next update comes once the time passes 2.04. A time that has gone backwards updates
    // at once, otherwise a restarted clock would stall the animation until it caught up.
    if (time < m_LastTime || time > m_LastTime + float(m_AnimationUpdateRate) / 1000.0f)
    {
        m_LastTime = time;
        const float values[4] = {time, 0, 0, 0};
        // Handed over before the rebuild is queued, so the new time is already pending when the
        // material's turn comes.
        SetInputValue("$time", values);
        RebuildTextures();
    }
}

// The pointer leads into m_Inputs, so the inputs lock has to be held while it is used, as both
// callers here do.
SubstanceInput* ProceduralMaterial::FindInput(const char* name)
{
    return FindSubstanceInput(m_Inputs, name);
}

// Does not touch the input itself: the value waits with the system until it is applied through
// ApplyInputValue. An unknown name is ignored.
void ProceduralMaterial::SetInputValue(const char* name, const float values[4])
{
    SubstanceLock::AutoLock inputs(SubstanceSystem::GetInputsLock());
    if (FindInput(name) == nullptr)
        return;
    SubstanceValue value;
    std::memcpy(value.scalar, values, sizeof value.scalar);
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->SetPendingInputValue(this, EngineString(name), value);
}

// Answers whether the stored value changed; an unknown name answers false. The inputs lock is held
// to the end and ReleaseHandle takes it again, so it has to be a lock that one thread can take
// twice.
bool ProceduralMaterial::ApplyInputValue(const EngineString& name, const SubstanceValue& value)
{
    SubstanceLock::AutoLock inputs(SubstanceSystem::GetInputsLock());
    SubstanceInput* input = FindInput(name.c_str());
    if (input == nullptr)
        return false;
    const bool changed = ApplySubstanceInputValue(*input, value);
    if (changed && UsesOutputCache())
        SetFlag(kProceduralMaterialInputChanged);
    // The linked data holds the old size and seed, so pushing a new value would not be enough and
    // the handle has to go. This happens even when the value applied equals the stored one.
    if (HasFlag(kProceduralMaterialBakedSizeAndSeed) && IsBakedSizeOrSeed(name))
    {
        ClearFlag(kProceduralMaterialBakedSizeAndSeed);
        // Only a linked material is relinked here (that happens on the worker); an unlinked one is linked
        // with the value as an ordinary input when its turn comes.
        const bool linked = GetHandleRecord() != nullptr;
        ReleaseHandle();
        if (linked)
        {
            // A batch holding just this material, linked at once.
            std::vector<ProceduralMaterial*> alone{this};
            PackSubstances(alone);
        }
    }
    return changed;
}

namespace
{
// Gives back one reference of a handle record; the last frees the kit handle, the linked data the record
// owns and the record.
void DropHandleRecordReference(SubstanceHandleRecord* record)
{
    // fetch_sub answers the count before the subtraction, so 1 means this was the last reference.
    // With two holders the first call sees 2 and returns, and the second sees 1 and frees.
    if (record == nullptr || record->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The handle is released while the linked data still exists. That data is freed here only if
    // it does not belong to the archive.
    if (record->handle != nullptr)
        substanceHandleRelease(record->handle);
    if (!record->archiveOwnsData && record->linkedData != nullptr)
        FreeLabeled(record->linkedData, kMemSubstance);
    // The record lives in labelled memory, so its destructor is called by hand before the memory
    // is given back.
    record->~SubstanceHandleRecord();
    FreeLabeled(record, kMemSubstance);
}
} // namespace

// Takes over a reference without raising the count, so the record must arrive with this material's
// reference already counted.
void ProceduralMaterial::AdoptHandleRecord(SubstanceHandleRecord* record)
{
    // A material linked again while it still held a record would otherwise keep that record alive forever.
    SubstanceHandleRecord* previous = m_HandleRecord.exchange(record, std::memory_order_acq_rel);
    // When the same record is adopted again, dropping it could free the record the material still
    // points to.
    if (previous != record)
        DropHandleRecordReference(previous);
}

void ProceduralMaterial::ReleaseHandle()
{
    // Swapping in null first means that two threads calling this cannot both drop the same
    // reference.
    DropHandleRecordReference(m_HandleRecord.exchange(nullptr, std::memory_order_acq_rel));
    SubstanceLock::AutoLock inputs(SubstanceSystem::GetInputsLock());
    // A handle linked later starts without the values sent to this one, so they must be pushed
    // again.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputMustSend;
}

// Gives back the 8-bit images between computations. The 16-bit buffers stay, and so do descriptors
// pointing into them; the null image makes the next ApplyTextureInput set the entry up afresh.
void ProceduralMaterial::FreeTextureInputImages()
{
    for (SubstanceTextureInput& input : m_TextureInputs)
    {
        // The kit keeps the pushed descriptor: it must not point into the freed pixels.
        if (input.image != nullptr && input.descriptor.image.pixels == input.image->GetImageData())
            input.descriptor.image.pixels = nullptr;
        delete input.image;
        input.image = nullptr;
    }
}

// Called twice per computation with the inputs lock held. Pass 0 pushes the values of flagged
// inputs and gathers the outputs they alter in dirty; pass 1 pushes hints about inputs likely to
// change again. The flags are cleared in pass 1 because both passes decide by them.
void ProceduralMaterial::PushInputs(int pass, std::set<uint32_t>& dirty, bool& changed)
{
    SubstanceHandle* handle = GetHandle();
    const bool skipBaked = HasFlag(kProceduralMaterialBakedSizeAndSeed);
    size_t imageInputs = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        // Taken before counting, and counted before any input is skipped, so that a skipped input
        // does not shift the index of the images after it.
        const size_t imageIndex = imageInputs;
        if (input.internalType == kSubstanceInputImage)
            ++imageInputs;
        // A skipped input keeps its flags, so its value is still sent once the baked flag is gone.
        if (skipBaked && IsBakedSizeOrSeed(input.name))
            continue;
        if (pass == 0)
        {
            if ((input.flags & (kSubstanceInputChanged | kSubstanceInputMustSend)) == 0)
                continue;
            const int type = input.internalType;
            unsigned result = kSubstanceOk;
            bool pushed = true;
            if (type >= 0 && type <= 3)
                result = substanceHandlePushSetInput(handle, kSubstancePushSetValue, input.internalIndex,
                                                     unsigned(type), input.value.scalar, nullptr);
            else if (IsIntegerSubstanceInput(type))
            {
                int32_t values[4];
                // Values are stored as floats, while the kit expects integers for these types.
                for (int i = 0; i < 4; ++i)
                    values[i] = SubstanceTruncateToInt(input.value.scalar[i]);
                result = substanceHandlePushSetInput(handle, kSubstancePushSetValue, input.internalIndex,
                                                     unsigned(type), values, nullptr);
            }
            else if (type == kSubstanceInputImage)
            {
                // The kit gets the address of the descriptor itself, which therefore has to stay
                // in place as long as the handle may use it. The pixels are filled in later by
                // ApplyTextureInput.
                if (imageIndex < m_TextureInputs.size())
                    result = substanceHandlePushSetInput(handle, kSubstancePushSetValue, input.internalIndex,
                                                         unsigned(type), &m_TextureInputs[imageIndex].descriptor,
                                                         nullptr);
                else
                {
                    ErrorStringObject("failed to apply substance input image", GetInstanceID());
                    // Keeps the check below from reporting a second error for an input that was
                    // not pushed.
                    pushed = false;
                }
            }
            else
            {
                ErrorStringObject("unsupported substance input type", GetInstanceID());
                pushed = false;
            }
            if (pushed && result != kSubstanceOk)
                ErrorStringObject("Failed to apply substance input", GetInstanceID());
            // The altered outputs are gathered even when the push failed.
            dirty.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
        }
        else
        {
            // An input flagged to hint at all times gets here without having changed, and it too
            // sets changed. The never-hint flag suppresses just the push, not the bookkeeping
            // below it.
            if ((input.flags & (kSubstanceInputChanged | kSubstanceInputAlwaysHint)) != 0)
            {
                if ((input.flags & kSubstanceInputNeverHint) == 0 &&
                    substanceHandlePushSetInput(handle, kSubstancePushInputHint, input.internalIndex,
                                                unsigned(input.internalType), nullptr, nullptr) != kSubstanceOk)
                    ErrorStringObject("Failed to apply substance input as hint", GetInstanceID());
                changed = true;
                input.flags &= ~unsigned(kSubstanceInputChanged);
            }
            if ((input.flags & kSubstanceInputMustSend) != 0)
            {
                changed = true;
                input.flags &= ~unsigned(kSubstanceInputMustSend);
            }
        }
    }
}

// Pushes the dirty outputs that the cache did not serve: in pass 0 as outputs to compute, in pass
// 1 as a hint. Textures are matched by package UID but requested from the kit by their current
// UID.
void ProceduralMaterial::PushOutputs(int pass, std::set<uint32_t>& dirty, const std::set<uint32_t>& served,
                                     bool& changed)
{
    // A texture that has not been uploaded yet needs computing even if no input changed.
    if (pass == 0)
        for (ProceduralTexture* texture : m_Textures)
            if (texture != nullptr && texture->GetUploadedWidth() == 0)
            {
                dirty.insert(texture->GetPackageUID());
                changed = true;
            }
    SubstanceSystem* system = GetSubstanceSystem();
    std::map<uint32_t, ProceduralTexture*>& outputMap = system->GetOutputMap();
    // The map leads from a requested UID back to its texture. It belongs to the system and is
    // refilled on each call, so it describes one material at a time.
    outputMap.clear();
    std::vector<uint32_t> uids;
    for (ProceduralTexture* texture : m_Textures)
    {
        if (texture == nullptr)
            continue;
        const uint32_t package = texture->GetPackageUID();
        if (dirty.count(package) != 0 && served.count(package) == 0)
        {
            outputMap[texture->GetCurrentUID()] = texture;
            uids.push_back(texture->GetCurrentUID());
        }
    }
    // With nothing left to request, changed is reset. If a changed input alters only cached
    // outputs, dirty is emptied in pass 0, PushInputs sets changed again in pass 1, and this
    // second visit clears it, so no computation starts.
    if (uids.empty())
    {
        dirty.clear();
        changed = false;
        return;
    }
    if (substanceHandlePushOutputs(GetHandle(), pass == 0 ? kSubstancePushOutputs : kSubstancePushOutputsHint,
                                   uids.data(), unsigned(uids.size()), 0) != kSubstanceOk)
        ErrorStringObject("Failed to apply substance texture outputs", GetInstanceID());
}

// True does not by itself mean that the kit ran: a broken material and one served wholly from the
// cache answer true as well. False means there was no system or handle, or nothing to compute.
bool ProceduralMaterial::StartComputation(SubstanceResults& results)
{
    if (IsBroken())
        return true;
    std::set<uint32_t> served;
    // On false, served can still name outputs that came from the cache; these are left out of the
    // requests below.
    if (ReadCachedOutputs(served))
    {
        SubstanceLock::AutoLock inputs(SubstanceSystem::GetInputsLock());
        // The changed flag is left standing, so a later computation still pushes those values.
        for (SubstanceInput& input : m_Inputs)
            input.flags &= ~unsigned(kSubstanceInputMustSend);
        return true;
    }
    SubstanceSystem* system = GetSubstanceSystem();
    SubstanceHandle* handle = GetHandle();
    if (system == nullptr || handle == nullptr)
        return false;
    system->ActivateBudget();
    std::set<uint32_t> dirty;
    bool changed = false;
    {
        SubstanceLock::AutoLock inputs(SubstanceSystem::GetInputsLock());
        // The four steps depend on their order: values come before the outputs that use them, the
        // hints follow for the next round, and the inputs' flags are not cleared until the third
        // step.
        PushInputs(0, dirty, changed);
    }
    // A readable material asks for its whole set of textures whether or not an input changed, and
    // starts in any case.
    const bool readable = HasFlag(kProceduralMaterialReadable);
    if (readable)
        for (ProceduralTexture* texture : m_Textures)
            if (texture != nullptr)
                dirty.insert(texture->GetPackageUID());
    PushOutputs(0, dirty, served, changed);
    {
        SubstanceLock::AutoLock inputs(SubstanceSystem::GetInputsLock());
        PushInputs(1, dirty, changed);
    }
    PushOutputs(1, dirty, served, changed);
    if (readable || changed)
    {
        if (substanceHandleStart(handle, 0) != kSubstanceOk)
            ErrorStringObject("Failed to start substance computation", GetInstanceID());
        // Runs after a failed start too; the branch without a start has its own flush below.
        substanceHandleFlush(handle);
        WriteCachedOutputs(results, served);
        return true;
    }
    substanceHandleFlush(handle);
    return false;
}

// Supplies the pixels of one image input, named by the kit's input index. It finds the matching
// entry, sets up its image and buffer for the wanted size and format, fills them from the texture
// and answers with the finished descriptor.
void ProceduralMaterial::ApplyTextureInput(unsigned inputIndex, SubstanceTextureInputDesc* pushed,
                                           const SubstanceTextureInputDesc* wanted)
{
    size_t imageIndex = 0;
    const SubstanceInput* found = nullptr;
    // Counts the image inputs in front of the one sought, which gives its place in
    // m_TextureInputs.
    for (const SubstanceInput& input : m_Inputs)
    {
        if (input.internalIndex == inputIndex)
        {
            found = &input;
            break;
        }
        if (input.internalType == kSubstanceInputImage)
            ++imageIndex;
    }
    if (found == nullptr || imageIndex >= m_TextureInputs.size() || wanted == nullptr)
    {
        ErrorString("Failed to push Substance texture input");
        return;
    }
    const TextureInputFormat* format = FindTextureInputFormat(wanted->pixelFormat);
    if (format == nullptr)
    {
        ErrorString("Failed to push Substance texture input : unsupported format");
        return;
    }
    SubstanceTextureInput& input = m_TextureInputs[imageIndex];
    const int width = wanted->width;
    const int height = wanted->height;
    // Memory is set up anew when the size or format differs or the image has been freed. Otherwise
    // the old memory is kept and just the pixels are refilled.
    if (input.descriptor.width != width || input.descriptor.height != height ||
        input.descriptor.pixelFormat != wanted->pixelFormat || input.image == nullptr)
    {
        input.descriptor = *wanted;
        input.descriptor.image.level0Width = uint16_t(width);
        input.descriptor.image.level0Height = uint16_t(height);
        input.descriptor.image.pixelFormat = wanted->pixelFormat;
        input.descriptor.image.channelOrder = 0;
        input.descriptor.image.mipCount = wanted->mipCount;
        if (input.image == nullptr)
            input.image = new Image(width, height, format->format);
        else
            input.image->SetImage(width, height, format->format, false);
        if (input.buffer != nullptr)
            FreeLabeled(input.buffer, kMemSubstance);
        input.buffer = nullptr;
        if (format->sixteenBitChannels != 0)
        {
            // A 256 by 128 input with four channels takes 256 * 128 * 4 * 2 = 262144 bytes.
            // Negative sides count as 0, because converted to size_t they would become enormous.
            const size_t bytes = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) *
                                 size_t(format->sixteenBitChannels) * 2;
            input.buffer = static_cast<uint16_t*>(AllocateLabeled(
                bytes, 16, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__));
            if (input.buffer == nullptr)
            {
                ErrorString("Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
                input.descriptor.image.pixels = nullptr;
                return;
            }
            // For 16-bit formats the kit reads the widened buffer; otherwise it reads the image
            // directly.
            input.descriptor.image.pixels = input.buffer;
        }
        else
            input.descriptor.image.pixels = input.image->GetImageData();
    }

    // A block-compressed code has no view to fill.
    if (input.image->GetImageData() != nullptr)
    {
        // Destructors run under the registry lock: the texture stays alive while its pixels are read.
        ObjectRegistryLock registry;
        auto* texture = ObjectDynamicCast<Texture2D>(Object::LookupInstanceIDLocked(input.textureInstanceID));
        // A missing texture gives transparent black without an error. Extracted pixels are flipped
        // vertically, and a failed extraction is reported and shown as opaque red.
        if (texture == nullptr)
            ClearImage(*input.image, ColorRGBA32(0, 0, 0, 0), kImageClearColour | kImageClearAlpha);
        else if (texture->ExtractImage(*input.image, 0))
            FlipImageY(*input.image);
        else
        {
            ErrorStringObject("Incorrect ProceduralMaterial input", GetInstanceID());
            if (texture->HasCPUCopy())
                ErrorStringObject("ProceduralMaterial: Texture input is compressed in undecompressable format, "
                                  "you should switch it to RAW, then reimport the material",
                                  texture->GetInstanceID());
            else
                ErrorStringObject("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a "
                                  "reimport",
                                  texture->GetInstanceID());
            ClearImage(*input.image, ColorRGBA32(255, 0, 0, 255), kImageClearColour | kImageClearAlpha);
        }
    }

    if (format->sixteenBitChannels != 0 && input.buffer != nullptr && input.image->GetImageData() != nullptr)
    {
        const int channels = format->sixteenBitChannels;
        for (int y = 0; y < height; ++y)
        {
            // Image rows are stepped by their byte width, which may include padding, while the
            // output rows lie packed without gaps.
            const uint8_t* row = input.image->GetImageData() + size_t(y) * input.image->GetRowBytes();
            uint16_t* out = input.buffer + size_t(y) * size_t(width) * size_t(channels);
            // Multiplying by 257 spreads 0-255 evenly over the 16-bit range: 0 stays 0, 128
            // becomes 32896 and 255 becomes 65535.
            for (int i = 0; i < width * channels; ++i)
                out[i] = uint16_t(row[i] * 257);
        }
    }
    // PushInputs hands the kit this very descriptor, so the caller may pass it back, and then
    // there is nothing to copy.
    if (pushed != nullptr && pushed != &input.descriptor)
        *pushed = input.descriptor;
}

// Unloads the device textures of the procedural materials, loads them again, or both. Baked
// textures are handled directly, whereas computed ones come back through a new computation.
void ProceduralMaterial::ReloadAll(bool unload, bool load)
{
    std::vector<Object*> found;
    Object::FindAllDerivedObjects(ClassID::ProceduralMaterial, &found, true);
    if (found.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    // Generation has to be finished before the textures are changed under it.
    if (system != nullptr)
        system->WaitForGeneration(nullptr);
    for (Object* object : found)
    {
        auto* material = static_cast<ProceduralMaterial*>(object);
        bool rebuild = false;
        for (ProceduralTexture* texture : material->m_Textures)
        {
            if (texture == nullptr)
                continue;
            const int content = texture->GetContentState();
            if (content == kProceduralContentBaked || content == kProceduralContentComputed)
            {
                // PushOutputs takes an uploaded width of 0 as a reason to compute the texture
                // again.
                texture->ForgetUploadedSize();
                if (load)
                    rebuild = true;
            }
        }
        // Materials that are not baked get here just for an unload without a load. When both are
        // asked for, the rebuild below brings their new content.
        if (material->m_LoadingBehavior == kProceduralLoadingBaked || (unload && !load))
            for (ProceduralTexture* texture : material->m_Textures)
            {
                if (texture == nullptr)
                    continue;
                if (unload)
                    texture->UnloadFromGfxDevice(false);
                if (load)
                    texture->UploadToGfxDevice();
            }
        if (rebuild)
            material->RebuildTextures();
    }
    // Waits again so that the rebuilds queued in the loop are dealt with before returning.
    if (system != nullptr)
        system->WaitForGeneration(nullptr);
}

namespace
{
void PackHook(std::vector<ProceduralMaterial*>& batch)
{
    PackSubstances(batch);
}

bool StartHook(ProceduralMaterial& material, SubstanceResults& results)
{
    return material.StartComputation(results);
}

void TextureInputHook(ProceduralMaterial& material, unsigned inputIndex, SubstanceTextureInputDesc* pushed,
                      const SubstanceTextureInputDesc* wanted)
{
    material.ApplyTextureInput(inputIndex, pushed, wanted);
}

void FreeImagesHook(ProceduralMaterial& material)
{
    material.FreeTextureInputImages();
}

void AnimationHook(ProceduralMaterial& material, float time)
{
    material.UpdateAnimation(time);
}

void UploadHook(ProceduralTexture& texture, const SubstanceOutputTexture& output)
{
    // The upload works on its own copy of the record, so changes to its fields do not reach the
    // caller; the pixels themselves are shared.
    SubstanceOutputTexture copy = output;
    texture.UploadOutput(copy);
}

SubstanceMaterialHooks MakeHooks()
{
    SubstanceMaterialHooks hooks;
    hooks.packSubstances = &PackHook;
    hooks.startComputation = &StartHook;
    hooks.applyTextureInput = &TextureInputHook;
    hooks.freeTextureInputImages = &FreeImagesHook;
    hooks.updateAnimation = &AnimationHook;
    hooks.uploadOutput = &UploadHook;
    return hooks;
}
} // namespace

const SubstanceMaterialHooks& GetProceduralMaterialHooks()
{
    // Static because the system is given a pointer to the table, which must outlive the
    // installation.
    static const SubstanceMaterialHooks hooks = MakeHooks();
    return hooks;
}

void InstallProceduralMaterialHooks()
{
    SetSubstanceMaterialHooks(&GetProceduralMaterialHooks());
    // The current set is read, one entry changed and the whole written back, which keeps the
    // reload hooks of other classes.
    Texture::ReloadHooks reload = Texture::GetReloadHooks();
    reload.reloadProceduralMaterials = &ProceduralMaterial::ReloadAll;
    Texture::SetReloadHooks(reload);
}

void RemoveProceduralMaterialHooks()
{
    const SubstanceMaterialHooks* hooks = GetSubstanceMaterialHooks();
    // Removes the table only if its start hook is the one from this code, so a table installed by
    // someone else in the meantime stays. The reload hook below is treated the same way.
    if (hooks != nullptr && hooks->startComputation == GetProceduralMaterialHooks().startComputation)
        SetSubstanceMaterialHooks(nullptr);
    Texture::ReloadHooks reload = Texture::GetReloadHooks();
    if (reload.reloadProceduralMaterials == &ProceduralMaterial::ReloadAll)
        reload.reloadProceduralMaterials = nullptr;
    Texture::SetReloadHooks(reload);
}

void RegisterProceduralMaterialClasses()
{
    RegisterClassCallbacksOf<ProceduralTexture>();
    // The hooks are in place before the archive class's post-initialise makes the procedural system.
    RegisterClassCallbacksOf<ProceduralMaterial>(&InstallProceduralMaterialHooks, nullptr,
                                                 &RemoveProceduralMaterialHooks);
}
