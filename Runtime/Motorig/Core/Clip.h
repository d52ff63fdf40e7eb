#pragma once

// The muscle clip: one ClipMuscleConstant with its streamed, dense and constant samples and the binding
// table of its values, all in one chained allocator and linked by offset pointers. It is carried as data:
// what the samples mean is the skeletal animator's business.

#include <cstddef>
#include <cstdint>

#include "Runtime/Motorig/Core/Human.h"
#include "Runtime/Motorig/Core/OffsetPtr.h"
#include "Runtime/Motorig/Core/Values.h"
#include "Runtime/Motorig/Core/Xform.h"

namespace motorig
{
namespace memory
{
class Allocator;
}

struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;

    static constexpr const char* kTypeName = "StreamedClip";
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;

    static constexpr const char* kTypeName = "DenseClip";
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
};

struct ConstantClip
{
    uint32_t dataSize = 0;
    OffsetPtr<float> data;

    static constexpr const char* kTypeName = "ConstantClip";
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
};

// Made all zero by the transfers when a constant has none.
struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static constexpr const char* kTypeName = "Clip";
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
    // The three clips, then the binding (a zeroed one taken from the allocator when the link is empty).
    void TransferWrite(BinaryWriteTransfer& transfer, memory::Allocator* allocator);
    void TransferRead(BinaryReadTransfer& transfer, memory::Allocator& allocator);
};

struct ClipMuscleConstant
{
    static constexpr size_t kIndexCount = 134;
    static constexpr size_t kAlignment = 16;
    static constexpr size_t kRecordAlignment = 8;
    // Stored size of a default constant (empty arrays) that starts at a 4-byte boundary.
    static constexpr size_t kDefaultStoredSize = 1688;
    static constexpr const char* kTypeName = "ClipMuscleConstant";
    static constexpr int kTypeTreeVersion = 2;

    // The default pose and transforms, m_StopTime 1, every index -1, m_KeepOriginalPositionY set.
    ClipMuscleConstant();
    ClipMuscleConstant(const ClipMuscleConstant&) = delete;
    ClipMuscleConstant& operator=(const ClipMuscleConstant&) = delete;

    human::HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    int32_t m_IndexArray[kIndexCount];
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    // The transfer's user data is the owning allocator (motorig::memory::Allocator*): both directions link
    // a zeroed Clip and ValueArrayConstant from it where the links are empty. A read without an allocator
    // reads nothing but the plain values.
    void TransferWrite(BinaryWriteTransfer& transfer);
    void TransferRead(BinaryReadTransfer& transfer);
    // The stored form's nodes (version 2); empty links are described by default records.
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
};

// A zeroed record from the allocator at kRecordAlignment, or null.
Clip* NewClip(memory::Allocator& allocator);
ValueArrayConstant* NewValueArrayConstant(memory::Allocator& allocator);
// A default constant from the allocator at 16 bytes, or null.
ClipMuscleConstant* NewClipMuscleConstant(memory::Allocator& allocator);
} // namespace motorig
