#pragma once
// System.Collections.Hashtable: the untyped table (object keys and values)
// with entry enumeration, over the generic Dictionary.

#include "Platform/Vantor/CoreLibrary/Collections.h"

namespace vantor
{
struct DictionaryEntry
{
    VANTOR_DECLARE_CLASS(DictionaryEntry);
    Ref<Object> _key;
    Ref<Object> _value;
};

struct Hashtable : Object
{
    VANTOR_DECLARE_CLASS(Hashtable);
    Ref<Dictionary<Ref<Object>, Ref<Object>>> _table;

    static Hashtable* New();
    // A null key raises System.ArgumentNullException; Add of a present key
    // raises System.ArgumentException.
    void Add(Object* key, Object* value);
    void Set(Object* key, Object* value);
    // Null when the key is absent.
    Object* Get(Object* key);
    bool ContainsKey(Object* key);
    void Remove(Object* key);
    int32_t Count();
};

// Walks the entries in insertion order (removed slots are reused); a change
// to the table after the walk started raises
// System.InvalidOperationException at the next step.
struct HashtableEnumerator : Object
{
    VANTOR_DECLARE_CLASS(HashtableEnumerator);
    Ref<Hashtable> _hashtable;
    int32_t _index; // next entry slot to look at
    int32_t _version;
    int32_t _current; // slot of the current entry, -1 before the first and after the last
};

struct IDictionaryEnumerator : Object
{
    VANTOR_DECLARE_CLASS(IDictionaryEnumerator);
};

HashtableEnumerator* HashtableGetEnumerator(Hashtable* table);
bool HashtableEnumeratorMoveNext(HashtableEnumerator* e);
DictionaryEntry HashtableEnumeratorGetEntry(HashtableEnumerator* e);
} // namespace vantor
