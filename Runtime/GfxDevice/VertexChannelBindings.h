#pragma once

// Which mesh vertex channel feeds which shader input of a program. Shader inputs: 0 none, 1 position,
// 2 colour, 3 normal, 5 texture coordinate 0, 6 texture coordinate 1, 7 tangent; the rest (up to 28) are
// further inputs of the shader system.

#include <cstdint>
#include <string>
#include <string_view>

enum
{
    kVertexSourceCount = 6,  // vertex channels that can be a source
    kShaderInputCount = 29   // shader inputs 0..28
};

class VertexChannelBindings
{
public:
    VertexChannelBindings() { Init(); }

    // Both masks empty, every input unbound, direct.
    void Init();
    // Feed shader input `target` from vertex channel `source`. A source of 6 or more or a target of 29 or
    // more (or negative) is refused with an error and changes nothing.
    void Bind(int source, int target);
    // Unbind shader input `target` and recompute whether the bindings are direct.
    void Unbind(int target);

    uint32_t GetTargetMask() const { return m_TargetMask; }
    uint32_t GetSourceMask() const { return m_SourceMask; }
    int GetSourceForTarget(int target) const
    {
        return target >= 0 && target < kShaderInputCount ? m_SourceForTarget[target] : -1;
    }
    // True while every binding is one of the standard pairs (position 0->1, normal 1->3, colour 2->2,
    // UV0 3->5, UV1 4->6, tangent 5->7), so that the mesh layout can be used as it is.
    bool IsDirect() const { return m_IsDirect; }

    bool operator==(const VertexChannelBindings& o) const;
    bool operator!=(const VertexChannelBindings& o) const { return !(*this == o); }

private:
    uint32_t m_TargetMask = 0;
    uint32_t m_SourceMask = 0;
    int8_t m_SourceForTarget[kShaderInputCount];
    bool m_IsDirect = true;
};

// The vertex channel named by a shader's semantic ("VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1",
// "TANGENT", compared after upper-casing ASCII letters), or -1; -1 for null.
int GetVertexChannelFromName(const char* name);
// The same for a name given by its bytes (it ends at its first NUL byte, if any), without a terminated copy.
int GetVertexChannelFromName(std::string_view name);

// A copy with the ASCII letters a-z turned into A-Z; every other byte is kept.
std::string ToUpperASCII(std::string_view text);
// The same into `out`'s own storage (no temporary string).
void AssignUpperASCII(std::string& out, std::string_view text);
