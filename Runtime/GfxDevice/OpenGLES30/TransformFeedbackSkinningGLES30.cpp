/*
 * Skins meshes on the GPU in steps whose first two may come in either order. UpdateSourceData
 * packs each vertex with its bone weights and indices into one interleaved buffer, and
 * UpdateSourceBones picks a TFMethod and hands it the matrices as three rows of four floats per
 * bone. Once both exist, EnsureProgramAndVertexArray takes a program from the shared cache,
 * generating it on first use, and ties the buffer layout to it. SkinOnGPU queues the skin, and the
 * call marked last runs the whole queue through RunSkin. The vertex layout is spelled out in the
 * packing code, the generated shader and the vertex array setup, and all three must agree.
 */
#include "Runtime/GfxDevice/OpenGLES30/TransformFeedbackSkinningGLES30.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VBOGLES30.h"

namespace
{
// Bits of the channel map. They select the shader's inputs and outputs, the captured varyings and
// the expected stride, and they form the low part of the program key; position, normal and tangent
// together are 0x23.
constexpr uint32_t kChannelPosition = 1u << 0;
constexpr uint32_t kChannelNormal = 1u << 1;
constexpr uint32_t kChannelTangent = 1u << 5;
constexpr int kLogBytes = 512;

const char kFragmentSource[] = "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid main(void) { "
                               "outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
// The text length is pinned at compile time, so an edit of the shader text must change this number
// too.
static_assert(sizeof(kFragmentSource) - 1 == 111, "the shared fragment shader text");

// File-level state of the process (the context's thread only).
std::vector<float> g_UniformBufferArray;
// Scratch rows shared by every texture method, as g_UniformBufferArray is by the uniform buffer
// methods. The contents last only from one BeginUpdate to its EndUpdate; another skin's update
// overwrites them.
std::vector<float> g_TextureArray;
GLuint g_FragmentShader = 0;
bool g_FragmentFailed = false;
// Entries are held by pointer, so the address a skin keeps in m_Program stays valid while the map
// grows, until the cache is cleared.
std::map<uint64_t, std::unique_ptr<TransformFeedbackSkinningInfo::ProgramEntry>> g_Programs;
std::map<uint64_t, TransformFeedbackSkinningInfo*> g_Queue;
// Every live skin, so that a lost context reaches them all. The threaded device makes a skin on the
// calling thread and frees it on its worker, so this set alone is shared between threads.
std::set<TransformFeedbackSkinningInfo*> g_Infos;
Mutex g_InfosMutex;
uint64_t g_SkinRuns = 0;

const GfxDeviceCaps& Caps()
{
    return GetGraphicsCaps();
}

int ExtraWords(int bonesPerVertex)
{
    // Four-byte words of skin data after the vertex channels: one index for a single bone, two
    // weights and two indices for two bones, four and four for four bones.
    return bonesPerVertex == 1 ? 1 : bonesPerVertex == 2 ? 4 : 8;
}

void PrintLog(const char* message, GLuint object, bool program)
{
    // Zero filled, so the log prints as an empty string if GL writes nothing into it.
    char log[kLogBytes] = {};
    if (program)
        glGetProgramInfoLog(object, kLogBytes, nullptr, log);
    else
        glGetShaderInfoLog(object, kLogBytes, nullptr, log);
    // The message is itself the format string and must hold exactly one %s, for the log.
    PrintfConsole(message, log);
}

// On failure the shader object is left alive, so that the caller can still read its log before
// deleting it.
bool Compile(GLuint shader, const std::string& text)
{
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok == GL_TRUE;
}

class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(kUniform) {}
    float* BeginUpdate(int count) override
    {
        // The size must match exactly, not merely be large enough, because Bind derives the number
        // of vec4 rows to send from it.
        if (int(m_Data.size()) != count)
            m_Data.resize(size_t(count));
        return m_Data.data();
    }
    void EndUpdate() override {}
    // glUniform4fv writes to the current program, so RunSkin makes the program current before it
    // calls Bind.
    void Bind(GLint location) override { glUniform4fv(location, GLsizei(m_Data.size() / 4), m_Data.data()); }
    void AfterDraw() override {}
    // Four components make one vec4 and a bone takes three of them, after ten vec4 are set aside.
    // With 1024 components this is (256 - 10) / 3 = 82, so 81 bones pass and 82 do not.
    // ChooseTFMethodKind repeats these limits and must change with them.
    bool IsSupported(int bones) const override { return bones < (Caps().maxVertexUniformComponents / 4 - 10) / 3; }

private:
    std::vector<float> m_Data;
};

// Takes a pooled buffer for each bone update and gives it back after the draw that reads it, so a
// buffer is held only between BeginUpdate and AfterDraw.
class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(kUniformBuffer) {}
    ~UniformBufferTFMethod() override
    {
        if (m_Buffer != nullptr)
            m_Buffer->Release();
    }
    float* BeginUpdate(int count) override
    {
        // A buffer is still held here when the previous update was never drawn, for instance
        // because RunSkin returned early.
        if (m_Buffer != nullptr)
            m_Buffer->Release();
        m_Bytes = count * 4;
        m_Buffer = GetBufferManagerGLES30().AcquireBuffer(m_Bytes, kDataBufferUniformDynamic);
        m_Mapped = false;
        // A refused buffer (reported by the pool) leaves the rows in CPU memory and nothing bound.
        if (m_Buffer != nullptr && Caps().transformFeedbackFlags[1])
        {
            void* mapped = m_Buffer->Map(0, m_Buffer->GetSize(), GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT);
            if (mapped != nullptr)
            {
                m_Mapped = true;
                return static_cast<float*>(mapped);
            }
        }
        // The CPU route, used when mapping is switched off or failed. The array only grows, so it
        // may be longer than this update; EndUpdate uploads just m_Bytes of it.
        if (g_UniformBufferArray.size() < size_t(count))
            g_UniformBufferArray.resize(size_t(count));
        return g_UniformBufferArray.data();
    }
    void EndUpdate() override
    {
        if (m_Buffer == nullptr)
            return;
        // m_Mapped tells which memory BeginUpdate handed out: mapped rows are already in the
        // buffer, while the others still have to be copied from the shared array.
        if (m_Mapped)
            m_Buffer->Unmap();
        else
            m_Buffer->Upload(0, m_Bytes, g_UniformBufferArray.data());
        m_Mapped = false;
        m_Buffer->RecordUpdate();
    }
    // The location is not needed: BuildProgram ties the program's MtxBlock to binding point 0, the
    // same point used here.
    void Bind(GLint) override
    {
        if (m_Buffer != nullptr)
            glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_Buffer->GetName());
    }
    void AfterDraw() override
    {
        if (m_Buffer == nullptr)
            return;
        m_Buffer->RecordRender();
        m_Buffer->Release();
        m_Buffer = nullptr;
    }
    bool IsSupported(int bones) const override
    {
        // A bone is three vec4 of 16 bytes, hence 48. A block limit of 16384 bytes holds 341
        // bones.
        return Caps().transformFeedbackFlags[3] && Caps().maxUniformBlockSize / 48 >= bones;
    }
    void ForgetGLObjects() override
    {
        // A held buffer is no longer the pool's to reuse: its name is dropped with it.
        if (m_Buffer != nullptr)
        {
            m_Buffer->ForgetName();
            delete m_Buffer;
        }
        // Clearing the pointer keeps the destructor, which runs next, from releasing the deleted
        // buffer.
        m_Buffer = nullptr;
        m_Mapped = false;
    }

private:
    DataBufferGLES30* m_Buffer = nullptr;
    int32_t m_Bytes = 0;
    bool m_Mapped = false;
};

// Stores each bone as one row of a texture three RGBA texels wide. Three textures are used in
// turn, so that new matrices are not written into the texture the latest draw reads from.
class TextureTFMethod : public TFMethod
{
public:
    explicit TextureTFMethod(GfxDeviceGLES30* device) : TFMethod(kTexture), m_Device(device)
    {
        glGenTextures(3, m_Textures);
    }
    ~TextureTFMethod() override
    {
        // ForgetGLObjects zeroes the names, so after a lost context the destructor makes no GL
        // call.
        if (m_Textures[0] != 0)
            glDeleteTextures(3, m_Textures);
        ForgetUnit0();
    }
    float* BeginUpdate(int count) override
    {
        // Twelve floats make one row, so 384 floats are 32 rows, one for each bone.
        m_RowsNeeded = count / 12;
        if (g_TextureArray.size() < size_t(count))
            g_TextureArray.resize(size_t(count));
        return g_TextureArray.data();
    }
    void EndUpdate() override
    {
        // The texture calls below act on whatever is bound to the active unit, so the current
        // texture has to be bound first.
        BindCurrent();
        if (m_RowsAllocated[m_Current] < m_RowsNeeded)
        {
            // 32-bit float textures cannot be filtered linearly in ES 3.0, and the default
            // minifying filter expects mipmaps. Without nearest filtering and a single level the
            // texture would be incomplete and the shader could not read the rows.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, m_RowsNeeded, 0, GL_RGBA, GL_FLOAT, g_TextureArray.data());
        }
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_RowsNeeded, GL_RGBA, GL_FLOAT, g_TextureArray.data());
        m_RowsAllocated[m_Current] = m_RowsNeeded;
    }
    void Bind(GLint) override { BindCurrent(); }
    void AfterDraw() override
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        ForgetUnit0();
        // Moves on only after a draw, so that Bind finds the texture EndUpdate has just filled.
        // The order is 0, 1, 2, 0.
        m_Current = (m_Current + 1) % 3;
    }
    bool IsSupported(int bones) const override { return bones <= Caps().maxTextureSize; }
    void ForgetGLObjects() override
    {
        std::fill(std::begin(m_Textures), std::end(m_Textures), 0u);
        std::fill(std::begin(m_RowsAllocated), std::end(m_RowsAllocated), 0);
    }

private:
    void BindCurrent()
    {
        if (m_Device != nullptr)
            m_Device->SelectActiveTextureUnitGLES30(0);
        else
            glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]);
        ForgetUnit0();
    }
    // The device's record of unit 0 no longer matches GL.
    void ForgetUnit0()
    {
        if (m_Device != nullptr)
            m_Device->GetState().units[0].boundName = -1;
    }

    GfxDeviceGLES30* m_Device;
    GLuint m_Textures[3] = {};
    int m_Current = 0;
    int m_RowsNeeded = 0;
    int m_RowsAllocated[3] = {};
};

// The caller owns the result. A kind of -1 from ChooseTFMethodKind falls to the default and gives
// null.
TFMethod* MakeMethod(int kind, GfxDeviceGLES30* device)
{
    switch (kind)
    {
    case TFMethod::kUniform: return new UniformTFMethod();
    case TFMethod::kUniformBuffer: return new UniformBufferTFMethod();
    case TFMethod::kTexture: return new TextureTFMethod(device);
    default: return nullptr;
    }
}

// Builds the program of a key; the entry keeps program 0 when it failed (and is not built again).
void BuildProgram(TransformFeedbackSkinningInfo::ProgramEntry& entry, uint32_t channels, int bonesPerVertex,
                  int kind, int bones)
{
    // One fragment shader serves every program. A failed compile is remembered, so it is tried and
    // logged once, and later entries keep program 0 without another attempt.
    if (g_FragmentShader == 0 && !g_FragmentFailed)
    {
        g_FragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
        if (!Compile(g_FragmentShader, kFragmentSource))
        {
            PrintLog("ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s", g_FragmentShader,
                     false);
            glDeleteShader(g_FragmentShader);
            g_FragmentShader = 0;
            g_FragmentFailed = true;
        }
    }
    if (g_FragmentShader == 0)
        return;
    const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    if (!Compile(vertex, GenerateTransformFeedbackVertexShader(channels, bonesPerVertex, kind, bones)))
    {
        PrintLog("ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s", vertex, false);
        glDeleteShader(vertex);
        return;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, g_FragmentShader);
    const char* varyings[3];
    GLsizei count = 0;
    // The order of the names is the byte order of the captured vertex: position at 0, then the
    // normal, then the tangent. With all three a captured vertex is 12 + 12 + 16 = 40 bytes, the
    // same as the source stride without its skin data.
    if ((channels & kChannelPosition) != 0)
        varyings[count++] = "out_pos";
    if ((channels & kChannelNormal) != 0)
        varyings[count++] = "out_normal";
    if ((channels & kChannelTangent) != 0)
        varyings[count++] = "out_tangent";
    // The varyings are taken up at link time, so this call must come before glLinkProgram.
    glTransformFeedbackVaryings(program, count, varyings, GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        PrintLog("ERROR: Unable to link Transform Feedback shader! Error: \n%s", program, true);
        glDeleteProgram(program);
        glDeleteShader(vertex);
        return;
    }
    entry.program = program;
    entry.vertexShader = vertex;
    if (kind == TFMethod::kUniformBuffer)
    {
        const GLuint block = glGetUniformBlockIndex(program, "MtxBlock");
        // GL_INVALID_INDEX turns into -1 here, the same value a missing uniform location has.
        entry.bonesLocation = GLint(block);
        if (block != GL_INVALID_INDEX)
            glUniformBlockBinding(program, block, 0);
    }
    else
    {
        entry.bonesLocation = glGetUniformLocation(program, "bones");
        if (kind == TFMethod::kTexture)
        {
            // glUniform1i sets a value of the current program. The sampler is set once to unit 0,
            // the unit TextureTFMethod binds to.
            UseProgramGLES(program);
            glUniform1i(entry.bonesLocation, 0);
        }
    }
    const char* names[5] = {"in_vertex", "in_normal", "in_tangent", "in_boneIndices", "in_boneWeights"};
    // An input the shader lacks or does not use yields -1, which EnsureProgramAndVertexArray
    // skips.
    for (int i = 0; i < 5; ++i)
        entry.attributes[i] = glGetAttribLocation(program, names[i]);
    glGetError();
}
} // namespace

// Tries the methods in a fixed order: plain uniforms, uniform buffer, texture. With 1024 uniform
// components and a 16384 byte block limit, 80 bones go to uniforms, while 96 exceed them and go to
// a uniform buffer if its flag is set, otherwise to a texture.
int ChooseTFMethodKind(int bones)
{
    const GfxDeviceCaps& caps = Caps();
    if (bones < (caps.maxVertexUniformComponents / 4 - 10) / 3)
        return TFMethod::kUniform;
    if (caps.transformFeedbackFlags[3] && caps.maxUniformBlockSize / 48 >= bones)
        return TFMethod::kUniformBuffer;
    if (bones <= caps.maxTextureSize)
        return TFMethod::kTexture;
    return -1;
}

uint64_t MakeTransformFeedbackProgramKey(uint32_t channels, int bonesPerVertex, int methodKind, int bones)
{
    // Channels start at bit 0, bones per vertex at bit 16, the kind at bit 19 and the bone count
    // at bit 25. Channels 0x23, four bones per vertex, kind 1 and 32 bones give 0x400C0023. The
    // bone count belongs in the key because the shader text contains it as a constant.
    return uint64_t(channels) + (uint64_t(uint32_t(bonesPerVertex)) << 16) + (uint64_t(uint32_t(methodKind)) << 19) +
           (uint64_t(uint32_t(bones)) << 25);
}

// Builds the text piece by piece from the key's values. Only GET_MATRIX and the declaration of
// bones depend on the method, so the blending code is the same for all three.
std::string GenerateTransformFeedbackVertexShader(uint32_t channels, int bonesPerVertex, int kind, int bones)
{
    const bool normal = (channels & kChannelNormal) != 0;
    const bool tangent = (channels & kChannelTangent) != 0;
    std::string s;
    s += "#version 300 es\n\nconst int max_bone_count = " + std::to_string(bones) +
         ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst highp float half_texel = "
         "0.5 * max_bone_count_inv; \nin vec3 in_vertex;\n";
    if (normal)
        s += "in vec3 in_normal;\n";
    if (tangent)
        s += "in vec4 in_tangent;\n";
    // The indices are integer inputs, which is why the vertex array feeds them through
    // glVertexAttribIPointer.
    if (bonesPerVertex == 2)
        s += "in ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        s += "in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n";
    else
        s += "in int in_boneIndices;\n";
    s += "out vec3 out_pos;\n";
    if (normal)
        s += "out vec3 out_normal;\n";
    if (tangent)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    if (kind == TFMethod::kUniformBuffer)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (kind == TFMethod::kTexture)
        s += "uniform sampler2D bones;\n";
    else
        s += "uniform vec4 bones[max_bone_count*3];\n";
    s += "#define GET_MATRIX(idx) ";
    if (kind == TFMethod::kUniformBuffer)
        s += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else if (kind == TFMethod::kTexture)
        s += "mat4("
             "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        s += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    // The fourth row of a bone matrix is not sent, so the constant 0, 0, 0, 1 completes it.
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        // The first influence is always applied and the later ones only when their weight is above
        // zero. The weights are not normalised here, so they have to add up to 1 in the source
        // data.
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
             "\tif(in_boneWeights[1] > 0.0)\n"
             "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
            s += "\tif(in_boneWeights[2] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n "
                 "\tif(in_boneWeights[3] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
    }
    else
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    // GET_MATRIX places the bone's rows in the columns of the mat4. The vector therefore stands on
    // the left, where each result component is its dot product with one row; swapping the operands
    // would apply the transpose.
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // A w of 0 leaves out the translation. It also stays 0 through the product, so normalising the
    // vec4 gives the same length as normalising its xyz.
    if (normal)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    // The tangent's own w is passed through unchanged, since only its direction is transformed.
    if (tangent)
        s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

TransformFeedbackSkinningInfo::TransformFeedbackSkinningInfo(GfxDeviceGLES30* device) : m_Device(device)
{
    Mutex::AutoLock lock(g_InfosMutex);
    g_Infos.insert(this);
}

// Makes GL calls for the names it still holds, so it needs the context unless ForgetGLObjects ran
// first. The program is left alone because the cache owns it.
TransformFeedbackSkinningInfo::~TransformFeedbackSkinningInfo()
{
    {
        Mutex::AutoLock lock(g_InfosMutex);
        g_Infos.erase(this);
    }
    // The queue holds plain pointers, so a skin destroyed before the last SkinOnGPU call has to be
    // taken out or the run would reach freed memory.
    for (auto it = g_Queue.begin(); it != g_Queue.end();)
        it = it->second == this ? g_Queue.erase(it) : std::next(it);
    delete m_Method;
    if (m_SourceBuffer != 0)
        glDeleteBuffers(1, &m_SourceBuffer);
    if (m_VertexArray != 0)
        glDeleteVertexArrays(1, &m_VertexArray);
    if (m_TransformFeedback != 0)
        glDeleteTransformFeedbacks(1, &m_TransformFeedback);
}

void TransformFeedbackSkinningInfo::ForgetGLObjects()
{
    if (m_Method != nullptr)
    {
        // Must come before the delete, whose destructor would otherwise release or delete names of
        // the lost context.
        m_Method->ForgetGLObjects();
        delete m_Method;
    }
    m_Method = nullptr;
    m_SourceBuffer = 0;
    // With a capacity of 0 the next UpdateSourceData allocates storage again and uploads even
    // without force.
    m_SourceCapacity = 0;
    m_VertexArray = 0;
    m_TransformFeedback = 0;
    m_Program = nullptr;
}

int TransformFeedbackSkinningInfo::WordsPerVertex() const
{
    // A 40 byte stride with four bones per vertex gives 10 + 8 = 18 words, or 72 bytes for each
    // packed vertex.
    return m_Stride / 4 + ExtraWords(m_BonesPerVertex);
}

void TransformFeedbackSkinningInfo::UpdateSourceData(const void* vertices, const void* influences, bool force)
{
    // Position is always counted. A stride that differs means the stream holds other channels than
    // the shader inputs expect, so it is refused before any GL call.
    const int expectedStride = 12 + ((m_ChannelMap & kChannelNormal) != 0 ? 12 : 0) +
                               ((m_ChannelMap & kChannelTangent) != 0 ? 16 : 0);
    if (vertices == nullptr || influences == nullptr || m_VertexCount <= 0 || m_Stride != expectedStride ||
        (m_BonesPerVertex != 1 && m_BonesPerVertex != 2 && m_BonesPerVertex != 4))
    {
        ErrorString(FormatString("GPU skin source of %d vertices, stride %d, %d bones per vertex is not valid: "
                                 "not uploaded",
                                 m_VertexCount, m_Stride, m_BonesPerVertex));
        return;
    }
    const int words = WordsPerVertex();
    // Computed in 64 bits because the product can pass the 32-bit range: 18 words for 30,000,000
    // vertices are 2,160,000,000 bytes.
    const int64_t size64 = int64_t(words) * m_VertexCount * 4;
    if (size64 > INT32_MAX)
    {
        ErrorString("GPU skin source is too large: not uploaded");
        return;
    }
    const int32_t size = int32_t(size64);
    bool reallocated = false;
    if (m_SourceBuffer == 0)
    {
        glGenBuffers(1, &m_SourceBuffer);
        reallocated = true;
    }
    if (m_SourceCapacity < size)
    {
        glBindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
        // New storage goes under the same buffer name, so an existing vertex array keeps pointing
        // at it.
        glBufferData(GL_ARRAY_BUFFER, size, nullptr, GL_STATIC_DRAW);
        m_SourceCapacity = size;
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        reallocated = true;
    }
    if (m_Device != nullptr)
        m_Device->ForgetBufferBindings();
    // The buffer still holds the earlier upload, and m_MaxBoneIndex still describes it, so
    // unforced calls stop here.
    if (!reallocated && !force)
        return;
    std::vector<float> source(size_t(words) * size_t(m_VertexCount), 0.0f);
    const size_t vertexBytes = size_t(m_Stride) & ~size_t(3);
    const int extra = ExtraWords(m_BonesPerVertex);
    const int indexCount = m_BonesPerVertex;
    // Influences hold the weights first and then the indices; a single bone has no weight, so its
    // index is the first word.
    const int indexStart = m_BonesPerVertex == 1 ? 0 : m_BonesPerVertex;
    const auto* in = static_cast<const uint8_t*>(vertices);
    const auto* skin = static_cast<const uint8_t*>(influences);
    int32_t maxIndex = -1;
    for (int v = 0; v < m_VertexCount; ++v)
    {
        float* out = &source[size_t(v) * size_t(words)];
        std::memcpy(out, in + size_t(v) * vertexBytes, vertexBytes);
        // Copies raw bytes, so integer indices keep their bit pattern inside the float array. They
        // must be read back with memcpy, not as floats.
        std::memcpy(out + vertexBytes / 4, skin + size_t(v) * size_t(extra) * 4, size_t(extra) * 4);
        for (int i = 0; i < indexCount; ++i)
        {
            int32_t index = 0;
            float* word = out + vertexBytes / 4 + indexStart + i;
            std::memcpy(&index, word, 4);
            // A negative index would address memory before the first bone in the shader, so it is
            // replaced by bone 0.
            if (index < 0)
            {
                index = 0;
                std::memcpy(word, &index, 4);
            }
            // Indices count even when their weight is zero. RunSkin compares the highest one with
            // the bone count.
            maxIndex = std::max(maxIndex, index);
        }
    }
    m_MaxBoneIndex = maxIndex;
    glBindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
    if (Caps().bufferUpdateFlag)
        glBufferData(GL_ARRAY_BUFFER, size, source.data(), GL_STATIC_DRAW);
    else
        glBufferSubData(GL_ARRAY_BUFFER, 0, size, source.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (m_Device != nullptr)
        m_Device->ForgetBufferBindings();
    // Covers bones that arrived before the vertices; in the other order UpdateSourceBones makes
    // this call.
    if (m_Method != nullptr)
        EnsureProgramAndVertexArray();
}

void TransformFeedbackSkinningInfo::UpdateSourceBones(int boneCount, const Matrix4x4f* matrices)
{
    if (boneCount < 1 || matrices == nullptr)
    {
        ErrorString(FormatString("GPU skin with %d bones: nothing to upload", boneCount));
        return;
    }
    // Rounds up to a multiple of 8, so 33 to 40 bones all become 40 and share one program instead
    // of needing one for each count.
    const int rounded = (boneCount + 7) & ~7;
    if (m_Method == nullptr || rounded != m_BoneCount)
    {
        // Checked before anything is altered, so a refused count leaves the previous method, bone
        // count and vertex array in place.
        if (ChooseTFMethodKind(rounded) < 0 && (m_Method == nullptr || !m_Method->IsSupported(rounded)))
        {
            ErrorString(FormatString("GPU skin with %d bones: no way to deliver that many bone matrices", boneCount));
            return;
        }
    }
    if (rounded != m_BoneCount && m_Method != nullptr)
    {
        if (!m_Method->IsSupported(rounded))
        {
            delete m_Method;
            m_Method = nullptr;
        }
        // The bone count is part of the program key, so a new count means another program,
        // possibly with other attribute locations. Dropping the vertex array makes
        // EnsureProgramAndVertexArray look both up again.
        if (m_VertexArray != 0)
            glDeleteVertexArrays(1, &m_VertexArray);
        m_VertexArray = 0;
    }
    m_BoneCount = rounded;
    if (m_Method == nullptr)
        m_Method = MakeMethod(ChooseTFMethodKind(rounded), m_Device);
    if (m_Method == nullptr)
        return;
    float* rows = m_Method->BeginUpdate(rounded * 12);
    if (rows != nullptr)
    {
        for (int bone = 0; bone < boneCount; ++bone)
        {
            const float* m = matrices[bone].GetPtr();
            float* out = rows + 12 * bone;
            // Turns the column-major matrix into rows: row 0 takes m[0], m[4], m[8] and m[12]. The
            // matrix's last row is dropped.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    out[4 * r + c] = m[r + 4 * c];
        }
    }
    m_Method->EndUpdate();
    EnsureProgramAndVertexArray();
}

void TransformFeedbackSkinningInfo::EnsureProgramAndVertexArray()
{
    // An existing vertex array means the program is already chosen too. Otherwise both the method
    // and the source buffer are needed first.
    if (m_VertexArray != 0 || m_Method == nullptr || m_SourceBuffer == 0)
        return;
    const uint64_t key = MakeTransformFeedbackProgramKey(m_ChannelMap, m_BonesPerVertex, m_Method->GetKind(), m_BoneCount);
    auto found = g_Programs.find(key);
    if (found == g_Programs.end())
    {
        auto entry = std::make_unique<ProgramEntry>();
        BuildProgram(*entry, m_ChannelMap, m_BonesPerVertex, m_Method->GetKind(), m_BoneCount);
        // A failed build is cached as well, so the same key is not compiled again for the next
        // skin.
        found = g_Programs.emplace(key, std::move(entry)).first;
    }
    m_Program = found->second.get();
    if (m_Program->program == 0)
        return; // a program that failed to build: this skin is skipped
    glGenVertexArrays(1, &m_VertexArray);
    glBindVertexArray(m_VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer);
    const GLsizei stride = GLsizei(WordsPerVertex() * 4);
    const auto pointer = [](uintptr_t offset) { return reinterpret_cast<const void*>(offset); };
    const auto floats = [&](GLint location, GLint size, uintptr_t offset) {
        if (location < 0)
            return;
        glEnableVertexAttribArray(GLuint(location));
        glVertexAttribPointer(GLuint(location), size, GL_FLOAT, GL_FALSE, stride, pointer(offset));
    };
    uintptr_t offset = 0;
    floats(m_Program->attributes[0], 3, offset);
    offset += 12;
    if ((m_ChannelMap & kChannelNormal) != 0)
    {
        floats(m_Program->attributes[1], 3, offset);
        offset += 12;
    }
    if ((m_ChannelMap & kChannelTangent) != 0)
    {
        floats(m_Program->attributes[2], 4, offset);
        offset += 16;
    }
    // Offsets follow the packed layout. With all channels and four bones, position is at 0, normal
    // at 12, tangent at 24, weights at 40 and indices at 56, in a stride of 72.
    if (m_BonesPerVertex != 1)
    {
        floats(m_Program->attributes[4], m_BonesPerVertex, offset);
        offset += 4 * uintptr_t(m_BonesPerVertex);
    }
    if (m_Program->attributes[3] >= 0)
    {
        glEnableVertexAttribArray(GLuint(m_Program->attributes[3]));
        glVertexAttribIPointer(GLuint(m_Program->attributes[3]), m_BonesPerVertex, GL_INT, stride, pointer(offset));
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (m_Device != nullptr)
        m_Device->ForgetBufferBindings();
}

void TransformFeedbackSkinningInfo::SkinOnGPU(bool last)
{
    if (m_TransformFeedback == 0)
        glGenTransformFeedbacks(1, &m_TransformFeedback);
    const uint64_t program = m_Program != nullptr ? m_Program->program : 0;
    // The program name sits in the high half, so map order groups skins that share a program. The
    // transform feedback name is each skin's own; queueing the same skin twice with the same
    // program keeps one entry and runs it once.
    g_Queue.emplace((program << 32) | m_TransformFeedback, this);
    // Nothing is drawn until a call passes true, so the caller must end each batch with one.
    if (!last)
        return;
    glEnable(GL_RASTERIZER_DISCARD);
    for (auto& entry : g_Queue)
        entry.second->RunSkin();
    g_Queue.clear();
    glDisable(GL_RASTERIZER_DISCARD);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    glBindVertexArray(0);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    if (m_Device != nullptr)
    {
        // Uniform-buffer binding 0 and the generic buffer bindings changed under the device's records.
        m_Device->GetUniformBuffers().ForgetBoundBuffers();
        m_Device->ForgetBufferBindings();
    }
}

void TransformFeedbackSkinningInfo::RunSkin()
{
    auto* destination = dynamic_cast<GLES3VBO*>(GetDestVBO());
    if (destination == nullptr || m_Program == nullptr || m_Program->program == 0 || m_VertexArray == 0 ||
        m_Method == nullptr || m_VertexCount <= 0)
        return;
    // An index at or beyond the count lies outside the bone rows the program was generated for:
    // with a count of 40, index 39 runs and index 40 is refused.
    if (m_MaxBoneIndex >= m_BoneCount)
    {
        ErrorString(FormatString("GPU skin names bone %d of %d: not skinned", m_MaxBoneIndex, m_BoneCount));
        return;
    }
    if (Caps().transformFeedbackFlags[6])
        glFlush();
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, m_TransformFeedback);
    const GLuint output = destination->GetStreamOutputBuffer();
    if (output == 0)
    {
        glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
        return;
    }
    // The indexed capture binding belongs to the bound transform feedback object, so that object
    // is bound before its output buffer is attached.
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, output);
    UseProgramGLES(m_Program->program);
    m_Method->Bind(m_Program->bonesLocation);
    glBindVertexArray(m_VertexArray);
    // Drawing points writes one output vertex for each source vertex, in source order, so no index
    // buffer is involved.
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, 0, m_VertexCount);
    glEndTransformFeedback();
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    // Comes after the draw because it gives up the uniform buffer or moves to the next texture.
    m_Method->AfterDraw();
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    ++g_SkinRuns;
}

void DestroyTransformFeedbackPrograms()
{
    for (auto& entry : g_Programs)
    {
        // Entries whose build failed hold zeros and have nothing to delete.
        if (entry.second->program != 0)
            glDeleteProgram(entry.second->program);
        if (entry.second->vertexShader != 0)
            glDeleteShader(entry.second->vertexShader);
    }
    g_Programs.clear();
    if (g_FragmentShader != 0)
        glDeleteShader(g_FragmentShader);
    g_FragmentShader = 0;
    g_FragmentFailed = false;
    g_Queue.clear();
}

void ForgetTransformFeedbackSkinningGLObjects()
{
    // The entries the skins point at go with the cache: the skins forget them first.
    {
        Mutex::AutoLock lock(g_InfosMutex);
        for (TransformFeedbackSkinningInfo* info : g_Infos)
            info->ForgetGLObjects();
    }
    g_Queue.clear();
    g_Programs.clear();
    g_FragmentShader = 0;
    // Lets the next program build try the fragment shader again, even if it failed before.
    g_FragmentFailed = false;
}

uint64_t GetTransformFeedbackSkinRuns()
{
    return g_SkinRuns;
}

size_t GetTransformFeedbackProgramCount()
{
    // Entries whose program failed to build are counted too.
    return g_Programs.size();
}
