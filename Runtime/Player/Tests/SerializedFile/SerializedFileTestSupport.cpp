/*
 * Defines which fields the stored test classes transfer and in what order; hand-made object bytes
 * in the tests must follow that same order.
 */
#include "Runtime/Player/Tests/SerializedFile/SerializedFileTestSupport.h"

namespace serializedfile_test
{
template <class TransferFunction> void StoredThing::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_List, "m_List");
    transfer.Transfer(m_Other, "m_Other");
}

template <class TransferFunction> void GreedyThing::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_A, "m_A");
    if (transfer.IsReading() && s_AfterA)
        s_AfterA();
    // Skipped on writing, so a written row holds 4 bytes while a greedy read asks for 8.
    if (transfer.IsReading() && s_Greedy)
        transfer.Transfer(m_B, "m_B");
}

IMPLEMENT_OBJECT_SERIALIZE(StoredThing)
IMPLEMENT_OBJECT_SERIALIZE(GreedyThing)
} // namespace serializedfile_test
