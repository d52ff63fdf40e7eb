// Linking procedural materials: the package data of each material's archive goes into the kit's linker,
// each output is reshaped to the channel layout its texture needs, the wanted outputs are selected, and the
// linked result becomes one kit handle shared by every material of the batch. Runs on the procedural worker
// (its link batch, or a relink of one material whose baked size or seed changed); one batch at a time, with
// the inputs lock held by the caller (the link batch takes it before the linking lock).

#include <cstring>
#include <new>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"
#include "Runtime/Shaders/Procedural/SubstanceArchive.h"

namespace
{
// The material whose package is being pushed; the collision callback renames its UIDs.
ProceduralMaterial* g_LinkedMaterial = nullptr;

// PackSubstances may turn these two inputs into constants, so it uses this test twice: to pick the
// inputs to fix, and to accept that they are absent from the linked handle.
bool IsBakedSizeOrSeed(const EngineString& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

// Called by the kit when a UID of the package being pushed is already taken in the linker.
// Textures and inputs are looked up by their package UID, which is not changed here, so a repeated
// rename still finds them: after 7 becomes 12, a texture holds 7 in its high half and 12 in its
// low half.
void OnLinkerUIDCollision(SubstanceLinkerHandle*, unsigned kind, uint32_t oldUID, uint32_t newUID)
{
    ProceduralMaterial* material = g_LinkedMaterial;
    if (material == nullptr)
        return;
    if (kind == 0)
    {
        for (ProceduralTexture* texture : material->GetTextures())
        {
            if (texture == nullptr)
                continue;
            // The two tests are independent: one output can be the source of a texture's own
            // channels and also the alpha source of that texture or another.
            if (texture->GetPackageUID() == oldUID)
                texture->SetCurrentUID(newUID);
            if (uint32_t(texture->GetAlphaSourceUID() >> 32) == oldUID)
                texture->SetAlphaSourceUID((texture->GetAlphaSourceUID() & 0xFFFFFFFF00000000ull) | newUID);
        }
    }
    else if (kind == 1)
    {
        for (SubstanceInput& input : material->GetInputs())
            if (input.internalIdentifier == oldUID)
            {
                input.linkedIdentifier = newUID;
                break;
            }
    }
}

// Describes where each of the four channels of a texture comes from. It reads the current UIDs, so
// it must run after the push that may have renamed them and before the texture receives the UID of
// its shuffled output.
SubstanceShuffleDesc MakeShuffleDescriptor(const ProceduralTexture& texture)
{
    SubstanceShuffleDesc desc{};
    const uint32_t current = texture.GetCurrentUID();
    for (SubstanceShuffleChannel& channel : desc.channels)
        channel.sourceUID = current;
    const auto set = [&desc](int entry, uint32_t sourceChannel, float low, float high)
    {
        desc.channels[entry].sourceChannel = sourceChannel;
        desc.channels[entry].levelLow = low;
        desc.channels[entry].levelHigh = high;
    };
    switch (texture.GetLightmapFormat())
    {
    // Entries 0 to 2 all read source channel 1 with the level ends swapped, and entry 3 reads
    // channel 0 with normal levels. The alpha source fields play no part in this case or the next.
    case 3:
        desc.useLevels = 1;
        set(0, 1, 1.0f, 0.0f);
        set(1, 1, 1.0f, 0.0f);
        set(2, 1, 1.0f, 0.0f);
        set(3, 0, 0.0f, 1.0f);
        break;
    // The channels stay in place; only entry 1 has its level ends swapped.
    case 4:
        desc.useLevels = 1;
        set(0, 0, 0.0f, 1.0f);
        set(1, 1, 1.0f, 0.0f);
        set(2, 2, 0.0f, 1.0f);
        set(3, 3, 0.0f, 1.0f);
        break;
    default:
        desc.useLevels = 0;
        desc.channels[0].sourceChannel = 0;
        desc.channels[1].sourceChannel = 1;
        desc.channels[2].sourceChannel = 2;
        // A grayscale alpha source has its value in channel 0, any other in channel 3. Without a
        // usable alpha source, the same choice applies to the texture's own output.
        desc.channels[3].sourceChannel = texture.GetAlphaSourceIsGrayscale() ? 0 : 3;
        // The low half is the alpha output's UID in this linker, after collisions. When it is 0,
        // entry 3 keeps reading the texture's own output.
        if (texture.GetAlphaSource() != 0 && uint32_t(texture.GetAlphaSourceUID()) != 0)
            desc.channels[3].sourceUID = uint32_t(texture.GetAlphaSourceUID());
        break;
    }
    return desc;
}

// Creates one shuffled output per texture and moves the texture's current UID to it. It stops at
// the first failure, with the earlier textures already moved; the caller then marks the material
// broken.
unsigned ShuffleOutputs(SubstanceLinkerHandle* linker, std::vector<ProceduralTexture*>& textures,
                        std::vector<SubstanceInput>& inputs)
{
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr)
            continue;
        // The UID from before the shuffle is kept, because PackSubstances passes it to the kit
        // when it selects the outputs.
        texture->SetSelectedUID(texture->GetCurrentUID());
        const SubstanceShuffleDesc desc = MakeShuffleDescriptor(*texture);
        const TextureFormat format = texture->GetTextureFormat();
        const unsigned pixelFormat =
            format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4 ? kSubstancePixelPVRTC4
                                                                                : kSubstancePixelRGBA8;
        uint32_t newUID = 0;
        const unsigned result = substanceLinkerHandleCreateShuffledOutput(
            linker, &newUID, pixelFormat, unsigned(texture->GetMipmaps()), kSubstanceShuffleFourChannels, &desc);
        if (result != kSubstanceOk)
            return result;
        // Alpha source UIDs are left alone, so a texture handled later still takes its alpha from
        // the unshuffled output, whatever the order of the textures.
        texture->SetCurrentUID(newUID);
        // An input that changes the alpha source also changes this texture. If an input lists
        // output 5 and texture 9 takes its alpha from 5, the input's set becomes {5, 9}. The set
        // ignores repeats, so linking again does not make it grow.
        if (texture->GetAlphaSource() != 0)
        {
            const uint32_t alphaPackageUID = uint32_t(texture->GetAlphaSourceUID() >> 32);
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.Contains(alphaPackageUID))
                    input.alteredTexturesUID.Insert(texture->GetPackageUID());
        }
    }
    return kSubstanceOk;
}

void MarkBroken(std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->SetFlag(kProceduralMaterialBroken);
}

// Goes over the whole batch and not only the linked materials, because a material that failed
// after its push has also left state in its archive. Clearing a shared archive twice does no harm.
void ClearBatchStates(std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        if (SubstanceArchive* archive = material->GetArchive())
            archive->ClearBatchState();
}

// Reads the package UIDs of the material's inputs from a preliminary link of its package alone.
bool ReadInputIdentifiers(ProceduralMaterial& material, const uint8_t* package, size_t packageSize)
{
    // This context gets no collision callback, so the preliminary link can not rename anything in
    // the material being packed.
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    const void* data = nullptr;
    size_t size = 0;
    // The chain stops at the first failing call and leaves the later pointers null, which is why
    // both are tested before their release below.
    bool linked = substanceLinkerContextInit(&context, kSubstanceLinkerVersion, kSubstanceLinkerTarget) ==
                      kSubstanceOk &&
                  substanceLinkerHandleInit(&linker, context) == kSubstanceOk &&
                  substanceLinkerHandlePushAssemblyMemory(linker, package, packageSize) == kSubstanceOk &&
                  substanceLinkerHandleLink(linker, &data, &size) == kSubstanceOk;
    if (linked)
    {
        SubstanceSystem* system = GetSubstanceSystem();
        SubstanceHandle* handle = nullptr;
        if (system != nullptr &&
            substanceHandleInit(&handle, system->GetContext(), data, size, nullptr) == kSubstanceOk)
        {
            for (SubstanceInput& input : material.GetInputs())
            {
                // internalIndex must still be the index in the package here. PackSubstances later
                // overwrites it with the index in the shared linked handle.
                SubstanceInputDesc desc{};
                if (substanceHandleGetInputDesc(handle, input.internalIndex, &desc) == kSubstanceOk)
                    input.internalIdentifier = desc.uid;
            }
            substanceHandleRelease(handle);
        }
    }
    else
        ErrorStringObject("Failed to initialize substance linker", material.GetInstanceID());
    if (linker != nullptr)
        substanceLinkerHandleRelease(linker);
    if (context != nullptr)
        substanceLinkerContextRelease(context);
    return linked;
}

// Frees a record and, unless the archive owns it, the linked data. It does not release the kit
// handle, so callers must have released it or never had one.
void FreeRecord(SubstanceHandleRecord* record)
{
    if (record == nullptr)
        return;
    if (!record->archiveOwnsData && record->linkedData != nullptr)
        FreeLabeled(record->linkedData, kMemSubstance);
    // The record was built by placement new in labeled memory, so its destructor is called by hand
    // before the block is freed.
    record->~SubstanceHandleRecord();
    FreeLabeled(record, kMemSubstance);
}
} // namespace

// Pushes and shuffles each material, selects the outputs, links once, then hands the shared handle
// record to each material whose inputs are found in it. A failure that concerns one material marks
// that one broken and the rest go on; a failure of a shared step marks all that were still taking
// part. Materials that are already broken or have no archive are passed over.
void PackSubstances(std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    SubstanceLinkerContext* context = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    if (substanceLinkerContextInit(&context, kSubstanceLinkerVersion, kSubstanceLinkerTarget) != kSubstanceOk ||
        substanceLinkerContextSetCallback(context, kSubstanceCallbackLinkerUIDCollision,
                                          SubstanceCallbackOf(&OnLinkerUIDCollision)) != kSubstanceOk ||
        substanceLinkerHandleInit(&linker, context) != kSubstanceOk)
    {
        ErrorString("Failed to initialize substance linker");
        MarkBroken(materials);
        // Which of the two exist depends on the call that failed.
        if (linker != nullptr)
            substanceLinkerHandleRelease(linker);
        if (context != nullptr)
            substanceLinkerContextRelease(context);
        return;
    }

    std::vector<ProceduralMaterial*> linked;
    SubstanceHandleRecord* record = nullptr;
    // For failures between here and the release of the linker below. The linker and context exist
    // by now and need no null test; the record may still be null, which FreeRecord accepts.
    const auto finishFailed = [&]
    {
        ClearBatchStates(materials);
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(context);
        FreeRecord(record);
        g_LinkedMaterial = nullptr;
    };

    for (ProceduralMaterial* material : materials)
    {
        SubstanceArchive* archive = material->GetArchive();
        if (material->IsBroken() || archive == nullptr)
            continue;
        const uint8_t* package = archive->GetPackageData();
        const size_t packageSize = archive->GetPackageSize();
        // Must be set before the push, since the collision callback runs during it and writes to
        // this material.
        g_LinkedMaterial = material;
        // An earlier link left the UIDs of shuffled outputs in the low halves. They start again
        // from the package UIDs, and this has to come before the push, whose collisions rewrite
        // them.
        for (ProceduralTexture* texture : material->GetTextures())
            if (texture != nullptr)
                texture->SetCurrentUID(texture->GetPackageUID());

        std::vector<SubstanceInput>& materialInputs = material->GetInputs();
        // A zero identifier in the first input is taken to mean that none has been read yet, and
        // only then is the extra link made.
        if (!materialInputs.empty() && materialInputs.front().internalIdentifier == 0 &&
            !ReadInputIdentifiers(*material, package, packageSize))
        {
            material->SetFlag(kProceduralMaterialBroken);
            continue;
        }
        for (SubstanceInput& input : materialInputs)
            input.linkedIdentifier = input.internalIdentifier;
        // The same reset for the alpha source: with 5 in the high half, the low half becomes 5
        // again.
        for (ProceduralTexture* texture : material->GetTextures())
            if (texture != nullptr)
                texture->SetAlphaSourceUID((texture->GetAlphaSourceUID() & 0xFFFFFFFF00000000ull) |
                                           (texture->GetAlphaSourceUID() >> 32));

        const EngineString& prototype = material->GetPrototypeName();
        // One push serves all graphs of a package, but each further material of the same graph
        // needs its own copy. With prototypes A, B and A from one archive, the first A pushes, B
        // reuses that push, and the second A pushes again; UIDs that collide are then renamed for
        // the second A alone.
        if (!(archive->IsPushedInBatch() && !archive->IsInBatch(prototype)))
        {
            if (substanceLinkerHandlePushAssemblyMemory(linker, package, packageSize) != kSubstanceOk)
            {
                ErrorStringObject("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)",
                                  material->GetInstanceID());
                material->SetFlag(kProceduralMaterialBroken);
                continue;
            }
            archive->SetPushedInBatch(true);
        }
        archive->AddToBatch(prototype);

        // Comes after the push, because the shuffled outputs refer to outputs that must already be
        // in the linker under their final UIDs.
        if (const unsigned result = ShuffleOutputs(linker, material->GetTextures(), materialInputs);
            result != kSubstanceOk)
        {
            ErrorFormat("Failed to pack substance (ShuffleOutputs, %d)", int(result));
            material->SetFlag(kProceduralMaterialBroken);
            continue;
        }
        if (material->HasFlag(kProceduralMaterialBakedSizeAndSeed))
            for (const SubstanceInput& input : materialInputs)
            {
                if (!IsBakedSizeOrSeed(input.name))
                    continue;
                // The kit takes the constant as four integers, so the scalars are cut toward zero:
                // 9.7 is sent as 9.
                int32_t values[4];
                for (int i = 0; i < 4; ++i)
                    values[i] = SubstanceTruncateToInt(input.value.scalar[i]);
                if (substanceLinkerHandleSetConstantInput(linker, input.linkedIdentifier, values) != kSubstanceOk)
                    break;
            }
        linked.push_back(material);
    }
    g_LinkedMaterial = nullptr;

    if (linked.empty())
    {
        finishFailed();
        return;
    }
    // Everything is deselected first, so that the link keeps just the outputs chosen in the loop
    // below.
    if (substanceLinkerHandleSelectOutputs(linker, Substance_Linker_Select_UnselectAll, 0) != kSubstanceOk)
    {
        ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
        MarkBroken(linked);
        finishFailed();
        return;
    }
    // Runs from the back so that erasing entry i leaves the entries still to be visited in place.
    for (size_t i = linked.size(); i-- > 0;)
    {
        ProceduralMaterial* material = linked[i];
        for (ProceduralTexture* texture : material->GetTextures())
        {
            if (texture == nullptr)
                continue;
            const unsigned result =
                substanceLinkerHandleSelectOutputs(linker, Substance_Linker_Select_Select, texture->GetSelectedUID());
            if (result != kSubstanceOk)
            {
                ErrorFormat("Failed to pack substance (Substance_Linker_Select_Select, %d)", int(result));
                material->SetFlag(kProceduralMaterialBroken);
                linked.erase(linked.begin() + std::ptrdiff_t(i));
                break;
            }
        }
    }
    if (linked.empty())
    {
        finishFailed();
        return;
    }

    void* memory = AllocateLabeled(sizeof(SubstanceHandleRecord), 32, kMemSubstance,
                                   kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (memory == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        MarkBroken(linked);
        finishFailed();
        return;
    }
    record = new (memory) SubstanceHandleRecord;

    const void* data = nullptr;
    size_t size = 0;
    ProceduralMaterial* first = linked.front();
    SubstanceArchive* firstArchive = first->GetArchive();
    // Kept data is stored under a single prototype name, so it can stand only for a batch of one
    // material; a larger batch produces data that mixes several graphs.
    if (linked.size() == 1 && first->HasFlag(kProceduralMaterialKeepLinkedData) &&
        firstArchive->HasLinkedData(first->GetPrototypeName()))
    {
        record->linkedData = const_cast<uint8_t*>(firstArchive->GetLinkedData(first->GetPrototypeName()));
        // Tells FreeRecord to leave the block alone, since other records may use it and the
        // archive frees it.
        record->archiveOwnsData = true;
        size = 0;
    }
    else
    {
        if (substanceLinkerHandleLink(linker, &data, &size) != kSubstanceOk)
        {
            ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", first->GetInstanceID());
            MarkBroken(linked);
            finishFailed();
            return;
        }
        // If the archive can not keep the data, the material is not lost: the record gets a copy
        // of its own below.
        bool saved = false;
        if (linked.size() == 1 && first->HasFlag(kProceduralMaterialKeepLinkedData))
        {
            saved = firstArchive->SaveLinkedData(first->GetPrototypeName(), data, size);
            if (saved)
            {
                record->linkedData = const_cast<uint8_t*>(firstArchive->GetLinkedData(first->GetPrototypeName()));
                record->archiveOwnsData = true;
            }
            else
                WarningFormat("Failed to save SBSBIN data for material %s", first->GetName());
        }
        if (!saved)
        {
            record->linkedData = AllocateLabeled(size, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory,
                                                 "", __LINE__);
            if (record->linkedData == nullptr)
            {
                ErrorString("Could not allocate memory for Substance linked data");
                MarkBroken(linked);
                finishFailed();
                return;
            }
            // The copy has to be made before the linker that produced the data is released.
            std::memcpy(record->linkedData, data, size);
            record->archiveOwnsData = false;
        }
    }

    // The linked data now lives in the record or the archive, so the linker can go. From here on
    // finishFailed must not be used, as it would release the linker and context a second time.
    ClearBatchStates(materials);
    substanceLinkerHandleRelease(linker);
    substanceLinkerContextRelease(context);
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr ||
        substanceHandleInit(&record->handle, system->GetContext(), record->linkedData, size, nullptr) != kSubstanceOk)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", first->GetInstanceID());
        MarkBroken(linked);
        // With no usable handle, only the record and the data it owns remain to be freed.
        record->handle = nullptr;
        FreeRecord(record);
        return;
    }

    for (ProceduralMaterial* material : linked)
    {
        bool complete = true;
        for (SubstanceInput& input : material->GetInputs())
        {
            // From now on the index refers to the linked handle. The value -1 stays when no input
            // there has the UID this input got in the linker.
            input.internalIndex = unsigned(-1);
            SubstanceInputDesc desc{};
            // The search ends when the kit refuses an index, which marks the end of its inputs.
            for (unsigned index = 0; substanceHandleGetInputDesc(record->handle, index, &desc) == kSubstanceOk;
                 ++index)
                if (desc.uid == input.linkedIdentifier)
                {
                    input.internalIndex = index;
                    break;
                }
            // Size and seed inputs that were fixed as constants may be missing; any other missing
            // input makes the material incomplete.
            if (input.internalIndex == unsigned(-1) &&
                !(material->HasFlag(kProceduralMaterialBakedSizeAndSeed) && IsBakedSizeOrSeed(input.name)))
                complete = false;
        }
        if (!complete)
        {
            ErrorStringObject("Failed to pack substances (SubstanceInputDesc)", material->GetInstanceID());
            material->SetFlag(kProceduralMaterialBroken);
            continue;
        }
        // One reference for each material that adopts the record, counted before the material
        // receives it.
        record->referenceCount.fetch_add(1, std::memory_order_acq_rel);
        material->AdoptHandleRecord(record);
    }
    // If no material was complete, nobody holds the record and it would never be freed, so the
    // handle is released and the record goes here.
    if (record->referenceCount.load(std::memory_order_acquire) == 0)
    {
        substanceHandleRelease(record->handle);
        record->handle = nullptr;
        FreeRecord(record);
    }
}
