#include "Platform/Host/PropertyList.h"
#include "Platform/Host/HostText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
// Nesting deeper than this is refused rather than recursed into.
constexpr int kMaxDepth = 64;

class JSONParser
{
public:
    explicit JSONParser(const std::string& text) : m_Text(text) {}

    bool ParseDocument(PropertyListValue& root, std::string& error)
    {
        SkipSpace();
        bool ok = ParseValue(root, 0);
        if (ok)
        {
            SkipSpace();
            if (m_Pos != m_Text.size())
                ok = Fail("text after the value");
        }
        if (!ok)
            error = m_Error + " at byte " + std::to_string(m_ErrorPos);
        return ok;
    }

private:
    bool Fail(const char* reason)
    {
        if (m_Error.empty())
        {
            m_Error = reason;
            m_ErrorPos = m_Pos;
        }
        return false;
    }

    void SkipSpace()
    {
        while (m_Pos < m_Text.size() && (m_Text[m_Pos] == ' ' || m_Text[m_Pos] == '\t' ||
                                         m_Text[m_Pos] == '\n' || m_Text[m_Pos] == '\r'))
            ++m_Pos;
    }

    bool Literal(const char* word)
    {
        size_t length = std::strlen(word);
        if (m_Text.compare(m_Pos, length, word) != 0)
            return Fail("unknown literal");
        m_Pos += length;
        return true;
    }

    bool ParseValue(PropertyListValue& value, int depth)
    {
        if (m_Pos >= m_Text.size())
            return Fail("value expected");
        value = PropertyListValue();
        switch (m_Text[m_Pos])
        {
        case '{':
            return ParseObject(value, depth + 1);
        case '[':
            return ParseArray(value, depth + 1);
        case '"':
            value.kind = PropertyListValue::kString;
            return ParseString(value.text);
        case 't':
            value.kind = PropertyListValue::kBoolean;
            value.boolean = true;
            return Literal("true");
        case 'f':
            value.kind = PropertyListValue::kBoolean;
            return Literal("false");
        case 'n':
            value.kind = PropertyListValue::kNull;
            return Literal("null");
        default:
            return ParseNumber(value);
        }
    }

    bool ParseObject(PropertyListValue& value, int depth)
    {
        if (depth > kMaxDepth)
            return Fail("nesting too deep");
        value.kind = PropertyListValue::kDictionary;
        ++m_Pos;
        SkipSpace();
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '}')
        {
            ++m_Pos;
            return true;
        }
        for (;;)
        {
            SkipSpace();
            if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '"')
                return Fail("key expected");
            std::string key;
            if (!ParseString(key))
                return false;
            SkipSpace();
            if (m_Pos >= m_Text.size() || m_Text[m_Pos] != ':')
                return Fail("':' expected");
            ++m_Pos;
            SkipSpace();
            PropertyListValue member;
            if (!ParseValue(member, depth))
                return false;
            bool replaced = false;
            for (auto& entry : value.dictionary)
                if (entry.first == key)
                {
                    entry.second = std::move(member);
                    replaced = true;
                    break;
                }
            if (!replaced)
                value.dictionary.emplace_back(std::move(key), std::move(member));
            SkipSpace();
            if (m_Pos < m_Text.size() && m_Text[m_Pos] == ',')
            {
                ++m_Pos;
                continue;
            }
            if (m_Pos < m_Text.size() && m_Text[m_Pos] == '}')
            {
                ++m_Pos;
                return true;
            }
            return Fail("',' or '}' expected");
        }
    }

    bool ParseArray(PropertyListValue& value, int depth)
    {
        if (depth > kMaxDepth)
            return Fail("nesting too deep");
        value.kind = PropertyListValue::kArray;
        ++m_Pos;
        SkipSpace();
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == ']')
        {
            ++m_Pos;
            return true;
        }
        for (;;)
        {
            SkipSpace();
            value.array.emplace_back();
            if (!ParseValue(value.array.back(), depth))
                return false;
            SkipSpace();
            if (m_Pos < m_Text.size() && m_Text[m_Pos] == ',')
            {
                ++m_Pos;
                continue;
            }
            if (m_Pos < m_Text.size() && m_Text[m_Pos] == ']')
            {
                ++m_Pos;
                return true;
            }
            return Fail("',' or ']' expected");
        }
    }

    bool Hex4(uint32_t& code)
    {
        if (m_Text.size() - m_Pos < 4)
            return Fail("four hexadecimal digits expected");
        code = 0;
        for (int i = 0; i < 4; ++i)
        {
            char c = m_Text[m_Pos++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= uint32_t(c - 'A' + 10);
            else
                return Fail("four hexadecimal digits expected");
        }
        return true;
    }

    bool ParseString(std::string& out)
    {
        ++m_Pos; // the opening quote
        for (;;)
        {
            if (m_Pos >= m_Text.size())
                return Fail("unterminated string");
            unsigned char c = static_cast<unsigned char>(m_Text[m_Pos]);
            if (c == '"')
            {
                ++m_Pos;
                return true;
            }
            if (c < 0x20)
                return Fail("control character in string");
            if (c != '\\')
            {
                out.push_back(char(c));
                ++m_Pos;
                continue;
            }
            if (++m_Pos >= m_Text.size())
                return Fail("unterminated string");
            char escape = m_Text[m_Pos++];
            switch (escape)
            {
            case '"':
            case '\\':
            case '/':
                out.push_back(escape);
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u':
            {
                uint32_t code = 0;
                if (!Hex4(code))
                    return false;
                if (code >= 0xD800 && code <= 0xDBFF && m_Text.compare(m_Pos, 2, "\\u") == 0)
                {
                    size_t at = m_Pos;
                    m_Pos += 2;
                    uint32_t low = 0;
                    if (!Hex4(low))
                        return false;
                    if (low >= 0xDC00 && low <= 0xDFFF)
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    else
                        m_Pos = at;
                }
                // An unpaired surrogate becomes U+FFFD.
                if (code >= 0xD800 && code <= 0xDFFF)
                    code = 0xFFFD;
                AppendUTF8(out, code);
                break;
            }
            default:
                --m_Pos;
                return Fail("unknown escape");
            }
        }
    }

    bool ParseNumber(PropertyListValue& value)
    {
        size_t start = m_Pos;
        auto digits = [&]
        {
            size_t from = m_Pos;
            while (m_Pos < m_Text.size() && m_Text[m_Pos] >= '0' && m_Text[m_Pos] <= '9')
                ++m_Pos;
            return m_Pos - from;
        };
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '-')
            ++m_Pos;
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '0')
            ++m_Pos;
        else if (digits() == 0)
            return Fail("value expected");
        bool integral = true;
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == '.')
        {
            ++m_Pos;
            integral = false;
            if (digits() == 0)
                return Fail("digits expected after '.'");
        }
        if (m_Pos < m_Text.size() && (m_Text[m_Pos] == 'e' || m_Text[m_Pos] == 'E'))
        {
            ++m_Pos;
            integral = false;
            if (m_Pos < m_Text.size() && (m_Text[m_Pos] == '+' || m_Text[m_Pos] == '-'))
                ++m_Pos;
            if (digits() == 0)
                return Fail("digits expected in the exponent");
        }
        std::string number = m_Text.substr(start, m_Pos - start);
        if (integral)
        {
            errno = 0;
            long long parsed = std::strtoll(number.c_str(), nullptr, 10);
            if (errno == 0)
            {
                value.kind = PropertyListValue::kInteger;
                value.integer = parsed;
                return true;
            }
        }
        value.kind = PropertyListValue::kReal;
        value.real = std::strtod(number.c_str(), nullptr);
        return true;
    }

    const std::string& m_Text;
    size_t m_Pos = 0;
    std::string m_Error;
    size_t m_ErrorPos = 0;
};
} // namespace

bool ParseJSONValue(const std::string& text, PropertyListValue& root, std::string& error)
{
    root = PropertyListValue();
    return JSONParser(text).ParseDocument(root, error);
}
