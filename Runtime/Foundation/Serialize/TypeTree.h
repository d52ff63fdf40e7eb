#pragma once
// The type tree: a description of an object's stored fields, built by TypeTreeBuildTransfer.
#include <cstdint>
#include <list>
#include <string>

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

class TypeTreeNode
{
public:
    using String = LabeledString<kMemTypeTree>;
    using Children = std::list<TypeTreeNode, StlAllocator<TypeTreeNode, kMemTypeTree>>;

    TypeTreeNode() = default;
    // Copies the whole subtree; the copies' parent links point into the copy.
    TypeTreeNode(const TypeTreeNode& other);
    TypeTreeNode& operator=(const TypeTreeNode& other);
    // Takes over the subtree; the moved-from node keeps no children.
    TypeTreeNode(TypeTreeNode&& other) noexcept;
    TypeTreeNode& operator=(TypeTreeNode&& other) noexcept;
    ~TypeTreeNode() = default;

    // Back to a default node without children.
    void Reset();
    // Appends a default child whose parent is this node.
    TypeTreeNode& AddChild();

    // One line per node, indented by depth: "name type size index isArray version flags".
    std::string Dump() const;

    Children m_Children;
    TypeTreeNode* m_Father = nullptr;
    String m_Type;
    String m_Name;
    int32_t m_ByteSize = -1; // -1: variable
    int32_t m_Index = -1;    // pre-order number among counted nodes; -1: not counted
    int32_t m_IsArray = 0;
    int32_t m_Version = 1;
    uint32_t m_MetaFlag = 0;   // TransferMetaFlags
    int32_t m_ByteOffset = -1; // from the described object's address; -1: unknown
    const void* m_DirectPtr = nullptr;

private:
    void CopyFrom(const TypeTreeNode& other);
    void TakeFrom(TypeTreeNode& other) noexcept;
};

// True when both trees describe the same stored form: byte size, name, type, version and the
// kMetaAlignBytes bit of every node, and the same children in the same order.
bool CompareTypeTrees(const TypeTreeNode& a, const TypeTreeNode& b);

// Follows a dotted path of child names ("m_LocalPosition.x"); null when a segment matches no child.
const TypeTreeNode* FindTypeTreeNodeByPath(const TypeTreeNode& node, const char* path);
