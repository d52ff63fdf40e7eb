#pragma once
// System.Guid (random version-4 identifiers from the system's random source), System.Convert's Base64
// (RFC 4648, standard alphabet, padded) and the invariant culture's number and boolean parsing
// (System.Int32, System.Double, System.Single and System.Boolean TryParse).

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace vantor
{
// The 16 bytes in the platform's field order: a 32-bit, two 16-bit and eight 8-bit fields.
struct Guid
{
    VANTOR_DECLARE_CLASS(Guid);
    int32_t _a;
    int16_t _b;
    int16_t _c;
    uint8_t _d, _e, _f, _g, _h, _i, _j, _k;

    // 122 random bits from the system's random source, the version (4) and variant (RFC 4122) bits set.
    static Guid NewGuid();
    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower-case hexadecimal digits.
    ManagedString* ToString() const;
};

struct Convert : Object
{
    VANTOR_DECLARE_CLASS(Convert);
    // Null raises System.ArgumentNullException.
    static ManagedString* ToBase64String(ArrayOf<uint8_t>* bytes);
    // Blanks (space, tab, line feed, carriage return) anywhere are skipped; a character outside the
    // alphabet, padding other than one or two '=' at the end, or a length that is not a multiple of four
    // raises System.FormatException; null raises System.ArgumentNullException.
    static ArrayOf<uint8_t>* FromBase64String(ManagedString* text);
};

// Number styles of the invariant culture: blanks (space and U+0009 to U+000D) around, a leading sign.
// Integer: decimal digits within the range. Float: also a decimal point, "," group separators in the
// integer part after its first digit, an exponent, and the words "Infinity", "-Infinity" and "NaN". A
// finite text whose value lies beyond the range of the type does not parse. Null does not parse.
bool TryParseInt32(const ManagedString* text, int32_t& value);
bool TryParseDouble(const ManagedString* text, double& value);
bool TryParseSingle(const ManagedString* text, float& value);
// System.Char.IsWhiteSpace: the Unicode space separators, U+0009 to U+000D, U+0085, U+2028 and U+2029
// (what String.Trim removes).
bool IsWhiteSpace(char16_t c);
// "True" or "False", letter case ignored, white space and NULs around ignored.
bool TryParseBoolean(const ManagedString* text, bool& value);
// The words System.Boolean writes.
inline constexpr const char* kTrueWord = "True";
inline constexpr const char* kFalseWord = "False";
} // namespace vantor
