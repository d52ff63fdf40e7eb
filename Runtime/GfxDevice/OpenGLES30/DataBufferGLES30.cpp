/*
 * Wraps GL buffer objects in records stamped with frame numbers and recycles them through a pool,
 * so that storage the GPU may still read is not handed out again. A buffer goes from acquire to
 * its user, who fills it and records each draw, and on release to the in-flight list or straight
 * to a free list. The manager's frame counter drives all of this: buffers compare their last
 * render stamp with it, and advancing it frees, and at intervals prunes, the waiting ones. The
 * pool owns only what is in its lists; a buffer that is handed out belongs to its user until
 * released.
 */
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
constexpr uint64_t kTrackingTag = 0xC0000000u;

struct BindingRow
{
    GLenum target;
    GLenum usage;
};
// Indexed by DataBufferBinding, so the rows must keep the order of that enum.
constexpr BindingRow kBindings[kDataBufferBindingCount] = {
    {GL_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_STATIC_COPY},
    {GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
    {GL_ELEMENT_ARRAY_BUFFER, GL_DYNAMIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_STATIC_DRAW},
    {GL_UNIFORM_BUFFER, GL_DYNAMIC_DRAW},
};

uint64_t TrackingKey(GLuint name)
{
    return uint64_t(name) | kTrackingTag;
}

bool ValidBinding(int32_t binding)
{
    return binding >= 0 && binding < kDataBufferBindingCount;
}

// Updates by mapping (the transform-feedback flag that is set except on Adreno).
bool UpdateByMapping()
{
    return GetGraphicsCaps().transformFeedbackFlags[1];
}
} // namespace

// The size is only recorded here; the first Upload or Map creates storage of that size if nothing
// allocated it earlier.
DataBufferGLES30::DataBufferGLES30(BufferManagerGLES30* manager, int32_t size, int32_t binding)
    : m_Manager(manager), m_Size(size), m_Binding(binding)
{
    if (ValidBinding(binding))
    {
        m_Target = kBindings[binding].target;
        m_Usage = kBindings[binding].usage;
    }
    else
    {
        PrintfConsole("ERROR: Invalid DataBufferGLES30 binding: %d", binding);
        PrintfConsole("ERROR: Invalid DataBufferGLES30 usage: %d", binding);
        m_Target = GL_COPY_WRITE_BUFFER;
        m_Usage = GL_DYNAMIC_DRAW;
    }
    glGenBuffers(1, &m_Name);
    if (m_Manager != nullptr)
        m_Manager->NoteCreated();
}

DataBufferGLES30::~DataBufferGLES30()
{
    if (m_Name == 0)
        return;
    UnregisterTrackedAllocation(TrackingKey(m_Name), __FILE__, __LINE__);
    glDeleteBuffers(1, &m_Name);
}

void DataBufferGLES30::ForgetName()
{
    if (m_Name != 0)
        UnregisterTrackedAllocation(TrackingKey(m_Name), __FILE__, __LINE__);
    m_Name = 0;
}

// Unsigned subtraction survives the counter wrapping: a draw stamped 0xFFFFFFFF seen from frame 0
// is 1 frame old and still in use.
bool DataBufferGLES30::IsInUse() const
{
    return uint32_t(m_Manager->GetFrameCounter() - m_LastRenderFrame) < 2u;
}

void DataBufferGLES30::Release()
{
    m_Manager->ReleaseBuffer(this);
}

// Leaves the target with no buffer bound, as the other methods that bind here do, so a caller
// relying on its own binding must bind again.
void DataBufferGLES30::AllocateWithData(int32_t size, const void* data)
{
    size = std::max(size, 0);
    glBindBuffer(m_Target, m_Name);
    glBufferData(m_Target, GLsizeiptr(size), data, m_Usage);
    glBindBuffer(m_Target, 0);
    RecordAllocation(size);
}

// Growing replaces the storage, so the old content is lost and must be written again.
void DataBufferGLES30::EnsureAllocated(int32_t size)
{
    if (!m_Allocated || m_Size < size)
        Allocate(size);
}

void DataBufferGLES30::RecordAllocation(int32_t size)
{
    m_Size = size;
    m_AllocationFrame = m_Manager->GetFrameCounter();
    m_Allocated = true;
    // A name can be allocated repeatedly, so its old entry goes first and the new size replaces
    // it.
    UnregisterTrackedAllocation(TrackingKey(m_Name), __FILE__, __LINE__);
    RegisterTrackedAllocation(TrackingKey(m_Name), size_t(size), this, __FILE__, __LINE__);
}

void DataBufferGLES30::Upload(int32_t offset, int32_t size, const void* data)
{
    if (!m_Allocated)
    {
        // A first write covering the whole buffer creates and fills the storage in one call; a
        // partial one needs the storage made first.
        if (offset == 0 && size == m_Size)
        {
            AllocateWithData(size, data);
            return;
        }
        Allocate(m_Size);
    }
    // The sum is taken in 64 bits, since an offset near INT32_MAX plus the size would overflow 32.
    if (offset < 0 || size < 0 || int64_t(offset) + int64_t(size) > int64_t(m_Size) || data == nullptr)
    {
        ErrorString(FormatString("Buffer upload of %d bytes at %d does not fit a buffer of %d bytes", size,
                                 offset, m_Size));
        return;
    }
    glBindBuffer(m_Target, m_Name);
    bool written = false;
    // GL rejects a mapping of length 0, so empty writes take the glBufferSubData path, as does a
    // mapping that returned null.
    if (UpdateByMapping() && size > 0)
    {
        void* mapped = glMapBufferRange(m_Target, offset, size,
                                        GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (mapped != nullptr)
        {
            std::memcpy(mapped, data, size_t(size));
            glUnmapBuffer(m_Target);
            written = true;
        }
    }
    if (!written)
        glBufferSubData(m_Target, offset, size, data);
    glBindBuffer(m_Target, 0);
    m_LastUpdateFrame = m_Manager->GetFrameCounter();
}

void DataBufferGLES30::RecordUpdate()
{
    m_LastUpdateFrame = m_Manager->GetFrameCounter();
}

void* DataBufferGLES30::Map(int32_t offset, int32_t size, GLbitfield access)
{
    if (!m_Allocated)
        Allocate(m_Size);
    if (offset < 0 || size <= 0 || int64_t(offset) + int64_t(size) > int64_t(m_Size))
        return nullptr;
    glBindBuffer(m_Target, m_Name);
    void* pointer = glMapBufferRange(m_Target, offset, size, access);
    // The mapping belongs to the buffer object and outlasts the binding; flushing and unmapping
    // bind the buffer again to reach it.
    glBindBuffer(m_Target, 0);
    return pointer;
}

// GL counts this offset from the start of the mapped range, not of the buffer, and requires a
// mapping made with GL_MAP_FLUSH_EXPLICIT_BIT.
void DataBufferGLES30::FlushMappedRange(int32_t offset, int32_t size)
{
    glBindBuffer(m_Target, m_Name);
    glFlushMappedBufferRange(m_Target, offset, size);
    glBindBuffer(m_Target, 0);
}

void DataBufferGLES30::Unmap()
{
    glBindBuffer(m_Target, m_Name);
    glUnmapBuffer(m_Target);
    glBindBuffer(m_Target, 0);
    m_LastUpdateFrame = m_Manager->GetFrameCounter();
}

// Must be called for each draw from the buffer: without a fresh stamp, Release could offer it for
// reuse while the GPU still reads it.
void DataBufferGLES30::RecordRender()
{
    m_LastRenderFrame = m_Manager->GetFrameCounter();
}

BufferManagerGLES30::~BufferManagerGLES30()
{
    for (DataBufferGLES30* buffer : m_InFlight)
        delete buffer;
    for (auto& list : m_Free)
        for (auto& entry : list)
            delete entry.second;
}

DataBufferGLES30* BufferManagerGLES30::AcquireBuffer(int64_t request, int32_t binding)
{
    if (request > int64_t(m_MaxBufferSize))
    {
        ErrorString(
            FormatString("Buffer request of %lld bytes is above the device limit of %d bytes: refused",
                         static_cast<long long>(request), m_MaxBufferSize));
        return nullptr;
    }
    // Clamping comes before narrowing: -4294967295 would otherwise turn into 1 and pass the check
    // below. The upper end is already bounded by the limit.
    int32_t size = int32_t(std::max<int64_t>(request, INT32_MIN));
    if (size < 0)
    {
        ErrorString(FormatString("Buffer request of %lld bytes: none is smaller than 0",
                                 static_cast<long long>(request)));
        size = 0;
    }
    ++m_Acquired;
    if (ValidBinding(binding))
    {
        std::multimap<int32_t, DataBufferGLES30*>& list = m_Free[binding];
        auto found = list.lower_bound(size);
        // The smallest sufficient buffer is taken if it is below twice the request: 1000 accepts
        // 1000 to 1999. A request of 0 matches nothing and gets a new buffer. A reused one keeps
        // its size and old content.
        if (found != list.end() && int64_t(found->first) < 2 * int64_t(size))
        {
            DataBufferGLES30* buffer = found->second;
            list.erase(found);
            return buffer;
        }
    }
    return new DataBufferGLES30(this, size, binding);
}

void BufferManagerGLES30::ReleaseBuffer(DataBufferGLES30* buffer)
{
    if (buffer == nullptr)
        return;
    const int32_t binding = buffer->GetBinding();
    if (buffer->IsInUse())
        m_InFlight.push_back(buffer);
    else if (ValidBinding(binding))
        m_Free[binding].emplace(buffer->GetSize(), buffer);
    else
        delete buffer; // a buffer of no listed kind is never offered again
}

void BufferManagerGLES30::AdvanceFrame()
{
    // The counter moves first so the in-use test sees the new frame: a buffer drawn in frame 5 is
    // held at 6 and freed at 7.
    ++m_FrameCounter;
    UpdateAvailableBuffers();
    if (m_FrameCounter % 10u == 0)
        PruneFreeBuffers();
}

void BufferManagerGLES30::UpdateAvailableBuffers()
{
    size_t i = 0;
    while (i < m_InFlight.size())
    {
        DataBufferGLES30* buffer = m_InFlight[i];
        if (buffer->IsInUse())
        {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved buffer is examined next.
        m_InFlight[i] = m_InFlight.back();
        m_InFlight.pop_back();
        if (ValidBinding(buffer->GetBinding()))
            m_Free[buffer->GetBinding()].emplace(buffer->GetSize(), buffer);
        else
            delete buffer;
    }
}

void BufferManagerGLES30::PruneFreeBuffers()
{
    for (std::multimap<int32_t, DataBufferGLES30*>& list : m_Free)
    {
        for (auto it = list.begin(); it != list.end();)
        {
            DataBufferGLES30* buffer = it->second;
            const float frames = float(uint32_t(m_FrameCounter - buffer->GetLastRenderFrame()));
            // Size counts as extra age, one frame per 6000 bytes up to 50. A tiny buffer goes
            // about 59 frames after its last draw, one of 60000 bytes after about 49, and from
            // 300000 bytes up after about 9, each at the next pruning pass.
            const float weight = std::min(float(buffer->GetSize()) * 0.00016666666f, 50.0f);
            if (frames + weight >= 59.0f)
            {
                it = list.erase(it);
                delete buffer;
            }
            else
                ++it;
        }
    }
}

void BufferManagerGLES30::InvalidateAll()
{
    for (DataBufferGLES30* buffer : m_InFlight)
    {
        // Forgetting the name first keeps the destructor from deleting a buffer with the same
        // number in the new context.
        buffer->ForgetName();
        delete buffer;
    }
    m_InFlight.clear();
    for (std::multimap<int32_t, DataBufferGLES30*>& list : m_Free)
    {
        for (auto& entry : list)
        {
            entry.second->ForgetName();
            delete entry.second;
        }
        list.clear();
    }
}

size_t BufferManagerGLES30::GetFreeCount(int32_t binding) const
{
    return ValidBinding(binding) ? m_Free[binding].size() : 0;
}

size_t BufferManagerGLES30::GetFreeCount() const
{
    size_t total = 0;
    for (const auto& list : m_Free)
        total += list.size();
    return total;
}

BufferManagerGLES30& GetBufferManagerGLES30()
{
    static BufferManagerGLES30* s_Manager = new BufferManagerGLES30();
    return *s_Manager;
}
