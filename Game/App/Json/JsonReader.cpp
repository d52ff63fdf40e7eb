// The lenient reader: one pass over the text's code units with a stack of open containers, the current
// container, the pending key and token and the quote flag. It reports two conditions of its own (a
// closing bracket with nothing open, text ending inside quotes); everything else yields some tree. The
// stack lives in a managed array, so nesting is bounded by memory, not by the thread's stack.

#include <string>

#include "Game/App/Json/JsonNode.h"
#include "Game/App/Json/JsonTexts.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::ManagedString;
using vantor::Ref;

namespace
{
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

class Reader
{
public:
    explicit Reader(const ManagedString* text) : m_Text(text) {}

    JsonNode* Run()
    {
        const char16_t* units = m_Text->Chars();
        const int32_t length = m_Text->length;
        for (int32_t i = 0; i < length; ++i)
        {
            const char16_t c = units[i];
            switch (c)
            {
            case u'{':
            case u'[':
                if (m_Quoted)
                {
                    m_Token += c;
                    break;
                }
                Open(c == u'{' ? static_cast<JsonNode*>(JsonObject::New()) : JsonArray::New());
                break;
            case u'}':
            case u']':
                if (m_Quoted)
                {
                    m_Token += c;
                    break;
                }
                Close();
                break;
            case u':':
                if (m_Quoted)
                {
                    m_Token += c;
                    break;
                }
                m_Key.swap(m_Token);
                m_Token.clear();
                break;
            case u',':
                if (m_Quoted)
                {
                    m_Token += c;
                    break;
                }
                if (!m_Token.empty())
                {
                    if (!m_Current && !m_Key.empty())
                        vantor::RaiseNullReference();
                    AttachToken(false);
                }
                m_Key.clear();
                m_Token.clear();
                break;
            case u'\r':
            case u'\n':
                break;
            case u' ':
            case u'\t':
                if (m_Quoted)
                    m_Token += c;
                break;
            case u'\\':
                if (!m_Quoted)
                {
                    ++i; // the unit after it goes too
                    break;
                }
                if (++i >= length)
                    vantor::RaiseIndexOutOfRangeException("Index was outside the bounds of the array.");
                i = Escaped(units, length, i);
                break;
            case u'"':
                m_Quoted = !m_Quoted;
                break;
            default:
                m_Token += c;
                break;
            }
        }
        if (m_Quoted)
            vantor::RaiseByClass(vantor::ClassOf<vantor::Exception>(), "%s", jsontexts::kUnterminatedQuoteError);
        return m_Current.ptr;
    }

private:
    using Stack = vantor::ArrayOf<Ref<JsonNode>>;

    // The escape at units[i] (the unit after the backslash); returns the index of its last unit.
    int32_t Escaped(const char16_t* units, int32_t length, int32_t i)
    {
        if (units[i] != u'u')
        {
            // A letter of a short escape stands for its unit; any other unit stands for itself.
            char16_t unit = units[i];
            for (const jsontexts::ShortEscape& escape : jsontexts::kShortEscapes)
                if (escape.letter == units[i])
                    unit = escape.unit;
            m_Token += unit;
            return i;
        }
        // Four hexadecimal digits, their low 16 bits one code unit (no surrogate pairing).
        if (length - (i + 1) < 4)
            vantor::RaiseArgumentOutOfRangeException(
                "Index and length must refer to a location within the string.\nParameter name: length");
        uint32_t value = 0;
        for (int32_t k = 1; k <= 4; ++k)
        {
            const int digit = HexDigit(units[i + k]);
            if (digit < 0)
                vantor::RaiseFormatException("Input string was not in a correct format.");
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        m_Token += static_cast<char16_t>(value & 0xffff);
        return i + 4;
    }

    std::u16string_view Trimmed(const std::u16string& text) const
    {
        size_t begin = 0;
        size_t end = text.size();
        while (begin < end && vantor::IsWhiteSpace(text[begin]))
            ++begin;
        while (end > begin && vantor::IsWhiteSpace(text[end - 1]))
            --end;
        return std::u16string_view(text).substr(begin, end - begin);
    }

    // Adds n to the current container: appended to an array, else filed under the key when it is not
    // empty, else dropped.
    void Attach(JsonNode* n, std::u16string_view key)
    {
        JsonNode* current = m_Current.ptr;
        if (current->klass == vantor::ClassOf<JsonArray>())
        {
            static_cast<JsonArray*>(current)->AppendChild(n);
            return;
        }
        if (key.empty())
            return;
        ManagedString* name = vantor::StringNewUtf16(key.data(), static_cast<int32_t>(key.size()));
        // The reader's containers are arrays and objects only; Add files an object's member.
        static_cast<JsonObject*>(current)->Store(name, n);
    }

    void AttachToken(bool trimKey)
    {
        if (!m_Current)
            return; // no container and no key: the token goes
        JsonValue* value =
            JsonNode::FromString(vantor::StringNewUtf16(m_Token.data(), static_cast<int32_t>(m_Token.size())));
        Attach(value, trimKey ? Trimmed(m_Key) : std::u16string_view(m_Key));
    }

    void Open(JsonNode* n)
    {
        if (!m_Stack || m_Depth == m_Stack->Count())
        {
            Stack* grown = Stack::New(m_Depth == 0 ? 16 : m_Depth * 2);
            for (int32_t k = 0; k < m_Depth; ++k)
                grown->Elements()[k] = m_Stack->Elements()[k];
            m_Stack = grown;
        }
        m_Stack->Elements()[m_Depth++] = n;
        if (m_Current)
            Attach(n, Trimmed(m_Key));
        m_Key.clear();
        m_Token.clear();
        m_Current = n;
    }

    void Close()
    {
        if (m_Depth == 0)
            vantor::RaiseByClass(vantor::ClassOf<vantor::Exception>(), "%s", jsontexts::kClosingBracketError);
        m_Stack->Elements()[--m_Depth] = nullptr;
        if (!m_Token.empty())
            AttachToken(true);
        m_Key.clear();
        if (m_Depth > 0)
            m_Current = m_Stack->Elements()[m_Depth - 1];
        m_Token.clear();
    }

    const ManagedString* m_Text;
    Ref<Stack> m_Stack;
    int32_t m_Depth = 0;
    Ref<JsonNode> m_Current;
    std::u16string m_Key;
    std::u16string m_Token;
    bool m_Quoted = false;
};
} // namespace

JsonNode* JsonNode::Parse(ManagedString* text)
{
    if (text == nullptr)
        vantor::RaiseNullReference();
    if (text->length == 0)
        return nullptr;
    Reader reader(text);
    return reader.Run();
}
} // namespace game
