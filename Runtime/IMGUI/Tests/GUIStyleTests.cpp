/*
 * Checks GUIStyle at three points: the values a new style holds, the bytes its Transfer writes and
 * reads back, and the type tree built from the same Transfer. The second test runs one filled
 * style through a writer, a reader and the tree builder in turn, so a change to the stored fields
 * shows up as a different byte count, child count or value.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace
{
TEST(GUIStyleRecord, DefaultsAreBlackOpaqueTextWithRichTextAndStretchedWidth)
{
    const GUIStyle style;
    EXPECT_TRUE(style.m_Name.empty());
    for (const GUIStyleState& state : style.m_States)
    {
        EXPECT_EQ(state.background.instanceID, 0);
        EXPECT_EQ(state.textColor, ColorRGBAf(0, 0, 0, 1));
    }
    EXPECT_EQ(style.m_Padding, RectOffset());
    EXPECT_EQ(style.m_Font.instanceID, 0);
    EXPECT_FALSE(style.m_WordWrap);
    EXPECT_TRUE(style.m_RichText);
    EXPECT_TRUE(style.m_StretchWidth);
    EXPECT_FALSE(style.m_StretchHeight);
    EXPECT_EQ(style.m_FontSize, 0);
    EXPECT_EQ(style.m_FixedWidth, 0.0f);
}

TEST(GUIStyleRecord, StoredFormRoundTripsWithItsAligns)
{
    GUIStyle style;
    style.m_Name = "label";
    style.m_States[GUIStyle::kOnFocused].background.instanceID = 42;
    style.m_States[GUIStyle::kHover].textColor = ColorRGBAf(1, 0.5f, 0.25f, 1);
    // Four different numbers, so that two sides swapped between write and read would fail the
    // comparison.
    style.m_Margin = {1, 2, 3, 4};
    style.m_Font.instanceID = 7;
    style.m_Alignment = 4;
    style.m_WordWrap = true;
    style.m_ContentOffset = Vector2f(2, 3);
    // Set away from zero on purpose: the copy's zero offset later proves that the field never
    // entered the stream.
    style.m_ClipOffset = Vector2f(9, 9);
    style.m_FixedHeight = 20;
    style.m_StretchHeight = true;

    ByteArray bytes;
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer write;
    write.BeginTransfer(writer, kTransferNone);
    style.Transfer(write);
    ASSERT_TRUE(write.EndTransfer());
    // Name 4 + 8 (padded), states 8 x 24, offsets 64, font 8, three ints 12, two bools padded 4, two ints 8,
    // offset 8, sizes 8, two bools padded 4.
    EXPECT_EQ(bytes.size(), 12u + 192u + 64u + 8u + 12u + 4u + 8u + 8u + 8u + 4u);

    GUIStyle copy;
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read;
    read.BeginTransfer(reader, 0, bytes.size(), kTransferNone);
    copy.Transfer(read);
    // The reader must consume exactly what was written; a shorter or longer read means the two
    // directions disagree on layout or padding.
    EXPECT_EQ(read.EndTransfer(), bytes.size());
    EXPECT_EQ(copy.m_Name, "label");
    EXPECT_EQ(copy.m_States[GUIStyle::kOnFocused].background.instanceID, 42);
    EXPECT_EQ(copy.m_States[GUIStyle::kHover].textColor, ColorRGBAf(1, 0.5f, 0.25f, 1));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(copy.m_Margin, (RectOffset{1, 2, 3, 4}));
    EXPECT_EQ(copy.m_Font.instanceID, 7);
    EXPECT_EQ(copy.m_Alignment, 4);
    EXPECT_TRUE(copy.m_WordWrap);
    EXPECT_EQ(copy.m_ContentOffset, Vector2f(2, 3));
    EXPECT_EQ(copy.m_ClipOffset, Vector2f()); // not stored
    EXPECT_EQ(copy.m_FixedHeight, 20.0f);
    EXPECT_TRUE(copy.m_StretchHeight);

    TypeTreeNode root;
    TypeTreeBuildTransfer tree(root, kTransferNone);
    tree.TransferRoot(style, "GUIStyle");
    // One child per stored field, each state counting separately: name 1, states 8, offsets 4,
    // font 1, ints 3, bools 2, ints 2, content offset 1, sizes 2, bools 2.
    ASSERT_EQ(root.m_Children.size(), 26u);
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_Normal.m_Background.m_PathID"), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_ClipOffset"), nullptr);
}
} // namespace
