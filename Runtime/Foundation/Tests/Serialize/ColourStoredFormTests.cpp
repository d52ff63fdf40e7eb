// The float colour's stored form: its bytes and its nodes.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Tests/Curves/CurveTestSupport.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

namespace
{
struct ColourHolder
{
    ColorRGBAf m_Color;
    static const char* GetTypeString() { return "ColourHolder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Color, "m_Color");
    }
};
} // namespace

TEST(ColourStoredForm, FourLittleEndianFloatsInOrder)
{
    ColorRGBAf colour(1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(curvetest::WriteValue(colour), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x3f,
                                                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f}));
    ColorRGBAf read;
    EXPECT_EQ(curvetest::ReadValue(read, curvetest::WriteValue(colour)), 16u);
    EXPECT_EQ(read, colour);
}

TEST(ColourStoredForm, AValueStructureNodeOfFourFloats)
{
    ColourHolder holder;
    TypeTreeNode root;
    curvetest::BuildTypeTree(holder, "Base", "ColourHolder", root);
    ASSERT_EQ(root.m_Children.size(), 1u);
    const TypeTreeNode& colour = root.m_Children.front();
    EXPECT_EQ(colour.m_Type, "ColorRGBA");
    EXPECT_NE(colour.m_MetaFlag & 0x200000u, 0u);
    ASSERT_EQ(colour.m_Children.size(), 4u);
    const char* names[] = {"r", "g", "b", "a"};
    size_t i = 0;
    for (const TypeTreeNode& channel : colour.m_Children)
    {
        EXPECT_EQ(channel.m_Name, names[i++]);
        EXPECT_EQ(channel.m_Type, "float");
        EXPECT_EQ(channel.m_ByteSize, 4);
    }
}
