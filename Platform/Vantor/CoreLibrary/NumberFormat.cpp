/*
 * Turns integers and floating-point values into text, following a format of one letter and an
 * optional precision such as "F2" or "X8". The two UTF-8 functions parse the format into a kind
 * and a precision, choose a layout by kind and write into the caller's buffer through append
 * helpers that share a running length. They return false for a format they refuse, which the
 * managed wrappers turn into a format exception. Integers have a path of their own so that their
 * digits stay exact; only their scientific form goes through double.
 */
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

// Number text built with std::to_chars, which never reads the locale.

namespace vantor
{
namespace
{
// A format's precision has at most three digits.
constexpr int kMaxPrecision = 999;
// The longest text a number formats to: sign, the 309 integer digits of the largest double with 102 group
// separators, point, kMaxPrecision decimals, NUL. Scientific and integer texts are shorter. Every buffer
// of number text has this size, so that no precision a format allows is cut short.
constexpr size_t kMaxNumberText = 1 + 309 + 102 + 1 + kMaxPrecision + 1;

struct FormatSpec
{
    char kind;     // 'G', 'R', 'F', 'N', 'E', 'D', 'X', 'x'
    int precision; // -1 when not given
    bool valid;
};

// Reads one kind letter and then decimal digits up to the end of the text; any other character
// makes the format invalid. "n2" gives N with precision 2, while "F" gives F with -1, which leaves
// the default to the caller.
FormatSpec ParseFormat(const char* format)
{
    if (!format || !format[0])
        return {'G', -1, true};
    char kind = format[0];
    // Letter case is dropped except for x, where it selects the case of the hexadecimal digits.
    if (kind != 'x' && kind >= 'a' && kind <= 'z')
        kind = static_cast<char>(kind - 'a' + 'A');
    if (!std::strchr("GRFNEDXx", kind))
        return {kind, -1, false};
    int precision = -1;
    const char* p = format + 1;
    if (*p)
    {
        precision = 0;
        for (; *p; ++p)
        {
            // The bound is tested before the multiplication, so precision never exceeds 999 and
            // cannot overflow however many digits follow. For "F1000" it is 100 at the last digit,
            // and 1000 > 999 refuses the format.
            if (*p < '0' || *p > '9' || precision * 10 > kMaxPrecision)
                return {kind, -1, false};
            precision = precision * 10 + (*p - '0');
        }
    }
    return {kind, precision, true};
}

// Text that does not fit is dropped silently. n stays at most capacity - 1, which leaves a byte
// for Terminate, and a capacity of 0 writes nothing.
void Append(char* buffer, size_t capacity, size_t& n, const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (n + 1 < capacity)
            buffer[n++] = text[i];
}

// Inserts "," between groups of three in the integer part of `digits`.
void AppendGrouped(char* buffer, size_t capacity, size_t& n, const char* digits, size_t integerLength)
{
    for (size_t i = 0; i < integerLength; ++i)
    {
        // A comma goes in where the number of digits still to come is a multiple of three: 1234567
        // has 6 left at i = 1 and 3 left at i = 4, giving 1,234,567. The test on i keeps a comma
        // from leading 123456.
        if (i > 0 && (integerLength - i) % 3 == 0)
            Append(buffer, capacity, n, ",", 1);
        Append(buffer, capacity, n, digits + i, 1);
    }
}

void Terminate(char* buffer, size_t capacity, size_t n)
{
    if (capacity)
        buffer[n < capacity ? n : capacity - 1] = 0;
}

// "E+XX" exponent with at least `minDigits` digits.
void AppendExponent(char* buffer, size_t capacity, size_t& n, char letter, int exponent, int minDigits)
{
    char text[16];
    const int length = std::snprintf(text, sizeof(text), "%c%c%0*d", letter, exponent < 0 ? '-' : '+',
                                     minDigits, exponent < 0 ? -exponent : exponent);
    Append(buffer, capacity, n, text, static_cast<size_t>(length));
}

// General form with `significant` digits: fixed notation for exponents from
// -5 to significant - 1, else d.dddE+XX; trailing zeros dropped.
void FormatGeneral(double value, int significant, bool shortest, bool isSingle, char* buffer, size_t capacity)
{
    // "G352" wrote past a 64-byte buffer: room for kMaxPrecision digits, one byte kept for the NUL.
    char digits[kMaxNumberText];
    char* const end = digits + sizeof(digits) - 1;
    std::to_chars_result r;
    // The shortest form has the fewest digits that read back as the same value. A single is
    // narrowed first, because 0.1f would otherwise be spelled with the extra digits of its double
    // value.
    if (shortest)
        r = isSingle ? std::to_chars(digits, end, static_cast<float>(value), std::chars_format::scientific)
                     : std::to_chars(digits, end, value, std::chars_format::scientific);
    else
        r = std::to_chars(digits, end, value, std::chars_format::scientific, significant - 1);
    if (r.ec != std::errc() || std::memchr(digits, 'e', size_t(r.ptr - digits)) == nullptr)
    {
        Terminate(buffer, capacity, 0);
        return;
    }
    *r.ptr = 0;
    // digits: [-]d[.ddd]e[+-]xx
    const char* p = digits;
    size_t n = 0;
    if (*p == '-')
    {
        Append(buffer, capacity, n, "-", 1);
        ++p;
    }
    char mantissa[kMaxNumberText];
    size_t m = 0;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            mantissa[m++] = *p;
    // The exponent is read after rounding, and it decides the notation: 999999.6 with 6 digits
    // becomes 1.00000e+06, so it is shown as 1E+06.
    const int exponent = std::atoi(p + 1);
    while (m > 1 && mantissa[m - 1] == '0')
        --m;
    const int limit = shortest ? (isSingle ? 7 : 15) : significant;
    if (exponent > -5 && exponent < limit)
    {
        if (exponent < 0)
        {
            Append(buffer, capacity, n, "0.", 2);
            // For 0.00012 the mantissa is 12 and the exponent -4, so three zeros follow the point.
            for (int i = -1; i > exponent; --i)
                Append(buffer, capacity, n, "0", 1);
            Append(buffer, capacity, n, mantissa, m);
        }
        else
        {
            const size_t integerDigits = static_cast<size_t>(exponent) + 1;
            // Trailing zeros dropped above are put back in the integer part: 1200 has the mantissa
            // 12 and the exponent 3, so four digits are written, the last two as 0.
            for (size_t i = 0; i < integerDigits; ++i)
                Append(buffer, capacity, n, i < m ? mantissa + i : "0", 1);
            if (m > integerDigits)
            {
                Append(buffer, capacity, n, ".", 1);
                Append(buffer, capacity, n, mantissa + integerDigits, m - integerDigits);
            }
        }
    }
    else
    {
        Append(buffer, capacity, n, mantissa, 1);
        if (m > 1)
        {
            Append(buffer, capacity, n, ".", 1);
            Append(buffer, capacity, n, mantissa + 1, m - 1);
        }
        AppendExponent(buffer, capacity, n, 'E', exponent, 2);
    }
    Terminate(buffer, capacity, n);
}

// Fixed-point with `decimals` digits after the point; "-" only when a
// non-zero digit is shown.
void FormatFixed(double value, int decimals, bool grouped, char* buffer, size_t capacity)
{
    char digits[kMaxNumberText];
    // One byte stays free for the terminating NUL.
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof(digits) - 1, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
    {
        Terminate(buffer, capacity, 0);
        return;
    }
    *r.ptr = 0;
    const char* p = digits;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Rounding can leave nothing but zeros: -0.001 with two decimals arrives as -0.00 and is
    // written 0.00.
    bool nonZero = false;
    for (const char* q = p; *q; ++q)
        nonZero |= (*q >= '1' && *q <= '9');
    size_t n = 0;
    if (negative && nonZero)
        Append(buffer, capacity, n, "-", 1);
    const char* point = std::strchr(p, '.');
    const size_t integerLength = point ? static_cast<size_t>(point - p) : std::strlen(p);
    if (grouped)
        AppendGrouped(buffer, capacity, n, p, integerLength);
    else
        Append(buffer, capacity, n, p, integerLength);
    if (point)
        Append(buffer, capacity, n, point, std::strlen(point));
    Terminate(buffer, capacity, n);
}

// Writes a fixed number of decimals and an exponent of at least three digits: 1234.5 with 6
// decimals gives 1.234500E+003. Unlike in the general form, trailing zeros stay.
void FormatScientific(double value, int decimals, char* buffer, size_t capacity)
{
    char digits[kMaxNumberText];
    // One byte stays free for the terminating NUL (a 128-byte buffer took "E278" past its end).
    const std::to_chars_result r =
        std::to_chars(digits, digits + sizeof(digits) - 1, value, std::chars_format::scientific, decimals);
    char* e = r.ec == std::errc() ? (*r.ptr = 0, std::strchr(digits, 'e')) : nullptr;
    if (e == nullptr)
    {
        Terminate(buffer, capacity, 0);
        return;
    }
    size_t n = 0;
    Append(buffer, capacity, n, digits, static_cast<size_t>(e - digits));
    AppendExponent(buffer, capacity, n, 'E', std::atoi(e + 1), 3);
    Terminate(buffer, capacity, n);
}

ManagedString* ToManaged(const char* text)
{
    return StringNew(text);
}
} // namespace

// Returns false, with the buffer untouched, for an invalid format and for the integer-only kinds D
// and X. The format is checked first, so even NaN is refused with "D2".
bool FormatNumberUtf8(double value, bool isSingle, const char* format, char* buffer, size_t capacity)
{
    const FormatSpec spec = ParseFormat(format);
    if (!spec.valid || spec.kind == 'D' || spec.kind == 'X' || spec.kind == 'x')
        return false;
    size_t n = 0;
    if (std::isnan(value))
    {
        Append(buffer, capacity, n, "NaN", 3);
        Terminate(buffer, capacity, n);
        return true;
    }
    if (std::isinf(value))
    {
        const char* text = value < 0 ? "-Infinity" : "Infinity";
        Append(buffer, capacity, n, text, std::strlen(text));
        Terminate(buffer, capacity, n);
        return true;
    }
    if (value == 0.0)
        value = 0.0; // no "-0"
    switch (spec.kind)
    {
    case 'G':
        if (value == 0.0)
        {
            Append(buffer, capacity, n, "0", 1);
            Terminate(buffer, capacity, n);
        }
        else
        {
            // A precision of 0 counts as not given, so G0 and G both use 7 or 15 digits. This also
            // keeps significant - 1, the decimals requested from to_chars, from going negative.
            const int significant = spec.precision > 0 ? spec.precision : (isSingle ? 7 : 15);
            FormatGeneral(value, significant, false, isSingle, buffer, capacity);
        }
        return true;
    case 'R':
        if (value == 0.0)
        {
            Append(buffer, capacity, n, "0", 1);
            Terminate(buffer, capacity, n);
        }
        else
        {
            FormatGeneral(value, 0, true, isSingle, buffer, capacity);
        }
        return true;
    case 'F':
        FormatFixed(value, spec.precision >= 0 ? spec.precision : 2, false, buffer, capacity);
        return true;
    case 'N':
        FormatFixed(value, spec.precision >= 0 ? spec.precision : 2, true, buffer, capacity);
        return true;
    case 'E':
        FormatScientific(value, spec.precision >= 0 ? spec.precision : 6, buffer, capacity);
        return true;
    default:
        return false;
    }
}

// A custom pattern of zero placeholders only ("00", "000"): an integer padded to that many digits, as "D<n>".
FormatSpec ParseZeroPattern(const char* format)
{
    // The zeros are counted as size_t and bounded before the cast to int. "000" becomes D3, while
    // "0.0" stops at the point and is refused.
    size_t zeros = 0;
    while (format && format[zeros] == '0')
        ++zeros;
    if (zeros == 0 || format[zeros] != '\0' || zeros > static_cast<size_t>(kMaxPrecision))
        return {'0', -1, false};
    return {'D', static_cast<int>(zeros), true};
}

bool FormatIntegerUtf8(int64_t value, bool isUnsigned, const char* format, char* buffer, size_t capacity)
{
    // A leading 0 is not a kind letter, so zero patterns have to be caught before ParseFormat
    // would refuse them.
    const FormatSpec spec = format && format[0] == '0' ? ParseZeroPattern(format) : ParseFormat(format);
    if (!spec.valid)
        return false;
    // The negation is done on the unsigned value because the smallest int64_t has no positive
    // counterpart; its magnitude comes out as 9223372036854775808.
    const uint64_t magnitude = isUnsigned  ? static_cast<uint64_t>(value)
                               : value < 0 ? 0 - static_cast<uint64_t>(value)
                                           : static_cast<uint64_t>(value);
    const bool negative = !isUnsigned && value < 0;
    // Large enough for any 64-bit value, which takes at most 20 decimal or 16 hexadecimal digits.
    char digits[80];
    size_t n = 0;
    switch (spec.kind)
    {
    case 'G':
    case 'R':
    case 'D':
    {
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), magnitude);
        const size_t length = static_cast<size_t>(r.ptr - digits);
        if (negative)
            Append(buffer, capacity, n, "-", 1);
        // The sign lies outside the padded width: -42 with D5 gives -00042. Without a precision
        // the count starts negative and nothing is added.
        for (int pad = spec.kind == 'D' ? spec.precision - static_cast<int>(length) : 0; pad > 0; --pad)
            Append(buffer, capacity, n, "0", 1);
        Append(buffer, capacity, n, digits, length);
        Terminate(buffer, capacity, n);
        return true;
    }
    case 'X':
    case 'x':
    {
        // Negative numbers print their two's-complement bits.
        const uint64_t bits = static_cast<uint64_t>(value);
        // to_chars yields lowercase letters, which X then raises: 255 gives 00FF with X4 and 00ff
        // with x4.
        std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), bits, 16);
        const size_t length = static_cast<size_t>(r.ptr - digits);
        if (spec.kind == 'X')
            for (size_t i = 0; i < length; ++i)
                if (digits[i] >= 'a')
                    digits[i] = static_cast<char>(digits[i] - 'a' + 'A');
        for (int pad = spec.precision - static_cast<int>(length); pad > 0; --pad)
            Append(buffer, capacity, n, "0", 1);
        Append(buffer, capacity, n, digits, length);
        Terminate(buffer, capacity, n);
        return true;
    }
    case 'F':
    case 'N':
    {
        // The digits come from the integer itself, so large values are not rounded as they would
        // be through double. The decimals can only be zeros: -1234567 with N gives -1,234,567.00.
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), magnitude);
        const size_t length = static_cast<size_t>(r.ptr - digits);
        if (negative)
            Append(buffer, capacity, n, "-", 1);
        if (spec.kind == 'N')
            AppendGrouped(buffer, capacity, n, digits, length);
        else
            Append(buffer, capacity, n, digits, length);
        const int decimals = spec.precision >= 0 ? spec.precision : 2;
        if (decimals > 0)
        {
            Append(buffer, capacity, n, ".", 1);
            for (int i = 0; i < decimals; ++i)
                Append(buffer, capacity, n, "0", 1);
        }
        Terminate(buffer, capacity, n);
        return true;
    }
    case 'E':
        // An integer above 2^53 may be rounded to the nearest double before it is formatted. The
        // unsigned cast has to come first, or values from 2^63 up would turn negative.
        return FormatNumberUtf8(isUnsigned ? static_cast<double>(static_cast<uint64_t>(value))
                                           : static_cast<double>(value),
                                false, format, buffer, capacity);
    default:
        return false;
    }
}

ManagedString* FormatInt64(int64_t value, const char* format)
{
    // A refused format leaves this buffer unwritten, so the raise must not return here.
    char text[kMaxNumberText];
    if (!FormatIntegerUtf8(value, false, format, text, sizeof(text)))
        RaiseFormatException("Format specifier was invalid.");
    return ToManaged(text);
}

ManagedString* FormatUInt64(uint64_t value, const char* format)
{
    char text[kMaxNumberText];
    // The cast only carries the bits; the true argument makes the formatter read them as unsigned
    // again.
    if (!FormatIntegerUtf8(static_cast<int64_t>(value), true, format, text, sizeof(text)))
        RaiseFormatException("Format specifier was invalid.");
    return ToManaged(text);
}

ManagedString* FormatSingle(float value, const char* format)
{
    char text[kMaxNumberText];
    // Widening to double is exact; the flag keeps the 7-digit default and the shortest form of a
    // single.
    if (!FormatNumberUtf8(value, true, format, text, sizeof(text)))
        RaiseFormatException("Format specifier was invalid.");
    return ToManaged(text);
}

ManagedString* FormatDouble(double value, const char* format)
{
    char text[kMaxNumberText];
    if (!FormatNumberUtf8(value, false, format, text, sizeof(text)))
        RaiseFormatException("Format specifier was invalid.");
    return ToManaged(text);
}

} // namespace vantor
