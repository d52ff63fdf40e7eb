#include "Runtime/Motorig/Core/Human.h"

namespace motorig
{
namespace human
{
void HumanGoal::TransferWrite(BinaryWriteTransfer& transfer) const
{
    m_X.TransferWrite(transfer);
    WriteValue(transfer, m_WeightT);
    WriteValue(transfer, m_WeightR);
}

void HumanGoal::TransferRead(BinaryReadTransfer& transfer)
{
    m_X.TransferRead(transfer);
    ReadValue(transfer, m_WeightT);
    ReadValue(transfer, m_WeightR);
}

void HandPose::TransferWrite(BinaryWriteTransfer& transfer) const
{
    m_GrabX.TransferWrite(transfer);
    TransferWriteFixedArray(transfer, m_DoFArray);
    WriteValue(transfer, m_Override);
    WriteValue(transfer, m_CloseOpen);
    WriteValue(transfer, m_InOut);
    WriteValue(transfer, m_Grab);
}

void HandPose::TransferRead(BinaryReadTransfer& transfer)
{
    m_GrabX.TransferRead(transfer);
    TransferReadFixedArray(transfer, m_DoFArray);
    ReadValue(transfer, m_Override);
    ReadValue(transfer, m_CloseOpen);
    ReadValue(transfer, m_InOut);
    ReadValue(transfer, m_Grab);
}

void HumanPose::TransferWrite(BinaryWriteTransfer& transfer) const
{
    m_RootX.TransferWrite(transfer);
    m_LookAtPosition.TransferWrite(transfer);
    m_LookAtWeight.TransferWrite(transfer);
    TransferWriteFixedArray(transfer, m_GoalArray);
    m_LeftHandPose.TransferWrite(transfer);
    m_RightHandPose.TransferWrite(transfer);
    TransferWriteFixedArray(transfer, m_DoFArray);
}

void HumanPose::TransferRead(BinaryReadTransfer& transfer)
{
    m_RootX.TransferRead(transfer);
    m_LookAtPosition.TransferRead(transfer);
    m_LookAtWeight.TransferRead(transfer);
    TransferReadFixedArray(transfer, m_GoalArray);
    m_LeftHandPose.TransferRead(transfer);
    m_RightHandPose.TransferRead(transfer);
    TransferReadFixedArray(transfer, m_DoFArray);
}

void HumanGoal::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    TransferTypeTreeField(transfer, m_X, "m_X");
    TransferTypeTreeField(transfer, m_WeightT, "m_WeightT");
    TransferTypeTreeField(transfer, m_WeightR, "m_WeightR");
}

void HandPose::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    TransferTypeTreeField(transfer, m_GrabX, "m_GrabX");
    TransferTypeTreeFixedArray(transfer, m_DoFArray, "m_DoFArray");
    TransferTypeTreeField(transfer, m_Override, "m_Override");
    TransferTypeTreeField(transfer, m_CloseOpen, "m_CloseOpen");
    TransferTypeTreeField(transfer, m_InOut, "m_InOut");
    TransferTypeTreeField(transfer, m_Grab, "m_Grab");
}

void HumanPose::TransferTypeTree(TypeTreeBuildTransfer& transfer)
{
    TransferTypeTreeField(transfer, m_RootX, "m_RootX");
    TransferTypeTreeField(transfer, m_LookAtPosition, "m_LookAtPosition");
    TransferTypeTreeField(transfer, m_LookAtWeight, "m_LookAtWeight");
    TransferTypeTreeFixedArray(transfer, m_GoalArray, "m_GoalArray");
    TransferTypeTreeField(transfer, m_LeftHandPose, "m_LeftHandPose");
    TransferTypeTreeField(transfer, m_RightHandPose, "m_RightHandPose");
    TransferTypeTreeFixedArray(transfer, m_DoFArray, "m_DoFArray");
}
} // namespace human
} // namespace motorig
