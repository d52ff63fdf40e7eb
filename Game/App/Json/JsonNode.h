#pragma once

// The game's JSON library: a tree of nodes read from text, navigated and changed by the game's code and
// written back to text, with a binary and a Base64 form besides. Every scalar is held as text and read
// through the conversions; asking a container for a member or an index it lacks gives a JsonPlaceholder,
// which equals none and, once written to or read through a conversion, creates the member in its parent
// (and a chain of placeholders the whole path).
//
//   JsonNode         the base; its own operations are the defaults of the others
//   JsonArray        an ordered list of children (the same node may be held twice)
//   JsonObject       members in insertion order; storing under a present key replaces the value in place;
//                    keys are compared code unit by code unit
//   JsonValue        one text (absent only when FromString was given none; such a value cannot be written)
//   JsonPlaceholder  the parent it stands in for (cleared at its first attach) and a key, or none
//
// The virtual operations are dispatched through the class records in the order declared below, after
// System.Object's four (equality: identity, and a placeholder also equals none; identity hash; text: the
// compact text). Documents are built, read and written on the main thread only.

#include <cstdint>
#include <string>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/CoreLibrary/IO.h"

namespace game
{
struct JsonArray;
struct JsonObject;
struct JsonValue;

// The tag byte of each node in the binary form.
enum class JsonBinaryTag : uint8_t
{
    Array = 1,
    Object = 2,
    Value = 3,
    IntValue = 4,
    DoubleValue = 5,
    BoolValue = 6,
    FloatValue = 7,
};

// Nesting of containers the binary reader accepts; deeper input raises System.Exception.
inline constexpr int32_t kJsonBinaryMaxDepth = 512;

struct JsonNode : vantor::Object
{
    VANTOR_DECLARE_CLASS(JsonNode);

    // The virtual operations, in slot order.
    void Add(vantor::ManagedString* key, JsonNode* node);
    JsonNode* GetAt(int32_t index);
    void SetAt(int32_t index, JsonNode* node);
    JsonNode* Get(vantor::ManagedString* key);
    void Set(vantor::ManagedString* key, JsonNode* node);
    vantor::ManagedString* GetValue();
    void SetValue(vantor::ManagedString* text);
    int32_t GetCount();
    void Append(JsonNode* node);
    JsonNode* RemoveKey(vantor::ManagedString* key);
    JsonNode* RemoveAt(int32_t index);
    JsonNode* RemoveNode(JsonNode* node);
    // A new array of the children (an object's member values) in order; empty for other nodes.
    vantor::ArrayOf<vantor::Ref<JsonNode>>* GetChildren();
    vantor::ManagedString* ToIndentedString(vantor::ManagedString* prefix);
    int32_t GetAsInt();
    void SetAsInt(int32_t value);
    float GetAsFloat();
    void SetAsFloat(float value);
    double GetAsDouble();
    void SetAsDouble(double value);
    bool GetAsBool();
    void SetAsBool(bool value);
    JsonArray* AsArray();
    JsonObject* AsObject();
    void WriteBinaryNode(vantor::BinaryWriter* writer);

    // Conveniences for native callers: a key or text given as UTF-8.
    JsonNode* Get(const char* key) { return Get(vantor::StringNew(key)); }
    void Set(const char* key, JsonNode* node) { Set(vantor::StringNew(key), node); }
    void Add(const char* key, JsonNode* node) { Add(vantor::StringNew(key), node); }

    // The compact text (the general text of every node). A node met again on its own path raises
    // System.Exception; a value without text raises System.NullReferenceException.
    vantor::ManagedString* ToCompactString();

    // Text in, tree out: the outermost container, the innermost open one when the text left some open,
    // none when the text holds no bracket or brace. Raises the two parse errors (System.Exception) and
    // the platform's errors met on the way; null raises System.NullReferenceException.
    static JsonNode* Parse(vantor::ManagedString* text);
    // A new value holding the text (null included).
    static JsonValue* FromString(vantor::ManagedString* text);
    static JsonValue* FromString(const char* text) { return FromString(vantor::StringNew(text)); }
    // None for none and for a placeholder, else the node's value text.
    static vantor::ManagedString* ToStringValue(JsonNode* node);
    // True when b is none and a is a placeholder; otherwise identity.
    static bool Equals(JsonNode* a, JsonNode* b);
    static bool NotEquals(JsonNode* a, JsonNode* b) { return !Equals(a, b); }
    // The seven short escapes of JSON; everything else passes. Null raises System.NullReferenceException.
    static vantor::ManagedString* Escape(vantor::ManagedString* text);

    // The binary form. Writing: a node met again on its own path raises System.Exception. Reading: an
    // unknown tag, a negative count or nesting beyond kJsonBinaryMaxDepth raises System.Exception, a
    // truncated stream (or a count beyond the bytes left) System.IO.EndOfStreamException. Streams and
    // files opened here are closed on every path.
    void WriteBinary(vantor::Stream* stream);
    // Creates the file's folder when missing.
    void WriteBinaryFile(vantor::ManagedString* path);
    vantor::ManagedString* ToBase64();
    static JsonNode* ReadBinaryNode(vantor::BinaryReader* reader);
    static JsonNode* ReadBinary(vantor::Stream* stream);
    static JsonNode* ReadBinaryFile(vantor::ManagedString* path);
    // Bad Base64 raises the platform's System.FormatException.
    static JsonNode* FromBase64(vantor::ManagedString* text);
    // The compressed binary form is not available: each raises System.Exception.
    void WriteCompressedBinary(vantor::Stream* stream);
    void WriteCompressedBinaryFile(vantor::ManagedString* path);
    vantor::ManagedString* ToCompressedBase64();
    static JsonNode* ReadCompressedBinary(vantor::Stream* stream);
    static JsonNode* ReadCompressedBinaryFile(vantor::ManagedString* path);
    static JsonNode* FromCompressedBase64(vantor::ManagedString* text);
};

struct JsonArray : JsonNode
{
    VANTOR_DECLARE_CLASS(JsonArray);
    vantor::Ref<vantor::ArrayOf<vantor::Ref<JsonNode>>> _items;
    int32_t _count;

    static JsonArray* New();
    int32_t Count() const { return _count; }
    // [Limit: 0 <= index < Count()]
    JsonNode* At(int32_t index) const { return _items.ptr->Elements()[index].ptr; }
    void AppendChild(JsonNode* node);
};

struct JsonObject : JsonNode
{
    VANTOR_DECLARE_CLASS(JsonObject);
    vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>> _keys;
    vantor::Ref<vantor::ArrayOf<vantor::Ref<JsonNode>>> _values;
    // Open addressing over the members once there are more than a few: member index + 1, 0 for a free
    // slot; null while the members are searched in a row.
    vantor::Ref<vantor::ArrayOf<int32_t>> _index;
    int32_t _count;

    static JsonObject* New();
    int32_t Count() const { return _count; }
    // [Limit: 0 <= index < Count()]
    vantor::ManagedString* KeyAt(int32_t index) const { return _keys.ptr->Elements()[index].ptr; }
    JsonNode* ValueAt(int32_t index) const { return _values.ptr->Elements()[index].ptr; }
    // The member's index, -1 when absent; a null key raises System.ArgumentNullException.
    int32_t Find(const vantor::ManagedString* key);
    // Replaces the value under a present key, else appends the member.
    void Store(vantor::ManagedString* key, JsonNode* node);
    void RemoveMemberAt(int32_t index);
};

struct JsonValue : JsonNode
{
    VANTOR_DECLARE_CLASS(JsonValue);
    vantor::Ref<vantor::ManagedString> _value;

    static JsonValue* New(vantor::ManagedString* text);
    // The number's or word's text, as the conversion writers store it.
    static JsonValue* FromInt(int32_t value);
    static JsonValue* FromFloat(float value);
    static JsonValue* FromDouble(double value);
    static JsonValue* FromBool(bool value);
};

struct JsonPlaceholder : JsonNode
{
    VANTOR_DECLARE_CLASS(JsonPlaceholder);
    vantor::Ref<JsonNode> _parent; // none after the first attach
    vantor::Ref<vantor::ManagedString> _key;

    static JsonPlaceholder* New(JsonNode* parent, vantor::ManagedString* key);
    // Keyed: Add (key, node) on the parent, else Append (node); then the parent is forgotten. A second
    // attach through the same placeholder raises System.NullReferenceException.
    void Attach(JsonNode* node);
};

// The static entry point other parts parse with.
struct Json : vantor::Object
{
    VANTOR_DECLARE_CLASS(Json);
    static JsonNode* Parse(vantor::ManagedString* text) { return JsonNode::Parse(text); }
};

// Keeps `node` where the collector sees it (a register or the stack) up to this point: the walks below
// hold the tree's nodes in native frames the collector does not scan, and the root may be the only
// reference a caller's temporary tree has.
inline void JsonKeepAlive(const JsonNode* node)
{
    asm volatile("" : : "g"(node) : "memory");
}

// Writers and the binary walk shared by the classes' slots (JsonWriter.cpp, JsonBinary.cpp).
vantor::ManagedString* JsonWriteText(JsonNode* root, bool indented, vantor::ManagedString* prefix);
// Appends the text with the seven short escapes of JSON.
void JsonAppendEscaped(std::u16string& out, const vantor::ManagedString* text);
void JsonWriteBinaryTree(JsonNode* root, vantor::BinaryWriter* writer);
} // namespace game

VANTOR_DECLARE_ENUM(game::JsonBinaryTag);
