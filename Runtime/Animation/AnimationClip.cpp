/*
 * Carries a clip from its stored form to its users: reading fills the curve lists, the events and
 * the muscle clip, and OnAfterLoad then tells users and states that the clip changed. One Transfer
 * template describes the stored layout for all four passes, with rotation curves stored either
 * plain or packed. The time range is computed lazily from the lists and cached until the next
 * OnAfterLoad. The muscle clip lives in the clip's own allocator, so the two are released
 * together. States are reached through the intrusive state list and one process-wide callback.
 */
#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/AnimationEventDelivery.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Motorig/Core/Transfer.h"

namespace
{
// Start at plus infinity and stop at minus infinity is the neutral pair for min and max, and also
// the mark of a range not computed yet.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// First keys a rounding error below zero stay quiet: -0.000005 gives no warning, -0.001 does.
constexpr float kNegativeTimeTolerance = -0.00001f;
AnimationClip::ClipChangedCallback s_ClipChangedCallback = nullptr;
} // namespace

void AnimationClip::SetClipChangedCallback(ClipChangedCallback callback)
{
    s_ClipChangedCallback = callback;
}

AnimationClip::ClipChangedCallback AnimationClip::GetClipChangedCallback()
{
    return s_ClipChangedCallback;
}

AnimationClip::AnimationClip(MemoryLabel label, ObjectCreateMode mode)
    : Motion(label, mode), m_ClipAllocator(motorig::memory::ChainedAllocator::kDefaultBlockSize),
      m_SampleRate(60.0f), m_Compressed(false), m_UseHighQualityCurve(true), m_WrapMode(0),
      m_AnimationType(kLegacy), m_MuscleClip(nullptr), m_MuscleClipSize(0), m_CachedRangeStart(kInfinity),
      m_CachedRangeStop(-kInfinity)
{
}

// The constant was made in m_ClipAllocator, so resetting the allocator ends it; the pointer has to
// be cleared along with it. A later EnsureMuscleClip then makes a new one.
void AnimationClip::ReleaseMuscleClip()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.Reset();
}

AnimationClip::~AnimationClip()
{
    // The callback runs while the states are still linked, so it can walk them; null tells it that
    // the clip is going away. UnlinkAll comes last, and a state that unlinks itself later finds
    // its link empty and does nothing.
    if (s_ClipChangedCallback != nullptr)
        s_ClipChangedCallback(nullptr, m_StateList);
    ReleaseMuscleClip();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
    m_Users.SendMessage(EngineMessages::kDidModifyMotion);
    m_Events.clear();
    m_PPtrCurves.clear();
    m_FloatCurves.clear();
    m_ScaleCurves.clear();
    m_PositionCurves.clear();
    m_RotationCurves.clear();
    m_StateList.UnlinkAll();
}

void AnimationClip::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    m_Users.SendMessage(EngineMessages::kDidModifyMotion);
    // The mark is put back before the callback, so a GetRange call made from there measures the
    // newly loaded curves.
    m_CachedRangeStart = kInfinity;
    m_CachedRangeStop = -kInfinity;
    if (s_ClipChangedCallback != nullptr)
        s_ClipChangedCallback(this, m_StateList);
}

void AnimationClip::CheckConsistency()
{
    Super::CheckConsistency();
    // A stored type such as 0 or 7 falls through to the reset. With the type legacy and no muscle
    // clip, GetLength works from the curve lists.
    if (m_AnimationType >= kLegacy && m_AnimationType <= kHumanoid)
        return;
    ReleaseMuscleClip();
    m_ClipBindingConstant.genericBindings.clear_dealloc();
    m_ClipBindingConstant.pptrCurveMapping.clear_dealloc();
    m_AnimationType = kLegacy;
}

namespace
{
// Widens the range by each curve's first and last key only, which relies on keys being in time
// order. Curves without keys are skipped, since they have no key 0 to read.
template <class Curve> void ExtendRange(const std::vector<Curve>& curves, float& start, float& stop)
{
    for (const Curve& curve : curves)
    {
        const int count = curve.curve.GetKeyCount();
        if (count == 0)
            continue;
        start = std::min(start, curve.curve.GetKey(0).time);
        stop = std::max(stop, curve.curve.GetKey(count - 1).time);
    }
}
} // namespace

void AnimationClip::GetRange(float& start, float& stop)
{
    // Only the exact inverted pair means not computed. The code below cannot store that pair,
    // because an empty clip is given (0, 1) first.
    if (!(m_CachedRangeStart == kInfinity && m_CachedRangeStop == -kInfinity))
    {
        start = m_CachedRangeStart;
        stop = m_CachedRangeStop;
        return;
    }
    start = kInfinity;
    stop = -kInfinity;
    ExtendRange(m_RotationCurves, start, stop);
    ExtendRange(m_PositionCurves, start, stop);
    ExtendRange(m_ScaleCurves, start, stop);
    ExtendRange(m_FloatCurves, start, stop);
    // A rate of 0 or one that is not finite would push the stop to infinity: the last key then ends the
    // curve.
    const float frame = m_SampleRate > 0.0f && std::isfinite(m_SampleRate) ? 1.0f / m_SampleRate : 0.0f;
    for (const PPtrCurve& curve : m_PPtrCurves)
    {
        if (curve.curve.empty())
            continue;
        start = std::min(start, curve.curve[0].time);
        // An object-reference key holds its value for one frame, so the last one extends the stop:
        // at a sample rate of 10, a last key at 1.0 ends the curve at 1.1.
        stop = std::max(stop, curve.curve[curve.curve.size() - 1].time + frame);
    }
    if (!m_Events.empty())
    {
        // Front and back are taken as the earliest and latest event, so the list must be in time
        // order.
        start = std::min(start, m_Events.front().time);
        stop = std::max(stop, m_Events.back().time);
    }
    if (start == kInfinity && stop == -kInfinity)
    {
        start = 0.0f;
        stop = 1.0f;
    }
    m_CachedRangeStart = start;
    m_CachedRangeStop = stop;
}

float AnimationClip::GetLength()
{
    // The type is tested as well as the pointer because Transfer makes a muscle clip for legacy
    // clips too. The two results differ in kind: a muscle clip from 0.5 to 2 gives 1.5, while
    // curves with keys from 0.5 to 2 give 2, as the start is not subtracted.
    if (m_AnimationType != kLegacy && m_MuscleClip != nullptr)
        return m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime;
    float start = 0.0f, stop = 0.0f;
    GetRange(start, stop);
    return stop;
}

void AnimationClip::FireAnimationEvents(Component& receiver, float from, float to)
{
    if (from == to || m_Events.empty())
        return;
    if (from < to)
    {
        // The test below excludes its lower end, so an event at exactly 0 would be missed when
        // play starts there.
        if (from == 0.0f && m_Events.front().time == 0.0f)
            FireAnimationEvent(m_Events.front(), nullptr, receiver);
        // Excluding from and including to keeps successive steps from delivering an event twice:
        // with steps 0.2 to 0.5 and 0.5 to 0.8, an event at 0.5 belongs to the first alone.
        for (AnimationEvent& event : m_Events)
            if (event.time > from && event.time <= to)
                FireAnimationEvent(event, nullptr, receiver);
        return;
    }
    // Time has wrapped, so the tail of the clip is delivered before its beginning: going from 0.9
    // to 0.2 fires an event at 0.95 and then one at 0.1.
    for (AnimationEvent& event : m_Events)
        if (event.time > from)
            FireAnimationEvent(event, nullptr, receiver);
    for (AnimationEvent& event : m_Events)
        if (event.time < to)
            FireAnimationEvent(event, nullptr, receiver);
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& out)
{
    out.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i];
        // Looking at the first key is enough when keys are in time order. The flag limits the log
        // to one message per call, however many curves start below zero.
        if (!warned && curve.curve.GetKeyCount() > 0 && curve.curve.GetKey(0).time < kNegativeTimeTolerance)
        {
            LogEngineMessageFormat(kLogMessage, GetInstanceID(), __LINE__,
                                   "Animation Clip %s contains negative time keys. This may cause your animation "
                                   "to look wrong, as negative time keys are not supported in compressed "
                                   "animation clips!",
                                   GetName());
            warned = true;
        }
        PackRotationCurve(out[i], curve.path, curve.curve);
    }
}

void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& in)
{
    ResizeTrimmed(m_RotationCurves, in.size());
    int failed = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        QuaternionCurve& curve = m_RotationCurves[i];
        // A failed record is counted and the loop goes on, so the remaining curves still load and
        // keep their index.
        if (!UnpackRotationCurve(in[i], curve.path, curve.curve))
            ++failed;
        // ResizeTrimmed may have kept curve objects from an earlier load. Their cached evaluation
        // and key hash belong to the old keys and path, so both are reset; a hash of 0 makes the
        // binding compute it again.
        curve.curve.InvalidateCache();
        curve.hash = 0;
    }
    if (failed > 0)
        ErrorFormatObject(GetInstanceID(),
                          "Animation Clip %s: %d compressed rotation curves could not be unpacked and are empty",
                          GetName(), failed);
}

void AnimationClip::EnsureMuscleClip(uint64_t reserveLimit)
{
    // An existing constant is kept, and a repeated read fills it in place.
    if (m_MuscleClip != nullptr)
        return;
    // The stored size is outside input: it never reserves more than the stored form can fill.
    const uint64_t reserve = std::min<uint64_t>(m_MuscleClipSize, reserveLimit);
    // With a stored size of 4000000 and 1000 bytes left to read, 1000 bytes are reserved. The
    // write pass sets no such limit.
    m_ClipAllocator.Reserve(size_t(reserve));
    m_MuscleClip = motorig::NewClipMuscleConstant(m_ClipAllocator);
}

template <class T> void AnimationClip::ReadClipArray(BinaryReadTransfer& transfer, std::vector<T>& array)
{
    int32_t count = 0;
    if (transfer.GetCachedReader().HasPendingResourceImage())
    {
        // A standard sequence does not live in a resource image: the pair is consumed, the array kept.
        transfer.ReadResourceImageArray(count, SerializeTraits<T>::kMinStoredSize);
        return;
    }
    // When the count cannot be read, the array is emptied, so no elements of an earlier load
    // remain.
    if (!transfer.ReadArrayCount(count, SerializeTraits<T>::kMinStoredSize))
    {
        ResizeTrimmed(array, 0);
        return;
    }
    ResizeTrimmed(array, size_t(count));
    for (T& element : array)
        SerializeTraits<T>::Transfer(element, transfer);
}

// The order of the calls is the stored layout. The reading branch handles the lists without names,
// so it must follow the order of the other branch exactly; a field added or moved in one has to
// change in the other.
template <class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // The reference pass marks the curve and event arrays; the other passes keep their plain flags.
    constexpr TransferMetaFlags kListFlag = TransferFunction::IsRemappingReferences() ? kMetaHidden : kMetaNone;

    transfer.Transfer(m_AnimationType, "m_AnimationType");
    transfer.Transfer(m_Compressed, "m_Compressed");
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve");
    transfer.Align();

    if constexpr (TransferFunction::IsReading())
    {
        std::vector<QuaternionCurve> droppedRotations;
        std::vector<CompressedAnimationCurve> compressed;
        // The type flags above are already read here. For a compressed clip the plain list is
        // still consumed, into a throwaway array, to keep the reader in step, and the curves come
        // from the packed records. Otherwise the packed list is read and ignored.
        ReadClipArray(transfer, m_Compressed ? droppedRotations : m_RotationCurves);
        ReadClipArray(transfer, compressed);
        if (m_Compressed)
            DecompressRotationCurves(compressed);
        ReadClipArray(transfer, m_PositionCurves);
        ReadClipArray(transfer, m_ScaleCurves);
        ReadClipArray(transfer, m_FloatCurves);
        ReadClipArray(transfer, m_PPtrCurves);
    }
    else
    {
        std::vector<QuaternionCurve> noRotations;
        std::vector<CompressedAnimationCurve> compressed;
        // Both lists are always visited, but when writing at most one has content. The reference
        // and type-tree passes do not pack: they see the real rotation curves and an empty packed
        // list.
        const bool writeCompressed = TransferFunction::IsWriting() && m_Compressed;
        if (writeCompressed)
            CompressRotationCurves(compressed);
        transfer.Transfer(writeCompressed ? noRotations : m_RotationCurves, "m_RotationCurves", kListFlag);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kListFlag);
        transfer.Transfer(m_PositionCurves, "m_PositionCurves", kListFlag);
        transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kListFlag);
        transfer.Transfer(m_FloatCurves, "m_FloatCurves", kListFlag);
        transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kListFlag);
    }

    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");

    // The reference pass takes neither branch, so it does not visit the muscle clip.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
    {
        uint64_t reserveLimit = UINT64_MAX;
        if constexpr (TransferFunction::IsReading())
        {
            BufferedCacheReader& reader = transfer.GetCachedReader();
            const uint64_t position = reader.GetPosition();
            // The comparison comes first because the subtraction is unsigned: a position past the
            // end would wrap to a huge limit instead of 0.
            reserveLimit = reader.GetRangeEnd() > position ? reader.GetRangeEnd() - position : 0;
        }
        EnsureMuscleClip(reserveLimit);
        void* userData = transfer.GetUserData();
        // The transfer carries the clip's allocator while the muscle clip is handled. The cast to
        // the base type matters, since a void pointer must be turned back into the same type it
        // was made from. The previous user data is restored afterwards for the caller.
        transfer.SetUserData(static_cast<motorig::memory::Allocator*>(&m_ClipAllocator));
        if (m_MuscleClip != nullptr)
        {
            if constexpr (TransferFunction::IsReading())
                m_MuscleClip->TransferRead(transfer);
            else
                m_MuscleClip->TransferWrite(transfer);
        }
        transfer.SetUserData(userData);
    }
    else if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        // The clip's own constant when it has one; a clip without one is written with a default constant.
        motorig::ClipMuscleConstant defaults;
        motorig::TransferTypeTreeField(transfer, m_MuscleClip != nullptr ? *m_MuscleClip : defaults,
                                       "m_MuscleClip");
    }

    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    if constexpr (TransferFunction::IsReading())
        ReadClipArray(transfer, m_Events);
    else
        transfer.Transfer(m_Events, "m_Events", kListFlag);
}

// The template body is visible only here, so these instantiations are what other code links
// against; another transfer type needs its own line.
template void AnimationClip::Transfer(BinaryWriteTransfer&);
template void AnimationClip::Transfer(BinaryReadTransfer&);
template void AnimationClip::Transfer(RemapPPtrTransfer&);
template void AnimationClip::Transfer(TypeTreeBuildTransfer&);

// The virtual overrides pick the template instantiation for the concrete transfer and enter it at
// the root object.
void AnimationClip::VirtualTransferWrite(BinaryWriteTransfer& transfer)
{
    transfer.TransferRoot(*this, "");
}

void AnimationClip::VirtualTransferRead(BinaryReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "");
}

void AnimationClip::VirtualTransferRemapPPtrs(RemapPPtrTransfer& transfer)
{
    transfer.TransferRoot(*this, "");
}

void AnimationClip::VirtualTransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    transfer.TransferRoot(*this, "AnimationClip");
}
