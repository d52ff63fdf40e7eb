// The Metal device's draw preparation: programs (generated fixed-function ones when a stage has none),
// the render pipeline, the per-draw constants in the constant-buffer ring and the dirty encoder state.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Metal/FixedFunctionMSL.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalBuffers.h"
#include "Runtime/GfxDevice/Metal/MetalPrograms.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionStateGLES.h"

namespace
{
// Generated programs of the process, never freed; a key whose text did not compile maps to null and is
// not generated again.
std::map<FixedFunctionStateKey, GpuProgramMetal*, FixedFunctionVertexKeyLess>& VertexCache()
{
    // Held through a pointer, so no destructor runs on the map at process exit.
    static auto* cache = new std::map<FixedFunctionStateKey, GpuProgramMetal*, FixedFunctionVertexKeyLess>();
    return *cache;
}

// Takes the same key type as the vertex cache but orders it with its own comparator, so one state
// can be found in one cache and be absent from the other. PrepareFixedFunction handles each
// combination.
std::map<FixedFunctionStateKey, GpuProgramMetal*, FixedFunctionFragmentKeyLess>& FragmentCache()
{
    static auto* cache = new std::map<FixedFunctionStateKey, GpuProgramMetal*, FixedFunctionFragmentKeyLess>();
    return *cache;
}

struct FixedFunctionLayouts
{
    GpuProgramParameters vertex;
    GpuProgramParameters fragment;
    FixedFunctionLayouts() { BuildFixedFunctionUniformLayoutsMetal(vertex, fragment); }
};

// Built on first use and kept for the life of the process, so the pointers to the two layouts that
// PrepareFixedFunction stores in m_DrawParams stay valid. One pair serves every generated program,
// whatever its key.
const FixedFunctionLayouts& Layouts()
{
    static const FixedFunctionLayouts* layouts = new FixedFunctionLayouts();
    return *layouts;
}

// The largest constant buffer decides, not the sum, because a stage has one sub-block and
// parameter indices count from its start: buffers of 256 and 64 bytes need 256. Without parameters
// or buffers the result is 0, and the stage gets no space.
int32_t BlockSize(const GpuProgramParameters* params)
{
    if (params == nullptr)
        return 0;
    int32_t size = 0;
    for (const GpuProgramParameters::ConstantBuffer& cb : params->GetConstantBuffers())
        size = std::max(size, cb.size);
    return size;
}

int BuiltinVector(const char* name)
{
    int index = -1;
    return FindBuiltinVector(name, index) ? index : -1;
}

// Builtin vector indices looked up by name once, so a draw neither formats nor searches strings.
// An entry is -1 when the name is unknown, and users must test for that before indexing.
struct BuiltinVectorIndices
{
    int envColor[8];
    int emission, ambient, diffuse, specular, shininess;
    BuiltinVectorIndices()
    {
        for (int i = 0; i < 8; ++i)
            envColor[i] = BuiltinVector(FormatString("_glesTextureEnvColor%d", i).c_str());
        emission = BuiltinVector("_glesFrontMaterial.emission");
        ambient = BuiltinVector("_glesFrontMaterial.ambient");
        diffuse = BuiltinVector("_glesFrontMaterial.diffuse");
        specular = BuiltinVector("_glesFrontMaterial.specular");
        shininess = BuiltinVector("_glesFrontMaterial.shininess");
    }
};

const BuiltinVectorIndices& VectorIndices()
{
    static const BuiltinVectorIndices indices;
    return indices;
}

Matrix4x4f IdentityMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

void ScaleUpper3x3(Matrix4x4f& m, float s)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m.Get(row, column) *= s;
}

// Writes a matrix entry of a program's per-draw matrices: columns of `rows` floats, 16 bytes apart.
void WriteMatrix(uint8_t* block, int32_t blockBytes, const BuiltinShaderParamIndices::MatrixParamData& entry,
                 const Matrix4x4f& m)
{
    if (entry.gpuIndex < 0 || block == nullptr)
        return;
    const int rows = std::clamp<int>(entry.rows, 1, 4);
    const int columns = std::clamp<int>(entry.cols, 1, 4);
    // The last column needs only its own rows, not a full 16 bytes: a 3x3 matrix ends 16 * 2 + 12
    // = 44 bytes after its index, a 4x4 one after 64. An entry that would pass the end of the
    // stage's block is dropped whole; the 64-bit sum cannot overflow.
    if (int64_t(entry.gpuIndex) + int64_t(16 * (columns - 1) + 4 * rows) > int64_t(blockBytes))
        return;
    for (int column = 0; column < columns; ++column)
        std::memcpy(block + entry.gpuIndex + 16 * column, m.GetPtr() + 4 * column, size_t(rows) * 4u);
}
} // namespace

// Completion callback with the device as user. It can run on another thread, so it touches nothing
// but the ring's atomic completed index.
void GfxDeviceMetal::OnFrameCompleted(void* user, int frameIndex)
{
    static_cast<GfxDeviceMetal*>(user)->m_ConstantRing.FrameCompleted(frameIndex);
}

void GfxDeviceMetal::SetFrameIndex(int frameIndex)
{
    // A repeated index must not restart the rings: that would move the constant ring on and drop
    // the current layout in the middle of a frame.
    if (frameIndex == m_FrameIndex)
        return;
    m_FrameIndex = frameIndex;
    m_ConstantRing.BeginFrame(frameIndex);
    SelectSharedIndexChunk(frameIndex);
    if (m_DynamicVBO)
        static_cast<DynamicMetalVBO*>(m_DynamicVBO.get())->BeginFrame(frameIndex);
    // The new buffer holds no block yet: the next draw lays its block out again.
    m_LayoutValid = false;
    std::fill(std::begin(m_LayoutPrograms), std::end(m_LayoutPrograms), nullptr);
}

// Start of the stage's constants in the block now being filled, with the size that writers check
// their bounds against. Null with 0 bytes while no layout is valid or when the stage reserved
// nothing. The pointer is good only until the ring moves on, which BeforeDrawCall does at its end,
// so fetch it again for each draw.
uint8_t* GfxDeviceMetal::GetStageConstants(int stage, int32_t& outBytes)
{
    outBytes = 0;
    if (stage < 0 || stage >= kShaderTypeCount || !m_LayoutValid)
        return nullptr;
    outBytes = m_StageConstantBytes[stage];
    return outBytes > 0 ? m_ConstantRing.GetStageData(stage) : nullptr;
}

void GfxDeviceMetal::SetVertexStream(const MetalBuffer& buffer, uint64_t offset, int stream)
{
    if (stream < 0 || stream >= 4)
        return;
    // The stream goes to the encoder of the pass the draw is in.
    MetalEnsureRenderPass();
    // Binding the same buffer at the same offset again is skipped. Whatever changes these encoder
    // slots by another route has to keep the two cached arrays in step.
    if (m_StreamBuffers[stream] == buffer && m_StreamOffsets[stream] == int64_t(offset))
        return;
    // Buffer index 0 belongs to the constant block, so streams 0 to 3 go to indices 1 to 4; the
    // default colour follows at 5.
    MetalGetRenderEncoder().setVertexBuffer(buffer, offset, uint64_t(stream) + 1u);
    m_StreamBuffers[stream] = buffer;
    m_StreamOffsets[stream] = int64_t(offset);
}

void GfxDeviceMetal::BindDefaultColorStream()
{
    MetalEnsureRenderPass();
    MetalGetRenderEncoder().setVertexBuffer(m_DefaultColorBuffer, 0, 5);
}

// Lays out a new block for the programs in m_DrawPrograms and remembers them in m_LayoutPrograms,
// so later draws with the same programs keep the layout and the values copied forward. The new
// block does not take over the old one's values. It is all or nothing: if one stage does not fit,
// m_LayoutValid stays false, all stage sizes become 0 and the next draw tries again.
void GfxDeviceMetal::ReserveConstantLayout()
{
    // Steps past the current block first; the reservations below then count from an empty block.
    m_ConstantRing.EndBlock();
    m_LayoutValid = true;
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        m_LayoutPrograms[stage] = m_DrawPrograms[stage];
        m_StageConstantBytes[stage] = 0;
        const int32_t bytes = m_DrawPrograms[stage] != nullptr ? BlockSize(m_DrawParams[stage]) : 0;
        if (bytes <= 0)
            continue;
        if (!m_ConstantRing.Reserve(stage, bytes))
        {
            m_LayoutValid = false;
            break;
        }
        m_StageConstantBytes[stage] = bytes;
    }
    if (!m_LayoutValid)
    {
        m_ConstantRing.EndBlock();
        std::fill(std::begin(m_StageConstantBytes), std::end(m_StageConstantBytes), 0);
        return;
    }
    m_ConstantRing.FinishLayout();
}

// Chooses the generated vertex and fragment programs for the current state, makes sure the
// constant block is laid out for them, and writes their fixed-function parameters into it. Returns
// false, and the draw is skipped, when a program did not compile or the block does not fit.
bool GfxDeviceMetal::PrepareFixedFunction(const VertexChannelBindings& bindings)
{
    FixedFunctionStateKey key;
    BuildFixedFunctionKey(key, bindings);
    auto& vertexCache = VertexCache();
    auto& fragmentCache = FragmentCache();
    auto vertex = vertexCache.find(key);
    auto fragment = fragmentCache.find(key);
    if (vertex == vertexCache.end() && fragment == fragmentCache.end())
    {
        // Both stages missing: one library is compiled from the combined text and both functions
        // are taken from it. When one stage is already cached, only the other one's text is
        // generated and compiled below.
        const MetalLibrary library = CreateMetalLibrary(GenerateFixedFunctionMSL(key));
        vertex = vertexCache.emplace(key, CreateFixedFunctionProgramFromLibrary(1, library, "ffpMtlVProgMain")).first;
        fragment =
            fragmentCache.emplace(key, CreateFixedFunctionProgramFromLibrary(2, library, "ffpMtlFShaderMain")).first;
    }
    else if (vertex == vertexCache.end())
        vertex = vertexCache
                     .emplace(key, CreateFixedFunctionProgramMetal(1, GenerateFixedFunctionVertexMSL(key),
                                                                   "ffpMtlVProgMain"))
                     .first;
    else if (fragment == fragmentCache.end())
        fragment = fragmentCache
                       .emplace(key, CreateFixedFunctionProgramMetal(2, GenerateFixedFunctionFragmentMSL(key),
                                                                     "ffpMtlFShaderMain"))
                       .first;
    if (vertex->second == nullptr || fragment->second == nullptr)
    {
        // A pipeline needs both functions: the draw is skipped (reported once per process).
        static bool reported = false;
        if (!reported)
            ErrorString("Metal: a generated fixed-function program did not compile; its draws are skipped");
        reported = true;
        ++m_SkippedFixedFunctionDraws;
        return false;
    }
    m_DrawPrograms[kShaderVertex] = vertex->second;
    m_DrawPrograms[kShaderFragment] = fragment->second;
    m_DrawParams[kShaderVertex] = &Layouts().vertex;
    m_DrawParams[kShaderFragment] = &Layouts().fragment;
    // Entries left over from an earlier draw with supplied programs have to go, since the layout
    // comparison and the loops in BeforeDrawCall look at the later stages too.
    for (int stage = kShaderFragment + 1; stage < kShaderTypeCount; ++stage)
    {
        m_DrawPrograms[stage] = nullptr;
        m_DrawParams[stage] = nullptr;
    }
    if (!m_LayoutValid || !std::equal(std::begin(m_DrawPrograms), std::end(m_DrawPrograms),
                                      std::begin(m_LayoutPrograms)))
        ReserveConstantLayout();
    if (!m_LayoutValid)
        return false;

    // Texture colours and material values go into the shared builtin values first, because
    // ApplyFixedFunctionParams below reads them from there. Material vectors are refreshed only
    // with lighting on and otherwise keep what they held.
    const BuiltinVectorIndices& names = VectorIndices();
    for (int unit = 0; unit < std::min(m_TextureUnitCount, 8); ++unit)
        if (names.envColor[unit] >= 0)
            m_BuiltinParamValues.GetVector(names.envColor[unit]) = m_Stages[unit].color;
    if (m_Lighting)
    {
        const auto set = [&](int index, const ColorRGBAf& c) {
            if (index >= 0)
                m_BuiltinParamValues.GetVector(index) = Vector4f(c.r, c.g, c.b, c.a);
        };
        set(names.emission, m_MaterialEmission);
        set(names.ambient, m_MaterialAmbient);
        set(names.diffuse, m_MaterialDiffuse);
        set(names.specular, m_MaterialSpecular);
        if (names.shininess >= 0)
            m_BuiltinParamValues.GetVector(names.shininess) =
                Vector4f(m_Shininess, m_Shininess, m_Shininess, m_Shininess);
    }
    for (int stage : {int(kShaderVertex), int(kShaderFragment)})
    {
        int32_t bytes = 0;
        uint8_t* block = GetStageConstants(stage, bytes);
        static_cast<const GpuProgramMetal*>(m_DrawPrograms[stage])
            ->ApplyFixedFunctionParams(*m_DrawParams[stage], m_BuiltinParamValues, block, bytes);
    }
    return true;
}

// Readies the encoder for one draw: programs and block layout first, then the pipeline, then
// constants and remaining state. On false the caller must not issue the draw, as the encoder may
// still hold the previous draw's pipeline and bindings.
bool GfxDeviceMetal::PrepareDraw(const MetalVertexDescriptorEntry* entry, const VertexChannelBindings& bindings)
{
    if (entry == nullptr)
        return false;
    // Generated programs come as a pair: if either stage has no program, a supplied one for the
    // other stage is not used for this draw.
    const bool fixedFunction = m_Programs[kShaderVertex] == nullptr || m_Programs[kShaderFragment] == nullptr;
    // Generated programs carry fog in their own state key, so the pipeline key and the encoder
    // state get 0 for them. For supplied programs a negative mode counts as 0.
    const int fogMode = fixedFunction ? 0 : std::max(m_FogMode, 0);
    if (fixedFunction)
    {
        if (!PrepareFixedFunction(bindings))
            return false;
    }
    else
    {
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            m_DrawPrograms[stage] = m_Programs[stage];
            m_DrawParams[stage] = m_Params[stage];
        }
        if (!m_LayoutValid || !std::equal(std::begin(m_DrawPrograms), std::end(m_DrawPrograms),
                                          std::begin(m_LayoutPrograms)))
            ReserveConstantLayout();
        if (!m_LayoutValid)
            return false;
    }

    MetalPipelineKey key = BuildPipelineKey(m_DrawPrograms[kShaderVertex], m_DrawPrograms[kShaderFragment], entry);
    key.fogMode = fogMode;
    const MetalRenderPipelineState pipeline = GetPipelineState(key);
    if (!pipeline)
        return false;

    // Runs after the pipeline lookup, so a draw without a pipeline leaves before builtins are
    // written and the block is copied forward. It also ensures the render pass, which is why the
    // encoder is fetched only afterwards.
    BeforeDrawCall(false);

    MetalRenderCommandEncoder encoder = MetalGetRenderEncoder();
    if (!(m_CurrentPipeline == pipeline))
    {
        m_CurrentPipeline = pipeline;
        encoder.setRenderPipelineState(pipeline);
    }
    ApplyEncoderState(fogMode);
    return true;
}

// Writes the matrices and the scale vector that the stage's program uses into its sub-block. An
// entry with a negative gpuIndex is unused, and the costlier products and inverses are computed
// only for entries that are present. World-view must be up to date, which BeforeDrawCall sees to.
void GfxDeviceMetal::WriteBuiltins(int stage, const GpuProgramParameters& params)
{
    int32_t bytes = 0;
    uint8_t* block = GetStageConstants(stage, bytes);
    if (block == nullptr)
        return;
    const BuiltinShaderParamIndices& indices = params.GetBuiltinIndices();
    const float s = m_BuiltinParamValues.scale.w;
    const bool uniformScale = m_NormalizationMode == 1;
    const auto& mat = indices.mat;

    if (mat[0].gpuIndex >= 0)
    {
        Matrix4x4f mvp;
        MultiplyMatrices4x4(m_DeviceProjection, m_WorldView, mvp);
        WriteMatrix(block, bytes, mat[0], mvp);
    }
    WriteMatrix(block, bytes, mat[1], m_WorldView);
    WriteMatrix(block, bytes, mat[2], m_World);
    // With uniform scaling on, the upper 3x3 is multiplied by s before the inversion, so the
    // inverse belongs to the rescaled matrix: with s = 0.5 an axis of length 2 is inverted as one
    // of length 1. Scaling after the inversion would give a different result.
    if (mat[3].gpuIndex >= 0)
    {
        Matrix4x4f world = m_World;
        if (uniformScale)
            ScaleUpper3x3(world, s);
        Matrix4x4f inverse;
        InvertMatrix3DAffine(world, inverse);
        WriteMatrix(block, bytes, mat[3], inverse);
    }
    if (mat[4].gpuIndex >= 0)
    {
        Matrix4x4f transposed = m_WorldView;
        transposed.Transpose();
        WriteMatrix(block, bytes, mat[4], transposed);
    }
    if (mat[5].gpuIndex >= 0)
    {
        // Inverse transpose of world-view, rescaled before the inversion just as for entry 3.
        Matrix4x4f mv = m_WorldView;
        if (uniformScale)
            ScaleUpper3x3(mv, s);
        Matrix4x4f inverse;
        InvertMatrix4x4Full(mv, inverse);
        inverse.Transpose();
        WriteMatrix(block, bytes, mat[5], inverse);
    }
    // Entries 6 to 13 are the matrices of texture units 0 to 7. A unit the program uses but that
    // lies beyond the active count gets the identity, so its constants never keep an old matrix.
    for (int unit = 0; unit < 8; ++unit)
    {
        const BuiltinShaderParamIndices::MatrixParamData& entry = mat[6 + unit];
        if (entry.gpuIndex < 0)
            continue;
        Matrix4x4f m = IdentityMatrix();
        if (unit < m_TextureUnitCount)
        {
            const TextureStageMetal& t = m_Stages[unit];
            switch (t.texGen)
            {
            case 3:
                MultiplyMatrices4x4(t.matrix, m_WorldView, m);
                break;
            case 4:
            case 5:
            {
                // World-view with its first three columns divided by the length of the world x
                // axis and its translation cleared, leaving directions only. An axis of length 2
                // gives a factor of 0.5; a zero length gives 1, which avoids dividing by zero. The
                // unit's own matrix takes no part in these two modes.
                m = m_WorldView;
                const float length = Magnitude(m_World.GetAxisX());
                const float inverseLength = length > 0.0f ? 1.0f / length : 1.0f;
                for (int column = 0; column < 3; ++column)
                    for (int row = 0; row < 4; ++row)
                        m.Get(row, column) *= inverseLength;
                m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.0f;
                break;
            }
            case 0:
            case 1:
            case 2:
                m = t.identityMatrix ? IdentityMatrix() : t.matrix;
                break;
            default:
                // The unit's texture matrix as it is: what a texgen-less unit would read.
                LogEngineMessage(FormatString("Unknown TexGen mode %d", int(t.texGen)), 0, "", 0, kLogError, 0);
                m = t.matrix;
                break;
            }
        }
        WriteMatrix(block, bytes, entry, m);
    }
    if (mat[14].gpuIndex >= 0)
    {
        Matrix4x4f normal = m_WorldView;
        // Elements 12 to 14 are the x, y and z of the fourth column, the translation, which must
        // not move a normal.
        normal.GetPtr()[12] = normal.GetPtr()[13] = normal.GetPtr()[14] = 0.0f;
        if (uniformScale)
            ScaleUpper3x3(normal, s);
        WriteMatrix(block, bytes, mat[14], normal);
    }
    const BuiltinShaderParamIndices::VectorParamData& scale = indices.vec[0];
    if (scale.gpuIndex >= 0)
    {
        // Copies only as many components as the program declares, starting at x, and nothing at
        // all if they would run past the block.
        const int count = std::clamp<int>(scale.dim, 0, 4);
        if (int64_t(scale.gpuIndex) + 4 * count <= int64_t(bytes))
            std::memcpy(block + scale.gpuIndex, &m_BuiltinParamValues.scale.x, size_t(count) * 4u);
    }
}

// Fills and binds the current constant block, then opens the next one as a copy of it, so
// constants that stay the same need not be set again. The order matters: the matrices need the
// recomputed world-view, and queued properties are written after the builtins, so a property wins
// where both target the same bytes.
void GfxDeviceMetal::BeforeDrawCall(bool)
{
    RecomputeWorldView();
    MetalEnsureRenderPass();
    if (!m_LayoutValid)
        return;
    MetalRenderCommandEncoder encoder = MetalGetRenderEncoder();
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        if (m_DrawPrograms[stage] == nullptr || m_DrawParams[stage] == nullptr)
            continue;
        WriteBuiltins(stage, *m_DrawParams[stage]);
        // The encoder records the buffer and offset, not the contents, so the properties written
        // to this block below still reach the draw.
        if (m_StageConstantBytes[stage] > 0)
            m_ConstantRing.Bind(stage, encoder);
    }
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        if (m_DrawPrograms[stage] != nullptr && m_DrawParams[stage] != nullptr)
            ApplyQueuedProperties(m_DrawPrograms[stage], m_DrawParams[stage], stage);
    // Cleared only after the loop, because each stage searches the same records for the parameters
    // it uses.
    m_PropertyRecords.clear();
    m_PropertyValues.clear();
    // Must come last: from here on GetStageConstants points into the next draw's block, and a late
    // write would miss the one just bound.
    m_ConstantRing.CopyBlockForward();
}

// Looks up each queued record by name in this stage's parameters; a name the stage does not use is
// skipped without an error. Texture records bind a texture and need no block, while value records
// are written into the stage's constants.
void GfxDeviceMetal::ApplyQueuedProperties(GpuProgram* program, const GpuProgramParameters* params, int stage)
{
    if (program == nullptr || params == nullptr || m_PropertyRecords.empty())
        return;
    int32_t bytes = 0;
    uint8_t* block = GetStageConstants(stage, bytes);
    const size_t valueCount = m_PropertyValues.size();
    for (const GfxPropertyRecord& record : m_PropertyRecords)
    {
        // An offset outside the value queue drops the record; a record that starts inside but runs
        // past the end is filled up with zeros through the min below.
        if (record.valueOffset < 0 || size_t(record.valueOffset) >= valueCount)
            continue;
        const uint32_t* words = m_PropertyValues.data() + record.valueOffset;
        const size_t available = valueCount - size_t(record.valueOffset);
        if (record.type == kGfxPropertyTexture)
        {
            for (const GpuProgramParameters::TextureParameter& t : params->GetTextureParams())
                if (t.nameID == record.nameID)
                {
                    SetTexture(ShaderType(stage), t.index, t.samplerIndex, TextureID(int32_t(words[0])), t.dimension,
                               0.0f);
                    break;
                }
            continue;
        }
        int cb = -1;
        const GpuProgramParameters::ValueParameter* p = params->FindParam(record.nameID, &cb);
        if (p == nullptr || block == nullptr)
            continue;
        float values[16] = {};
        int count = 0;
        if (record.type == kGfxPropertyMatrix)
        {
            count = 16;
            std::memcpy(values, words, std::min<size_t>(16, available) * 4u);
        }
        else
        {
            // The record decides how many values are read, four for a count of 4 and otherwise
            // one; the parameter decides how many are written. A single 0.5 sent to a four-column
            // parameter therefore arrives as 0.5, 0, 0, 0.
            const size_t components = record.count == 4 ? 4 : 1;
            std::memcpy(values, words, std::min(components, available) * 4u);
            count = std::clamp<int>(p->columns, 1, 4);
        }
        const size_t size = ConstantBytes(p->type, count);
        if (p->index < 0 || int64_t(p->index) + int64_t(size) > int64_t(bytes))
            continue;
        WriteConstant(block + p->index, p->type, values, count);
    }
}

// Vertex inputs the generated program would read, or 0 when both stages have supplied programs.
// The test is the reverse of the one in PrepareDraw and the key is built the same way, so both
// must change together.
uint32_t GfxDeviceMetal::GetFixedFunctionInputs(const VertexChannelBindings& bindings) const
{
    if (m_Programs[kShaderVertex] != nullptr && m_Programs[kShaderFragment] != nullptr)
        return 0;
    FixedFunctionStateKey key;
    BuildFixedFunctionKey(key, bindings);
    return GetFixedFunctionInputTargetsMetal(key);
}

void GfxDeviceMetal::BuildFixedFunctionKey(FixedFunctionStateKey& key, const VertexChannelBindings& bindings) const
{
    // Clearing the whole key leaves zeros for disabled units and, with lighting off, for the light
    // fields, so states that differ only there build the same key and share programs.
    std::memset(&key, 0, sizeof(key));
    if (m_Lighting)
    {
        key.flags |= kFFFlagLighting;
        key.lightCount = uint8_t(std::clamp(m_LightCount, 0, 8));
        bool allDirectional = true;
        for (int light = 0; light < key.lightCount; ++light)
        {
            // Four bits per light: type 1 for light 0 and type 2 for light 1 give 0x21. With no
            // lights at all allDirectional stays true and the flag below is set.
            key.lightTypes |= (uint32_t(m_LightTypes[light]) & 15u) << (4 * light);
            allDirectional = allDirectional && m_LightTypes[light] == 1;
        }
        if (allDirectional)
            key.flags |= kFFFlagAllLightsDirectional;
        if (m_SeparateSpecular)
            key.flags |= kFFFlagSpecular;
        if (m_ColorMaterial == 1)
            key.flags |= kFFFlagColorMaterialEmission;
        else if (m_ColorMaterial == 2)
            key.flags |= kFFFlagColorMaterialAmbientDiffuse;
        else if (m_ColorMaterial != 0)
            ErrorString("Unsupported color material mode");
    }
    key.unitCount = uint8_t(std::clamp(m_TextureUnitCount, 0, 8));
    for (int unit = 0; unit < key.unitCount; ++unit)
    {
        const TextureStageMetal& t = m_Stages[unit];
        if (t.dimension == 4)
            key.cubeMask |= uint8_t(1u << unit);
        key.colorCombiners[unit] = uint32_t(t.colorCombiner);
        key.alphaCombiners[unit] = uint32_t(t.alphaCombiner);
        key.texGen[unit] = t.texGen;
        // Two bits per unit, the lower for a texture matrix and the upper for projection: unit 1
        // with both sets bits 2 and 3, adding 12. Any texgen mode needs the matrix, even when the
        // unit's own is the identity.
        if (t.texGen != 0 || !t.identityMatrix)
            key.textureMatrixBits |= 1u << (2 * unit);
        if (t.projected)
            key.textureMatrixBits |= 1u << (2 * unit + 1);
    }
    // The clamp keeps the mode within the key's signed byte and turns negative modes into 0.
    key.fogMode = int8_t(std::clamp(m_FogMode, 0, 127));
    int alphaTest = 0;
    if (m_Blend != nullptr)
    {
        const int function = m_Blend->sourceState.alphaTest;
        // Functions -1 and 8 share key value 0 with a missing blend state, so none of them leads
        // to a program of its own.
        alphaTest = function == -1 || function == 8 ? 0 : function;
    }
    key.alphaTest = int8_t(alphaTest);
    if (bindings.GetSourceForTarget(2) != 2)
        key.flags |= kFFFlagNoVertexColor;
    // Source 1 may feed any target from 1 to 12, not just its own, and one match is enough to set
    // the flag.
    for (int target = 1; target <= 12; ++target)
        if (bindings.GetSourceForTarget(target) == 1)
        {
            key.flags |= kFFFlagHasNormal;
            break;
        }
}
