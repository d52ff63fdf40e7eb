/*
 * Tracks the meta flags in force as a stack and passes the top entry to the functor with each ID.
 */
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"

RemapPPtrTransfer::RemapPPtrTransfer(TransferInstructionFlags flags, bool writeBack)
    : TransferBase(flags), m_WriteBack(writeBack)
{
    m_MetaFlags.reserve(4);
    m_MetaFlags.push_back(kMetaNone);
}

void RemapPPtrTransfer::PushMetaFlag(TransferMetaFlags flags)
{
    m_MetaFlags.push_back(flags | m_MetaFlags.back());
}

void RemapPPtrTransfer::PopMetaFlag()
{
    // The kMetaNone entry pushed by the constructor stays, since back() needs an element.
    if (m_MetaFlags.size() > 1)
        m_MetaFlags.pop_back();
}

int32_t RemapPPtrTransfer::GenerateInstanceID(int32_t instanceID)
{
    if (m_Functor == nullptr)
        return instanceID;
    return m_Functor->GenerateInstanceID(instanceID, m_MetaFlags.back());
}
