/*
 * Converts scalars to and from their stored text and walks nested JSON objects by key. The read
 * functions go through Member, which never creates anything and gives null for a missing key or a
 * parent that is not an object. StoreAt is the writing counterpart: it goes down through
 * EnsureObjectMember, which makes the levels that are missing.
 */
#include "Game/Data/ProfileValues.h"

#include "Game/App/Json/JsonNode.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game::profilevalues
{
JsonValue* IntText(int32_t value)
{
    return JsonValue::FromInt(value);
}

JsonValue* FloatText(float value)
{
    // One third is stored as "0.3333333" and 2.5 as "2.5"; digits beyond the seventh are rounded
    // away, so a value can come back slightly changed.
    return JsonValue::New(vantor::FormatSingle(value, "G7"));
}

JsonValue* BoolText(bool value)
{
    return JsonValue::New(vantor::StringNew(value ? vantor::kTrueWord : vantor::kFalseWord));
}

JsonNode* Member(JsonNode* object, const char* key)
{
    return Member(object, vantor::StringNew(key));
}

JsonNode* Member(JsonNode* object, vantor::ManagedString* key)
{
    JsonObject* o = object != nullptr ? object->AsObject() : nullptr;
    if (o == nullptr || key == nullptr)
        return nullptr;
    const int32_t index = o->Find(key);
    return index < 0 ? nullptr : o->ValueAt(index);
}

JsonObject* ObjectMember(JsonNode* object, vantor::ManagedString* key)
{
    JsonNode* node = Member(object, key);
    return node != nullptr ? node->AsObject() : nullptr;
}

namespace
{
// The text of a scalar; null for none and for a container.
vantor::ManagedString* ScalarText(JsonNode* node)
{
    // Containers are ruled out first, so an object or array is never parsed as a number or a flag.
    if (node == nullptr || node->AsObject() != nullptr || node->AsArray() != nullptr ||
        JsonNode::Equals(node, nullptr))
        return nullptr;
    return node->GetValue();
}
} // namespace

bool TryReadInt(JsonNode* node, int32_t& value)
{
    // Parsing into a local keeps the caller's value intact on failure, which lets callers preload
    // a default.
    int32_t parsed = 0;
    if (!vantor::TryParseInt32(ScalarText(node), parsed))
        return false;
    value = parsed;
    return true;
}

bool TryReadFloat(JsonNode* node, float& value)
{
    float parsed = 0.0f;
    if (!vantor::TryParseSingle(ScalarText(node), parsed))
        return false;
    value = parsed;
    return true;
}

bool ReadBool(JsonNode* node)
{
    vantor::ManagedString* text = ScalarText(node);
    bool value = false;
    if (vantor::TryParseBoolean(text, value))
        return value;
    // Text that is not a boolean word counts as true unless it is empty, so "1" reads as true.
    return vantor::StringLength(text) > 0;
}

JsonObject* EnsureObjectMember(JsonObject* parent, vantor::ManagedString* key)
{
    if (JsonObject* existing = ObjectMember(parent, key))
        return existing;
    vantor::Ref<JsonObject> made = JsonObject::New();
    // Stored before it is returned, so what the caller adds next is already part of the parent. A
    // text or list under this key gives way to the new object.
    parent->Store(key, made.Get());
    return made.Get();
}

JsonNode* BlankDocument()
{
    return Json::Parse(vantor::StringNew(texts::kBlankDocumentText));
}

// Stops at the first key that leads nowhere; with no keys the result is the root itself.
JsonNode* FindAt(JsonNode* root, PathKeys keys)
{
    JsonNode* node = root;
    for (vantor::ManagedString* key : keys)
    {
        node = Member(node, key);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

// The root is taken by reference because a null or non-object root is replaced here, and the
// caller's slot must then hold the new document.
void StoreAt(vantor::Ref<JsonNode>& root, PathKeys keys, JsonNode* value)
{
    if (!root || root->AsObject() == nullptr)
        root = BlankDocument();
    vantor::Ref<JsonObject> node = root->AsObject();
    // For keys a, b, c this is 2: a and b are entered or created, and the value is stored under c.
    const size_t last = keys.size() - 1;
    size_t i = 0;
    for (vantor::ManagedString* key : keys)
    {
        if (i++ == last)
            node->Store(key, value);
        else
            node = EnsureObjectMember(node.Get(), key);
    }
}
} // namespace game::profilevalues
