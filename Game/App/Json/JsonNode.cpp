/*
 * Implements a mutable JSON tree whose nodes are arrays, objects, text-backed values or
 * placeholders for entries that do not exist yet. The free functions in the unnamed namespace hold
 * the behaviour, the class records near the end bind them to method names, and the JsonNode
 * members dispatch through those records, so a call reaches the override of the node's own class.
 * JsonNode supplies mostly inert defaults that the subclasses replace. Looking up a missing entry
 * yields a placeholder that remembers its parent and key; a later write or conversion creates the
 * real node and attaches it up the chain. Objects keep parallel key and value arrays plus a hash
 * index once they grow.
 */
#include "Game/App/Json/JsonNode.h"

#include <cstring>

#include "Game/App/Json/JsonTexts.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::ArrayOf;
using vantor::BinaryWriter;
using vantor::kFieldPrivate;
using vantor::kTypePublic;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
// Members searched in a row up to this count; beyond it through the index.
constexpr int32_t kObjectLinearLimit = 8;

using Children = ArrayOf<Ref<JsonNode>>;

// Returns the same array while it is big enough, otherwise a larger copy, so the caller must store
// the result back. `items` may be null, which counts as capacity 0. Only the first `count` slots
// are copied.
Children* GrowChildren(Children* items, int32_t count, int32_t needed)
{
    const int32_t capacity = items ? items->Count() : 0;
    if (needed <= capacity)
        return items;
    // Doubling keeps repeated appends cheap: one at a time, the capacity goes 2, 4, 8, 16. The
    // check against `needed` covers a request that doubling alone would not meet.
    int32_t grown = capacity == 0 ? 2 : capacity * 2;
    if (grown < needed)
        grown = needed;
    Children* bigger = Children::New(grown);
    // A count of 0 skips the copy, which matters when `items` is null and has no elements to read.
    if (count)
        std::memcpy(static_cast<void*>(bigger->Elements()), items->Elements(), sizeof(Ref<JsonNode>) * size_t(count));
    return bigger;
}

// Makes a key for members added to an object without a name. A fresh GUID text keeps such members
// from replacing one another in Store, which overwrites on an equal key.
ManagedString* NewKey()
{
    return vantor::Guid::NewGuid().ToString();
}

// The unsigned result lets Find, Store and RebuildIndex mask it straight into a slot number. All
// three must use this same hash, or stored keys would not be found again.
uint32_t KeyHash(const ManagedString* key)
{
    return static_cast<uint32_t>(vantor::StringHash(key));
}

// JsonNode: the defaults.
void JsonNode_ctor(JsonNode*, const Method*) {}
bool JsonNode_EqualsObject(JsonNode* self, vantor::Object* other, const Method*)
{
    return self == other;
}
// Hashes by identity, to match the reference comparison in JsonNode_EqualsObject. The low four
// address bits are dropped and the upper half is folded into the lower, so address 0x7F0012345680
// becomes 0x7F001234568, and 0x01234568 ^ 0x7F0 gives 0x01234298. The result depends on the object
// staying at its address.
int32_t JsonNode_GetHashCode(JsonNode* self, const Method*)
{
    const uint64_t v = reinterpret_cast<uintptr_t>(self) >> 4;
    return static_cast<int32_t>(static_cast<uint32_t>(v ^ (v >> 32)));
}
Ref<ManagedString> JsonNode_ToString(JsonNode* self, const Method*)
{
    return JsonWriteText(self, false, nullptr);
}
// The defaults of the container operations do nothing or return null, zero or an empty array. A
// JsonValue keeps them, so adding to or indexing a plain value is silently ignored instead of
// raising.
void JsonNode_Add(JsonNode*, ManagedString*, JsonNode*, const Method*) {}
Ref<JsonNode> JsonNode_GetAt(JsonNode*, int32_t, const Method*)
{
    return nullptr;
}
void JsonNode_SetAt(JsonNode*, int32_t, JsonNode*, const Method*) {}
Ref<JsonNode> JsonNode_Get(JsonNode*, ManagedString*, const Method*)
{
    return nullptr;
}
void JsonNode_Set(JsonNode*, ManagedString*, JsonNode*, const Method*) {}
Ref<ManagedString> JsonNode_GetValue(JsonNode*, const Method*)
{
    // A node without text of its own, such as an array or object, reads as the empty string rather
    // than null, so the conversions below have a string to parse.
    return vantor::StringEmpty();
}
void JsonNode_SetValue(JsonNode*, ManagedString*, const Method*) {}
int32_t JsonNode_GetCount(JsonNode*, const Method*)
{
    return 0;
}
void JsonNode_Append(JsonNode* self, JsonNode* node, const Method*)
{
    // Goes through the virtual Add, so the node type decides what an unnamed child means: an array
    // ignores the key and appends, an object makes up a fresh key, a plain value does nothing.
    Ref<JsonNode>(self)->Add(vantor::StringEmpty(), node);
}
Ref<JsonNode> JsonNode_RemoveKey(JsonNode*, ManagedString*, const Method*)
{
    return nullptr;
}
Ref<JsonNode> JsonNode_RemoveAt(JsonNode*, int32_t, const Method*)
{
    return nullptr;
}
Ref<JsonNode> JsonNode_RemoveNode(JsonNode*, JsonNode* node, const Method*)
{
    // Hands the argument back without removing anything, so the return value does not tell whether
    // the node was a child.
    return node;
}
Ref<Children> JsonNode_GetChildren(JsonNode*, const Method*)
{
    // An empty array instead of null lets callers loop over the children of any node without a
    // check.
    return Children::New(0);
}
Ref<ManagedString> JsonNode_ToIndentedString(JsonNode* self, ManagedString* prefix, const Method*)
{
    return JsonWriteText(self, true, prefix);
}
// The numeric getters parse the text from the virtual GetValue on each call; no number is cached.
// The matching setters format the number and pass it to the virtual SetValue, so on an array or
// object, which keep the default SetValue, they change nothing.
int32_t JsonNode_GetAsInt(JsonNode* self, const Method*)
{
    int32_t value;
    vantor::TryParseInt32(Ref<JsonNode>(self)->GetValue(), value);
    return value;
}
void JsonNode_SetAsInt(JsonNode* self, int32_t value, const Method*)
{
    Ref<JsonNode>(self)->SetValue(vantor::FormatInt64(value, nullptr));
}
float JsonNode_GetAsFloat(JsonNode* self, const Method*)
{
    float value;
    vantor::TryParseSingle(Ref<JsonNode>(self)->GetValue(), value);
    return value;
}
void JsonNode_SetAsFloat(JsonNode* self, float value, const Method*)
{
    Ref<JsonNode>(self)->SetValue(vantor::FormatSingle(value, nullptr));
}
double JsonNode_GetAsDouble(JsonNode* self, const Method*)
{
    double value;
    vantor::TryParseDouble(Ref<JsonNode>(self)->GetValue(), value);
    return value;
}
void JsonNode_SetAsDouble(JsonNode* self, double value, const Method*)
{
    Ref<JsonNode>(self)->SetValue(vantor::FormatDouble(value, nullptr));
}
// Text that parses as a boolean gives that boolean. Anything else counts as true when it is not
// empty, so "abc" with length 3 gives true and an empty text gives false. Arrays and objects have
// an empty value and so read as false.
bool JsonNode_GetAsBool(JsonNode* self, const Method*)
{
    ManagedString* text = Ref<JsonNode>(self)->GetValue();
    bool value;
    if (vantor::TryParseBoolean(text, value))
        return value;
    return vantor::StringLength(text) > 0;
}
void JsonNode_SetAsBool(JsonNode* self, bool value, const Method*)
{
    Ref<JsonNode>(self)->SetValue(vantor::StringNew(value ? vantor::kTrueWord : vantor::kFalseWord));
}
// The base conversions only test the type of the existing node and create nothing. JsonPlaceholder
// overrides both to build a new container and attach it.
Ref<JsonArray> JsonNode_AsArray(JsonNode* self, const Method*)
{
    return vantor::As<JsonArray>(self);
}
Ref<JsonObject> JsonNode_AsObject(JsonNode* self, const Method*)
{
    return vantor::As<JsonObject>(self);
}
// Writes nothing by default. Arrays, objects and values override it; a placeholder does not, so it
// leaves no bytes in the stream.
void JsonNode_WriteBinaryNode(JsonNode*, BinaryWriter*, const Method*) {}

// JsonArray
void JsonArray_Add(JsonArray* self, ManagedString*, JsonNode* node, const Method*)
{
    // An array has no names, so the key is dropped and the node goes to the end.
    Ref<JsonArray>(self)->AppendChild(node);
}
Ref<JsonNode> JsonArray_GetAt(JsonArray* self, int32_t index, const Method*)
{
    Ref<JsonArray> array(self);
    // Out of range, negative indexes included, the caller gets a placeholder instead of null. Its
    // null key makes a later write append to this array, whatever index was asked for.
    if (index < 0 || index >= array->_count)
        return JsonPlaceholder::New(array.ptr, nullptr);
    return array->At(index);
}
// Replaces an existing element, or appends when the index is outside the range. With three
// elements, index 1 overwrites the second, while 3, 10 and -1 all append at position 3; no gap is
// ever filled with empty elements.
void JsonArray_SetAt(JsonArray* self, int32_t index, JsonNode* node, const Method*)
{
    Ref<JsonArray> array(self);
    if (index < 0 || index >= array->_count)
        array->AppendChild(node);
    else
        array->_items->Elements()[index] = node;
}
Ref<JsonNode> JsonArray_Get(JsonArray* self, ManagedString*, const Method*)
{
    // A text key can never match in an array, so each lookup by key gives a placeholder that
    // appends when written to.
    return JsonPlaceholder::New(Ref<JsonArray>(self).ptr, nullptr);
}
void JsonArray_Set(JsonArray* self, ManagedString*, JsonNode* node, const Method*)
{
    Ref<JsonArray>(self)->AppendChild(node);
}
int32_t JsonArray_GetCount(JsonArray* self, const Method*)
{
    return Ref<JsonArray>(self)->_count;
}
Ref<JsonNode> JsonArray_RemoveAt(JsonArray* self, int32_t index, const Method*)
{
    Ref<JsonArray> array(self);
    if (index < 0 || index >= array->_count)
        return nullptr;
    Ref<JsonNode>* items = array->_items->Elements();
    // Taken before the shift, which overwrites this slot with the next element.
    JsonNode* removed = items[index].ptr;
    // Closes the gap so the order is kept and elements 0 to _count - 1 stay contiguous. Removing
    // index 1 of 4 moves 2 to 1 and 3 to 2, then clears slot 3 and leaves a count of 3.
    for (int32_t i = index; i + 1 < array->_count; ++i)
        items[i] = items[i + 1];
    // Clearing the vacated slot keeps the array from holding on to a node that is no longer part
    // of it.
    items[--array->_count] = nullptr;
    return removed;
}
// Compares by reference and removes only the first match, so a node appended twice stays in once.
// It returns the argument whether or not it was found, unlike the object version, which returns
// null for a miss.
Ref<JsonNode> JsonArray_RemoveNode(JsonArray* self, JsonNode* node, const Method*)
{
    Ref<JsonArray> array(self);
    for (int32_t i = 0; i < array->_count; ++i)
        if (array->At(i) == node)
        {
            JsonArray_RemoveAt(array.ptr, i, nullptr);
            break;
        }
    return node;
}
// Returns a snapshot: adding or removing children afterwards does not change it, which makes it
// fit for loops that modify the array. The child nodes themselves are shared, not cloned.
Ref<Children> JsonArray_GetChildren(JsonArray* self, const Method*)
{
    Ref<JsonArray> array(self);
    Children* copy = Children::New(array->_count);
    // _items is null until the first append, so an empty array must not reach the copy. The size
    // uses _count because the backing array may have spare slots.
    if (array->_count)
        std::memcpy(static_cast<void*>(copy->Elements()), array->_items->Elements(),
                    sizeof(Ref<JsonNode>) * size_t(array->_count));
    return copy;
}
void JsonArray_WriteBinaryNode(JsonArray* self, BinaryWriter* writer, const Method*)
{
    JsonWriteBinaryTree(Ref<JsonArray>(self).ptr, writer);
}

// JsonObject
void JsonObject_Add(JsonObject* self, ManagedString* key, JsonNode* node, const Method*)
{
    Ref<JsonObject> object(self);
    object->Store(vantor::StringLength(key) == 0 ? NewKey() : key, node);
}
// Position means insertion order, as shifted by removals. Out of range gives null here, not a
// placeholder as in an array, because a position carries no key under which a new member could be
// stored.
Ref<JsonNode> JsonObject_GetAt(JsonObject* self, int32_t index, const Method*)
{
    Ref<JsonObject> object(self);
    if (index < 0 || index >= object->_count)
        return nullptr;
    return object->ValueAt(index);
}
void JsonObject_SetAt(JsonObject* self, int32_t index, JsonNode* node, const Method*)
{
    Ref<JsonObject> object(self);
    // Only the value changes. The key and its position stay the same, so the index needs no
    // update; an index out of range is ignored.
    if (index >= 0 && index < object->_count)
        object->_values->Elements()[index] = node;
}
// A missing key yields a placeholder bound to this object and key; the object itself is untouched
// until something is written through it. A null key raises in Find.
Ref<JsonNode> JsonObject_Get(JsonObject* self, ManagedString* key, const Method*)
{
    Ref<JsonObject> object(self);
    const int32_t found = object->Find(key);
    if (found < 0)
        return JsonPlaceholder::New(object.ptr, key);
    return object->ValueAt(found);
}
void JsonObject_Set(JsonObject* self, ManagedString* key, JsonNode* node, const Method*)
{
    // Unlike Add, this stores the key exactly as given and generates none, so a null key raises in
    // Find.
    Ref<JsonObject>(self)->Store(key, node);
}
int32_t JsonObject_GetCount(JsonObject* self, const Method*)
{
    return Ref<JsonObject>(self)->_count;
}
Ref<JsonNode> JsonObject_RemoveKey(JsonObject* self, ManagedString* key, const Method*)
{
    Ref<JsonObject> object(self);
    const int32_t found = object->Find(key);
    if (found < 0)
        return nullptr;
    // Read before RemoveMemberAt, which shifts the next member into this position.
    JsonNode* removed = object->ValueAt(found);
    object->RemoveMemberAt(found);
    return removed;
}
Ref<JsonNode> JsonObject_RemoveAt(JsonObject* self, int32_t index, const Method*)
{
    Ref<JsonObject> object(self);
    if (index < 0 || index >= object->_count)
        return nullptr;
    JsonNode* removed = object->ValueAt(index);
    object->RemoveMemberAt(index);
    return removed;
}
// Searches values by reference, so the cost grows with the member count even when the key index
// exists. Only the first match goes; a node stored under two keys remains under the later one.
Ref<JsonNode> JsonObject_RemoveNode(JsonObject* self, JsonNode* node, const Method*)
{
    Ref<JsonObject> object(self);
    for (int32_t i = 0; i < object->_count; ++i)
        if (object->ValueAt(i) == node)
        {
            object->RemoveMemberAt(i);
            return node;
        }
    return nullptr;
}
// Copies the values in member order, without their keys; position i here matches GetKeyAt(i) until
// the object changes. The zero check is needed because _values stays null until the first Store.
Ref<Children> JsonObject_GetChildren(JsonObject* self, const Method*)
{
    Ref<JsonObject> object(self);
    Children* copy = Children::New(object->_count);
    if (object->_count)
        std::memcpy(static_cast<void*>(copy->Elements()), object->_values->Elements(),
                    sizeof(Ref<JsonNode>) * size_t(object->_count));
    return copy;
}
Ref<ManagedString> JsonObject_GetKeyAt(JsonObject* self, int32_t index, const Method*)
{
    Ref<JsonObject> object(self);
    // Raises where GetAt would return null, so callers must keep the index below GetCount.
    if (index < 0 || index >= object->_count)
        vantor::RaiseArgumentOutOfRangeException("Index was out of range.\nParameter name: index");
    return object->KeyAt(index);
}
void JsonObject_WriteBinaryNode(JsonObject* self, BinaryWriter* writer, const Method*)
{
    JsonWriteBinaryTree(Ref<JsonObject>(self).ptr, writer);
}

// JsonValue
void JsonValue_ctorText(JsonValue* self, ManagedString* text, const Method*)
{
    Ref<JsonValue>(self)->_value = text;
}
void JsonValue_ctorInt(JsonValue* self, int32_t value, const Method*)
{
    // The typed constructors go through the virtual setters, which format the number or boolean
    // and end in JsonValue_SetValue. A value therefore holds text only, whatever type it was made
    // from.
    Ref<JsonValue>(self)->SetAsInt(value);
}
void JsonValue_ctorFloat(JsonValue* self, float value, const Method*)
{
    Ref<JsonValue>(self)->SetAsFloat(value);
}
void JsonValue_ctorDouble(JsonValue* self, double value, const Method*)
{
    Ref<JsonValue>(self)->SetAsDouble(value);
}
void JsonValue_ctorBool(JsonValue* self, bool value, const Method*)
{
    Ref<JsonValue>(self)->SetAsBool(value);
}
Ref<ManagedString> JsonValue_GetValue(JsonValue* self, const Method*)
{
    return Ref<JsonValue>(self)->_value;
}
void JsonValue_SetValue(JsonValue* self, ManagedString* text, const Method*)
{
    Ref<JsonValue>(self)->_value = text;
}
void JsonValue_WriteBinaryNode(JsonValue* self, BinaryWriter* writer, const Method*)
{
    JsonWriteBinaryTree(Ref<JsonValue>(self).ptr, writer);
}

// JsonPlaceholder: writes and conversions attach what they make to the parent.
bool JsonPlaceholder_EqualsObject(JsonPlaceholder* self, vantor::Object* other, const Method*)
{
    return other == nullptr || self == other;
}
// Writing a named child to a missing entry shows that the entry must be an object, so one is
// created, filled and then attached. Filling comes first, so the parent receives a complete node.
void JsonPlaceholder_Add(JsonPlaceholder* self, ManagedString* key, JsonNode* node, const Method*)
{
    Ref<JsonPlaceholder> placeholder(self);
    JsonObject* object = JsonObject::New();
    object->Add(key, node);
    placeholder->Attach(object);
}
Ref<JsonNode> JsonPlaceholder_GetAt(JsonPlaceholder* self, int32_t, const Method*)
{
    // Chains placeholders: the new one has this one as its parent and no key. A write to it calls
    // Append here, which builds an array and passes it further up. The index is ignored.
    return JsonPlaceholder::New(Ref<JsonPlaceholder>(self).ptr, nullptr);
}
// Indexed writes turn the missing entry into an array. The index plays no part: writing at 5 still
// gives an array of one element.
void JsonPlaceholder_SetAt(JsonPlaceholder* self, int32_t, JsonNode* node, const Method*)
{
    Ref<JsonPlaceholder> placeholder(self);
    JsonArray* array = JsonArray::New();
    array->AppendChild(node);
    placeholder->Attach(array);
}
// Lets a path be followed through several missing levels. Say root is an object without "a":
// Get("a") gives P1 on root, and P1's Get("b") gives P2 on P1. Setting 5 as an int on P2 attaches
// the value to P1 by Add("b"), P1 builds an object around it, and attaches that to root as "a".
Ref<JsonNode> JsonPlaceholder_Get(JsonPlaceholder* self, ManagedString* key, const Method*)
{
    return JsonPlaceholder::New(Ref<JsonPlaceholder>(self).ptr, key);
}
void JsonPlaceholder_Set(JsonPlaceholder* self, ManagedString* key, JsonNode* node, const Method*)
{
    Ref<JsonPlaceholder> placeholder(self);
    JsonObject* object = JsonObject::New();
    object->Set(key, node);
    placeholder->Attach(object);
}
void JsonPlaceholder_Append(JsonPlaceholder* self, JsonNode* node, const Method* method)
{
    // The override is needed because the default Append calls Add, which would make an object here
    // instead of an array. The 0 is only filler for the unused index.
    JsonPlaceholder_SetAt(self, 0, node, method);
}
Ref<ManagedString> JsonPlaceholder_ToIndentedString(JsonPlaceholder*, ManagedString*, const Method*)
{
    return vantor::StringEmpty();
}
// Reading a missing entry as a number or boolean also writes to the tree: a zero or false value is
// attached to the parent, so the entry exists afterwards. Code that must not change the document
// should compare with null first.
int32_t JsonPlaceholder_GetAsInt(JsonPlaceholder* self, const Method*)
{
    Ref<JsonPlaceholder>(self)->Attach(JsonValue::FromInt(0));
    return 0;
}
void JsonPlaceholder_SetAsInt(JsonPlaceholder* self, int32_t value, const Method*)
{
    Ref<JsonPlaceholder>(self)->Attach(JsonValue::FromInt(value));
}
float JsonPlaceholder_GetAsFloat(JsonPlaceholder* self, const Method*)
{
    Ref<JsonPlaceholder>(self)->Attach(JsonValue::FromFloat(0.0f));
    return 0.0f;
}
void JsonPlaceholder_SetAsFloat(JsonPlaceholder* self, float value, const Method*)
{
    Ref<JsonPlaceholder>(self)->Attach(JsonValue::FromFloat(value));
}
double JsonPlaceholder_GetAsDouble(JsonPlaceholder* self, const Method*)
{
    Ref<JsonPlaceholder>(self)->Attach(JsonValue::FromDouble(0.0));
    return 0.0;
}
void JsonPlaceholder_SetAsDouble(JsonPlaceholder* self, double value, const Method*)
{
    Ref<JsonPlaceholder>(self)->Attach(JsonValue::FromDouble(value));
}
bool JsonPlaceholder_GetAsBool(JsonPlaceholder* self, const Method*)
{
    Ref<JsonPlaceholder>(self)->Attach(JsonValue::FromBool(false));
    return false;
}
void JsonPlaceholder_SetAsBool(JsonPlaceholder* self, bool value, const Method*)
{
    Ref<JsonPlaceholder>(self)->Attach(JsonValue::FromBool(value));
}
// Asking for a container creates an empty one and attaches it, so what the caller then adds to the
// result lands in the tree. AsObject works the same way.
Ref<JsonArray> JsonPlaceholder_AsArray(JsonPlaceholder* self, const Method*)
{
    JsonArray* array = JsonArray::New();
    Ref<JsonPlaceholder>(self)->Attach(array);
    return array;
}
Ref<JsonObject> JsonPlaceholder_AsObject(JsonPlaceholder* self, const Method*)
{
    JsonObject* object = JsonObject::New();
    Ref<JsonPlaceholder>(self)->Attach(object);
    return object;
}

// The static operations as managed methods.
Ref<JsonNode> JsonNode_Parse(void*, ManagedString* text, const Method*)
{
    // In this group the first parameter of the static shims stands where instance methods take
    // their receiver and is unused. Each shim forwards to the C++ member, so managed and native
    // callers run the same code.
    return JsonNode::Parse(text);
}
Ref<JsonNode> JsonNode_FromString(void*, ManagedString* text, const Method*)
{
    return JsonNode::FromString(text);
}
Ref<ManagedString> JsonNode_ToStringValue(void*, JsonNode* node, const Method*)
{
    return JsonNode::ToStringValue(node);
}
bool JsonNode_op_Equality(void*, JsonNode* a, JsonNode* b, const Method*)
{
    return JsonNode::Equals(a, b);
}
bool JsonNode_op_Inequality(void*, JsonNode* a, JsonNode* b, const Method*)
{
    return JsonNode::NotEquals(a, b);
}
Ref<ManagedString> JsonNode_Escape(void*, ManagedString* text, const Method*)
{
    return JsonNode::Escape(text);
}
Ref<ManagedString> JsonNode_ToCompactString(JsonNode* self, const Method*)
{
    return Ref<JsonNode>(self)->ToCompactString();
}
void JsonNode_WriteBinary(JsonNode* self, vantor::Stream* stream, const Method*)
{
    Ref<JsonNode>(self)->WriteBinary(stream);
}
void JsonNode_WriteBinaryFile(JsonNode* self, ManagedString* path, const Method*)
{
    Ref<JsonNode>(self)->WriteBinaryFile(path);
}
Ref<ManagedString> JsonNode_ToBase64(JsonNode* self, const Method*)
{
    return Ref<JsonNode>(self)->ToBase64();
}
Ref<JsonNode> JsonNode_ReadBinaryNode(void*, vantor::BinaryReader* reader, const Method*)
{
    return JsonNode::ReadBinaryNode(reader);
}
Ref<JsonNode> JsonNode_ReadBinary(void*, vantor::Stream* stream, const Method*)
{
    return JsonNode::ReadBinary(stream);
}
Ref<JsonNode> JsonNode_ReadBinaryFile(void*, ManagedString* path, const Method*)
{
    return JsonNode::ReadBinaryFile(path);
}
Ref<JsonNode> JsonNode_FromBase64(void*, ManagedString* text, const Method*)
{
    return JsonNode::FromBase64(text);
}
void JsonNode_WriteCompressedBinary(JsonNode* self, vantor::Stream* stream, const Method*)
{
    Ref<JsonNode>(self)->WriteCompressedBinary(stream);
}
void JsonNode_WriteCompressedBinaryFile(JsonNode* self, ManagedString* path, const Method*)
{
    Ref<JsonNode>(self)->WriteCompressedBinaryFile(path);
}
Ref<ManagedString> JsonNode_ToCompressedBase64(JsonNode* self, const Method*)
{
    return Ref<JsonNode>(self)->ToCompressedBase64();
}
Ref<JsonNode> JsonNode_ReadCompressedBinary(void*, vantor::Stream* stream, const Method*)
{
    return JsonNode::ReadCompressedBinary(stream);
}
Ref<JsonNode> JsonNode_ReadCompressedBinaryFile(void*, ManagedString* path, const Method*)
{
    return JsonNode::ReadCompressedBinaryFile(path);
}
Ref<JsonNode> JsonNode_FromCompressedBase64(void*, ManagedString* text, const Method*)
{
    return JsonNode::FromCompressedBase64(text);
}
Ref<JsonNode> Json_Parse(void*, ManagedString* text, const Method*)
{
    return Json::Parse(text);
}
void JsonArray_ctor(JsonArray*, const Method*) {}
void JsonObject_ctor(JsonObject*, const Method*) {}
void JsonPlaceholder_ctor(JsonPlaceholder* self, JsonNode* parent, ManagedString* key, const Method*)
{
    Ref<JsonPlaceholder> placeholder(self);
    placeholder->_parent = parent;
    placeholder->_key = key;
}
void JsonPlaceholder_Attach(JsonPlaceholder* self, JsonNode* node, const Method*)
{
    Ref<JsonPlaceholder>(self)->Attach(node);
}

// Shared by all the compressed reading and writing members below. Being declared noreturn, it lets
// those with a result type end in this call without a return statement.
[[noreturn]] void RaiseCompressed()
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::Exception>(), "%s", jsontexts::kCompressedError);
}
} // namespace

// The slots, called through the class records.
void JsonNode::Add(ManagedString* key, JsonNode* node)
{
    // The base method names the slot and the class of `this` supplies the implementation, so an
    // array runs JsonArray_Add from here. Calling JsonNode_Add directly would skip the overrides.
    vantor::CallVirtual<void>(vantor::MethodOf<&JsonNode_Add>(), this, key, node);
}
JsonNode* JsonNode::GetAt(int32_t index)
{
    return vantor::CallVirtual<Ref<JsonNode>>(vantor::MethodOf<&JsonNode_GetAt>(), this, index).ptr;
}
void JsonNode::SetAt(int32_t index, JsonNode* node)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&JsonNode_SetAt>(), this, index, node);
}
JsonNode* JsonNode::Get(ManagedString* key)
{
    return vantor::CallVirtual<Ref<JsonNode>>(vantor::MethodOf<&JsonNode_Get>(), this, key).ptr;
}
void JsonNode::Set(ManagedString* key, JsonNode* node)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&JsonNode_Set>(), this, key, node);
}
ManagedString* JsonNode::GetValue()
{
    return vantor::CallVirtual<Ref<ManagedString>>(vantor::MethodOf<&JsonNode_GetValue>(), this).ptr;
}
void JsonNode::SetValue(ManagedString* text)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&JsonNode_SetValue>(), this, text);
}
int32_t JsonNode::GetCount()
{
    return vantor::CallVirtual<int32_t>(vantor::MethodOf<&JsonNode_GetCount>(), this);
}
void JsonNode::Append(JsonNode* node)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&JsonNode_Append>(), this, node);
}
JsonNode* JsonNode::RemoveKey(ManagedString* key)
{
    return vantor::CallVirtual<Ref<JsonNode>>(vantor::MethodOf<&JsonNode_RemoveKey>(), this, key).ptr;
}
JsonNode* JsonNode::RemoveAt(int32_t index)
{
    return vantor::CallVirtual<Ref<JsonNode>>(vantor::MethodOf<&JsonNode_RemoveAt>(), this, index).ptr;
}
JsonNode* JsonNode::RemoveNode(JsonNode* node)
{
    return vantor::CallVirtual<Ref<JsonNode>>(vantor::MethodOf<&JsonNode_RemoveNode>(), this, node).ptr;
}
ArrayOf<Ref<JsonNode>>* JsonNode::GetChildren()
{
    return vantor::CallVirtual<Ref<Children>>(vantor::MethodOf<&JsonNode_GetChildren>(), this).ptr;
}
ManagedString* JsonNode::ToIndentedString(ManagedString* prefix)
{
    return vantor::CallVirtual<Ref<ManagedString>>(vantor::MethodOf<&JsonNode_ToIndentedString>(), this, prefix)
        .ptr;
}
int32_t JsonNode::GetAsInt()
{
    return vantor::CallVirtual<int32_t>(vantor::MethodOf<&JsonNode_GetAsInt>(), this);
}
void JsonNode::SetAsInt(int32_t value)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&JsonNode_SetAsInt>(), this, value);
}
float JsonNode::GetAsFloat()
{
    return vantor::CallVirtual<float>(vantor::MethodOf<&JsonNode_GetAsFloat>(), this);
}
void JsonNode::SetAsFloat(float value)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&JsonNode_SetAsFloat>(), this, value);
}
double JsonNode::GetAsDouble()
{
    return vantor::CallVirtual<double>(vantor::MethodOf<&JsonNode_GetAsDouble>(), this);
}
void JsonNode::SetAsDouble(double value)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&JsonNode_SetAsDouble>(), this, value);
}
bool JsonNode::GetAsBool()
{
    return vantor::CallVirtual<bool>(vantor::MethodOf<&JsonNode_GetAsBool>(), this);
}
void JsonNode::SetAsBool(bool value)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&JsonNode_SetAsBool>(), this, value);
}
JsonArray* JsonNode::AsArray()
{
    return vantor::CallVirtual<Ref<JsonArray>>(vantor::MethodOf<&JsonNode_AsArray>(), this).ptr;
}
JsonObject* JsonNode::AsObject()
{
    return vantor::CallVirtual<Ref<JsonObject>>(vantor::MethodOf<&JsonNode_AsObject>(), this).ptr;
}
void JsonNode::WriteBinaryNode(BinaryWriter* writer)
{
    vantor::CallVirtual<void>(vantor::MethodOf<&JsonNode_WriteBinaryNode>(), this, writer);
}

// This is not a slot, so subclasses cannot replace it. It does the same as the default ToString.
ManagedString* JsonNode::ToCompactString()
{
    return JsonWriteText(this, false, nullptr);
}

JsonValue* JsonNode::FromString(ManagedString* text)
{
    return JsonValue::New(text);
}

// A null node and a placeholder both give null, so a missing entry can be told apart from one
// whose text is empty. Other nodes return their value text, which is empty for arrays and objects.
ManagedString* JsonNode::ToStringValue(JsonNode* node)
{
    if (node == nullptr || Equals(node, nullptr))
        return nullptr;
    return node->GetValue();
}

// Backs the == operator: identity, except that a placeholder on the left equals a null on the
// right. The exception looks only at that order; with null on the left the plain pointer
// comparison decides.
bool JsonNode::Equals(JsonNode* a, JsonNode* b)
{
    if (b == nullptr && a != nullptr && a->klass == vantor::ClassOf<JsonPlaceholder>())
        return true;
    return a == b;
}

ManagedString* JsonNode::Escape(ManagedString* text)
{
    if (text == nullptr)
        vantor::RaiseNullReference();
    std::u16string out;
    JsonAppendEscaped(out, text);
    return vantor::StringNewUtf16(out.data(), static_cast<int32_t>(out.size()));
}

void JsonNode::WriteCompressedBinary(vantor::Stream*)
{
    RaiseCompressed();
}
void JsonNode::WriteCompressedBinaryFile(ManagedString*)
{
    RaiseCompressed();
}
ManagedString* JsonNode::ToCompressedBase64()
{
    RaiseCompressed();
}
JsonNode* JsonNode::ReadCompressedBinary(vantor::Stream*)
{
    RaiseCompressed();
}
JsonNode* JsonNode::ReadCompressedBinaryFile(ManagedString*)
{
    RaiseCompressed();
}
JsonNode* JsonNode::FromCompressedBase64(ManagedString*)
{
    RaiseCompressed();
}

JsonArray* JsonArray::New()
{
    return vantor::New<JsonArray>();
}

void JsonArray::AppendChild(JsonNode* node)
{
    // Grows only when every slot is used, or on the first append, when _items is still null. A new
    // array thus allocates nothing until it gets a child.
    if (!_items || _count == _items->Count())
        _items = GrowChildren(_items.ptr, _count, _count + 1);
    _items->Elements()[_count++] = node;
}

JsonObject* JsonObject::New()
{
    return vantor::New<JsonObject>();
}

namespace
{
// Rebuilds the index for `count` members (none while they are few).
void RebuildIndex(JsonObject* object)
{
    if (object->_count <= kObjectLinearLimit)
    {
        // Dropping the index matters as much as building it: Find takes a non-null _index as
        // valid, and one left over from before a removal would point at the wrong members.
        object->_index = nullptr;
        return;
    }
    // The size stays a power of two so that size - 1 works as a bit mask, and at least twice the
    // member count so that free slots remain. Nine members need 18 slots, so 16 doubles to 32;
    // seventeen need 34 and get 64.
    int32_t size = 16;
    while (size < object->_count * 2)
        size *= 2;
    ArrayOf<int32_t>* index = ArrayOf<int32_t>::New(size);
    const uint32_t mask = static_cast<uint32_t>(size - 1);
    for (int32_t i = 0; i < object->_count; ++i)
    {
        uint32_t slot = KeyHash(object->KeyAt(i)) & mask;
        // On a collision, takes the next free slot, wrapping from the last to the first. Find
        // walks the same path, so the two loops must step alike.
        while (index->Elements()[slot] != 0)
            slot = (slot + 1) & mask;
        index->Elements()[slot] = i + 1;
    }
    object->_index = index;
}
} // namespace

// Returns the position of the key in _keys and _values, or -1 when absent; a null key raises.
// Without an index it compares the keys one after another, otherwise it probes the table.
int32_t JsonObject::Find(const ManagedString* key)
{
    if (key == nullptr)
        vantor::RaiseByClass(vantor::ClassOf<vantor::ArgumentNullException>(),
                             "Value cannot be null.\nParameter name: key");
    if (!_index)
    {
        for (int32_t i = 0; i < _count; ++i)
            if (vantor::StringEquals(KeyAt(i), key))
                return i;
        return -1;
    }
    const uint32_t mask = static_cast<uint32_t>(_index->Count() - 1);
    // Starts at the hashed slot and steps on until a match or an empty slot. With 32 slots and a
    // hash of 69, the search starts at 69 & 31 = 5, then tries 6, 7 and so on. There is no other
    // exit, so the table must keep at least one empty slot.
    for (uint32_t slot = KeyHash(key) & mask;; slot = (slot + 1) & mask)
    {
        const int32_t entry = _index->Elements()[slot];
        if (entry == 0)
            return -1;
        // Different keys can share a slot or a probe path, so the text itself must be compared
        // before the position, entry - 1, is returned.
        if (vantor::StringEquals(KeyAt(entry - 1), key))
            return entry - 1;
    }
}

// The one place where members are added. An existing key gets its value replaced and keeps its
// position; a new key goes to the end. Add and Set both end here, which keeps the keys unique as
// Find and the index expect.
void JsonObject::Store(ManagedString* key, JsonNode* node)
{
    // Comes before any change, so a null key raises while the object is still intact.
    const int32_t found = Find(key);
    if (found >= 0)
    {
        _values->Elements()[found] = node;
        return;
    }
    const int32_t capacity = _keys ? _keys->Count() : 0;
    if (_count == capacity)
    {
        // Both arrays grow together, 4, 8, 16 and so on, so the length of _keys also stands for
        // the capacity of _values.
        const int32_t grown = capacity == 0 ? 4 : capacity * 2;
        ArrayOf<Ref<ManagedString>>* keys = ArrayOf<Ref<ManagedString>>::New(grown);
        Children* values = Children::New(grown);
        if (_count)
        {
            std::memcpy(static_cast<void*>(keys->Elements()), _keys->Elements(), sizeof(Ref<ManagedString>) * size_t(_count));
            std::memcpy(static_cast<void*>(values->Elements()), _values->Elements(), sizeof(Ref<JsonNode>) * size_t(_count));
        }
        // Both fields are replaced only after both copies are complete, so the pair never differs
        // in length.
        _keys = keys;
        _values = values;
    }
    _keys->Elements()[_count] = key;
    _values->Elements()[_count] = node;
    ++_count;
    // The ninth member brings the first index, with 32 slots. The sixteenth still fits, since 16 *
    // 2 is not above 32, and is inserted on its own; the seventeenth makes 34 and triggers a
    // rebuild with 64 slots.
    if (_count > kObjectLinearLimit)
    {
        // The index stays at most half full.
        if (!_index || _count * 2 > _index->Count())
            RebuildIndex(this);
        else
        {
            const uint32_t mask = static_cast<uint32_t>(_index->Count() - 1);
            uint32_t slot = KeyHash(key) & mask;
            while (_index->Elements()[slot] != 0)
                slot = (slot + 1) & mask;
            // _count has already been raised, so it equals the new member's position plus one, the
            // form that Find expects.
            _index->Elements()[slot] = _count;
        }
    }
}

// Removes one member and keeps the order of the rest. The caller must pass an index from 0 to
// _count - 1; it is not checked here.
void JsonObject::RemoveMemberAt(int32_t index)
{
    Ref<ManagedString>* keys = _keys->Elements();
    Ref<JsonNode>* values = _values->Elements();
    for (int32_t i = index; i + 1 < _count; ++i)
    {
        keys[i] = keys[i + 1];
        values[i] = values[i + 1];
    }
    --_count;
    // Clears the freed last slot in both arrays, so the removed key and node are not kept
    // referenced.
    keys[_count] = nullptr;
    values[_count] = nullptr;
    // Every member behind the removed one has moved down by one, so their stored positions are out
    // of date. A full rebuild corrects them, and it drops the index when the count falls from 9 to
    // 8. Each removal therefore costs time in proportion to the object's size.
    RebuildIndex(this);
}

JsonValue* JsonValue::New(ManagedString* text)
{
    JsonValue* value = vantor::New<JsonValue>();
    value->_value = text;
    return value;
}

// The factories format directly into text and hand it to New, with the same formatting calls as
// the setters, so a value made here reads like one assigned later.
JsonValue* JsonValue::FromInt(int32_t value)
{
    return New(vantor::FormatInt64(value, nullptr));
}

JsonValue* JsonValue::FromFloat(float value)
{
    return New(vantor::FormatSingle(value, nullptr));
}

JsonValue* JsonValue::FromDouble(double value)
{
    return New(vantor::FormatDouble(value, nullptr));
}

JsonValue* JsonValue::FromBool(bool value)
{
    return New(vantor::StringNew(value ? vantor::kTrueWord : vantor::kFalseWord));
}

JsonPlaceholder* JsonPlaceholder::New(JsonNode* parent, ManagedString* key)
{
    JsonPlaceholder* placeholder = vantor::New<JsonPlaceholder>();
    placeholder->_parent = parent;
    placeholder->_key = key;
    return placeholder;
}

// Puts the real node where the missing entry was looked up. With a key it goes in by name, without
// one it is appended. If the parent is itself a placeholder, its Add or Append builds a container
// and calls Attach in turn, so the chain resolves upwards to the first real node.
void JsonPlaceholder::Attach(JsonNode* node)
{
    Ref<JsonNode> parent = _parent;
    if (_key)
        parent->Add(_key.ptr, node);
    else
        parent->Append(node);
    // The link is dropped once the node is in place, so a placeholder serves for a single
    // attachment. Look the entry up again to reach the node that took its place.
    _parent = nullptr;
}

// The records below tie method names to the functions above. A subclass lists just the slots it
// changes under the same names; the others keep the JsonNode behaviour. A new override must be
// entered here too, or virtual calls will not reach it. op_Implicit shares the function of
// FromString, so text converts to a JsonValue. JsonPlaceholder has no public flag, unlike the
// other classes.
VANTOR_CLASS_BEGIN(JsonNode, "", "JsonNode", vantor::Object, kTypePublic)
VANTOR_METHOD(".ctor", &JsonNode_ctor)
VANTOR_VIRTUAL_METHOD("Equals", &JsonNode_EqualsObject)
VANTOR_VIRTUAL_METHOD("GetHashCode", &JsonNode_GetHashCode)
VANTOR_VIRTUAL_METHOD("ToString", &JsonNode_ToString)
VANTOR_VIRTUAL_METHOD("Add", &JsonNode_Add)
VANTOR_VIRTUAL_METHOD("GetAt", &JsonNode_GetAt)
VANTOR_VIRTUAL_METHOD("SetAt", &JsonNode_SetAt)
VANTOR_VIRTUAL_METHOD("Get", &JsonNode_Get)
VANTOR_VIRTUAL_METHOD("Set", &JsonNode_Set)
VANTOR_VIRTUAL_METHOD("GetValue", &JsonNode_GetValue)
VANTOR_VIRTUAL_METHOD("SetValue", &JsonNode_SetValue)
VANTOR_VIRTUAL_METHOD("GetCount", &JsonNode_GetCount)
VANTOR_VIRTUAL_METHOD("Append", &JsonNode_Append)
VANTOR_VIRTUAL_METHOD("RemoveKey", &JsonNode_RemoveKey)
VANTOR_VIRTUAL_METHOD("RemoveAt", &JsonNode_RemoveAt)
VANTOR_VIRTUAL_METHOD("RemoveNode", &JsonNode_RemoveNode)
VANTOR_VIRTUAL_METHOD("GetChildren", &JsonNode_GetChildren)
VANTOR_VIRTUAL_METHOD("ToIndentedString", &JsonNode_ToIndentedString)
VANTOR_VIRTUAL_METHOD("GetAsInt", &JsonNode_GetAsInt)
VANTOR_VIRTUAL_METHOD("SetAsInt", &JsonNode_SetAsInt)
VANTOR_VIRTUAL_METHOD("GetAsFloat", &JsonNode_GetAsFloat)
VANTOR_VIRTUAL_METHOD("SetAsFloat", &JsonNode_SetAsFloat)
VANTOR_VIRTUAL_METHOD("GetAsDouble", &JsonNode_GetAsDouble)
VANTOR_VIRTUAL_METHOD("SetAsDouble", &JsonNode_SetAsDouble)
VANTOR_VIRTUAL_METHOD("GetAsBool", &JsonNode_GetAsBool)
VANTOR_VIRTUAL_METHOD("SetAsBool", &JsonNode_SetAsBool)
VANTOR_VIRTUAL_METHOD("AsArray", &JsonNode_AsArray)
VANTOR_VIRTUAL_METHOD("AsObject", &JsonNode_AsObject)
VANTOR_VIRTUAL_METHOD("WriteBinaryNode", &JsonNode_WriteBinaryNode)
VANTOR_METHOD("ToCompactString", &JsonNode_ToCompactString)
VANTOR_STATIC_METHOD("Parse", &JsonNode_Parse)
VANTOR_STATIC_METHOD("FromString", &JsonNode_FromString)
VANTOR_STATIC_METHOD("op_Implicit", &JsonNode_FromString)
VANTOR_STATIC_METHOD("ToStringValue", &JsonNode_ToStringValue)
VANTOR_STATIC_METHOD("op_Equality", &JsonNode_op_Equality)
VANTOR_STATIC_METHOD("op_Inequality", &JsonNode_op_Inequality)
VANTOR_STATIC_METHOD("Escape", &JsonNode_Escape)
VANTOR_METHOD("WriteBinary", &JsonNode_WriteBinary)
VANTOR_METHOD("WriteBinaryFile", &JsonNode_WriteBinaryFile)
VANTOR_METHOD("ToBase64", &JsonNode_ToBase64)
VANTOR_STATIC_METHOD("ReadBinaryNode", &JsonNode_ReadBinaryNode)
VANTOR_STATIC_METHOD("ReadBinary", &JsonNode_ReadBinary)
VANTOR_STATIC_METHOD("ReadBinaryFile", &JsonNode_ReadBinaryFile)
VANTOR_STATIC_METHOD("FromBase64", &JsonNode_FromBase64)
VANTOR_METHOD("WriteCompressedBinary", &JsonNode_WriteCompressedBinary)
VANTOR_METHOD("WriteCompressedBinaryFile", &JsonNode_WriteCompressedBinaryFile)
VANTOR_METHOD("ToCompressedBase64", &JsonNode_ToCompressedBase64)
VANTOR_STATIC_METHOD("ReadCompressedBinary", &JsonNode_ReadCompressedBinary)
VANTOR_STATIC_METHOD("ReadCompressedBinaryFile", &JsonNode_ReadCompressedBinaryFile)
VANTOR_STATIC_METHOD("FromCompressedBase64", &JsonNode_FromCompressedBase64)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(JsonArray, "", "JsonArray", JsonNode, kTypePublic)
VANTOR_FIELD(_items, kFieldPrivate)
VANTOR_FIELD(_count, kFieldPrivate)
VANTOR_METHOD(".ctor", &JsonArray_ctor)
VANTOR_VIRTUAL_METHOD("Add", &JsonArray_Add)
VANTOR_VIRTUAL_METHOD("GetAt", &JsonArray_GetAt)
VANTOR_VIRTUAL_METHOD("SetAt", &JsonArray_SetAt)
VANTOR_VIRTUAL_METHOD("Get", &JsonArray_Get)
VANTOR_VIRTUAL_METHOD("Set", &JsonArray_Set)
VANTOR_VIRTUAL_METHOD("GetCount", &JsonArray_GetCount)
VANTOR_VIRTUAL_METHOD("RemoveAt", &JsonArray_RemoveAt)
VANTOR_VIRTUAL_METHOD("RemoveNode", &JsonArray_RemoveNode)
VANTOR_VIRTUAL_METHOD("GetChildren", &JsonArray_GetChildren)
VANTOR_VIRTUAL_METHOD("WriteBinaryNode", &JsonArray_WriteBinaryNode)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(JsonObject, "", "JsonObject", JsonNode, kTypePublic)
VANTOR_FIELD(_keys, kFieldPrivate)
VANTOR_FIELD(_values, kFieldPrivate)
VANTOR_FIELD(_index, kFieldPrivate)
VANTOR_FIELD(_count, kFieldPrivate)
VANTOR_METHOD(".ctor", &JsonObject_ctor)
VANTOR_VIRTUAL_METHOD("Add", &JsonObject_Add)
VANTOR_VIRTUAL_METHOD("GetAt", &JsonObject_GetAt)
VANTOR_VIRTUAL_METHOD("SetAt", &JsonObject_SetAt)
VANTOR_VIRTUAL_METHOD("Get", &JsonObject_Get)
VANTOR_VIRTUAL_METHOD("Set", &JsonObject_Set)
VANTOR_VIRTUAL_METHOD("GetCount", &JsonObject_GetCount)
VANTOR_VIRTUAL_METHOD("RemoveKey", &JsonObject_RemoveKey)
VANTOR_VIRTUAL_METHOD("RemoveAt", &JsonObject_RemoveAt)
VANTOR_VIRTUAL_METHOD("RemoveNode", &JsonObject_RemoveNode)
VANTOR_VIRTUAL_METHOD("GetChildren", &JsonObject_GetChildren)
VANTOR_VIRTUAL_METHOD("WriteBinaryNode", &JsonObject_WriteBinaryNode)
VANTOR_METHOD("GetKeyAt", &JsonObject_GetKeyAt)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(JsonValue, "", "JsonValue", JsonNode, kTypePublic)
VANTOR_FIELD(_value, kFieldPrivate)
VANTOR_METHOD(".ctor", &JsonValue_ctorText)
VANTOR_METHOD(".ctor", &JsonValue_ctorInt)
VANTOR_METHOD(".ctor", &JsonValue_ctorFloat)
VANTOR_METHOD(".ctor", &JsonValue_ctorDouble)
VANTOR_METHOD(".ctor", &JsonValue_ctorBool)
VANTOR_VIRTUAL_METHOD("GetValue", &JsonValue_GetValue)
VANTOR_VIRTUAL_METHOD("SetValue", &JsonValue_SetValue)
VANTOR_VIRTUAL_METHOD("WriteBinaryNode", &JsonValue_WriteBinaryNode)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(JsonPlaceholder, "", "JsonPlaceholder", JsonNode, 0)
VANTOR_FIELD(_parent, kFieldPrivate)
VANTOR_FIELD(_key, kFieldPrivate)
VANTOR_METHOD(".ctor", &JsonPlaceholder_ctor)
VANTOR_VIRTUAL_METHOD("Equals", &JsonPlaceholder_EqualsObject)
VANTOR_VIRTUAL_METHOD("Add", &JsonPlaceholder_Add)
VANTOR_VIRTUAL_METHOD("GetAt", &JsonPlaceholder_GetAt)
VANTOR_VIRTUAL_METHOD("SetAt", &JsonPlaceholder_SetAt)
VANTOR_VIRTUAL_METHOD("Get", &JsonPlaceholder_Get)
VANTOR_VIRTUAL_METHOD("Set", &JsonPlaceholder_Set)
VANTOR_VIRTUAL_METHOD("Append", &JsonPlaceholder_Append)
VANTOR_VIRTUAL_METHOD("ToIndentedString", &JsonPlaceholder_ToIndentedString)
VANTOR_VIRTUAL_METHOD("GetAsInt", &JsonPlaceholder_GetAsInt)
VANTOR_VIRTUAL_METHOD("SetAsInt", &JsonPlaceholder_SetAsInt)
VANTOR_VIRTUAL_METHOD("GetAsFloat", &JsonPlaceholder_GetAsFloat)
VANTOR_VIRTUAL_METHOD("SetAsFloat", &JsonPlaceholder_SetAsFloat)
VANTOR_VIRTUAL_METHOD("GetAsDouble", &JsonPlaceholder_GetAsDouble)
VANTOR_VIRTUAL_METHOD("SetAsDouble", &JsonPlaceholder_SetAsDouble)
VANTOR_VIRTUAL_METHOD("GetAsBool", &JsonPlaceholder_GetAsBool)
VANTOR_VIRTUAL_METHOD("SetAsBool", &JsonPlaceholder_SetAsBool)
VANTOR_VIRTUAL_METHOD("AsArray", &JsonPlaceholder_AsArray)
VANTOR_VIRTUAL_METHOD("AsObject", &JsonPlaceholder_AsObject)
VANTOR_METHOD("Attach", &JsonPlaceholder_Attach)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Json, "", "Json", vantor::Object, kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("Parse", &Json_Parse)
VANTOR_CLASS_END()
} // namespace game

// Stands outside the namespace, hence the qualified name.
VANTOR_ENUM_BEGIN(game::JsonBinaryTag, "", "JsonBinaryTag")
VANTOR_CLASS_END()
