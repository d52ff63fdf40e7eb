/*
 * Implements splitting, searching, replacing, float parsing, normalisation, categories and case
 * mapping on the UTF-16 units of managed strings. The functions that take a text check it for null
 * before reading it, work on views or native buffers, and make managed strings from finished units
 * at the end. Where nothing has to change, replacing, normalising and case mapping hand back the
 * very string they got, so a caller must not take the result for a fresh copy. The Unicode work
 * goes to ICU, where calls that report a status need it to hold success on entry.
 */
#include "Platform/Vantor/CoreLibrary/TextOperations.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <cmath>
#include <string>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include "Platform/Vantor/VantorException.h"

namespace vantor
{
namespace
{
// Used by SingleParseInvariant to trim the two ends, so white space inside a number still fails:
// "1 2" stops at the blank and is refused.
bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x00a0 || c == 0x2028 || c == 0x2029 ||
           c == 0x3000 || (c >= 0x2000 && c <= 0x200a);
}
// ASCII digits only. Digits of other scripts are refused, so the casts to char in
// SingleParseInvariant lose nothing.
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
// Marked noreturn because the parser goes on after its checks as if the input were good; this call
// must not come back.
[[noreturn]] void RaiseNotANumber()
{
    RaiseFormatException("Input string was not in a correct format.");
}
} // namespace

// Runs in two passes: it records the start and length of each part, then creates the array with
// the exact count and one new string per part. For "a,,b" split at ',' the pairs are (0,1), (2,0)
// and (3,1).
ArrayOf<Ref<ManagedString>>* StringSplit(const ManagedString* text, char16_t separator)
{
    if (text == nullptr)
        RaiseNullReferenceException("Object reference not set to an instance of an object.");
    std::vector<std::pair<int32_t, int32_t>> parts;
    int32_t begin = 0;
    for (int32_t i = 0; i < text->length; ++i)
        if (text->Chars()[i] == separator)
        {
            parts.emplace_back(begin, i - begin);
            begin = i + 1;
        }
    // The part after the last separator, or the whole text when there is none. It is added
    // unconditionally, so an empty text gives one empty part and a trailing separator an empty
    // last part.
    parts.emplace_back(begin, text->length - begin);
    Ref<ArrayOf<Ref<ManagedString>>> result = ArrayOf<Ref<ManagedString>>::New(int32_t(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i)
        (*result)[int64_t(i)] = StringNewUtf16(text->Chars() + parts[i].first, parts[i].second);
    return result.Get();
}

// Compares code units, without case folding or normalisation: a precomposed é does not match an e
// followed by a combining accent.
bool StringContains(const ManagedString* text, const ManagedString* value)
{
    if (text == nullptr)
        RaiseNullReferenceException("Object reference not set to an instance of an object.");
    if (value == nullptr)
        RaiseByName("System", "ArgumentNullException", "Value cannot be null. Parameter name: value");
    const std::u16string_view source(text->Chars(), size_t(text->length));
    return source.find(std::u16string_view(value->Chars(), size_t(value->length))) != std::u16string_view::npos;
}

// Converts the value to UTF-16 in a native buffer, then searches as StringContains does. The
// length comes from strlen, so the value ends at its first zero byte.
bool StringContainsUtf8(const ManagedString* text, const char* value)
{
    if (text == nullptr)
        RaiseNullReferenceException("Object reference not set to an instance of an object.");
    if (value == nullptr)
        RaiseByName("System", "ArgumentNullException", "Value cannot be null. Parameter name: value");
    // UTF-16 never needs more units than UTF-8 has bytes; short literals stay on the stack.
    const int32_t bytes = int32_t(std::strlen(value));
    // Up to 64 bytes fit here; a value of 65 bytes moves to the vector, which must live until the
    // search below has read units.
    char16_t local[64];
    std::vector<char16_t> wide;
    char16_t* units = local;
    if (bytes > int32_t(std::size(local)))
    {
        wide.resize(size_t(bytes));
        units = wide.data();
    }
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The capacity equals the byte count, which may leave no room for a terminator. ICU answers
    // that with a warning, which U_FAILURE does not count, and the search relies on the returned
    // length instead.
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(units), bytes, &length, value, bytes, 0xfffd, nullptr,
                         &status);
    if (U_FAILURE(status))
        return false;
    const std::u16string_view source(text->Chars(), size_t(text->length));
    return source.find(std::u16string_view(units, size_t(length))) != std::u16string_view::npos;
}

// Scans the source once and builds the result beside it. Inserted text is not searched again, so
// replacing "a" with "aa" ends, and matches do not overlap: "aaa" with "aa" replaced by "b" gives
// "ba".
ManagedString* StringReplace(ManagedString* text, const ManagedString* oldValue,
                             const ManagedString* newValue)
{
    if (text == nullptr)
        RaiseNullReferenceException("Object reference not set to an instance of an object.");
    // An empty pattern would be found at the same position for ever, since at would not advance.
    if (oldValue == nullptr || oldValue->length == 0)
        RaiseArgumentException("String cannot be of zero length. Parameter name: oldValue");
    const std::u16string_view source(text->Chars(), size_t(text->length));
    const std::u16string_view old(oldValue->Chars(), size_t(oldValue->length));
    std::u16string out;
    // The first source unit not yet dealt with; what lies before it has been copied or replaced.
    size_t at = 0;
    bool replaced = false;
    for (size_t found = source.find(old); found != std::u16string_view::npos; found = source.find(old, at))
    {
        out.append(source.substr(at, found - at));
        if (newValue != nullptr)
            out.append(newValue->Chars(), size_t(newValue->length));
        at = found + old.size();
        replaced = true;
    }
    if (!replaced)
        return text;
    // After a match at the very end, at equals the source size; substr allows that and gives an
    // empty view.
    out.append(source.substr(at));
    return StringNewUtf16(out.data(), int32_t(out.size()));
}

// Trims the ends, copies the number into an ASCII string while checking its grammar, then lets
// from_chars convert it. The sign is kept apart and applied last, because from_chars refuses a
// leading '+'. For " -1.5e+3 " ascii holds "1.5e+3" and the result is -1500.
float SingleParseInvariant(const ManagedString* text)
{
    if (text == nullptr)
        RaiseByName("System", "ArgumentNullException", "Value cannot be null. Parameter name: s");
    const char16_t* units = text->Chars();
    int32_t begin = 0, end = text->length;
    while (begin < end && IsWhiteSpace(units[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(units[end - 1]))
        --end;
    // The grammar checked here, so that from_chars (locale-free) sees only ASCII it accepts.
    std::string ascii;
    int32_t i = begin;
    bool negative = false;
    if (i < end && (units[i] == u'+' || units[i] == u'-'))
        negative = units[i++] == u'-';
    // Counts the digits on both sides of the point together, so "5." and ".5" pass while "." and
    // "+" fail.
    int digits = 0;
    for (; i < end && IsDigit(units[i]); ++i, ++digits)
        ascii.push_back(char(units[i]));
    if (i < end && units[i] == u'.')
    {
        ascii.push_back('.');
        for (++i; i < end && IsDigit(units[i]); ++i, ++digits)
            ascii.push_back(char(units[i]));
    }
    if (digits == 0)
        RaiseNotANumber();
    // Once an e is seen at least one digit must follow, so "1e" and "1e+" are refused.
    if (i < end && (units[i] == u'e' || units[i] == u'E'))
    {
        ascii.push_back('e');
        ++i;
        if (i < end && (units[i] == u'+' || units[i] == u'-'))
            ascii.push_back(char(units[i++]));
        int exponentDigits = 0;
        for (; i < end && IsDigit(units[i]); ++i, ++exponentDigits)
            ascii.push_back(char(units[i]));
        if (exponentDigits == 0)
            RaiseNotANumber();
    }
    // Anything left over makes the whole text invalid, such as the second point in "1.2.3" or the
    // comma in "1,000".
    if (i != end)
        RaiseNotANumber();
    float value = 0.0f;
    const auto [ptr, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error == std::errc::result_out_of_range)
    {
        // Too large becomes infinity; too small, zero.
        const double wide = std::strtod(ascii.c_str(), nullptr);
        value = std::fabs(wide) > 1.0 ? HUGE_VALF : 0.0f;
    }
    else if (error != std::errc() || ptr != ascii.data() + ascii.size())
        RaiseNotANumber();
    // Negating last also keeps the sign of zero: "-0" gives -0.0f.
    return negative ? -value : value;
}
} // namespace vantor

namespace vantor
{
namespace
{
[[noreturn]] void RaiseNullText()
{
    RaiseNullReferenceException("Object reference not set to an instance of an object.");
}

// The platform's categories in the order of the Unicode library's general categories (U_UNASSIGNED 0 …
// U_FINAL_PUNCTUATION 29).
constexpr UnicodeCategory kCategoryOfIcuType[] = {
    UnicodeCategory::OtherNotAssigned,        UnicodeCategory::UppercaseLetter,
    UnicodeCategory::LowercaseLetter,         UnicodeCategory::TitlecaseLetter,
    UnicodeCategory::ModifierLetter,          UnicodeCategory::OtherLetter,
    UnicodeCategory::NonSpacingMark,          UnicodeCategory::EnclosingMark,
    UnicodeCategory::SpacingCombiningMark,    UnicodeCategory::DecimalDigitNumber,
    UnicodeCategory::LetterNumber,            UnicodeCategory::OtherNumber,
    UnicodeCategory::SpaceSeparator,          UnicodeCategory::LineSeparator,
    UnicodeCategory::ParagraphSeparator,      UnicodeCategory::Control,
    UnicodeCategory::Format,                  UnicodeCategory::PrivateUse,
    UnicodeCategory::Surrogate,               UnicodeCategory::DashPunctuation,
    UnicodeCategory::OpenPunctuation,         UnicodeCategory::ClosePunctuation,
    UnicodeCategory::ConnectorPunctuation,    UnicodeCategory::OtherPunctuation,
    UnicodeCategory::MathSymbol,              UnicodeCategory::CurrencySymbol,
    UnicodeCategory::ModifierSymbol,          UnicodeCategory::OtherSymbol,
    UnicodeCategory::InitialQuotePunctuation, UnicodeCategory::FinalQuotePunctuation,
};
} // namespace

// Picks ICU's shared normaliser, returns the input if it already has the wanted form, and
// otherwise writes to a native buffer and makes a new string. A form other than FormD is treated
// as FormC.
ManagedString* StringNormalize(const ManagedString* text, NormalizationForm form)
{
    if (text == nullptr)
        RaiseNullText();
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer =
        form == NormalizationForm::FormD ? unorm2_getNFDInstance(&status) : unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        RaiseByName("System", "SystemException", "The Unicode normalisation data is not available.");
    const auto* source = reinterpret_cast<const UChar*>(text->Chars());
    // Already normalised (the usual case): the same string, as the platform answers.
    if (unorm2_isNormalized(normalizer, source, text->length, &status) && U_SUCCESS(status))
        return const_cast<ManagedString*>(text);
    // The check above may have left an error in status, and ICU functions do nothing when entered
    // with one.
    status = U_ZERO_ERROR;
    // A decomposition grows a text by a few units per character at most; ask again when it does not fit.
    std::u16string out(size_t(text->length) * 3 + 8, u'\0');
    int32_t length = unorm2_normalize(normalizer, source, text->length, reinterpret_cast<UChar*>(out.data()),
                                      int32_t(out.size()), &status);
    // On overflow ICU returns the length it needs, so the second buffer has the exact size and one
    // retry is enough.
    if (status == U_BUFFER_OVERFLOW_ERROR)
    {
        status = U_ZERO_ERROR;
        out.assign(size_t(length), u'\0');
        length = unorm2_normalize(normalizer, source, text->length, reinterpret_cast<UChar*>(out.data()),
                                  int32_t(out.size()), &status);
    }
    if (U_FAILURE(status))
        RaiseArgumentException("The text could not be normalised.");
    return StringNewUtf16(out.data(), length);
}

// ICU's type number serves as an index because the two numberings differ: 'A' has ICU type 1, and
// the entry there is UppercaseLetter, which is 0 on the platform.
UnicodeCategory CharGetUnicodeCategory(char16_t c)
{
    const int8_t type = u_charType(UChar32(c));
    if (type < 0 || size_t(type) >= std::size(kCategoryOfIcuType))
        return UnicodeCategory::OtherNotAssigned;
    return kCategoryOfIcuType[type];
}

namespace
{
// The simple case mapping of each code point (lengths never change; an unpaired surrogate stays).
ManagedString* MapCaseInvariant(const ManagedString* text, UChar32 (*map)(UChar32))
{
    if (text == nullptr)
        RaiseNullText();
    // The edits go to a native copy, so the managed source stays as it was for its other holders.
    std::u16string out(text->Chars(), size_t(text->length));
    bool changed = false;
    for (size_t i = 0; i < out.size();)
    {
        UChar32 c = out[i];
        size_t width = 1;
        // A lead at the very end fails the bounds test before out[i + 1] is read, and then goes
        // through map alone as one unit.
        if (U16_IS_LEAD(c) && i + 1 < out.size() && U16_IS_TRAIL(out[i + 1]))
        {
            c = U16_GET_SUPPLEMENTARY(c, out[i + 1]);
            width = 2;
        }
        const UChar32 mapped = map(c);
        // The simple mapping keeps a character in its plane, so the width stays.
        if (mapped != c && U16_LENGTH(mapped) == int32_t(width))
        {
            changed = true;
            if (width == 1)
                out[i] = char16_t(mapped);
            else
            {
                // Both halves are written anew: U+10400 in lower case is U+10428, so D801 DC00
                // becomes D801 DC28.
                out[i] = U16_LEAD(mapped);
                out[i + 1] = U16_TRAIL(mapped);
            }
        }
        i += width;
    }
    if (!changed)
        return const_cast<ManagedString*>(text);
    return StringNewUtf16(out.data(), int32_t(out.size()));
}
} // namespace

// u_tolower takes no locale, so 'I' becomes 'i' even in a process set to Turkish.
ManagedString* StringToLowerInvariant(const ManagedString* text)
{
    return MapCaseInvariant(text, &u_tolower);
}

// A letter whose full upper case is longer has no simple mapping and stays, as ß does.
ManagedString* StringToUpperInvariant(const ManagedString* text)
{
    return MapCaseInvariant(text, &u_toupper);
}
} // namespace vantor
