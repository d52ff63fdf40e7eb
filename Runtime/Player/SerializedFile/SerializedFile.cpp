/*
 * Opens a serialized file through a block cache, checks its header, turns its metadata into an
 * object table and an external list, and fills objects from their rows on request. The Init
 * functions all end in InitFromCache, which runs ReadHeader and through it ReadMetadata;
 * ReadObject relies on the cache and table they leave behind. Lookups depend on the table being
 * strictly ascending by path ID, so parsing refuses any other order and MarkObjectDestroyed
 * inserts in place. One kept object reader is shared by successive reads and must be released
 * before the cache it reads from.
 */
#include "Runtime/Player/SerializedFile/SerializedFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/FileCachers.h"

namespace
{
constexpr uint64_t kMemoryBlockSize = 102400;
// Only selects the wording of the size-mismatch message in ReadObject; objects of this class are
// read like the others.
constexpr int kScriptBehaviourClassID = 114;

// Builds the value by shifts, so the result does not depend on the host's byte order: the bytes 00
// 00 04 00 give 1024.
uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
           uint32_t(bytes[3]);
}

// Little-endian reads within one metadata block; a read past its end fails and stays failed.
class MetadataReader
{
public:
    MetadataReader(const uint8_t* data, uint64_t size) : m_Cursor(data), m_End(data + size) {}

    // On failure the value becomes zero and the failed flag stays set, so a caller may do several
    // reads and test Failed() once, provided it does so before acting on the values.
    template <class T> bool Read(T& value)
    {
        // Compares the bytes left rather than advancing the cursor first, so no pointer beyond the
        // block is ever formed.
        if (uint64_t(m_End - m_Cursor) < sizeof(T))
        {
            m_Failed = true;
            value = T();
            return false;
        }
        // The fields follow strings of arbitrary length and may be unaligned, hence a copy instead
        // of a cast pointer.
        std::memcpy(&value, m_Cursor, sizeof(T));
        m_Cursor += sizeof(T);
        return true;
    }

    // Bytes up to a NUL (consumed) or the end of the block.
    void ReadString(EngineString* text)
    {
        // Running out of bytes is not a failure for strings: the text becomes empty and the failed
        // flag is left alone. A null text means the string is only stepped over.
        if (m_Cursor == m_End)
        {
            if (text != nullptr)
                text->clear();
            return;
        }
        const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(m_Cursor, 0, size_t(m_End - m_Cursor)));
        const uint8_t* stop = nul != nullptr ? nul : m_End;
        if (text != nullptr)
            text->assign(reinterpret_cast<const char*>(m_Cursor), size_t(stop - m_Cursor));
        m_Cursor = nul != nullptr ? nul + 1 : m_End;
    }

    uint64_t Left() const { return uint64_t(m_End - m_Cursor); }
    bool Failed() const { return m_Failed; }
    // The bytes ahead, for a caller that has checked Left() itself; Skip moves past n of them (n <= Left()).
    const uint8_t* Cursor() const { return m_Cursor; }
    // Makes no check of its own; a larger n would leave the cursor behind m_End, and Left() would
    // then wrap to a huge count.
    void Skip(uint64_t n) { m_Cursor += n; }

private:
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Failed = false;
};

// With a line feed in the text, only what follows the first one is compared, and it must be
// exactly "1"; without one, the whole text must equal the expected version.
bool EngineVersionMatches(const EngineString& version)
{
    size_t lineFeed = version.find('\n');
    if (lineFeed != EngineString::npos)
        return version.compare(lineFeed + 1, EngineString::npos, "1") == 0;
    return version == kSerializedFileEngineVersion;
}
} // namespace

SerializedFile::SerializedFile() : m_Objects(kMemSerialization) {}

// The file owns both its cache and the resource images. InitFromFile copies the image pointers out
// of the caller's group, so the caller must not delete them as well, even when opening fails.
SerializedFile::~SerializedFile()
{
    // The reader unlocks its kept block in the cache it reads.
    m_ObjectReader.reset();
    delete m_Cache;
    for (ResourceImage*& image : m_ResourceImageGroup.images)
    {
        delete image;
        image = nullptr;
    }
}

bool SerializedFile::InitFromFile(const char* path, const ResourceImageGroup& group, uint64_t blockSize,
                                  uint64_t blockCount, int32_t options, uint64_t startOffset)
{
    // Stored before the file is opened, because PrepareReader hands this group to each object
    // reader made later.
    m_ResourceImageGroup = group;
    return InitFromCache(new FileCacherRead(path, blockSize, blockCount), startOffset, options);
}

bool SerializedFile::InitFromMemoryBlocks(uint8_t** blocks, uint64_t contentLength, uint64_t startOffset,
                                          int32_t options)
{
    m_FromMemory = true;
    return InitFromCache(new MemoryCacherReadBlocks(blocks, contentLength, kMemoryBlockSize), startOffset,
                         options);
}

// Ownership of the cache passes here whatever the result: after a false return it stays in m_Cache
// until the destructor or another Init call deletes it.
bool SerializedFile::InitFromCache(CacheReaderBase* cache, uint64_t startOffset, int32_t options)
{
    // The kept reader goes first, as in the destructor, since it may still hold a block of the old
    // cache. GetObjectReader builds a new one when next needed.
    m_ObjectReader.reset();
    delete m_Cache;
    m_Cache = cache;
    m_StartOffset = startOffset;
    m_Options = options | kSerializedFileDefaultOption;
    // Provisional: ReadHeader replaces it with the header's byte-order byte once that has been
    // validated.
    m_Swapped = (m_Options & kSerializedFileSwapEndianness) != 0;
    return ReadHeader();
}

bool SerializedFile::ReadHeader()
{
    const uint64_t length = m_Cache->GetFileLength();
    // The first test protects the subtraction in the second, which would wrap if the start offset
    // lay beyond the end.
    if (length < m_StartOffset || length - m_StartOffset < kSerializedFileHeaderSize)
        return false;

    uint8_t header[kSerializedFileHeaderSize];
    ReadThroughBlocks(*m_Cache, header, m_StartOffset, kSerializedFileHeaderSize);
    const uint32_t metadataSize = ReadBigEndian32(header);
    const uint64_t fileSize = ReadBigEndian32(header + 4);
    const uint32_t version = ReadBigEndian32(header + 8);
    uint64_t dataOffset = ReadBigEndian32(header + 12);
    if (metadataSize == 0xFFFFFFFFu || version == 1 || version > kSerializedFileFormatVersion)
        return false;
    // The serialized file may be embedded in a larger one, so bytes after its end are accepted;
    // only a file reaching past the cache's content is refused.
    if (m_StartOffset + fileSize > length)
        return false;

    uint8_t byteOrder = 0;
    uint64_t metadataPosition = 0;
    uint64_t metadataLength = 0;
    uint64_t objectLimit = 0;
    if (version < 9)
    {
        // Before format 9 the metadata sits at the end of the file and its first byte is the byte
        // order. With fileSize 1000 and metadataSize 200, that byte is at 800, the metadata proper
        // is the 199 bytes from 801, and object data must end by 800. A metadataSize of zero would
        // leave no such byte and make the length below wrap.
        if (metadataSize == 0 || metadataSize > fileSize)
            return false;
        uint64_t byteOrderPosition = m_StartOffset + fileSize - metadataSize;
        ReadThroughBlocks(*m_Cache, &byteOrder, byteOrderPosition, 1);
        metadataPosition = byteOrderPosition + 1;
        metadataLength = metadataSize - 1;
        // In these formats the rows count from the start of the file, so the header's data offset
        // must not be added to them.
        dataOffset = 0;
        objectLimit = fileSize - metadataSize;
    }
    else
    {
        if (dataOffset > fileSize)
            return false;
        // From format 9 on, the byte order is in the header, the metadata follows the header
        // directly, and each row's start is relative to dataOffset.
        byteOrder = header[16];
        metadataPosition = m_StartOffset + kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        objectLimit = fileSize;
    }
    if (byteOrder > 1)
        return false;
    m_Swapped = byteOrder != 0;

    const EngineString path = m_Cache->GetPathName();
    if (m_Swapped)
    {
        // Nothing of a big-endian file could be read correctly: refuse it instead of keeping objects
        // that would never load.
        ErrorFormat("Failed to read file '%s' because it is stored in big-endian byte order, which this "
                    "platform can not read.",
                    path.c_str());
        return false;
    }
    // The header's own sizes must agree: metadata that reaches past the file is corrupt.
    if (version >= 9 && kSerializedFileHeaderSize + uint64_t(metadataSize) > fileSize)
    {
        ErrorFormat("Failed to read file '%s' because it is corrupted.", path.c_str());
        return false;
    }

    DynamicArray<uint8_t> metadata(kMemSerialization);
    // The size is already bounded by the real file length, for the older formats by the check
    // against fileSize above, so a corrupt header cannot demand an arbitrary allocation.
    metadata.resize_uninitialized(size_t(metadataLength));
    if (metadataLength > 0)
        ReadThroughBlocks(*m_Cache, metadata.data(), metadataPosition, metadataLength);
    if (!ReadMetadata(metadata.data(), metadataLength, version, dataOffset, objectLimit))
    {
        // ReadMetadata can fail with rows or references already stored; clearing both lists keeps
        // a refused file from offering objects.
        m_Objects.clear();
        m_Externals.clear();
        ErrorFormat("Failed to read file '%s' because it is corrupted.", path.c_str());
        return false;
    }
    return true;
}

// Consumes the block strictly in order, with the format version deciding which fields exist. A
// field read or skipped wrongly shifts everything after it.
bool SerializedFile::ReadMetadata(const uint8_t* metadata, uint64_t size, uint32_t version,
                                  uint64_t dataOffset, uint64_t objectLimit)
{
    MetadataReader reader(metadata, size);
    if (version >= 7)
        reader.ReadString(&m_EngineVersion);
    if (version >= 8)
    {
        reader.Read(m_BuildTarget);
        // Tested before the value is used: a failed read leaves zero, which would otherwise be
        // reported as a wrong build target.
        if (reader.Failed())
            return false;
        if (m_BuildTarget != kSerializedFileBuildTarget)
        {
            ErrorFormat(
                "The file can not be loaded because it was created for another build target that is not "
                "compatible with this platform.\nPlease make sure to build asset bundles using the build "
                "target platform that it is used by.\nFile's Build target is: %d\n",
                m_BuildTarget);
            return false;
        }
    }

    int32_t typeTreeCount = 0;
    reader.Read(typeTreeCount);
    if (reader.Failed())
        return false;
    if (typeTreeCount != 0)
    {
        // The type-tree records would have to be skipped to find the object table; this player has no
        // reader for them, so the file cannot be read at all.
        ErrorFormat("Serialized file contains %d typetrees but the target can't read them.", typeTreeCount);
        return false;
    }

    int32_t bigPathIDs = 0;
    if (version >= 7)
        reader.Read(bigPathIDs);
    int32_t objectCount = 0;
    reader.Read(objectCount);
    // A row takes 24 bytes with 8-byte path IDs and 20 with 4-byte ones.
    const uint64_t rowSize = (bigPathIDs != 0 ? 8 : 4) + 4 + 4 + 4 + 2 + 2;
    // The negative test must precede the cast to unsigned. Three 20-byte rows need 60 bytes left;
    // the product is formed in 64 bits, so even the largest count cannot wrap, and the table's
    // allocation stays in proportion to the block.
    if (reader.Failed() || objectCount < 0 || uint64_t(objectCount) * rowSize > reader.Left())
        return false;

    // Every row lies in the block (checked above): the rows are read without a check per field, straight
    // into their places. A refused row leaves the rows before it, as a table read row by row would.
    m_Objects.clear();
    m_Objects.resize_uninitialized(size_t(objectCount));
    SerializedObjectEntry* const rows = m_Objects.data();
    const uint8_t* row = reader.Cursor();
    for (int32_t i = 0; i < objectCount; ++i, row += rowSize)
    {
        SerializedObjectEntry entry{};
        const uint8_t* field = row;
        if (bigPathIDs != 0)
        {
            uint32_t low = 0;
            uint32_t high = 0;
            std::memcpy(&low, field, 4);
            std::memcpy(&high, field + 4, 4);
            field += 8;
            // Path IDs are 32-bit in memory; a file naming a larger one is not ours to truncate.
            if (high != 0)
            {
                // Cuts the table back to the i finished rows, because the places from i on were
                // never initialized.
                m_Objects.resize_uninitialized(size_t(i));
                return false;
            }
            entry.pathID = int32_t(low);
        }
        else
        {
            std::memcpy(&entry.pathID, field, 4);
            field += 4;
        }
        uint32_t byteStart = 0;
        std::memcpy(&byteStart, field, 4);
        std::memcpy(&entry.byteSize, field + 4, 4);
        std::memcpy(&entry.typeID, field + 8, 4);
        std::memcpy(&entry.classID, field + 12, 2);
        std::memcpy(&entry.destroyed, field + 14, 2);
        // With a dataOffset of 4096, a stored start of 32 becomes 4128; a size of 100 then needs
        // objectLimit to be at least 4228. The sum is made in 64 bits so it cannot wrap below the
        // limit.
        entry.byteStart = uint64_t(byteStart) + dataOffset;
        // Negative start or size, a row past the object data, or rows out of order (the table is searched
        // by binary search: they would hide objects) refuse the file.
        if (int32_t(byteStart) < 0 || int32_t(entry.byteSize) < 0 ||
            entry.byteStart + entry.byteSize > objectLimit || (i != 0 && entry.pathID <= rows[i - 1].pathID))
        {
            // Equal neighbouring path IDs are refused together with descending ones, so each ID
            // names at most one row.
            m_Objects.resize_uninitialized(size_t(i));
            return false;
        }
        // Both ID fields are rewritten from 1012 to 1011, so the factory lookup in ReadObject and
        // the result of GetClassID see only 1011.
        if (entry.classID == 1012)
            entry.classID = 1011;
        if (entry.typeID == 1012)
            entry.typeID = 1011;
        rows[i] = entry;
    }
    // The rows were read through a separate pointer, so the reader must be moved past them before
    // the external count is read.
    reader.Skip(uint64_t(objectCount) * rowSize);

    // A file without objects passes whatever its version text, and built-in resource files are
    // exempt.
    if (objectCount > 0 && (m_Options & kSerializedFileBuiltinResources) == 0 &&
        !EngineVersionMatches(m_EngineVersion))
    {
        ErrorFormat(
            "Invalid serialized file version. File: \"%s\". Expected version: %s. Actual version: %s.",
            m_Cache->GetPathName().c_str(), kSerializedFileEngineVersion, m_EngineVersion.c_str());
        return false;
    }

    int32_t externalCount = 0;
    reader.Read(externalCount);
    // The smallest possible reference: 1 byte for the path's NUL, plus 16 for the guid and 4 for
    // the type in format 5 (21), plus the NUL of one more string in later formats (22). It bounds
    // the reserve below: two references in format 9 need at least 44 bytes left.
    const uint64_t minimumExternalSize = version < 5 ? 1 : (version == 5 ? 21 : 22);
    if (reader.Failed() || externalCount < 0 || uint64_t(externalCount) * minimumExternalSize > reader.Left())
        return false;
    m_Externals.clear();
    m_Externals.reserve(size_t(externalCount));
    for (int32_t i = 0; i < externalCount; ++i)
    {
        ExternalFileReference reference;
        if (version >= 5)
        {
            // This string is dropped, but has to be consumed to reach the guid.
            if (version > 5)
                reader.ReadString(nullptr);
            for (uint32_t& word : reference.guid)
                reader.Read(word);
            reader.Read(reference.type);
        }
        reader.ReadString(&reference.pathName);
        if (reader.Failed())
            return false;
        m_Externals.push_back(std::move(reference));
    }
    if (version >= 5)
        reader.ReadString(nullptr);
    return !reader.Failed();
}

// Returns a pointer into m_Objects, or null if the ID is not listed. The pointer holds only until
// a row is inserted, which MarkObjectDestroyed can do.
const SerializedObjectEntry* SerializedFile::SearchEntry(int32_t pathID) const
{
    auto it =
        std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                         [](const SerializedObjectEntry& entry, int32_t key) { return entry.pathID < key; });
    return it != m_Objects.end() && it->pathID == pathID ? it : nullptr;
}

// The row's start is relative to the serialized file, so m_StartOffset is added for the cache
// position. The returned end is likewise a cache position, and ReadObject subtracts both to get
// the bytes read.
inline uint64_t SerializedFile::TransferObject(Object& object, const SerializedObjectEntry& entry,
                                               uint32_t flags, BinaryReadTransfer& transfer, bool& overran)
{
    transfer.BeginTransfer(*m_Cache, m_StartOffset + entry.byteStart, entry.byteSize,
                           TransferInstructionFlags(flags));
    object.VirtualTransferRead(transfer);
    const uint64_t end = transfer.EndTransfer();
    overran = transfer.GetCachedReader().IsOutOfBounds();
    return end;
}

uint64_t SerializedFile::TransferObjectWithOwnReader(Object& object, const SerializedObjectEntry& entry,
                                                     uint32_t flags, bool& overran)
{
    BinaryReadTransfer transfer;
    PrepareReader(transfer);
    return TransferObject(object, entry, flags, transfer, overran);
}

// Made lazily so that it picks up the resource images and resolver set by then; a resolver set
// later is passed on by SetReferenceResolver.
BinaryReadTransfer& SerializedFile::GetObjectReader()
{
    if (m_ObjectReader == nullptr)
    {
        m_ObjectReader = std::make_unique<BinaryReadTransfer>();
        m_ObjectReader->GetCachedReader().SetKeepsBlock(true);
        PrepareReader(*m_ObjectReader);
    }
    return *m_ObjectReader;
}

void SerializedFile::PrepareReader(BinaryReadTransfer& reader) const
{
    reader.GetCachedReader().SetResourceImageGroup(m_ResourceImageGroup);
    reader.SetReferenceResolver(m_Resolver);
}

void SerializedFile::SetReferenceResolver(const FileReferenceResolver& resolver)
{
    // Stored for readers made later, and also pushed into the kept reader, which was prepared with
    // the previous resolver.
    m_Resolver = resolver;
    if (m_ObjectReader != nullptr)
        m_ObjectReader->SetReferenceResolver(resolver);
}

bool SerializedFile::ReadObject(int32_t pathID, int32_t instanceID, ObjectCreateMode mode, bool persistent,
                                Object*& object, bool instanceIDFree)
{
    // The entry points into the table and is used again after the transfer, so no row may be
    // inserted in this file while the object is being read.
    const SerializedObjectEntry* entry = FindEntry(pathID);
    if (entry == nullptr || entry->destroyed != 0)
        return false;
    // Swapped files are refused when they open, so every open file is in the native order.
    KAVRA_ASSERT(!m_Swapped);

    // Remembered now because object is non-null from here on; it decides whether a failed read may
    // destroy the object.
    const bool created = object == nullptr;
    if (created)
    {
        object = instanceIDFree
                     ? Object::CreateByClassIDUnderFreeID(entry->classID, instanceID, kMemBaseObject, mode)
                     : Object::CreateByClassID(entry->classID, instanceID, kMemBaseObject, mode);
        if (object == nullptr)
        {
            ErrorFormat("Could not produce class with ID %d", int(entry->classID));
            return false;
        }
    }
    object->SetIsPersistent(persistent);

    uint32_t flags = uint32_t(m_Options) | kTransferFileLocalReferences;
    if (mode == kCreateObjectFromNonMainThread)
        flags |= kTransferCreatedOnLoadingThread;
    bool overran = false;
    uint64_t end = 0;
    // The flag separates nested reads: if object A's transfer causes B of the same file to be
    // read, B must not restart the reader that A is still in the middle of. It is a plain bool and
    // gives no protection between threads.
    if (!m_ObjectReaderInUse)
    {
        BinaryReadTransfer& reader = GetObjectReader();
        m_ObjectReaderInUse = true;
        // The kept reader outlives each object, so user data from an earlier read is dropped
        // first.
        reader.SetUserData(nullptr);
        end = TransferObject(*object, *entry, flags, reader, overran);
        m_ObjectReaderInUse = false;
    }
    else
    {
        end = TransferObjectWithOwnReader(*object, *entry, flags, overran);
    }

    if (overran)
    {
        // The reader has logged the file as corrupted; an object filled partly with zeros is not kept.
        if (created)
        {
            // Held across both clearing the persistent mark and the destruction. The way of
            // destroying follows the creation mode, and the caller's pointer is then nulled so
            // that it does not dangle.
            ObjectRegistryLock lock;
            object->SetIsPersistent(false);
            if (mode == kCreateObjectFromNonMainThread)
                Object::DestroyAndFree(object);
            else
                Object::DeleteUnlocked(object);
            object = nullptr;
        }
        return false;
    }

    // With a start offset of 0, a row at 4128 and an end of 4228, this gives 100. A count that
    // differs from the row's size is only logged: the object is kept and the read still succeeds,
    // unlike an overrun.
    const uint64_t bytesRead = end - m_StartOffset - entry->byteStart;
    if (bytesRead != entry->byteSize)
    {
        if (entry->classID == kScriptBehaviourClassID)
            ErrorFormat(
                "A script behaviour has a different serialization layout when loading. (Read %d bytes but "
                "expected %d bytes)\nDid you #ifdef KAVRA_EDITOR a section of your serialized properties "
                "in any of your scripts?",
                int(bytesRead), int(entry->byteSize));
        else
            ErrorFormat(
                "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                Object::ClassIDToString(entry->classID).c_str(), int(bytesRead), int(entry->byteSize));
    }

    // Applied after the transfer, so these flags have the last word over anything it set.
    if ((m_Options & kSerializedFileBuiltinResources) != 0)
        object->SetHideFlags(kHideInHierarchy | kHideInInspector | kDontSave | kNotEditable);
    return true;
}

bool SerializedFile::IsAvailable(int32_t pathID) const
{
    const SerializedObjectEntry* entry = FindEntry(pathID);
    return entry != nullptr && entry->destroyed == 0;
}

// Destroyed rows still report their class; a row that MarkObjectDestroyed inserted reports 0,
// since its class was never known.
int SerializedFile::GetClassID(int32_t pathID) const
{
    const SerializedObjectEntry* entry = FindEntry(pathID);
    return entry != nullptr ? int(entry->classID) : -1;
}

// Appends to pathIDs without clearing it, so the caller decides whether results accumulate.
void SerializedFile::GetAllLoadableObjects(std::vector<int32_t>& pathIDs) const
{
    for (const SerializedObjectEntry& entry : m_Objects)
    {
        if (entry.destroyed != 0)
            continue;
        const ClassInfo* info = Object::GetClassInfo(entry.classID);
        // Abstract classes register a factory that produces nothing.
        if (info != nullptr && info->factory != nullptr && !info->isAbstract)
            pathIDs.push_back(entry.pathID);
    }
}

int32_t SerializedFile::GetHighestPathID() const
{
    // The last row is the highest because the table is ascending; destroyed rows count too.
    return m_Objects.empty() ? 0 : m_Objects.back().pathID;
}

bool SerializedFile::MarkObjectDestroyed(int32_t pathID)
{
    m_Dirty = true;
    // Searches here rather than through FindEntry because a miss must also yield the place where
    // the new row belongs.
    auto it =
        std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                         [](const SerializedObjectEntry& entry, int32_t key) { return entry.pathID < key; });
    if (it != m_Objects.end() && it->pathID == pathID)
    {
        it->destroyed = 1;
        return true;
    }
    SerializedObjectEntry entry{};
    entry.pathID = pathID;
    entry.destroyed = 1;
    // Taken as an index before push_back, which may move the storage and invalidate the iterator.
    size_t index = size_t(it - m_Objects.begin());
    m_Objects.push_back(entry);
    // Moves the appended row into its sorted place: inserting 5 into 1, 3, 7 gives index 2,
    // push_back makes 1, 3, 7, 5, and the rotation makes 1, 3, 5, 7. Left at the end, it would
    // break the binary search.
    std::rotate(m_Objects.begin() + index, m_Objects.end() - 1, m_Objects.end());
    return false;
}

void SerializedFile::AddExternalReference(const ExternalFileReference& reference)
{
    // Added at the end, so the positions of the existing references do not shift.
    m_Externals.push_back(reference);
}
