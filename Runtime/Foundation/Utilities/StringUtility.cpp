/*
 * Compares, parses, formats and converts text, often with hand-written loops over ASCII codes so
 * that those results do not depend on the locale. The functions keep no state of their own. String
 * formatting funnels through FormatStringV and its fixed stack buffer; the hex, version and
 * identifier code packs and unpacks bytes digit by digit. C-string inputs are read without a null
 * test, so callers must pass real text.
 */
#include "Runtime/Foundation/Utilities/StringUtility.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/random.h>

namespace
{
inline int FoldAToZ(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}
} // namespace

bool BeginsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // The cast fixes the order whatever the sign of the platform's plain char: byte 0xC3
        // becomes -61 and sorts before "a" (97).
        int ca = FoldAToZ(static_cast<signed char>(*a));
        int cb = FoldAToZ(static_cast<signed char>(*b));
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
}

// Not the order of the C library's strcmp, which compares unsigned bytes: 0xC3 counts as -61 here
// and 195 there, so it sorts before "z" instead of after it.
int StrCmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        int ca = static_cast<signed char>(*a);
        int cb = static_cast<signed char>(*b);
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
}

int StringToInt(const char* text)
{
    // strtol saturates at the limits of long; where long is 64 bits wide the two tests below do
    // the clamping, so "3000000000" gives 2147483647.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

EngineString IntToString(int value)
{
    return FormatString("%i", value);
}

// Blanks and exponents are not handled: "1e3" gives 1 with one character consumed. "-12.5x"
// collects 12, adds 5 * 0.1 and returns -12.5 with 5 consumed.
float StringToFloat(const char* text, int* outConsumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }

    double value = 0.0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10.0 + double(*p - '0');
        ++p;
    }
    if (*p == '.')
    {
        ++p;
        double scale = 0.1;
        while (*p >= '0' && *p <= '9')
        {
            value += double(*p - '0') * scale;
            scale *= 0.1;
            ++p;
        }
    }

    if (outConsumed != nullptr)
        *outConsumed = static_cast<int>(p - text);
    return static_cast<float>(negative ? -value : value);
}

int FormatToBuffer(char* buffer, size_t size, const char* format, va_list arguments)
{
    return std::vsnprintf(buffer, size, format, arguments);
}

EngineString FormatStringV(const char* format, va_list arguments)
{
    char buffer[kFormatStringBufferSize];
    // vsnprintf returns the length it wanted, so a value of 10240 or more means a cut but still
    // terminated text; just a negative value is an error.
    int written = FormatToBuffer(buffer, sizeof(buffer), format, arguments);
    if (written < 0)
        return EngineString();
    return EngineString(buffer);
}

EngineString FormatString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    EngineString result = FormatStringV(format, arguments);
    va_end(arguments);
    return result;
}

EngineString ConcatCStrings(const char* a, const char* b)
{
    size_t lengthA = std::strlen(a);
    size_t lengthB = std::strlen(b);
    EngineString result;
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

EngineString ConcatStringAndCString(const EngineString& text, const char* tail)
{
    size_t tailLength = std::strlen(tail);
    EngineString result;
    result.reserve(text.size() + tailLength);
    result.append(text.data(), text.size());
    result.append(tail, tailLength);
    return result;
}

namespace
{
inline int HexDigitValue(unsigned char c)
{
    if (c <= '9')
        return c - '0';
    if (c <= 'Z')
        return c - 55;
    return c - 87;
}
} // namespace

void HexStringToBytes(const char* text, size_t count, void* output)
{
    unsigned char* out = static_cast<unsigned char*>(output);
    bool ended = false;
    for (size_t i = 0; i < count; ++i)
    {
        int digits[2] = {0, 0};
        for (int d = 0; d < 2; ++d)
        {
            // Once set, the flag stops further reads, so the pointer never passes the terminator:
            // "4a7" with count 3 gives 0x4a, 0x70, 0x00.
            if (!ended && *text == '\0')
                ended = true;
            if (!ended)
                digits[d] = HexDigitValue(static_cast<unsigned char>(*text++));
        }
        out[i] = static_cast<unsigned char>((digits[0] << 4) + digits[1]);
    }
}

EngineString BytesToHexString(const void* bytes, size_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    EngineString result;
    result.resize(count * 2);
    for (size_t i = 0; i < count; ++i)
    {
        result[2 * i] = kDigits[in[i] >> 4];
        result[2 * i + 1] = kDigits[in[i] & 15];
    }
    return result;
}

// Packs eight nibbles: two for major, one each for minor, fix and type, three for build.
// "12.3.4b15" gives 1, 2, 3, 4, 6, 0, 1, 5, so 0x12346015.
uint32_t VersionStringToNumber(const char* text)
{
    size_t length = std::strlen(text);
    if (length == 0)
        return 0;

    // Fields are taken as character - "0" without checking, as stored version texts are; every field is
    // cut to its nibbles below, so odd texts still give a defined number.
    size_t i = 0;
    int major = text[i++] - '0';
    if (i < length && text[i] >= '0' && text[i] <= '9')
        major = major * 10 + (text[i++] - '0');

    int minor = 0;
    int fix = 0;
    int typeCode = 0;
    int build = 0;
    bool cutShort = false;
    if (i < length && text[i] == '.')
    {
        ++i;
        if (i >= length)
            cutShort = true;
        else
        {
            minor = text[i++] - '0';
            if (i < length && text[i] == '.')
            {
                ++i;
                if (i >= length)
                    cutShort = true;
                else
                    fix = text[i++] - '0';
            }
        }
    }

    // A text ending right after a dot skips the type, so "4." gives 0x04000000, while "4" takes
    // the default "r" and gives 0x04008000.
    if (!cutShort)
    {
        char type = i < length ? text[i++] : 'r';
        // The codes rise in the order d, a, b, f or r, p, so versions with the same three numbers
        // compare in that sequence.
        switch (type)
        {
        case 'a':
        case 'A':
            typeCode = 4;
            break;
        case 'b':
        case 'B':
            typeCode = 6;
            break;
        case 'd':
        case 'D':
            typeCode = 2;
            break;
        case 'f':
        case 'F':
        case 'r':
        case 'R':
            typeCode = 8;
            break;
        case 'p':
        case 'P':
            typeCode = 10;
            break;
        default:
            typeCode = 0;
            break;
        }
        for (int digits = 0; digits < 3 && i < length; ++digits)
            build = build * 10 + (text[i++] - '0');
    }

    auto nibble = [](int value) { return static_cast<uint32_t>(value % 10) & 0xFu; };
    return (nibble(major / 10) << 28) | (nibble(major) << 24) | (nibble(minor) << 20) | (nibble(fix) << 16) |
           ((static_cast<uint32_t>(typeCode) & 0xFu) << 12) | (nibble(build / 100) << 8) |
           (nibble(build / 10) << 4) | nibble(build);
}

void CreateGUID(unsigned char output[16])
{
    size_t filled = 0;
    while (filled < 16)
    {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from what is already filled.
        ssize_t got = getrandom(output + filled, 16 - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            // No kernel randomness: fall back to the C library's generator rather than a fixed value.
            for (; filled < 16; ++filled)
                output[filled] = static_cast<unsigned char>(std::rand());
            break;
        }
        filled += static_cast<size_t>(got);
    }
    // Set last, since the random bytes would overwrite them: 0xFF becomes 0x4F in byte 6 (version
    // 4) and 0xBF in byte 8 (variant).
    output[6] = static_cast<unsigned char>((output[6] & 0x0F) | 0x40);
    output[8] = static_cast<unsigned char>((output[8] & 0x3F) | 0x80);
}

EngineString GUIDToString(const unsigned char guid[16])
{
    static const char kDigits[] = "0123456789abcdef";
    EngineString result;
    result.resize(32);
    for (int i = 0; i < 16; ++i)
    {
        // The digit order is the reverse of BytesToHexString: 0x4F becomes "f4", so
        // HexStringToBytes would read it back as 0xF4.
        result[2 * i] = kDigits[guid[i] & 15];
        result[2 * i + 1] = kDigits[guid[i] >> 4];
    }
    return result;
}

std::string StringToLowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}
