/*
 * Builds forms in memory and compares their headers and whole request bodies, byte for byte, with
 * expected text written out in the tests. The fixture reseeds the shared script generator before
 * each test, because a new form draws its boundary from it. Expected multipart bodies then take
 * the boundary from the form itself. The later tests go below the form: they call its methods by
 * name through the runtime's class record and exercise the transcoder that does the escaping.
 * Failing calls run inside a catch helper that hands back the exception's class name and message.
 */
#include "Managed/KavraEngine/Application/WebForm.h"
#include "Managed/KavraEngine/Application/WebTranscoder.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Managed/KavraEngine/Tests/MathTestSupport.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptRandom.h"

#include <cctype>
#include <climits>
#include <iterator>
#include <locale>
#include <string>
#include <vector>

namespace enginetest
{
namespace
{
namespace ke = kavraengine;
using Bytes = vantor::ArrayOf<uint8_t>;

// Seed 2026 gives this boundary (40 draws of the script generator).
constexpr uint32_t kSeed = 2026;

using mathtest::Utf8;

// The length comes from the string object, not from a terminator, so zero bytes survive. A literal
// holding one must be built with an explicit length, as in std::string("\x00\x7F\xFF", 3).
Bytes* ToBytes(const std::string& text)
{
    Bytes* bytes = Bytes::New(static_cast<int32_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        bytes->Elements()[i] = static_cast<uint8_t>(text[i]);
    return bytes;
}

// Uses pointer and length, so a zero byte inside a body does not cut the comparison short.
std::string FromBytes(Bytes* bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Elements()), bytes->Length());
}

// Also checks that Content-Type is the only header. A failed count is reported, but the lookup
// still runs.
std::string ContentType(ke::WebForm* form)
{
    vantor::Hashtable* headers = form->get_headers();
    EXPECT_EQ(headers->Count(), 1);
    return Utf8(vantor::Cast<vantor::ManagedString>(headers->Get(S("Content-Type"))));
}

std::string BoundaryOf(ke::WebForm* form)
{
    return FromBytes(form->boundary.ptr);
}

// A standard decoder of both forms: `escape` and two hexadecimal digits give one byte, `space` a blank.
std::string Decode(const std::string& text, char escape, char space)
{
    // Malformed escapes are copied as they stand instead of failing, so a wrong encoding shows up
    // as a difference in the caller's comparison.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == space)
            out += ' ';
        else if (text[i] == escape && i + 2 < text.size() &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            // For "%C3" the digits "C3" give 195, stored as one byte. Skipping two here plus the
            // loop's own step moves past all three characters.
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

std::string AllBytes()
{
    std::string all;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    return all;
}

// Gives each test the same starting point in the generator, so the boundary does not depend on how
// many draws earlier tests made.
class WebFormTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ScriptRandomSeed(kSeed);
    }
};
} // namespace

TEST_F(WebFormTest, TheBoundaryIsFortyLettersAndDigitsFromTheScriptGenerator)
{
    ke::WebForm* form = ke::WebForm::New();
    const std::string boundary = BoundaryOf(form);
    EXPECT_EQ(boundary, "Y9SEzso622PrO3DKKVL1Glva7RTmVTk4gbOnWAEQ");
    // The same seed repeats the boundary. The next form is made without reseeding, continues the
    // sequence and so gets another one.
    ScriptRandomSeed(kSeed);
    EXPECT_EQ(BoundaryOf(ke::WebForm::New()), boundary);
    EXPECT_NE(BoundaryOf(ke::WebForm::New()), boundary);
    EXPECT_FALSE(form->containsFiles);
    EXPECT_EQ(form->fieldNames->Count(), 0);

    // The ends of the 62 draws land on the ends of the three ranges.
    struct Case
    {
        uint32_t step; // the generator's step; the draw is 48 + step mod 62
        char expected;
    };
    // The draws 48 to 109 are spread over three ranges by closing the gaps in ASCII. Step 9 gives
    // 57, '9'. Step 10 gives 58, which moves up 7 to 65, 'A'. Step 36 gives 84, which moves up 13
    // to 97, 'a'. Step 61 gives 109 and so 122, 'z', and step 62 wraps round to '0'.
    const Case cases[] = {{0, '0'}, {9, '9'}, {10, 'A'}, {35, 'Z'}, {36, 'a'}, {61, 'z'}, {62, '0'}};
    for (const Case& c : cases)
    {
        // With x = 0 the step is w ^ (w >> 19), which w = step ^ (step >> 19) inverts.
        ScriptRandomSetState({0u, 1u, 0u, c.step ^ (c.step >> 19)});
        // Only the first character is compared, since the state fixes the step of the first draw
        // alone.
        EXPECT_EQ(BoundaryOf(ke::WebForm::New())[0], c.expected) << c.step;
    }
}

TEST_F(WebFormTest, AUrlEncodedFormPostsItsPairsByteForByte)
{
    ke::WebForm* form = ke::WebForm::New();
    EXPECT_EQ(ContentType(form), "application/x-www-form-urlencoded");
    // The pointers differ, so each call hands out its own table. A caller can add headers to one
    // without changing the next.
    EXPECT_NE(form->get_headers(), form->get_headers());
    // A form without fields gives an empty array, not null.
    EXPECT_EQ(form->get_data()->Length(), 0u);

    form->AddTextField(S("a"), S("1"));
    form->AddTextField(S("b"), S("x y"));
    // Names are escaped in the same way as values: the blank becomes '+' and the two UTF-8 bytes
    // of the letter become %C3%A4.
    form->AddTextField(S("n \xC3\xA4"), S("\xC3\xBC&=+%*-._~\t"));
    form->AddIntField(S("lap"), -42);
    // The encoding acts before the escaping. ASCII has no accented e, so each one turns into '?',
    // which is then written as %3F.
    form->AddTextFieldWithEncoding(S("ascii"), S("\xC3\xA9t\xC3\xA9"), vantor::Encoding::ASCII());
    form->AddTextField(S("empty"), S(""));
    const std::string expected =
        "a=1&b=x+y&n+%C3%A4=%C3%BC%26%3D%2B%25*-._%7E%09&lap=-42&ascii=%3Ft%3F&empty=";
    EXPECT_EQ(FromBytes(form->get_data()), expected);
    // Every call builds a new array.
    EXPECT_NE(form->get_data(), form->get_data());
    // The content type is recorded for each text field although a URL-encoded body does not show
    // it. Index 4 is the field added with the ASCII encoding.
    EXPECT_EQ(Utf8(form->types->At(0).ptr), "text/plain; charset=\"utf-8\"");
    EXPECT_EQ(Utf8(form->types->At(4).ptr), "text/plain; charset=\"us-ascii\"");
    // A text field stores a null file name, which keeps the file name list in step with the other
    // lists.
    EXPECT_EQ(form->fileNames->At(0).ptr, nullptr);
}

// Covers the four kinds of part in one body: text, contents recognised as PNG, a file with its
// name and type given, and an empty file.
TEST_F(WebFormTest, AMultipartFormPostsItsPartsByteForByte)
{
    ke::WebForm* form = ke::WebForm::New();
    const std::string boundary = BoundaryOf(form);
    // Added while the form still counts as URL-encoded, yet it comes out as a part below. The
    // format is chosen when the body is built, not when a field is added.
    form->AddTextField(S("driver"), S("Ana Lopes"));
    // The length 9 is the eight signature bytes plus one more, the shortest contents that count as
    // PNG. That yields the name shot.png and the type image/png.
    form->AddBinaryData(S("shot"), ToBytes(std::string("\x89PNG\r\n\x1A\n\x01", 9)));
    form->AddBinaryData(S("lap"), ToBytes("t=61.2"), S("lap 3.csv"), S("text/csv"));
    form->AddBinaryData(S("empty"), Bytes::New(0));
    EXPECT_TRUE(form->containsFiles);
    EXPECT_EQ(ContentType(form), "multipart/form-data; boundary=\"" + boundary + "\"");

    // Each delimiter starts with its own line break, which ends the contents before it. The empty
    // file therefore shows as the blank line after its headers followed directly by the closing
    // delimiter, which has two more dashes.
    const std::string expected = "\r\n--" + boundary +
                                 "\r\n"
                                 "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                                 "Content-Disposition: form-data; name=\"driver\"\r\n"
                                 "\r\n"
                                 "Ana Lopes"
                                 "\r\n--" +
                                 boundary +
                                 "\r\n"
                                 "Content-Type: image/png\r\n"
                                 "Content-Disposition: form-data; name=\"shot\"; filename=\"shot.png\"\r\n"
                                 "\r\n" +
                                 std::string("\x89PNG\r\n\x1A\n\x01", 9) + "\r\n--" + boundary +
                                 "\r\n"
                                 "Content-Type: text/csv\r\n"
                                 "Content-Disposition: form-data; name=\"lap\"; filename=\"lap 3.csv\"\r\n"
                                 "\r\n"
                                 "t=61.2"
                                 "\r\n--" +
                                 boundary +
                                 "\r\n"
                                 "Content-Type: application/octet-stream\r\n"
                                 "Content-Disposition: form-data; name=\"empty\"; filename=\"empty.dat\"\r\n"
                                 "\r\n"
                                 "\r\n--" +
                                 boundary + "--\r\n";
    EXPECT_EQ(FromBytes(form->get_data()), expected);

    ke::WebForm* empty = ke::WebForm::New();
    // The flag alone selects the multipart format. With no fields, just the closing delimiter is
    // left.
    empty->containsFiles = true;
    EXPECT_EQ(FromBytes(empty->get_data()), "\r\n--" + BoundaryOf(empty) + "--\r\n");
}

TEST_F(WebFormTest, OnlyContentsLongerThanTheSignatureCountAsPng)
{
    const std::string signature("\x89PNG\r\n\x1A\n", 8);
    struct Case
    {
        std::string contents;
        const char* fileName;
        const char* mimeType;
        const char* expectedName;
        const char* expectedType;
    };
    // The first two rows stand on either side of the limit: nine bytes are a PNG, the bare eight
    // are not. The last two show that name and type are filled in separately. A given name does
    // not stop the type from being detected, and a given type does not change the default
    // extension, so "raw" sent as image/jpeg is still named f.dat.
    const Case cases[] = {
        {signature + "x", nullptr, nullptr, "f.png", "image/png"},
        {signature, nullptr, nullptr, "f.dat", "application/octet-stream"},
        {"GIF89a-not-png", nullptr, nullptr, "f.dat", "application/octet-stream"},
        {"", nullptr, nullptr, "f.dat", "application/octet-stream"},
        {signature + "x", "car.bin", nullptr, "car.bin", "image/png"},
        {"raw", nullptr, "image/jpeg", "f.dat", "image/jpeg"},
    };
    for (const Case& c : cases)
    {
        ke::WebForm* form = ke::WebForm::New();
        Bytes* contents = ToBytes(c.contents);
        form->AddBinaryData(S("f"), contents, c.fileName ? S(c.fileName) : nullptr,
                            c.mimeType ? S(c.mimeType) : nullptr);
        EXPECT_EQ(Utf8(form->fileNames->At(0).ptr), c.expectedName) << c.expectedName;
        EXPECT_EQ(Utf8(form->types->At(0).ptr), c.expectedType) << c.expectedName;
        // Compares pointers: the form holds the caller's own array, so a later write to that array
        // also changes what the form holds.
        EXPECT_EQ(form->formData->At(0).ptr, contents) << "kept, not copied";
    }
}

// Names are written between quotes in a header line, where a raw quote would end the parameter
// early and a line break would end the header. Such names, and non-ASCII ones, are written as a
// quoted-printable encoded word instead.
TEST_F(WebFormTest, NamesThatCouldBreakTheQuotedParameterBecomeEncodedWords)
{
    struct Case
    {
        const char* name;
        const char* written;
    };
    // Blanks and underscores alone do not trigger the encoding, but inside an encoded word a blank
    // becomes '_'. The name a=?b is plain ASCII and is still encoded, because "=?" is how an
    // encoded word begins. Its '=' and '?' become =3D and =3F.
    const Case cases[] = {
        {"plain", "plain"},
        {"with blank-and_under.score", "with blank-and_under.score"},
        {"", ""},
        {"na\xC3\xAFve", "=?utf-8?Q?na=C3=AFve?="},
        {"a=?b", "=?utf-8?Q?a=3D=3Fb?="},
        {"x\"; name=\"evil", "=?utf-8?Q?x=22=3B_name=3D=22evil?="},
        {"back\\slash", "=?utf-8?Q?back=5Cslash?="},
        {"line\r\nbreak", "=?utf-8?Q?line=0D=0Abreak?="},
    };
    for (const Case& c : cases)
    {
        // As a field name of a text part and as the field name of a file part; as a file name too, unless it
        // holds a line break (refused there).
        ke::WebForm* form = ke::WebForm::New();
        form->AddTextField(S(c.name), S("v"));
        const bool lineBreak = std::string(c.name).find('\n') != std::string::npos;
        form->AddBinaryData(S(c.name), ToBytes("x"), lineBreak ? S("f.txt") : S(c.name), S("text/plain"));
        const std::string body = FromBytes(form->get_data());
        const std::string written(c.written);
        // Ends with the line break straight after the name, so it can match only the text part.
        // The file part goes on with a filename parameter at that point.
        const std::string textLine = "Content-Disposition: form-data; name=\"" + written + "\"\r\n";
        const std::string fileLine = "Content-Disposition: form-data; name=\"" + written + "\"; filename=\"" +
                                     (lineBreak ? std::string("f.txt") : written) + "\"\r\n";
        EXPECT_NE(body.find(textLine), std::string::npos) << c.name << "\n" << body;
        EXPECT_NE(body.find(fileLine), std::string::npos) << c.name << "\n" << body;
    }
}

TEST_F(WebFormTest, ALineBreakInAFileNameOrContentTypeIsRefused)
{
    const std::string message = "WebForm.AddBinaryData: a file name or content type holding a carriage "
                                "return or line feed is refused";
    struct Case
    {
        const char* fileName;
        const char* mimeType;
    };
    // Each row puts the break in just one of the two arguments. A lone line feed and a lone
    // carriage return are refused just as the pair is.
    const Case cases[] = {
        {"a.txt\r\nX-Injected: 1", nullptr},
        {"a\n", "text/plain"},
        {nullptr, "text/plain\r\nX-Injected: 1"},
        {"a.txt", "text/plain\r"},
    };
    for (const Case& c : cases)
    {
        ke::WebForm* form = ke::WebForm::New();
        // Lives for one pass of the loop, so the count below covers this case alone.
        ScopedLogCapture log;
        const Raised raised = Catch(
            [&]
            {
                form->AddBinaryData(S("f"), ToBytes("x"), c.fileName ? S(c.fileName) : nullptr,
                                    c.mimeType ? S(c.mimeType) : nullptr);
            });
        EXPECT_EQ(raised.className, "ArgumentException");
        EXPECT_EQ(raised.message, message);
        // Stops the test if the count is wrong, since the next line reads the first entry.
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Texts()[0].substr(0, message.size()), message);
        // The switch to multipart comes before the refusal and stays, while no field or contents
        // are added.
        EXPECT_TRUE(form->containsFiles);
        EXPECT_EQ(form->fieldNames->Count(), 0);
        EXPECT_EQ(form->formData->Count(), 0);
    }
}

TEST_F(WebFormTest, BadArgumentsRaiseAndLeaveTheFormAsItWas)
{
    // All cases share this form and its one good field, so an entry left behind by a failed call
    // would show in the counts.
    ke::WebForm* form = ke::WebForm::New();
    form->AddTextField(S("kept"), S("1"));
    struct Case
    {
        const char* what;
        // The lambdas capture nothing, which lets them convert to a plain function pointer. The
        // form comes in as the argument.
        void (*call)(ke::WebForm*);
        const char* className;
        const char* message;
        bool switchesToMultipart;
    };
    const Case cases[] = {
        {"null contents", [](ke::WebForm* f) { f->AddBinaryData(S("f"), nullptr); }, "NullReferenceException",
         "", true},
        {"null file field name", [](ke::WebForm* f) { f->AddBinaryData(nullptr, ToBytes("x")); },
         "ArgumentNullException", "Value cannot be null.\nParameter name: fieldName", true},
        {"null text field name", [](ke::WebForm* f) { f->AddTextField(nullptr, S("v")); },
         "ArgumentNullException", "Value cannot be null.\nParameter name: fieldName", false},
        {"null int field name", [](ke::WebForm* f) { f->AddIntField(nullptr, 3); }, "ArgumentNullException",
         "Value cannot be null.\nParameter name: fieldName", false},
        {"null value", [](ke::WebForm* f) { f->AddTextField(S("v"), nullptr); }, "ArgumentNullException",
         "Value cannot be null.\nParameter name: s", false},
        {"null encoding", [](ke::WebForm* f) { f->AddTextFieldWithEncoding(S("v"), S("w"), nullptr); },
         "NullReferenceException", "", false},
    };
    for (const Case& c : cases)
    {
        // A failed AddBinaryData leaves the flag set. Without this reset the cases after it would
        // see true whatever they did.
        form->containsFiles = false;
        const Raised raised = Catch([&] { c.call(form); });
        EXPECT_EQ(raised.className, c.className) << c.what;
        // An empty message in the table means that only the exception's class is checked.
        if (*c.message)
        {
            EXPECT_EQ(raised.message, c.message) << c.what;
        }
        EXPECT_EQ(form->containsFiles, c.switchesToMultipart) << c.what;
        // A field is spread over these four lists at one index, so they must stay equally long. A
        // call that fails halfway must not lengthen any of them.
        for (auto count : {form->fieldNames->Count(), form->fileNames->Count(), form->formData->Count(),
                           form->types->Count()})
            EXPECT_EQ(count, 1) << c.what;
    }
    // Makes the body URL-encoded whichever case ran last.
    form->containsFiles = false;
    EXPECT_EQ(FromBytes(form->get_data()), "kept=1");
}

TEST_F(WebFormTest, IntegerFieldsArePlainDigitsWhateverTheLocale)
{
    // A global locale that groups thousands with '.' and uses ',' as the decimal point.
    struct Grouping : std::numpunct<char>
    {
        char do_thousands_sep() const override { return '.'; }
        char do_decimal_point() const override { return ','; }
        // The character with value 3 asks for groups of three digits, so a stream using this
        // locale would write 1234567 as 1.234.567.
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale object owns the facet by reference count and deletes it, so the new has no
    // matching delete here.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Grouping));
    ke::WebForm* form = ke::WebForm::New();
    // INT_MIN matters because its positive counterpart does not fit in 32 bits, so digits cannot
    // be made by simply negating it.
    for (int32_t value : {0, 7, -1, 1234567, INT_MAX, INT_MIN})
        form->AddIntField(S("n"), value);
    std::locale::global(previous);
    EXPECT_EQ(FromBytes(form->get_data()), "n=0&n=7&n=-1&n=1234567&n=2147483647&n=-2147483648");
}

TEST_F(WebFormTest, TheManagedMembersAreReachableThroughTheClassRecord)
{
    vantor::Class* klass = vantor::ClassOf<ke::WebForm>();
    const char* fieldOrder[] = {"formData", "fieldNames", "fileNames", "types", "boundary", "containsFiles"};
    // Must stop the test on a mismatch, because the loop below indexes the expected names by the
    // class's own field count.
    ASSERT_EQ(klass->fieldCount, std::size(fieldOrder));
    for (uint32_t i = 0; i < klass->fieldCount; ++i)
        EXPECT_STREQ(klass->fields[i].name, fieldOrder[i]);

    // Allocation and construction are separate steps here. The constructor reports an exception
    // through the failure pointer.
    vantor::Object* form = vantor::ObjectNew(klass);
    vantor::Object* failure = nullptr;
    vantor::ObjectConstruct(form, &failure);
    ASSERT_EQ(failure, nullptr);
    void* textArgs[] = {S("a"), S("b c")};
    vantor::RuntimeInvoke(vantor::FindMethod(klass, "AddTextField", 2), form, textArgs, &failure);
    int32_t number = 5;
    // A reference argument is passed as the object pointer itself, a value type as the address of
    // its value.
    void* intArgs[] = {S("n"), &number};
    vantor::RuntimeInvoke(vantor::FindMethod(klass, "AddIntField", 2), form, intArgs, &failure);
    ASSERT_EQ(failure, nullptr);
    auto* data = static_cast<Bytes*>(
        vantor::RuntimeInvoke(vantor::FindMethod(klass, "get_data", 0), form, nullptr, &failure));
    ASSERT_EQ(failure, nullptr);
    EXPECT_EQ(FromBytes(data), "a=b+c&n=5");

    // Runs after the URL-encoded body was read, because this call switches the form to multipart
    // even though it fails. The null contents raise inside the method, and the exception comes
    // back through the failure pointer.
    void* fileArgs[] = {S("f"), nullptr, nullptr, nullptr};
    vantor::RuntimeInvoke(vantor::FindMethod(klass, "AddBinaryData", 4), form, fileArgs, &failure);
    ASSERT_NE(failure, nullptr);
    EXPECT_STREQ(failure->klass->name, "NullReferenceException");
    EXPECT_TRUE(static_cast<ke::WebForm*>(form)->containsFiles);

    // The transcoder's tables as its class initialiser leaves them, in declaration order.
    vantor::Class* transcoder = vantor::ClassOf<ke::WebTranscoder>();
    vantor::EnsureClassInitialized(transcoder);
    const char* staticOrder[] = {"s_QuotedPrintableDigits", "s_UrlDigits",
                                 "s_UrlEscapeChar",         "s_UrlSpace",
                                 "s_UrlForbidden",          "s_QuotedPrintableEscapeChar",
                                 "s_QuotedPrintableSpace",  "s_QuotedPrintableForbidden"};
    ASSERT_EQ(transcoder->fieldCount, std::size(staticOrder));
    for (uint32_t i = 0; i < transcoder->fieldCount; ++i)
        EXPECT_STREQ(transcoder->fields[i].name, staticOrder[i]);
    EXPECT_EQ(FromBytes(ke::WebTranscoder::s_QuotedPrintableDigits.ptr), "0123456789ABCDEF");
    EXPECT_EQ(FromBytes(ke::WebTranscoder::s_UrlDigits.ptr), "0123456789ABCDEF");
    // Joins the four single-byte settings in order: URL escape and blank, then quoted-printable
    // escape and blank.
    const std::string singles = {char(ke::WebTranscoder::s_UrlEscapeChar),
                                 char(ke::WebTranscoder::s_UrlSpace),
                                 char(ke::WebTranscoder::s_QuotedPrintableEscapeChar),
                                 char(ke::WebTranscoder::s_QuotedPrintableSpace)};
    EXPECT_EQ(singles, "%+=_");
}

TEST_F(WebFormTest, UrlEncodingKeepsOnlyLettersDigitsAndFourMarks)
{
    std::string kept;
    const std::string encoded = FromBytes(ke::WebTranscoder::UrlEncode(ToBytes(AllBytes())));
    // Collects what was not escaped. The input runs from 0 to 255, so the result is in ASCII
    // order. The leading '+' is the blank, 32; the plus sign itself became %2B.
    for (size_t i = 0; i < encoded.size(); ++i)
    {
        if (encoded[i] == '%')
            i += 2;
        else
            kept += encoded[i];
    }
    EXPECT_EQ(kept, "+*-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(Decode(encoded, '%', '+'), AllBytes());

    struct Case
    {
        std::string input;
        std::string url;
        std::string quotedPrintable;
    };
    // The two encodings escape different marks: URL encoding keeps '_' and '.' but escapes '+',
    // '!' and '/', while quoted-printable does the reverse.
    const Case cases[] = {
        {"", "", ""},
        {"a b", "a+b", "a_b"},
        {"+_=%?", "%2B_%3D%25%3F", "+=5F=3D=25=3F"},
        {std::string("\x00\x7F\xFF", 3), "%00%7F%FF", "=00=7F=FF"},
        {"\"\\\r\n", "%22%5C%0D%0A", "=22=5C=0D=0A"},
        {"!*-/.~", "%21*-%2F.%7E", "!*-/=2E=7E"},
        {"\xC3\xA4", "%C3%A4", "=C3=A4"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FromBytes(ke::WebTranscoder::UrlEncode(ToBytes(c.input))), c.url) << c.url;
        vantor::ManagedString* text = vantor::Encoding::UTF8()->GetString(
            ToBytes(c.input)->Elements(), static_cast<int32_t>(c.input.size()));
        // Quoted-printable starts from a string, so it is checked only where the bytes survive the
        // trip through UTF-8 text. The byte FF never occurs in valid UTF-8.
        if (Utf8(text) == c.input)
        {
            const std::string qp =
                Utf8(ke::WebTranscoder::QuotedPrintableEncode(text, vantor::Encoding::UTF8()));
            EXPECT_EQ(qp, c.quotedPrintable) << c.url;
            EXPECT_EQ(Decode(qp, '=', '_'), c.input) << c.url;
        }
    }
}

TEST_F(WebFormTest, TheSmallTranscoderMembers)
{
    Bytes* lower = ToBytes("0123456789abcdef");
    // The table passed in decides the letter case. 0xAF splits into 10 and 15, which pick 'a' and
    // 'f'.
    EXPECT_EQ(FromBytes(ke::WebTranscoder::ByteToHex(0xAF, lower)), "af");
    // Reading a static field runs the class initialiser in converted code; here it is run by hand.
    vantor::EnsureClassInitialized(vantor::ClassOf<ke::WebTranscoder>());
    EXPECT_EQ(FromBytes(ke::WebTranscoder::ByteToHex(0x0A, ke::WebTranscoder::s_UrlDigits.ptr)), "0A");
    // Encode with its own escape, space, set and table choice.
    EXPECT_EQ(FromBytes(ke::WebTranscoder::Encode(ToBytes("a b\xFFq"), '#', '~', ToBytes("q"), true)),
              "a~b#FF#71");

    EXPECT_TRUE(ke::WebTranscoder::ByteArrayContains(ToBytes("abc"), 'c'));
    EXPECT_FALSE(ke::WebTranscoder::ByteArrayContains(ToBytes("abc"), 'd'));
    // An empty array does not contain even zero.
    EXPECT_FALSE(ke::WebTranscoder::ByteArrayContains(Bytes::New(0), 0));

    struct Case
    {
        std::string bytes;
        bool clean;
    };
    // Blank and tilde, 0x20 and 0x7E, are the two ends of the clean range. Tab lies below it and
    // 0x7F just above.
    const Case cases[] = {{"", true},    {" ~", true},    {"plain name", true},
                          {"\t", false}, {"\x7F", false}, {"\xC3\xA4", false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ke::WebTranscoder::SevenBitClean(ToBytes(c.bytes)), c.clean) << c.bytes;
        // This overload encodes the string first and then judges the bytes, so the answer depends
        // on the encoding.
        EXPECT_EQ(ke::WebTranscoder::SevenBitClean(S(c.bytes.c_str()), vantor::Encoding::UTF8()), c.clean)
            << c.bytes;
    }
    // The ASCII encoding turns a non-ASCII letter into '?', which is clean.
    EXPECT_TRUE(ke::WebTranscoder::SevenBitClean(S("\xC3\xA4"), vantor::Encoding::ASCII()));

    EXPECT_EQ(Catch([] { ke::WebTranscoder::UrlEncode(nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(Catch([] { ke::WebTranscoder::Encode(ToBytes("a"), '%', '+', nullptr, false); }).className,
              "NullReferenceException");
    // The high digit of 0xFF is 15, past the end of a table of four.
    EXPECT_EQ(Catch([] { ke::WebTranscoder::ByteToHex(0xFF, ToBytes("0123")); }).className,
              "IndexOutOfRangeException");
    EXPECT_EQ(
        Catch([] { ke::WebTranscoder::QuotedPrintableEncode(nullptr, vantor::Encoding::UTF8()); }).className,
        "ArgumentNullException");
    EXPECT_EQ(Catch([] { ke::WebTranscoder::SevenBitClean(S("a"), nullptr); }).className,
              "NullReferenceException");
}
} // namespace enginetest
