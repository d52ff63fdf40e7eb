#pragma once
// Former names of stored fields, per class: (class name, current field name) -> former names. Kept for
// readers that match fields by name; the table is filled at start-up.
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "Runtime/Foundation/Memory/MemoryManager.h"

class FieldNameConversionTable
{
public:
    struct TextLess
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    struct KeyLess
    {
        bool operator()(const std::pair<const char*, const char*>& a,
                        const std::pair<const char*, const char*>& b) const
        {
            int byClass = std::strcmp(a.first, b.first);
            return byClass != 0 ? byClass < 0 : std::strcmp(a.second, b.second) < 0;
        }
    };
    using FormerNames = std::set<const char*, TextLess, StlAllocator<const char*, kMemSerialization>>;

    // copyStrings false: the table keeps the callers' texts, which must outlive it.
    explicit FieldNameConversionTable(bool copyStrings) : m_CopyStrings(copyStrings) {}
    ~FieldNameConversionTable();
    FieldNameConversionTable(const FieldNameConversionTable&) = delete;
    FieldNameConversionTable& operator=(const FieldNameConversionTable&) = delete;

    void Add(const char* className, const char* formerName, const char* currentName);
    // Null when the field has no former names.
    const FormerNames* Find(const char* className, const char* currentName) const;
    size_t GetFieldCount() const { return m_Table.size(); }

private:
    using Key = std::pair<const char*, const char*>;
    std::map<Key, FormerNames, KeyLess, StlAllocator<std::pair<const Key, FormerNames>, kMemSerialization>>
        m_Table;
    bool m_CopyStrings;
};

// The engine's table: made (and filled with the engine's conversions) by a start-up callback and freed
// at shutdown; null outside that span.
FieldNameConversionTable* GetFieldNameConversionTable();
void CreateFieldNameConversionTable();
void DestroyFieldNameConversionTable();

// Adds to the engine's table; nothing without one.
void RegisterFieldNameConversion(const char* className, const char* formerName, const char* currentName);
