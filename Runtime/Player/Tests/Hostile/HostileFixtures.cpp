/*
 * Builds stored data that is deliberately inconsistent, for tests of how the loaders cope with it.
 * Object bodies are put together field by field in little-endian order and handed to
 * SerializedFileWriter as raw rows, so their links can contradict each other. Two further builders
 * make web containers, whose directory is big-endian: one lists its files out of order, the other
 * has its LZMA header overwritten. Rows refer to each other by path ID.
 */
#include "Runtime/Player/Tests/Hostile/HostileFixtures.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Player/Tests/SerializedFile/SerializedFileTestSupport.h"
#include "Runtime/Player/Tests/Web/WebTestUtilities.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace hostile
{
namespace
{
using serializedfile_test::ByteBuilder;

// A reference takes 8 bytes, file ID and path ID. Path ID 0 stands for no object, as in a root
// transform's father.
void Reference(ByteBuilder& bytes, int32_t pathID)
{
    bytes.Little<int32_t>(0).Little<int32_t>(pathID);
}

struct Row
{
    int32_t pathID;
    int classID;
    Bytes bytes;
};

Bytes SerializedFileOf(const std::vector<Row>& rows)
{
    SerializedFileWriter writer;
    for (const Row& row : rows)
        writer.AddRawObject(row.pathID, row.classID, row.bytes);
    return writer.WriteToBytes();
}

// Writes the highest byte first: 31 becomes 00 00 00 1F. The shift must be signed, since the loop
// ends when it drops to -8.
void PutBigEndian32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// The name is stored with its closing zero, so an entry takes strlen + 1 + 8 bytes: 13 for "late"
// and 14 for "early". kDirectorySize depends on these names.
void PutDirectoryEntry(Bytes& out, const char* name, uint32_t offset, uint32_t size)
{
    out.insert(out.end(), name, name + std::strlen(name) + 1);
    PutBigEndian32(out, offset);
    PutBigEndian32(out, size);
}

// Directory: 4 + (5 + 8) + (6 + 8) bytes; "early" follows it, "late" follows "early".
constexpr uint32_t kDirectorySize = 31;
constexpr uint32_t kEarlySize = 40;
constexpr uint32_t kLateSize = 60;
} // namespace

std::string FixturePath(const char* name)
{
    return std::string(KAVRA_HOSTILE_FIXTURES) + "/" + name;
}

// A file that cannot be opened gives empty bytes and no error, so a caller has to check for that
// itself.
Bytes ReadFixture(const char* name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The component list comes first, each entry with the class ID the game object claims for it. That
// claim is not compared with the row it points to, which the mismatch file relies on.
Bytes GameObjectBytes(const std::vector<StoredComponent>& components, uint32_t layer, const char* name)
{
    ByteBuilder bytes;
    bytes.Little<int32_t>(int32_t(components.size()));
    for (const StoredComponent& component : components)
    {
        bytes.Little<int32_t>(component.classID);
        Reference(bytes, component.pathID);
    }
    bytes.Little<uint32_t>(layer);
    uint32_t length = uint32_t(std::strlen(name));
    bytes.Little<uint32_t>(length);
    bytes.bytes.insert(bytes.bytes.end(), name, name + length);
    // Pads the name to a multiple of four. "Layered" has 7 bytes and gets 1 zero; "Self" has 4,
    // where the outer remainder turns 4 into 0.
    bytes.Zeros((4 - length % 4) % 4);
    bytes.Little<uint16_t>(0);
    bytes.bytes.push_back(1);
    return bytes.bytes;
}

// Rotation is the identity quaternion, scale is one and only x of the position varies. Children
// and father are written as given, so the two directions of a link may disagree.
Bytes TransformBytes(int32_t gameObject, float x, const std::vector<int32_t>& children, int32_t father)
{
    ByteBuilder bytes;
    Reference(bytes, gameObject);
    bytes.Little<float>(0.0f).Little<float>(0.0f).Little<float>(0.0f).Little<float>(1.0f);
    bytes.Little<float>(x).Little<float>(0.0f).Little<float>(0.0f);
    bytes.Little<float>(1.0f).Little<float>(1.0f).Little<float>(1.0f);
    bytes.Little<int32_t>(int32_t(children.size()));
    for (int32_t child : children)
        Reference(bytes, child);
    Reference(bytes, father);
    return bytes.bytes;
}

Bytes ComponentBytes(int32_t gameObject)
{
    ByteBuilder bytes;
    Reference(bytes, gameObject);
    return bytes.bytes;
}

// The game object lists path 2 as a Transform, while the row stored there has the class ID and the
// shorter body of a Component.
Bytes BuildComponentClassMismatchFile()
{
    return SerializedFileOf({
        {1, ClassID::GameObject, GameObjectBytes({{ClassID::Transform, 2}}, 0, "Mismatch")},
        {2, ClassID::Component, ComponentBytes(1)},
    });
}

// Ownership and parenthood are stored at both ends, and here the ends differ. Path 2 claims 4 and
// 6 as children, but only 4 names 2 as its father.
Bytes BuildDisagreeingLinksFile()
{
    return SerializedFileOf({
        {1, ClassID::GameObject, GameObjectBytes({{ClassID::Transform, 2}}, 0, "A")},
        // Lists path 6, whose father is path 4.
        {2, ClassID::Transform, TransformBytes(1, 1.0f, {4, 6}, 0)},
        {3, ClassID::GameObject, GameObjectBytes({{ClassID::Transform, 4}, {ClassID::Component, 7}}, 0, "B")},
        // Listed by B, names C.
        {4, ClassID::Transform, TransformBytes(5, 2.0f, {}, 2)},
        // Lists path 7 as well, which names B.
        {5, ClassID::GameObject, GameObjectBytes({{ClassID::Transform, 6}, {ClassID::Component, 7}}, 0, "C")},
        // Names no game object.
        {6, ClassID::Transform, TransformBytes(0, 3.0f, {}, 4)},
        {7, ClassID::Component, ComponentBytes(3)},
    });
}

// Path 2 is its own child and father; 4 and 6 are each other's. Both ends of each link agree, so
// comparing them does not reveal the cycle, and a plain walk up the fathers would not end.
Bytes BuildParentCyclesFile()
{
    return SerializedFileOf({
        {1, ClassID::GameObject, GameObjectBytes({{ClassID::Transform, 2}}, 0, "Self")},
        {2, ClassID::Transform, TransformBytes(1, 1.0f, {2}, 2)},
        {3, ClassID::GameObject, GameObjectBytes({{ClassID::Transform, 4}}, 0, "X")},
        {4, ClassID::Transform, TransformBytes(3, 2.0f, {6}, 6)},
        {5, ClassID::GameObject, GameObjectBytes({{ClassID::Transform, 6}}, 0, "Y")},
        {6, ClassID::Transform, TransformBytes(5, 3.0f, {4}, 4)},
    });
}

// Layer 40 has no bit in a 32-bit layer mask. The links are consistent, so the layer is the one
// odd value.
Bytes BuildLayerOutOfRangeFile()
{
    return SerializedFileOf({
        {1, ClassID::GameObject, GameObjectBytes({{ClassID::Transform, 2}}, 40, "Layered")},
        {2, ClassID::Transform, TransformBytes(1, 0.0f, {}, 0)},
    });
}

// The directory names "late" first, but its data comes second: "early" covers bytes 31 to 70 and
// "late" bytes 71 to 130. A reader that takes directory order for data order would mix them up.
Bytes BuildOutOfOrderDirectoryContainer()
{
    Bytes payload;
    PutBigEndian32(payload, 2);
    PutDirectoryEntry(payload, "late", OutOfOrderLateFileStart(), kLateSize);
    PutDirectoryEntry(payload, "early", kDirectorySize, kEarlySize);
    Bytes early = webtest::MakeBytes(kEarlySize, 1);
    Bytes late = webtest::MakeBytes(kLateSize, 2);
    payload.insert(payload.end(), early.begin(), early.end());
    payload.insert(payload.end(), late.begin(), late.end());
    webtest::ContainerOptions options;
    options.compressed = false;
    return webtest::BuildContainer(payload, options);
}

uint32_t OutOfOrderLateFileStart()
{
    return kDirectorySize + kEarlySize;
}

Bytes HugeDictionaryFileContent()
{
    return webtest::MakeBytes(18, 4);
}

Bytes BuildHugeDictionaryContainer(uint32_t claimedSize)
{
    // The header is found by compressing the same payload again and counting back from the end.
    // This needs the compressor to give the same length each time and the compressed body to be
    // the container's last part.
    Bytes payload = webtest::BuildPayload({{"a", HugeDictionaryFileContent()}});
    Bytes container = webtest::BuildContainer(payload, webtest::ContainerOptions());
    // The LZMA header is the last compressed body's first 13 bytes: 5 property bytes (the dictionary
    // size little-endian in bytes 1-4), then the uncompressed size.
    size_t header = container.size() - webtest::CompressLzma(payload).size();
    for (int i = 0; i < 4; ++i)
    {
        container[header + 1 + size_t(i)] = uint8_t(kHugeDictionarySize >> (8 * i));
        // Replaces the low half of the 64-bit uncompressed size and leaves the upper four bytes as
        // written. A claimedSize of 300 is stored as 2C 01 00 00.
        container[header + 5 + size_t(i)] = uint8_t(claimedSize >> (8 * i));
    }
    return container;
}
} // namespace hostile
