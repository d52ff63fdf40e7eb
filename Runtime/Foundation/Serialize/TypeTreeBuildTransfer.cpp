#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"

TypeTreeBuildTransfer::TypeTreeBuildTransfer(TypeTreeNode& root, TransferInstructionFlags flags,
                                             const void* objectBase, size_t objectSize)
    : TransferBase(flags), m_Root(root), m_ObjectBase(static_cast<const char*>(objectBase)),
      m_ObjectSize(objectSize)
{
}

void TypeTreeBuildTransfer::BeginNode(const char* name, const char* typeName, const void* fieldAddress,
                                      TransferMetaFlags flags)
{
    TypeTreeNode* node;
    if (m_Current == nullptr)
    {
        node = &m_Root;
        node->m_Father = nullptr;
        node->m_MetaFlag = flags;
    }
    else
    {
        node = &m_Current->AddChild();
        node->m_MetaFlag = (flags | m_Current->m_MetaFlag) & ~uint32_t(kMetaAnyChildAligned);
    }
    node->m_Type = typeName;
    node->m_Name = name;
    node->m_ByteSize = 0;

    if ((node->m_MetaFlag & kMetaNotNumbered) != 0 && HasFlag(kTransferSkipHiddenNumbering))
        node->m_Index = -1;
    else
        node->m_Index = m_NextIndex++;
    m_Current = node;

    if (m_AddressFreeDepth > 0)
        fieldAddress = nullptr;
    if (m_ObjectBase != nullptr && fieldAddress != nullptr)
    {
        // Compared as integers: the field need not lie inside the object.
        uintptr_t field = reinterpret_cast<uintptr_t>(fieldAddress);
        uintptr_t base = reinterpret_cast<uintptr_t>(m_ObjectBase);
        if (field >= base && field - base < m_ObjectSize)
            node->m_ByteOffset = static_cast<int32_t>(field - base);
    }
    node->m_DirectPtr = fieldAddress;
}

void TypeTreeBuildTransfer::EndNode()
{
    TypeTreeNode* child = m_Current;
    TypeTreeNode* parent = child->m_Father;
    m_Current = parent;
    if (parent == nullptr)
        return;
    if (child->m_ByteSize == -1 || parent->m_ByteSize == -1)
        parent->m_ByteSize = -1;
    else
        parent->m_ByteSize += child->m_ByteSize;
    if ((child->m_MetaFlag & kMetaAnyChildAligned) != 0)
        parent->m_MetaFlag |= kMetaAnyChildAligned;
}

void TypeTreeBuildTransfer::BeginArrayNode(const char* name, const char* typeName, const void* sizeAddress,
                                           TransferMetaFlags flags)
{
    BeginNode(name, typeName, nullptr, flags);
    m_Current->m_IsArray = 1;
    BeginNode("size", "int", sizeAddress, kMetaNone);
    m_Current->m_ByteSize = 4;
    EndNode();
}

void TypeTreeBuildTransfer::EndArrayNode()
{
    m_Current->m_ByteSize = -1;
    EndNode();
}

void TypeTreeBuildTransfer::SetVersion(int version)
{
    m_Current->m_Version = version;
}

void TypeTreeBuildTransfer::Align()
{
    if (m_Current == nullptr || m_Current->m_Children.empty())
        return;
    m_Current->m_Children.back().m_MetaFlag |= kMetaAlignBytes;
    m_Current->m_MetaFlag |= kMetaAnyChildAligned;
}

void TypeTreeBuildTransfer::SetCurrentByteSize(int byteSize)
{
    m_Current->m_ByteSize = byteSize;
}

void TypeTreeBuildTransfer::AddMetaFlag(TransferMetaFlags flags)
{
    m_Current->m_MetaFlag |= flags;
}

void TypeTreeBuildTransfer::AddStringArrayNodes()
{
    BeginArrayNode("Array", "Array", nullptr, kMetaHidden);
    BeginNode("data", "char", nullptr, kMetaNone);
    m_Current->m_ByteSize = 1;
    EndNode();
    EndArrayNode();
}

void TypeTreeBuildTransfer::AddReferenceNodes()
{
    BeginNode("m_FileID", "int", nullptr, kMetaHidden);
    m_Current->m_ByteSize = 4;
    EndNode();
    BeginNode("m_PathID", "int", nullptr, kMetaHidden);
    m_Current->m_ByteSize = 4;
    EndNode();
}

void TypeTreeBuildTransfer::TransferTypelessDataSize(int32_t& size, const char* name, TransferMetaFlags flags)
{
    BeginArrayNode(name, "TypelessData", &size, flags);
    BeginNode("data", "UInt8", nullptr, flags);
    m_Current->m_ByteSize = 1;
    EndNode();
    m_TypelessDataPending = true;
    m_Current->m_ByteSize = -1;
    EndNode();
    Align();
}

void TypeTreeBuildTransfer::TransferTypelessDataBytes(int32_t /*size*/, void* /*data*/)
{
    m_TypelessDataPending = false;
}
