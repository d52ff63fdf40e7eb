/*
 * Keeps the table that maps shader inputs to mesh vertex channels, and looks channels up by
 * semantic name. Bind and Unbind update the per-input sources together with the masks and the
 * direct flag, which is judged against one table of standard pairs. The name lookup returns the
 * same channel numbers that Bind takes as its source.
 */
#include "Runtime/GfxDevice/VertexChannelBindings.h"

#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
// Shader input of each vertex channel in the standard layout.
const int kStandardTarget[kVertexSourceCount] = {1, 3, 2, 5, 6, 7};

bool IsStandardPair(int source, int target)
{
    return source >= 0 && source < kVertexSourceCount && kStandardTarget[source] == target;
}
} // namespace

void VertexChannelBindings::Init()
{
    m_TargetMask = 0;
    m_SourceMask = 0;
    for (int8_t& s : m_SourceForTarget)
        s = -1;
    m_IsDirect = true;
}

void VertexChannelBindings::Bind(int source, int target)
{
    if (source < 0 || source >= kVertexSourceCount || target < 0 || target >= kShaderInputCount)
    {
        ErrorString(FormatString("Vertex channel binding out of range: channel %d to input %d", source, target));
        return;
    }
    // Input 0 means none, so no input slot is filled, but the source is still recorded below. No
    // standard pair has target 0, so such a call also clears the direct flag.
    if (target != 0)
    {
        m_SourceForTarget[target] = int8_t(source);
        m_TargetMask |= 1u << target;
    }
    m_SourceMask |= 1u << source;
    // Bind(3, 5) keeps the bindings direct, while Bind(3, 6) does not, because input 6 belongs to
    // channel 4.
    if (!IsStandardPair(source, target))
        m_IsDirect = false;
}

void VertexChannelBindings::Unbind(int target)
{
    if (target < 0 || target >= kShaderInputCount)
    {
        ErrorString(FormatString("Vertex channel binding out of range: input %d", target));
        return;
    }
    m_TargetMask &= ~(1u << target);
    m_SourceForTarget[target] = -1;
    // The flag does not tell how many non-standard pairs exist, so the remaining inputs are
    // scanned again.
    m_IsDirect = true;
    for (int t = 0; t < kShaderInputCount; ++t)
        if (m_SourceForTarget[t] >= 0 && !IsStandardPair(m_SourceForTarget[t], t))
            m_IsDirect = false;
}

bool VertexChannelBindings::operator==(const VertexChannelBindings& o) const
{
    // A byte compare is exact here: the elements are single bytes, and Init sets all of them,
    // unbound ones to -1.
    return m_TargetMask == o.m_TargetMask && m_SourceMask == o.m_SourceMask && m_IsDirect == o.m_IsDirect &&
           std::memcmp(m_SourceForTarget, o.m_SourceForTarget, sizeof(m_SourceForTarget)) == 0;
}

int GetVertexChannelFromName(const char* name)
{
    // Checked first because building a string_view from a null pointer is undefined.
    if (name == nullptr)
        return -1;
    return GetVertexChannelFromName(std::string_view(name));
}

int GetVertexChannelFromName(std::string_view name)
{
    // The order is the channel numbering, since the index found is returned as the channel.
    static constexpr std::string_view kNames[kVertexSourceCount] = {"VERTEX",   "NORMAL",    "COLOR",
                                                                    "TEXCOORD", "TEXCOORD1", "TANGENT"};
    constexpr size_t kLongest = 9; // "TEXCOORD1"
    // Up to the first NUL byte, as a C string would end; a name longer than any known one is none of them.
    size_t n = 0;
    // A ten-character name such as "TEXCOORD10" is rejected on reaching its tenth character.
    // kLongest has to grow if a longer name is added.
    for (; n < name.size() && name[n] != '\0'; ++n)
        if (n >= kLongest)
            return -1;
    // Compared in place, a character at a time (no upper-cased copy whose bytes a wider compare would read
    // back before they are stored).
    for (int i = 0; i < kVertexSourceCount; ++i)
    {
        if (kNames[i].size() != n)
            continue;
        bool same = true;
        for (size_t k = 0; k < n && same; ++k)
        {
            const char c = name[k];
            // Only the input is folded, so the table entries must stay upper case; "TexCoord1"
            // yields 4.
            same = ((c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c) == kNames[i][k];
        }
        if (same)
            return i;
    }
    return -1;
}

// Works on the full length, so text after an embedded NUL is converted as well, unlike in the name
// lookup.
void AssignUpperASCII(std::string& out, std::string_view text)
{
    out.assign(text.data(), text.size());
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
}

std::string ToUpperASCII(std::string_view text)
{
    std::string upper;
    AssignUpperASCII(upper, text);
    return upper;
}
