#pragma once

// The ES 3.0 device's uniform buffers: one GL buffer per distinct (block name, block size) pair that any
// program declares, with a zeroed CPU copy the parameter upload writes into. Before a draw the dirty copies
// are uploaded whole and every buffer the current program uses is bound at the binding point that program
// gave its block. GL context thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

class UniformBufferSetGLES
{
public:
    // Binding points whose bound buffer is remembered; higher ones are bound on every upload.
    static constexpr int kRecordedBindings = 16;

    UniformBufferSetGLES() = default;
    ~UniformBufferSetGLES();
    UniformBufferSetGLES(const UniformBufferSetGLES&) = delete;
    UniformBufferSetGLES& operator=(const UniformBufferSetGLES&) = delete;

    // A buffer for the block unless the pair has one already. A size below 1 is refused.
    void CreateBuffer(int nameID, int size);
    // The buffer's index or -1; a binding point of 0 or more becomes the buffer's binding.
    int FindBuffer(int nameID, int bindingPoint, int size);
    // Writes length bytes at offset into the copy; marks it dirty only when the bytes change. A range
    // outside the block is refused with an error.
    void SetValue(int index, int offset, const void* data, int length);
    // Writes one reflected block member (its index is the byte offset) from value: a vector of
    // param.columns components (integer kinds converted toward zero, bools as 0 or 1, 32 bits each), or a
    // matrix given as 16 floats, column-major, stored as param.rows columns 16 bytes apart (the column
    // stride of the block layouts GLSL ES gives our programs).
    void SetParamValue(int index, const GpuProgramParameters::ValueParameter& param, const float* value);
    // Finds the block's buffer (made first when the program's block is new to the set) and records the
    // block's binding point; -1 when no buffer can be had.
    int PrepareBlock(const GpuProgramParameters::ConstantBuffer& block);
    // Every buffer loses its binding (before the next program's blocks are looked up).
    void ResetBindings();
    void UploadAndBind();
    // Binding points were changed outside the set: every buffer is bound again by the next upload.
    void ForgetBoundBuffers();
    // Frees everything (device destruction or a lost context; names are deleted when live is set).
    void Clear(bool live = true);

    size_t GetBufferCount() const { return m_Entries.size(); }
    GLuint GetBufferName(int index) const { return m_Entries[size_t(index)].name; }
    int GetBinding(int index) const { return m_Entries[size_t(index)].binding; }
    bool IsDirty(int index) const { return m_Entries[size_t(index)].dirty; }

private:
    struct Key
    {
        int nameID;
        int size;
    };
    struct Entry
    {
        uint8_t* copy;
        GLuint name;
        int binding;
        bool dirty;
    };
    std::vector<Key> m_Keys;
    std::vector<Entry> m_Entries;
    GLuint m_Bound[kRecordedBindings] = {};
};
