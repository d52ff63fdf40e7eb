#pragma once

// The value forms of the saved profile, shared by its document, its records, the saved cars and the control
// layout: every scalar is a JSON string (integers in decimal, floats in general format with at most seven
// significant digits in the invariant culture, booleans "True" and "False"), and every walk down a path of
// members sees only objects: a text or a list where an object is expected reads as absent.

#include <cstdint>
#include <initializer_list>

#include "Platform/Vantor/VantorRef.h"
#include "Platform/Vantor/VantorTypes.h"

namespace game
{
struct JsonNode;
struct JsonObject;
struct JsonValue;

namespace profilevalues
{
JsonValue* IntText(int32_t value);
JsonValue* FloatText(float value);
JsonValue* BoolText(bool value);

// The member of an object; null when the node is none, not an object, or lacks the key (never a
// placeholder, so nothing is created). A null key is absent.
JsonNode* Member(JsonNode* object, const char* key);
JsonNode* Member(JsonNode* object, vantor::ManagedString* key);
// The member when it is an object, else null.
JsonObject* ObjectMember(JsonNode* object, vantor::ManagedString* key);

// The conversions of a present value: false (the value unchanged) when the node is none, a container or a
// text that does not parse. Integers: decimal, blanks around and one sign. Floats: the invariant culture's
// number styles.
bool TryReadInt(JsonNode* node, int32_t& value);
bool TryReadFloat(JsonNode* node, float& value);
// True or False in any letter case (blanks around ignored), else true for any non-empty text.
bool ReadBool(JsonNode* node);

// The object under the key, made (or put in place of a text or a list) when it is not one.
JsonObject* EnsureObjectMember(JsonObject* parent, vantor::ManagedString* key);

using PathKeys = std::initializer_list<vantor::ManagedString*>;
// A new empty object parsed from texts::kBlankDocumentText.
JsonNode* BlankDocument();
// The node at the path below the root; null when a key is null or a level is missing or not an object.
JsonNode* FindAt(JsonNode* root, PathKeys keys);
// [Limit: keys not empty] Stores the value at the path: the root becomes a new blank document first when it
// is none or not an object, and every level on the way that is not an object is made one. A null key
// raises System.ArgumentNullException.
void StoreAt(vantor::Ref<JsonNode>& root, PathKeys keys, JsonNode* value);
} // namespace profilevalues
} // namespace game
