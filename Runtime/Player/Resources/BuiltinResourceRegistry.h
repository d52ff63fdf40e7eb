#pragma once

// The engine's own assets (internal shaders, the default font, primitive meshes, the default GUI skin,
// built-in scripts) in the built-in resource file, looked up by class and name. Filled once at graphics
// start-up; main thread.

#include <cstdint>
#include <vector>

#include <cstddef>

class Object;

// One row of the engine's built-in resource table: where the built-in file holds the asset.
struct BuiltinResourceRow
{
    int32_t pathID;
    const char* name;
    const char* className;
};
// The table in registration order (the data tools write the built-in file from it).
const BuiltinResourceRow* GetBuiltinResourceRows(size_t& count);

class BuiltinResourceRegistry
{
public:
    struct Entry
    {
        const char* name;
        int classID; // -1 when the class is not in the build
        int32_t pathID;
        int32_t instanceID;
    };

    // "Library/kavra default resources"; the start-up redirects it to the application's data folder.
    static const char* const kResourceFile;

    // Reserves an instance ID for each row (nothing is loaded) and sorts the rows by name, then class
    // ID. Needs the persistent manager; a second call starts over.
    void InitBuiltinResources();
    // The object of exactly this class ID and name, loaded on first use. Null for an unknown pair
    // (nothing logged); null and an error when the file does not hold it or holds another class.
    Object* GetResource(int classID, const char* name) const;
    // The row of exactly this class ID and name; null when none (and for a negative class ID).
    const Entry* FindEntry(int classID, const char* name) const;
    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    // Empties the table (the reserved IDs stay with the persistent manager).
    void Clear() { m_Entries.clear(); }

private:
    std::vector<Entry> m_Entries;
};

BuiltinResourceRegistry& GetBuiltinResourceRegistry();
