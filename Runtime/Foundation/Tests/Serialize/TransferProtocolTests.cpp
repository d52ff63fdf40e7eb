/*
 * Pins the stored byte layout, the type tree and the reference remapping that come out of running
 * one templated Transfer method over small structs. Each struct lists its fields once;
 * WriteToBytes, ReadFromBytes, BuildTypeTree and RemapPPtrTransfer then drive that same method
 * with different transfer objects, so the order and flags of the calls decide the bytes, the node
 * numbering and the order in which references are visited. The round-trip tests write an object,
 * check its size or bytes, and read them into a second object. The expected numbers are worked out
 * by hand, so changing a field or a flag in a struct means recomputing them.
 */
#include <gtest/gtest.h>

#include <map>

#include "Runtime/Foundation/Tests/Serialize/SerializeTestSupport.h"

using namespace serialize_test;

namespace
{
struct BoolIntString
{
    bool m_Flag = false;
    int32_t m_Value = 0;
    std::string m_Text;

    static const char* GetTypeString() { return "BoolIntString"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Flag, "m_Flag");
        // Pads the single flag byte to four so that m_Value starts at offset 4; the hand-written
        // buffers in the tests rely on this.
        transfer.Align();
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Text, "m_Text");
    }
};

// A pair of floats that presents itself under the type name Vector2f. It declares that it holds no
// references.
struct StoredPoint
{
    float x = 0, y = 0;
    static const char* GetTypeString() { return "Vector2f"; }
    static constexpr bool kMightContainReference = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Set before the fields, so the flag lands on the node of the point itself and reaches x
        // and y as well; FixedSizeTreeAddsUpByteSizes expects it on m_Offset and on
        // m_Points.Array.data.x.
        transfer.AddMetaFlag(kMetaValueStructure);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// Combines a nested struct, an array of structs, an array of references and an array of strings,
// so one object exercises fixed-size elements as well as elements whose stored size varies.
struct WithStructs
{
    StoredPoint m_Offset;
    std::vector<StoredPoint> m_Points;
    std::vector<TestRef> m_Refs;
    std::vector<std::string> m_Names;
    static const char* GetTypeString() { return "WithStructs"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Ends up as m_Version of the root node; nodes that set no version show 1 in the tree
        // dumps.
        transfer.SetVersion(3);
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Points, "m_Points");
        transfer.Transfer(m_Refs, "m_Refs");
        transfer.Transfer(m_Names, "m_Names");
    }
};

// The values make layout mistakes visible: 0x01020304 shows the byte order, -1 and -12 show sign
// handling, and "abc" needs exactly one padding byte after its length and letters.
SmallClass MakeSmall()
{
    SmallClass s;
    s.m_Enabled = true;
    s.m_Count = 0x01020304;
    s.m_Name = "abc";
    s.m_Values = {7, -1};
    s.m_Target.instanceID = -12;
    return s;
}

} // namespace

// The stored form adds up to 4 + 4 + 8 + 12 + 8 = 36 bytes, which puts the reference at offset 28;
// the file-local tests below cut the bytes at that offset.
TEST(TransferProtocol, SmallClassStoredFormIsByteExact)
{
    SmallClass source = MakeSmall();
    std::vector<uint8_t> bytes = WriteToBytes(source);
    const std::vector<uint8_t> expected = {
        0x01, 0x00, 0x00, 0x00,                         // m_Enabled, padded to 4
        0x04, 0x03, 0x02, 0x01,                         // m_Count, little-endian
        0x03, 0x00, 0x00, 0x00, 'a',  'b',  'c',  0x00, // m_Name, length, bytes, padded
        0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, // m_Values count, 7
        0xFF, 0xFF, 0xFF, 0xFF,                         // -1
        0xF4, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, // m_Target: instance ID -12 as file ID, path ID 0
    };
    EXPECT_EQ(bytes, expected);

    SmallClass copy;
    // Longer than the stored name, so a read that only overwrote the first letters would leave
    // "abcvious".
    copy.m_Name = "previous";
    EXPECT_EQ(ReadFromBytes(copy, bytes), bytes.size());
    EXPECT_EQ(copy.m_Enabled, true);
    EXPECT_EQ(copy.m_Count, 0x01020304);
    EXPECT_EQ(copy.m_Name, "abc");
    EXPECT_EQ(copy.m_Values, (std::vector<int32_t>{7, -1}));
    EXPECT_EQ(copy.m_Target.instanceID, -12);
    // Writing the copy again covers the whole object, including anything the field checks above
    // would miss.
    EXPECT_EQ(WriteToBytes(copy), bytes);
}

// With text the parts are 4 (flag and padding) + 4 (int) + 4 (length) + 3 letters + 1 padding =
// 16. An empty string stores just its zero length and needs no padding, which gives 4 + 4 + 4 =
// 12.
TEST(TransferProtocol, BoolIntStringTakesSixteenBytesAndEmptyStringFour)
{
    BoolIntString value{true, 5, "abc"};
    EXPECT_EQ(WriteToBytes(value).size(), 16u);

    value.m_Text.clear();
    std::vector<uint8_t> bytes = WriteToBytes(value);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(TransferProtocol, AnyNonzeroByteReadsAsTrue)
{
    BoolIntString value;
    // The buffer is written by hand because a true flag is stored as 1, so the writer would not
    // produce 0x7F. After it come three padding bytes, the int 1 and an empty string.
    ReadFromBytes(value, {0x7F, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(value.m_Flag);
}

// Indices count the nodes depth first from 0 at the root. A byte size of -1 marks a node whose
// stored size varies, and it spreads upwards: the string and the vector make the root -1 too,
// while m_Target stays at 4 + 4 = 8. The bit 0x4000 sits on a node that is followed by padding,
// and 0x8000 on the nodes above it, which is why m_Name has it and m_Values does not.
TEST(TransferProtocol, TypeTreeOfSmallClass)
{
    SmallClass object;
    TypeTreeNode root = BuildTypeTree(object);
    // name type byteSize index isArray version metaFlags
    EXPECT_EQ(root.Dump(), "Base SmallClass -1 0 0 1 0x8000\n"
                           "  m_Enabled bool 1 1 0 1 0x4000\n"
                           "  m_Count int 4 2 0 1 0x0\n"
                           "  m_Name string -1 3 0 1 0x8000\n"
                           "    Array Array -1 4 1 1 0x4001\n"
                           "      size int 4 5 0 1 0x1\n"
                           "      data char 1 6 0 1 0x1\n"
                           "  m_Values vector -1 7 0 1 0x0\n"
                           "    Array Array -1 8 1 1 0x0\n"
                           "      size int 4 9 0 1 0x0\n"
                           "      data int 4 10 0 1 0x0\n"
                           "  m_Target PPtr<Object> 8 11 0 1 0x40\n"
                           "    m_FileID int 4 12 0 1 0x41\n"
                           "    m_PathID int 4 13 0 1 0x41\n");
    const TypeTreeNode* count = FindTypeTreeNodeByPath(root, "m_Count");
    ASSERT_NE(count, nullptr);
    // Besides the stored layout, the tree keeps where a field lives in memory. m_DirectPtr points
    // into the object the tree was built from, so it is good only as long as that object exists.
    EXPECT_EQ(count->m_ByteOffset, static_cast<int32_t>(offsetof(SmallClass, m_Count)));
    EXPECT_EQ(count->m_DirectPtr, &object.m_Count);
    // One data node stands for all elements of the vector, so there is no single address to point
    // at.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Values.Array.data")->m_DirectPtr, nullptr);
}

TEST(TransferProtocol, FixedSizeTreeAddsUpByteSizes)
{
    WithStructs object;
    TypeTreeNode root = BuildTypeTree(object);
    EXPECT_EQ(root.m_Version, 3);
    const TypeTreeNode* offset = FindTypeTreeNodeByPath(root, "m_Offset");
    ASSERT_NE(offset, nullptr);
    // Both children have a fixed size, so the parent gets their sum, 4 + 4, instead of -1.
    EXPECT_EQ(offset->m_ByteSize, 8);
    EXPECT_EQ(offset->m_MetaFlag, static_cast<uint32_t>(kMetaValueStructure));
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Offset.y")->m_ByteSize, 4);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Points.Array.data")->m_Type, "Vector2f");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Points.Array.data.x")->m_MetaFlag,
              static_cast<uint32_t>(kMetaValueStructure));
    // A path that does not resolve gives null, whether the last part is unknown, as here, or the
    // first one, as in the next check.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Offset.z"), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Nothing.x"), nullptr);
}

// The names take 4 for the count, 4 + 4 for "a", 4 for the empty string and 4 + 8 for "abcde", 28
// in all. A reference takes eight bytes even when it is null, so the three of them need 24 after
// their count.
TEST(TransferProtocol, StructsArraysOfStringsAndReferencesRoundTrip)
{
    WithStructs object;
    object.m_Offset = {1.5f, -2.0f};
    object.m_Points = {{1, 2}, {3, 4}, {5, 6}};
    object.m_Refs = {{-12}, {0}, {-14}};
    object.m_Names = {"a", "", "abcde"};
    std::vector<uint8_t> bytes = WriteToBytes(object);
    // 8 + (4 + 24) + (4 + 24) + (4 + 8 + 4 + 12)
    EXPECT_EQ(bytes.size(), 92u);
    WithStructs copy;
    EXPECT_EQ(ReadFromBytes(copy, bytes), 92u);
    EXPECT_EQ(copy.m_Points[2].y, 6.0f);
    EXPECT_EQ(copy.m_Refs[2].instanceID, -14);
    EXPECT_EQ(copy.m_Names, object.m_Names);
}

TEST(TransferProtocol, FileLocalReferencesGoThroughTheRemapper)
{
    // The manager is handed to none of the calls below; its being in scope is what makes the
    // lookups work, so it has to outlive the last write.
    TablePersistentManager manager;
    manager.toPair[-12] = {2, 17};

    SmallClass source = MakeSmall();
    std::vector<uint8_t> bytes = WriteToBytes(source, kTransferFileLocalReferences);
    // An assertion rather than an expectation, because the next line forms an iterator 28 bytes
    // in, which would be invalid on a shorter buffer.
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 28, bytes.end()),
              (std::vector<uint8_t>{2, 0, 0, 0, 17, 0, 0, 0}));

    SmallClass copy;
    ReadFromBytes(copy, bytes, kTransferFileLocalReferences);
    EXPECT_EQ(copy.m_Target.instanceID, -12);

    // An ID the remapper does not hold is stored as the null pair.
    source.m_Target.instanceID = -40;
    // The null pair still fills its eight bytes, so the size and the offset 28 stay the same.
    bytes = WriteToBytes(source, kTransferFileLocalReferences);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 28, bytes.end()), std::vector<uint8_t>(8, 0));
}

// Both directions fall back to null. Writing stores eight zero bytes for -12. The second half
// writes without the flag, so the file ID slot really holds -12, and reading that with the flag
// gives 0 instead of passing the raw number through as an instance ID.
TEST(TransferProtocol, FileLocalReferencesWithoutRemapperAreNull)
{
    SmallClass source = MakeSmall();
    std::vector<uint8_t> bytes = WriteToBytes(source, kTransferFileLocalReferences);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 28, bytes.end()), std::vector<uint8_t>(8, 0));
    bytes = WriteToBytes(source);
    SmallClass copy;
    ReadFromBytes(copy, bytes, kTransferFileLocalReferences);
    EXPECT_EQ(copy.m_Target.instanceID, 0);
}

namespace
{
// A byte blob whose size and contents go through two separate calls, followed by an int that lands
// on the right value only if the blob and its padding were consumed exactly.
struct Blob
{
    std::vector<uint8_t> m_Data;
    int32_t m_After = 0;
    // Makes Transfer pass a null destination, so a read steps over the bytes without storing them.
    bool m_SkipOnRead = false;
    static const char* GetTypeString() { return "Blob"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int32_t size = static_cast<int32_t>(m_Data.size());
        // When writing, size already holds the byte count. When reading, the call replaces it with
        // the stored count, so nothing may depend on size before this line.
        transfer.TransferTypelessDataSize(size, "m_Image", kMetaNone);
        // The buffer has to grow before data() is taken below, since the bytes are copied to that
        // address. Transfers that do not read leave m_Data untouched.
        if constexpr (TransferFunction::IsReading())
            m_Data.resize(static_cast<size_t>(size));
        // This call also covers the padding after the blob: Transfer has no Align of its own, yet
        // m_After starts on a multiple of four.
        transfer.TransferTypelessDataBytes(size, m_SkipOnRead ? nullptr : m_Data.data());
        transfer.Transfer(m_After, "m_After");
    }
};
} // namespace

TEST(TransferProtocol, TypelessBlobsAlignLikeTheWriter)
{
    // The sizes cover an empty blob, one that needs padding, an exact multiple of four, one just
    // past it, and one that spans several 64-byte blocks. For n = 5, (5 + 3) & ~3 is 8, so the
    // total is 4 + 8 + 4 = 16.
    for (size_t n : {0u, 1u, 4u, 5u, 300u})
    {
        Blob blob;
        // Multiples of 7 wrap at 256 (index 37 gives 259, stored as 3), so neighbouring bytes
        // differ and a shifted or repeated block shows up.
        for (size_t i = 0; i < n; ++i)
            blob.m_Data.push_back(static_cast<uint8_t>(i * 7));
        blob.m_After = 99;
        std::vector<uint8_t> bytes = WriteToBytes(blob, kTransferNone, 64);
        EXPECT_EQ(bytes.size(), 4 + ((n + 3) & ~size_t(3)) + 4) << n;
        Blob copy;
        EXPECT_EQ(ReadFromBytes(copy, bytes, kTransferNone, 64), bytes.size()) << n;
        EXPECT_EQ(copy.m_Data, blob.m_Data);
        EXPECT_EQ(copy.m_After, 99);
        // Skipping must consume as many bytes as reading does, padding included; otherwise m_After
        // would come from the wrong offset.
        Blob skipped;
        skipped.m_SkipOnRead = true;
        EXPECT_EQ(ReadFromBytes(skipped, bytes, kTransferNone, 64), bytes.size()) << n;
        EXPECT_EQ(skipped.m_After, 99);
    }
    Blob blob;
    TypeTreeNode root = BuildTypeTree(blob);
    // The blob node is itself the array, with size and data directly below it, unlike a vector or
    // string, which has an Array node in between.
    EXPECT_EQ(root.Dump(), "Base Blob -1 0 0 1 0x8000\n"
                           "  m_Image TypelessData -1 1 1 1 0x4000\n"
                           "    size int 4 2 0 1 0x0\n"
                           "    data UInt8 1 3 0 1 0x0\n"
                           "  m_After int 4 4 0 1 0x0\n");
}

namespace
{
struct Numbered
{
    int32_t a = 0, hidden = 0, b = 0;
    static const char* GetTypeString() { return "Numbered"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        // The flag matters only to the numbering of type tree nodes; the field is still
        // transferred in its place between a and b.
        transfer.Transfer(hidden, "hidden", kMetaNotNumbered);
        transfer.Transfer(b, "b");
    }
};
} // namespace

// With the skip flag the indices run Base 0, a 1, hidden -1, b 2; without it hidden takes 2 and b
// moves to 3. The two trees still compare equal, because the index is not part of the stored form.
TEST(TransferProtocol, HiddenNodesAreNotNumberedUnderSkipFlag)
{
    Numbered object;
    TypeTreeNode skipped = BuildTypeTree(object, kTransferSkipHiddenNumbering);
    EXPECT_EQ(FindTypeTreeNodeByPath(skipped, "hidden")->m_Index, -1);
    EXPECT_EQ(FindTypeTreeNodeByPath(skipped, "b")->m_Index, 2);
    TypeTreeNode all = BuildTypeTree(object);
    EXPECT_EQ(FindTypeTreeNodeByPath(all, "hidden")->m_Index, 2);
    EXPECT_EQ(FindTypeTreeNodeByPath(all, "b")->m_Index, 3);
    EXPECT_TRUE(CompareTypeTrees(skipped, all));
}

// Each case changes one property in a copy of the SmallClass tree. Differences that leave the
// layout alone compare equal; those in version, names, types, sizes, child count or alignment do
// not.
TEST(TransferProtocol, CompareTypeTreesLooksOnlyAtTheStoredForm)
{
    SmallClass object;
    const TypeTreeNode base = BuildTypeTree(object);
    struct Case
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // only on the tree they are given.
        void (*change)(TypeTreeNode&);
        bool equal;
    };
    // The first child is m_Enabled and the last is m_Target. Clearing the align bit on m_Enabled
    // would drop its three padding bytes, so it counts, unlike the read-only bit on m_Target. The
    // deep case renames m_PathID, two levels down, to show that the comparison recurses.
    const Case cases[] = {
        {"byte offset", [](TypeTreeNode& t) { t.m_Children.front().m_ByteOffset = 77; }, true},
        {"isArray", [](TypeTreeNode& t) { t.m_Children.front().m_IsArray = 1; }, true},
        {"index", [](TypeTreeNode& t) { t.m_Children.back().m_Index = 99; }, true},
        {"other meta flag", [](TypeTreeNode& t) { t.m_Children.back().m_MetaFlag |= kMetaReadOnly; }, true},
        {"version", [](TypeTreeNode& t) { t.m_Children.back().m_Version = 2; }, false},
        {"align bit", [](TypeTreeNode& t) { t.m_Children.front().m_MetaFlag &= ~uint32_t(kMetaAlignBytes); },
         false},
        {"name", [](TypeTreeNode& t) { t.m_Children.front().m_Name = "m_Other"; }, false},
        {"type", [](TypeTreeNode& t) { t.m_Children.front().m_Type = "UInt8"; }, false},
        {"byte size", [](TypeTreeNode& t) { t.m_Children.front().m_ByteSize = 4; }, false},
        {"child count", [](TypeTreeNode& t) { t.m_Children.pop_back(); }, false},
        {"deep child", [](TypeTreeNode& t) { t.m_Children.back().m_Children.back().m_Name.push_back('x'); },
         false},
    };
    for (const Case& c : cases)
    {
        TypeTreeNode changed = base;
        c.change(changed);
        EXPECT_EQ(CompareTypeTrees(base, changed), c.equal) << c.what;
    }
}

TEST(TransferProtocol, CopiedTypeTreeHasItsOwnParentLinks)
{
    SmallClass object;
    TypeTreeNode copy;
    {
        // The original is destroyed at the end of this block, so a parent link still pointing into
        // it would be dangling by the time the copy is checked.
        TypeTreeNode original = BuildTypeTree(object);
        copy = original;
    }
    const TypeTreeNode* data = FindTypeTreeNodeByPath(copy, "m_Name.Array.data");
    ASSERT_NE(data, nullptr);
    // Three steps up from data lead through Array and m_Name to the root of the copy.
    EXPECT_EQ(data->m_Father->m_Father->m_Father, &copy);
    EXPECT_EQ(copy.m_Father, nullptr);
    // Assigning a subtree of itself keeps a consistent tree.
    TypeTreeNode subtree = copy;
    // The source is a descendant of the target, so an assignment that released the old children
    // first would read from freed nodes.
    subtree = *FindTypeTreeNodeByPath(subtree, "m_Name");
    EXPECT_EQ(subtree.m_Type, "string");
    EXPECT_EQ(subtree.m_Children.front().m_Father, &subtree);
}

namespace
{
// Records the ID and flags of each visited reference in order, and returns the ID minus 1000. Zero
// stays zero, so a null reference remains null.
class OffsetIDFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, TransferMetaFlags flags) override
    {
        seen.push_back({id, flags});
        return id == 0 ? 0 : id - 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

// References appear as a single field, in an array and inside a nested object. m_Plain holds
// ordinary integers, which the reference pass must not report.
struct Hierarchy
{
    TestRef m_Father;
    std::vector<TestRef> m_Children;
    std::vector<int32_t> m_Plain;
    SmallClass m_Nested;
    static const char* GetTypeString() { return "Hierarchy"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Father, "m_Father");
        transfer.Transfer(m_Children, "m_Children", kMetaHierarchyReference | kMetaNoUndo | kMetaHidden);
        transfer.Transfer(m_Plain, "m_Plain");
        transfer.Transfer(m_Nested, "m_Nested", kMetaManagerSettings);
    }
};
} // namespace

// The functor sees the same IDs and flags in both rounds; only with writeBack do its results reach
// the object. The pushed kMetaReadOnly is the 0x10 in each entry. The children add the 0x10041 of
// their own three flags, giving 0x10051. The nested target combines 0x10 with 0x800 from m_Nested
// and its own 0x40.
TEST(TransferProtocol, ReferencePassReportsMetaFlagsAndWritesBackOnlyWhenAsked)
{
    Hierarchy object;
    object.m_Father.instanceID = -2;
    object.m_Children = {{-4}, {-6}};
    object.m_Nested.m_Target.instanceID = -8;

    for (bool writeBack : {false, true})
    {
        Hierarchy copy = object;
        OffsetIDFunctor functor;
        RemapPPtrTransfer transfer(kTransferNone, writeBack);
        transfer.SetGenerateIDFunctor(&functor);
        // Pushed around the whole pass so each reference inherits it, and popped afterwards; the
        // depth of 1 that remains is the base entry holding kMetaNone.
        transfer.PushMetaFlag(kMetaReadOnly);
        transfer.TransferRoot(copy, "Hierarchy");
        transfer.PopMetaFlag();
        EXPECT_EQ(transfer.GetMetaFlagDepth(), 1u);
        EXPECT_EQ(transfer.GetMetaFlags(), kMetaNone);

        const std::vector<std::pair<int32_t, uint32_t>> expected = {
            {-2, 0x10},
            {-4, 0x10051},
            {-6, 0x10051},
            {-8, 0x10 | 0x800 | 0x40},
        };
        EXPECT_EQ(functor.seen, expected);
        if (writeBack)
        {
            EXPECT_EQ(copy.m_Father.instanceID, -1002);
            EXPECT_EQ(copy.m_Children[1].instanceID, -1006);
            EXPECT_EQ(copy.m_Nested.m_Target.instanceID, -1008);
        }
        else
        {
            EXPECT_EQ(copy.m_Father.instanceID, -2);
            EXPECT_EQ(copy.m_Children[1].instanceID, -6);
            EXPECT_EQ(copy.m_Nested.m_Target.instanceID, -8);
        }
    }
}

// Here no flag is pushed beforehand, so the functor sees just the three flags given to the call,
// 0x10041. The depth is back at 1 afterwards, which shows that the call removes what it pushed.
TEST(TransferProtocol, SingleReferenceEntryPushesAndPopsItsFlags)
{
    OffsetIDFunctor functor;
    RemapPPtrTransfer transfer(kTransferInMemoryCopy, true);
    transfer.SetGenerateIDFunctor(&functor);
    TestRef ref{-20};
    transfer.TransferReference(ref, "m_GameObject", kMetaHierarchyReference | kMetaNoUndo | kMetaHidden);
    EXPECT_EQ(functor.seen, (std::vector<std::pair<int32_t, uint32_t>>{{-20, 0x10041}}));
    EXPECT_EQ(ref.instanceID, -1020);
    EXPECT_EQ(transfer.GetMetaFlagDepth(), 1u);
}

namespace
{
// Three kinds of map: string keys, a multimap with references as values, and references as keys,
// where remapping changes the sort key itself.
struct WithMaps
{
    std::map<std::string, int32_t> m_Scores;
    std::multimap<int32_t, TestRef> m_Targets;
    std::map<TestRefKey, int32_t> m_ByObject;
    static const char* GetTypeString() { return "WithMaps"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Scores, "m_Scores");
        transfer.Transfer(m_Targets, "m_Targets");
        transfer.Transfer(m_ByObject, "m_ByObject");
    }
};
} // namespace

TEST(TransferProtocol, MapsAreArraysOfPairs)
{
    WithMaps object;
    object.m_Scores = {{"b", 2}, {"a", 1}};
    object.m_Targets = {{1, {-4}}, {1, {-6}}};
    object.m_ByObject = {{{-8}, 80}, {{-2}, 20}};
    std::vector<uint8_t> bytes = WriteToBytes(object);
    // 4 + ("a": 4 + 4 + 4) + ("b": 12) | 4 + 2 x 12 | 4 + 2 x 12
    ASSERT_EQ(bytes.size(), 28u + 28u + 28u);
    // "b" was listed first, but the map iterates in key order, so the bytes hold the count 2, then
    // "a" with its padding, then its value 1.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16),
              (std::vector<uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 0, 0, 1, 0, 0, 0}));
    WithMaps copy;
    // Reading has to replace the contents; the comparison below fails if "old" survives.
    copy.m_Scores = {{"old", 9}};
    EXPECT_EQ(ReadFromBytes(copy, bytes), bytes.size());
    EXPECT_EQ(copy.m_Scores, object.m_Scores);
    ASSERT_EQ(copy.m_Targets.size(), 2u);
    // Equal keys in a multimap keep their insertion order, so -4 stays ahead of -6 through writing
    // and reading.
    EXPECT_EQ(copy.m_Targets.begin()->second.instanceID, -4);
    EXPECT_EQ(copy.m_ByObject.begin()->first.instanceID, -8);

    TypeTreeNode root = BuildTypeTree(object);
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Scores")->m_Type, "map");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Scores.Array.data")->m_Type, "pair");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Scores.Array.data.first")->m_Type, "string");
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Targets.Array.data.second")->m_Type, "PPtr<Object>");

    // Remapping rewrites values in place and rebuilds maps whose keys change.
    OffsetIDFunctor functor;
    RemapPPtrTransfer remap(kTransferNone, true);
    remap.SetGenerateIDFunctor(&functor);
    remap.TransferRoot(copy, "WithMaps");
    // Two values in m_Targets and two keys in m_ByObject; m_Scores has no references and adds
    // none.
    EXPECT_EQ(functor.seen.size(), 4u);
    EXPECT_EQ(copy.m_Targets.begin()->second.instanceID, -1004);
    // A map key cannot be changed in place, so the entry has to be taken out and inserted again;
    // the next check makes sure 80 moved along with its key.
    EXPECT_EQ(copy.m_ByObject.begin()->first.instanceID, -1008);
    EXPECT_EQ(copy.m_ByObject.begin()->second, 80);
}

// Every field crosses block boundaries somewhere when blocks are this small; the stored bytes and the
// values read back must not depend on the block size.
TEST(TransferProtocol, StoredFormDoesNotDependOnTheBlockSize)
{
    WithStructs object;
    object.m_Offset = {1.5f, -2.0f};
    object.m_Points = {{1, 2}, {3, 4}, {5, 6}};
    object.m_Refs = {{-12}, {0}, {-14}};
    object.m_Names = {"a", "", "abcdefghijk"};
    // The stored form takes 8 + 28 + 28 + 32 = 96 bytes, so with 256-byte blocks it fits into a
    // single block and gives a baseline without any boundary.
    const std::vector<uint8_t> reference = WriteToBytes(object, kTransferNone, 256);
    for (uint64_t blockSize : {4u, 8u, 12u, 20u, 36u})
    {
        std::vector<uint8_t> bytes = WriteToBytes(object, kTransferNone, blockSize);
        EXPECT_EQ(bytes, reference) << blockSize;
        WithStructs copy;
        // Reads the baseline rather than the bytes just written, so the reader is checked on its
        // own even when the writer fails.
        EXPECT_EQ(ReadFromBytes(copy, reference, kTransferNone, blockSize), reference.size()) << blockSize;
        EXPECT_EQ(copy.m_Names, object.m_Names) << blockSize;
        EXPECT_EQ(copy.m_Points[2].x, 5.0f) << blockSize;
        EXPECT_EQ(copy.m_Refs[0].instanceID, -12) << blockSize;
    }
}
