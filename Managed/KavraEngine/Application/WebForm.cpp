/*
 * Collects form fields and files in four parallel lists and builds a request's Content-Type header
 * and body from them. Each successful add appends one entry to every list, so an index means the
 * same part in all four. A form without binary data becomes URL-encoded name=value pairs; once
 * binary data is added, the whole form becomes multipart sections divided by the boundary drawn at
 * construction. get_headers and get_data both depend on that switch and that boundary, so read
 * both with no add in between. Buffer gathers the pieces of the body and copies them into one
 * array at the end.
 */
#include "Managed/KavraEngine/Application/WebForm.h"

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Random.h"
#include "Managed/KavraEngine/Application/WebTranscoder.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

namespace kavraengine
{
using vantor::ArrayOf;
using vantor::Encoding;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
using Bytes = ArrayOf<uint8_t>;
using TextList = vantor::List<Ref<ManagedString>>;
using DataList = vantor::List<Ref<Bytes>>;

constexpr const char* kContentTypeHeader = "Content-Type";
constexpr const char* kUrlEncodedFormType = "application/x-www-form-urlencoded";
// Ends inside an open quote, which get_headers closes with kQuote after the boundary.
constexpr const char* kMultipartTypePrefix = "multipart/form-data; boundary=\"";
constexpr const char* kTextTypePrefix = "text/plain; charset=\"";
constexpr const char* kQuote = "\"";
constexpr const char* kPngFileSuffix = ".png";
constexpr const char* kGenericFileSuffix = ".dat";
constexpr const char* kPngType = "image/png";
constexpr const char* kGenericType = "application/octet-stream";
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Pieces of the bodies (ASCII).
constexpr std::string_view kPairSeparator = "&";
constexpr std::string_view kNameValueSeparator = "=";
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kDelimiterDashes = "--";
constexpr std::string_view kPartTypeLabel = "Content-Type: ";
constexpr std::string_view kDispositionStart = "Content-Disposition: form-data; name=\"";
constexpr std::string_view kFileNameStart = "; filename=\"";
constexpr std::string_view kClosingQuote = "\"";

// RFC 2047 encoded word: start marker, charset, "?Q?", encoded text, end marker.
constexpr const char* kEncodedWordStart = "=?";
constexpr const char* kEncodedWordQ = "?Q?";
constexpr const char* kEncodedWordEnd = "?=";

constexpr const char* kLineBreakInFilePartMessage =
    "WebForm.AddBinaryData: a file name or content type holding a carriage return or line feed is refused";

[[noreturn]] void RaiseNullArgument(const char* parameter)
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::ArgumentNullException>(),
                         "Value cannot be null.\nParameter name: %s", parameter);
}

ManagedString* Concat(const char* prefix, ManagedString* middle, const char* suffix)
{
    vantor::StringBuilder* builder = vantor::StringBuilder::New();
    builder->AppendUtf8(prefix);
    builder->Append(middle);
    builder->AppendUtf8(suffix);
    return builder->ToManagedString();
}

// The method is looked up once and kept. The call is virtual, so the encoding's own class supplies
// the name.
ManagedString* WebNameOf(Encoding* encoding)
{
    static const Method* s_GetWebName = vantor::FindMethod(vantor::ClassOf<Encoding>(), "get_WebName", 0);
    return vantor::CallVirtual<Ref<ManagedString>>(s_GetWebName, encoding).ptr;
}

bool ContainsUnit(const ManagedString* text, char16_t unit)
{
    for (int32_t i = 0; i < text->length; ++i)
        if (text->Chars()[i] == unit)
            return true;
    return false;
}

// The bound i + 1 keeps the second read inside the text; a text of no or one unit never enters the
// loop.
bool ContainsPair(const ManagedString* text, char16_t first, char16_t second)
{
    for (int32_t i = 0; i + 1 < text->length; ++i)
        if (text->Chars()[i] == first && text->Chars()[i + 1] == second)
            return true;
    return false;
}

// Needs at least one byte beyond the signature, so contents of exactly eight bytes are never taken
// as PNG. The length test also keeps memcmp within the array.
bool IsPng(Bytes* contents)
{
    return contents->Length() > sizeof(kPngSignature) &&
           std::memcmp(contents->Elements(), kPngSignature, sizeof(kPngSignature)) == 0;
}

// The body as a list of pieces, copied once into the final array: the fixed texts and header words are
// kept in one text of their own, part contents stay where they are (the form's lists keep them alive)
// and are copied, or URL-encoded, straight into the array.
class Buffer
{
public:
    // The capacity is only a first reservation for m_Text; longer bodies still grow.
    explicit Buffer(size_t capacity) : m_Url(WebByteEncoder::Url()) { m_Text.reserve(capacity); }

    void Write(std::string_view text)
    {
        // Extends the last piece while it is text and starts a new one after contents. Writing
        // "ab", five content bytes and "c" gives three pieces: text at offset 0 with count 2, the
        // contents, and text at offset 2 with count 1. Offsets are kept because m_Text can move in
        // memory as it grows.
        if (m_Pieces.empty() || m_Pieces.back().contents != nullptr)
            m_Pieces.push_back({nullptr, m_Text.size(), 0, false});
        m_Text.append(text);
        m_Pieces.back().count += text.size();
        m_Total += text.size();
    }
    // Bytes that live only as long as this call (an encoded name, say) are copied now.
    void WriteCopy(Ref<Bytes> bytes)
    {
        Write(std::string_view(reinterpret_cast<const char*>(bytes->Elements()), bytes->Length()));
    }
    // Part contents, held by the form until the body is built.
    void WriteContents(Ref<Bytes> bytes) { Add(bytes->Elements(), bytes->Length(), false); }
    void WriteUrlEncoded(Ref<Bytes> bytes) { Add(bytes->Elements(), bytes->Length(), true); }
    // Encoded now, for bytes that live only as long as this call.
    void WriteUrlEncodedCopy(Ref<Bytes> bytes)
    {
        // The string gets its encoded size first, since EncodeInto writes straight into it.
        std::string encoded(m_Url.EncodedLength(bytes->Elements(), bytes->Length()), '\0');
        m_Url.EncodeInto(bytes->Elements(), bytes->Length(), reinterpret_cast<uint8_t*>(encoded.data()));
        Write(encoded);
    }

    Bytes* ToArray() const
    {
        // Managed arrays have a 32-bit signed length, so the total is tested before the cast,
        // which would otherwise yield a wrong length.
        if (m_Total > static_cast<size_t>(INT32_MAX))
            vantor::RaiseArgumentOutOfRangeException("The form body would not fit in one array.");
        Bytes* array = Bytes::New(static_cast<int32_t>(m_Total));
        uint8_t* out = array->Elements();
        for (const Piece& piece : m_Pieces)
        {
            // Text offsets become addresses only now, when m_Text no longer grows.
            const uint8_t* from = piece.contents
                                      ? piece.contents
                                      : reinterpret_cast<const uint8_t*>(m_Text.data()) + piece.offset;
            // count is the length before encoding, so the write position has to come from
            // EncodeInto and not from adding count.
            if (piece.urlEncoded)
                out = m_Url.EncodeInto(from, piece.count, out);
            else if (piece.count != 0)
            {
                std::memcpy(out, from, piece.count);
                out += piece.count;
            }
        }
        return array;
    }

private:
    struct Piece
    {
        const uint8_t* contents; // null: m_Text from offset
        size_t offset;
        size_t count;
        // Set only for contents pieces; text pieces are already in their final form.
        bool urlEncoded;
    };

    // Keeps the pointer and copies nothing, so the array must stay alive and unchanged until
    // ToArray. The encoded length is added to m_Total here, and a byte changed later could make
    // the output longer or shorter than the array made for it.
    void Add(const uint8_t* contents, size_t count, bool urlEncoded)
    {
        m_Pieces.push_back({contents, 0, count, urlEncoded});
        m_Total += urlEncoded ? m_Url.EncodedLength(contents, count) : count;
    }

    WebByteEncoder m_Url;
    std::string m_Text;
    std::vector<Piece> m_Pieces;
    size_t m_Total = 0;
};

// A field or file name as it stands between the quotes of a parameter: unchanged when it is printable
// ASCII without an encoded-word start, '"' or '\'; otherwise as one encoded word, so that no name can
// close the quoted string and add parameters of its own.
void WriteHeaderWord(Buffer& buffer, ManagedString* text)
{
    Encoding* utf8 = Encoding::UTF8();
    Bytes* bytes = utf8->GetBytes(text);
    // The test for "=?" keeps a plain name from being read as an encoded word. A name such as a"b
    // fails the quote test and takes the path below, which gives the form =?utf-8?Q?...?=.
    if (WebTranscoder::SevenBitClean(bytes) && !ContainsPair(text, u'=', u'?') && !ContainsUnit(text, u'"') &&
        !ContainsUnit(text, u'\\'))
    {
        buffer.WriteCopy(bytes);
        return;
    }
    vantor::StringBuilder* word = vantor::StringBuilder::New();
    word->AppendUtf8(kEncodedWordStart);
    word->Append(WebNameOf(utf8));
    word->AppendUtf8(kEncodedWordQ);
    word->Append(WebTranscoder::QuotedPrintableEncode(text, utf8));
    word->AppendUtf8(kEncodedWordEnd);
    buffer.WriteCopy(utf8->GetBytes(word->ToManagedString()));
}
} // namespace

WebForm* WebForm::New()
{
    WebForm* form = vantor::New<WebForm>();
    form->ctor();
    return form;
}

void WebForm::ctor()
{
    formData = DataList::New();
    fieldNames = TextList::New();
    fileNames = TextList::New();
    types = TextList::New();
    // 62 equally likely draws: 48-57 stay digits, 58-83 move up to 'A'-'Z', 84-109 up to 'a'-'z'.
    Bytes* drawn = Bytes::New(kBoundaryLength);
    for (int32_t i = 0; i < kBoundaryLength; ++i)
    {
        int32_t r = Random::RandomRangeInt(48, 110);
        // The two shifts build on each other, so their order matters. 57 stays '9'; 58 becomes 65,
        // 'A'; 83 becomes 90, 'Z'; 84 becomes 91 and then 97, 'a'; 109 becomes 116 and then 122,
        // 'z'.
        if (r >= 58)
            r += 7;
        if (r >= 91)
            r += 6;
        drawn->Elements()[i] = static_cast<uint8_t>(r);
    }
    boundary = drawn;
    containsFiles = false;
}

void WebForm::AddTextField(ManagedString* fieldName, ManagedString* value)
{
    AddTextFieldWithEncoding(fieldName, value, Encoding::UTF8());
}

void WebForm::AddTextFieldWithEncoding(ManagedString* fieldName, ManagedString* value, Encoding* encoding)
{
    if (!fieldName)
        RaiseNullArgument("fieldName");
    // A null encoding raises the null-reference exception when it is first used through this Ref.
    Ref<Encoding> chosen(encoding);
    // Everything that can fail runs before the first list grows, so the four lists keep one length.
    Bytes* bytes = chosen->GetBytes(value);
    ManagedString* type = Concat(kTextTypePrefix, WebNameOf(encoding), kQuote);
    fieldNames->Add(fieldName);
    // The null keeps the lists in step and marks a text field, for which get_data writes no
    // filename parameter.
    fileNames->Add(nullptr);
    formData->Add(bytes);
    types->Add(type);
}

void WebForm::AddIntField(ManagedString* fieldName, int32_t i)
{
    AddTextField(fieldName, vantor::FormatInt64(i, nullptr));
}

void WebForm::AddBinaryData(ManagedString* fieldName, Bytes* contents)
{
    // The two nulls make the full form work out a file name and content type from the field name
    // and the contents.
    AddBinaryData(fieldName, contents, nullptr, nullptr);
}

void WebForm::AddBinaryData(ManagedString* fieldName, Bytes* contents, ManagedString* fileName,
                            ManagedString* mimeType)
{
    // Only the constructor sets this to false, so one binary part moves the whole form to
    // multipart, including text fields added earlier.
    containsFiles = true;
    if (!contents)
        vantor::RaiseNullReference();
    if (!fieldName)
        RaiseNullArgument("fieldName");
    // get_data writes the content type as it stands, and a line break in it would end that header
    // line and start another. A null is skipped here because its default is filled in below.
    for (ManagedString* text : {fileName, mimeType})
    {
        if (text && (ContainsUnit(text, u'\r') || ContainsUnit(text, u'\n')))
        {
            Debug::LogError(vantor::StringNew(kLineBreakInFilePartMessage));
            vantor::RaiseArgumentException("%s", kLineBreakInFilePartMessage);
        }
    }
    const bool png = IsPng(contents);
    // Each default applies on its own. For a field "shot", PNG contents give "shot.png" and
    // image/png, other contents "shot.dat" and application/octet-stream.
    if (!fileName)
        fileName = Concat("", fieldName, png ? kPngFileSuffix : kGenericFileSuffix);
    if (!mimeType)
        mimeType = vantor::StringNew(png ? kPngType : kGenericType);
    // The lists grow only after every check has passed, so a refused part leaves them at equal
    // lengths.
    fieldNames->Add(fieldName);
    fileNames->Add(fileName);
    formData->Add(contents);
    types->Add(mimeType);
}

vantor::Hashtable* WebForm::get_headers()
{
    vantor::Hashtable* table = vantor::Hashtable::New();
    ManagedString* type = vantor::StringNew(kUrlEncodedFormType);
    if (containsFiles)
    {
        Ref<Bytes> delimiter(boundary);
        // The boundary holds only ASCII letters and digits, so the decoded text matches the bytes
        // that get_data writes between the parts.
        type = Concat(kMultipartTypePrefix,
                      Encoding::UTF8()->GetString(delimiter->Elements(), delimiter->Count()), kQuote);
    }
    table->Set(vantor::StringNew(kContentTypeHeader), type);
    return table;
}

Bytes* WebForm::get_data()
{
    Buffer body(1024);
    const int32_t count = fieldNames->Count();
    if (!containsFiles)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            if (i > 0)
                body.Write(kPairSeparator);
            // The name's bytes are a temporary array and are encoded at once, while the value is
            // held by formData and can wait for ToArray. Fields a and b with values 1 and 2 give
            // a=1&b=2.
            body.WriteUrlEncodedCopy(Encoding::UTF8()->GetBytes(fieldNames->At(i).ptr));
            body.Write(kNameValueSeparator);
            body.WriteUrlEncoded(formData->At(i));
        }
        return body.ToArray();
    }
    Ref<Bytes> delimiter(boundary);
    for (int32_t i = 0; i < count; ++i)
    {
        // In multipart bodies the line break before a delimiter belongs to the delimiter, so the
        // contents of the part before it end exactly where their bytes end. The first part gets
        // one too, so the body starts with a line break.
        body.Write(kLineBreak);
        body.Write(kDelimiterDashes);
        body.WriteCopy(delimiter);
        body.Write(kLineBreak);
        body.Write(kPartTypeLabel);
        body.WriteCopy(Encoding::UTF8()->GetBytes(types->At(i).ptr));
        body.Write(kLineBreak);
        body.Write(kDispositionStart);
        WriteHeaderWord(body, fieldNames->At(i).ptr);
        body.Write(kClosingQuote);
        if (ManagedString* fileName = fileNames->At(i).ptr)
        {
            body.Write(kFileNameStart);
            WriteHeaderWord(body, fileName);
            body.Write(kClosingQuote);
        }
        // The first break ends the disposition line; the second makes the empty line that
        // separates a part's headers from its contents.
        body.Write(kLineBreak);
        body.Write(kLineBreak);
        body.WriteContents(formData->At(i));
    }
    // Dashes on both sides of the boundary mark the end of the last part; without the trailing
    // pair a reader would expect another one.
    body.Write(kLineBreak);
    body.Write(kDelimiterDashes);
    body.WriteCopy(delimiter);
    body.Write(kDelimiterDashes);
    body.Write(kLineBreak);
    return body.ToArray();
}

namespace
{
void WebForm_ctor(WebForm* self, const Method*)
{
    // As in the other adapters here, the Ref makes a null self raise the null-reference exception
    // before the member runs.
    Ref<WebForm>(self)->ctor();
}
void WebForm_AddTextField(WebForm* self, ManagedString* fieldName, ManagedString* value, const Method*)
{
    Ref<WebForm>(self)->AddTextField(fieldName, value);
}
void WebForm_AddTextFieldWithEncoding(WebForm* self, ManagedString* fieldName, ManagedString* value,
                                      Encoding* encoding, const Method*)
{
    Ref<WebForm>(self)->AddTextFieldWithEncoding(fieldName, value, encoding);
}
void WebForm_AddIntField(WebForm* self, ManagedString* fieldName, int32_t i, const Method*)
{
    Ref<WebForm>(self)->AddIntField(fieldName, i);
}
void WebForm_AddBinaryData(WebForm* self, ManagedString* fieldName, Bytes* contents, const Method*)
{
    Ref<WebForm>(self)->AddBinaryData(fieldName, contents);
}
void WebForm_AddBinaryDataFull(WebForm* self, ManagedString* fieldName, Bytes* contents,
                               ManagedString* fileName, ManagedString* mimeType, const Method*)
{
    Ref<WebForm>(self)->AddBinaryData(fieldName, contents, fileName, mimeType);
}
Ref<vantor::Hashtable> WebForm_get_headers(WebForm* self, const Method*)
{
    return Ref<WebForm>(self)->get_headers();
}
Ref<Bytes> WebForm_get_data(WebForm* self, const Method*)
{
    return Ref<WebForm>(self)->get_data();
}
} // namespace

// The two AddBinaryData entries share one managed name and differ in their adapters' parameters;
// the shorter adapter leads to the full member through the two-argument overload.
VANTOR_CLASS_BEGIN(WebForm, "KavraEngine", "WebForm", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(formData, vantor::kFieldPrivate)
VANTOR_FIELD(fieldNames, vantor::kFieldPrivate)
VANTOR_FIELD(fileNames, vantor::kFieldPrivate)
VANTOR_FIELD(types, vantor::kFieldPrivate)
VANTOR_FIELD(boundary, vantor::kFieldPrivate)
VANTOR_FIELD(containsFiles, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &WebForm_ctor)
VANTOR_METHOD("AddTextField", &WebForm_AddTextField)
VANTOR_METHOD("AddTextFieldWithEncoding", &WebForm_AddTextFieldWithEncoding)
VANTOR_METHOD("AddIntField", &WebForm_AddIntField)
VANTOR_METHOD("AddBinaryData", &WebForm_AddBinaryData)
VANTOR_METHOD("AddBinaryData", &WebForm_AddBinaryDataFull)
VANTOR_METHOD("get_headers", &WebForm_get_headers)
VANTOR_METHOD("get_data", &WebForm_get_data)
VANTOR_CLASS_END()
} // namespace kavraengine
