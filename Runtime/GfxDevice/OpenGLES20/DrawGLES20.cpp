// The ES 2.0 device between a draw request and the GL draw call: texture units, programs, the per-object
// built-in values, the property block, the buffers and immediate mode.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES20/VBOGLES20.h"
#include "Runtime/GfxDevice/OpenGLES20/VertexAttributesGLES.h"
#include "Runtime/GfxDevice/OpenGLES30/UniformBufferSetGLES.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// Matrix slots 6 to 13 belong to texture units 0 to 7, directly before the normal matrix in slot
// 14.
constexpr int kPerDrawTextureMatrix0 = 6;
constexpr int kPerDrawNormalMatrix = 14;
// ImmediateVertex tries to flush once more than this many vertices are held. Quads, strips and
// lines are then cut at 2044 vertices (a multiple of 4), triangles at 2046 (a multiple of 3).
constexpr int kImmediateFlushCount = 2043;
// Quads covered by the shared index buffer. They need 4096 vertices, well above the 2044 at which
// quads are flushed.
constexpr int kImmediateQuads = 1024;

Matrix4x4f Identity()
{
    Matrix4x4f m;
    m.SetIdentity();
    return m;
}

// Gives -1 for an unknown name, the same value that marks the cached indices as not looked up yet.
int BuiltinVector(const char* name)
{
    int index = -1;
    return FindBuiltinVector(name, index) ? index : -1;
}

// Upper-left 3x3 scaled by s.
void ScaleUpper3x3(Matrix4x4f& m, float s)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m.Get(row, column) *= s;
}

Matrix4x4f Transposed(const Matrix4x4f& m)
{
    Matrix4x4f t = m;
    t.Transpose();
    return t;
}

// Clamps to 0..1 first, because converting an out-of-range float to a byte is undefined. The
// fraction is cut off, not rounded: 0.5 gives 127.
uint8_t PackColorComponent(float value)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8_t(value * 255.0f);
}
} // namespace

// ---- texture units

void GfxDeviceGLES20::SetTexture(ShaderType, int unit, int, TextureID texture, int dim, float)
{
    // The limit of 32 matches the 32-bit masks below, which hold one bit for each unit.
    if (unit < 0 || unit >= 32)
        return;
    DeviceStateGLES& s = m_State;
    // An ID without a GL name gives 0, so binding it unbinds the unit's texture.
    const GLuint name = GetGLTextureName(texture);
    // The unit is made active before the early return below. SetTextureParams relies on this:
    // glTexParameteri acts on the active unit, even when the texture was already bound there.
    if (s.activeTextureUnit != unit)
    {
        glActiveTexture(GL_TEXTURE0 + GLenum(unit));
        s.activeTextureUnit = unit;
    }
    TextureUnitStateGLES& record = s.units[unit];
    const GLenum target = dim == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    // 2D and cube map are separate binding points of a unit, so the same name under another target
    // still has to be bound.
    const bool targetChanged = (dim == 2 || dim == 4) && record.target != target;
    // The record of a unit at or above unitsInUse is not trusted to match GL, so the first use of
    // a unit goes on to bind.
    if (unit < s.unitsInUse && record.boundName == int64_t(name) && !targetChanged)
        return;
    if (dim == 4 || dim == 2)
    {
        glBindTexture(target, name);
        record.target = target;
    }
    // A high-water mark: units below it count as in use, also when name 0 is bound to them.
    s.unitsInUse = std::max(s.unitsInUse, unit + 1);
    record.boundName = name;
    record.dimension = dim;
    if (record.texGen == -1)
        record.texGen = 0;
    const uint32_t bit = 1u << unit;
    // The unit's bit is rebuilt from its record in both directions, so a need that has gone away
    // is cleared as well.
    s.texGenNeedsPosition = record.needsPositions ? s.texGenNeedsPosition | bit : s.texGenNeedsPosition & ~bit;
    s.texGenNeedsNormal = record.needsNormals ? s.texGenNeedsNormal | bit : s.texGenNeedsNormal & ~bit;
}

// Borrows unit 0 to set the sampling state, which GLES 2.0 keeps in the texture object. Whatever
// was bound to unit 0 before is lost, so callers must bind again before drawing.
void GfxDeviceGLES20::SetTextureParams(TextureID texture, int texDim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int)
{
    // The name has to exist before SetTexture looks it up. Otherwise 0 would be bound and the
    // parameters would go to GL's default texture.
    if (EnsureGLTextureName(texture) == 0)
        return;
    const GLenum target = texDim == 4 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    SetTexture(kShaderFragment, 0, 0, texture, texDim == 4 ? 4 : 2, 0.0f);
    const GfxDeviceCaps& caps = GetGraphicsCaps();
    if (caps.hasAnisoFilter)
        glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(caps.maxAnisoLevel, anisoLevel));
    const GLint wrapMode = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
    if (filter == 2 && !hasMipMap)
        filter = 1;
    const GLint mag = filter == 0 ? GL_NEAREST : GL_LINEAR;
    // Without mip levels the minifying filter equals the magnifying one, because a mipmap filter
    // would make the texture incomplete and it would sample as black. Filter 2 gives GL_LINEAR for
    // both without mips, and GL_LINEAR_MIPMAP_LINEAR for minifying with them.
    const GLint min = !hasMipMap    ? mag
                      : filter == 0 ? GL_NEAREST_MIPMAP_NEAREST
                      : filter == 1 ? GL_LINEAR_MIPMAP_NEAREST
                                    : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min);
    // The texture is left unbound.
    SetTexture(kShaderFragment, 0, 0, 0, 2, 0.0f);
}

void GfxDeviceGLES20::SetTextureTransform(int unit, int dim, int texGen, bool identity, const Matrix4x4f& matrix)
{
    if (unit < 0 || unit >= 32)
        return;
    TextureUnitStateGLES& record = m_State.units[unit];
    record.SetTexGen(texGen);
    record.textureMatrix = identity ? Identity() : matrix;
    record.identityMatrix = identity;
    // Elements 3, 7, 11 and 15 form the bottom row of the column-major matrix. When they are 0, 0,
    // 0, 1 the transformed w stays 1 for a point and no divide is needed. Anything else marks a 2D
    // texture as projected.
    record.projected = dim == 2 && !identity &&
                             (matrix[3] != 0.0f || matrix[7] != 0.0f || matrix[11] != 0.0f || matrix[15] != 1.0f);
    // The masks are refreshed here as well as in SetTexture, since either call can come last
    // before a draw.
    const uint32_t bit = 1u << unit;
    DeviceStateGLES& s = m_State;
    s.texGenNeedsPosition = record.needsPositions ? s.texGenNeedsPosition | bit : s.texGenNeedsPosition & ~bit;
    s.texGenNeedsNormal = record.needsNormals ? s.texGenNeedsNormal | bit : s.texGenNeedsNormal & ~bit;
}

// ---- programs

void GfxDeviceGLES20::SetShadersThreadable(GpuProgram* programs[kShaderTypeCount],
                                           const GpuProgramParameters* params[kShaderTypeCount],
                                           const uint8_t* paramsBuffer[kShaderTypeCount])
{
    // Only records the choice. The program is made current and its values are uploaded in
    // BeforeDrawCall, so several calls before one draw cost no GL work.
    DeviceStateGLES& s = m_State;
    GpuProgram* program = nullptr;
    int slot = kShaderVertex;
    if (programs != nullptr)
    {
        program = programs[kShaderVertex];
        // The vertex slot wins and the fragment slot is tried only when it is empty. The layout
        // and the values are then taken from the same slot as the program.
        if (program == nullptr)
        {
            program = programs[kShaderFragment];
            slot = kShaderFragment;
        }
    }
    const GpuProgramParameters* layout = params != nullptr ? params[slot] : nullptr;
    if (program != nullptr && program->GetProgramType() == kGpuProgramTypeGLSL && layout != nullptr)
    {
        s.program = program;
        s.programParams = layout;
        const uint8_t* values = paramsBuffer != nullptr ? paramsBuffer[slot] : nullptr;
        // The values are copied, so the caller may reuse its buffer before the draw. An empty
        // vector stands for no values and is passed on as null.
        if (values != nullptr)
            m_ProgramValues.assign(values, values + layout->GetBufferSize());
        else
            m_ProgramValues.clear();
        return;
    }
    // Without a GLSL program and its layout, the next draw takes the fixed-function path. The
    // program and its layout are set and cleared together.
    s.program = nullptr;
    s.programParams = nullptr;
    m_ProgramValues.clear();
}

// Asks for a fog variant ahead of the draw that needs it. The layout and bindings it fills are
// local and dropped, and a negative fog mode counts as 0.
void GfxDeviceGLES20::CreateShaderFogVariant(GpuProgram* programs[kShaderTypeCount], int fogMode)
{
    GpuProgram* program = programs != nullptr ? programs[kShaderVertex] : nullptr;
    if (program == nullptr || program->GetProgramType() != kGpuProgramTypeGLSL)
        return;
    GpuProgramParameters layout;
    VertexChannelBindings bindings;
    static_cast<GlslGpuProgramGLES*>(program)->GetFogVariant(fogMode < 0 ? 0 : fogMode, layout, bindings);
}

const BuiltinShaderParamIndices& GfxDeviceGLES20::GetFogVariantBuiltins(GLuint program)
{
    // Keyed by GL program name, so the uniform queries below run once for a variant and not at
    // each draw.
    auto found = m_FogVariantBuiltins.find(program);
    if (found != m_FogVariantBuiltins.end())
        return found->second;
    // The fog variants are linked later than the layout was read: their per-draw matrices and vector are
    // looked up once among the variant's active uniforms. A member of a uniform block has no location: it
    // is placed by its byte offset and found in the block bound at its binding point (which is variant
    // 0's binding index of that block, GlslGpuProgramGLES::GetFogVariant).
    const GLESEntryPoints* table = g_GLESEntryPoints;
    const bool blocks = GetGraphicsCaps().useUniformBuffers && table != nullptr &&
                        table->getActiveUniformsiv != nullptr && table->getActiveUniformBlockiv != nullptr;
    BuiltinShaderParamIndices indices;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint u = 0; u < count; ++u)
    {
        char name[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(u), sizeof(name), nullptr, &size, &type, name);
        const char* builtin = LookupGLBuiltinName(name);
        // A uniform that LookupGLBuiltinName does not know is passed on under its own GL name.
        const char* engineName = builtin != nullptr ? builtin : name;
        const bool matrix = type == GL_FLOAT_MAT3 || type == GL_FLOAT_MAT4;
        const bool vector = type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 || type == GL_FLOAT_VEC4;
        // Samplers, integers and other types are no built-in matrices or vectors and are skipped.
        if (!matrix && !vector)
            continue;
        GLint location = glGetUniformLocation(program, name);
        GLint binding = -1;
        // A location of -1 is also what a block member reports, so a second lookup is tried before
        // the uniform is given up.
        if (location < 0 && blocks)
        {
            const GLuint uniform = GLuint(u);
            GLint block = -1;
            table->getActiveUniformsiv(program, 1, &uniform, GL_UNIFORM_BLOCK_INDEX, &block);
            // GL reports block index -1 for a uniform outside any block. Its location then stays
            // negative and it is skipped below.
            if (block >= 0)
            {
                // From here on the location holds a byte offset. The binding that is stored with
                // it, 0 or higher, tells the two meanings apart.
                table->getActiveUniformsiv(program, 1, &uniform, GL_UNIFORM_OFFSET, &location);
                table->getActiveUniformBlockiv(program, GLuint(block), GL_UNIFORM_BLOCK_BINDING, &binding);
            }
        }
        if (location < 0)
            continue;
        if (matrix)
        {
            const int rows = type == GL_FLOAT_MAT3 ? 3 : 4;
            indices.SetMatrix(engineName, location, rows, rows, binding);
        }
        else
        {
            const int dim = type == GL_FLOAT ? 1 : type == GL_FLOAT_VEC2 ? 2 : type == GL_FLOAT_VEC3 ? 3 : 4;
            indices.SetVector(engineName, location, dim, binding);
        }
    }
    // Stored even when nothing was found, so a variant without built-ins is not queried again.
    return m_FogVariantBuiltins.emplace(program, indices).first->second;
}

// ---- draws

void GfxDeviceGLES20::BeforeDrawCall(bool)
{
    // Render targets come first, then the derived matrices and built-in values, then the program,
    // and last the uploads. glUniform calls write to the current program, so no upload may move
    // ahead of the program choice.
    if (m_Targets != nullptr)
        m_Targets->ApplyRenderTargets();
    DeviceStateGLES& s = m_State;
    // The two lowest dirty bits cover the world-view product. Only they are cleared, so other
    // users of the mask still see their own bits.
    if ((s.matrixDirty & 3) != 0)
    {
        MultiplyMatrices4x4(GetViewMatrix(), s.world, s.worldView);
        s.matrixDirty &= ~3u;
    }
    // Looks up all the built-in indices at the first draw. The colour index alone stands for the
    // whole group.
    if (m_BuiltinFFColor < 0)
    {
        m_BuiltinFFColor = BuiltinVector("_glesFFColor");
        m_BuiltinEnvColor0 = BuiltinVector("_glesTextureEnvColor0");
        m_BuiltinMaterial0 = BuiltinVector("_glesFrontMaterial.emission");
        m_BuiltinAlphaRef = BuiltinVector("_glesAlphaTestReference");
        m_BuiltinFogColor = BuiltinVector("_glesFogColor");
        m_BuiltinFogParams = BuiltinVector("_glesFogParams");
    }
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    if (s.lighting)
    {
        // emission, ambient, diffuse, specular, shininess follow one another in the built-in list.
        const ColorRGBAf* colors[] = {&s.matEmission, &s.matAmbient, &s.matDiffuse, &s.matSpecular};
        for (int i = 0; i < 4; ++i)
            values.GetVector(m_BuiltinMaterial0 + i) = Vector4f(colors[i]->r, colors[i]->g, colors[i]->b, colors[i]->a);
        values.GetVector(m_BuiltinMaterial0 + 4) = Vector4f(s.shininess, s.shininess, s.shininess, s.shininess);
    }
    // With fog off the old fog values stay as they are.
    if (m_Fog.mode > 0)
    {
        values.GetVector(m_BuiltinFogColor) = m_Fog.color;
        float z = 0.0f;
        float w = 0.0f;
        const float range = m_Fog.end - m_Fog.start;
        // For linear fog the factor is distance * z + w, which equals (end - distance) / (end -
        // start). With start 10 and end 50, z is -0.025 and w is 1.25, so distance 30 gives 0.5. A
        // range close to zero leaves both at 0 instead of dividing by it.
        if (m_Fog.mode == 1 && std::fabs(range) > 0.0001f)
        {
            z = -1.0f / range;
            w = m_Fog.end / range;
        }
        values.GetVector(m_BuiltinFogParams) = Vector4f(m_Fog.density * 1.2011224f, m_Fog.density * 1.442695f, z, w);
    }
    values.GetVector(m_BuiltinAlphaRef) = Vector4f(s.alphaRef, s.alphaRef, s.alphaRef, s.alphaRef);

    const BuiltinShaderParamIndices* indices = nullptr;
    if (s.program != nullptr && s.programParams != nullptr)
    {
        auto* program = static_cast<GlslGpuProgramGLES*>(const_cast<GpuProgram*>(s.program));
        // Returns the fog mode really applied, which picks the set of uniform locations below.
        const int mode = program->ApplyES(*s.programParams, m_ProgramValues.empty() ? nullptr : m_ProgramValues.data(),
                                          m_Fog, GetDrawUniformBuffers());
        if (program->GetGLProgram(0) == 0)
            UseProgramGLES(0); // a program that failed to build draws nothing
        else
        {
            // Variant 0 matches the layout that came with the program. Another variant is a
            // separately linked GL program whose locations can differ, so it needs its own table.
            indices = mode == 0 ? &s.programParams->GetBuiltinIndices() : &GetFogVariantBuiltins(program->GetGLProgram(mode));
            OnDrawProgramChosen(*s.programParams);
        }
    }
    else
        indices = ApplyFixedFunctionProgram();
    // Null when the program failed to build. There is then no current program for the uniforms to
    // go to.
    if (indices != nullptr)
    {
        UploadPerObjectBuiltins(*indices);
        UploadTextureMatrices(*indices);
    }
    // Comes after the material values, so the per-object values win for this draw.
    ApplyPropertyBlock();
    FinishDrawPreparation();
}

// A 3-row parameter reads nine tightly packed floats and any other reads sixteen, so the caller
// must pass the matching layout.
void GfxDeviceGLES20::UploadBuiltinMatrix(const BuiltinShaderParamIndices::MatrixParamData& param, const float* values)
{
    if (param.rows == 3)
        glUniformMatrix3fv(param.gpuIndex, 1, GL_FALSE, values);
    else
        glUniformMatrix4fv(param.gpuIndex, 1, GL_FALSE, values);
}

// Builds a key from the device state and the fog mode, gets the program for it and applies the
// built-in values. The colours must be in the value table before Apply reads it. Returns null when
// the program did not link.
const BuiltinShaderParamIndices* GfxDeviceGLES20::ApplyFixedFunctionProgram()
{
    const DeviceStateGLES& s = m_State;
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    values.GetVector(m_BuiltinFFColor) = Vector4f(s.color.r, s.color.g, s.color.b, s.color.a);
    // At most eight units have an environment colour slot, whatever the number of units in use.
    for (int unit = 0; unit < std::min(s.unitsInUse, 8); ++unit)
    {
        const ColorRGBAf& color = s.units[unit].envColor;
        values.GetVector(m_BuiltinEnvColor0 + unit) = Vector4f(color.r, color.g, color.b, color.a);
    }
    FixedFunctionStateKey key;
    BuildFixedFunctionStateKeyGLES(s, m_Fog.mode, key);
    FixedFunctionProgramGLES* program = m_FFPrograms->GetProgram(key);
    if (program->GetGLProgram() == 0)
    {
        // A state whose program failed to link draws nothing rather than with the last program.
        UseProgramGLES(0);
        return nullptr;
    }
    program->Apply(values);
    OnDrawProgramChosen(program->GetParams());
    return &program->GetParams().GetBuiltinIndices();
}

// Fills the matrix slots that depend on the object. A negative gpuIndex means the program does not
// use that slot, which also saves the cost of computing it. BeforeDrawCall has to refresh
// worldView first.
void GfxDeviceGLES20::UploadPerObjectBuiltins(const BuiltinShaderParamIndices& indices)
{
    const DeviceStateGLES& s = m_State;
    const Matrix4x4f& mv = s.worldView;
    const float invScale = m_BuiltinParamValues.scale.w;
    // Normalization mode 1 removes a uniform scale with one factor: with scale.w at 0.5, axes of
    // length 2 come back to length 1.
    const bool uniformScale = s.normalization == 1;
    const BuiltinShaderParamIndices::MatrixParamData* mat = indices.mat;
    if (mat[0].gpuIndex >= 0)
    {
        Matrix4x4f mvp;
        MultiplyMatrices4x4(m_BuiltinParamValues.GetMatrix(m_MatProjection), mv, mvp);
        UploadBuiltinMatrix(mat[0], mvp.GetPtr());
    }
    if (mat[1].gpuIndex >= 0)
        UploadBuiltinMatrix(mat[1], mv.GetPtr());
    if (mat[2].gpuIndex >= 0)
        UploadBuiltinMatrix(mat[2], s.world.GetPtr());
    if (mat[3].gpuIndex >= 0)
    {
        // A copy, because the device's world matrix must keep its scale for later draws.
        Matrix4x4f world = s.world;
        if (uniformScale)
            ScaleUpper3x3(world, invScale);
        Matrix4x4f inverse;
        InvertMatrix3DAffine(world, inverse);
        UploadBuiltinMatrix(mat[3], inverse.GetPtr());
    }
    if (mat[4].gpuIndex >= 0)
    {
        const Matrix4x4f transposed = Transposed(mv);
        UploadBuiltinMatrix(mat[4], transposed.GetPtr());
    }
    if (mat[5].gpuIndex >= 0)
    {
        Matrix4x4f scaled = mv;
        if (uniformScale)
            ScaleUpper3x3(scaled, invScale);
        Matrix4x4f inverse;
        InvertMatrix3DAffine(scaled, inverse);
        // The inverse transpose keeps normals perpendicular to their surface, also under a
        // non-uniform scale.
        const Matrix4x4f transposed = Transposed(inverse);
        UploadBuiltinMatrix(mat[5], transposed.GetPtr());
    }
    if (mat[kPerDrawNormalMatrix].gpuIndex >= 0)
    {
        const float scale = uniformScale ? invScale : 1.0f;
        // Packs the upper 3x3 of the column-major 4x4 matrix. Elements 3 and 7 are skipped because
        // a 3x3 uniform has no fourth row.
        const float normal[9] = {mv[0] * scale, mv[1] * scale, mv[2] * scale, mv[4] * scale, mv[5] * scale,
                                 mv[6] * scale, mv[8] * scale, mv[9] * scale, mv[10] * scale};
        UploadBuiltinMatrix(mat[kPerDrawNormalMatrix], normal);
    }
    const BuiltinShaderParamIndices::VectorParamData& scaleParam = indices.vec[0];
    if (scaleParam.gpuIndex >= 0)
        UploadBuiltinVector(scaleParam, &m_BuiltinParamValues.scale.x);
}

void GfxDeviceGLES20::UploadBuiltinVector(const BuiltinShaderParamIndices::VectorParamData& param, const float* values)
{
    // For a block member gpuIndex is a byte offset and not a location, so passing it to glUniform
    // would write to some other uniform.
    if (param.cbID >= 0)
        return; // no uniform blocks on this device
    switch (param.dim)
    {
    case 1: glUniform1fv(param.gpuIndex, 1, values); break;
    case 2: glUniform2fv(param.gpuIndex, 1, values); break;
    case 3: glUniform3fv(param.gpuIndex, 1, values); break;
    default: glUniform4fv(param.gpuIndex, 1, values); break;
    }
}

// Uploads a matrix for each of the eight units the program has a slot for. A unit not in use gets
// the identity, so no matrix from an earlier draw remains in the program.
void GfxDeviceGLES20::UploadTextureMatrices(const BuiltinShaderParamIndices& indices)
{
    const DeviceStateGLES& s = m_State;
    for (int unit = 0; unit < 8; ++unit)
    {
        const BuiltinShaderParamIndices::MatrixParamData& param = indices.mat[kPerDrawTextureMatrix0 + unit];
        if (param.gpuIndex < 0)
            continue;
        const TextureUnitStateGLES& record = s.units[unit];
        Matrix4x4f matrix = Identity();
        if (unit < s.unitsInUse)
        {
            switch (record.texGen)
            {
            case 3:
                // The texture matrix is applied after world-view, so this mode takes its
                // coordinates from the position in eye space.
                MultiplyMatrices4x4(record.textureMatrix, s.worldView, matrix);
                break;
            case 4:
            case 5:
            {
                // These two modes use directions, so the translation is dropped and the object's
                // scale is divided out.
                matrix = s.worldView;
                matrix.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
                // Measures the first axis of the world matrix only, which is exact for a uniform
                // scale. An axis of length 2 gives the factor 0.5, and a zero length falls back to
                // 1 to avoid dividing by zero.
                const float length = std::sqrt(s.world[0] * s.world[0] + s.world[1] * s.world[1] + s.world[2] * s.world[2]);
                const float inverse = length > 0.0f ? 1.0f / length : 1.0f;
                ScaleUpper3x3(matrix, inverse);
                break;
            }
            case 0:
            case 1:
            case 2:
                if (!record.identityMatrix)
                    matrix = record.textureMatrix;
                break;
            default:
                // The identity set above is still uploaded after the error.
                ErrorString(FormatString("Unknown TexGen mode %d", record.texGen));
                break;
            }
        }
        UploadBuiltinMatrix(param, matrix.GetPtr());
    }
}

// Writes the queued per-object values over the material's values in the current program. Records
// that match no parameter, or whose values do not fit, are skipped without an error.
void GfxDeviceGLES20::ApplyPropertyBlock()
{
    const DeviceStateGLES& s = m_State;
    const GpuProgramParameters* layout = s.programParams;
    if (s.program != nullptr && layout != nullptr && !m_PropertyRecords.empty())
    {
        auto* program = static_cast<GlslGpuProgramGLES*>(const_cast<GpuProgram*>(s.program));
        // Falls back to variant 0 when the fog mode has no built program, so that the value cache
        // belongs to a program that exists.
        const int mode = m_Fog.mode > 0 && m_Fog.mode < GlslGpuProgramGLES::kFogModeCount &&
                                 program->GetGLProgram(m_Fog.mode) != 0
                             ? m_Fog.mode
                             : 0;
        UniformValueCacheGLES& cache = program->GetUniformCache(mode);
        layout->MakeReady();
        const GpuProgramParameters::ValueParameterArray& params = layout->GetValueParams();
        for (const GfxPropertyRecord& record : m_PropertyRecords)
        {
            // Type word: byte 0 the value type (1 floats, 4 matrix), byte 2 the texture dimension.
            const int type = record.type & 0xFF;
            const int dimension = (record.type >> 16) & 0xFF;
            // Going through uint32_t turns a negative offset into a very large one, which the test
            // below then rejects.
            const size_t offset = size_t(uint32_t(record.valueOffset));
            if (offset >= m_PropertyValues.size())
                continue;
            const uint32_t* words = m_PropertyValues.data() + offset;
            const size_t available = m_PropertyValues.size() - offset;
            if (dimension != 0)
            {
                // For a texture the first value word is the texture ID, and the parameter's index
                // is the unit it is bound to.
                const GpuProgramParameters::TextureParameter* texture = layout->FindTextureParam(record.nameID, dimension);
                if (texture != nullptr)
                    SetTexture(kShaderFragment, texture->index, texture->samplerIndex, TextureID(words[0]),
                               texture->dimension, std::numeric_limits<float>::infinity());
                continue;
            }
            int cbIndex = -1;
            const GpuProgramParameters::ValueParameter* param = layout->FindParam(record.nameID, &cbIndex);
            if (param == nullptr)
                continue;
            // The words are stored as integers. Copying them into floats keeps the bits and avoids
            // reading them through a pointer of the wrong type.
            float value[16];
            if (cbIndex != -1)
            {
                // A member of a uniform block: its bytes in the block's buffer (the next draw's material
                // values write over them again).
                UniformBufferSetGLES* buffers = GetDrawUniformBuffers();
                // Each shape checks the words left in the buffer first, so a record near its end
                // cannot read past it: a matrix needs 16, a vector its column count.
                const bool matrix = type == 4 && param->rows != 1 && available >= 16;
                const bool vector = type == 1 && param->rows == 1 && param->columns >= 1 && param->columns <= 4 &&
                                    available >= size_t(param->columns);
                if (buffers == nullptr || (!matrix && !vector))
                    continue;
                const int index = buffers->PrepareBlock(layout->GetConstantBuffers()[size_t(cbIndex)]);
                std::memcpy(value, words, sizeof(float) * (matrix ? 16 : size_t(param->columns)));
                if (index >= 0)
                    buffers->SetParamValue(index, *param, value);
                continue;
            }
            // Outside a block a matrix must have 4 rows and goes straight to GL, without the value
            // cache.
            if (type == 4 && param->rows == 4 && available >= 16)
            {
                std::memcpy(value, words, sizeof(value));
                glUniformMatrix4fv(param->index, 1, GL_FALSE, value);
            }
            else if (type == 1 && param->rows == 1 && param->columns >= 1 && param->columns <= 4 &&
                     available >= size_t(param->columns))
            {
                std::memcpy(value, words, sizeof(float) * size_t(param->columns));
                // Through the program's value cache, so that the material's value is uploaded again later.
                SetUniformCached(cache, int(param - params.data()), param->columns, param->type != kGlslValueFloat, value);
            }
        }
    }
    // The block is good for one draw. It is cleared even when no program could use it, so it
    // cannot leak into the next object.
    m_PropertyRecords.clear();
    m_PropertyValues.clear();
}

void GfxDeviceGLES20::AddDrawStats(int primitives, int vertices, uint64_t nanoseconds)
{
    m_Stats.AddDraw(primitives, vertices);
    m_Stats.furtherCounters[0] += nanoseconds;
}

// A negative argument leaves that binding alone, while 0 unbinds it. A recorded value of -1 means
// unknown and equals no valid request, so the next call always binds.
void GfxDeviceGLES20::BindBuffersGLES(int64_t arrayBuffer, int64_t elementBuffer)
{
    DeviceStateGLES& s = m_State;
    if (arrayBuffer >= 0 && arrayBuffer != s.arrayBuffer)
    {
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        s.arrayBuffer = arrayBuffer;
    }
    if (elementBuffer >= 0 && elementBuffer != s.elementBuffer)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(elementBuffer));
        s.elementBuffer = elementBuffer;
    }
}

// Meant for a buffer name that goes away. GL may hand out the same name again, and a stale record
// would then make BindBuffersGLES skip a bind that is needed.
void GfxDeviceGLES20::ForgetBufferBinding(GLuint name)
{
    ForgetVertexAttributeBufferGLES(name);
    if (m_State.arrayBuffer == int64_t(name))
        m_State.arrayBuffer = -1;
    if (m_State.elementBuffer == int64_t(name))
        m_State.elementBuffer = -1;
}

// ---- buffers

VBO* GfxDeviceGLES20::CreateVBO()
{
    VBO* vbo = new GLES2VBO(this);
    RegisterVBO(vbo);
    return vbo;
}

void GfxDeviceGLES20::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // Unregistered before it is deleted, so the register does not hold a dangling pointer.
    UnregisterVBO(vbo);
    delete vbo;
}

DynamicVBO& GfxDeviceGLES20::GetDynamicVBO()
{
    return GetDynamicGLES2VBO();
}

DynamicGLES2VBO& GfxDeviceGLES20::GetDynamicGLES2VBO()
{
    // Created at first use. The cast below relies on the object having been made here with this
    // type.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = std::make_unique<DynamicGLES2VBO>();
    return static_cast<DynamicGLES2VBO&>(*m_DynamicVBO);
}

// ---- immediate mode

void GfxDeviceGLES20::ImmediateBegin(GfxPrimitiveType type)
{
    m_ImmediateVertices.clear();
    // Relies on the order of the enum: the drawable types lie between triangles and lines.
    if (type < kPrimitiveTriangles || type > kPrimitiveLines)
    {
        // Line strips and points have no immediate draw: nothing is collected for them.
        ErrorString(FormatString("Immediate mode does not draw primitive type %d", int(type)));
        // Mode -1 makes ImmediateVertex report an error and lets ImmediateEnd discard without
        // drawing.
        m_ImmediateMode = -1;
        return;
    }
    m_ImmediateMode = type;
    // 2048 lies above the highest flush point of 2046, so the vector does not have to grow while
    // vertices are collected.
    if (m_ImmediateVertices.capacity() < 2048)
        m_ImmediateVertices.reserve(2048);
}

void GfxDeviceGLES20::ImmediateVertex(float x, float y, float z)
{
    if (m_ImmediateMode < 0)
    {
        ErrorString("ImmediateVertex called outside ImmediateBegin / ImmediateEnd");
        return;
    }
    const size_t count = m_ImmediateVertices.size();
    // The flush happens before the new vertex is added and only at a whole number of primitives,
    // so no triangle, quad or line is split between two draws.
    if (count > size_t(kImmediateFlushCount))
    {
        const bool complete = m_ImmediateMode == kPrimitiveTriangles ? count % 3 == 0 : count % 4 == 0;
        // Only a strip carries vertices over, because its next triangle shares two of them.
        if (complete)
            FlushImmediate(m_ImmediateMode == kPrimitiveTriangleStrip);
    }
    // Normal, colour and texture coordinates come from the template, so they keep their last
    // values for all following vertices until they are set again.
    ImmediateVertexGLES vertex = m_ImmediateTemplate;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    m_ImmediateVertices.push_back(vertex);
}

void GfxDeviceGLES20::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateTemplate.normal[0] = x;
    m_ImmediateTemplate.normal[1] = y;
    m_ImmediateTemplate.normal[2] = z;
}

void GfxDeviceGLES20::ImmediateColor(float r, float g, float b, float a)
{
    m_ImmediateTemplate.color[0] = PackColorComponent(r);
    m_ImmediateTemplate.color[1] = PackColorComponent(g);
    m_ImmediateTemplate.color[2] = PackColorComponent(b);
    m_ImmediateTemplate.color[3] = PackColorComponent(a);
}

// Sets the same coordinates for all units of the template, replacing what ImmediateTexCoord set
// for single ones.
void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
{
    for (float* uv : m_ImmediateTemplate.texCoords)
    {
        uv[0] = x;
        uv[1] = y;
        uv[2] = z;
    }
}

void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // A bad unit is reported and leaves the template as it was.
    if (unit < 0 || unit > 7)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_ImmediateTemplate.texCoords[unit][0] = x;
    m_ImmediateTemplate.texCoords[unit][1] = y;
    m_ImmediateTemplate.texCoords[unit][2] = z;
}

void GfxDeviceGLES20::ImmediateEnd()
{
    if (m_ImmediateMode < 0)
    {
        m_ImmediateVertices.clear();
        return;
    }
    // No tail is kept, as nothing follows the last vertex.
    FlushImmediate(false);
    m_ImmediateMode = -1;
}

// Draws the collected vertices and drops them. A strip cut for a flush goes on from its last two vertices,
// so no triangle across the cut is lost.
void GfxDeviceGLES20::FlushImmediate(bool keepStripTail)
{
    const size_t count = m_ImmediateVertices.size();
    if (count == 0)
        return;
    // Attribute arrays left on by an earlier mesh draw could otherwise be read with this draw's
    // vertex count.
    DisableVertexAttributesGLES();
    const uint32_t bytes = uint32_t(count * sizeof(ImmediateVertexGLES));
    DynamicGLES2VBO& dynamic = GetDynamicGLES2VBO();
    void* write = dynamic.BeginDynamicWrite(GL_ARRAY_BUFFER, bytes, false);
    // Without room to write, the vertices are dropped and nothing is drawn.
    if (write == nullptr)
    {
        m_ImmediateVertices.clear();
        return;
    }
    std::memcpy(write, m_ImmediateVertices.data(), bytes);
    const GLuint vertexBuffer = dynamic.CommitDynamicWrite(bytes, false);
    const int mode = m_ImmediateMode;
    // Built once and kept for later quad draws. Quad 0 becomes the triangles 1, 2, 0 and 2, 3, 0,
    // and quad 1 becomes 5, 6, 4 and 6, 7, 4. The highest index is 1023 * 4 + 3 = 4095, which fits
    // 16 bits.
    if (mode == kPrimitiveQuads && m_ImmediateQuadIndexBuffer == 0)
    {
        std::vector<uint16_t> indices(size_t(kImmediateQuads) * 6);
        for (int q = 0; q < kImmediateQuads; ++q)
        {
            uint16_t* out = &indices[size_t(q) * 6];
            const uint16_t base = uint16_t(q * 4);
            out[0] = uint16_t(base + 1);
            out[1] = uint16_t(base + 2);
            out[2] = base;
            out[3] = uint16_t(base + 2);
            out[4] = uint16_t(base + 3);
            out[5] = base;
        }
        glGenBuffers(1, &m_ImmediateQuadIndexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ImmediateQuadIndexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        // The bind above went around BindBuffersGLES, so its records no longer match GL.
        ForgetBufferBindings();
    }
    BindBuffersGLES(vertexBuffer, mode == kPrimitiveQuads ? m_ImmediateQuadIndexBuffer : 0);
    // With a buffer bound, GL takes the pointers as offsets from its start. Buffer name 0 means
    // the vertices are in client memory, so the real address is needed.
    const uint8_t* base = vertexBuffer == 0 ? static_cast<const uint8_t*>(write) : nullptr;
    const GLsizei stride = GLsizei(sizeof(ImmediateVertexGLES));
    const GLint attributeLimit = GetGraphicsCaps().maxAttributes;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(ImmediateVertexGLES, position));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(ImmediateVertexGLES, normal));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(ImmediateVertexGLES, color));
    // Bits 0 to 2 stand for position, colour and normal, which are enabled above. The loop adds a
    // bit for each texture coordinate.
    uint32_t enabled = 7;
    const int units = std::min(GetGraphicsCaps().maxTexUnits, 8);
    // Texture coordinates start at attribute 3 and stop at the device's limit. With 8 units and 8
    // attributes, five sets fit, in attributes 3 to 7.
    for (int i = 0; i < units && 3 + i < attributeLimit; ++i)
    {
        glEnableVertexAttribArray(GLuint(3 + i));
        glVertexAttribPointer(GLuint(3 + i), 3, GL_FLOAT, GL_FALSE, stride,
                              base + offsetof(ImmediateVertexGLES, texCoords) + 12 * size_t(i));
        enabled |= 1u << (3 + i);
    }
    SetMeshHasVertexColors(true);
    // Must precede BeforeDrawCall. Quads are announced as triangles, because that is what the
    // index buffer draws.
    SetDrawPrimitiveType(mode == kPrimitiveQuads ? kPrimitiveTriangles : mode);
    BeforeDrawCall(true);
    const GLsizei n = GLsizei(count);
    // Started after BeforeDrawCall, so the time covers the GL draw call and not its preparation.
    const uint64_t start = GetMonotonicNanoseconds();
    int primitives = 0;
    switch (mode)
    {
    case kPrimitiveTriangles:
        glDrawArrays(GL_TRIANGLES, 0, n);
        primitives = n / 3;
        break;
    case kPrimitiveTriangleStrip:
        glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
        primitives = std::max(n - 2, 0);
        break;
    case kPrimitiveLines:
        glDrawArrays(GL_LINES, 0, n);
        primitives = n / 2;
        break;
    case kPrimitiveQuads:
        // Four vertices give two triangles and six indices: with n = 8, (8 / 2) * 3 = 12.
        glDrawElements(GL_TRIANGLES, (n / 2) * 3, GL_UNSIGNED_SHORT, nullptr);
        primitives = n / 2;
        break;
    default:
        break;
    }
    AddDrawStats(primitives, int(count), GetMonotonicNanoseconds() - start);
    // Nothing of this draw stays bound or enabled. The next draw must not read through these
    // pointers, which may refer to client memory.
    BindBuffersGLES(0, 0);
    for (int attribute = 0; attribute < kMaxVertexAttributesGLES; ++attribute)
        if ((enabled & (1u << attribute)) != 0)
            glDisableVertexAttribArray(GLuint(attribute));
    ForgetVertexAttributesGLES();

    if (keepStripTail && count >= 2)
    {
        // A strip's triangle k alternates its winding with k. After an odd number of drawn triangles the
        // next one is a turned one: a degenerate triangle in front keeps the winding.
        const ImmediateVertexGLES a = m_ImmediateVertices[count - 2];
        const ImmediateVertexGLES b = m_ImmediateVertices[count - 1];
        m_ImmediateVertices.clear();
        m_ImmediateVertices.push_back(a);
        if (((count - 2) & 1u) != 0)
            m_ImmediateVertices.push_back(a);
        m_ImmediateVertices.push_back(b);
        return;
    }
    m_ImmediateVertices.clear();
}
