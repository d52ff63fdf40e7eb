#pragma once
// The four virtual transfer passes of an Object subclass, all running the class's one routine
// `template <class TransferFunction> void Transfer(TransferFunction&)`.
//
//   class Mesh : public NamedObject { ... DECLARE_OBJECT_SERIALIZE() ... };        // in the header
//   template <class TransferFunction> void Mesh::Transfer(TransferFunction& t) { Super::Transfer(t); ... }
//   IMPLEMENT_OBJECT_SERIALIZE(Mesh)                                              // in the .cpp
//
// The type-tree pass wraps the routine in the root node "Base" named after the object's class.
#include "Runtime/Player/Serialize/TransferFunctionsFwd.h"

#define DECLARE_OBJECT_SERIALIZE()                                                                          \
    void VirtualTransferWrite(BinaryWriteTransfer& transfer) override;                                      \
    void VirtualTransferRead(BinaryReadTransfer& transfer) override;                                        \
    void VirtualTransferRemapPPtrs(RemapPPtrTransfer& transfer) override;                                   \
    void VirtualTransferTypeTree(TypeTreeBuildTransfer& transfer) override;                                 \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

// Needs TransferFunctions.h and the definition of TYPE::Transfer before it.
#define IMPLEMENT_OBJECT_SERIALIZE(TYPE)                                                                    \
    void TYPE::VirtualTransferWrite(BinaryWriteTransfer& transfer)                                          \
    {                                                                                                        \
        transfer.TransferRoot(*this, GetClassName().c_str());                                               \
    }                                                                                                        \
    void TYPE::VirtualTransferRead(BinaryReadTransfer& transfer)                                            \
    {                                                                                                        \
        transfer.TransferRoot(*this, GetClassName().c_str());                                               \
    }                                                                                                        \
    void TYPE::VirtualTransferRemapPPtrs(RemapPPtrTransfer& transfer)                                       \
    {                                                                                                        \
        transfer.TransferRoot(*this, GetClassName().c_str());                                               \
    }                                                                                                        \
    void TYPE::VirtualTransferTypeTree(TypeTreeBuildTransfer& transfer)                                     \
    {                                                                                                        \
        transfer.TransferRoot(*this, GetClassName().c_str());                                               \
    }
