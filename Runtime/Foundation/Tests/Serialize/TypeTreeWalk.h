#pragma once
// Reads stored bytes the way a type tree describes them (fixed-size leaves, arrays of a 4-byte count and
// that many elements, padding after nodes marked kMetaAlignBytes), so a test can check that a type tree
// and a writer agree on every byte.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Foundation/Serialize/TransferFlags.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"

namespace serializetest
{
struct TypeTreeWalk
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t at = 0;
    // Where the walk stopped when the bytes and the tree disagree: the dotted path of the node.
    std::string failedAt;

    bool Node(const TypeTreeNode& node, const std::string& path)
    {
        const std::string here =
            path.empty() ? std::string(node.m_Name.c_str()) : path + "." + node.m_Name.c_str();
        if (node.m_IsArray != 0)
        {
            if (node.m_Children.size() != 2 || at + 4 > size)
                return Fail(here);
            int32_t count = 0;
            std::memcpy(&count, bytes + at, 4);
            at += 4;
            if (count < 0)
                return Fail(here);
            const TypeTreeNode& element = node.m_Children.back();
            for (int32_t i = 0; i < count; ++i)
                if (!Node(element, here))
                    return false;
        }
        else if (node.m_Children.empty())
        {
            if (node.m_ByteSize <= 0 || at + size_t(node.m_ByteSize) > size)
                return Fail(here);
            at += size_t(node.m_ByteSize);
        }
        else
        {
            for (const TypeTreeNode& child : node.m_Children)
                if (!Node(child, here))
                    return false;
        }
        if ((node.m_MetaFlag & kMetaAlignBytes) != 0)
            at = (at + 3) & ~size_t(3);
        return true;
    }

    bool Fail(const std::string& path)
    {
        failedAt = path;
        return false;
    }
};

// True when walking the bytes from offset 0 by the tree ends exactly at their end; failedAt names the node
// where it went wrong (empty when the walk ended early or late).
inline bool TypeTreeCoversBytes(const TypeTreeNode& root, const uint8_t* bytes, size_t size,
                                std::string& failedAt, size_t& endedAt)
{
    TypeTreeWalk walk{bytes, size, 0, {}};
    const bool walked = walk.Node(root, "");
    failedAt = walk.failedAt;
    endedAt = walk.at;
    return walked && walk.at == size;
}
} // namespace serializetest
