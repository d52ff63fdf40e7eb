// The float colour's stored form (its bytes and its nodes) and one reference remapped with its own meta
// flags.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Tests/Curves/CurveTestSupport.h"
#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

namespace
{
// Gives the colour a parent, so the type tree has a root whose single child is the colour's own
// node.
struct ColourHolder
{
    ColorRGBAf m_Color;
    static const char* GetTypeString() { return "ColourHolder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Color, "m_Color");
    }
};

// Adds 1000 to every ID and records (ID, flags).
class RecordingIDFunctor : public GenerateIDFunctor
{
public:
    // Runs for each reference the transfer meets. The new ID it returns reaches the object only
    // when the transfer writes back.
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) override
    {
        seen.emplace_back(instanceID, uint32_t(metaFlags));
        return instanceID + 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

// Holds just the ID with its getter and setter, enough to stand as a reference for the remap
// transfer.
struct OneReference
{
    int32_t instanceID = 0;
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
};
} // namespace

TEST(ColourStoredForm, FourLittleEndianFloatsInOrder)
{
    ColorRGBAf colour(1.0f, 0.5f, 0.0f, 1.0f);
    // 1.0f is 0x3f800000 and 0.5f is 0x3f000000; with the lowest byte first they become 00 00 80
    // 3f and 00 00 00 3f.
    EXPECT_EQ(curvetest::WriteValue(colour), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x3f,
                                                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f}));
    ColorRGBAf read;
    // Four channels of four bytes make the 16 that the read must report as consumed, with no
    // padding after them.
    EXPECT_EQ(curvetest::ReadValue(read, curvetest::WriteValue(colour)), 16u);
    EXPECT_EQ(read, colour);
}

TEST(ColourStoredForm, AValueStructureNodeWithHiddenChannels)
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
        // The same bit that the remap test below records for kMetaHidden.
        EXPECT_EQ(channel.m_MetaFlag & 0x1u, 0x1u);
    }
}

TEST(ReferenceStoredForm, OneReferenceWithItsOwnFlagsIsRemappedAndTheFlagsPopped)
{
    for (bool writeBack : {false, true})
    {
        RecordingIDFunctor functor;
        RemapPPtrTransfer transfer(kTransferNone, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        OneReference texture{-6};
        transfer.TransferPPtrWithFlags(texture, "m_Texture", kMetaHidden);
        // No flags: nothing is pushed.
        OneReference material{-8};
        transfer.TransferPPtrWithFlags(material, "m_DefaultMaterial", kMetaNone);
        // The second reference sees 0x0, so the flags given for the first did not carry over to
        // it.
        EXPECT_EQ(functor.seen, (std::vector<std::pair<int32_t, uint32_t>>{{-6, 0x1}, {-8, 0x0}}));
        // The functor is called in both modes, but its result is stored only with write-back: -6 +
        // 1000 = 994.
        EXPECT_EQ(texture.instanceID, writeBack ? 994 : -6);
        EXPECT_EQ(material.instanceID, writeBack ? 992 : -8);
        // One entry is the depth with nothing pushed, so a value of 2 would mean that the first
        // reference's flags were left on the stack.
        EXPECT_EQ(transfer.GetMetaFlagDepth(), 1u);
    }
}
