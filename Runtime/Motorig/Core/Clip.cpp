/*
 * Writes, reads and describes the binary record of a muscle clip. ClipMuscleConstant is the entry
 * point: it takes the allocator from the transfer's user data, walks its fields in a fixed order
 * and hands the nested Clip its part, which in turn hands over the value binding. Writing, reading
 * and the type tree must list the same fields in the same order, since values are written without
 * names. A nested record that is absent still takes its place in the stream: a default one is
 * written, or the stored one is read and dropped.
 */
#include "Runtime/Motorig/Core/Clip.h"

#include <iterator>
#include <new>

#include "Runtime/Motorig/Core/Transfer.h"

namespace motorig
{
// Starts every slot at -1, so that an unset one can't be taken for index 0.
ClipMuscleConstant::ClipMuscleConstant()
{
    for (int32_t& index : m_IndexArray)
        index = -1;
}

// Builds the record in the allocator's memory and returns null when there is none; callers check
// for that and fall back to a temporary. Nothing here frees the record, so its memory lasts as
// long as the allocator keeps it.
Clip* NewClip(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Clip), ClipMuscleConstant::kRecordAlignment);
    return memory != nullptr ? new (memory) Clip() : nullptr;
}

ValueArrayConstant* NewValueArrayConstant(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ValueArrayConstant), ClipMuscleConstant::kRecordAlignment);
    return memory != nullptr ? new (memory) ValueArrayConstant() : nullptr;
}

// Unlike the two nested records, the outer one is allocated with its own kAlignment.
ClipMuscleConstant* NewClipMuscleConstant(memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ClipMuscleConstant), ClipMuscleConstant::kAlignment);
    return memory != nullptr ? new (memory) ClipMuscleConstant() : nullptr;
}

// Not a pure write: with an allocator, a missing binding is created and stays in the clip. The
// allocator may be null, and then the clip is left as it was.
void Clip::TransferWrite(BinaryWriteTransfer& transfer, memory::Allocator* allocator)
{
    TransferWriteOffsetPtrArray(transfer, m_StreamedClip.dataSize, m_StreamedClip.data);
    WriteValue(transfer, m_StreamedClip.curveCount);
    WriteValue(transfer, m_DenseClip.m_FrameCount);
    WriteValue(transfer, m_DenseClip.m_CurveCount);
    WriteValue(transfer, m_DenseClip.m_SampleRate);
    WriteValue(transfer, m_DenseClip.m_BeginTime);
    TransferWriteOffsetPtrArray(transfer, m_DenseClip.m_SampleArraySize, m_DenseClip.m_SampleArray);
    TransferWriteOffsetPtrArray(transfer, m_ConstantClip.dataSize, m_ConstantClip.data);
    if (m_Binding.IsNull() && allocator != nullptr)
        m_Binding.Set(NewValueArrayConstant(*allocator));
    // Reached without a binding when there is no allocator or the allocation failed. The default
    // record keeps the field sequence whole, so the reader needs no marker for a missing binding.
    if (const ValueArrayConstant* binding = m_Binding.Get())
        binding->TransferWrite(transfer);
    else
        ValueArrayConstant().TransferWrite(transfer);
}

// Mirrors TransferWrite step by step. The arrays take their memory from the allocator, which must
// therefore outlive the clip's use of them.
void Clip::TransferRead(BinaryReadTransfer& transfer, memory::Allocator& allocator)
{
    TransferReadOffsetPtrArray(transfer, m_StreamedClip.dataSize, m_StreamedClip.data, allocator, false);
    ReadValue(transfer, m_StreamedClip.curveCount);
    ReadValue(transfer, m_DenseClip.m_FrameCount);
    ReadValue(transfer, m_DenseClip.m_CurveCount);
    ReadValue(transfer, m_DenseClip.m_SampleRate);
    ReadValue(transfer, m_DenseClip.m_BeginTime);
    TransferReadOffsetPtrArray(transfer, m_DenseClip.m_SampleArraySize, m_DenseClip.m_SampleArray, allocator,
                               false);
    TransferReadOffsetPtrArray(transfer, m_ConstantClip.dataSize, m_ConstantClip.data, allocator, false);
    // A binding that is already there is read into again instead of being replaced.
    if (m_Binding.IsNull())
        m_Binding.Set(NewValueArrayConstant(allocator));
    if (ValueArrayConstant* binding = m_Binding.Get())
        binding->TransferRead(transfer, allocator);
    else
    {
        // No memory for the binding: its values are read and dropped.
        ValueArrayConstant scratch;
        // Skipping the binding is not possible: the caller goes on with m_StartTime, which would
        // then be read from the binding's bytes. This allocator holds the dropped arrays just for
        // this block.
        memory::ChainedAllocator scratchAllocator;
        scratch.TransferRead(transfer, scratchAllocator);
    }
}

namespace
{
// The ten flags in their stored order.
constexpr bool ClipMuscleConstant::*kFlags[] = {
    &ClipMuscleConstant::m_Mirror,
    &ClipMuscleConstant::m_LoopTime,
    &ClipMuscleConstant::m_LoopBlend,
    &ClipMuscleConstant::m_LoopBlendOrientation,
    &ClipMuscleConstant::m_LoopBlendPositionY,
    &ClipMuscleConstant::m_LoopBlendPositionXZ,
    &ClipMuscleConstant::m_KeepOriginalOrientation,
    &ClipMuscleConstant::m_KeepOriginalPositionY,
    &ClipMuscleConstant::m_KeepOriginalPositionXZ,
    &ClipMuscleConstant::m_HeightFromFeet,
};
} // namespace

// Like Clip::TransferWrite, this may fill in a missing m_Clip, and through it a missing binding,
// as a side effect of writing.
void ClipMuscleConstant::TransferWrite(BinaryWriteTransfer& transfer)
{
    // The cast is unchecked: whoever sets up the transfer must store a memory::Allocator pointer
    // or null as user data.
    memory::Allocator* allocator = static_cast<memory::Allocator*>(transfer.GetUserData());
    m_DeltaPose.TransferWrite(transfer);
    m_StartX.TransferWrite(transfer);
    m_LeftFootStartX.TransferWrite(transfer);
    m_RightFootStartX.TransferWrite(transfer);
    m_MotionStartX.TransferWrite(transfer);
    m_MotionStopX.TransferWrite(transfer);
    m_AverageSpeed.TransferWrite(transfer);
    if (m_Clip.IsNull() && allocator != nullptr)
        m_Clip.Set(NewClip(*allocator));
    // Without a clip a temporary default one is written. It gets a null allocator, so that no
    // binding is allocated for an object that is gone after this statement.
    if (Clip* clip = m_Clip.Get())
        clip->TransferWrite(transfer, allocator);
    else
        Clip().TransferWrite(transfer, nullptr);
    WriteValue(transfer, m_StartTime);
    WriteValue(transfer, m_StopTime);
    WriteValue(transfer, m_OrientationOffsetY);
    WriteValue(transfer, m_Level);
    WriteValue(transfer, m_CycleOffset);
    WriteValue(transfer, m_AverageAngularSpeed);
    TransferWriteFixedArray(transfer, m_IndexArray);
    TransferWriteOffsetPtrArray(transfer, m_ValueArrayDeltaCount, m_ValueArrayDelta);
    // The table fixes the stored order of the flags. Moving an entry changes the format for
    // writing and reading alike, and needs the same move in kFlagNames.
    for (bool ClipMuscleConstant::*flag : kFlags)
        transfer.TransferBasicData(this->*flag);
    // Pads after the run of bools. TransferRead and TransferTypeTree align at the same point; if
    // one of them did not, whatever follows the record would be read from the wrong position.
    transfer.Align();
}

// With no allocator the plain values are still stored in this object, but m_Clip and the delta
// array keep what they had, and their stored data is only consumed.
void ClipMuscleConstant::TransferRead(BinaryReadTransfer& transfer)
{
    memory::Allocator* allocator = static_cast<memory::Allocator*>(transfer.GetUserData());
    // Without an allocator the arrays are read into a scratch chain and dropped.
    memory::ChainedAllocator scratch;
    m_DeltaPose.TransferRead(transfer);
    m_StartX.TransferRead(transfer);
    m_LeftFootStartX.TransferRead(transfer);
    m_RightFootStartX.TransferRead(transfer);
    m_MotionStartX.TransferRead(transfer);
    m_MotionStopX.TransferRead(transfer);
    m_AverageSpeed.TransferRead(transfer);
    if (m_Clip.IsNull() && allocator != nullptr)
        m_Clip.Set(NewClip(*allocator));
    // An existing m_Clip is passed over when there is no allocator, because reading into it needs
    // memory for its arrays. The other way into the else branch is a failed NewClip.
    if (Clip* clip = allocator != nullptr ? m_Clip.Get() : nullptr)
        clip->TransferRead(transfer, *allocator);
    else
    {
        Clip dropped;
        // Reads the whole nested record to bring the stream to m_StartTime. The scratch chain is
        // declared at function level and also serves the delta array further down.
        dropped.TransferRead(transfer, scratch);
    }
    ReadValue(transfer, m_StartTime);
    ReadValue(transfer, m_StopTime);
    ReadValue(transfer, m_OrientationOffsetY);
    ReadValue(transfer, m_Level);
    ReadValue(transfer, m_CycleOffset);
    ReadValue(transfer, m_AverageAngularSpeed);
    TransferReadFixedArray(transfer, m_IndexArray);
    if (allocator != nullptr)
        TransferReadOffsetPtrArray(transfer, m_ValueArrayDeltaCount, m_ValueArrayDelta, *allocator, false);
    else
    {
        // Count and pointer are both read into locals, so m_ValueArrayDeltaCount never describes
        // an array that was not stored.
        uint32_t count = 0;
        OffsetPtr<ValueDelta> dropped;
        TransferReadOffsetPtrArray(transfer, count, dropped, scratch, false);
    }
    for (bool ClipMuscleConstant::*flag : kFlags)
        transfer.TransferBasicData(this->*flag);
    transfer.Align();
}

// dataSize has no field of its own, as it travels with the array. The array comes before
// curveCount, as in Clip::TransferWrite.
void StreamedClip::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    TransferTypeTreeOffsetPtrArray(transfer, data, "data");
    TransferTypeTreeField(transfer, curveCount, "curveCount");
}

// The sample array comes last, after the four plain values, and its size is again part of the
// array.
void DenseClip::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    TransferTypeTreeField(transfer, m_FrameCount, "m_FrameCount");
    TransferTypeTreeField(transfer, m_CurveCount, "m_CurveCount");
    TransferTypeTreeField(transfer, m_SampleRate, "m_SampleRate");
    TransferTypeTreeField(transfer, m_BeginTime, "m_BeginTime");
    TransferTypeTreeOffsetPtrArray(transfer, m_SampleArray, "m_SampleArray");
}

void ConstantClip::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    TransferTypeTreeOffsetPtrArray(transfer, data, "data");
}

// The three clips are named here as nested structs, while TransferWrite writes their members
// straight into the stream; the order of the values is the same.
void Clip::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    TransferTypeTreeField(transfer, m_StreamedClip, "m_StreamedClip");
    TransferTypeTreeField(transfer, m_DenseClip, "m_DenseClip");
    TransferTypeTreeField(transfer, m_ConstantClip, "m_ConstantClip");
    TransferTypeTreeOffsetPtr(transfer, m_Binding, "m_Binding");
}

// The names are the stored field names, so renaming a member in the code must not change its
// string here. The order follows TransferWrite from m_DeltaPose to the flags.
void ClipMuscleConstant::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    transfer.SetVersion(kTypeTreeVersion);
    TransferTypeTreeField(transfer, m_DeltaPose, "m_DeltaPose");
    TransferTypeTreeField(transfer, m_StartX, "m_StartX");
    TransferTypeTreeField(transfer, m_LeftFootStartX, "m_LeftFootStartX");
    TransferTypeTreeField(transfer, m_RightFootStartX, "m_RightFootStartX");
    TransferTypeTreeField(transfer, m_MotionStartX, "m_MotionStartX");
    TransferTypeTreeField(transfer, m_MotionStopX, "m_MotionStopX");
    TransferTypeTreeField(transfer, m_AverageSpeed, "m_AverageSpeed");
    TransferTypeTreeOffsetPtr(transfer, m_Clip, "m_Clip");
    TransferTypeTreeField(transfer, m_StartTime, "m_StartTime");
    TransferTypeTreeField(transfer, m_StopTime, "m_StopTime");
    TransferTypeTreeField(transfer, m_OrientationOffsetY, "m_OrientationOffsetY");
    TransferTypeTreeField(transfer, m_Level, "m_Level");
    TransferTypeTreeField(transfer, m_CycleOffset, "m_CycleOffset");
    TransferTypeTreeField(transfer, m_AverageAngularSpeed, "m_AverageAngularSpeed");
    TransferTypeTreeFixedArray(transfer, m_IndexArray, "m_IndexArray");
    TransferTypeTreeOffsetPtrArray(transfer, m_ValueArrayDelta, "m_ValueArrayDelta");
    // Runs parallel to kFlags: entry 0 is m_Mirror in both and entry 9 is m_HeightFromFeet. A
    // mismatch would still compile and give a flag the wrong name.
    static constexpr const char* kFlagNames[] = {
        "m_Mirror",
        "m_LoopTime",
        "m_LoopBlend",
        "m_LoopBlendOrientation",
        "m_LoopBlendPositionY",
        "m_LoopBlendPositionXZ",
        "m_KeepOriginalOrientation",
        "m_KeepOriginalPositionY",
        "m_KeepOriginalPositionXZ",
        "m_HeightFromFeet",
    };
    // The bound comes from kFlags alone, so a flag added there without a name here would index
    // past the end of kFlagNames.
    for (size_t i = 0; i < std::size(kFlags); ++i)
        TransferTypeTreeField(transfer, this->*kFlags[i], kFlagNames[i]);
    transfer.Align();
}
} // namespace motorig
