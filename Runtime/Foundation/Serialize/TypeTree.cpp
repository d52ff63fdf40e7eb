/*
 * Copies, moves, prints, compares and searches trees of type nodes, each of which owns its
 * children in a list and is their m_Father. Copying and moving go through two helpers that append
 * children to the node, so assignment clears the old ones before calling them. Neither helper
 * touches the node's own m_Father: an assigned node keeps its place in its tree, and whoever adds
 * a node as a child sets the link.
 */
#include "Runtime/Foundation/Serialize/TypeTree.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Serialize/TransferFlags.h"

TypeTreeNode::TypeTreeNode(const TypeTreeNode& other)
{
    CopyFrom(other);
}

TypeTreeNode& TypeTreeNode::operator=(const TypeTreeNode& other)
{
    if (this != &other)
    {
        // Copy first: `other` may live inside this node's subtree.
        TypeTreeNode copy(other);
        m_Children.clear();
        CopyFrom(copy);
    }
    return *this;
}

TypeTreeNode::TypeTreeNode(TypeTreeNode&& other) noexcept
{
    TakeFrom(other);
}

TypeTreeNode& TypeTreeNode::operator=(TypeTreeNode&& other) noexcept
{
    if (this != &other)
    {
        // `other` may live inside this node's subtree: detach it before the old children go.
        TypeTreeNode taken(std::move(other));
        m_Children.clear();
        TakeFrom(taken);
    }
    return *this;
}

void TypeTreeNode::TakeFrom(TypeTreeNode& other) noexcept
{
    m_Type = std::move(other.m_Type);
    m_Name = std::move(other.m_Name);
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    m_ByteOffset = other.m_ByteOffset;
    m_DirectPtr = other.m_DirectPtr;
    // Splicing relinks the list nodes without moving them in memory, so the grandchildren's
    // m_Father stays valid and only direct children need a new one.
    m_Children.splice(m_Children.end(), other.m_Children);
    for (TypeTreeNode& child : m_Children)
        child.m_Father = this;
}

void TypeTreeNode::CopyFrom(const TypeTreeNode& other)
{
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    m_ByteOffset = other.m_ByteOffset;
    m_DirectPtr = other.m_DirectPtr;
    for (const TypeTreeNode& child : other.m_Children)
    {
        // The copy constructor recurses here and builds the child in place, so the m_Father links
        // set deeper down already hold its final address.
        m_Children.emplace_back(child);
        m_Children.back().m_Father = this;
    }
}

void TypeTreeNode::Reset()
{
    m_Children.clear();
    m_Type.clear();
    m_Name.clear();
    m_ByteSize = -1;
    m_Index = -1;
    m_IsArray = 0;
    m_Version = 1;
    m_MetaFlag = 0;
    m_ByteOffset = -1;
    m_DirectPtr = nullptr;
}

TypeTreeNode& TypeTreeNode::AddChild()
{
    TypeTreeNode& child = m_Children.emplace_back();
    child.m_Father = this;
    return child;
}

static void DumpNode(const TypeTreeNode& node, int depth, std::string& out)
{
    out.append(static_cast<size_t>(depth) * 2, ' ');
    char numbers[96];
    // With 32-bit values the longest text is 60 characters plus the terminator, so 96 bytes
    // suffice.
    std::snprintf(numbers, sizeof(numbers), " %d %d %d %d 0x%x\n", node.m_ByteSize, node.m_Index,
                  node.m_IsArray, node.m_Version, node.m_MetaFlag);
    out.append(node.m_Name.data(), node.m_Name.size());
    out += ' ';
    out.append(node.m_Type.data(), node.m_Type.size());
    out += numbers;
    for (const TypeTreeNode& child : node.m_Children)
        DumpNode(child, depth + 1, out);
}

std::string TypeTreeNode::Dump() const
{
    std::string out;
    DumpNode(*this, 0, out);
    return out;
}

bool CompareTypeTrees(const TypeTreeNode& a, const TypeTreeNode& b)
{
    // Of the meta flags only kMetaAlignBytes counts: 0x4001 and 0x4000 match, 0x4000 and 0 do not.
    // Differences in m_Index, m_IsArray and m_ByteOffset are ignored.
    if (a.m_ByteSize != b.m_ByteSize || a.m_Version != b.m_Version ||
        ((a.m_MetaFlag ^ b.m_MetaFlag) & kMetaAlignBytes) != 0 || a.m_Name != b.m_Name ||
        a.m_Type != b.m_Type || a.m_Children.size() != b.m_Children.size())
        return false;
    // The equal child counts checked above keep this iterator in range.
    auto i = a.m_Children.begin();
    for (const TypeTreeNode& child : b.m_Children)
    {
        if (!CompareTypeTrees(*i, child))
            return false;
        ++i;
    }
    return true;
}

// The path starts at the children of node, not at node itself: "a.b" looks for a child "a", then
// for "b" below it. Among siblings with the same name the first wins, and an empty segment matches
// only an empty name.
const TypeTreeNode* FindTypeTreeNodeByPath(const TypeTreeNode& node, const char* path)
{
    const TypeTreeNode* current = &node;
    const char* segment = path;
    for (;;)
    {
        const char* dot = std::strchr(segment, '.');
        size_t length = dot != nullptr ? static_cast<size_t>(dot - segment) : std::strlen(segment);
        const TypeTreeNode* match = nullptr;
        for (const TypeTreeNode& child : current->m_Children)
        {
            if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), segment, length) == 0)
            {
                match = &child;
                break;
            }
        }
        if (match == nullptr)
            return nullptr;
        current = match;
        if (dot == nullptr)
            return current;
        segment = dot + 1;
    }
}
