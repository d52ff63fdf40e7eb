#include "Platform/Vantor/CoreLibrary/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>
#include <string>
#include <vector>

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

VANTOR_CLASS_BEGIN(TimeoutException, "System", "TimeoutException", SystemException,
                   kTypePublic | kTypeSerializable)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(RegexMatchTimeoutException, "System.Text.RegularExpressions", "RegexMatchTimeoutException",
                   TimeoutException, kTypePublic | kTypeSerializable)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Regex, "System.Text.RegularExpressions", "Regex", Object, kTypePublic | kTypeSerializable)
VANTOR_FIELD(_pattern, kFieldPrivate)
VANTOR_CLASS_END()
} // namespace vantor
