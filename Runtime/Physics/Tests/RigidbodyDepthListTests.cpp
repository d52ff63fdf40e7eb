// The write-back order of rigid bodies: parents before children, also below the 63rd level.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Physics/RigidbodyDepthList.h"

namespace
{
// Files nodes in RigidbodyDepthLists and checks that a walk meets them by rising depth, whatever
// order they were filed in. Order() turns a walk into the depths the nodes hold, and
// CountTooDeep() picks one warning out of the captured console. The lists link the nodes
// themselves, so filing a node again moves it, and its destruction takes it out.
const char kTooDeep[] = "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange";

std::vector<int> Order(const RigidbodyDepthLists& lists)
{
    std::vector<int> depths;
    lists.ForEach([&](const RigidbodyDepthNode& node) { depths.push_back(node.depth); });
    return depths;
}

// Each text is cut at its first newline, since the source position after it would defeat the exact
// comparison.
size_t CountTooDeep(const ScopedLogCapture& capture)
{
    size_t count = 0;
    for (const std::string& text : capture.Texts())
        count += text.substr(0, text.find('\n')) == kTooDeep ? 1 : 0;
    return count;
}

TEST(RigidbodyDepthListTest, A70DeepChainFiledChildFirstIsWalkedParentsFirst)
{
    RigidbodyDepthLists lists;
    std::vector<std::unique_ptr<RigidbodyDepthNode>> chain;
    for (int i = 0; i < 70; ++i)
        chain.push_back(std::make_unique<RigidbodyDepthNode>());
    ScopedLogCapture capture;
    // Filing the deepest first means that a list which merely kept filing order would walk 69
    // before 63.
    for (int depth = 69; depth >= 0; --depth)
        lists.Sort(depth, *chain[size_t(depth)]);
    EXPECT_EQ(CountTooDeep(capture), 7u); // depths 63 to 69, once per ordering
    EXPECT_EQ(capture.Count(), 7u) << capture.All();
    std::vector<int> expected;
    for (int depth = 0; depth < 70; ++depth)
        expected.push_back(depth);
    EXPECT_EQ(Order(lists), expected);
    // Depths from 63 up share the last list: 69 - 63 + 1 = 7 nodes.
    EXPECT_EQ(lists.CountIn(63), 7u);
}

TEST(RigidbodyDepthListTest, ResortingMovesANodeAndUnlinkingRemovesIt)
{
    RigidbodyDepthLists lists;
    RigidbodyDepthNode a, b, c;
    lists.Sort(2, a);
    lists.Sort(2, b);
    lists.Sort(0, c);
    EXPECT_EQ(Order(lists), (std::vector<int>{0, 2, 2}));
    lists.Sort(2, a); // already there: stays in place
    lists.ForEach([&](RigidbodyDepthNode& node) { EXPECT_TRUE(node.IsLinked()); });
    lists.Sort(1, b);
    EXPECT_EQ(Order(lists), (std::vector<int>{0, 1, 2}));
    // A negative depth is raised to 0.
    lists.Sort(-4, a);
    EXPECT_EQ(Order(lists), (std::vector<int>{0, 0, 1}));
    {
        RigidbodyDepthNode gone;
        lists.Sort(80, gone);
        lists.Sort(64, gone);
        // 80 and 64 both end in list 63, and the second filing must not link the node twice.
        EXPECT_EQ(lists.CountIn(63), 1u);
    }
    EXPECT_EQ(lists.CountIn(63), 0u);
    b.Unlink();
    // Unlinking a node that is in no list must do nothing.
    b.Unlink();
    EXPECT_FALSE(b.IsLinked());
    EXPECT_EQ(Order(lists), (std::vector<int>{0, 0}));
}
} // namespace
