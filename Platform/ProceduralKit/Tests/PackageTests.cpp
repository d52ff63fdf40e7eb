// Packages and linked data: the writer's bytes accepted, every corrupted field and every truncation
// refused with its error number; the linker's renaming of colliding UIDs, constants and selection.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "Platform/ProceduralKit/PackageReader.h"
#include "Platform/ProceduralKit/SamplePackages.h"
#include "Platform/ProceduralKit/Tests/KitTestSupport.h"

namespace
{
using namespace kittest;

// Only the UID and the node index are set; whatever else OutputDesc holds keeps its default.
OutputDesc PackageOut(uint32_t uid, uint16_t node)
{
    OutputDesc output;
    output.uid = uid;
    output.node = node;
    return output;
}

// Two graphs with every node kind and input type.
std::vector<GraphDesc> SampleGraphs()
{
    // The image node's parameter is a position in the input list, counted from 0, and not a UID: 2
    // is "picture". Operand::Input counts the same way, so moving an input changes what the nodes
    // refer to.
    NodeDesc image;
    image.kind = kNodeImage;
    image.parameter = 2;
    NodeDesc lerp;
    // The lerp takes input 0, "mix", as its operand and reads nodes 0 and 1. It must stand at
    // index 2 in the list below, after both of them.
    lerp.kind = kNodeLerp;
    lerp.a = Operand::Input(0);
    lerp.nodeA = 0;
    lerp.nodeB = 1;
    // Sizes are exponents of two, so 3, 2 means 8 by 4. The corruption table finds its targets by
    // position: node 1 is the gradient, 2 the lerp, 3 the checker with 3 cells and 5 the image
    // node. Reordering nodes or inputs here means revisiting those rows, and renaming the graph
    // means changing kFirstInputs.
    GraphDesc first = Graph("first", 3, 2,
                            {Uniform(1, 0, 0, 1),
                             TwoColour(kNodeGradient, Operand::Input(1), Operand::Constant(0, 0, 0, 1), 1),
                             lerp, TwoColour(kNodeChecker, Operand::Constant(0), Operand::Constant(1), 3),
                             TwoColour(kNodeNoise, Operand::Constant(0), Operand::Constant(1)), image,
                             TwoColour(kNodeTimeColour, Operand::Constant(0), Operand::Constant(1))},
                            {PackageOut(100, 2), PackageOut(101, 6)},
                            {InputDesc::Floats(1, "mix", kSubstanceInputFloat, 0.5f),
                             InputDesc::Floats(2, "tint", kSubstanceInputFloat4, 1, 1, 1, 1),
                             InputDesc::Image(3, "picture", kSubstanceImageRGB16),
                             InputDesc::Ints(4, "$outputsize", kSubstanceInputInt2, 3, 2),
                             InputDesc::Ints(5, "$randomseed", kSubstanceInputInt, 0),
                             InputDesc::Floats(6, "$time", kSubstanceInputFloat, 0),
                             InputDesc::Ints(7, "steps", kSubstanceInputInt4, 1, 2, 3, 4)});
    // UIDs 8 and 200 belong to this graph. Rows that write them into the first graph check that
    // UIDs are unique across the whole package, not just within one graph.
    GraphDesc second = Graph("second", 0, 0, {Uniform(0, 1, 0, 1)}, {PackageOut(200, 0)},
                             {InputDesc::Floats(8, "level", kSubstanceInputFloat2, 0, 1)});
    return {first, second};
}

// Reads in two steps: without scratch memory to learn the counts, then with scratch sized from
// those counts. An error in the first step is returned at once, since the counts can't be relied
// on to size anything.
unsigned Read(const Bytes& bytes, uint16_t kind = kKindPackage)
{
    ContainerCounts counts;
    unsigned error = ReadContainer(bytes.data(), bytes.size(), kind, &counts, nullptr, nullptr);
    if (error != kSubstanceOk)
        return error;
    // The extra word keeps data() from being null when no scratch is needed; a null scratch
    // pointer would make the second call the same as the first.
    std::vector<uint32_t> scratch(ScratchWords(counts) + 1);
    return ReadContainer(bytes.data(), bytes.size(), kind, &counts, nullptr, scratch.data());
}

// Writes four bytes, lowest first, over existing ones: 1025 becomes 01 04 00 00. The vector must
// already reach at + 4, since nothing here grows it or checks the range.
void Put32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Offsets in the sample's first graph.
constexpr size_t kFirstGraph = 24;
// The graph starts with one length byte and the five letters of "first"; eight bytes of size
// exponents and counts follow, so the inputs begin at 24 + 1 + 5 + 8 = 38.
constexpr size_t kFirstInputs = kFirstGraph + 1 + 5 + 8;
// Inputs vary in length with their names, so the offset is found by walking over the earlier ones.
// Input 1 starts at 38 + kInputFixedBytes + 3, the 3 being the letters of "mix". An index equal to
// the input count gives the end of the list, which NodeOffset relies on.
size_t InputOffset(const GraphDesc& graph, size_t index)
{
    size_t at = kFirstInputs;
    for (size_t i = 0; i < index; ++i)
        at += kInputFixedBytes + graph.inputs[i].name.size();
    return at;
}
// Nodes have a fixed size and follow the last input. The rows below address a node's kind at byte
// 0, padding at 1, an operand's input index at 4, its first constant at 8, the first node read at
// 44 and the parameter at 48.
size_t NodeOffset(const GraphDesc& graph, size_t index)
{
    return InputOffset(graph, graph.inputs.size()) + index * kNodeBytes;
}
// Outputs follow the last node, with the UID at byte 0, the node index at 4, the format at 6 and
// the mip setting at 7. Like the two helpers above, this holds for the first graph alone.
size_t OutputOffset(const GraphDesc& graph, size_t index)
{
    return NodeOffset(graph, graph.nodes.size()) + index * kOutputBytes;
}

TEST(KitPackage, WriterOutputIsReadBackWhole)
{
    const std::vector<GraphDesc> graphs = SampleGraphs();
    const Bytes bytes = WritePackage(graphs);
    ContainerCounts counts;
    ASSERT_EQ(ReadContainer(bytes.data(), bytes.size(), kKindPackage, &counts, nullptr, nullptr),
              kSubstanceOk);
    EXPECT_EQ(counts.totalBytes, bytes.size());
    // Totals over both graphs: 7 + 1 inputs, 7 + 1 nodes and 2 + 1 outputs.
    EXPECT_EQ(counts.graphs, 2u);
    EXPECT_EQ(counts.inputs, 8u);
    EXPECT_EQ(counts.nodes, 8u);
    EXPECT_EQ(counts.outputs, 3u);
    EXPECT_EQ(Read(bytes), kSubstanceOk);
    // Well-formed bytes of the other kind get an error number of their own, so a caller can tell a
    // wrong file from a damaged one.
    EXPECT_EQ(Read(bytes, kKindLinked), kSubstanceErrorKindMismatch);
    EXPECT_EQ(std::memcmp(bytes.data(), "KVPK", 4), 0);
}

// Index rows use the first value out of range: 7, where the graph has seven inputs and seven
// nodes. As float bits, 0x7FC00000 is a NaN and 0x7F800000 is infinity. The NaN row adds 8 + 3
// because eight bytes and the letters of "mix" stand before the input's first value.
TEST(KitPackage, CorruptFieldsAreRefusedWithTheirNumbers)
{
    const std::vector<GraphDesc> graphs = SampleGraphs();
    const GraphDesc& g = graphs[0];
    const Bytes good = WritePackage(graphs);
    // A change gets the vector itself, so it can alter the length as well as the contents.
    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> change;
        unsigned expected;
    };
    // The header rows rely on this layout: signature at 0, version at 4, kind at 6, total size at
    // 8, graph count at 12, linked output count at 16 and a reserved word at 20. Truncated stands
    // for running out of bytes, Corrupt for a value that can't be right: 0xFFFF graphs pass as a
    // count and then run out of bytes, while 0x10000 is refused as a count.
    const Case cases[] = {
        {"signature", [](Bytes& b) { b[0] = 'X'; }, kSubstanceErrorBadSignature},
        {"version", [](Bytes& b) { b[4] = 2; }, kSubstanceErrorBadVersion},
        {"kind", [](Bytes& b) { b[6] = 3; }, kSubstanceErrorCorrupt},
        {"linked kind", [](Bytes& b) { b[6] = 2; }, kSubstanceErrorKindMismatch},
        {"size beyond the bytes", [](Bytes& b) { Put32(b, 8, uint32_t(b.size() + 1)); },
         kSubstanceErrorTruncated},
        {"size short of the bytes", [](Bytes& b) { Put32(b, 8, uint32_t(b.size() - 1)); },
         kSubstanceErrorCorrupt},
        {"graph count huge", [](Bytes& b) { Put32(b, 12, 0xFFFF); }, kSubstanceErrorTruncated},
        {"graph count past the limit", [](Bytes& b) { Put32(b, 12, 0x10000); }, kSubstanceErrorCorrupt},
        {"linked outputs in a package", [](Bytes& b) { Put32(b, 16, 1); }, kSubstanceErrorCorrupt},
        {"reserved", [](Bytes& b) { Put32(b, 20, 1); }, kSubstanceErrorCorrupt},
        {"graph width", [](Bytes& b) { b[kFirstGraph + 6] = 12; }, kSubstanceErrorCorrupt},
        {"input count beyond the bytes", [](Bytes& b) { b[kFirstGraph + 9] = 3; }, kSubstanceErrorTruncated},
        {"input UID 0", [&](Bytes& b) { Put32(b, InputOffset(g, 0), 0); }, kSubstanceErrorCorrupt},
        {"duplicate input UID", [&](Bytes& b) { Put32(b, InputOffset(g, 1), 1); }, kSubstanceErrorCorrupt},
        {"input UID of the other graph", [&](Bytes& b) { Put32(b, InputOffset(g, 0), 8); },
         kSubstanceErrorCorrupt},
        {"input type 6", [&](Bytes& b) { b[InputOffset(g, 1) + 4] = 6; }, kSubstanceErrorCorrupt},
        {"input type 11", [&](Bytes& b) { b[InputOffset(g, 1) + 4] = 11; }, kSubstanceErrorCorrupt},
        {"constant flag in a package", [&](Bytes& b) { b[InputOffset(g, 1) + 5] = 1; },
         kSubstanceErrorCorrupt},
        {"image format 1", [&](Bytes& b) { b[InputOffset(g, 2) + 6] = 1; }, kSubstanceErrorCorrupt},
        {"image format on a float", [&](Bytes& b) { b[InputOffset(g, 1) + 6] = 8; }, kSubstanceErrorCorrupt},
        {"NaN input value", [&](Bytes& b) { Put32(b, InputOffset(g, 0) + 8 + 3, 0x7FC00000); },
         kSubstanceErrorCorrupt},
        {"node kind 7", [&](Bytes& b) { b[NodeOffset(g, 0)] = 7; }, kSubstanceErrorCorrupt},
        {"node padding", [&](Bytes& b) { b[NodeOffset(g, 0) + 1] = 1; }, kSubstanceErrorCorrupt},
        {"operand input out of range", [&](Bytes& b) { b[NodeOffset(g, 1) + 4] = 7; },
         kSubstanceErrorCorrupt},
        {"operand bound to the image", [&](Bytes& b) { b[NodeOffset(g, 1) + 4] = 2; },
         kSubstanceErrorCorrupt},
        {"infinite constant", [&](Bytes& b) { Put32(b, NodeOffset(g, 0) + 8, 0x7F800000); },
         kSubstanceErrorCorrupt},
        {"lerp reads itself", [&](Bytes& b) { b[NodeOffset(g, 2) + 44] = 2; }, kSubstanceErrorCorrupt},
        {"gradient axis 2", [&](Bytes& b) { Put32(b, NodeOffset(g, 1) + 48, 2); }, kSubstanceErrorCorrupt},
        {"checker without cells", [&](Bytes& b) { Put32(b, NodeOffset(g, 3) + 48, 0); },
         kSubstanceErrorCorrupt},
        {"checker 1025 cells", [&](Bytes& b) { Put32(b, NodeOffset(g, 3) + 48, 1025); },
         kSubstanceErrorCorrupt},
        {"image node on a float", [&](Bytes& b) { Put32(b, NodeOffset(g, 5) + 48, 0); },
         kSubstanceErrorCorrupt},
        {"output UID 0", [&](Bytes& b) { Put32(b, OutputOffset(g, 0), 0); }, kSubstanceErrorCorrupt},
        {"duplicate output UID", [&](Bytes& b) { Put32(b, OutputOffset(g, 1), 200); },
         kSubstanceErrorCorrupt},
        {"output node out of range", [&](Bytes& b) { b[OutputOffset(g, 0) + 4] = 7; },
         kSubstanceErrorCorrupt},
        {"output format 3", [&](Bytes& b) { b[OutputOffset(g, 0) + 6] = 3; }, kSubstanceErrorCorrupt},
        {"mip setting 13", [&](Bytes& b) { b[OutputOffset(g, 0) + 7] = 13; }, kSubstanceErrorCorrupt},
        {"trailing byte",
         [](Bytes& b)
         {
             // The size field is raised along with the length, so the two agree and the spare byte
             // after the last output is the one thing left to object to.
             b.push_back(0);
             Put32(b, 8, uint32_t(b.size()));
         },
         kSubstanceErrorCorrupt},
    };
    for (const Case& c : cases)
    {
        // Each row starts from a fresh copy, so exactly one change is under test at a time.
        Bytes bytes = good;
        c.change(bytes);
        EXPECT_EQ(Read(bytes), c.expected) << c.name;
    }
}

TEST(KitPackage, EveryTruncationIsRefused)
{
    const Bytes good = WritePackage(SampleGraphs());
    for (size_t size = 0; size < good.size(); ++size)
    {
        // Exactly the first bytes (the heap checker sees any read past them).
        Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        const unsigned error = Read(cut);
        // Below 12 bytes the size field at offset 8 is not complete, and Truncated is the one
        // answer accepted. From 12 bytes on, Corrupt passes as well.
        EXPECT_TRUE(error == kSubstanceErrorTruncated || (size >= 12 && error == kSubstanceErrorCorrupt))
            << size;
        // The same length with the size field telling the truth: still not a package.
        if (size >= 24)
        {
            // A header takes 24 bytes, so from there on the field can be patched. With size and
            // length in agreement, the cut has to be noticed in the graphs themselves, and either
            // error number will do.
            Put32(cut, 8, uint32_t(size));
            EXPECT_NE(Read(cut), kSubstanceOk) << size;
        }
    }
}

// Kind 1 is an input and kind 0 an output. The defaulted comparison lets EXPECT_EQ compare whole
// vectors, which makes the order of the callbacks part of what is tested.
struct Collision
{
    unsigned kind;
    uint32_t from, to;
    bool operator==(const Collision& other) const = default;
};
// The callback gets no pointer to the test, so it records into a global. SetUp empties it, or
// renames from an earlier test would leak into the next.
std::vector<Collision> g_Collisions;

void OnCollision(SubstanceLinkerHandle*, unsigned kind, uint32_t from, uint32_t to)
{
    g_Collisions.push_back({kind, from, to});
}

// Gives each test a fresh context with the collision callback installed and one linker handle on
// it. The tests then push packages, select outputs and link, in that order.
class KitLinker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Collisions.clear();
        ASSERT_EQ(substanceLinkerContextInit(&m_Context, kSubstanceLinkerVersion, kSubstanceLinkerTarget),
                  kSubstanceOk);
        ASSERT_EQ(substanceLinkerContextSetCallback(m_Context, kSubstanceCallbackLinkerUIDCollision,
                                                    SubstanceCallbackOf(&OnCollision)),
                  kSubstanceOk);
        ASSERT_EQ(substanceLinkerHandleInit(&m_Linker, m_Context), kSubstanceOk);
    }
    void TearDown() override
    {
        // The handle goes first: a context refuses to be released while a handle on it is alive,
        // as SelectionAndLinkRefusals checks.
        EXPECT_EQ(substanceLinkerHandleRelease(m_Linker), kSubstanceOk);
        EXPECT_EQ(substanceLinkerContextRelease(m_Context), kSubstanceOk);
    }
    unsigned Push(const Bytes& bytes)
    {
        return substanceLinkerHandlePushAssemblyMemory(m_Linker, bytes.data(), bytes.size());
    }
    // Copies the linked bytes out, so the result stays usable whatever the linker does next and a
    // test can link twice. A failed link is reported here and gives an empty vector if no data
    // came back.
    Bytes Link()
    {
        const void* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(substanceLinkerHandleLink(m_Linker, &data, &size), kSubstanceOk);
        return data != nullptr
                   ? Bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
                   : Bytes{};
    }

    SubstanceLinkerContext* m_Context = nullptr;
    SubstanceLinkerHandle* m_Linker = nullptr;
};

// Asks for descriptions by rising index until one is refused, which marks the end of the list.
// Names are copied into strings so that they can be compared by value.
std::vector<std::pair<uint32_t, std::string>> Inputs(SubstanceHandle* handle)
{
    std::vector<std::pair<uint32_t, std::string>> inputs;
    SubstanceInputDesc desc;
    for (unsigned i = 0; substanceHandleGetInputDesc(handle, i, &desc) == kSubstanceOk; ++i)
        inputs.emplace_back(desc.uid, desc.name);
    return inputs;
}

// The first push keeps its UIDs. The highest one seen is then 40, so the second push gets 41 and
// 42 for its inputs and 43 and 44 for its outputs.
TEST_F(KitLinker, SecondPushOfAPackageRenamesEveryUID)
{
    const Bytes package =
        WritePackage({Graph("g", 0, 0, {Uniform(1, 0, 0, 1)}, {PackageOut(30, 0), PackageOut(31, 0)},
                            {InputDesc::Floats(10, "a", 0, 0), InputDesc::Floats(40, "b", 0, 0)})});
    ASSERT_EQ(Push(package), kSubstanceOk);
    EXPECT_TRUE(g_Collisions.empty());
    ASSERT_EQ(Push(package), kSubstanceOk);
    // Inputs then outputs, each from one counter above every UID seen.
    EXPECT_EQ(g_Collisions, (std::vector<Collision>{{1, 10, 41}, {1, 40, 42}, {0, 30, 43}, {0, 31, 44}}));
    // One output from each copy: 31 keeps its UID from the first push, and 43 is output 30 of the
    // second.
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, Substance_Linker_Select_Select, 31), kSubstanceOk);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, Substance_Linker_Select_Select, 43), kSubstanceOk);
    const Bytes linked = Link();
    EXPECT_EQ(Read(linked, kKindLinked), kSubstanceOk);

    Host host;
    SubstanceHandle* handle = host.MakeHandle(linked);
    ASSERT_NE(handle, nullptr);
    // Inputs of both copies are listed although just one output of each was selected, and the
    // renamed ones keep their names.
    EXPECT_EQ(Inputs(handle),
              (std::vector<std::pair<uint32_t, std::string>>{{10, "a"}, {40, "b"}, {41, "a"}, {42, "b"}}));
    EXPECT_EQ(OutputUIDs(handle), (std::vector<uint32_t>{31, 43}));
    SubstanceInputDesc desc;
    // Index 2 is UID 41, the first input of the second copy, so it has to report graph 1.
    ASSERT_EQ(substanceHandleGetInputDesc(handle, 2, &desc), kSubstanceOk);
    EXPECT_EQ(desc.graph, 1u);
}

// With 0xFFFFFFFF in use there is no room above the highest UID, so the search turns to the
// bottom. UIDs 1 and 2 are taken as well, which leaves 3 as the first free one.
TEST_F(KitLinker, RenamingPastTheTopUIDTakesTheLowestFreeOne)
{
    const Bytes package =
        WritePackage({Graph("g", 0, 0, {Uniform(1, 0, 0, 1)}, {PackageOut(0xFFFFFFFF, 0), PackageOut(1, 0)},
                            {InputDesc::Floats(0xFFFFFFFE, "a", 0, 0), InputDesc::Floats(2, "b", 0, 0)})});
    ASSERT_EQ(Push(package), kSubstanceOk);
    ASSERT_EQ(Push(package), kSubstanceOk);
    // Inputs 0xFFFFFFFE and 2 are taken by the first push, as are outputs 0xFFFFFFFF and 1; every UID in
    // use is avoided, in either space.
    EXPECT_EQ(g_Collisions,
              (std::vector<Collision>{{1, 0xFFFFFFFE, 3}, {1, 2, 4}, {0, 0xFFFFFFFF, 5}, {0, 1, 6}}));
    // The shuffled output draws its UID from the same numbering: 3 to 6 went to the renames, so 7
    // is next. Its sources 5 and 6 are the new UIDs of the second push.
    uint32_t shuffled = 0;
    SubstanceShuffleDesc desc{{{5, 0, 0, 1}, {5, 1, 0, 1}, {5, 2, 0, 1}, {6, 3, 0, 1}}, 0};
    ASSERT_EQ(substanceLinkerHandleCreateShuffledOutput(m_Linker, &shuffled, 0, 1, 2, &desc), kSubstanceOk);
    EXPECT_EQ(shuffled, 7u);
}

// Scales the renaming up to 800 outputs and 1400 inputs in one link, then checks that the last
// copy still computes the same picture as the first.
TEST_F(KitLinker, TwoHundredPushesOfOnePackageLinkInOneBatch)
{
    const Bytes package = WritePackage({samples::Bricks(), samples::Glow()});
    std::vector<uint32_t> selected;
    for (int push = 0; push < 200; ++push)
    {
        // Marks where this push's entries begin, since the global list keeps growing over the
        // whole loop.
        const size_t before = g_Collisions.size();
        ASSERT_EQ(Push(package), kSubstanceOk) << push;
        // Each later push renames its 7 inputs and 4 outputs; the renamed outputs are selected.
        std::vector<uint32_t> outputs = {101, 102, 103, 111};
        // Translates the package's own output UIDs into the ones this push received. Input renames
        // are skipped, because an input may carry the same number as an output.
        for (size_t i = before; i < g_Collisions.size(); ++i)
            if (g_Collisions[i].kind == 0)
                std::replace(outputs.begin(), outputs.end(), g_Collisions[i].from, g_Collisions[i].to);
        EXPECT_EQ(g_Collisions.size() - before, push == 0 ? 0u : 11u);
        for (uint32_t uid : outputs)
        {
            ASSERT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, Substance_Linker_Select_Select, uid),
                      kSubstanceOk);
            selected.push_back(uid);
        }
    }
    Host host;
    SubstanceHandle* handle = host.MakeHandle(Link());
    ASSERT_NE(handle, nullptr);
    // The outputs must come back in the order of the pushes, not merely as the same set.
    EXPECT_EQ(OutputUIDs(handle), selected);
    // 200 pushes with 7 inputs each.
    EXPECT_EQ(Inputs(handle).size(), 1400u);
    // The last push's diffuse computes as the first one's.
    auto outputs = host.Compute(handle, {selected[0], selected[selected.size() - 4]});
    ASSERT_EQ(outputs.size(), 2u);
    // Four outputs are selected per push, so size() - 4 is the last push's counterpart of
    // selected[0].
    EXPECT_EQ(outputs[selected[0]].pixels, outputs[selected[selected.size() - 4]].pixels);
    EXPECT_EQ(outputs[selected[0]].At(0, 0), (Pixel{255, 0, 0, 255}));
}

TEST_F(KitLinker, ConstantsLeaveTheListAndKeepTheirValue)
{
    const GraphDesc graph = Graph("sized", 0, 0, {Uniform(1, 1, 1, 1)}, {PackageOut(30, 0)},
                                  {InputDesc::Ints(1, "$outputsize", kSubstanceInputInt2, 0, 0),
                                   InputDesc::Ints(2, "$randomseed", 4, 3),
                                   InputDesc::Floats(3, "other", 0, 0), InputDesc::Image(4, "picture", 0)});
    ASSERT_EQ(Push(WritePackage({graph})), kSubstanceOk);
    // Exponents again: {2, 1} asks for 4 by 2. The input has two components, and the other two
    // entries are filler.
    const int32_t size[4] = {2, 1, 0, 0};
    EXPECT_EQ(substanceLinkerHandleSetConstantInput(m_Linker, 1, size), kSubstanceOk);
    // Three refusals: a UID that no input has, an image input, which can't take numbers, and a
    // null value. The constant set just before has to survive them.
    EXPECT_EQ(substanceLinkerHandleSetConstantInput(m_Linker, 99, size), kSubstanceErrorUnknownUID);
    EXPECT_EQ(substanceLinkerHandleSetConstantInput(m_Linker, 4, size), kSubstanceErrorTypeMismatch);
    EXPECT_EQ(substanceLinkerHandleSetConstantInput(m_Linker, 1, nullptr), kSubstanceErrorNullArgument);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, Substance_Linker_Select_Select, 30), kSubstanceOk);
    Host host;
    SubstanceHandle* handle = host.MakeHandle(Link());
    ASSERT_NE(handle, nullptr);
    // Input 1 is gone from the list, and the others keep both their UIDs and their order.
    EXPECT_EQ(Inputs(handle), (std::vector<std::pair<uint32_t, std::string>>{
                                  {2, "$randomseed"}, {3, "other"}, {4, "picture"}}));
    SubstanceOutputDesc desc;
    ASSERT_EQ(substanceHandleGetOutputDesc(handle, 0, &desc), kSubstanceOk);
    // The graph was written as 1 by 1, so a size of 4 by 2 shows that the constant went into the
    // linked data and was not just hidden.
    EXPECT_EQ(desc.width, 4u);
    EXPECT_EQ(desc.height, 2u);
}

TEST_F(KitLinker, SelectionAndLinkRefusals)
{
    const void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(substanceLinkerHandleLink(m_Linker, &data, &size), kSubstanceErrorNothingPushed);
    // Zero bytes count as a package cut short, even with a null pointer, rather than as a missing
    // argument.
    EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(m_Linker, nullptr, 0), kSubstanceErrorTruncated);
    const Bytes package = WritePackage({Graph("g", 0, 0, {Uniform(1, 1, 1, 1)}, {PackageOut(30, 0)})});
    // A refused package changes nothing.
    Bytes broken = package;
    // The end of a package is its last output's entry, so this damages a field that is read late,
    // after the graph's nodes have been accepted.
    broken[broken.size() - 2] = 9;
    EXPECT_EQ(Push(broken), kSubstanceErrorCorrupt);
    // UID 30 was in the refused package. Finding it unknown shows that no part of that push was
    // kept.
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, Substance_Linker_Select_Select, 30),
              kSubstanceErrorUnknownUID);
    ASSERT_EQ(Push(package), kSubstanceOk);
    // Linked data can't be fed back into the linker, even though it holds the same graph.
    EXPECT_EQ(Push(LinkAll({Graph("g", 0, 0, {Uniform(1, 1, 1, 1)}, {PackageOut(30, 0)})})),
              kSubstanceErrorKindMismatch);

    EXPECT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, 3, 30), kSubstanceErrorBadMode);
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, Substance_Linker_Select_Select, 31),
              kSubstanceErrorUnknownUID);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, Substance_Linker_Select_Select, 30), kSubstanceOk);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, Substance_Linker_Select_Select, 30), kSubstanceOk);
    Host host;
    SubstanceHandle* selected = host.MakeHandle(Link());
    EXPECT_EQ(OutputUIDs(selected), (std::vector<uint32_t>{30})); // selected twice, listed once
    // Clearing the selection is not an error for the next link: it succeeds and gives data without
    // outputs. The UID argument is 0 here because no single output is meant.
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(m_Linker, Substance_Linker_Select_UnselectAll, 0),
              kSubstanceOk);
    SubstanceHandle* none = host.MakeHandle(Link());
    EXPECT_TRUE(OutputUIDs(none).empty());

    // A descriptor that takes channels 0 to 3 of output 30 in their own order, with the levels
    // switched on. The rows below each spoil a copy of it.
    SubstanceShuffleDesc shuffle{{{30, 0, 0, 1}, {30, 1, 0, 1}, {30, 2, 0, 1}, {30, 3, 0, 1}}, 1};
    uint32_t uid = 0;
    struct Case
    {
        const char* name;
        std::function<void(SubstanceShuffleDesc&)> change;
        unsigned format, mips, kind;
        unsigned expected;
    };
    // The three numbers after each change are pixel format, mip setting and descriptor kind. A bad
    // one among them gives BadFormat, while a bad value inside the descriptor gives Corrupt, or
    // UnknownUID for the source.
    const Case cases[] = {
        {"good", [](SubstanceShuffleDesc&) {}, 7, 0, 2, kSubstanceOk},
        {"descriptor kind", [](SubstanceShuffleDesc&) {}, 0, 0, 1, kSubstanceErrorBadFormat},
        {"pixel format", [](SubstanceShuffleDesc&) {}, 1, 0, 2, kSubstanceErrorBadFormat},
        {"mips", [](SubstanceShuffleDesc&) {}, 0, 13, 2, kSubstanceErrorBadFormat},
        {"source", [](SubstanceShuffleDesc& d) { d.channels[3].sourceUID = 31; }, 0, 0, 2,
         kSubstanceErrorUnknownUID},
        {"channel", [](SubstanceShuffleDesc& d) { d.channels[1].sourceChannel = 4; }, 0, 0, 2,
         kSubstanceErrorCorrupt},
        {"NaN level", [](SubstanceShuffleDesc& d) { d.channels[2].levelHigh = NAN; }, 0, 0, 2,
         kSubstanceErrorCorrupt},
        {"levels flag", [](SubstanceShuffleDesc& d) { d.useLevels = 2; }, 0, 0, 2, kSubstanceErrorCorrupt},
    };
    for (const Case& c : cases)
    {
        SubstanceShuffleDesc desc = shuffle;
        c.change(desc);
        EXPECT_EQ(substanceLinkerHandleCreateShuffledOutput(m_Linker, &uid, c.format, c.mips, c.kind, &desc),
                  c.expected)
            << c.name;
    }
    EXPECT_EQ(substanceLinkerHandleCreateShuffledOutput(m_Linker, nullptr, 0, 0, 2, &shuffle),
              kSubstanceErrorNullArgument);

    SubstanceLinkerContext* other = nullptr;
    // A wrong target and a wrong version share one error number.
    EXPECT_EQ(substanceLinkerContextInit(&other, kSubstanceLinkerVersion, 18), kSubstanceErrorBadVersion);
    EXPECT_EQ(substanceLinkerContextInit(&other, 0x10003, kSubstanceLinkerTarget), kSubstanceErrorBadVersion);
    EXPECT_EQ(substanceLinkerContextSetCallback(m_Context, 2, nullptr), kSubstanceErrorBadCallbackKind);
    // The fixture's linker is still alive, so the release is refused. The context stays usable
    // after that, since TearDown releases it successfully.
    EXPECT_EQ(substanceLinkerContextRelease(m_Context), kSubstanceErrorHandlesAlive);
}

TEST(KitHandle, InitTakesTheSizeFromTheDataAndRefusesMismatches)
{
    Host host;
    const Bytes linked = LinkAll({Graph("g", 1, 1, {Uniform(1, 1, 1, 1)}, {PackageOut(30, 0)})});
    const Bytes package = WritePackage({Graph("g", 1, 1, {Uniform(1, 1, 1, 1)}, {PackageOut(30, 0)})});
    SubstanceHandle* handle = nullptr;
    // Size 0: the header's.
    ASSERT_EQ(substanceHandleInit(&handle, host.context, linked.data(), 0, nullptr), kSubstanceOk);
    EXPECT_EQ(OutputUIDs(handle), (std::vector<uint32_t>{30}));
    EXPECT_EQ(substanceHandleGetContext(handle), host.context);
    EXPECT_EQ(substanceContextGetDevice(host.context), &host);
    EXPECT_EQ(substanceHandleRelease(handle), kSubstanceOk);

    Bytes longer = linked;
    longer.push_back(0);
    Bytes badSize = linked;
    // A total of 10 is less than the 24 bytes of the header. The row using it passes size 0, so
    // this field is the length that gets judged.
    Put32(badSize, 8, 10);
    struct Case
    {
        const char* name;
        const Bytes* bytes;
        size_t size;
        unsigned expected;
    };
    // A given size has to match the data's own: one byte more is a mismatch, one byte less is a
    // truncation.
    const Case cases[] = {
        {"package", &package, package.size(), kSubstanceErrorKindMismatch},
        {"longer than the data says", &longer, longer.size(), kSubstanceErrorSizeMismatch},
        {"shorter than the data says", &linked, linked.size() - 1, kSubstanceErrorTruncated},
        {"size field below the header", &badSize, 0, kSubstanceErrorTruncated},
    };
    for (const Case& c : cases)
    {
        // Reset before each call, so that the check below shows a refused init hands out no
        // handle.
        handle = nullptr;
        EXPECT_EQ(substanceHandleInit(&handle, host.context, c.bytes->data(), c.size, nullptr), c.expected)
            << c.name;
        EXPECT_EQ(handle, nullptr) << c.name;
    }
    EXPECT_EQ(substanceHandleInit(&handle, host.context, nullptr, 4, nullptr), kSubstanceErrorNullArgument);

    // Linked-data fields of their own.
    const Bytes good = LinkAll({Graph("g", 1, 1, {Uniform(1, 1, 1, 1)}, {PackageOut(30, 0)})});
    // One output was linked and its entry ends the data, so the entry starts kLinkedOutputBytes
    // before the end.
    const size_t linkedAt = good.size() - kLinkedOutputBytes;
    // With one graph holding one output, index 1 is the first out of range for both, and channel 4
    // is the first past the four channels 0 to 3.
    const struct
    {
        const char* name;
        size_t at;
        uint8_t value;
    } fields[] = {{"linked UID 0", linkedAt, 0},        {"linked format", linkedAt + 4, 2},
                  {"linked levels", linkedAt + 8, 2},   {"channel graph", linkedAt + 12, 1},
                  {"channel output", linkedAt + 14, 1}, {"channel", linkedAt + 16, 4}};
    for (const auto& field : fields)
    {
        Bytes bytes = good;
        // The UID is a 32-bit field, so the row with value 0 clears four bytes; the other rows
        // change one byte.
        if (field.value == 0)
            Put32(bytes, field.at, 0);
        else
            bytes[field.at] = field.value;
        // The reader and substanceHandleInit must agree, so damaged linked data is refused on
        // either path.
        EXPECT_EQ(Read(bytes, kKindLinked), kSubstanceErrorCorrupt) << field.name;
        handle = nullptr;
        EXPECT_EQ(substanceHandleInit(&handle, host.context, bytes.data(), bytes.size(), nullptr),
                  kSubstanceErrorCorrupt)
            << field.name;
    }
}
} // namespace
