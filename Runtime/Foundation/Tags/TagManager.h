#pragma once

// Tag, layer and sorting-layer names. Game objects carry a tag number and a layer 0..31; the names
// behind the numbers live in process-wide tables that the TagManager fills when it is read. Built-in
// tags and layers are registered by the same mechanism.
//
// Tag numbers: built-in 0 "Untagged", 1 "Respawn", 2 "Finish", 3 "EditorOnly", 5 "MainCamera",
// 6 "Player", 7 "GameController"; the i-th user tag is 20000 + i. Layers 0..7 are built-in (0 "Default",
// 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI") and never taken from stored data; 8..31 are
// user layers. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"

constexpr uint32_t kFirstUserTag = 20000;
// The last user tag number that is written back.
constexpr uint32_t kLastStoredUserTag = 30000;
constexpr int kLayerCount = 32;
constexpr int kBuiltinLayerCount = 8;

struct SortingLayerEntry
{
    EngineString name;
    uint32_t userID = 0;   // 0 identifies the "Default" layer
    uint32_t uniqueID = 0; // 0 for the "Default" layer

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 12;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(userID, "userID");
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.Align();
    }
};

using SortingLayerArray = DynamicArray<SortingLayerEntry>;
// Scratch list of the stored tag names.
using StringVector = std::vector<EngineString, StlAllocator<EngineString, kMemTempAlloc>>;

class TagManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager)

    // No sorting layers, default index 0.
    TagManager(MemoryLabel label, ObjectCreateMode mode);
    ~TagManager() override;

    bool IgnoreInGarbageCollectionTraversal() const override { return true; }

    // Records RegisterClass under class ID 78 in the class-callbacks table.
    static void AddClassCallbacks();

    // The tag's name, or a shared empty string for a number that is not registered; valid until the
    // tables are reset.
    static const EngineString& TagToString(uint32_t tag);

    // Sorting-layer value (position - default index) of the first entry with that unique ID; 0 for unique
    // ID 0 and for unknown IDs.
    int SortingLayerIndexFromUniqueID(uint32_t uniqueID) const;
    // Inserts a "Default" entry (user and unique ID 0) at the front when no entry has user ID 0.
    void AddDefaultSortingLayer();
    // Position of the first entry with user ID 0, 0 when there is none.
    void UpdateDefaultSortingLayerIndex();

    SortingLayerArray& GetSortingLayers() { return m_SortingLayers; }
    const SortingLayerArray& GetSortingLayers() const { return m_SortingLayers; }
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    // Stored form: "tags" (user tags 20000..30000, with a trailing empty name when the list is empty or
    // ends in a name), the 32 layer names ("Builtin Layer %d", "User Layer %d"), "m_SortingLayers".
    // Reading resets the tables, registers the user tags and the names of layers 8..31 and makes sure a
    // "Default" sorting layer exists.
    DECLARE_OBJECT_SERIALIZE()

private:
    SortingLayerArray m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex;
};

// The manager of context slot 2, or null.
TagManager* GetTagManagerPtr();

// -1 for a name that is not registered.
int StringToTag(const char* name);
// -1 for a name that is not registered.
int NameToLayer(const char* name);
// The layer's name for 0..31; any other number logs "Layer index out of bounds" and gives "".
const EngineString& LayerToName(uint32_t layer);

// The first registration of a name or number stays; a repeat is logged.
void RegisterDefaultTag(uint32_t tag, const char* name);
// layer 0..31; a slot that already has a name keeps it and the repeat is logged.
void RegisterDefaultLayer(uint32_t layer, const char* name);
// Empties the tables (and the context's TagManager's sorting layers, leaving one "Default"), then
// registers the built-in tags and layers.
void ResetDefaultTagsAndLayers();

// Sorting layers of the context's TagManager; each gives the empty value without one.
// Name at position value + default index, "" outside the array.
EngineString GetSortingLayerNameFromValue(int value);
// User ID at position value + default index, 0 outside the array.
uint32_t GetSortingLayerUserIDFromValue(int value);
// Unique ID of the first entry with that user ID, else 0.
uint32_t GetSortingLayerUniqueIDFromUserID(uint32_t userID);
// 0 for an empty name, else the value of the first entry with exactly that name, else 0.
int GetSortingLayerValueFromName(const char* name);

// An array of structured elements cannot be taken from a resource image: when the reader has one
// pending, the array's (count, offset) placeholder is read, the request is cleared and the array keeps its
// contents.
template <class TransferFunction, class Array>
void TransferArrayOutsideResourceImage(TransferFunction& transfer, Array& array, const char* name,
                                       TransferMetaFlags flags)
{
    if constexpr (TransferFunction::IsReading())
    {
        if (transfer.GetCachedReader().HasPendingResourceImage())
        {
            int32_t count = 0;
            transfer.ReadResourceImageArray(count, 1);
            return;
        }
    }
    transfer.Transfer(array, name, flags);
}

// A list of strings: "vector" → "Array" → "data" of type "string"; int32 count, then each string padded
// to 4 bytes.
template <class TransferFunction>
void TransferStringVector(TransferFunction& transfer, StringVector& strings, const char* name,
                          TransferMetaFlags flags)
{
    TransferArrayOutsideResourceImage(transfer, strings, name, flags);
}

// Creates and frees the process-wide tables (registered as a static start-up pair; tests call them).
void InitializeTagTables();
void CleanupTagTables();
