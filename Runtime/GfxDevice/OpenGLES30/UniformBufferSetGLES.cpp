/*
 * Keeps a CPU copy and a GL uniform buffer for each pair of block name and size. PrepareBlock
 * finds or makes the buffer and records its binding point, SetValue and SetParamValue change the
 * copy, and UploadAndBind sends changed copies and binds the buffers. m_Entries and m_Keys run in
 * parallel, so one index addresses both, and they must grow and be cleared together. m_Bound
 * remembers what was last bound at the lower binding points, which spares repeated bind calls.
 */
#include "Runtime/GfxDevice/OpenGLES30/UniformBufferSetGLES.h"

#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"
#include "Runtime/GfxDevice/OpenGLES/GlslUniformsGLES.h"

namespace
{
// Uniform buffers are tracked under their GL name with the top four bits 1011.
uint64_t TrackingKey(GLuint name)
{
    return (uint64_t(name) & 0x0FFFFFFFu) | 0xB0000000u;
}

void BindBase(GLuint binding, GLuint name)
{
    if (g_GLESEntryPoints != nullptr && g_GLESEntryPoints->bindBufferBase != nullptr)
        g_GLESEntryPoints->bindBufferBase(GL_UNIFORM_BUFFER, binding, name);
    else
        glBindBufferBase(GL_UNIFORM_BUFFER, binding, name);
}
} // namespace

UniformBufferSetGLES::~UniformBufferSetGLES()
{
    // Frees the CPU copies without GL calls. The buffers themselves are deleted only by
    // Clear(true), which needs the context.
    Clear(false);
}

void UniformBufferSetGLES::CreateBuffer(int nameID, int size)
{
    if (size <= 0)
    {
        ErrorString(FormatString("Uniform block %d of %d bytes: no buffer made", nameID, size));
        return;
    }
    // A repeated request changes nothing, while the same name with another size gets a buffer of
    // its own.
    for (const Key& key : m_Keys)
        if (key.nameID == nameID && key.size == size)
            return;
    uint8_t* copy = new uint8_t[size_t(size)];
    std::memset(copy, 0, size_t(size));
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_UNIFORM_BUFFER, name);
    glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
    RegisterTrackedAllocation(TrackingKey(name), size_t(size), this, __FILE__, __LINE__);
    // Starts dirty because the storage was allocated without contents; the first UploadAndBind
    // fills it with the zeroed copy.
    m_Entries.push_back(Entry{copy, name, -1, true});
    m_Keys.push_back(Key{nameID, size});
}

int UniformBufferSetGLES::FindBuffer(int nameID, int bindingPoint, int size)
{
    for (size_t i = 0; i < m_Keys.size(); ++i)
    {
        if (m_Keys[i].nameID != nameID || m_Keys[i].size != size)
            continue;
        // A negative binding point leaves the recorded one as it is, so a plain lookup does not
        // disturb it.
        if (bindingPoint >= 0)
            m_Entries[i].binding = bindingPoint;
        return int(i);
    }
    return -1;
}

void UniformBufferSetGLES::SetValue(int index, int offset, const void* data, int length)
{
    if (index < 0 || size_t(index) >= m_Entries.size() || data == nullptr)
        return;
    const int size = m_Keys[size_t(index)].size;
    // The sum is made in 64 bits, so a large offset and length cannot wrap round and pass the
    // check.
    if (offset < 0 || length < 0 || int64_t(offset) + int64_t(length) > int64_t(size))
    {
        ErrorString(FormatString("Uniform value of %d bytes at %d does not fit its block of %d bytes", length,
                                 offset, size));
        return;
    }
    Entry& entry = m_Entries[size_t(index)];
    uint8_t* target = entry.copy + offset;
    // An unchanged value does not mark the block dirty, which saves an upload.
    if (std::memcmp(target, data, size_t(length)) == 0)
        return;
    std::memcpy(target, data, size_t(length));
    entry.dirty = true;
}

void UniformBufferSetGLES::SetParamValue(int index, const GpuProgramParameters::ValueParameter& param,
                                         const float* value)
{
    if (param.rows == 1)
    {
        const int components = param.columns < 1 ? 1 : param.columns > 4 ? 4 : param.columns;
        if (param.type == kGlslValueFloat)
        {
            SetValue(index, param.index, value, 4 * components);
            return;
        }
        int32_t integers[4] = {};
        // Values arrive as floats, but integer and bool members need integer bits in the block; a
        // bool becomes exactly 0 or 1.
        for (int c = 0; c < components; ++c)
            integers[c] = param.type == kGlslValueBool ? (value[c] != 0.0f ? 1 : 0) : ToIntegerGLES(value[c]);
        SetValue(index, param.index, integers, 4 * components);
        return;
    }
    const int columns = param.rows == 3 ? 3 : 4;
    if (columns == 4)
    {
        SetValue(index, param.index, value, 64);
        return;
    }
    // Columns lie 16 bytes apart and only 12 bytes of each are written. Column 2 goes to
    // param.index + 32 from value[8] to value[10], and the fourth float is left untouched.
    for (int column = 0; column < columns; ++column)
        SetValue(index, param.index + 16 * column, value + 4 * column, 12);
}

int UniformBufferSetGLES::PrepareBlock(const GpuProgramParameters::ConstantBuffer& block)
{
    int index = FindBuffer(block.nameID, block.bindIndex, block.size);
    if (index < 0)
    {
        CreateBuffer(block.nameID, block.size);
        // Looks again to get the new index and record the binding. It stays -1 if the size was
        // refused, and SetValue ignores that index.
        index = FindBuffer(block.nameID, block.bindIndex, block.size);
    }
    return index;
}

void UniformBufferSetGLES::ResetBindings()
{
    for (Entry& entry : m_Entries)
        entry.binding = -1;
}

void UniformBufferSetGLES::UploadAndBind()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.dirty)
        {
            glBindBuffer(GL_UNIFORM_BUFFER, entry.name);
            glBufferData(GL_UNIFORM_BUFFER, m_Keys[i].size, entry.copy, GL_DYNAMIC_DRAW);
        }
        if (entry.binding >= 0)
        {
            // Points beyond the recorded range have no entry in m_Bound, so they are bound on
            // every call.
            if (entry.binding >= kRecordedBindings)
                BindBase(GLuint(entry.binding), entry.name);
            else if (m_Bound[entry.binding] != entry.name)
            {
                BindBase(GLuint(entry.binding), entry.name);
                m_Bound[entry.binding] = entry.name;
            }
        }
        entry.dirty = false;
    }
}

void UniformBufferSetGLES::ForgetBoundBuffers()
{
    // Needed after other code binds uniform buffers directly, as SkinOnGPU does at point 0.
    // Otherwise UploadAndBind would take its old record as current and skip a bind it needs. Zero
    // matches no buffer made here.
    std::memset(m_Bound, 0, sizeof(m_Bound));
}

void UniformBufferSetGLES::Clear(bool live)
{
    // GL may hand out a deleted name again, so an old record could wrongly match a new buffer.
    std::memset(m_Bound, 0, sizeof(m_Bound));
    for (Entry& entry : m_Entries)
    {
        delete[] entry.copy;
        if (entry.name != 0)
        {
            UnregisterTrackedAllocation(TrackingKey(entry.name), __FILE__, __LINE__);
            if (live)
                glDeleteBuffers(1, &entry.name);
        }
    }
    m_Entries.clear();
    m_Keys.clear();
}
