// The class library's Regex.Escape and Regex.Unescape, its MD5 and the environment and command line of
// System.Environment, as the game's account code uses them.

#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include <cstdlib>
#include <string>

#include "Platform/Vantor/CoreLibrary/Cryptography.h"
#include "Platform/Vantor/CoreLibrary/Encoding.h"
#include "Platform/Vantor/CoreLibrary/IO.h"
#include "Platform/Vantor/CoreLibrary/Regex.h"
#include "Runtime/Foundation/Utilities/CommandLine.h"

namespace vtest
{
namespace
{
class RegexEscapeTest : public VantorTest
{
};

// Passing the length along with the pointer lets a NUL unit inside the text survive, which the
// octal and control cases of the unescape test need.
ManagedString* EscapeUnits(const std::u16string& text)
{
    return StringNewUtf16(text.data(), int32_t(text.size()));
}

// Yields the class name without its namespace, so a failed comparison prints what was raised, and
// a null exception becomes readable text instead of a crash.
std::string EscapeRaised(Object* exception)
{
    return exception == nullptr ? "(nothing raised)" : exception->klass->name;
}

TEST_F(RegexEscapeTest, EscapeMarksTheMetacharactersAndWhiteSpace)
{
    EXPECT_EQ(Utf8(Regex::Escape(StringNew("a\\b*c+d?e|f{g[h(i)j^k$l.m#n o"))),
              "a\\\\b\\*c\\+d\\?e\\|f\\{g\\[h\\(i\\)j\\^k\\$l\\.m\\#n\\ o");
    // The vertical tab, the closing brace and bracket and the quotes pass through unchanged,
    // although the other white space here is escaped.
    EXPECT_EQ(Utf8(Regex::Escape(StringNew("\t\n\r\f\v}]\"'"))), "\\t\\n\\r\\f\v}]\"'");
    ManagedString* plain = StringNew("plain_text-1");
    EXPECT_EQ(Regex::Escape(plain), plain) << "nothing to escape: the same string";
    EXPECT_EQ(EscapeRaised(CatchManaged([] { Regex::Escape(nullptr); })), "ArgumentNullException");
}

TEST_F(RegexEscapeTest, UnescapeReadsEveryEscapeAndInvertsEscape)
{
    // Octal escapes take at most three digits and keep the low eight bits: \7777 reads 777, which
    // is 0x1ff, stores 0xff and leaves the last 7 as text. A control escape maps its letter
    // without regard to case, so \cA gives 1 and \cz gives 0x1a. The two results that hold a NUL
    // are built with an explicit length, since a plain literal would end there.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"\\n\\r\\t\\f\\v\\a\\b\\e", u"\n\r\t\f\v\a\b\x1b"},
        {u"\\x41\\u00e9\\u4E16", u"A\u00e9\u4e16"},
        {u"\\0\\012\\101\\7777", std::u16string(u"\0\nA\u00ff7", 5)},
        {u"\\cA\\cz\\c@\\c_", std::u16string(u"\x01\x1a\x00\x1f", 4)},
        {u"\\\"\\'\\ \\.\\}\\\\", u"\"' .}\\"},
    };
    for (const auto& [escaped, plain] : cases)
        EXPECT_EQ(Utf8(Regex::Unescape(EscapeUnits(escaped))), Utf8(EscapeUnits(plain)));
    const std::u16string round = u"line one\n\ttab (a|b)*+?{3} [x]^$.# \\ \"q\" \u00e9";
    EXPECT_EQ(Utf8(Regex::Unescape(Regex::Escape(EscapeUnits(round)))), Utf8(EscapeUnits(round)));
    ManagedString* plain = StringNew("no escapes");
    EXPECT_EQ(Regex::Unescape(plain), plain);
}

TEST_F(RegexEscapeTest, UnescapeRefusesWhatIsNoEscape)
{
    for (const char16_t* bad : {u"\\q", u"\\8", u"\\_", u"\\Z", u"end\\", u"\\x4", u"\\u12G4", u"\\c", u"\\c1",
                                u"\\\u00e9"})
        EXPECT_EQ(EscapeRaised(CatchManaged([&] { Regex::Unescape(EscapeUnits(bad)); })), "ArgumentException")
            << Utf8(EscapeUnits(bad));
    EXPECT_EQ(EscapeRaised(CatchManaged([] { Regex::Unescape(nullptr); })), "ArgumentNullException");
}

TEST_F(RegexEscapeTest, Md5OfTheBytes)
{
    Ref<MD5> md5(MD5::Create());
    // The expected values are the first and last bytes of the well-known digest of "abc".
    Ref<ArrayOf<uint8_t>> digest(md5->ComputeHash(Encoding::UTF8()->GetBytes(StringNew("abc"))));
    ASSERT_EQ(digest->Count(), 16);
    EXPECT_EQ(digest->Elements()[0], 0x90);
    EXPECT_EQ(digest->Elements()[15], 0x72);
    Ref<ArrayOf<uint8_t>> empty(md5->ComputeHash(ArrayOf<uint8_t>::New(0)));
    EXPECT_EQ(empty->Elements()[0], 0xd4);
    EXPECT_EQ(EscapeRaised(CatchManaged([&] { md5->ComputeHash(nullptr); })), "ArgumentNullException");
}

TEST_F(RegexEscapeTest, EnvironmentVariablesAndTheEngineCommandLine)
{
    setenv("KAVRA_VANTOR_TEST_VARIABLE", "caf\xc3\xa9", 1);
    EXPECT_EQ(Utf8(Environment::GetEnvironmentVariable(StringNew("KAVRA_VANTOR_TEST_VARIABLE"))), "caf\xc3\xa9");
    unsetenv("KAVRA_VANTOR_TEST_VARIABLE");
    EXPECT_EQ(Environment::GetEnvironmentVariable(StringNew("KAVRA_VANTOR_TEST_VARIABLE")), nullptr);
    EXPECT_EQ(EscapeRaised(CatchManaged([] { Environment::GetEnvironmentVariable(nullptr); })),
              "ArgumentNullException");
    int count = 0;
    // The command line is shared by the whole process, so the real one is kept here and put back
    // at the end for later tests.
    const char* const* saved = GetCommandLineArguments(&count);
    static const char* const arguments[] = {"player", "-accountserver", "http://127.0.0.1:1/"};
    ParseCommandLine(3, arguments);
    Ref<ArrayOf<Ref<ManagedString>>> seen(Environment::GetCommandLineArgs());
    ASSERT_EQ(seen->Count(), 3);
    EXPECT_EQ(Utf8(seen->Elements()[1].Get()), "-accountserver");
    EXPECT_EQ(Utf8(seen->Elements()[2].Get()), "http://127.0.0.1:1/");
    ParseCommandLine(count, saved);
}
} // namespace
} // namespace vtest
