#pragma once
// Writes serialized files in the exact format the player reads (header, metadata, object data), with
// each object's bytes produced by the engine's own BinaryWriteTransfer. A tool: tests, benchmarks and
// the data-folder builder use it; the player never links it.
//
// The layout knobs (format version, byte-order byte, path-ID width, build target, engine version,
// type-tree count) exist so tests can produce files the reader must refuse.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ObjectDefines.h"

class Object;

class SerializedFileWriter
{
public:
    struct Layout
    {
        // 9 puts the metadata after the header; 2-8 put it at the end of the file.
        uint32_t version = 9;
        int32_t buildTarget = 9;
        std::string engineVersion = "4.7.2f1";
        // Written as the type-tree count; no type-tree records follow it.
        int32_t typeTreeCount = 0;
        bool bigPathIDs = false;
        // High 32 bits written with every 8-byte path ID.
        uint32_t pathIDHighBits = 0;
        uint8_t byteOrder = 0;
        // Object data starts at a multiple of this, and every object too [bytes, power of two].
        uint32_t dataAlignment = 16;
        uint32_t objectAlignment = 8;
    };

    struct External
    {
        std::string pathName;
        uint32_t guid[4] = {0, 0, 0, 0};
        int32_t type = 0;
    };

    SerializedFileWriter() = default;
    explicit SerializedFileWriter(const Layout& layout) : m_Layout(layout) {}

    Layout& GetLayout() { return m_Layout; }

    // Rows are written in the order added; the reader requires ascending path IDs.
    // The object's stored form is written with file-local references by WriteToBytes; the object must
    // live until then.
    void AddObject(int32_t pathID, Object& object);
    void AddRawObject(int32_t pathID, int classID, std::vector<uint8_t> bytes, int32_t typeID = -1,
                      bool destroyed = false);
    // File ID n (from 1) is the n-th external added.
    void AddExternal(const External& external);
    void AddExternal(const std::string& pathName);

    // References to these instance IDs are written as the given (file ID, path ID); a reference to an
    // object added to this file is written as (0, its path ID); any other as (0, 0).
    void MapReference(int instanceID, FileAndPathID filePair) { m_References[instanceID] = filePair; }

    // The whole file; empty when an object's transfer fails.
    std::vector<uint8_t> WriteToBytes() const;
    bool WriteToFile(const char* path) const;

    // Where each object's bytes ended up in the last WriteToBytes, relative to the file's start.
    struct Placement
    {
        uint64_t start;
        uint64_t size;
    };
    const std::vector<Placement>& GetPlacements() const { return m_Placements; }

private:
    struct Row
    {
        int32_t pathID;
        int classID;
        int32_t typeID;
        bool destroyed;
        Object* object; // null for raw rows
        std::vector<uint8_t> bytes;
    };

    std::vector<uint8_t> BuildMetadata(const std::vector<uint64_t>& starts) const;

    Layout m_Layout;
    std::vector<Row> m_Rows;
    std::vector<External> m_Externals;
    std::map<int, FileAndPathID> m_References;
    mutable std::vector<Placement> m_Placements;
};
