// The reader's table: texts in, trees out (as compact text), and its errors with their classes.

#include "Game/App/Tests/JsonTestSupport.h"

namespace
{
using apptest::Compact;
using apptest::Parse;

struct ReadCase
{
    const char* text;
    const char* compact; // null: the reader returns none
};

const ReadCase kReadCases[] = {
    {"[1,2]", "[\"1\",\"2\"]"},
    {"[\"1\",\"2\"]", "[\"1\",\"2\"]"},
    {"[1,\"2\"]", "[\"1\",\"2\"]"},
    {"{a:{b:1}}", "{\"a\":{\"b\":\"1\"}}"},
    {"{\"a\":{\"b\":1}}", "{\"a\":{\"b\":\"1\"}}"},
    // An empty token is never attached.
    {"{\"k\":\"\"}", "{}"},
    {"[\"\",1,\"\"]", "[\"1\"]"},
    // A key completed by a comma keeps its blanks; one completed by the closing brace is trimmed.
    {"{\" k \":1,\"j\":2}", "{\" k \":\"1\",\"j\":\"2\"}"},
    {"{\" k \":1}", "{\"k\":\"1\"}"},
    // Blanks outside quotes go, unquoted text stays.
    {"{a : tr ue}", "{\"a\":\"true\"}"},
    {"{\"a\" : \" tr ue \"}", "{\"a\":\" tr ue \"}"},
    // Raw line feeds and carriage returns go, also inside quotes; the escape keeps one.
    {"[\"a\nb\r\"]", "[\"ab\"]"},
    {"[\"a\\nb\"]", "[\"a\\nb\"]"},
    {"[\"\\t\\r\\b\\f\\\"\\\\\\/\\q\"]", "[\"\\t\\r\\b\\f\\\"\\\\/q\"]"},
    // A backslash outside quotes skips itself and the unit after it.
    {"[1\\x2]", "[\"12\"]"},
    {"[1\\", "[]"},
    // Open containers: the innermost is returned and its pending token dropped.
    {"[1,[2,3", "[\"2\"]"},
    {"{}{}", "{}"},
    {"{a:1}{b:2}", "{\"b\":\"2\"}"},
    {"{a:[1}", "{\"a\":[\"1\"]}"},
    {"123", nullptr},
    {"", nullptr},
    {"  ", nullptr},
    {"\"[1]\"", nullptr},
    // Brackets and separators inside quotes are text.
    {"[\"[{:,}]\"]", "[\"[{:,}]\"]"},
    // A member without a key is dropped; a container without one too.
    {"{1,a:2}", "{\"a\":\"2\"}"},
    {"{[1],a:2}", "{\"a\":\"2\"}"},
    // A later member replaces the earlier one in place.
    {"{a:1,b:2,a:3}", "{\"a\":\"3\",\"b\":\"2\"}"},
    // After the outermost closed, the current container stays the closed one.
    {"{a:1}b:2,", "{\"a\":\"1\",\"b\":\"2\"}"},
    {"[]x", "[]"},
    // Vertical tab and form feed are plain units.
    {"[\v\f]", "[\"\v\\f\"]"},
};

class JsonReader : public apptest::AppTest
{
};

TEST_F(JsonReader, ReadsTheTableOfTexts)
{
    for (const ReadCase& c : kReadCases)
    {
        SCOPED_TRACE(c.text);
        game::JsonNode* node = Parse(c.text);
        if (c.compact == nullptr)
            EXPECT_EQ(node, nullptr);
        else
            EXPECT_EQ(Compact(node), c.compact);
    }
}

TEST_F(JsonReader, QuotedAndUnquotedKeysGiveTheSameTree)
{
    game::JsonNode* plain = Parse("{a:{b:1}}");
    game::JsonNode* quoted = Parse("{\"a\":{\"b\":\"1\"}}");
    EXPECT_EQ(apptest::Utf8(plain->Get("a")->Get("b")->GetValue()), "1");
    EXPECT_EQ(Compact(plain), Compact(quoted));
    EXPECT_EQ(plain->Get("a")->GetCount(), 1);
}

TEST_F(JsonReader, EscapedUnitsKeepTheirLow16BitsWithoutPairing)
{
    game::JsonNode* node = Parse("[\"\\u0041\\uD800x\\udc00\\uFFFF\"]");
    EXPECT_EQ(apptest::Units(node->GetAt(0)->GetValue()), (std::u16string{u'A', 0xd800, u'x', 0xdc00, 0xffff}));
    // The compact text carries the lone surrogates as they are.
    EXPECT_EQ(apptest::Units(node->ToCompactString()),
              (std::u16string{u'[', u'"', u'A', 0xd800, u'x', 0xdc00, 0xffff, u'"', u']'}));
}

TEST_F(JsonReader, ALineFeedWrittenByTheCompactWriterReadsBack)
{
    game::JsonArray* array = game::JsonArray::New();
    array->Append(game::JsonNode::FromString("one\ntwo\t\"three\"\\"));
    game::JsonNode* back = game::JsonNode::Parse(array->ToCompactString());
    EXPECT_EQ(apptest::Utf8(back->GetAt(0)->GetValue()), "one\ntwo\t\"three\"\\");
}

struct ErrorCase
{
    const char* text;
    const char* className;
};

const ErrorCase kErrorCases[] = {
    {"[1]]", "System.Exception"},
    {"}", "System.Exception"},
    {"[\"abc", "System.Exception"},
    {"\"", "System.Exception"},
    // A backslash as the last unit inside quotes.
    {"[\"ab\\", "System.IndexOutOfRangeException"},
    // Fewer than four units after \u, and digits that are not hexadecimal.
    {"[\"\\u12", "System.ArgumentOutOfRangeException"},
    {"[\"\\u1", "System.ArgumentOutOfRangeException"},
    // Four units follow here: the quote and the bracket are not hexadecimal digits.
    {"[\"\\u12\"]", "System.FormatException"},
    {"[\"\\u12g4\"]", "System.FormatException"},
    {"[\"\\u+123\"]", "System.FormatException"},
    // A name-value pair completed by a comma with no container.
    {"a:1,", "System.NullReferenceException"},
};

TEST_F(JsonReader, RaisesItsErrorsAndThePlatformsOnTheWay)
{
    for (const ErrorCase& c : kErrorCases)
    {
        SCOPED_TRACE(c.text);
        const apptest::Raised raised = apptest::Catch([&] { Parse(c.text); });
        EXPECT_EQ(raised.className, c.className);
    }
    EXPECT_EQ(apptest::Catch([] { game::JsonNode::Parse(nullptr); }).className, "System.NullReferenceException");
    // Without a key, the token outside every container just goes.
    EXPECT_EQ(Parse("1,2"), nullptr);
}

TEST_F(JsonReader, TheTwoParseErrorsHaveMessagesOfTheirOwn)
{
    const apptest::Raised closing = apptest::Catch([] { Parse("[1]]"); });
    const apptest::Raised quote = apptest::Catch([] { Parse("[\"abc"); });
    EXPECT_FALSE(closing.message.empty());
    EXPECT_FALSE(quote.message.empty());
    EXPECT_NE(closing.message, quote.message);
}

TEST_F(JsonReader, NestingIsBoundedByMemoryNotByTheStack)
{
    constexpr int kDepth = 100000;
    std::string text(kDepth, '[');
    text += "1";
    text += std::string(kDepth, ']');
    game::JsonNode* root = Parse(text.c_str());
    ASSERT_NE(root, nullptr);
    // Writing it back walks the same depth.
    EXPECT_EQ(Compact(root), std::string(kDepth, '[') + "\"1\"" + std::string(kDepth, ']'));
    std::string objects;
    for (int i = 0; i < kDepth; ++i)
        objects += "{a:";
    objects += "1";
    objects += std::string(kDepth, '}');
    game::JsonNode* nested = Parse(objects.c_str());
    ASSERT_NE(nested, nullptr);
    std::string expected;
    for (int i = 0; i < kDepth; ++i)
        expected += "{\"a\":";
    expected += "\"1\"" + std::string(kDepth, '}');
    EXPECT_EQ(Compact(nested), expected);
}

TEST_F(JsonReader, TenMegabytesOfOpeningBracketsGiveTheInnermostArray)
{
    const std::string text(10 * 1024 * 1024, '[');
    game::JsonNode* innermost = Parse(text.c_str());
    ASSERT_NE(innermost, nullptr);
    EXPECT_EQ(innermost->GetCount(), 0);
    EXPECT_NE(innermost->AsArray(), nullptr);
}

TEST_F(JsonReader, AMillionMembers)
{
    std::string text = "{";
    for (int i = 0; i < 1000000; ++i)
        text += (i ? ",k" : "k") + std::to_string(i) + ":" + std::to_string(i);
    text += "}";
    game::JsonNode* root = Parse(text.c_str());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetCount(), 1000000);
    EXPECT_EQ(root->Get("k999999")->GetAsInt(), 999999);
    EXPECT_EQ(root->GetAt(500000)->GetAsInt(), 500000);
}
} // namespace
