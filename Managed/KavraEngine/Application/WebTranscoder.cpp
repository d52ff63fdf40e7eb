/*
 * Encodes bytes for web forms by one shared rule, in a URL flavour and a Q flavour that differ
 * only in escape, space, forbidden set and digit table. Those settings sit in static fields filled
 * by the class initialiser, so the methods that read them run it first. Encode hands them to a
 * WebByteEncoder, measures the output, allocates one array of that size and fills it; UrlEncode
 * and QuotedPrintableEncode only choose the settings. The functions near the end adapt the methods
 * to the runtime's call form, and the class table binds them to script names.
 */
#include "Managed/KavraEngine/Application/WebTranscoder.h"

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace kavraengine
{
using vantor::ArrayOf;
using vantor::Encoding;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// The tables have no content until WebTranscoder_cctor assigns them, so a read ahead of
// EnsureInitialized would find neither digits nor sets.
vantor::Ref<vantor::ArrayOf<uint8_t>> WebTranscoder::s_QuotedPrintableDigits;
vantor::Ref<vantor::ArrayOf<uint8_t>> WebTranscoder::s_UrlDigits;
uint8_t WebTranscoder::s_UrlEscapeChar;
uint8_t WebTranscoder::s_UrlSpace;
vantor::Ref<vantor::ArrayOf<uint8_t>> WebTranscoder::s_UrlForbidden;
uint8_t WebTranscoder::s_QuotedPrintableEscapeChar;
uint8_t WebTranscoder::s_QuotedPrintableSpace;
vantor::Ref<vantor::ArrayOf<uint8_t>> WebTranscoder::s_QuotedPrintableForbidden;

namespace
{
// RFC 2047 asks for upper-case digits in Q-encoded words; RFC 3986 prefers them in URLs.
constexpr const char* kQuotedPrintableDigits = "0123456789ABCDEF";
// Order matters: a digit's position is the four-bit value it stands for, so index 11 must hold
// 'B'.
constexpr const char* kUrlDigits = "0123456789ABCDEF";
// Printable ASCII apart from letters, digits and "*-._": what the URL-encoded form standard escapes.
constexpr const char* kUrlForbidden = "!\"#$%&'()+,/:;<=>?@[\\]^`{|}~";
// Printable ASCII apart from letters, digits and "!*+-/", the only characters RFC 2047 allows unencoded
// in a word that stands in a phrase; this keeps '"' and '\' out of quoted parameters as well.
constexpr const char* kQuotedPrintableForbidden = "\"#$%&'(),.:;<=>?@[\\]^_`{|}~";

ArrayOf<uint8_t>* AsciiBytes(const char* text)
{
    return Encoding::ASCII()->GetBytes(vantor::StringNew(text));
}

void EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<WebTranscoder>());
}

// Printable ASCII, blank included: the only bytes either encoding may leave as they are.
bool IsPrintableAscii(uint8_t b)
{
    return b >= 0x20 && b <= 0x7E;
}

// An empty set matches nothing, since memchr over zero bytes returns null.
bool Contains(const uint8_t* set, size_t setCount, uint8_t b)
{
    return std::memchr(set, b, setCount) != nullptr;
}

// Both digit tables are 16 bytes once the initialiser ran; a script may have replaced them since.
const uint8_t* CheckedDigits(ArrayOf<uint8_t>* table)
{
    // The encoder copies 16 bytes without looking at the length, so a shorter table has to be
    // stopped here. A longer one passes and only its first 16 bytes count.
    if (Ref<ArrayOf<uint8_t>>(table)->Count() < 16)
        vantor::RaiseIndexOutOfRange();
    return table->Elements();
}
} // namespace

// Works out the decision for every byte value once, so encoding costs one lookup per byte. Nothing
// points into `set` or `digits` afterwards; changing those arrays later does not affect this
// encoder. With the URL set, '&' is flagged because the set holds it, 0xC3 because it is not
// printable, and 'a' stays unflagged.
WebByteEncoder::WebByteEncoder(const uint8_t* set, size_t setCount, uint8_t escape, uint8_t space,
                               const uint8_t* digits)
    : m_Escape(escape), m_Space(space)
{
    // The counter is an int because a uint8_t would wrap after 255 and never end the loop. A blank
    // is never flagged, even when the set contains it, so that EncodeInto can replace it with
    // m_Space.
    for (int b = 0; b < 256; ++b)
        m_Escaped[b] = b != 0x20 && (!IsPrintableAscii(static_cast<uint8_t>(b)) ||
                                     Contains(set, setCount, static_cast<uint8_t>(b)));
    std::memcpy(m_Digits, digits, sizeof(m_Digits));
}

WebByteEncoder WebByteEncoder::Url()
{
    EnsureInitialized();
    Ref<ArrayOf<uint8_t>> set(WebTranscoder::s_UrlForbidden);
    return WebByteEncoder(set->Elements(), set->Length(), WebTranscoder::s_UrlEscapeChar,
                          WebTranscoder::s_UrlSpace, CheckedDigits(WebTranscoder::s_UrlDigits.ptr));
}

// Starts from one output byte per input byte and adds two for each escape. "a b&" has 4 bytes, of
// which '&' is escaped, giving 6 for "a+b%26".
size_t WebByteEncoder::EncodedLength(const uint8_t* bytes, size_t count) const
{
    size_t length = count;
    for (size_t i = 0; i < count; ++i)
        length += m_Escaped[bytes[i]] ? 2 : 0;
    return length;
}

// Does no bounds check, so `out` needs room for EncodedLength bytes. The buffers must not overlap:
// an escape writes three bytes for one read and would overwrite input still to come.
uint8_t* WebByteEncoder::EncodeInto(const uint8_t* bytes, size_t count, uint8_t* out) const
{
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t b = bytes[i];
        // The high half of the byte goes first: 0xE9 picks digits 14 and 9 and comes out as "%E9"
        // with the URL settings.
        if (m_Escaped[b])
        {
            *out++ = m_Escape;
            *out++ = m_Digits[b >> 4];
            *out++ = m_Digits[b & 15];
        }
        else
            *out++ = b == 0x20 ? m_Space : b;
    }
    return out;
}

// Uses only the table passed in, so it needs no class initialiser. Only the two entries looked up
// must exist: 0x3F reads indexes 3 and 15.
ArrayOf<uint8_t>* WebTranscoder::ByteToHex(uint8_t b, ArrayOf<uint8_t>* table)
{
    Ref<ArrayOf<uint8_t>> digits(table);
    ArrayOf<uint8_t>* result = ArrayOf<uint8_t>::New(2);
    result->Elements()[0] = (*digits)[b >> 4];
    result->Elements()[1] = (*digits)[b & 15];
    return result;
}

ArrayOf<uint8_t>* WebTranscoder::Encode(ArrayOf<uint8_t>* input, uint8_t escape, uint8_t space,
                                        ArrayOf<uint8_t>* forbidden, bool useFirstTable)
{
    EnsureInitialized();
    Ref<ArrayOf<uint8_t>> in(input);
    Ref<ArrayOf<uint8_t>> set(forbidden);
    const size_t count = in->Length();
    const size_t setCount = set->Length();
    // The flag selects the digit table alone; escape, space and forbidden set come from the caller
    // and may be combined with either table.
    const uint8_t* digits = CheckedDigits(useFirstTable ? s_QuotedPrintableDigits.ptr : s_UrlDigits.ptr);
    const WebByteEncoder encoder(set->Elements(), setCount, escape, space, digits);
    const size_t length = encoder.EncodedLength(in->Elements(), count);
    // Escaping can triple the size, so 715,827,883 bytes that all need it already exceed the
    // limit. The test has to precede the cast to int32_t below, which could not hold such a
    // length.
    if (length > static_cast<size_t>(INT32_MAX))
        vantor::RaiseArgumentOutOfRangeException("The encoded bytes would not fit in one array.");
    ArrayOf<uint8_t>* result = ArrayOf<uint8_t>::New(static_cast<int32_t>(length));
    encoder.EncodeInto(in->Elements(), count, result->Elements());
    return result;
}

ArrayOf<uint8_t>* WebTranscoder::UrlEncode(ArrayOf<uint8_t>* bytes)
{
    // Needed although Encode does the same, because the static fields are read as arguments before
    // Encode begins.
    EnsureInitialized();
    return Encode(bytes, s_UrlEscapeChar, s_UrlSpace, s_UrlForbidden.ptr, false);
}

// The encoding decides which bytes get escaped: "b=é" in UTF-8 is 62 3D C3 A9 and becomes
// "b=3D=C3=A9". Only the encoded characters are returned, without the "=?charset?Q?" and "?=" that
// frame an encoded word in a header.
ManagedString* WebTranscoder::QuotedPrintableEncode(ManagedString* text, Encoding* encoding)
{
    EnsureInitialized();
    ArrayOf<uint8_t>* bytes = Ref<Encoding>(encoding)->GetBytes(text);
    ArrayOf<uint8_t>* encoded = Encode(bytes, s_QuotedPrintableEscapeChar, s_QuotedPrintableSpace,
                                       s_QuotedPrintableForbidden.ptr, true);
    return Encoding::ASCII()->GetString(encoded->Elements(), encoded->Count());
}

bool WebTranscoder::ByteArrayContains(ArrayOf<uint8_t>* bytes, uint8_t b)
{
    Ref<ArrayOf<uint8_t>> array(bytes);
    return Contains(array->Elements(), array->Length(), b);
}

// Stricter than a test for values below 0x80: tab, carriage return, line feed and 0x7F also make
// the result false.
bool WebTranscoder::SevenBitClean(ArrayOf<uint8_t>* bytes)
{
    Ref<ArrayOf<uint8_t>> array(bytes);
    return std::all_of(array->Elements(), array->Elements() + array->Length(), &IsPrintableAscii);
}

// Judges the encoded bytes, not the characters, so the answer depends on the encoding: "A" passes
// as 41 but fails in UTF-16, where it has a zero byte too.
bool WebTranscoder::SevenBitClean(ManagedString* text, Encoding* encoding)
{
    return SevenBitClean(Ref<Encoding>(encoding)->GetBytes(text));
}

namespace
{
// Each escape and space replacement is also in its own forbidden set, which keeps the output
// unambiguous: a literal '+' becomes "%2B" in a URL and a literal '_' becomes "=5F" in a Q-encoded
// word. Keep that true when changing a character or a set.
void WebTranscoder_cctor(void*, const Method*)
{
    WebTranscoder::s_QuotedPrintableDigits = AsciiBytes(kQuotedPrintableDigits);
    WebTranscoder::s_UrlDigits = AsciiBytes(kUrlDigits);
    WebTranscoder::s_UrlEscapeChar = '%';
    WebTranscoder::s_UrlSpace = '+';
    WebTranscoder::s_UrlForbidden = AsciiBytes(kUrlForbidden);
    WebTranscoder::s_QuotedPrintableEscapeChar = '=';
    WebTranscoder::s_QuotedPrintableSpace = '_';
    WebTranscoder::s_QuotedPrintableForbidden = AsciiBytes(kQuotedPrintableForbidden);
}
// In this and the following adapters the first parameter is the unused instance slot of a static
// method and the last the unused method descriptor.
Ref<ArrayOf<uint8_t>> WebTranscoder_ByteToHex(void*, uint8_t b, ArrayOf<uint8_t>* table, const Method*)
{
    return WebTranscoder::ByteToHex(b, table);
}
Ref<ArrayOf<uint8_t>> WebTranscoder_Encode(void*, ArrayOf<uint8_t>* input, uint8_t escape, uint8_t space,
                                           ArrayOf<uint8_t>* forbidden, bool useFirstTable, const Method*)
{
    return WebTranscoder::Encode(input, escape, space, forbidden, useFirstTable);
}
Ref<ArrayOf<uint8_t>> WebTranscoder_UrlEncode(void*, ArrayOf<uint8_t>* bytes, const Method*)
{
    return WebTranscoder::UrlEncode(bytes);
}
Ref<ManagedString> WebTranscoder_QuotedPrintableEncode(void*, ManagedString* text, Encoding* encoding,
                                                       const Method*)
{
    return WebTranscoder::QuotedPrintableEncode(text, encoding);
}
bool WebTranscoder_ByteArrayContains(void*, ArrayOf<uint8_t>* bytes, uint8_t b, const Method*)
{
    return WebTranscoder::ByteArrayContains(bytes, b);
}
bool WebTranscoder_SevenBitClean(void*, ArrayOf<uint8_t>* bytes, const Method*)
{
    return WebTranscoder::SevenBitClean(bytes);
}
// Has its own name because taking the address of an overloaded function would be ambiguous; the
// table registers both versions as "SevenBitClean".
bool WebTranscoder_SevenBitCleanText(void*, ManagedString* text, Encoding* encoding, const Method*)
{
    return WebTranscoder::SevenBitClean(text, encoding);
}
} // namespace

// Abstract and sealed together mark a static class: it can be neither instantiated nor derived
// from.
VANTOR_CLASS_BEGIN(WebTranscoder, "KavraEngine", "WebTranscoder", vantor::Object,
                   vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(s_QuotedPrintableDigits, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_UrlDigits, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_UrlEscapeChar, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_UrlSpace, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_UrlForbidden, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_QuotedPrintableEscapeChar, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_QuotedPrintableSpace, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_QuotedPrintableForbidden, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &WebTranscoder_cctor)
VANTOR_STATIC_METHOD("ByteToHex", &WebTranscoder_ByteToHex)
VANTOR_STATIC_METHOD("Encode", &WebTranscoder_Encode)
VANTOR_STATIC_METHOD("UrlEncode", &WebTranscoder_UrlEncode)
VANTOR_STATIC_METHOD("QuotedPrintableEncode", &WebTranscoder_QuotedPrintableEncode)
VANTOR_STATIC_METHOD("ByteArrayContains", &WebTranscoder_ByteArrayContains)
VANTOR_STATIC_METHOD("SevenBitClean", &WebTranscoder_SevenBitClean)
VANTOR_STATIC_METHOD("SevenBitClean", &WebTranscoder_SevenBitCleanText)
VANTOR_CLASS_END()
} // namespace kavraengine
