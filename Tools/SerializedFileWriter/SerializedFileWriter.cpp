#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <cstring>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"

namespace
{
// While objects are written, answers the reference conversion from the writer's own table and passes
// everything else to the persistent manager that was installed before.
class WriterReferenceScope : public IPersistentManager
{
public:
    // The manager installed so far is saved in the initializer list, before the body replaces it.
    // The reference map is held by reference, so it must outlive the scope.
    explicit WriterReferenceScope(const std::map<int, FileAndPathID>& references)
        : m_References(references), m_Previous(GetPersistentManagerInterface())
    {
        SetPersistentManagerInterface(this);
    }
    // Restores the earlier manager on every way out, including the early return when an object
    // fails to transfer.
    ~WriterReferenceScope() override { SetPersistentManagerInterface(m_Previous); }

    Object* ReadObject(int id) override
    {
        return m_Previous != nullptr ? m_Previous->ReadObject(id) : nullptr;
    }
    Object* ReadObjectThreaded(int id) override
    {
        return m_Previous != nullptr ? m_Previous->ReadObjectThreaded(id) : nullptr;
    }
    void MakeObjectUnpersistent(int id, int mode) override
    {
        if (m_Previous != nullptr)
            m_Previous->MakeObjectUnpersistent(id, mode);
    }
    bool IsObjectAvailable(int id) override
    {
        return m_Previous != nullptr && m_Previous->IsObjectAvailable(id);
    }
    // An instance ID that is not in the table is written as a default pair instead of being passed
    // to the previous manager, whose IDs would belong to other files.
    void InstanceIDToFileAndPath(int id, FileAndPathID& out) override
    {
        auto it = m_References.find(id);
        out = it != m_References.end() ? it->second : FileAndPathID();
    }
    // The result is zeroed first, so that it is defined when there was no earlier manager.
    void FileAndPathToInstanceID(const FileAndPathID& in, int& out) override
    {
        out = 0;
        if (m_Previous != nullptr)
            m_Previous->FileAndPathToInstanceID(in, out);
    }
    void ReserveInstanceIDs() override
    {
        if (m_Previous != nullptr)
            m_Previous->ReserveInstanceIDs();
    }
    bool CollectFileObjects(const char* path, std::vector<FileObject>& out) override
    {
        return m_Previous != nullptr && m_Previous->CollectFileObjects(path, out);
    }

private:
    const std::map<int, FileAndPathID>& m_References;
    IPersistentManager* m_Previous;
};

// The width written is the size of T, so the casts at the call sites fix the field sizes of the
// format. Bytes are in the host's order; the layout's byte-order byte does not change them.
template <class T> void Append(std::vector<uint8_t>& bytes, T value)
{
    size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

void AppendString(std::vector<uint8_t>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

// Used for the header words, which are big-endian whatever the byte order of the metadata. For
// example, 0x00000120 gives 00 00 01 20.
void AppendBigEndian32(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.push_back(uint8_t(value >> 24));
    bytes.push_back(uint8_t(value >> 16));
    bytes.push_back(uint8_t(value >> 8));
    bytes.push_back(uint8_t(value));
}

// Works by masking, so the alignment must be a power of two; 0 and 1 leave the value as it is.
// With alignment 16, 20 becomes (20 + 15) & ~15 = 32, and 32 stays 32.
uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return alignment > 1 ? (value + alignment - 1) & ~(alignment - 1) : value;
}
} // namespace

void SerializedFileWriter::AddObject(int32_t pathID, Object& object)
{
    m_Rows.push_back(Row{pathID, object.GetClassID(), object.GetClassID(), false, &object, {}});
}

// A type ID of -1 means the class ID is used for both fields. The null object pointer is what
// marks the row as raw when the file is written.
void SerializedFileWriter::AddRawObject(int32_t pathID, int classID, std::vector<uint8_t> bytes,
                                        int32_t typeID, bool destroyed)
{
    m_Rows.push_back(
        Row{pathID, classID, typeID == -1 ? classID : typeID, destroyed, nullptr, std::move(bytes)});
}

void SerializedFileWriter::AddExternal(const External& external)
{
    m_Externals.push_back(external);
}

void SerializedFileWriter::AddExternal(const std::string& pathName)
{
    External external;
    external.pathName = pathName;
    m_Externals.push_back(external);
}

// Reads the sizes from m_Placements, so WriteToBytes must fill them before calling this. The
// starts are written as given: relative to the data for version 9 and up, to the file for older
// ones.
std::vector<uint8_t> SerializedFileWriter::BuildMetadata(const std::vector<uint64_t>& starts) const
{
    const uint32_t version = m_Layout.version;
    std::vector<uint8_t> metadata;
    if (version >= 7)
        AppendString(metadata, m_Layout.engineVersion);
    if (version >= 8)
        Append(metadata, m_Layout.buildTarget);
    Append(metadata, m_Layout.typeTreeCount);
    if (version >= 7)
        Append(metadata, int32_t(m_Layout.bigPathIDs ? 1 : 0));
    Append(metadata, int32_t(m_Rows.size()));
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        const Row& row = m_Rows[i];
        // A row takes 20 bytes with 4-byte path IDs and 24 with 8-byte ones, where the low word
        // comes first.
        if (m_Layout.bigPathIDs)
        {
            Append(metadata, uint32_t(row.pathID));
            Append(metadata, m_Layout.pathIDHighBits);
        }
        else
        {
            Append(metadata, row.pathID);
        }
        Append(metadata, uint32_t(starts[i]));
        Append(metadata, uint32_t(m_Placements[i].size));
        Append(metadata, row.typeID);
        Append(metadata, uint16_t(row.classID));
        Append(metadata, uint16_t(row.destroyed ? 1 : 0));
    }
    Append(metadata, int32_t(m_Externals.size()));
    for (const External& external : m_Externals)
    {
        if (version >= 5)
        {
            // Version 5 has the GUID and type but not this leading empty string, which is a single
            // zero byte.
            if (version > 5)
                AppendString(metadata, "");
            for (uint32_t word : external.guid)
                Append(metadata, word);
            Append(metadata, external.type);
        }
        AppendString(metadata, external.pathName);
    }
    if (version >= 5)
        AppendString(metadata, "");
    return metadata;
}

// The const method still replaces m_Placements, but only once all transfers have succeeded; after
// a failure the placements of the previous call remain.
std::vector<uint8_t> SerializedFileWriter::WriteToBytes() const
{
    // Objects of this file are referenced as (0, path ID); the caller's table may override.
    std::map<int, FileAndPathID> references;
    // Objects with instance ID 0 get no entry. If one object was added twice, the later row's path
    // ID wins.
    for (const Row& row : m_Rows)
        if (row.object != nullptr && row.object->GetInstanceID() != 0)
            references[row.object->GetInstanceID()] = FileAndPathID{0, row.pathID};
    for (const auto& [instanceID, pair] : m_References)
        references[instanceID] = pair;

    std::vector<std::vector<uint8_t>> objectBytes(m_Rows.size());
    {
        WriterReferenceScope scope(references);
        for (size_t i = 0; i < m_Rows.size(); ++i)
        {
            if (m_Rows[i].object == nullptr)
            {
                objectBytes[i] = m_Rows[i].bytes;
                continue;
            }
            ByteArray bytes(kMemSerialization);
            if (!WriteObjectToByteArray(*m_Rows[i].object, bytes, kTransferFileLocalReferences))
                return {};
            objectBytes[i].assign(bytes.begin(), bytes.end());
        }
    }

    // Object data, each object aligned; starts relative to the data offset (version 9) or the file.
    std::vector<uint8_t> data;
    std::vector<uint64_t> starts(m_Rows.size());
    m_Placements.assign(m_Rows.size(), Placement{0, 0});
    for (size_t i = 0; i < m_Rows.size(); ++i)
    {
        // Padding goes before an object, never after the last. With alignment 8, a 13-byte first
        // object puts the second at 16.
        data.resize(AlignUp(data.size(), m_Layout.objectAlignment), 0);
        starts[i] = data.size();
        m_Placements[i].size = objectBytes[i].size();
        data.insert(data.end(), objectBytes[i].begin(), objectBytes[i].end());
    }

    std::vector<uint8_t> file;
    if (m_Layout.version >= 9)
    {
        std::vector<uint8_t> metadata = BuildMetadata(starts);
        // The header is 20 bytes: four words, the byte-order byte and three zeros. With 100 bytes
        // of metadata and alignment 16, the data starts at 128. The metadata can be built before
        // this is known because its starts are relative to it.
        const uint64_t dataOffset = AlignUp(20 + metadata.size(), m_Layout.dataAlignment);
        const uint64_t fileSize = dataOffset + data.size();
        AppendBigEndian32(file, uint32_t(metadata.size()));
        AppendBigEndian32(file, uint32_t(fileSize));
        AppendBigEndian32(file, m_Layout.version);
        AppendBigEndian32(file, uint32_t(dataOffset));
        file.push_back(m_Layout.byteOrder);
        file.insert(file.end(), 3, 0);
        file.insert(file.end(), metadata.begin(), metadata.end());
        file.resize(dataOffset, 0);
        file.insert(file.end(), data.begin(), data.end());
        for (size_t i = 0; i < m_Rows.size(); ++i)
            m_Placements[i].start = dataOffset + starts[i];
    }
    else
    {
        // Objects first, right after the header, then the byte-order byte and the metadata.
        const uint64_t objectsStart = AlignUp(20, m_Layout.dataAlignment);
        // Here the starts become file offsets before the metadata is built. That is possible
        // because the objects' position depends only on the header size and the alignment, not on
        // the metadata's length.
        for (uint64_t& start : starts)
            start += objectsStart;
        std::vector<uint8_t> metadata = BuildMetadata(starts);
        // The extra byte is the byte-order byte, which sits directly before the metadata and
        // counts as part of it.
        const uint64_t metadataSize = metadata.size() + 1;
        const uint64_t fileSize = objectsStart + data.size() + metadataSize;
        AppendBigEndian32(file, uint32_t(metadataSize));
        AppendBigEndian32(file, uint32_t(fileSize));
        AppendBigEndian32(file, m_Layout.version);
        AppendBigEndian32(file, 0);
        file.insert(file.end(), 4, 0);
        file.resize(objectsStart, 0);
        file.insert(file.end(), data.begin(), data.end());
        file.push_back(m_Layout.byteOrder);
        file.insert(file.end(), metadata.begin(), metadata.end());
        for (size_t i = 0; i < m_Rows.size(); ++i)
            m_Placements[i].start = starts[i];
    }
    return file;
}

bool SerializedFileWriter::WriteToFile(const char* path) const
{
    std::vector<uint8_t> bytes = WriteToBytes();
    // Even a writer without rows yields a header, so empty bytes can only mean a failed transfer,
    // and then no file is written.
    return !bytes.empty() && WriteBytesToFile(bytes.data(), int(bytes.size()), path);
}
