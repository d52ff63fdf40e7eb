// The package archive: its class entry, stored form, the per-prototype linked-data store and its warnings,
// and the "Substance" memory it holds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ProceduralKit/SamplePackages.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Memory/ScopedLabelAllocator.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Procedural/SubstanceArchive.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Stands in for a label's real allocator so that a test can reach the out-of-memory path: Allocate
// returns null whatever the size. As it hands out no block, Deallocate has nothing to do and
// Contains can deny any pointer.
class FailingAllocator : public BaseAllocator
{
public:
    FailingAllocator() : BaseAllocator("FAILING") {}
    void* Allocate(size_t, size_t) override { return nullptr; }
    void Deallocate(void*) override {}
    bool Contains(const void*) override { return false; }
};

bool StartsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

class SubstanceArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        RegisterShaderClasses();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
    }
    void TearDown() override { objectmodeltest::StopObjectModel(); }

    // Creates the object by class ID, so it works only once SetUp has registered the classes. The
    // cast is unchecked and relies on that ID being registered for SubstanceArchive. The reference
    // is to an object that outlives this call; the linked-data test destroys it explicitly to
    // measure what is freed.
    static SubstanceArchive& MakeArchive()
    {
        return *static_cast<SubstanceArchive*>(
            Object::CreateByClassID(ClassID::SubstanceArchive, 0, kMemBaseObject, kCreateObjectDefault));
    }

    // The stored form after the name: name (empty), the package bytes, padding to 4.
    static Bytes StoredForm(const Bytes& package)
    {
        // An empty name is just its four-byte length of zero, with no characters and so no padding
        // of its own.
        Bytes bytes = {0, 0, 0, 0};
        const uint32_t size = uint32_t(package.size());
        // The size goes out low byte first, whatever the byte order of the host: 7 becomes 7, 0,
        // 0, 0.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(size >> shift));
        bytes.insert(bytes.end(), package.begin(), package.end());
        // With a 7-byte package the total is 4 + 4 + 7 = 15, so one zero is added. An empty
        // package gives 8 bytes and needs none.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return bytes;
    }
};

TEST_F(SubstanceArchiveTest, RegisteredAsANamedObject)
{
    EXPECT_EQ(Object::ClassIDToString(ClassID::SubstanceArchive), "SubstanceArchive");
    EXPECT_TRUE(Object::IsDerivedFromClassID(ClassID::SubstanceArchive, ClassID::NamedObject));
    SubstanceArchive& archive = MakeArchive();
    // The literal pins the number itself. If the enum value changed, the two lookups above would
    // still pass, but this would fail.
    EXPECT_EQ(archive.GetClassID(), 184);
    EXPECT_EQ(archive.GetPackageData(), nullptr);
    EXPECT_EQ(archive.GetPackageSize(), 0u);
    EXPECT_FALSE(archive.IsPushedInBatch());
}

TEST_F(SubstanceArchiveTest, PackageBytesRoundTripWithPadding)
{
    const Bytes package = prockit::samples::BricksAndGlowPackage();
    // Three sizes: a whole package, its first 7 bytes, which force padding, and no bytes at all.
    // The cut-off one must also load without a log entry, so reading may not depend on the package
    // being complete.
    for (const Bytes& bytes : {package, Bytes(package.begin(), package.begin() + 7), Bytes{}})
    {
        SCOPED_TRACE(bytes.size());
        SubstanceArchive& archive = MakeArchive();
        const Bytes stored = StoredForm(bytes);
        ScopedLogCapture log;
        // Comparing with the full length makes sure the padding is consumed too; otherwise
        // whatever followed in a stream would be read from the wrong place.
        EXPECT_EQ(objectmodeltest::ReadStoredForm(archive, stored), stored.size());
        EXPECT_EQ(log.Count(), 0u) << log.All();
        // Has to stop the test on a mismatch, because the range built below uses bytes.size() and
        // would run past a shorter buffer.
        ASSERT_EQ(archive.GetPackageSize(), bytes.size());
        const uint8_t* data = archive.GetPackageData();
        // The pointer may be null for the empty package, so null is turned into an empty vector
        // instead of being used as a range.
        EXPECT_EQ(data != nullptr ? Bytes(data, data + bytes.size()) : Bytes{}, bytes);
        EXPECT_EQ(objectmodeltest::WriteStoredForm(archive), stored);
    }
}

TEST_F(SubstanceArchiveTest, TypeTreeListsThePackageBytes)
{
    SubstanceArchive& archive = MakeArchive();
    TypeTreeNode root;
    GenerateTypeTree(archive, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "SubstanceArchive");
    // front() and back() below stand for the name and the package bytes only if there are exactly
    // two children.
    ASSERT_EQ(root.m_Children.size(), 2u);
    EXPECT_EQ(root.m_Children.front().m_Name, "m_Name");
    EXPECT_EQ(root.m_Children.back().m_Name, "m_PackageData");
    EXPECT_EQ(root.m_Children.back().m_Type, "vector");
    // This flag in the tree corresponds to the padding to 4 that StoredForm appends after the
    // package bytes.
    EXPECT_NE(root.m_Children.back().m_MetaFlag & 0x4000, 0); // aligned after
    const TypeTreeNode* byte = FindTypeTreeNodeByPath(root, "m_PackageData.Array.data");
    ASSERT_NE(byte, nullptr);
    EXPECT_EQ(byte->m_Type, "UInt8");
}

TEST_F(SubstanceArchiveTest, LinkedDataIsKeptOncePerPrototypeAndFreedWithTheArchive)
{
    // Taken before the archive exists, so the checks below measure differences and don't depend on
    // what else is held under the label.
    const int64_t before = GetMemoryManager().GetAllocatedBytes(kMemSubstance);
    SubstanceArchive& archive = MakeArchive();
    const Bytes first = {1, 2, 3, 4, 5};
    const Bytes second = {9, 9};
    ScopedLogCapture log;
    EXPECT_TRUE(archive.SaveLinkedData("bricks", first.data(), first.size()));
    EXPECT_TRUE(archive.HasLinkedData("bricks"));
    EXPECT_FALSE(archive.HasLinkedData("glow"));
    EXPECT_EQ(archive.GetLinkedData("glow"), nullptr);
    // The source vector promises no 32-byte alignment, so the stored block must get it from its
    // own allocation.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(archive.GetLinkedData("bricks")) % 32, 0u);
    EXPECT_EQ(log.Count(), 0u);
    // A second save under the name keeps the first block and warns, once per attempt.
    EXPECT_FALSE(archive.SaveLinkedData("bricks", second.data(), second.size()));
    EXPECT_FALSE(archive.SaveLinkedData("bricks", second.data(), second.size()));
    ASSERT_EQ(log.Count(), 2u);
    for (const ScopedLogCapture::Entry& entry : log.Entries())
        EXPECT_TRUE(
            StartsWith(entry.text, "Trying to save linked substance data to a package that already has it"))
            << entry.text;
    // GetLinkedData gives only a pointer, so the length 5 has to come from what was saved first.
    EXPECT_EQ(Bytes(archive.GetLinkedData("bricks"), archive.GetLinkedData("bricks") + 5), first);
    // Exactly five bytes more: the two refused saves left nothing behind, and alignment to 32 does
    // not show in the count.
    EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kMemSubstance), before + 5);

    // No memory for the copy: a warning, nothing stored.
    log.Clear();
    {
        // Declared before the swap so that it is destroyed after it, and the label does not refer
        // to a dead allocator. The inner scope also ends the swap before the "bricks" block is
        // freed at the end of the test.
        FailingAllocator failing;
        ScopedLabelAllocator swap(kMemSubstance, &failing);
        EXPECT_FALSE(archive.SaveLinkedData("glow", second.data(), second.size()));
    }
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_TRUE(StartsWith(log.Texts()[0], "Could not allocate memory for a Substance package linked data"));
    // A failed save must not leave an entry under the name, or HasLinkedData would report data
    // that isn't there.
    EXPECT_FALSE(archive.HasLinkedData("glow"));

    // The batch state is the linker's scratch: cleared in one call.
    archive.SetPushedInBatch(true);
    // The batch names are kept apart from the linked data, but ClearBatchState has to reset both
    // them and the pushed flag.
    archive.AddToBatch("bricks");
    EXPECT_TRUE(archive.IsInBatch("bricks"));
    archive.ClearBatchState();
    EXPECT_FALSE(archive.IsPushedInBatch());
    EXPECT_FALSE(archive.IsInBatch("bricks"));

    // The linked block is not released separately, so a return to the starting count shows that
    // the archive owns it. The reference is dangling from here on.
    DestroySingleObject(&archive);
    EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kMemSubstance), before);
}
} // namespace
