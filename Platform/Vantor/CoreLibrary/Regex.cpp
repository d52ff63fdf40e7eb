#include "Platform/Vantor/CoreLibrary/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorException.h"

namespace vantor
{
namespace
{
struct CodeDeleter
{
    void operator()(pcre2_code_16* code) const { pcre2_code_free_16(code); }
};
struct MatchDataDeleter
{
    void operator()(pcre2_match_data_16* data) const { pcre2_match_data_free_16(data); }
};
struct ContextDeleter
{
    void operator()(pcre2_match_context_16* context) const { pcre2_match_context_free_16(context); }
};

PCRE2_SPTR16 Units(const ManagedString* s)
{
    return reinterpret_cast<PCRE2_SPTR16>(s->Chars());
}

// One compiled pattern with its match data and limits, for the length of one operation.
class Matcher
{
public:
    explicit Matcher(const ManagedString* pattern)
    {
        int error = 0;
        PCRE2_SIZE offset = 0;
        m_Code.reset(
            pcre2_compile_16(Units(pattern), PCRE2_SIZE(pattern->length), 0, &error, &offset, nullptr));
        if (!m_Code)
        {
            PCRE2_UCHAR16 message[256];
            const int length = pcre2_get_error_message_16(error, message, 256);
            char text[512];
            const size_t bytes = Utf16ToUtf8(reinterpret_cast<const char16_t*>(message),
                                             length > 0 ? length : 0, text, sizeof(text) - 1);
            text[bytes < sizeof(text) - 1 ? bytes : sizeof(text) - 1] = '\0';
            RaiseArgumentException("Invalid pattern at offset %d: %s", int(offset), text);
        }
        m_Data.reset(pcre2_match_data_create_from_pattern_16(m_Code.get(), nullptr));
        m_Context.reset(pcre2_match_context_create_16(nullptr));
        pcre2_set_match_limit_16(m_Context.get(), kRegexMatchLimit);
        pcre2_set_depth_limit_16(m_Context.get(), kRegexMatchLimit / 10);
    }

    // (index, length) of the first match at or after start, or false.
    bool Find(const ManagedString* input, int32_t start, int32_t& index, int32_t& length)
    {
        const int rc = pcre2_match_16(m_Code.get(), Units(input), PCRE2_SIZE(input->length),
                                      PCRE2_SIZE(start), 0, m_Data.get(), m_Context.get());
        if (rc == PCRE2_ERROR_NOMATCH)
            return false;
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
            RaiseByName("System.Text.RegularExpressions", "RegexMatchTimeoutException",
                        "The pattern exceeded the match limit of %u steps.", kRegexMatchLimit);
        if (rc < 0)
            RaiseArgumentException("The pattern could not be matched (error %d).", rc);
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(m_Data.get());
        index = int32_t(ovector[0]);
        length = int32_t(ovector[1] - ovector[0]);
        return true;
    }

private:
    std::unique_ptr<pcre2_code_16, CodeDeleter> m_Code;
    std::unique_ptr<pcre2_match_data_16, MatchDataDeleter> m_Data;
    std::unique_ptr<pcre2_match_context_16, ContextDeleter> m_Context;
};

void CheckInput(const ManagedString* input, int32_t start)
{
    if (input == nullptr)
        RaiseByName("System", "ArgumentNullException", "Value cannot be null. Parameter name: input");
    if (start < 0 || start > input->length)
        RaiseArgumentOutOfRangeException("Start index %d is outside the text of length %d.", int(start),
                                         int(input->length));
}

// Every match at or after start, left to right, at most count (-1: all).
std::vector<std::pair<int32_t, int32_t>> FindAll(const ManagedString* pattern, const ManagedString* input,
                                                 int32_t start, int32_t count)
{
    Matcher matcher(pattern);
    std::vector<std::pair<int32_t, int32_t>> found;
    int32_t at = start;
    while ((count < 0 || int32_t(found.size()) < count) && at <= input->length)
    {
        int32_t index = 0, length = 0;
        if (!matcher.Find(input, at, index, length))
            break;
        found.emplace_back(index, length);
        at = index + (length > 0 ? length : 1);
    }
    return found;
}
} // namespace

Regex* Regex::New(ManagedString* pattern)
{
    if (pattern == nullptr)
        RaiseByName("System", "ArgumentNullException", "Value cannot be null. Parameter name: pattern");
    Matcher check(pattern);
    Ref<Regex> regex = vantor::New<Regex>();
    regex->_pattern = pattern;
    return regex.Get();
}

bool Regex::Match(ManagedString* input, int32_t start, int32_t& index, int32_t& length) const
{
    CheckInput(input, start);
    Matcher matcher(_pattern.Get());
    return matcher.Find(input, start, index, length);
}

bool Regex::IsMatch(ManagedString* input) const
{
    int32_t index = 0, length = 0;
    return Match(input, 0, index, length);
}

int32_t Regex::CountMatches(ManagedString* input) const
{
    CheckInput(input, 0);
    return int32_t(FindAll(_pattern.Get(), input, 0, -1).size());
}

ManagedString* Regex::Replace(ManagedString* input, ManagedString* replacement, int32_t count,
                              int32_t startat) const
{
    CheckInput(input, startat);
    const std::vector<std::pair<int32_t, int32_t>> found = FindAll(_pattern.Get(), input, startat, count);
    if (found.empty())
        return input;
    const int32_t replacementLength = StringLength(replacement);
    std::u16string out;
    int32_t copied = 0;
    for (const auto& [index, length] : found)
    {
        out.append(input->Chars() + copied, size_t(index - copied));
        if (replacementLength > 0)
            out.append(replacement->Chars(), size_t(replacementLength));
        copied = index + length;
    }
    out.append(input->Chars() + copied, size_t(input->length - copied));
    return StringNewUtf16(out.data(), int32_t(out.size()));
}

namespace
{
// The word characters of patterns: letters, marks, decimal digits and connectors ("_").
bool IsWordChar(char16_t c)
{
    switch (CharGetUnicodeCategory(c))
    {
    case UnicodeCategory::UppercaseLetter:
    case UnicodeCategory::LowercaseLetter:
    case UnicodeCategory::TitlecaseLetter:
    case UnicodeCategory::ModifierLetter:
    case UnicodeCategory::OtherLetter:
    case UnicodeCategory::NonSpacingMark:
    case UnicodeCategory::SpacingCombiningMark:
    case UnicodeCategory::DecimalDigitNumber:
    case UnicodeCategory::ConnectorPunctuation:
        return true;
    default:
        return false;
    }
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The message names the fault and its place, never the text (it may be a stored secret or a profile).
[[noreturn]] void RaiseUnescape(const ManagedString*, int32_t at, const char* why)
{
    RaiseArgumentException("parsing the escaped text at %d - %s", int(at), why);
}
} // namespace

ManagedString* Regex::Escape(ManagedString* input)
{
    if (input == nullptr)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: str");
    std::u16string out;
    out.reserve(size_t(input->length));
    for (int32_t i = 0; i < input->length; ++i)
    {
        const char16_t c = input->Chars()[i];
        switch (c)
        {
        case u'\t':
            out += u"\\t";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\f':
            out += u"\\f";
            break;
        case u'\\':
        case u'*':
        case u'+':
        case u'?':
        case u'|':
        case u'{':
        case u'[':
        case u'(':
        case u')':
        case u'^':
        case u'$':
        case u'.':
        case u'#':
        case u' ':
            out += u'\\';
            out += c;
            break;
        default:
            out += c;
        }
    }
    if (out.size() == size_t(input->length))
        return input;
    return StringNewUtf16(out.data(), int32_t(out.size()));
}

ManagedString* Regex::Unescape(ManagedString* input)
{
    if (input == nullptr)
        RaiseByClass(ClassOf<ArgumentNullException>(), "Value cannot be null.\nParameter name: str");
    const char16_t* units = input->Chars();
    const int32_t length = input->length;
    int32_t first = 0;
    while (first < length && units[first] != u'\\')
        ++first;
    if (first == length)
        return input;
    std::u16string out(units, size_t(first));
    for (int32_t i = first; i < length; ++i)
    {
        if (units[i] != u'\\')
        {
            out += units[i];
            continue;
        }
        if (++i == length)
            RaiseUnescape(input, i, "Illegal \\ at end of pattern.");
        const char16_t c = units[i];
        if (c >= u'0' && c <= u'7')
        {
            int value = 0;
            int digits = 0;
            while (digits < 3 && i < length && units[i] >= u'0' && units[i] <= u'7')
            {
                value = value * 8 + (units[i] - u'0');
                ++i;
                ++digits;
            }
            --i;
            out += char16_t(value & 0xFF);
            continue;
        }
        switch (c)
        {
        case u'x':
        case u'u':
        {
            const int digits = c == u'x' ? 2 : 4;
            if (length - (i + 1) < digits)
                RaiseUnescape(input, i, "Insufficient hex digits.");
            int value = 0;
            for (int d = 1; d <= digits; ++d)
            {
                const int v = HexValue(units[i + d]);
                if (v < 0)
                    RaiseUnescape(input, i, "Insufficient hex digits.");
                value = value * 16 + v;
            }
            i += digits;
            out += char16_t(value);
            break;
        }
        case u'a':
            out += u'\a';
            break;
        case u'b':
            out += u'\b';
            break;
        case u'e':
            out += char16_t(0x1B);
            break;
        case u'f':
            out += u'\f';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'v':
            out += u'\v';
            break;
        case u'c':
        {
            if (i + 1 >= length)
                RaiseUnescape(input, i, "Missing control character.");
            char16_t control = units[++i];
            if (control >= u'a' && control <= u'z')
                control = char16_t(control - (u'a' - u'A'));
            if (control < u'@' || control - u'@' >= u' ')
                RaiseUnescape(input, i, "Unrecognized control character.");
            out += char16_t(control - u'@');
            break;
        }
        default:
            if (IsWordChar(c))
                RaiseUnescape(input, i, "Unrecognized escape sequence.");
            out += c;
        }
    }
    return StringNewUtf16(out.data(), int32_t(out.size()));
}

namespace
{
ManagedString* Regex_Escape(void*, ManagedString* input, const Method*)
{
    return Regex::Escape(input);
}
ManagedString* Regex_Unescape(void*, ManagedString* input, const Method*)
{
    return Regex::Unescape(input);
}
} // namespace

VANTOR_CLASS_BEGIN(TimeoutException, "System", "TimeoutException", SystemException,
                   kTypePublic | kTypeSerializable)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(RegexMatchTimeoutException, "System.Text.RegularExpressions", "RegexMatchTimeoutException",
                   TimeoutException, kTypePublic | kTypeSerializable)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Regex, "System.Text.RegularExpressions", "Regex", Object, kTypePublic | kTypeSerializable)
VANTOR_FIELD(_pattern, kFieldPrivate)
VANTOR_STATIC_METHOD("Escape", &Regex_Escape)
VANTOR_STATIC_METHOD("Unescape", &Regex_Unescape)
VANTOR_CLASS_END()
} // namespace vantor
