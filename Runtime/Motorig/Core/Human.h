#pragma once

// The human pose of the skeletal runtime: root transform, look-at, four goals, two hand poses and the
// body's degrees of freedom. The muscle clip keeps one as its delta pose.

#include <cstddef>

#include "Runtime/Motorig/Core/Transfer.h"
#include "Runtime/Motorig/Core/Xform.h"

namespace motorig
{
namespace human
{
struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;

    // m_X, m_WeightT, m_WeightR: 56 bytes.
    static constexpr size_t kStoredSize = 56;
    static constexpr const char* kTypeName = "HumanGoal";
    void TransferWrite(BinaryWriteTransfer& transfer) const;
    void TransferRead(BinaryReadTransfer& transfer);
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
};

struct HandPose
{
    static constexpr size_t kDoFCount = 20;

    xform m_GrabX;
    float m_DoFArray[kDoFCount] = {};
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    static constexpr const char* kTypeName = "HandPose";
    void TransferWrite(BinaryWriteTransfer& transfer) const;
    void TransferRead(BinaryReadTransfer& transfer);
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
};

// Constructed as the default pose: identity transforms, every weight, look-at value and degree of
// freedom 0.
struct HumanPose
{
    static constexpr size_t kGoalCount = 4;
    static constexpr size_t kDoFCount = 52;

    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kDoFCount] = {};

    static constexpr const char* kTypeName = "HumanPose";
    // Fixed arrays with their counts 4, 20, 20 and 52: 816 bytes.
    void TransferWrite(BinaryWriteTransfer& transfer) const;
    void TransferRead(BinaryReadTransfer& transfer);
    void TransferTypeTree(TypeTreeBuildTransfer& transfer);
};
} // namespace human

template <> struct ArrayElementTraits<human::HumanGoal>
{
    static constexpr bool kBlockCopy = false;
    static constexpr size_t kStoredSize = human::HumanGoal::kStoredSize;
    static void Write(BinaryWriteTransfer& transfer, const human::HumanGoal& goal) { goal.TransferWrite(transfer); }
    static void Read(BinaryReadTransfer& transfer, human::HumanGoal& goal) { goal.TransferRead(transfer); }
};
} // namespace motorig
