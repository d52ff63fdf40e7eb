/*
 * Provides an untyped hash table by forwarding to a generic Dictionary of object references, and
 * walks its entries for enumeration. The enumerator reads the dictionary's slot arrays directly,
 * so it depends on how that class marks free slots and counts changes. It keeps a reference to the
 * table, the version seen at the start, the next slot and the current slot. The functions with a
 * Method parameter are thin entry points for the class tables at the end.
 */
#include "Platform/Vantor/CoreLibrary/Hashtable.h"

#include "Platform/Vantor/VantorException.h"

namespace vantor
{
namespace
{
using Table = Dictionary<Ref<Object>, Ref<Object>>;

// The dictionary is made on first use, by reads as well as writes. Go through this function and
// not the field, which is null in a new table.
Table* TableOf(Hashtable* h)
{
    if (!h->_table)
        h->_table = Table::New();
    return h->_table.ptr;
}
} // namespace

Hashtable* Hashtable::New()
{
    // The qualified name is needed: inside this class a plain New would find Hashtable::New
    // itself.
    return vantor::New<Hashtable>();
}

void Hashtable::Add(Object* key, Object* value)
{
    Table::Add(TableOf(this), key, value, nullptr);
}

void Hashtable::Set(Object* key, Object* value)
{
    Table::set_Item(TableOf(this), key, value, nullptr);
}

// A key stored with a null value gives the same answer as an absent key; ContainsKey tells them
// apart.
Object* Hashtable::Get(Object* key)
{
    Ref<Object> value;
    Table::TryGetValue(TableOf(this), key, &value, nullptr);
    return value.ptr;
}

bool Hashtable::ContainsKey(Object* key)
{
    return Table::ContainsKey(TableOf(this), key, nullptr);
}

// Nothing is returned, so the caller does not learn whether the key was there.
void Hashtable::Remove(Object* key)
{
    Table::Remove(TableOf(this), key, nullptr);
}

int32_t Hashtable::Count()
{
    return Table::get_Count(TableOf(this), nullptr);
}

// _index is not set here, so the walk relies on a new object starting with 0. _current needs its
// explicit -1 because 0 is a valid slot.
HashtableEnumerator* HashtableGetEnumerator(Hashtable* table)
{
    Ref<Hashtable> h(table);
    HashtableEnumerator* e = New<HashtableEnumerator>();
    e->_hashtable = h;
    e->_version = TableOf(h.ptr)->_version;
    e->_current = -1;
    return e;
}

namespace
{
// MoveNext and Reset call this before changing the position, so a refused step leaves the
// enumerator where it was.
void CheckVersion(HashtableEnumerator* e)
{
    if (TableOf(e->_hashtable.ptr)->_version != e->_version)
        RaiseByClass(ClassOf<InvalidOperationException>(),
                     "Collection was modified; enumeration operation may not execute.");
}

// The value -1 stands for both ends of the walk, which is why one message covers both.
void CheckCurrent(HashtableEnumerator* e)
{
    if (e->_current < 0)
        RaiseByClass(ClassOf<InvalidOperationException>(),
                     "Enumeration has either not started or has already finished.");
}
} // namespace

bool HashtableEnumeratorMoveNext(HashtableEnumerator* self)
{
    Ref<HashtableEnumerator> e(self);
    CheckVersion(e.ptr);
    Table* t = TableOf(e->_hashtable.ptr);
    // _count covers removed slots too, and a negative hash marks a slot without an entry. With
    // slots 0 to 2 and slot 1 removed, the first call stops at 0, the second passes over 1 and
    // stops at 2, and the third returns false.
    while (e->_index < t->_count)
    {
        const int32_t slot = e->_index++;
        if (t->_hashes->Elements()[slot] >= 0)
        {
            e->_current = slot;
            return true;
        }
    }
    // _index stays at the end, so further calls on an unchanged table return false again.
    e->_current = -1;
    return false;
}

DictionaryEntry HashtableEnumeratorGetEntry(HashtableEnumerator* self)
{
    Ref<HashtableEnumerator> e(self);
    CheckCurrent(e.ptr);
    Table* t = TableOf(e->_hashtable.ptr);
    return {t->_keys->Elements()[e->_current], t->_values->Elements()[e->_current]};
}

namespace
{
// Nothing to set up, since TableOf creates the dictionary when it is first needed.
void Hashtable_ctor(Hashtable*, const Method*) {}
void Hashtable_Add(Hashtable* self, Object* key, Object* value, const Method*)
{
    Ref<Hashtable>(self)->Add(key, value);
}
void Hashtable_set_Item(Hashtable* self, Object* key, Object* value, const Method*)
{
    Ref<Hashtable>(self)->Set(key, value);
}
Ref<Object> Hashtable_get_Item(Hashtable* self, Object* key, const Method*)
{
    return Ref<Hashtable>(self)->Get(key);
}
bool Hashtable_ContainsKey(Hashtable* self, Object* key, const Method*)
{
    return Ref<Hashtable>(self)->ContainsKey(key);
}
void Hashtable_Remove(Hashtable* self, Object* key, const Method*)
{
    Ref<Hashtable>(self)->Remove(key);
}
int32_t Hashtable_get_Count(Hashtable* self, const Method*)
{
    return Ref<Hashtable>(self)->Count();
}
void Hashtable_Clear(Hashtable* self, const Method*)
{
    Table::Clear(TableOf(Ref<Hashtable>(self).ptr), nullptr);
}
Ref<HashtableEnumerator> Hashtable_GetEnumerator(Hashtable* self, const Method*)
{
    return HashtableGetEnumerator(self);
}
bool Enumerator_MoveNext(HashtableEnumerator* self, const Method*)
{
    return HashtableEnumeratorMoveNext(self);
}
Ref<Object> Enumerator_get_Current(HashtableEnumerator* self, const Method*)
{
    // Current is typed as a plain object, so the entry struct has to be boxed; get_Entry returns
    // the same entry as a value.
    return Box(HashtableEnumeratorGetEntry(self));
}
DictionaryEntry Enumerator_get_Entry(HashtableEnumerator* self, const Method*)
{
    return HashtableEnumeratorGetEntry(self);
}
Ref<Object> Enumerator_get_Key(HashtableEnumerator* self, const Method*)
{
    return HashtableEnumeratorGetEntry(self)._key;
}
Ref<Object> Enumerator_get_Value(HashtableEnumerator* self, const Method*)
{
    return HashtableEnumeratorGetEntry(self)._value;
}
// After a change to the table this raises too, so a new walk then needs a new enumerator. Both
// fields go back together: with _index alone, the old entry would still count as current.
void Enumerator_Reset(HashtableEnumerator* self, const Method*)
{
    Ref<HashtableEnumerator> e(self);
    CheckVersion(e.ptr);
    e->_index = 0;
    e->_current = -1;
}
Ref<Object> DictionaryEntry_get_Key(DictionaryEntry* self, const Method*)
{
    return self->_key;
}
Ref<Object> DictionaryEntry_get_Value(DictionaryEntry* self, const Method*)
{
    return self->_value;
}
} // namespace

// The names in these tables are the ones managed code sees; get_Item and set_Item are the two
// halves of the indexer.
VANTOR_CLASS_BEGIN(DictionaryEntry, "System.Collections", "DictionaryEntry", ValueType,
                   kTypePublic | kTypeSerializable)
VANTOR_FIELD(_key, kFieldPrivate)
VANTOR_FIELD(_value, kFieldPrivate)
VANTOR_METHOD("get_Key", &DictionaryEntry_get_Key)
VANTOR_METHOD("get_Value", &DictionaryEntry_get_Value)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(IDictionaryEnumerator, "System.Collections", "IDictionaryEnumerator", Object,
                   kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_ABSTRACT_METHOD("get_Key", Ref<Object> (*)(IDictionaryEnumerator*, const Method*))
VANTOR_ABSTRACT_METHOD("get_Value", Ref<Object> (*)(IDictionaryEnumerator*, const Method*))
VANTOR_ABSTRACT_METHOD("get_Entry", DictionaryEntry (*)(IDictionaryEnumerator*, const Method*))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Hashtable, "System.Collections", "Hashtable", Object, kTypePublic | kTypeSerializable)
VANTOR_FIELD(_table, kFieldPrivate)
VANTOR_METHOD(".ctor", &Hashtable_ctor)
VANTOR_VIRTUAL_METHOD("Add", &Hashtable_Add)
VANTOR_VIRTUAL_METHOD("set_Item", &Hashtable_set_Item)
VANTOR_VIRTUAL_METHOD("get_Item", &Hashtable_get_Item)
VANTOR_VIRTUAL_METHOD("ContainsKey", &Hashtable_ContainsKey)
VANTOR_VIRTUAL_METHOD("Remove", &Hashtable_Remove)
VANTOR_VIRTUAL_METHOD("get_Count", &Hashtable_get_Count)
VANTOR_VIRTUAL_METHOD("Clear", &Hashtable_Clear)
VANTOR_VIRTUAL_METHOD("GetEnumerator", &Hashtable_GetEnumerator)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(HashtableEnumerator, "System.Collections", "HashtableEnumerator", Object, kTypeSealed)
VANTOR_INTERFACE(IEnumerator)
VANTOR_INTERFACE(IDictionaryEnumerator)
VANTOR_FIELD(_hashtable, kFieldPrivate)
VANTOR_FIELD(_index, kFieldPrivate)
VANTOR_FIELD(_version, kFieldPrivate)
VANTOR_FIELD(_current, kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &Enumerator_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &Enumerator_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &Enumerator_Reset)
VANTOR_VIRTUAL_METHOD("get_Key", &Enumerator_get_Key)
VANTOR_VIRTUAL_METHOD("get_Value", &Enumerator_get_Value)
VANTOR_VIRTUAL_METHOD("get_Entry", &Enumerator_get_Entry)
VANTOR_CLASS_END()
} // namespace vantor
