/*
 * Builds a GL program from one text holding a vertex and a fragment part, derives fog variants
 * from it on demand and applies values for drawing. The constructor compiles variant 0 and keeps
 * both sources; GetFogVariant patches copies of them and links another program; ApplyES selects a
 * variant that already exists, or variant 0, and sets its uniforms and textures. Attribute
 * locations and uniform block binding points of a fog variant are matched to variant 0's, so the
 * mesh channels bound for variant 0 fit it too. A GL context must be current throughout, including
 * in the destructor.
 */
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/GfxSupport/FogPatchGLES.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES/ShaderBinaryCacheGLES.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// Shared by the messages of every program built here, so it has to be set before a program is
// constructed; otherwise they carry the previous shader's name.
std::string s_ShaderName;

// The fixed attribute names of GLSL ES program texts, their GL locations, the mesh channel each takes
// and the shader input it feeds. Row 3 only holds its place.
struct AttributeRow
{
    const char* name;
    // Negative marks a row to skip; both loops over the table test this before using the row, so
    // the null channel name is never looked up.
    int location;
    const char* channelName;
    // Equals the row index plus one, and for texture coordinates the location plus two: TexCoord2
    // has location 5 and input 7. The tangent code in BindVertexAttributesGLES relies on that
    // difference of two.
    int shaderInput;
};
const AttributeRow kAttributes[] = {
    {"_glesVertex", 0, "Vertex", 1},
    {"_glesColor", 1, "Color", 2},
    {"_glesNormal", 2, "Normal", 3},
    {"_gles_unused__", -1, nullptr, 4},
    {"_glesMultiTexCoord0", 3, "TexCoord", 5},
    {"_glesMultiTexCoord1", 4, "TexCoord1", 6},
    {"_glesMultiTexCoord2", 5, "TexCoord2", 7},
    {"_glesMultiTexCoord3", 6, "TexCoord3", 8},
    {"_glesMultiTexCoord4", 7, "TexCoord4", 9},
    {"_glesMultiTexCoord5", 8, "TexCoord5", 10},
    {"_glesMultiTexCoord6", 9, "TexCoord6", 11},
    {"_glesMultiTexCoord7", 10, "TexCoord7", 12},
};
// The tangent has no row in the table because its location depends on which texture coordinates
// the shader text uses.
const int kTangentChannel = 5;

const char* ShaderName()
{
    return s_ShaderName.c_str();
}

void LogError(const EngineString& text)
{
    // __LINE__ is the line of this call, whoever called LogError, so the text itself has to say
    // where the message comes from.
    LogEngineMessage(text.c_str(), 0, "", __LINE__, kLogError, 0);
}

// Counts matches that do not overlap, since each search resumes after the previous match. The word
// must not be empty: the search would then never move forward.
int CountOccurrences(const char* text, const char* word)
{
    int count = 0;
    const size_t length = std::strlen(word);
    for (const char* at = std::strstr(text, word); at != nullptr; at = std::strstr(at + length, word))
        ++count;
    return count;
}
} // namespace

void SetShaderNameBeingLoaded(const char* name)
{
    // A null name becomes an empty one, because a std::string must not be assigned a null pointer.
    s_ShaderName = name != nullptr ? name : "";
}

const char* GetShaderNameBeingLoaded()
{
    // The pointer goes into the shared string, so it holds only until the next
    // SetShaderNameBeingLoaded; copy the text to keep it longer.
    return s_ShaderName.c_str();
}

// Returns what lies between "#ifdef <name>" and its matching "#endif". When the opening or the
// matching end is missing, the result is empty and the remainder is left untouched.
std::string ExtractShaderBlock(const char* name, const std::string& text, std::string* remainder)
{
    const std::string opening = std::string("#ifdef ") + name;
    const size_t start = text.find(opening);
    if (start == std::string::npos)
        return std::string();
    const size_t blockStart = start + opening.size();
    size_t position = blockStart;
    // The opening directive already counts as one level. Each "#if", which also matches "#ifdef"
    // and "#ifndef", adds a level and each "#endif" removes one; the block ends where the count
    // reaches 0. With one nested pair the depth runs 1, 2, 1, 0, so the second "#endif" closes the
    // block.
    int depth = 1;
    for (;;)
    {
        const size_t endif = text.find("#endif", position);
        if (endif == std::string::npos)
            return std::string();
        const size_t nestedIf = text.find("#if", position);
        if (nestedIf != std::string::npos && nestedIf < endif)
        {
            ++depth;
            position = nestedIf + 3;
            continue;
        }
        if (--depth > 0)
        {
            position = endif + 6;
            continue;
        }
        // The block is taken first: the remainder may be the text itself.
        std::string block = text.substr(blockStart, endif - blockStart);
        if (remainder != nullptr)
        {
            // The directive and the character after it (normally its line break), never past the text.
            const size_t after = std::min(endif + 7, text.size());
            *remainder = text.substr(0, start) + text.substr(after);
        }
        return block;
    }
}

std::string AddDefaultPrecision(const std::string& fragmentSource, bool highp)
{
    // The precision line goes after the leading directives, because GLSL ES wants #version ahead
    // of any other statement and #extension ahead of other code. A default is needed at all
    // because fragment shaders have none for float.
    const size_t body = SkipPreprocessorHeader(fragmentSource.c_str(), 0);
    return fragmentSource.substr(0, body) + (highp ? "precision highp float;\n" : "precision mediump float;\n") +
           fragmentSource.substr(body);
}

// Kind 0 is a vertex shader, 1 a fragment shader and 2 a program; it decides which GL log call
// fits the object, and other kinds log nothing. The source is printed only when given, so link
// errors pass null. Logs longer than the buffer are cut by GL and stay terminated.
void LogShaderErrorGLES(GLuint object, int kind, const char* source)
{
    std::vector<char> log(4096, '\0');
    GLsizei length = 0;
    if (kind == 0 || kind == 1)
        glGetShaderInfoLog(object, static_cast<GLsizei>(log.size()), &length, log.data());
    else if (kind == 2)
        glGetProgramInfoLog(object, static_cast<GLsizei>(log.size()), &length, log.data());
    else
        return;
    if (length <= 0 || log[0] == '\0')
        return;
    if (source != nullptr)
    {
        LogError(FormatString("-------- %s\n", ShaderName()));
        LogError(FormatString("-------- failed compiling %s:\n", kind == 0 ? "vertex program" : "fragment shader"));
        PrintLongTextToConsole(source, 1023);
    }
    LogError(FormatString("-------- GLSL error: %s\n\n", log.data()));
}

bool CompileShaderGLES(GLuint shader, int kind, const char* text)
{
    // The null length array makes GL read the text up to its terminating zero.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
        LogShaderErrorGLES(shader, kind, text);
    return compiled == GL_TRUE;
}

// Has to run before the program is linked, as GL applies bound locations only at the next link. It
// fills both sides of the vertex setup: the location of each attribute in the program and the mesh
// channel that feeds it.
bool BindVertexAttributesGLES(const char* vertexSource, VertexChannelBindings& bindings, GLuint program)
{
    const int limit = GetGraphicsCaps().maxAttributes;
    for (const AttributeRow& row : kAttributes)
    {
        // A plain text search decides whether an attribute is used, so a name that appears only in
        // a comment counts as well.
        if (row.location < 0 || std::strstr(vertexSource, row.name) == nullptr)
            continue;
        // With a limit of 8, locations 0 to 7 pass: _glesMultiTexCoord4 at 7 is accepted, while
        // _glesMultiTexCoord5 at 8 rejects the shader.
        if (row.location >= limit)
        {
            LogEngineMessage("Shader uses too many vertex attributes for this platform", 0, "", __LINE__, kLogError, 0);
            return false;
        }
        glBindAttribLocation(program, static_cast<GLuint>(row.location), row.name);
        const int channel = GetVertexChannelFromName(row.channelName);
        if (channel >= 0)
            bindings.Bind(channel, row.shaderInput);
    }
    // A tangent (declared and used) rides in the first texture-coordinate slot the text leaves free.
    if (CountOccurrences(vertexSource, "TANGENT") >= 2)
    {
        // Inputs 7 to 11 are TexCoord2 to TexCoord6, at locations 5 to 9. A shader that uses
        // TexCoord2 but not TexCoord3 finds input 7 taken and puts the tangent on input 8,
        // location 6. Only the first free input is considered; if its location is not below the
        // limit, the tangent stays unbound and the result is still true.
        for (int input = 7; input <= 11; ++input)
        {
            if (bindings.GetSourceForTarget(input) != -1)
                continue;
            if (input - 2 < limit)
            {
                bindings.Bind(kTangentChannel, input);
                glBindAttribLocation(program, static_cast<GLuint>(input - 2), "_glesTANGENT");
            }
            break;
        }
    }
    return true;
}

// Needs no source text: GL accepts bindings for names a program does not contain. Mesh channels
// and the tangent are not handled here, and the locations count from the next link.
void BindFixedAttributeLocationsGLES(GLuint program)
{
    const int limit = GetGraphicsCaps().maxAttributes;
    for (const AttributeRow& row : kAttributes)
        if (row.location >= 0 && row.location < limit)
            glBindAttribLocation(program, GLuint(row.location), row.name);
}

// The old program must already be linked, since only then does GL list its active attributes. The
// new one takes the locations over at its next link.
void CopyAttributeBindingsGLES(GLuint newProgram, GLuint oldProgram)
{
    GLint count = 0;
    glGetProgramiv(oldProgram, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint index = 0; index < count; ++index)
    {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(oldProgram, static_cast<GLuint>(index), sizeof(name), nullptr, &size, &type, name);
        const GLint location = glGetAttribLocation(oldProgram, name);
        // Built-in inputs such as gl_VertexID can be listed as active but have no location, and
        // they cannot be bound.
        if (location != -1)
            glBindAttribLocation(newProgram, static_cast<GLuint>(location), name);
    }
}

GlslGpuProgramGLES::GlslGpuProgramGLES(const char* text, GpuProgramCreateOutput& output)
{
    m_ProgramType = kGpuProgramTypeGLSL;
    output.programKind = kGpuProgramKindGLSL;
    output.separateFogParams = true;
    if (text == nullptr || text[0] == '\0')
        return;
    // Set before any work so that each early return below leaves the program marked unsupported;
    // only the last line of the constructor clears it.
    m_NotSupported = true;
    VertexChannelBindings& bindings = output.CreateChannelBindings();
    if (!Create(text, bindings))
    {
        PrintfConsole("Warning: Creation of shader '%s' failed.\n", ShaderName());
        return;
    }
    GpuProgramParameters& layout = output.CreateParams();
    InitParams(m_Programs[0], layout, nullptr);
    // Variant 0 has no fog uniforms, hence -1 for both locations.
    m_UniformCaches[0].Allocate(layout, -1, -1);
    if (static_cast<int>(layout.GetTextureParams().size()) > GetGraphicsCaps().maxTexImageUnits)
    {
        PrintfConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                      ShaderName());
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    for (int variant = 0; variant < kFogModeCount; ++variant)
    {
        DestroyVariant(variant);
        m_UniformCaches[variant].Free();
    }
}

// Leaves all three names at 0, which the other methods read as "no program here". That makes it
// fit for half-built variants and for a repeated call.
void GlslGpuProgramGLES::DestroyVariant(int variant)
{
    if (m_VertexShaders[variant] != 0)
        glDeleteShader(m_VertexShaders[variant]);
    if (m_FragmentShaders[variant] != 0)
        glDeleteShader(m_FragmentShaders[variant]);
    if (m_Programs[variant] != 0)
    {
        // Comes before the delete, while the name still belongs to this program; afterwards GL may
        // give the same number to a new one.
        ForgetProgramGLES(m_Programs[variant]);
        glDeleteProgram(m_Programs[variant]);
    }
    m_VertexShaders[variant] = m_FragmentShaders[variant] = m_Programs[variant] = 0;
}

bool GlslGpuProgramGLES::Create(const char* text, VertexChannelBindings& bindings)
{
    m_Programs[0] = glCreateProgram();
    std::string remainder = text;
    // Each call cuts its block out of the remainder, and what is left is the text shared by both
    // shaders. From "S, VERTEX block V, FRAGMENT block F" the first call leaves S and the F block,
    // the second leaves S, and the sources become S + V and S + F.
    const std::string vertexBlock = ExtractShaderBlock("VERTEX", remainder, &remainder);
    const std::string fragmentBlock = ExtractShaderBlock("FRAGMENT", remainder, &remainder);
    const std::string vertexSource = remainder + vertexBlock;
    const std::string fragmentSource = remainder + fragmentBlock;
    if (CompileAndLink(0, vertexSource.c_str(), fragmentSource.c_str(), bindings))
    {
        // Kept only on success, so an empty vertex source tells GetFogVariant that there is
        // nothing to patch. The fragment source is stored without the precision line, which
        // CompileAndLink adds for each variant.
        m_VertexSource = vertexSource;
        m_Source = fragmentSource;
        return true;
    }
    LogShaderErrorGLES(m_Programs[0], 2, nullptr);
    // No program is left behind: ApplyES and the fog variants see that creation failed.
    DestroyVariant(0);
    m_Failed[0] = true;
    return false;
}

// Expects m_Programs[variant] to be created already and, for a fog variant, variant 0 to be
// linked. On failure the GL objects made so far stay in the arrays; both callers then release them
// with DestroyVariant.
bool GlslGpuProgramGLES::CompileAndLink(int variant, const char* vertexSource, const char* fragmentSource,
                                        VertexChannelBindings& bindings)
{
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    const GLuint program = m_Programs[variant];
    const ShaderBinaryDigest digest = ComputeShaderBinaryDigest(vertexSource, fragmentSource);
    if (caps.hasBinaryShaderCache)
    {
        std::vector<uint8_t> bytes;
        if (ReadShaderBinaryCacheFile(digest, bytes))
        {
            bool bound = true;
            // Even a cached program needs the mesh channels in bindings, and these are worked out
            // from the source text.
            if (variant == 0)
                bound = BindVertexAttributesGLES(vertexSource, bindings, program);
            else
                CopyAttributeBindingsGLES(program, m_Programs[0]);
            // A hit leaves both shader names of the variant at 0, as nothing was compiled. Any
            // miss or failed load goes on to compile from source.
            if (bound && LoadProgramFromShaderBinary(program, bytes, digest))
                return true;
        }
    }

    // The search covers the text shared with the fragment shader too, because that text is part of
    // the vertex source.
    if (caps.maxVertexTextureUnits == 0 &&
        (std::strstr(vertexSource, "texture2D") != nullptr || std::strstr(vertexSource, "tex2D") != nullptr))
    {
        LogError(FormatString("GLES20: %s:\n", ShaderName()));
        LogError("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }

    m_VertexShaders[variant] = glCreateShader(GL_VERTEX_SHADER);
    if (variant == 0)
    {
        if (!BindVertexAttributesGLES(vertexSource, bindings, program))
            return false;
    }
    else
        CopyAttributeBindingsGLES(program, m_Programs[0]);
    if (!CompileShaderGLES(m_VertexShaders[variant], 0, vertexSource))
        return false;

    m_FragmentShaders[variant] = glCreateShader(GL_FRAGMENT_SHADER);
    const std::string fragment = AddDefaultPrecision(fragmentSource, caps.useHighpDefaultFSPrec);
    if (!CompileShaderGLES(m_FragmentShaders[variant], 1, fragment.c_str()))
        return false;

    glAttachShader(program, m_VertexShaders[variant]);
    glAttachShader(program, m_FragmentShaders[variant]);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        LogShaderErrorGLES(program, 2, nullptr);
        return false;
    }
    if (caps.hasBinaryShaderCache)
        StoreProgramInShaderBinaryCache(program, digest);
    return true;
}

void GlslGpuProgramGLES::InitParams(GLuint program, GpuProgramParameters& layout, PropertyNamesSet* names)
{
    UseProgramGLES(program);
    // Fills the layout from the linked program, so this must follow a successful CompileAndLink.
    // Without a device the layout is still complete; only the buffer sizes go unreported.
    FillParamsFromProgramGLES(program, layout, names, true);
    if (!IsGfxDevicePresent())
        return;
    for (const GpuProgramParameters::ConstantBuffer& buffer : layout.GetConstantBuffers())
        GetRealGfxDevice().SetConstantBufferInfo(buffer.nameID, buffer.size);
}

// GL may number the same block differently in two programs. A block with index 1 here and index 0
// in variant 0 is bound to point 0, and its bindIndex changes from 1 to 0. Blocks that variant 0
// lacks, or that already agree, are left alone.
void GlslGpuProgramGLES::BindBlocksAsVariant0(GLuint program, GpuProgramParameters& layout)
{
    const GLESEntryPoints* table = g_GLESEntryPoints;
    if (layout.GetConstantBuffers().empty() || table == nullptr || table->getActiveUniformBlockName == nullptr ||
        table->uniformBlockBinding == nullptr)
        return;
    for (GpuProgramParameters::ConstantBuffer& block : layout.GetConstantBuffers())
    {
        char name[1024] = {};
        table->getActiveUniformBlockName(program, GLuint(block.bindIndex), sizeof(name), nullptr, name);
        const GLuint first = glGetUniformBlockIndex(m_Programs[0], name);
        if (first == GL_INVALID_INDEX || GLint(first) == block.bindIndex)
            continue;
        table->uniformBlockBinding(program, GLuint(block.bindIndex), first);
        block.bindIndex = GLint(first);
    }
}

// Returns the variant to use, with 0 as the fallback for no fog, an unknown mode or a failed
// build. The layout is filled only by the call that builds the variant; later calls return early
// and leave it untouched.
int GlslGpuProgramGLES::GetFogVariant(int fogMode, GpuProgramParameters& layout, VertexChannelBindings& bindings)
{
    if (fogMode <= 0 || fogMode >= kFogModeCount || m_Failed[fogMode] || m_VertexSource.empty())
        return 0;
    if (m_Programs[fogMode] != 0)
        return fogMode;
    // Patching changes the texts in place, so it works on copies and the stored sources stay
    // usable for the other fog modes.
    EngineString vertex(m_VertexSource.c_str());
    EngineString fragment(m_Source.c_str());
    const bool perVertex = HasRoomForFogVaryings(vertex.c_str(), GetGraphicsCaps().maxVaryings);
    if (!PatchShaderFogGLES(vertex, fragment, fogMode, perVertex))
    {
        PrintfConsole("failed to patch fog code into shader\n");
        // Remembered so that later requests for this mode return 0 at once instead of patching and
        // compiling again.
        m_Failed[fogMode] = true;
        return 0;
    }
    m_Programs[fogMode] = glCreateProgram();
    if (!CompileAndLink(fogMode, vertex.c_str(), fragment.c_str(), bindings))
    {
        DestroyVariant(fogMode);
        m_Failed[fogMode] = true;
        return 0;
    }
    const GLuint program = m_Programs[fogMode];
    InitParams(program, layout, nullptr);
    BindBlocksAsVariant0(program, layout);
    m_FogColorLocations[fogMode] = glGetUniformLocation(program, "_kavra_FogColor");
    m_FogParamsLocations[fogMode] = glGetUniformLocation(program, "_kavra_FogParams");
    layout.MakeReady();
    m_UniformCaches[fogMode].Allocate(layout, m_FogParamsLocations[fogMode], m_FogColorLocations[fogMode]);
    return fogMode;
}

// Returns the variant really used, which can be 0 although fog was asked for: nothing is built
// here, so GetFogVariant must have made the variant earlier. A result of 0 also stands for a
// program whose creation failed, and then nothing is applied.
int GlslGpuProgramGLES::ApplyES(const GpuProgramParameters& layout, const uint8_t* values, const GfxFogParams& fog,
                                UniformBufferSetGLES* uniformBuffers)
{
    if (m_Programs[0] == 0)
        return 0;
    int mode = fog.mode > 0 && fog.mode < kFogModeCount ? fog.mode : 0;
    if (m_Programs[mode] == 0)
        mode = 0;
    UseProgramGLES(m_Programs[mode]);
    UniformValueCacheGLES& cache = m_UniformCaches[mode];
    const uint8_t* cursor = values;
    const BuiltinShaderParamValues* builtins =
        IsGfxDevicePresent() ? &GetRealGfxDevice().GetBuiltinParamValues() : nullptr;
    // A fog variant's blocks are declared as variant 0's (patching adds plain uniforms only) and bound at
    // variant 0's binding points (GetFogVariant), so variant 0's layout places their members.
    ApplyParamsGLES(cache, layout, builtins, values != nullptr ? &cursor : nullptr, uniformBuffers);
    if (values != nullptr)
    {
        for (const GpuProgramParameters::TextureParameter& texture : layout.GetTextureParams())
        {
            ResolvedTextureBinding binding;
            // The texture bindings follow the parameter values in the same byte stream, in the
            // order of GetTextureParams, so ApplyParamsGLES must have advanced the cursor first.
            // Copying bytes avoids any demand on the alignment of the stream.
            std::memcpy(&binding, cursor, sizeof(binding));
            cursor += sizeof(binding);
            ApplyTextureBinding(texture.index, texture.samplerIndex, binding);
        }
    }
    if (mode > 0)
    {
        const float color[4] = {fog.color.x, fog.color.y, fog.color.z, fog.color.w};
        SetUniformCached(cache, cache.fogColorSlot, 4, false, color);
        float z = 0.0f;
        float w = 0.0f;
        const float range = fog.end - fog.start;
        // Only mode 1 uses z and w, chosen so that distance * z + w falls from 1 at the start to 0
        // at the end. Start 10 and end 110 give z = -0.01 and w = 1.1: 1 at distance 10, 0 at 110.
        // A range near zero leaves both at 0 and avoids the division.
        if (mode == 1 && std::fabs(range) > 0.0001f)
        {
            z = -1.0f / range;
            w = fog.end / range;
        }
        const float params[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, z, w};
        SetUniformCached(cache, cache.fogParamsSlot, 4, false, params);
    }
    return mode;
}

// The caller owns the returned object. It is returned even when compiling fails; the failure shows
// in its unsupported mark, not in a null pointer.
GpuProgram* MakeGlslGpuProgramGLES(const char* text, GpuProgramCreateOutput& output)
{
    return new GlslGpuProgramGLES(text, output);
}
