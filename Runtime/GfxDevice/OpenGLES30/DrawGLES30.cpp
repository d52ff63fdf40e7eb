// The ES 3.0 device between a draw request and the GL draw call: attribute layouts, built-in matrices in
// uniform blocks, the uniform buffers and immediate mode.

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VBOGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VertexLayoutGLES30.h"

namespace
{
// The input numbers skip 4, so an input is not simply location + 1: location 2 gives 3, location 3
// gives 5.
constexpr int kLocationInputs[kVertexLocationsGLES30] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12};
// Indexed by an attribute's format. The integer types start at 2, which the normalization test in
// ApplyVertexAttributeLayoutGLES30 relies on.
constexpr GLenum kFormatTypes[4] = {GL_FLOAT, GL_HALF_FLOAT, GL_UNSIGNED_BYTE, GL_BYTE};
constexpr size_t kImmediateFlushCount = 2043;
// From this size on, ImmediateEnd asks the pool for a vertex buffer. Its attribute offsets reach
// 28 + 12 * 8 = 124 bytes per vertex, so a batch of 17 vertices (at least 2108 bytes) is already
// past it.
constexpr uint32_t kImmediateBufferBytes = 2048;
// Must cover the largest quad batch ImmediateVertex lets build up, 2044 vertices or 511 quads. The
// highest index is 4 * 511 + 3 = 2047, which fits 16 bits.
constexpr int kImmediateQuads = 512;

// Bit i mirrors whether location i is enabled in GL. After arrays are switched by other means,
// ResetVertexAttributeCacheGLES30 has to run, or the next apply skips a needed enable or disable.
uint32_t g_EnabledAttributes = 0;

// The clamps come first because converting an out-of-range float to uint8_t is undefined. The
// product is truncated, not rounded: 0.5 gives 127.5 and is stored as 127.
uint8_t PackColorComponent(float value)
{
    if (value < 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8_t(value * 255.0f);
}
} // namespace

int GetVertexLocationInputGLES30(int location)
{
    return location >= 0 && location < kVertexLocationsGLES30 ? kLocationInputs[location] : -1;
}

void ApplyVertexAttributeLayoutGLES30(const VertexAttributeLayoutGLES30& layout)
{
    // Every enabled location is pointed on every apply: a remembered pointer could outlive its buffer
    // (GL detaches attributes from a deleted buffer, and the pool deletes and makes buffers on its own).
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Matches the bind of 0 just above, so attributes in client memory (buffer name 0) need no
    // bind until a real buffer has come between.
    GLuint lastBound = 0;
    for (int i = 0; i < kVertexLocationsGLES30; ++i)
    {
        const uint32_t bit = 1u << i;
        if ((layout.enabledMask & bit) == 0)
        {
            if ((g_EnabledAttributes & bit) != 0)
                glDisableVertexAttribArray(GLuint(i));
            continue;
        }
        if ((g_EnabledAttributes & bit) == 0)
            glEnableVertexAttribArray(GLuint(i));
        if (layout.buffers[i] != lastBound)
        {
            // glVertexAttribPointer captures the buffer bound at the time of the call, so the bind
            // has to precede it.
            glBindBuffer(GL_ARRAY_BUFFER, layout.buffers[i]);
            lastBound = layout.buffers[i];
        }
        const VertexAttributeLayoutGLES30::Attribute& a = layout.attributes[i];
        // An unknown format falls back to floats, which also keeps the table index in range.
        const uint8_t format = a.format < 4 ? a.format : 0;
        // A colour byte of 255 reaches the shader as 1.0. Location 0 is the exception: its
        // integers keep their plain values, 255 as 255.0.
        const bool normalized = format >= 2 && i != 0;
        // With a buffer bound the pointer is a byte offset into it; with buffer 0 it is an address
        // in client memory that must stay valid until the draw.
        glVertexAttribPointer(GLuint(i), a.dimension, kFormatTypes[format], normalized ? GL_TRUE : GL_FALSE,
                              a.stride, reinterpret_cast<const void*>(uintptr_t(a.pointer)));
    }
    g_EnabledAttributes = layout.enabledMask;
}

void ResetVertexAttributeCacheGLES30()
{
    // The mask has 32 bits, and GL rejects locations at or above its attribute limit.
    const int limit = std::min(GetGraphicsCaps().maxAttributes, 32);
    for (int i = 0; i < limit; ++i)
        glDisableVertexAttribArray(GLuint(i));
    g_EnabledAttributes = 0;
}

uint32_t GetEnabledVertexAttributesGLES30()
{
    return g_EnabledAttributes;
}

// ---- built-in matrices and uniform blocks

// One built-in matrix: a plain uniform, or its bytes in the device's buffer of the block that holds it.
// A 3x3 matrix in a block is laid out as three 16-byte columns.
void SetBuiltinMatrixParamGLES30(const BuiltinShaderParamIndices::MatrixParamData& param,
                                 const GpuProgramParameters* params, const float* matrix,
                                 UniformBufferSetGLES& buffers)
{
    if (param.gpuIndex < 0)
        return;
    if (param.cbID < 0)
    {
        if (param.rows == 3)
            glUniformMatrix3fv(param.gpuIndex, 1, GL_FALSE, matrix);
        else
            glUniformMatrix4fv(param.gpuIndex, 1, GL_FALSE, matrix);
        return;
    }
    // The block list is known only between OnDrawProgramChosen and FinishDrawPreparation; outside
    // that span a block value is dropped.
    if (params == nullptr)
        return;
    for (const GpuProgramParameters::ConstantBuffer& block : params->GetConstantBuffers())
    {
        if (block.bindIndex != param.cbID)
            continue;
        const int index = buffers.FindBuffer(block.nameID, block.bindIndex, block.size);
        if (index < 0)
            return;
        // The source is 9 packed floats, while the block pads each column to 16 bytes. Column 2 is
        // read from float 6 and written at gpuIndex + 32, and its 4 padding bytes are left alone.
        if (param.rows == 3)
            for (int column = 0; column < 3; ++column)
                buffers.SetValue(index, param.gpuIndex + 16 * column, matrix + 3 * column, 12);
        else
            buffers.SetValue(index, param.gpuIndex, matrix, 64);
        return;
    }
}

void GfxDeviceGLES30::SetConstantBufferInfo(int id, int size)
{
    m_UniformBuffers.CreateBuffer(id, size);
}

void GfxDeviceGLES30::UploadBuiltinMatrix(const BuiltinShaderParamIndices::MatrixParamData& param,
                                          const float* values)
{
    SetBuiltinMatrixParamGLES30(param, m_DrawParams, values, m_UniformBuffers);
}

void GfxDeviceGLES30::UploadBuiltinVector(const BuiltinShaderParamIndices::VectorParamData& param,
                                          const float* values)
{
    if (param.cbID < 0)
    {
        GfxDeviceGLES20::UploadBuiltinVector(param, values);
        return;
    }
    if (m_DrawParams == nullptr)
        return;
    for (const GpuProgramParameters::ConstantBuffer& block : m_DrawParams->GetConstantBuffers())
        if (block.bindIndex == param.cbID)
        {
            const int index = m_UniformBuffers.FindBuffer(block.nameID, block.bindIndex, block.size);
            // Keeps the copy between 4 and 16 bytes; a dim of 3 writes 12.
            const int dim = param.dim < 1 ? 1 : param.dim > 4 ? 4 : param.dim;
            if (index >= 0)
                m_UniformBuffers.SetValue(index, param.gpuIndex, values, 4 * dim);
            return;
        }
}

// Starts the uniform work of a draw: matrices and vectors set after it find their blocks through
// m_DrawParams until FinishDrawPreparation ends the span. The parameters are kept by address, so
// they have to live that long.
void GfxDeviceGLES30::OnDrawProgramChosen(const GpuProgramParameters& params)
{
    m_DrawParams = &params;
    // Only the blocks of this program are bound for the draw.
    m_UniformBuffers.ResetBindings();
    for (const GpuProgramParameters::ConstantBuffer& block : params.GetConstantBuffers())
        if (m_UniformBuffers.FindBuffer(block.nameID, block.bindIndex, block.size) < 0)
        {
            // CreateBuffer takes no bind index, so the lookup is repeated to pair the new buffer
            // with the index of this block.
            m_UniformBuffers.CreateBuffer(block.nameID, block.size);
            m_UniformBuffers.FindBuffer(block.nameID, block.bindIndex, block.size);
        }
}

void GfxDeviceGLES30::FinishDrawPreparation()
{
    m_UniformBuffers.UploadAndBind();
    m_DrawParams = nullptr;
}

// ---- buffers

VBO* GfxDeviceGLES30::CreateVBO()
{
    VBO* vbo = new GLES3VBO(this);
    RegisterVBO(vbo);
    return vbo;
}

DynamicVBO& GfxDeviceGLES30::GetDynamicVBO()
{
    return GetDynamicGLES3VBO();
}

DynamicGLES3VBO& GfxDeviceGLES30::GetDynamicGLES3VBO()
{
    if (m_DynamicVBO3 == nullptr)
        m_DynamicVBO3 = std::make_unique<DynamicGLES3VBO>(this);
    return *m_DynamicVBO3;
}

// ---- immediate mode

void GfxDeviceGLES30::ImmediateBegin(GfxPrimitiveType type)
{
    // Vertices of a batch that was not ended are dropped. m_ImmediateVertex is not touched, so the
    // last normal, colour and texture coordinates carry over.
    m_ImmediateMode = int(type);
    m_Immediate.clear();
}

void GfxDeviceGLES30::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_Immediate.size();
    // The flush runs before the new vertex is added. For triangle and quad lists it waits for a
    // whole primitive, so none is cut in two: triangles flush at 2046 vertices (682 triangles),
    // quads at 2044.
    if (count > kImmediateFlushCount &&
        ((m_ImmediateMode == 0 && count % 3 == 0) || (m_ImmediateMode != 0 && count % 4 == 0)))
    {
        const int mode = m_ImmediateMode;
        ImmediateEnd();
        ImmediateBegin(GfxPrimitiveType(mode));
    }
    m_ImmediateVertex.position[0] = x;
    m_ImmediateVertex.position[1] = y;
    m_ImmediateVertex.position[2] = z;
    m_Immediate.push_back(m_ImmediateVertex);
}

void GfxDeviceGLES30::ImmediateNormal(float x, float y, float z)
{
    m_ImmediateVertex.normal[0] = x;
    m_ImmediateVertex.normal[1] = y;
    m_ImmediateVertex.normal[2] = z;
}

void GfxDeviceGLES30::ImmediateColor(float r, float g, float b, float a)
{
    m_ImmediateVertex.color[0] = PackColorComponent(r);
    m_ImmediateVertex.color[1] = PackColorComponent(g);
    m_ImmediateVertex.color[2] = PackColorComponent(b);
    m_ImmediateVertex.color[3] = PackColorComponent(a);
}

void GfxDeviceGLES30::ImmediateTexCoordAll(float x, float y, float z)
{
    const int count = std::clamp(GetGraphicsCaps().maxTexCoords, 0, 32);
    for (int unit = 0; unit < count; ++unit)
    {
        m_ImmediateVertex.texCoords[unit][0] = x;
        m_ImmediateVertex.texCoords[unit][1] = y;
        m_ImmediateVertex.texCoords[unit][2] = z;
    }
}

void GfxDeviceGLES30::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit > 7)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_ImmediateVertex.texCoords[unit][0] = x;
    m_ImmediateVertex.texCoords[unit][1] = y;
    m_ImmediateVertex.texCoords[unit][2] = z;
}

void GfxDeviceGLES30::ImmediateEnd()
{
    if (m_Immediate.empty())
        return;
    const int n = int(m_Immediate.size());
    const uint32_t bytes = uint32_t(m_Immediate.size() * sizeof(ImmediateVertexGLES30));
    DataBufferGLES30* vertexBuffer = nullptr;
    uint64_t base = 0;
    if (bytes >= kImmediateBufferBytes)
        vertexBuffer = GetBufferManagerGLES30().AcquireBuffer(int64_t(bytes), kDataBufferVertexDynamic);
    // Small batches, and batches the pool refused (reported there), are drawn from client memory.
    if (vertexBuffer != nullptr)
        vertexBuffer->Upload(0, int32_t(bytes), m_Immediate.data());
    else
        base = uint64_t(uintptr_t(m_Immediate.data()));

    // The index list is the same for every quad batch, so it is built once and kept. If the pool
    // refuses it, the pointer stays null and the next quad batch tries again.
    if (m_ImmediateMode == 2 && m_ImmediateQuadIndices == nullptr)
    {
        uint16_t indices[kImmediateQuads * 6];
        for (int k = 0; k < kImmediateQuads; ++k)
        {
            uint16_t* out = indices + 6 * k;
            const uint16_t b = uint16_t(4 * k);
            // The two triangles share the edge between corners 0 and 2. Quad 1 has b = 4 and gives
            // 5, 6, 4 and 6, 7, 4.
            out[0] = uint16_t(b + 1);
            out[1] = uint16_t(b + 2);
            out[2] = b;
            out[3] = uint16_t(b + 2);
            out[4] = uint16_t(b + 3);
            out[5] = b;
        }
        m_ImmediateQuadIndices =
            GetBufferManagerGLES30().AcquireBuffer(int64_t(sizeof(indices)), kDataBufferIndexStatic);
        if (m_ImmediateQuadIndices != nullptr)
            m_ImmediateQuadIndices->AllocateWithData(int32_t(sizeof(indices)), indices);
    }

    VertexAttributeLayoutGLES30 layout;
    // Locations 0 to 2 are on without a check; texture coordinates follow as far as the device has
    // attributes. With 16 attributes the mask is 0x7FF, with 8 it is 0xFF.
    layout.enabledMask = 7;
    const int attributeLimit = GetGraphicsCaps().maxAttributes;
    for (int i = 3; i < kVertexLocationsGLES30 && i < attributeLimit; ++i)
        layout.enabledMask |= 1u << i;
    const GLuint name = vertexBuffer != nullptr ? vertexBuffer->GetName() : 0;
    // base is 0 for a pool buffer, which leaves a plain offset, and the address of the vertex
    // array for a client-memory draw.
    const auto set = [&](int location, uint64_t offset, uint8_t format, uint8_t dimension) {
        layout.buffers[location] = name;
        layout.attributes[location].pointer = base + offset;
        layout.attributes[location].format = format;
        layout.attributes[location].dimension = dimension;
        layout.attributes[location].stride = uint16_t(sizeof(ImmediateVertexGLES30));
    };
    set(0, 0, 0, 3);
    set(1, 24, 2, 4);
    set(2, 12, 0, 3);
    for (int k = 0; k < 8; ++k)
        set(3 + k, 28 + 12 * uint64_t(k), 0, 3);

    SetMeshHasVertexColors(true);
    // Quads are announced as triangles (0) because they are drawn as indexed triangles.
    SetDrawPrimitiveType(m_ImmediateMode == 2 ? 0 : m_ImmediateMode);
    BeforeDrawCall(true);
    ApplyVertexAttributeLayoutGLES30(layout);

    // Stays -1 when nothing is drawn, which keeps the batch out of the statistics.
    int primitives = -1;
    switch (m_ImmediateMode)
    {
    case 0:
        glDrawArrays(GL_TRIANGLES, 0, n);
        primitives = n / 3;
        break;
    case 1:
        glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
        primitives = n - 2;
        break;
    case 2:
        if (m_ImmediateQuadIndices == nullptr)
            break; // its quad index list was refused by the pool (reported there)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ImmediateQuadIndices->GetName());
        // Four vertices become six indices, so 8 vertices draw 12. The null pointer means offset 0
        // in the bound index buffer.
        glDrawElements(GL_TRIANGLES, (n / 4) * 6, GL_UNSIGNED_SHORT, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        m_ImmediateQuadIndices->RecordRender();
        primitives = n / 2;
        break;
    case 3:
        glDrawArrays(GL_LINES, 0, n);
        primitives = n / 2;
        break;
    default:
        break;
    }
    if (primitives >= 0)
        m_Stats.AddDraw(primitives, n);
    // The element binding cache of the shared state is out of date after direct binds.
    ForgetBufferBindings();
    if (vertexBuffer != nullptr)
    {
        vertexBuffer->RecordRender();
        vertexBuffer->Release();
    }
    // Cleared only after the draw, since a client-memory batch is read out of this vector by the
    // GL call.
    m_Immediate.clear();
}
