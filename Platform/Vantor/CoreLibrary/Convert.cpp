/*
 * Converts between text and values: Base64 both ways, GUID creation and printing, and the parsing
 * of integers, floats and booleans. The Base64 methods raise on bad input, whereas the TryParse
 * functions return false and leave a zero or false result. Parsers first trim blanks by index
 * without copying the string, and the two float parsers share ParseDouble, which checks the syntax
 * itself before handing plain ASCII to strtod. Small static wrappers give the GUID and Base64
 * methods the signature that the class tables at the end register.
 */
#include "Platform/Vantor/CoreLibrary/Convert.h"

#include "Platform/Vantor/VantorException.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <unistd.h>

namespace vantor
{
namespace
{
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

[[noreturn]] void RaiseBadBase64()
{
    RaiseFormatException("The input is not a valid Base-64 string as it contains a non-base 64 character, "
                         "more than two padding characters, or an illegal character among the padding "
                         "characters.");
}

// Gives the position of a digit in kBase64Alphabet, or -1 for anything else. '=' and blanks also
// give -1, so the decoder has to deal with them before it asks.
int Base64Value(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

bool IsBase64Blank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The system's random source; the process ends only if the kernel has none at all.
void FillRandom(void* data, size_t size)
{
    uint8_t* p = static_cast<uint8_t*>(data);
    while (size > 0)
    {
        // The call may deliver fewer bytes than asked for, so the pointer and the remaining size
        // advance by what arrived and the loop asks for the rest.
        const ssize_t n = ::getrandom(p, size, 0);
        if (n > 0)
        {
            p += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        // A signal interrupted the call before any byte was written, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        // Kernels without getrandom: the device.
        const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
        {
            std::fprintf(stderr, "vantor: no system random source\n");
            std::abort();
        }
        // Reads everything still missing, which also ends the outer loop. End of file counts as a
        // failure, because retrying on zero bytes would loop forever.
        while (size > 0)
        {
            const ssize_t m = ::read(fd, p, size);
            if (m <= 0)
            {
                if (m < 0 && errno == EINTR)
                    continue;
                std::fprintf(stderr, "vantor: the system random source failed\n");
                std::abort();
            }
            p += m;
            size -= static_cast<size_t>(m);
        }
        ::close(fd);
    }
}

// Space and the controls from tab to carriage return. This is narrower than IsWhiteSpace: a
// no-break space around a number makes the parse fail.
bool IsNumberBlank(char16_t c)
{
    return c == u' ' || (c >= 0x09 && c <= 0x0d);
}

// The units of a text between its leading and trailing blanks.
void TrimNumber(const ManagedString* text, int32_t& begin, int32_t& end)
{
    // Text made only of blanks ends with begin equal to end, which callers see as an empty number.
    begin = 0;
    end = text->length;
    while (begin < end && IsNumberBlank(text->Chars()[begin]))
        ++begin;
    while (end > begin && IsNumberBlank(text->Chars()[end - 1]))
        --end;
}

bool EqualsAscii(const char16_t* units, int32_t length, const char* word)
{
    // The units are a slice of a managed string without a terminator of its own, so the length has
    // to match before any unit is compared.
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(length) != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (units[i] != static_cast<char16_t>(word[i]))
            return false;
    return true;
}

bool EqualsAsciiIgnoringCase(const char16_t* units, int32_t length, const char* word)
{
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(length) != n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        char16_t c = units[i];
        // Both sides are folded, so the case in which the word constant is spelled does not
        // matter. Only A-Z changes, which keeps the result independent of the locale.
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        char w = word[i];
        if (w >= 'A' && w <= 'Z')
            w = static_cast<char>(w - 'A' + 'a');
        if (c != static_cast<char16_t>(w))
            return false;
    }
    return true;
}

// The float syntax into `out` as ASCII for strtod (group separators dropped); false when it is not one.
bool FloatSyntax(const char16_t* p, int32_t length, std::string& out)
{
    // Accepts an optional sign, digits with commas, an optional fraction and an optional exponent.
    // "-1,234.5e3" becomes "-1234.5e3".
    int32_t i = 0;
    if (i < length && (p[i] == u'+' || p[i] == u'-'))
        out += static_cast<char>(p[i++]);
    // One digit on either side of the point is enough: "5." and ".5" pass, while "." and a lone
    // sign do not.
    bool digits = false;
    for (; i < length; ++i)
    {
        if (p[i] >= u'0' && p[i] <= u'9')
        {
            out += static_cast<char>(p[i]);
            digits = true;
        }
        else if (p[i] == u',' && digits)
        {
            // A group separator, allowed anywhere in the integer part once a digit was seen.
        }
        else
        {
            break;
        }
    }
    if (i < length && p[i] == u'.')
    {
        out += '.';
        for (++i; i < length && p[i] >= u'0' && p[i] <= u'9'; ++i)
        {
            out += static_cast<char>(p[i]);
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (i < length && (p[i] == u'e' || p[i] == u'E'))
    {
        // The exponent is gathered aside and joined only once it has a digit. For "1e+" the
        // position stays on the 'e', so the final length test rejects the text.
        int32_t j = i + 1;
        std::string exponent = "e";
        if (j < length && (p[j] == u'+' || p[j] == u'-'))
            exponent += static_cast<char>(p[j++]);
        const int32_t first = j;
        for (; j < length && p[j] >= u'0' && p[j] <= u'9'; ++j)
            exponent += static_cast<char>(p[j]);
        // An 'e' without digits is not an exponent; the text then has letters left over.
        if (j > first)
        {
            out += exponent;
            i = j;
        }
    }
    // Anything left over, such as a second point or a blank in the middle, makes the whole text
    // invalid.
    return i == length;
}

// Double parse; `overflow` set when a finite text is beyond the double range.
bool ParseDouble(const ManagedString* text, double& value, bool& overflow)
{
    overflow = false;
    if (!text)
        return false;
    int32_t begin, end;
    TrimNumber(text, begin, end);
    const char16_t* p = text->Chars() + begin;
    const int32_t length = end - begin;
    // The special words are matched exactly and in this case only, after trimming. They must be
    // handled before FloatSyntax, which accepts no letters except an exponent's.
    if (EqualsAscii(p, length, "Infinity") || EqualsAscii(p, length, "+Infinity"))
    {
        value = INFINITY;
        return true;
    }
    if (EqualsAscii(p, length, "-Infinity"))
    {
        value = -INFINITY;
        return true;
    }
    if (EqualsAscii(p, length, "NaN"))
    {
        value = NAN;
        return true;
    }
    std::string ascii;
    // Checking first keeps out forms that strtod would take on its own, such as hexadecimal
    // numbers or "inf".
    if (!FloatSyntax(p, length, ascii))
        return false;
    // strtod reads the "C" locale's decimal point, which the runtime keeps for the process.
    value = std::strtod(ascii.c_str(), nullptr);
    // The infinity words have already returned, so an infinite result here means a number such as
    // "1e400" that is too large. The value is left infinite; TryParseDouble resets it, and
    // TryParseSingle does not pass it on.
    if (std::isinf(value))
    {
        overflow = true;
        return false;
    }
    return true;
}

// Managed entry points.
Guid Guid_NewGuid(void*, const Method*)
{
    return Guid::NewGuid();
}
Ref<ManagedString> Guid_ToString(Guid* self, const Method*)
{
    return self->ToString();
}
// Static entry points have an unused pointer in the place where instance ones such as
// Guid_ToString receive self.
Ref<ManagedString> Convert_ToBase64String(void*, ArrayOf<uint8_t>* bytes, const Method*)
{
    return Convert::ToBase64String(bytes);
}
Ref<ArrayOf<uint8_t>> Convert_FromBase64String(void*, ManagedString* text, const Method*)
{
    return Convert::FromBase64String(text);
}
} // namespace

Guid Guid::NewGuid()
{
    Guid guid;
    // The whole value is filled with random bytes first; the two lines after it then fix the six
    // bits that mark a random GUID.
    FillRandom(&guid, sizeof(guid));
    // The top four bits become 4, the version number: 0xABCD turns into 0x4BCD, so the third
    // printed group begins with 4.
    guid._c = static_cast<int16_t>((static_cast<uint16_t>(guid._c) & 0x0fff) | 0x4000);
    // The top two bits become binary 10, the variant: 0xFF turns into 0xBF, so the fourth printed
    // group begins with 8, 9, a or b.
    guid._d = static_cast<uint8_t>((guid._d & 0x3f) | 0x80);
    return guid;
}

ManagedString* Guid::ToString() const
{
    // The printed form has 36 characters plus the terminator. The unsigned casts matter for the
    // 16-bit fields: a negative one would be sign-extended and print as eight digits instead of
    // four.
    char text[40];
    std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<uint32_t>(_a), static_cast<uint16_t>(_b), static_cast<uint16_t>(_c), _d, _e, _f,
                  _g, _h, _i, _j, _k);
    return StringNew(text);
}

ManagedString* Convert::ToBase64String(ArrayOf<uint8_t>* bytes)
{
    if (!bytes)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: inArray");
    const uint32_t n = bytes->Length();
    // Each started group of three bytes takes four characters, so 4 bytes need 8. The sum is done
    // in 64 bits because adding 2 to a length near the 32-bit limit would wrap.
    const uint64_t units = (static_cast<uint64_t>(n) + 2) / 3 * 4;
    // Keeps the count well inside the int32 that StringAllocate receives.
    if (units > 0x3fffffff)
        RaiseArgumentOutOfRangeException("The string is too long.");
    ManagedString* text = StringAllocate(static_cast<int32_t>(units));
    char16_t* out = text->Chars();
    const uint8_t* in = bytes->Elements();
    uint32_t i = 0;
    for (; i + 3 <= n; i += 3)
    {
        // Three bytes form a 24-bit number that is cut into four 6-bit digits from the top. The
        // bytes of "Man", 0x4D616E, give 19, 22, 5 and 46, which is "TWFu".
        const uint32_t v = static_cast<uint32_t>(in[i]) << 16 | static_cast<uint32_t>(in[i + 1]) << 8 | in[i + 2];
        *out++ = static_cast<char16_t>(kBase64Alphabet[v >> 18]);
        *out++ = static_cast<char16_t>(kBase64Alphabet[(v >> 12) & 63]);
        *out++ = static_cast<char16_t>(kBase64Alphabet[(v >> 6) & 63]);
        *out++ = static_cast<char16_t>(kBase64Alphabet[v & 63]);
    }
    // One byte fills two digits, the second padded with four zero bits: 0x4D gives 19 and 16,
    // written "TQ==".
    if (n - i == 1)
    {
        const uint32_t v = static_cast<uint32_t>(in[i]) << 16;
        *out++ = static_cast<char16_t>(kBase64Alphabet[v >> 18]);
        *out++ = static_cast<char16_t>(kBase64Alphabet[(v >> 12) & 63]);
        *out++ = u'=';
        *out++ = u'=';
    }
    else if (n - i == 2)
    {
        // Two bytes fill three digits, the last padded with two zero bits: "Ma" gives "TWE=".
        const uint32_t v = static_cast<uint32_t>(in[i]) << 16 | static_cast<uint32_t>(in[i + 1]) << 8;
        *out++ = static_cast<char16_t>(kBase64Alphabet[v >> 18]);
        *out++ = static_cast<char16_t>(kBase64Alphabet[(v >> 12) & 63]);
        *out++ = static_cast<char16_t>(kBase64Alphabet[(v >> 6) & 63]);
        *out++ = u'=';
    }
    return text;
}

ArrayOf<uint8_t>* Convert::FromBase64String(ManagedString* text)
{
    if (!text)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: s");
    // The significant characters first: digits, then at most two '=' with only blanks after them.
    std::string values;
    // Holds the 6-bit values, not the characters. Zero values are normal in it, so its size counts
    // and it must not be read as a terminated string.
    values.reserve(static_cast<size_t>(text->length));
    int32_t padding = 0;
    for (int32_t i = 0; i < text->length; ++i)
    {
        const char16_t c = text->Chars()[i];
        if (IsBase64Blank(c))
            continue;
        if (c == u'=')
        {
            if (++padding > 2)
                RaiseBadBase64();
            continue;
        }
        const int v = Base64Value(c);
        // A digit after the first '=' is refused here, so padding can stand only at the end.
        if (v < 0 || padding > 0)
            RaiseBadBase64();
        values += static_cast<char>(v);
    }
    // Padding is required: "TQ" alone has two characters and raises, while "TQ==" passes. Blanks
    // were dropped earlier and do not count.
    if ((values.size() + static_cast<size_t>(padding)) % 4 != 0)
        RaiseFormatException("Invalid length for a Base-64 char array or string.");
    // Padding stands only for the characters a last group lacks.
    if (padding > 0 && values.size() % 4 != static_cast<size_t>(4 - padding))
        RaiseBadBase64();
    const size_t full = values.size() / 4;
    const size_t rest = values.size() % 4;
    // Two leftover digits carry one byte and three carry two. "TWFuTQ==" has six digits, so one
    // full group and two left over give 4 bytes. A single leftover digit cannot get here, as it
    // would need three padding characters.
    const size_t size = full * 3 + (rest == 2 ? 1 : rest == 3 ? 2 : 0);
    ArrayOf<uint8_t>* bytes = ArrayOf<uint8_t>::New(static_cast<int32_t>(size));
    uint8_t* out = bytes->Elements();
    const uint8_t* v = reinterpret_cast<const uint8_t*>(values.data());
    for (size_t g = 0; g < full; ++g, v += 4)
    {
        const uint32_t bits = static_cast<uint32_t>(v[0]) << 18 | static_cast<uint32_t>(v[1]) << 12 |
                              static_cast<uint32_t>(v[2]) << 6 | v[3];
        *out++ = static_cast<uint8_t>(bits >> 16);
        *out++ = static_cast<uint8_t>(bits >> 8);
        *out++ = static_cast<uint8_t>(bits);
    }
    if (rest >= 2)
    {
        // The first two digits hold the whole first byte. Bits of the last digit beyond a full
        // byte are dropped, so "TR==" decodes to the same byte as "TQ==".
        uint32_t bits = static_cast<uint32_t>(v[0]) << 18 | static_cast<uint32_t>(v[1]) << 12;
        if (rest == 3)
            bits |= static_cast<uint32_t>(v[2]) << 6;
        *out++ = static_cast<uint8_t>(bits >> 16);
        if (rest == 3)
            *out++ = static_cast<uint8_t>(bits >> 8);
    }
    return bytes;
}

bool TryParseInt32(const ManagedString* text, int32_t& value)
{
    // Set before any check, so each failing return below leaves zero.
    value = 0;
    if (!text)
        return false;
    int32_t begin, end;
    TrimNumber(text, begin, end);
    const char16_t* p = text->Chars();
    bool negative = false;
    if (begin < end && (p[begin] == u'+' || p[begin] == u'-'))
        negative = p[begin++] == u'-';
    // Rejects empty or blank text as well as a sign without digits.
    if (begin == end)
        return false;
    int64_t magnitude = 0;
    for (int32_t i = begin; i < end; ++i)
    {
        if (p[i] < u'0' || p[i] > u'9')
            return false;
        // The magnitude is at most 2147483648 before this step, so the 64-bit product cannot
        // overflow, and checking after each digit stops overlong input early. Leading zeros do no
        // harm.
        magnitude = magnitude * 10 + (p[i] - u'0');
        // The limit is one above the largest int32, because "-2147483648" is valid. The same
        // digits without a minus sign are refused after the loop.
        if (magnitude > 2147483648LL)
            return false;
    }
    if (!negative && magnitude > 2147483647LL)
        return false;
    // Negated while still 64 bits wide, since 2147483648 does not fit in an int32 before its sign
    // is applied.
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool TryParseDouble(const ManagedString* text, double& value)
{
    bool overflow;
    if (ParseDouble(text, value, overflow))
        return true;
    // ParseDouble may leave the output unset or infinite when it fails, so it is cleared here.
    value = 0;
    return false;
}

bool TryParseSingle(const ManagedString* text, float& value)
{
    double wide;
    bool overflow;
    value = 0;
    if (!ParseDouble(text, wide, overflow))
        return false;
    const float narrow = static_cast<float>(wide);
    // A finite double can be too large for a float: "1e39" parses but narrows to infinity and is
    // refused. The text "Infinity" is already infinite as a double and passes.
    if (std::isinf(narrow) && !std::isinf(wide))
        return false;
    value = narrow;
    return true;
}

bool IsWhiteSpace(char16_t c)
{
    // Covers white space outside ASCII too, such as the no-break space 0xA0 and the ideographic
    // space 0x3000. Each of these is a single UTF-16 unit, so testing one unit is enough.
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
           c == 0x3000;
}

bool TryParseBoolean(const ManagedString* text, bool& value)
{
    value = false;
    if (!text)
        return false;
    // Zero characters are trimmed along with white space, so text padded with them still parses.
    auto blank = [](char16_t c) { return c == 0 || IsWhiteSpace(c); };
    int32_t begin = 0;
    int32_t end = text->length;
    while (begin < end && blank(text->Chars()[begin]))
        ++begin;
    while (end > begin && blank(text->Chars()[end - 1]))
        --end;
    if (EqualsAsciiIgnoringCase(text->Chars() + begin, end - begin, kTrueWord))
    {
        value = true;
        return true;
    }
    // The value is already false; the result only tells whether the text was the false word or
    // something unknown.
    return EqualsAsciiIgnoringCase(text->Chars() + begin, end - begin, kFalseWord);
}

// Publishes the GUID as a sealed value type with its fields in printing order. ToString is
// registered as virtual, so it takes the place of the inherited one.
VANTOR_CLASS_BEGIN(Guid, "System", "Guid", ValueType, kTypePublic | kTypeSealed | kTypeSerializable)
VANTOR_FIELD(_a, kFieldPrivate)
VANTOR_FIELD(_b, kFieldPrivate)
VANTOR_FIELD(_c, kFieldPrivate)
VANTOR_FIELD(_d, kFieldPrivate)
VANTOR_FIELD(_e, kFieldPrivate)
VANTOR_FIELD(_f, kFieldPrivate)
VANTOR_FIELD(_g, kFieldPrivate)
VANTOR_FIELD(_h, kFieldPrivate)
VANTOR_FIELD(_i, kFieldPrivate)
VANTOR_FIELD(_j, kFieldPrivate)
VANTOR_FIELD(_k, kFieldPrivate)
VANTOR_STATIC_METHOD("NewGuid", &Guid_NewGuid)
VANTOR_VIRTUAL_METHOD("ToString", &Guid_ToString)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Convert, "System", "Convert", Object, kTypePublic | kTypeAbstract | kTypeSealed)
VANTOR_STATIC_METHOD("ToBase64String", &Convert_ToBase64String)
VANTOR_STATIC_METHOD("FromBase64String", &Convert_FromBase64String)
VANTOR_CLASS_END()
} // namespace vantor
