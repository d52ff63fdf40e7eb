// Node operations: placeholders and the paths they create, UUID keys, equality, removal, the
// conversions and the writers' forms.

#include <cmath>
#include <regex>

#include "Game/App/Tests/JsonTestSupport.h"

namespace
{
using apptest::Compact;
using apptest::Parse;
using apptest::Text;
using apptest::Utf8;
using game::JsonNode;

class JsonNodes : public apptest::AppTest
{
};

// The third group must start with the version digit 4 and the fourth with 8, 9, a or b, the
// variant bits. Upper-case digits do not match.
bool IsUuidV4(const std::string& key)
{
    static const std::regex kUuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    return std::regex_match(key, kUuid);
}

// Get on a missing key gives a placeholder that remembers its parent and key. Nothing is added
// until a conversion is called on it; even a reading one then files its default under that key.
TEST_F(JsonNodes, AReadThroughAPlaceholderAddsTheMember)
{
    game::JsonObject* object = game::JsonObject::New();
    JsonNode* x = object->Get("x");
    EXPECT_TRUE(JsonNode::Equals(x, nullptr));
    EXPECT_EQ(x->GetAsInt(), 0);
    EXPECT_EQ(Compact(object), "{\"x\":\"0\"}");
    // The placeholder does not turn into the value. The member is a new node of class JsonValue,
    // so it has to be fetched again.
    JsonNode* member = object->Get("x");
    EXPECT_EQ(member->klass, vantor::ClassOf<game::JsonValue>());
    EXPECT_FALSE(JsonNode::Equals(member, nullptr));
    // The other conversions attach their zero or the false word.
    object->Get("f")->GetAsFloat();
    object->Get("d")->GetAsDouble();
    object->Get("b")->GetAsBool();
    EXPECT_EQ(Compact(object), "{\"x\":\"0\",\"f\":\"0\",\"d\":\"0\",\"b\":\"False\"}");
}

TEST_F(JsonNodes, AWriteBeyondAnArrayAppends)
{
    // An index outside the array is not kept, nor is a key: the 7 written through index 5 lands at
    // index 2. Negative indexes behave the same way.
    JsonNode* array = Parse("[1,2]");
    array->GetAt(5)->SetAsInt(7);
    array->GetAt(-1)->SetAsBool(true);
    array->Get("ignored")->SetAsDouble(0.5);
    EXPECT_EQ(Compact(array), "[\"1\",\"2\",\"7\",\"True\",\"0.5\"]");
    // SetAt follows the same rule: index 0 exists and is replaced, index 99 does not and appends.
    array->SetAt(0, JsonNode::FromString("one"));
    array->SetAt(99, JsonNode::FromString("last"));
    EXPECT_EQ(Compact(array), "[\"one\",\"2\",\"7\",\"True\",\"0.5\",\"last\"]");
}

TEST_F(JsonNodes, OneWriteAtTheEndOfAChainCreatesThePath)
{
    game::JsonObject* object = game::JsonObject::New();
    // Get on a placeholder gives another placeholder. The write at the end attaches the value
    // under "b" in a new object, which in turn is attached under "a".
    object->Get("a")->Get("b")->SetAsInt(5);
    EXPECT_EQ(Compact(object), "{\"a\":{\"b\":\"5\"}}");
    // SetValue on a placeholder attaches nothing, unlike SetAsInt and the other conversion
    // writers, so the whole chain leaves no trace.
    object->Get("list")->GetAt(3)->Get("name")->SetValue(Text("ignored"));
    EXPECT_EQ(Compact(object), "{\"a\":{\"b\":\"5\"}}");
    // The kind of each access decides what is created: GetAt makes "list" an array, and Set makes
    // its element an object. The index 3 is dropped, and the object becomes the first element.
    object->Get("list")->GetAt(3)->Set("name", JsonNode::FromString("n"));
    EXPECT_EQ(Compact(object), "{\"a\":{\"b\":\"5\"},\"list\":[{\"name\":\"n\"}]}");
    // AsArray and AsObject put a real container in the placeholder's place, so what is later added
    // to the returned node shows up in the tree.
    game::JsonArray* made = object->Get("made")->AsArray();
    made->Append(JsonNode::FromString("m"));
    game::JsonObject* inner = object->Get("inner")->AsObject();
    inner->Set("k", JsonNode::FromString("v"));
    EXPECT_EQ(Compact(object->Get("made")), "[\"m\"]");
    EXPECT_EQ(Compact(object->Get("inner")), "{\"k\":\"v\"}");
    // A second write through a spent placeholder has no parent left.
    JsonNode* spent = object->Get("once");
    spent->SetAsInt(1);
    // Code that writes twice must fetch the member with Get again after the first write.
    EXPECT_EQ(apptest::Catch([&] { spent->SetAsInt(2); }).className, "System.NullReferenceException");
}

// A generated key lets several members without a name stand side by side. Under one shared empty
// key, the later would replace the earlier.
TEST_F(JsonNodes, EmptyKeysAndAppendOnAnObjectFileUnderNewUuids)
{
    game::JsonObject* object = game::JsonObject::New();
    object->Add(Text(""), JsonNode::FromString("a"));
    // The cast picks the overload, since a bare null would fit both the managed and the plain text
    // key.
    object->Add(static_cast<vantor::ManagedString*>(nullptr), JsonNode::FromString("b"));
    object->Append(JsonNode::FromString("c"));
    ASSERT_EQ(object->Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(IsUuidV4(Utf8(object->KeyAt(i)))) << Utf8(object->KeyAt(i));
    EXPECT_NE(Utf8(object->KeyAt(0)), Utf8(object->KeyAt(1)));
    // Set keeps the empty key as it is; a value ignores both.
    object->Set("", JsonNode::FromString("d"));
    // The three generated keys hold places 0 to 2, so the empty key comes fourth and matches none
    // of them.
    EXPECT_EQ(Utf8(object->KeyAt(3)), "");
    JsonNode* value = JsonNode::FromString("v");
    value->Append(object);
    value->Add("k", object);
    EXPECT_EQ(value->GetCount(), 0);
    // A value gives null here and not a placeholder, so a chain of Get calls cannot go on through
    // it.
    EXPECT_EQ(value->Get("k"), nullptr);
    EXPECT_EQ(value->GetAt(0), nullptr);
}

TEST_F(JsonNodes, ObjectsKeepInsertionOrderAndReplaceInPlace)
{
    JsonNode* object = Parse("{a:1,b:2}");
    // Set on a known key replaces the value and keeps the member's place, Add with a new key goes
    // to the end, and SetAt replaces by position and keeps the key.
    object->Set("a", JsonNode::FromString("x"));
    object->Add("c", JsonNode::FromString("3"));
    object->SetAt(1, JsonNode::FromString("y"));
    // An object ignores a position past its end, while an array would append. GetAt differs in the
    // same way: null here, a placeholder there.
    object->SetAt(7, JsonNode::FromString("ignored"));
    EXPECT_EQ(Compact(object), "{\"a\":\"x\",\"b\":\"y\",\"c\":\"3\"}");
    EXPECT_EQ(object->GetAt(3), nullptr);
    EXPECT_EQ(Utf8(object->GetAt(2)->GetValue()), "3");
    // Keys compare exactly.
    EXPECT_TRUE(JsonNode::Equals(object->Get("A"), nullptr));
    // Many members go through the index; replacing still keeps the place.
    for (int i = 0; i < 100; ++i)
        object->Set(Text(("k" + std::to_string(i)).c_str()), game::JsonValue::FromInt(i));
    object->Set("k50", JsonNode::FromString("fifty"));
    // Three members and a hundred new ones. Neither the replaced "k50" nor the unused placeholder
    // for "A" adds to the count, and "k50" stays at place 3 + 50.
    EXPECT_EQ(object->GetCount(), 103);
    EXPECT_EQ(Utf8(object->GetAt(53)->GetValue()), "fifty");
    EXPECT_EQ(object->Get("k99")->GetAsInt(), 99);
    // Looking up a null key raises, although Add accepts one and makes up a key for it.
    EXPECT_EQ(apptest::Catch([&] { object->Get(static_cast<vantor::ManagedString*>(nullptr)); }).className,
              "System.ArgumentNullException");
}

TEST_F(JsonNodes, EqualityIsIdentityAndAPlaceholderEqualsNoneOnTheLeftOnly)
{
    JsonNode* object = Parse("{a:1}");
    JsonNode* a = object->Get("a");
    JsonNode* missing = object->Get("missing");
    // Get returns the stored node itself, so two calls give the same one. Another node with the
    // same text is not equal.
    EXPECT_TRUE(JsonNode::Equals(a, object->Get("a")));
    EXPECT_FALSE(JsonNode::Equals(a, JsonNode::FromString("1")));
    EXPECT_TRUE(JsonNode::Equals(nullptr, nullptr));
    EXPECT_FALSE(JsonNode::Equals(a, nullptr));
    EXPECT_FALSE(JsonNode::Equals(nullptr, a));
    // Only the left side is asked whether it is a placeholder. A check for a missing member must
    // therefore put the node on the left.
    EXPECT_TRUE(JsonNode::Equals(missing, nullptr));
    EXPECT_FALSE(JsonNode::Equals(nullptr, missing));
    EXPECT_TRUE(JsonNode::NotEquals(nullptr, missing));
    EXPECT_FALSE(JsonNode::NotEquals(missing, nullptr));
    // The general equality of the object model: identity, and a placeholder equals none.
    const vantor::Method* equals = vantor::FindMethod(vantor::ClassOf<vantor::Object>(), "Equals", 1);
    EXPECT_TRUE(vantor::CallVirtual<bool>(equals, missing, static_cast<vantor::Object*>(nullptr)));
    EXPECT_FALSE(vantor::CallVirtual<bool>(equals, a, static_cast<vantor::Object*>(nullptr)));
    EXPECT_TRUE(vantor::CallVirtual<bool>(equals, a, static_cast<vantor::Object*>(a)));
    EXPECT_EQ(vantor::ObjectGetHashCode(a), vantor::ObjectGetHashCode(a));
    // Text of a node is its compact text; ToStringValue gives none for a placeholder.
    EXPECT_EQ(Utf8(vantor::ObjectToString(object)), "{\"a\":\"1\"}");
    EXPECT_EQ(JsonNode::ToStringValue(missing), nullptr);
    EXPECT_EQ(JsonNode::ToStringValue(nullptr), nullptr);
    EXPECT_EQ(Utf8(JsonNode::ToStringValue(a)), "1");
    // A container has no text of its own and gives an empty one here, in contrast to its general
    // text form above.
    EXPECT_EQ(Utf8(JsonNode::ToStringValue(object)), "");
}

TEST_F(JsonNodes, Removal)
{
    JsonNode* array = Parse("[a,b,c]");
    JsonNode* b = array->GetAt(1);
    EXPECT_EQ(array->RemoveNode(b), b);
    EXPECT_EQ(Compact(array), "[\"a\",\"c\"]");
    JsonNode* stranger = JsonNode::FromString("s");
    // An array returns the node it was given, whether or not it was found. The result does not
    // tell if something was removed.
    EXPECT_EQ(array->RemoveNode(stranger), stranger);
    EXPECT_EQ(array->RemoveAt(5), nullptr);
    EXPECT_EQ(Utf8(array->RemoveAt(0)->GetValue()), "a");
    EXPECT_EQ(Compact(array), "[\"c\"]");
    // The same node twice: the first goes.
    JsonNode* twice = Parse("[]");
    // Removing a node leaves it usable: it can be appended elsewhere, and even twice to the same
    // array.
    twice->Append(b);
    twice->Append(stranger);
    twice->Append(b);
    twice->RemoveNode(b);
    EXPECT_EQ(Compact(twice), "[\"s\",\"b\"]");

    JsonNode* object = Parse("{a:1,b:2,c:3}");
    EXPECT_EQ(object->RemoveKey(Text("zz")), nullptr);
    EXPECT_EQ(Utf8(object->RemoveKey(Text("a"))->GetValue()), "1");
    JsonNode* c = object->Get("c");
    EXPECT_EQ(object->RemoveNode(c), c);
    // Unlike an array, an object returns null for a node it does not hold.
    EXPECT_EQ(object->RemoveNode(stranger), nullptr);
    EXPECT_EQ(object->RemoveAt(3), nullptr);
    EXPECT_EQ(Compact(object), "{\"b\":\"2\"}");
    EXPECT_EQ(Utf8(object->RemoveAt(0)->GetValue()), "2");
    EXPECT_EQ(Compact(object), "{}");
    // The others answer with their defaults.
    EXPECT_EQ(stranger->RemoveNode(b), b);
    EXPECT_EQ(stranger->RemoveAt(0), nullptr);
    EXPECT_EQ(stranger->RemoveKey(Text("a")), nullptr);
}

TEST_F(JsonNodes, ChildrenInOrder)
{
    JsonNode* object = Parse("{a:1,b:[2]}");
    vantor::ArrayOf<vantor::Ref<JsonNode>>* children = object->GetChildren();
    ASSERT_EQ(children->Count(), 2);
    EXPECT_EQ(Utf8(children->Elements()[0]->GetValue()), "1");
    EXPECT_EQ(Compact(children->Elements()[1].ptr), "[\"2\"]");
    EXPECT_EQ(children->Elements()[1]->GetChildren()->Count(), 1);
    // A node that cannot have children gives an empty array, not null, so callers can loop over
    // the result without a check.
    EXPECT_EQ(JsonNode::FromString("x")->GetChildren()->Count(), 0);
}

struct BoolCase
{
    const char* text;
    bool value;
};

TEST_F(JsonNodes, ConversionsReadTheText)
{
    // Only an empty text and the word "false", in upper or lower case and with blanks around it,
    // read as false. Any other text is true, even "0" and "no".
    const BoolCase bools[] = {{"TRUE", true},   {"false", false}, {"0", true},     {"", false},
                              {" true ", true}, {"no", true},     {"False", false}, {"\tfALSE\n", false}};
    for (const BoolCase& c : bools)
        EXPECT_EQ(JsonNode::FromString(c.text)->GetAsBool(), c.value) << c.text;
    EXPECT_FALSE(JsonNode::FromString(static_cast<vantor::ManagedString*>(nullptr))->GetAsBool());

    // Blanks around the number, a sign and leading zeros are allowed; fractions, exponents,
    // hexadecimal digits and commas are not. A value out of range gives 0 and is not clamped:
    // 2147483647 reads as it is, 2147483648 as 0.
    const std::pair<const char*, int32_t> ints[] = {
        {" -12 ", -12}, {"1.5", 0},        {"2147483648", 0}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"+7", 7},      {"1e3", 0},        {"0x10", 0},       {"", 0},                    {"1,000", 0},
        {"- 1", 0},     {"007", 7},        {"\v9\f", 9},      {"abc", 0},                 {"99999999999999999999", 0}};
    for (const auto& [text, value] : ints)
        EXPECT_EQ(JsonNode::FromString(text)->GetAsInt(), value) << text;

    // Commas are skipped in the whole part whatever the group size, so "1,2,3" is 123, but a text
    // may not start with one. "1e39" is above the largest float and gives 0, not infinity.
    const std::pair<const char*, float> floats[] = {
        {"1,000.5", 1000.5f}, {"1e39", 0.0f}, {"-1.5e3", -1500.0f}, {" .5 ", 0.5f}, {"5.", 5.0f},
        {"1e", 0.0f},         {",5", 0.0f},   {"abc", 0.0f},        {"3e38", 3e38f}, {"1,2,3", 123.0f}};
    for (const auto& [text, value] : floats)
        EXPECT_EQ(JsonNode::FromString(text)->GetAsFloat(), value) << text;
    // NaN is not equal to itself, so EXPECT_EQ could not be used.
    EXPECT_TRUE(std::isnan(JsonNode::FromString("NaN")->GetAsFloat()));
    EXPECT_EQ(JsonNode::FromString("-Infinity")->GetAsDouble(), -INFINITY);
    // The text that was too large for a float fits a double. The double's own limit lies between
    // this and 1e309.
    EXPECT_EQ(JsonNode::FromString("1e39")->GetAsDouble(), 1e39);
    EXPECT_EQ(JsonNode::FromString("1e309")->GetAsDouble(), 0.0);
    EXPECT_EQ(JsonNode::FromString("12,345.678")->GetAsDouble(), 12345.678);
    // Containers read as zero and false and ignore writes.
    JsonNode* array = Parse("[1]");
    EXPECT_EQ(array->GetAsInt(), 0);
    EXPECT_FALSE(array->GetAsBool());
    array->SetAsInt(5);
    EXPECT_EQ(Compact(array), "[\"1\"]");
}

TEST_F(JsonNodes, ConversionWritersStoreTextsThatReadBack)
{
    JsonNode* value = JsonNode::FromString("");
    value->SetAsInt(-42);
    EXPECT_EQ(Utf8(value->GetValue()), "-42");
    value->SetAsFloat(0.1f);
    EXPECT_EQ(Utf8(value->GetValue()), "0.1");
    // A float is written with seven significant digits, so 1234567.9 is rounded to a whole number.
    // Doubles below get fifteen.
    value->SetAsFloat(1234567.9f);
    EXPECT_EQ(Utf8(value->GetValue()), "1234568");
    value->SetAsFloat(1e-7f);
    EXPECT_EQ(Utf8(value->GetValue()), "1E-07");
    EXPECT_FLOAT_EQ(value->GetAsFloat(), 1e-7f);
    value->SetAsDouble(3.14159265358979);
    EXPECT_EQ(Utf8(value->GetValue()), "3.14159265358979");
    value->SetAsDouble(1.0 / 3.0);
    EXPECT_EQ(Utf8(value->GetValue()), "0.333333333333333");
    value->SetAsBool(true);
    EXPECT_EQ(Utf8(value->GetValue()), "True");
    EXPECT_TRUE(value->GetAsBool());
    value->SetAsBool(false);
    EXPECT_FALSE(value->GetAsBool());
    EXPECT_EQ(Utf8(game::JsonValue::FromInt(3)->GetValue()), "3");
    EXPECT_EQ(Utf8(game::JsonValue::FromDouble(2.5)->GetValue()), "2.5");
    EXPECT_EQ(Utf8(game::JsonValue::FromFloat(NAN)->GetValue()), "NaN");
}

TEST_F(JsonNodes, EscapeReplacesTheSevenShortEscapesOnly)
{
    // The vertical tab, U+0001, the accented letter and the slash have no short escape and must
    // pass through unchanged.
    const std::u16string in = u"\"\\\b\f\n\r\t\v\u0001\u00e9/";
    EXPECT_EQ(apptest::Units(JsonNode::Escape(apptest::Text16(in))),
              u"\\\"\\\\\\b\\f\\n\\r\\t\v\u0001\u00e9/");
    EXPECT_EQ(apptest::Catch([] { JsonNode::Escape(nullptr); }).className, "System.NullReferenceException");
}

TEST_F(JsonNodes, TheWritersForms)
{
    JsonNode* root = Parse("{a:[1,{}],b:{c:\"x\"},e:[]}");
    // A placeholder can be stored as a member. It writes no text of its own, so nothing follows
    // the colon.
    root->Add("p", game::JsonPlaceholder::New(root, Text("p")));
    EXPECT_EQ(Compact(root), "{\"a\":[\"1\",{}],\"b\":{\"c\":\"x\"},\"e\":[],\"p\":}");
    // The prefix goes before each line but the first, and each level adds two blanks after it.
    // Empty containers still take two lines.
    EXPECT_EQ(Utf8(root->ToIndentedString(Text("> "))),
              "{\n"
              ">   \"a\": [\n"
              ">     \"1\",\n"
              ">     {\n"
              ">     }\n"
              ">   ],\n"
              ">   \"b\": {\n"
              ">     \"c\": \"x\"\n"
              ">   },\n"
              ">   \"e\": [\n"
              ">   ],\n"
              ">   \"p\": \n"
              "> }");
    // A value is a single line, so its prefix is not used.
    EXPECT_EQ(Utf8(JsonNode::FromString("v\"")->ToIndentedString(Text("ignored"))), "\"v\\\"\"");
    EXPECT_EQ(Utf8(root->Get("zz")->ToIndentedString(Text(""))), "");
    EXPECT_EQ(Utf8(root->Get("zz")->ToCompactString()), "");
    // The indented form reads back to the same tree.
    root->RemoveKey(Text("p"));
    EXPECT_EQ(Compact(JsonNode::Parse(root->ToIndentedString(nullptr))), Compact(root));
    // A bare node writes a fixed text.
    JsonNode* bare = vantor::New<JsonNode>();
    EXPECT_EQ(Utf8(bare->ToCompactString()), "\"JsonNode\"");
    EXPECT_EQ(Utf8(bare->ToIndentedString(Text(""))), "\"JsonNode\"");
    // A value without text cannot be written.
    EXPECT_EQ(apptest::Catch([] { JsonNode::FromString(static_cast<vantor::ManagedString*>(nullptr))->ToCompactString(); })
                  .className,
              "System.NullReferenceException");
}

TEST_F(JsonNodes, ANodeAppendedToItselfRaisesInsteadOfLooping)
{
    JsonNode* array = Parse("[1]");
    JsonNode* inner = Parse("{}");
    array->Append(inner);
    // Now the array holds the object and the object holds the array. A writer that only followed
    // children would never end; the text forms and the binary form behind ToBase64 all have to
    // notice this.
    inner->Set("back", array);
    EXPECT_EQ(apptest::Catch([&] { array->ToCompactString(); }).className, "System.Exception");
    EXPECT_EQ(apptest::Catch([&] { array->ToIndentedString(Text("")); }).className, "System.Exception");
    EXPECT_EQ(apptest::Catch([&] { array->ToBase64(); }).className, "System.Exception");
    // The same node twice, side by side, is no loop.
    JsonNode* shared = Parse("[2]");
    JsonNode* twice = Parse("[]");
    // What counts is whether a node lies inside itself, not whether it was written before. The
    // shared array is therefore written out in full both times.
    twice->Append(shared);
    twice->Append(shared);
    EXPECT_EQ(Compact(twice), "[[\"2\"],[\"2\"]]");
}
} // namespace
