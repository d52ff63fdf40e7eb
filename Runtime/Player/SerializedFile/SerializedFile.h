#pragma once
// One serialized file as the player reads it: a 20-byte big-endian header, a metadata block (engine
// version, build target, object table, external references) and the objects' stored bytes. The file
// is read through a block cache; objects are read one at a time on request of the persistent manager,
// which owns every SerializedFile.
//
// This player reads only little-endian files without type trees; other files are refused when they
// open. Offsets and sizes are kept in 64 bits, so nothing taken from the file can wrap.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ObjectDefines.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Serialize/CacheReader.h"

class BinaryReadTransfer;
class Object;

// The build target of this platform's files.
constexpr int32_t kSerializedFileBuildTarget = 9;
// The newest format version this player reads.
constexpr uint32_t kSerializedFileFormatVersion = 9;
constexpr uint32_t kSerializedFileHeaderSize = 20;
// The engine version text that files listing objects must carry.
constexpr const char* kSerializedFileEngineVersion = "4.7.2f1";

enum SerializedFileOptions : int32_t
{
    kSerializedFileDefaultOption = 0x100,
    // The file is expected in the other byte order (replaced by the header's own byte-order byte).
    kSerializedFileSwapEndianness = 0x200,
    // One of the built-in resource files: no engine-version check, every object read is hidden.
    kSerializedFileBuiltinResources = 0x1000000,
};

struct SerializedObjectEntry
{
    int32_t pathID;
    // Absolute to startOffset, data offset already added [bytes].
    uint64_t byteStart;
    uint32_t byteSize;
    int32_t typeID;
    uint16_t classID;
    uint16_t destroyed; // 0 or 1
};

struct ExternalFileReference
{
    EngineString pathName;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

class SerializedFile
{
public:
    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Reads the file at path through a FileCacherRead of blockCount blocks of blockSize bytes. The
    // group is kept and copied into every object reader. False when the file is not a readable
    // serialized file; the owner then destroys this object.
    bool InitFromFile(const char* path, const ResourceImageGroup& group, uint64_t blockSize,
                      uint64_t blockCount, int32_t options, uint64_t startOffset = 0);
    // The content lies in memory in blocks of 102400 bytes, owned by the caller, who keeps them alive
    // at least as long as this file.
    bool InitFromMemoryBlocks(uint8_t** blocks, uint64_t contentLength, uint64_t startOffset,
                              int32_t options);
    // Takes ownership of an existing cache (tests and tools).
    bool InitFromCache(CacheReaderBase* cache, uint64_t startOffset, int32_t options);

    // Reads the object stored under pathID. Without a given object one is created with the factory of
    // the row's class (label BaseObject, the creation mode). False, and no object kept, when the row is
    // missing or destroyed, the class cannot be produced, or the object's transfer reads past its row.
    // An existing object given in `object` is read over in place and never destroyed. instanceIDFree: the
    // caller has just found the ID free and nobody else can take it (see Object::CreateByClassIDUnderFreeID).
    bool ReadObject(int32_t pathID, int32_t instanceID, ObjectCreateMode mode, bool persistent,
                    Object*& object, bool instanceIDFree = false);

    // Listed and not destroyed.
    bool IsAvailable(int32_t pathID) const;
    // The class ID of a listed path ID; -1 when it is not listed.
    int GetClassID(int32_t pathID) const;
    // Every row not destroyed whose class is registered and concrete, in table order.
    void GetAllLoadableObjects(std::vector<int32_t>& pathIDs) const;
    // The last row's path ID, 0 for an empty table.
    int32_t GetHighestPathID() const;
    // Sets the destroyed mark of a listed row (true), or inserts a destroyed row for an unlisted one
    // (false).
    bool MarkObjectDestroyed(int32_t pathID);
    void AddExternalReference(const ExternalFileReference& reference);

    const DynamicArray<SerializedObjectEntry>& GetObjects() const { return m_Objects; }
    const std::vector<ExternalFileReference>& GetExternals() const { return m_Externals; }
    int32_t GetBuildTarget() const { return m_BuildTarget; }
    int32_t GetOptions() const { return m_Options; }
    bool IsSwapped() const { return m_Swapped; }
    bool IsDirty() const { return m_Dirty; }
    bool IsFromMemory() const { return m_FromMemory; }
    uint64_t GetStartOffset() const { return m_StartOffset; }
    const EngineString& GetEngineVersion() const { return m_EngineVersion; }
    CacheReaderBase* GetCache() const { return m_Cache; }
    const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImageGroup; }
    // The objects' file-local references resolve through this (their owner's tables) rather than the
    // object model's service; unset, through the service.
    void SetReferenceResolver(const FileReferenceResolver& resolver);

private:
    bool ReadHeader();
    // Parse status: ok, or failed (any message of the failure already logged except the
    // corrupted-file line).
    bool ReadMetadata(const uint8_t* metadata, uint64_t size, uint32_t version, uint64_t dataOffset,
                      uint64_t objectLimit);
    const SerializedObjectEntry* FindEntry(int32_t pathID) const
    {
        // Tables are sorted by path ID and usually number their rows 1, 2, 3, ...: the row whose place the
        // path ID gives is tried first, which spares a binary search (and its cache misses) per object.
        if (!m_Objects.empty())
        {
            const uint64_t index = uint64_t(int64_t(pathID) - int64_t(m_Objects[0].pathID));
            if (index < m_Objects.size() && m_Objects[size_t(index)].pathID == pathID)
                return &m_Objects[size_t(index)];
        }
        return SearchEntry(pathID);
    }
    // FindEntry's binary search, for tables whose path IDs have gaps.
    const SerializedObjectEntry* SearchEntry(int32_t pathID) const;
    // Reads the object's fields from its row; returns the position reached and whether the row was overrun.
    [[gnu::always_inline]] inline uint64_t TransferObject(Object& object, const SerializedObjectEntry& entry,
                                                          uint32_t flags, BinaryReadTransfer& transfer,
                                                          bool& overran);
    // The kept reader, made on first use with what every object of the file shares: the resource images
    // and the reference resolver.
    BinaryReadTransfer& GetObjectReader();
    // What every reader of the file's objects shares: the resource images and the reference resolver.
    void PrepareReader(BinaryReadTransfer& reader) const;
    // The same through a reader of its own, for a read while the kept reader is in use.
    [[gnu::noinline]] uint64_t TransferObjectWithOwnReader(Object& object, const SerializedObjectEntry& entry,
                                                           uint32_t flags, bool& overran);

    uint64_t m_StartOffset = 0;
    DynamicArray<SerializedObjectEntry> m_Objects;
    bool m_Swapped = false;
    bool m_Dirty = false;
    bool m_FromMemory = false;
    int32_t m_Options = 0;
    int32_t m_BuildTarget = -2;
    std::vector<ExternalFileReference> m_Externals;
    CacheReaderBase* m_Cache = nullptr;
    ResourceImageGroup m_ResourceImageGroup;
    EngineString m_EngineVersion;
    // The reader of the objects, kept from one to the next with its block locked, so a run of objects in
    // one block costs one lock; a read that starts while it is in use (an object read from another's
    // transfer) takes a reader of its own.
    std::unique_ptr<BinaryReadTransfer> m_ObjectReader;
    bool m_ObjectReaderInUse = false;
    FileReferenceResolver m_Resolver;
};
