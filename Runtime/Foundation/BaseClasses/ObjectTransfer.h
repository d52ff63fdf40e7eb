/*
 * Lets one templated Transfer routine serve writing, reading, reference remapping and type-tree
 * building, although a member template cannot itself be virtual. The declaring macro puts the
 * template and four overrides into the class; the implementing macro defines the overrides, and
 * each hands the object to its transfer's TransferRoot. The two work as a pair: a class that uses
 * the first without the second has virtual functions with no definition and does not link.
 */
#pragma once

// Binds a class's one transfer routine to Object's four virtual passes. In the class body:
//
//     DECLARE_OBJECT_SERIALIZE()
//
// and in its .cpp, after including this header:
//
//     IMPLEMENT_OBJECT_SERIALIZE(Foo)
//
// The type-tree pass wraps the routine in the root node "Base" whose type is the object's class name.

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"

// The class must derive from one that declares these four virtuals with the same signatures, or
// the override specifiers fail to compile. The macro sets no access level, so the members take
// that of the section it stands in.
#define DECLARE_OBJECT_SERIALIZE()                                                                           \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);                             \
    void VirtualTransferWrite(BinaryWriteTransfer& transfer) override;                                       \
    void VirtualTransferRead(BinaryReadTransfer& transfer) override;                                         \
    void VirtualTransferRemapPPtrs(RemapPPtrTransfer& transfer) override;                                    \
    void VirtualTransferTypeTree(TypeTreeBuildTransfer& transfer) override;

// Belongs after the definition of TYPE::Transfer, because an explicit instantiation needs the
// template's body. The four instantiations let a subclass in another .cpp call Super::Transfer
// while seeing only the declaration. A further transfer type would need an instantiation and an
// override here and a declaration in the macro above.
#define IMPLEMENT_OBJECT_SERIALIZE(TYPE)                                                                     \
    template void TYPE::Transfer(BinaryWriteTransfer&);                                                      \
    template void TYPE::Transfer(BinaryReadTransfer&);                                                       \
    template void TYPE::Transfer(RemapPPtrTransfer&);                                                        \
    template void TYPE::Transfer(TypeTreeBuildTransfer&);                                                    \
    void TYPE::VirtualTransferWrite(BinaryWriteTransfer& transfer)                                           \
    {                                                                                                        \
        transfer.TransferRoot(*this, "");                                                                    \
    }                                                                                                        \
    void TYPE::VirtualTransferRead(BinaryReadTransfer& transfer)                                             \
    {                                                                                                        \
        transfer.TransferRoot(*this, "");                                                                    \
    }                                                                                                        \
    void TYPE::VirtualTransferRemapPPtrs(RemapPPtrTransfer& transfer)                                        \
    {                                                                                                        \
        transfer.TransferRoot(*this, "");                                                                    \
    }                                                                                                        \
    void TYPE::VirtualTransferTypeTree(TypeTreeBuildTransfer& transfer)                                      \
    {                                                                                                        \
        transfer.TransferRoot(*this, Object::ClassIDToString(GetClassID()).c_str());                         \
    }
