#pragma once

// KavraEngine.WebTranscoder: the byte-level encoders of web form bodies. URL encoding follows the
// application/x-www-form-urlencoded rules (letters, digits and "*-._" stay, a blank becomes '+', every
// other byte becomes '%' and two upper-case hexadecimal digits). The quoted-printable form is the "Q"
// encoding of RFC 2047 header words: it keeps only letters, digits and "!*+-/", so an encoded word can
// stand inside a quoted header parameter.

#include "Platform/Vantor/CoreLibrary/Encoding.h"

namespace kavraengine
{
struct WebTranscoder : vantor::Object
{
    VANTOR_DECLARE_CLASS(WebTranscoder);

    // Filled by the class initialiser from fixed ASCII texts.
    static vantor::Ref<vantor::ArrayOf<uint8_t>> s_QuotedPrintableDigits; // 16 hexadecimal digits
    static vantor::Ref<vantor::ArrayOf<uint8_t>> s_UrlDigits;             // 16 hexadecimal digits
    static uint8_t s_UrlEscapeChar;                                       // '%'
    static uint8_t s_UrlSpace;                                            // '+'
    static vantor::Ref<vantor::ArrayOf<uint8_t>> s_UrlForbidden;
    static uint8_t s_QuotedPrintableEscapeChar; // '='
    static uint8_t s_QuotedPrintableSpace;      // '_'
    static vantor::Ref<vantor::ArrayOf<uint8_t>> s_QuotedPrintableForbidden;

    // {table[b >> 4], table[b & 15]}; a null table raises the null-reference exception, a shorter one the
    // index exception.
    static vantor::ArrayOf<uint8_t>* ByteToHex(uint8_t b, vantor::ArrayOf<uint8_t>* table);
    // A blank becomes `space`; bytes 0x21-0x7E outside `forbidden` stay; every other byte becomes `escape`
    // and two digits of the quoted-printable table (useFirstTable) or of the URL table. Null input or set
    // raises the null-reference exception.
    static vantor::ArrayOf<uint8_t>* Encode(vantor::ArrayOf<uint8_t>* input, uint8_t escape, uint8_t space,
                                            vantor::ArrayOf<uint8_t>* forbidden, bool useFirstTable);
    static vantor::ArrayOf<uint8_t>* UrlEncode(vantor::ArrayOf<uint8_t>* bytes);
    // The text's bytes in `encoding`, Q-encoded, as ASCII text. A null text raises the argument-null
    // exception, a null encoding the null-reference exception.
    static vantor::ManagedString* QuotedPrintableEncode(vantor::ManagedString* text,
                                                        vantor::Encoding* encoding);
    static bool ByteArrayContains(vantor::ArrayOf<uint8_t>* bytes, uint8_t b);
    // True when every byte is from 0x20 to 0x7E; empty counts as clean.
    static bool SevenBitClean(vantor::ArrayOf<uint8_t>* bytes);
    static bool SevenBitClean(vantor::ManagedString* text, vantor::Encoding* encoding);
};

// Encode's rule with its escaped bytes, escape, space and digits taken once, for callers that encode many
// pieces into one larger buffer.
class WebByteEncoder
{
public:
    // `digits`: 16 bytes.
    WebByteEncoder(const uint8_t* set, size_t setCount, uint8_t escape, uint8_t space, const uint8_t* digits);
    // UrlEncode's settings as they stand now (runs the transcoder's class initialiser first).
    static WebByteEncoder Url();

    // One byte for each kept byte or blank, three for each escaped one.
    size_t EncodedLength(const uint8_t* bytes, size_t count) const;
    // Writes EncodedLength(bytes, count) bytes; returns the end of what was written.
    uint8_t* EncodeInto(const uint8_t* bytes, size_t count, uint8_t* out) const;

private:
    bool m_Escaped[256];
    uint8_t m_Digits[16];
    uint8_t m_Escape;
    uint8_t m_Space;
};
} // namespace kavraengine
