/*
 * Passes web requests from scripts to the engine's internal calls and turns the answers into text,
 * header tables and encodings. The constructors flatten a header table into a key, value array and
 * hand it over with the URL and body. On the way back, GetText takes its encoding from
 * ChooseTextEncoding, which looks in the table that GetResponseHeaders builds through
 * ParseHeaderText, so text and headers alike need a finished request. The WWW_ functions adapt the
 * members to the runtime's calling convention, and the class table at the end binds them to their
 * managed names.
 */
#include "Managed/KavraEngine/Application/WWW.h"

#include <string>
#include <string_view>

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/KavraException.h"
#include "Managed/KavraEngine/Application/WebForm.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr const char* kHeadersNotDoneMessage =
    "The response headers of a WWW request cannot be read before the request has finished.";
constexpr const char* kTextNotDoneMessage =
    "The text of a WWW request cannot be read before the request has finished.";
constexpr const char* kNullHeaderTextMessage = "The header text must not be null.\nParameter name: text";
constexpr int32_t kArgumentHResult = static_cast<int32_t>(0x80070057u);
// The status line of an HTTP response, and the key it is kept under.
constexpr std::u16string_view kStatusLinePrefix = u"HTTP/";
constexpr const char* kStatusKey = "STATUS";
constexpr std::u16string_view kHeaderSeparator = u": ";
// In lower case because ParseHeaderText stores header names that way.
constexpr std::u16string_view kContentTypeKey = u"content-type";
constexpr std::u16string_view kCharsetParameter = u"charset";
constexpr std::u16string_view kUnknownCharsetPrefix = u"Unsupported charset '";
constexpr std::u16string_view kUnknownCharsetSuffix =
    u"' in the response's Content-Type; the text is decoded as UTF-8.";

// The result code is written between creating and raising the exception, so a handler that reads
// it sees the caller's value.
[[noreturn]] void RaiseWithResult(vantor::Class* klass, const char* message, int32_t result)
{
    auto* exception = static_cast<vantor::Exception*>(vantor::ExceptionNew(klass, message));
    exception->_HResult = result;
    vantor::Raise(exception);
}

// Borrows the units without copying, so the string must stay alive as long as the view is used. s
// must not be null, as its length is read at once.
std::u16string_view View(const ManagedString* s)
{
    return std::u16string_view(s->Chars(), size_t(s->length));
}

ManagedString* NewString(std::u16string_view text)
{
    return vantor::StringNewUtf16(text.data(), int32_t(text.size()));
}

// Changes A to Z only; an accented capital passes through as it is.
char16_t AsciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Header names are ASCII tokens: lower-cased by ASCII rules, so the keys never depend on a locale.
ManagedString* AsciiLowerString(std::u16string_view text)
{
    ManagedString* out = NewString(text);
    for (int32_t i = 0; i < out->length; ++i)
        out->Chars()[i] = AsciiLower(out->Chars()[i]);
    return out;
}

// Gives the index of the first match, or npos. The bound adds to at instead of subtracting from
// text.size(), so a text shorter than the word runs no step rather than wrapping round. Looking
// for "charset" in "text/html; Charset=x" gives 11.
size_t FindIgnoringAsciiCase(std::u16string_view text, std::u16string_view word)
{
    for (size_t at = 0; at + word.size() <= text.size(); ++at)
    {
        size_t i = 0;
        while (i < word.size() && AsciiLower(text[at + i]) == AsciiLower(word[i]))
            ++i;
        if (i == word.size())
            return at;
    }
    return std::u16string_view::npos;
}

// The range from tab to carriage return also takes in line feed, vertical tab and form feed. The
// single values are next line, no-break space, and the line and paragraph separators.
bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0 || c == 0x2028 || c == 0x2029;
}

// Strips any number of matching units from both ends; a text made up of nothing else ends as an
// empty view. The test is a parameter so that one loop serves white space and quotes.
std::u16string_view Trim(std::u16string_view text, bool (*trimmed)(char16_t))
{
    while (!text.empty() && trimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && trimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}

void SetHeader(HeaderDictionary* table, ManagedString* key, ManagedString* value)
{
    HeaderDictionary::set_Item(table, key, value, nullptr);
}

// A Hashtable can hold objects of any type, so each key and value is turned into text here, and a
// null one raises instead of leaving a gap in the array.
ManagedString* TextOf(vantor::Object* object)
{
    if (object == nullptr)
        vantor::RaiseNullReference();
    return vantor::ObjectToString(object);
}

void WWW_ctor(WWW* self, ManagedString* url, const Method*)
{
    icall::Get_WWW_InitWWW()(self, url, nullptr, nullptr);
}
void WWW_ctor_post(WWW* self, ManagedString* url, ByteArray* postData, HeaderDictionary* headers,
                   const Method*)
{
    // Flattening comes before the internal call, so a null key or value raises before any request
    // is started.
    TextArray* flattened = WWW::FlattenHeaders(headers);
    icall::Get_WWW_InitWWW()(self, url, postData, flattened);
}
void WWW_ctor_form(WWW* self, ManagedString* url, WebForm* form, const Method*)
{
    // The headers first, then the body, as the form's own members would be read by a script.
    Ref<WebForm> body(form);
    TextArray* headers = WWW::FlattenHeaders(body->get_headers());
    ByteArray* data = body->get_data();
    icall::Get_WWW_InitWWW()(self, url, data, headers);
}
void WWW_Dispose(WWW* self, const Method*)
{
    // The member is called through a Ref, whose dereference raises the null-reference exception
    // for a null self. The other instance members' adapters do the same; the constructors and the
    // finaliser pass self straight on.
    Ref<WWW>(self)->Dispose();
}
void WWW_Finalize(WWW* self, const Method*)
{
    // Without cancelling: the engine may still be using the request. An exception leaves through the
    // runtime's finaliser call, which logs it.
    icall::Get_WWW_DestroyWWW()(self, icall::BoolArg(false));
}
bool WWW_get_isDone(WWW* self, const Method*)
{
    return Ref<WWW>(self)->get_isDone();
}
ManagedString* WWW_get_responseHeadersString(WWW* self, const Method*)
{
    return Ref<WWW>(self)->get_responseHeadersString();
}
HeaderDictionary* WWW_GetResponseHeaders(WWW* self, const Method*)
{
    return Ref<WWW>(self)->GetResponseHeaders();
}
ByteArray* WWW_get_bytes(WWW* self, const Method*)
{
    return Ref<WWW>(self)->get_bytes();
}
ManagedString* WWW_GetText(WWW* self, const Method*)
{
    return Ref<WWW>(self)->GetText();
}
vantor::Encoding* WWW_get_AsciiEncoding(void*, const Method*)
{
    return WWW::get_AsciiEncoding();
}
vantor::Encoding* WWW_ChooseTextEncoding(WWW* self, const Method*)
{
    return Ref<WWW>(self)->ChooseTextEncoding();
}
HeaderDictionary* WWW_ParseHeaderText(void*, ManagedString* text, const Method*)
{
    return WWW::ParseHeaderText(text);
}
TextArray* WWW_FlattenHeaders_Hashtable(void*, vantor::Hashtable* headers, const Method*)
{
    return WWW::FlattenHeaders(headers);
}
TextArray* WWW_FlattenHeaders_Dictionary(void*, HeaderDictionary* headers, const Method*)
{
    return WWW::FlattenHeaders(headers);
}
ManagedString* WWW_get_error(WWW* self, const Method*)
{
    return Ref<WWW>(self)->get_error();
}
Object* WWW_GetTexture(WWW* self, bool markNonReadable, const Method*)
{
    return Ref<WWW>(self)->GetTexture(markNonReadable);
}
Object* WWW_get_texture(WWW* self, const Method*)
{
    return Ref<WWW>(self)->get_texture();
}
} // namespace

WWW* WWW::New(ManagedString* url)
{
    Ref<WWW> www(vantor::New<WWW>());
    // Runs the same function that the class table registers as .ctor, so an object made from C++
    // is set up just like one that a script constructs.
    WWW_ctor(www.Get(), url, nullptr);
    return www.Get();
}

WWW* WWW::New(ManagedString* url, ByteArray* postData, HeaderDictionary* headers)
{
    Ref<WWW> www(vantor::New<WWW>());
    WWW_ctor_post(www.Get(), url, postData, headers, nullptr);
    return www.Get();
}

WWW* WWW::New(ManagedString* url, WebForm* form)
{
    Ref<WWW> www(vantor::New<WWW>());
    WWW_ctor_form(www.Get(), url, form, nullptr);
    return www.Get();
}

void WWW::Dispose()
{
    // The flag is the only difference from the finaliser's call: true also cancels a request that
    // is still running.
    icall::Get_WWW_DestroyWWW()(this, icall::BoolArg(true));
}

bool WWW::get_isDone()
{
    return icall::BoolResult(icall::Get_WWW_get_isDone()(this));
}

ManagedString* WWW::get_responseHeadersString()
{
    return icall::Get_WWW_get_responseHeadersString()(this);
}

HeaderDictionary* WWW::GetResponseHeaders()
{
    if (!get_isDone())
        RaiseWithResult(vantor::ClassOf<KavraException>(), kHeadersNotDoneMessage, kKavraExceptionHResult);
    // If the internal call gives no header text, ParseHeaderText raises its argument exception, so
    // the result here is never null.
    return ParseHeaderText(get_responseHeadersString());
}

ByteArray* WWW::get_bytes()
{
    return static_cast<ByteArray*>(icall::Get_WWW_get_bytes()(this));
}

ManagedString* WWW::GetText()
{
    // ChooseTextEncoding would reach the same check through GetResponseHeaders, but testing here
    // first gives the message about the text instead of the one about the headers.
    if (!get_isDone())
        RaiseWithResult(vantor::ClassOf<KavraException>(), kTextNotDoneMessage, kKavraExceptionHResult);
    Ref<ByteArray> bytes(get_bytes());
    // Chosen before the bytes are tested, so an error from the headers is raised ahead of the
    // null-argument one.
    vantor::Encoding* encoding = ChooseTextEncoding();
    if (!bytes)
        vantor::RaiseByClass(vantor::ClassOf<vantor::ArgumentNullException>(),
                             "Value cannot be null.\nParameter name: bytes");
    return encoding->GetString(bytes->Elements(), bytes->Count());
}

vantor::Encoding* WWW::get_AsciiEncoding()
{
    return vantor::Encoding::ASCII();
}

vantor::Encoding* WWW::ChooseTextEncoding()
{
    Ref<HeaderDictionary> headers(GetResponseHeaders());
    Ref<ManagedString> contentType;
    if (!HeaderDictionary::TryGetValue(headers.Get(), NewString(kContentTypeKey), &contentType, nullptr) ||
        !contentType)
        return vantor::Encoding::UTF8();
    std::u16string_view value = View(contentType.Get());
    const size_t parameter = FindIgnoringAsciiCase(value, kCharsetParameter);
    if (parameter == std::u16string_view::npos)
        return vantor::Encoding::UTF8();
    // Searching from the parameter's name passes over earlier equals signs, such as the first one
    // in "text/html; a=b; charset=utf-8".
    const size_t equals = value.find(u'=', parameter);
    if (equals == std::u16string_view::npos)
        return vantor::Encoding::UTF8();
    // Cut at the next parameter before trimming, so that a quoted name followed by further parameters
    // ("'ISO-8859-1'; foo=bar") loses both of its quotes.
    std::u16string_view name = value.substr(equals + 1);
    // Without a semicolon find gives npos, and substr then keeps the whole rest.
    name = name.substr(0, name.find(u';'));
    // White space goes first so that the quotes stand at the ends, and the last pass removes what
    // was inside them: [ " utf-8 " ] becomes [" utf-8 "], then [ utf-8 ], then [utf-8].
    name = Trim(Trim(Trim(name, &IsWhiteSpace), &IsQuote), &IsWhiteSpace);
    Ref<ManagedString> charset(NewString(name));
    try
    {
        return vantor::Encoding::GetByName(charset.Get());
    }
    catch (const vantor::ManagedException& e)
    {
        // Only ArgumentException and classes derived from it count as an unknown charset name; any
        // other exception goes on to the caller.
        if (vantor::IsInst(e.GetObject(), vantor::ClassOf<vantor::ArgumentException>()) == nullptr)
            throw;
    }
    // name still points into the Content-Type string, which contentType keeps referenced up to
    // here.
    std::u16string line(kUnknownCharsetPrefix);
    line.append(name).append(kUnknownCharsetSuffix);
    Debug::Log(NewString(line));
    return vantor::Encoding::UTF8();
}

HeaderDictionary* WWW::ParseHeaderText(ManagedString* text)
{
    if (text == nullptr)
        RaiseWithResult(vantor::ClassOf<vantor::ArgumentException>(), kNullHeaderTextMessage,
                        kArgumentHResult);
    // Holds the string while the views below point into it.
    Ref<ManagedString> keep(text);
    Ref<HeaderDictionary> table(HeaderDictionary::New());
    const std::u16string_view all = View(text);
    bool first = true;
    for (size_t at = 0; at < all.size();)
    {
        size_t end = all.find_first_of(u"\r\n", at);
        if (end == std::u16string_view::npos)
            end = all.size();
        const std::u16string_view line = all.substr(at, end - at);
        at = end;
        // Steps over CRLF as one line end and over a lone CR or LF as one unit. In "A\r\nB" the
        // line ends at 1 and the next starts at 3.
        if (at < all.size())
            at += all[at] == u'\r' && at + 1 < all.size() && all[at + 1] == u'\n' ? 2 : 1;
        // Only the very first line can be the status line; a later one starting the same way is
        // handled as a header line. On a line shorter than the prefix, substr gives what there is
        // and the comparison fails.
        if (first && line.substr(0, kStatusLinePrefix.size()) == kStatusLinePrefix)
        {
            first = false;
            SetHeader(table.Get(), vantor::StringNew(kStatusKey), NewString(line));
            continue;
        }
        first = false;
        // Splits at the first separator, so "Link: a: b" gives the key "link" and the value "a:
        // b". A line without one, such as an empty line, is skipped.
        const size_t separator = line.find(kHeaderSeparator);
        if (separator == std::u16string_view::npos)
            continue;
        Ref<ManagedString> key(AsciiLowerString(line.substr(0, separator)));
        SetHeader(table.Get(), key.Get(), NewString(line.substr(separator + kHeaderSeparator.size())));
    }
    return table.Get();
}

TextArray* WWW::FlattenHeaders(vantor::Hashtable* headers)
{
    if (headers == nullptr)
        return nullptr;
    Ref<vantor::Hashtable> table(headers);
    // Two elements for each entry: three entries give six, entry k standing at 2k and 2k + 1.
    Ref<TextArray> out(TextArray::New(table->Count() * 2));
    Ref<vantor::HashtableEnumerator> entries(vantor::HashtableGetEnumerator(table.Get()));
    for (int32_t i = 0; vantor::HashtableEnumeratorMoveNext(entries.Get()); i += 2)
    {
        vantor::DictionaryEntry entry = vantor::HashtableEnumeratorGetEntry(entries.Get());
        (*out)[i] = TextOf(entry._key.Get());
        (*out)[i + 1] = TextOf(entry._value.Get());
    }
    return out.Get();
}

TextArray* WWW::FlattenHeaders(HeaderDictionary* headers)
{
    if (headers == nullptr)
        return nullptr;
    Ref<HeaderDictionary> table(headers);
    Ref<TextArray> out(TextArray::New(HeaderDictionary::get_Count(table.Get(), nullptr) * 2));
    // Entries in slot order, as the table's own enumeration walks them.
    int32_t next = 0;
    // _count covers removed slots too, marked by a negative hash, while get_Count sized the array
    // for live entries. Hence the separate index: with slot 1 of three removed, slot 0 fills
    // elements 0 and 1, and slot 2 fills 2 and 3.
    for (int32_t slot = 0; slot < table->_count; ++slot)
    {
        if (table->_hashes->Elements()[slot] < 0)
            continue;
        (*out)[next++] = TextOf(table->_keys->Elements()[slot].Get());
        (*out)[next++] = TextOf(table->_values->Elements()[slot].Get());
    }
    return out.Get();
}

ManagedString* WWW::get_error()
{
    return icall::Get_WWW_get_error()(this);
}

Object* WWW::GetTexture(bool markNonReadable)
{
    return static_cast<kavraengine::Object*>(
        icall::Get_WWW_GetTexture()(this, icall::BoolArg(markNonReadable)));
}

Object* WWW::get_texture()
{
    return GetTexture(false);
}

// Scripts reach the members by these names, so a renamed entry breaks its callers. Overloads share
// one name and differ in the parameters of their adapters.
VANTOR_CLASS_BEGIN(WWW, "KavraEngine", "WWW", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &WWW_ctor)
VANTOR_METHOD(".ctor", &WWW_ctor_form)
VANTOR_METHOD(".ctor", &WWW_ctor_post)
VANTOR_METHOD("Dispose", &WWW_Dispose)
VANTOR_VIRTUAL_METHOD("Finalize", &WWW_Finalize)
VANTOR_METHOD("get_isDone", &WWW_get_isDone)
VANTOR_METHOD("get_responseHeadersString", &WWW_get_responseHeadersString)
VANTOR_METHOD("GetResponseHeaders", &WWW_GetResponseHeaders)
VANTOR_METHOD("get_bytes", &WWW_get_bytes)
VANTOR_METHOD("GetText", &WWW_GetText)
VANTOR_STATIC_METHOD("get_AsciiEncoding", &WWW_get_AsciiEncoding)
VANTOR_METHOD("ChooseTextEncoding", &WWW_ChooseTextEncoding)
VANTOR_STATIC_METHOD("ParseHeaderText", &WWW_ParseHeaderText)
VANTOR_STATIC_METHOD("FlattenHeaders", &WWW_FlattenHeaders_Hashtable)
VANTOR_STATIC_METHOD("FlattenHeaders", &WWW_FlattenHeaders_Dictionary)
VANTOR_METHOD("get_error", &WWW_get_error)
VANTOR_METHOD("GetTexture", &WWW_GetTexture)
VANTOR_METHOD("get_texture", &WWW_get_texture)
VANTOR_CLASS_END()
} // namespace kavraengine
