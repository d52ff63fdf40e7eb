// The compact and indented writers. Every scalar is written as a quoted JSON string. The tree is walked
// over an explicit stack (its depth bounded by memory, not by the thread's stack); a container met again
// on its own path is a loop, which raises instead of writing forever.

#include <array>
#include <string>
#include <unordered_set>
#include <vector>

#include "Game/App/Json/JsonNode.h"
#include "Game/App/Json/JsonTexts.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::ManagedString;

namespace
{
// The structural texts. The compact form has no blanks; the indented form puts a blank after the key's
// colon and starts every item on a line of its own.
constexpr char16_t kKeyEndCompact[] = u"\":";
constexpr char16_t kKeyEndIndented[] = u"\": ";
constexpr char16_t kIndentUnit[] = u"  ";

// The letter of each unit's short escape, 0 for the units written as they are.
constexpr std::array<char16_t, 128> EscapeLetters()
{
    std::array<char16_t, 128> letters{};
    for (const jsontexts::ShortEscape& escape : jsontexts::kShortEscapes)
        letters[escape.unit] = escape.letter;
    return letters;
}
constexpr std::array<char16_t, 128> kEscapeLetters = EscapeLetters();
} // namespace

void JsonAppendEscaped(std::u16string& out, const ManagedString* text)
{
    const char16_t* units = text->Chars();
    int32_t run = 0; // start of the units not yet copied
    for (int32_t i = 0; i < text->length; ++i)
    {
        const char16_t c = units[i];
        if (c >= 128 || kEscapeLetters[c] == 0)
            continue;
        out.append(units + run, static_cast<size_t>(i - run));
        out += u'\\';
        out += kEscapeLetters[c];
        run = i + 1;
    }
    out.append(units + run, static_cast<size_t>(text->length - run));
}

namespace
{
// Frames whose containers are searched in a row for a loop.
constexpr size_t kScannedDepth = 32;

class Writer
{
public:
    Writer(bool indented, const ManagedString* prefix) : m_Indented(indented)
    {
        if (prefix)
            m_Prefix.assign(prefix->Chars(), static_cast<size_t>(prefix->length));
        m_Out.reserve(256);
    }

    ManagedString* Run(JsonNode* root)
    {
        Emit(root);
        while (!m_Path.empty())
        {
            Frame& frame = m_Path.back();
            if (frame.next < frame.count)
            {
                const int32_t i = frame.next++;
                if (i > 0)
                    m_Out += u',';
                if (m_Indented)
                    NewLine(m_Path.size());
                JsonNode* child;
                if (frame.object)
                {
                    JsonObject* object = static_cast<JsonObject*>(frame.node);
                    m_Out += u'"';
                    JsonAppendEscaped(m_Out, object->KeyAt(i));
                    m_Out += m_Indented ? kKeyEndIndented : kKeyEndCompact;
                    child = object->ValueAt(i);
                }
                else
                {
                    child = static_cast<JsonArray*>(frame.node)->At(i);
                }
                Emit(child); // may push a frame: `frame` is not used after this
                continue;
            }
            if (m_Indented)
                NewLine(m_Path.size() - 1);
            m_Out += frame.object ? u'}' : u']';
            if (m_Path.size() > kScannedDepth)
                m_Deeper.erase(frame.node);
            m_Path.pop_back();
        }
        return vantor::StringNewUtf16(m_Out.data(), static_cast<int32_t>(m_Out.size()));
    }

private:
    struct Frame
    {
        JsonNode* node; // held by the tree the caller holds
        int32_t next;
        int32_t count;
        bool object;
    };

    // Whether the container is on the path being written: the first frames are searched in a row, the
    // deeper ones through a set.
    bool OnPath(const JsonNode* node) const
    {
        const size_t scanned = m_Path.size() < kScannedDepth ? m_Path.size() : kScannedDepth;
        for (size_t k = 0; k < scanned; ++k)
            if (m_Path[k].node == node)
                return true;
        return m_Path.size() > kScannedDepth && m_Deeper.count(node) != 0;
    }

    void NewLine(size_t level)
    {
        m_Out += u'\n';
        m_Out += m_Prefix;
        for (size_t k = 0; k < level; ++k)
            m_Out += kIndentUnit;
    }

    void Emit(JsonNode* node)
    {
        if (node == nullptr)
            vantor::RaiseNullReference();
        const vantor::Class* klass = node->klass;
        if (klass == vantor::ClassOf<JsonValue>())
        {
            const ManagedString* text = static_cast<JsonValue*>(node)->_value.ptr;
            if (text == nullptr)
                vantor::RaiseNullReference();
            m_Out += u'"';
            JsonAppendEscaped(m_Out, text);
            m_Out += u'"';
            return;
        }
        const bool object = klass == vantor::ClassOf<JsonObject>();
        if (object || klass == vantor::ClassOf<JsonArray>())
        {
            if (OnPath(node))
                vantor::RaiseByClass(vantor::ClassOf<vantor::Exception>(), "%s", jsontexts::kCycleError);
            if (m_Path.size() >= kScannedDepth)
                m_Deeper.insert(node);
            const int32_t count = object ? static_cast<JsonObject*>(node)->Count() : static_cast<JsonArray*>(node)->Count();
            m_Path.push_back({node, 0, count, object});
            m_Out += object ? u'{' : u'[';
            return;
        }
        if (klass == vantor::ClassOf<JsonPlaceholder>())
            return;
        // A bare node.
        for (const char* p = jsontexts::kBareNodeText; *p; ++p)
            m_Out += static_cast<char16_t>(*p);
    }

    bool m_Indented;
    std::u16string m_Prefix;
    std::u16string m_Out;
    std::vector<Frame> m_Path;
    std::unordered_set<const JsonNode*> m_Deeper; // the containers of frames kScannedDepth and deeper
};
} // namespace

ManagedString* JsonWriteText(JsonNode* root, bool indented, ManagedString* prefix)
{
    // A value ignores the prefix: its indented text is its compact text.
    Writer writer(indented, prefix);
    ManagedString* text = writer.Run(root);
    JsonKeepAlive(root);
    return text;
}
} // namespace game
