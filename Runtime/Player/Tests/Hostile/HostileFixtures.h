#pragma once
// Hand-made hostile inputs for the stored-file readers and the web stream, kept as files in
// Tests/Fixtures/Hostile so that fuzz targets can take them as seeds. Each builder below is the readable
// description of one file; the tests check that the file still matches it and then feed the file to the
// engine's own entry points.
#include <cstdint>
#include <string>
#include <vector>

namespace hostile
{
using Bytes = std::vector<uint8_t>;

// The folder of the checked-in files.
std::string FixturePath(const char* name);
// The whole file; empty when it cannot be read.
Bytes ReadFixture(const char* name);

// Stored objects (little-endian, references file-local as (file ID 0, path ID); path ID 0 is null).
struct StoredComponent
{
    int32_t classID;
    int32_t pathID;
};
Bytes GameObjectBytes(const std::vector<StoredComponent>& components, uint32_t layer, const char* name);
Bytes TransformBytes(int32_t gameObject, float x, const std::vector<int32_t>& children, int32_t father);
Bytes ComponentBytes(int32_t gameObject);

// Serialized files (version 9, one object per row).
// Path 1: a game object listing, as its Transform (class 4), path 2, which is a plain Component.
Bytes BuildComponentClassMismatchFile();
// Links that disagree: a child transform naming another game object, a component listed by two game
// objects, a child listed under a father that is not its own and a transform without a game object.
Bytes BuildDisagreeingLinksFile();
// A transform that is its own father (paths 1-2) and two that are each other's father (paths 3-6).
Bytes BuildParentCyclesFile();
// Path 1: a game object stored with layer 40.
Bytes BuildLayerOutOfRangeFile();

// Web containers.
// "KavraRaw" whose directory lists "late" (stored second) before "early" (stored first).
Bytes BuildOutOfOrderDirectoryContainer();
// Where "late" starts in the payload of that container.
uint32_t OutOfOrderLateFileStart();
// "KavraWeb" holding one 18-byte file "a" (a 32-byte payload) whose LZMA header then claims a 1.5 GiB
// dictionary and claimedSize uncompressed bytes. The LZMA data depend on the encoder's version, so these
// files are compared by their header fields only.
Bytes BuildHugeDictionaryContainer(uint32_t claimedSize);
constexpr uint32_t kHugeDictionarySize = 0x60000000;
Bytes HugeDictionaryFileContent();
} // namespace hostile
