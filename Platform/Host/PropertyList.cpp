/*
 * Parses an XML property list by recursive descent in one forward pass over the text, without
 * building a separate token list. The document wrapper is checked first, then a single root value,
 * whose arrays and dictionaries recurse through the same value routine. Each routine either moves
 * the shared position past what it accepted or returns false, and the first failure ends the
 * parse. The position at that moment becomes the byte offset in the error.
 */
#include "Platform/Host/PropertyList.h"
#include "Platform/Host/HostText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

PropertyListValue::PropertyListValue() = default;
PropertyListValue::PropertyListValue(const PropertyListValue& other) = default;
PropertyListValue::PropertyListValue(PropertyListValue&& other) noexcept = default;
PropertyListValue& PropertyListValue::operator=(const PropertyListValue& other) = default;
PropertyListValue& PropertyListValue::operator=(PropertyListValue&& other) noexcept = default;
PropertyListValue::~PropertyListValue() = default;

// A linear scan in document order. The parser stores repeated keys as separate entries, so the
// first one wins here.
const PropertyListValue* PropertyListValue::Find(const std::string& key) const
{
    if (kind != kDictionary)
        return nullptr;
    for (const auto& entry : dictionary)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

namespace
{
// Nesting deeper than this is refused rather than recursed into.
constexpr int kMaxDepth = 64;

// Holds a reference to the text, so the string must outlive the parser. One instance parses one
// document, since the position and the error are not reset.
class Parser
{
public:
    explicit Parser(const std::string& text) : m_Text(text) {}

    bool ParseDocument(PropertyListValue& root, std::string& error)
    {
        SkipMisc();
        if (!ExpectOpen("plist"))
            return Fail(error, "<plist> expected");
        SkipMisc();
        if (!ParseValue(root, 0))
            return Fail(error, m_Error);
        SkipMisc();
        if (!ExpectClose("plist"))
            return Fail(error, "</plist> expected");
        SkipMisc();
        // Only whitespace, comments and similar markup may follow the closing tag; anything else
        // leaves the position short of the end.
        if (m_Pos != m_Text.size())
            return Fail(error, "text after </plist>");
        return true;
    }

private:
    bool Fail(std::string& error, const std::string& reason)
    {
        error = reason + " at byte " + std::to_string(m_Pos);
        return false;
    }

    bool StartsWith(const char* prefix) const
    {
        // compare() shortens the range at the end of the text, so a cut-off tag simply does not
        // match. It throws for a start beyond the size, so m_Pos must never pass m_Text.size().
        return m_Text.compare(m_Pos, std::strlen(prefix), prefix) == 0;
    }

    void SkipSpace()
    {
        while (m_Pos < m_Text.size() && (m_Text[m_Pos] == ' ' || m_Text[m_Pos] == '\t' ||
                                         m_Text[m_Pos] == '\n' || m_Text[m_Pos] == '\r'))
            ++m_Pos;
    }

    // Whitespace, the XML declaration, DOCTYPE and comments.
    void SkipMisc()
    {
        for (;;)
        {
            SkipSpace();
            // The comment test must come before the plain "<!" test: a comment starts with "<!" as
            // well, but may contain '>' and ends only at "-->".
            const char* end = nullptr;
            if (StartsWith("<?"))
                end = "?>";
            else if (StartsWith("<!--"))
                end = "-->";
            else if (StartsWith("<!"))
                end = ">";
            if (end == nullptr)
                return;
            // Without a terminator the position goes to the end of the text, so the loop stops and
            // the caller's next expectation fails there.
            size_t found = m_Text.find(end, m_Pos + 2);
            m_Pos = found == std::string::npos ? m_Text.size() : found + std::strlen(end);
        }
    }

    // "<name>" or "<name/>" (selfClosing set); the position moves past it only when it matches.
    bool ExpectOpen(const char* name, bool* selfClosing = nullptr)
    {
        std::string open = std::string("<") + name;
        if (m_Text.compare(m_Pos, open.size(), open) != 0)
            return false;
        size_t at = m_Pos + open.size();
        while (at < m_Text.size() && m_Text[at] == ' ')
            ++at;
        // Attributes (as on <plist version="1.0">) are skipped.
        if (at < m_Text.size() && m_Text[at] != '>' && m_Text[at] != '/')
        {
            // Something other than a space directly after the name means a longer name:
            // "<strings>" matches "<string" but is refused here at the second 's'.
            if (m_Text[at - 1] != ' ')
                return false;
            at = m_Text.find('>', at);
            if (at == std::string::npos)
                return false;
            // Steps back onto the slash so that a tag with attributes, such as <dict a="b"/>, is
            // still recognised as self-closing below.
            if (m_Text[at - 1] == '/')
                --at;
        }
        if (m_Text.compare(at, 2, "/>") == 0)
        {
            // A caller that passes no flag cannot handle an empty element, so "<plist/>" is
            // refused.
            if (selfClosing == nullptr)
                return false;
            *selfClosing = true;
            m_Pos = at + 2;
            return true;
        }
        if (at >= m_Text.size() || m_Text[at] != '>')
            return false;
        if (selfClosing != nullptr)
            *selfClosing = false;
        m_Pos = at + 1;
        return true;
    }

    bool ExpectClose(const char* name)
    {
        std::string close = std::string("</") + name + ">";
        if (m_Text.compare(m_Pos, close.size(), close) != 0)
            return false;
        m_Pos += close.size();
        return true;
    }

    // Character data up to the next '<', entities decoded.
    bool ReadText(std::string& out)
    {
        out.clear();
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '<')
        {
            char c = m_Text[m_Pos];
            if (c != '&')
            {
                out.push_back(c);
                ++m_Pos;
                continue;
            }
            // The semicolon may be at most 10 bytes after the '&', which leaves room for the
            // longest plain references: in "&#x10FFFF;" it is 9 bytes away. The limit keeps a
            // stray '&' from pairing with a distant semicolon.
            size_t semicolon = m_Text.find(';', m_Pos);
            if (semicolon == std::string::npos || semicolon - m_Pos > 10)
                return SetError("unterminated entity");
            std::string entity = m_Text.substr(m_Pos + 1, semicolon - m_Pos - 1);
            m_Pos = semicolon + 1;
            if (entity == "amp")
                out.push_back('&');
            else if (entity == "lt")
                out.push_back('<');
            else if (entity == "gt")
                out.push_back('>');
            else if (entity == "quot")
                out.push_back('"');
            else if (entity == "apos")
                out.push_back('\'');
            else if (entity.size() > 1 && entity[0] == '#')
            {
                // "&#x41;" gives the entity "#x41", parsed from its third character in base 16 as
                // 65, and "&#65;" is parsed from its second in base 10; both append 'A'.
                bool hex = entity[1] == 'x';
                errno = 0;
                char* end = nullptr;
                unsigned long code = std::strtoul(entity.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
                // Zero is refused, which also catches "&#x;" with no digits. So are surrogates
                // (0xD800 to 0xDFFF) and values above 0x10FFFF, none of which are characters UTF-8
                // may encode.
                if (errno != 0 || *end != '\0' || code == 0 || code > 0x10FFFF ||
                    (code >= 0xD800 && code < 0xE000))
                    return SetError("bad character reference");
                AppendUTF8(out, uint32_t(code));
            }
            else
                return SetError("unknown entity &" + entity + ";");
        }
        return true;
    }

    // Keeps the first reason, which comes from the innermost failure. In <integer>&foo;</integer>
    // the unknown entity is reported, and the later "bad <integer>" from the caller is dropped.
    // Returning false lets callers fail in one statement.
    bool SetError(const std::string& reason)
    {
        if (m_Error.empty())
            m_Error = reason;
        return false;
    }

    // May fail without setting a reason when the opening tag does not match, so callers add their
    // own. A self-closing element yields empty text, which is a valid string but not a valid
    // number.
    bool ParseScalar(const char* tag, std::string& text)
    {
        bool selfClosing = false;
        if (!ExpectOpen(tag, &selfClosing))
            return false;
        text.clear();
        if (selfClosing)
            return true;
        if (!ReadText(text))
            return false;
        if (!ExpectClose(tag))
            return SetError(std::string("</") + tag + "> expected");
        return true;
    }

    bool ParseValue(PropertyListValue& value, int depth)
    {
        // The root is depth 0 and each container adds one, so a value inside 64 nested containers
        // is still accepted.
        if (depth > kMaxDepth)
            return SetError("nesting too deep");
        bool selfClosing = false;
        std::string text;
        if (StartsWith("<string"))
        {
            value.kind = PropertyListValue::kString;
            // SetError returns false, so the right side only supplies a reason and cannot turn a
            // failure into success.
            return ParseScalar("string", value.text) || SetError("bad <string>");
        }
        if (StartsWith("<integer"))
        {
            if (!ParseScalar("integer", text))
                return SetError("bad <integer>");
            errno = 0;
            char* end = nullptr;
            long long number = std::strtoll(text.c_str(), &end, 10);
            // strtoll stops at the first character it cannot use, so "12a" fails because end
            // points at 'a'. Empty text needs its own test, as end then points at the terminator,
            // and errno catches numbers beyond 64 bits.
            if (text.empty() || errno != 0 || *end != '\0')
                return SetError("bad integer \"" + text + "\"");
            value.kind = PropertyListValue::kInteger;
            value.integer = number;
            return true;
        }
        if (StartsWith("<real"))
        {
            if (!ParseScalar("real", text))
                return SetError("bad <real>");
            char* end = nullptr;
            double number = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0')
                return SetError("bad real \"" + text + "\"");
            value.kind = PropertyListValue::kReal;
            value.real = number;
            return true;
        }
        if (StartsWith("<true") || StartsWith("<false"))
        {
            bool isTrue = StartsWith("<true");
            if (!ExpectOpen(isTrue ? "true" : "false", &selfClosing))
                return SetError("bad boolean");
            // Both <true/> and <true></true> are accepted, but no content may stand between the
            // tags, not even a space.
            if (!selfClosing && !ExpectClose(isTrue ? "true" : "false"))
                return SetError("bad boolean");
            value.kind = PropertyListValue::kBoolean;
            value.boolean = isTrue;
            return true;
        }
        if (StartsWith("<array"))
        {
            if (!ExpectOpen("array", &selfClosing))
                return SetError("bad <array>");
            value.kind = PropertyListValue::kArray;
            if (selfClosing)
                return true;
            for (;;)
            {
                SkipMisc();
                if (ExpectClose("array"))
                    return true;
                // The element is added first and filled in place, avoiding a copy of a finished
                // subtree. The reference stays valid because the recursion only grows the new
                // element's own containers, not this array.
                value.array.emplace_back();
                if (!ParseValue(value.array.back(), depth + 1))
                    return false;
            }
        }
        if (StartsWith("<dict"))
        {
            if (!ExpectOpen("dict", &selfClosing))
                return SetError("bad <dict>");
            value.kind = PropertyListValue::kDictionary;
            if (selfClosing)
                return true;
            for (;;)
            {
                SkipMisc();
                if (ExpectClose("dict"))
                    return true;
                std::string key;
                // A key is read as a scalar, so entities in it are decoded and <key/> gives an
                // empty key.
                if (!ParseScalar("key", key))
                    return SetError("<key> expected");
                SkipMisc();
                value.dictionary.emplace_back(key, PropertyListValue());
                if (!ParseValue(value.dictionary.back().second, depth + 1))
                    return false;
            }
        }
        return SetError(m_Pos >= m_Text.size() ? "unexpected end" : "unknown element");
    }

    const std::string& m_Text;
    size_t m_Pos = 0;
    std::string m_Error;
};
} // namespace

bool ParsePropertyList(const std::string& text, PropertyListValue& root, std::string& error)
{
    // Clears results of an earlier parse. After a failure, root may hold the part read so far, so
    // callers must check the return value first.
    root = PropertyListValue();
    Parser parser(text);
    return parser.ParseDocument(root, error);
}
