#pragma once
// The type-tree pass: describes every field a transfer routine names as a tree of TypeTreeNode.
#include <cstddef>

#include "Runtime/Foundation/Serialize/TransferBase.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"

class TypeTreeBuildTransfer : public TransferBase
{
public:
    // objectBase/objectSize: the described object's memory, for the nodes' byte offsets (0: none).
    TypeTreeBuildTransfer(TypeTreeNode& root, TransferInstructionFlags flags,
                          const void* objectBase = nullptr, size_t objectSize = 0);

    static constexpr bool IsBuildingTypeTree() { return true; }

    template <class T> void Transfer(T& data, const char* name, TransferMetaFlags flags = kMetaNone)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), flags);
    }

    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags flags)
    {
        BeginNode(name, typeName, &data, flags);
        SerializeTraits<T>::Transfer(data, *this);
        EndNode();
    }

    // The whole object: root node "Base" of the class name around the object's routine.
    template <class T> void TransferRoot(T& object, const char* className)
    {
        BeginNode("Base", className, &object, kMetaNone);
        object.Transfer(*this);
        EndNode();
    }

    template <class T> void TransferBasicData(T& /*data*/)
    {
        SetCurrentByteSize(static_cast<int>(sizeof(T)));
    }

    template <class S> void TransferString(S& /*data*/) { AddStringArrayNodes(); }

    template <class A> void TransferSTLStyleArray(A& /*data*/, TransferMetaFlags flags)
    {
        using Element = typename A::value_type;
        BeginArrayNode("Array", "Array", nullptr, flags);
        // The element node describes a default-constructed element; its address means nothing.
        Element element{};
        ++m_AddressFreeDepth;
        Transfer(element, "data", kMetaNone);
        --m_AddressFreeDepth;
        EndArrayNode();
    }

    template <class M> void TransferSTLStyleMap(M& /*data*/, TransferMetaFlags flags)
    {
        std::pair<typename M::key_type, typename M::mapped_type> entry{};
        BeginArrayNode("Array", "Array", nullptr, flags);
        ++m_AddressFreeDepth;
        Transfer(entry, "data", kMetaNone);
        --m_AddressFreeDepth;
        EndArrayNode();
    }

    template <class R> void TransferReference(R& /*reference*/) { AddReferenceNodes(); }

    void TransferTypelessDataSize(int32_t& size, const char* name, TransferMetaFlags flags);
    void TransferTypelessDataBytes(int32_t size, void* data);

    void BeginNode(const char* name, const char* typeName, const void* fieldAddress, TransferMetaFlags flags);
    void EndNode();
    void BeginArrayNode(const char* name, const char* typeName, const void* sizeAddress,
                        TransferMetaFlags flags);
    void EndArrayNode();
    void SetVersion(int version);
    // Marks the current node's last child kMetaAlignBytes and the current node kMetaAnyChildAligned.
    void Align();

    TypeTreeNode* GetCurrentNode() const { return m_Current; }
    void SetCurrentByteSize(int byteSize);
    void AddMetaFlag(TransferMetaFlags flags);

private:
    void AddStringArrayNodes();
    void AddReferenceNodes();

    TypeTreeNode& m_Root;
    TypeTreeNode* m_Current = nullptr;
    const char* m_ObjectBase;
    size_t m_ObjectSize;
    int32_t m_NextIndex = 0;
    int m_AddressFreeDepth = 0;
    bool m_TypelessDataPending = false;
};
