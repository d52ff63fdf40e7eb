// Framebuffer objects of the ES 3.0 device: the cache, binding with draw buffers and deferred discards, and
// the shell's framebuffer as the back buffer.

#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"

#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"

namespace
{
// Points at a record owned by a framebuffer cache. RemoveSurface and Clear reset it when they
// delete that record.
FramebufferGLES30* s_BackbufferFramebuffer = nullptr;

const char* FramebufferStatusName(GLenum status)
{
    static const char* const kNames[9] = {
        "COMPLETE",      "INCOMPLETE_ATTACHMENT", "INCOMPLETE_MISSING_ATTACHMENT",
        "unknown error", "INCOMPLETE_DIMENSIONS", "unknown error",
        "unknown error", "unknown error",         "UNSUPPORTED"};
    // GL numbers these statuses upwards from GL_FRAMEBUFFER_COMPLETE, with UNSUPPORTED 8 past it.
    // The 64-bit difference lets a smaller status, such as 0 from a failed check, come out
    // negative instead of wrapping.
    const int64_t index = int64_t(status) - int64_t(GL_FRAMEBUFFER_COMPLETE);
    return index >= 0 && index < 9 ? kNames[index] : "unknown error";
}

// Registration and SetSurfaceAsRenderTargetGLES30 both build their key here, which is how the
// second finds the framebuffer adopted by the first.
FramebufferKeyGLES30 MakeShellKey(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    FramebufferKeyGLES30 key;
    key.count = 1;
    key.color[0] = ToSurfaceGLES30(color);
    key.depth = ToSurfaceGLES30(depth);
    return key;
}

// Draw buffers of the slots in use; framebuffer 0 takes only GL_BACK (or GL_NONE).
void SetDrawBuffers(GLuint name, const FramebufferKeyGLES30* key)
{
    GLenum buffers[4];
    GLsizei count = 0;
    bool anyColor = false;
    // No key means the shell's framebuffer, treated as one colour slot in use. With count 3 and
    // slot 1 empty, the list becomes attachment 0, none, attachment 2.
    const int slots = key != nullptr ? (key->count < 0 ? 0 : key->count > 4 ? 4 : key->count) : 1;
    for (int slot = 0; slot < slots; ++slot)
    {
        const bool present = key == nullptr || key->color[slot] != nullptr;
        anyColor |= present;
        // A gap keeps its position: buffer i may only name colour attachment i.
        buffers[count++] = present ? GLenum(GL_COLOR_ATTACHMENT0 + slot) : GLenum(GL_NONE);
    }
    if (name == 0)
    {
        const GLenum back = anyColor ? GLenum(GL_BACK) : GLenum(GL_NONE);
        glDrawBuffers(1, &back);
        return;
    }
    // A depth-only framebuffer still needs the call, because the draw buffer of a new framebuffer
    // object defaults to colour attachment 0.
    if (count == 0)
    {
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        return;
    }
    glDrawBuffers(count, buffers);
}
} // namespace

bool FramebufferKeyGLES30::UsesSurface(const RenderSurfaceGLES30* surface) const
{
    if (surface == nullptr)
        return false;
    if (depth == surface)
        return true;
    for (int slot = 0; slot < count && slot < 4; ++slot)
        if (color[slot] == surface)
            return true;
    return false;
}

// Slots at or above count are not compared, so leftovers there cannot split equal sets into two
// framebuffers. The face takes part, which gives each face of a cube its own framebuffer.
bool FramebufferKeyGLES30::operator<(const FramebufferKeyGLES30& other) const
{
    if (count != other.count)
        return count < other.count;
    const auto address = [](const RenderSurfaceGLES30* surface)
    { return reinterpret_cast<uintptr_t>(surface); };
    if (depth != other.depth)
        return address(depth) < address(other.depth);
    if (face != other.face)
        return face < other.face;
    for (int slot = 0; slot < count && slot < 4; ++slot)
        if (color[slot] != other.color[slot])
            return address(color[slot]) < address(other.color[slot]);
    return false;
}

bool FramebufferKeyGLES30::operator==(const FramebufferKeyGLES30& other) const
{
    return !(*this < other) && !(other < *this);
}

FramebufferGLES30::FramebufferGLES30(const FramebufferKeyGLES30& key, int64_t existingName) : m_Key(key)
{
    // The device's GetActiveRenderColorSurface reads a slot without looking at count, so unused
    // slots have to be null.
    for (int slot = m_Key.count < 0 ? 0 : m_Key.count; slot < 4; ++slot)
        m_Key.color[slot] = nullptr;
    // 0 is a real name, that of the default framebuffer, so -1 marks the absence of one.
    if (existingName != -1)
    {
        m_Name = GLuint(existingName);
        m_Adopted = true;
        return;
    }
    GLint previous = 0;
    // Attaching needs the new object bound. The former binding is put back at the end, so making a
    // framebuffer does not switch the current target.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &m_Name);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Name);
    for (int slot = 0; slot < m_Key.count && slot < 4; ++slot)
        if (RenderSurfaceGLES30* surface = m_Key.color[slot]; surface != nullptr && !surface->IsDummy())
            surface->AttachAsColor(slot, m_Key.face);
    if (m_Key.depth != nullptr)
        m_Key.depth->AttachAsDepth(m_Key.face);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer is reported but its record is still cached, so the same key does
    // not build and report it again.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ErrorString(FormatString("Framebuffer is not complete: %s", FramebufferStatusName(status)));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

void FramebufferGLES30::DeleteGLObject()
{
    if (m_Name != 0 && !m_Adopted)
        glDeleteFramebuffers(1, &m_Name);
    // With the name at 0, a second call has nothing to delete.
    m_Name = 0;
}

FramebufferCacheGLES30::~FramebufferCacheGLES30()
{
    Clear();
}

FramebufferGLES30* FramebufferCacheGLES30::GetFramebuffer(const FramebufferKeyGLES30& key,
                                                          int64_t existingName)
{
    // The map is keyed by a pointer to a key. The caller's key serves only for this search; the
    // entry made below points at the copy inside the record, which lives as long as the entry.
    const auto found = m_Framebuffers.find(&key);
    if (found != m_Framebuffers.end())
        return found->second;
    FramebufferGLES30* framebuffer = KAVRA_NEW(FramebufferGLES30, kMemGfxDevice)(key, existingName);
    m_Framebuffers.emplace(&framebuffer->GetKey(), framebuffer);
    return framebuffer;
}

// Kept until Clear and handed to each caller that asks for the same format and size, so its
// contents last only until the next user draws into it.
RenderBufferGLES30* FramebufferCacheGLES30::GetSharedRenderbuffer(GLenum format, int width, int height)
{
    const auto key = std::make_tuple(format, width, height);
    const auto found = m_Renderbuffers.find(key);
    if (found != m_Renderbuffers.end())
        return found->second;
    RenderBufferGLES30* renderbuffer =
        NewSurfaceGLES30<RenderBufferGLES30>(format, width, height, 1, GLuint(0));
    m_Renderbuffers.emplace(key, renderbuffer);
    return renderbuffer;
}

// With only a depth format, count stays 0 and the key has no colour slots. Since the renderbuffers
// are shared, equal arguments build an equal key and return the same framebuffer.
FramebufferGLES30* FramebufferCacheGLES30::GetResolveFramebuffer(GLenum colorFormat, GLenum depthFormat,
                                                                 int width, int height)
{
    FramebufferKeyGLES30 key;
    if (colorFormat != 0)
    {
        key.count = 1;
        key.color[0] = GetSharedRenderbuffer(colorFormat, width, height);
    }
    if (depthFormat != 0)
        key.depth = GetSharedRenderbuffer(depthFormat, width, height);
    return GetFramebuffer(key, -1);
}

void FramebufferCacheGLES30::RemoveSurface(const RenderSurfaceGLES30* surface)
{
    // The users are collected first, since erasing inside the range loop would invalidate its
    // iterator.
    std::vector<FramebufferGLES30*> users;
    for (const auto& entry : m_Framebuffers)
        if (entry.first->UsesSurface(surface))
            users.push_back(entry.second);
    for (FramebufferGLES30* framebuffer : users)
    {
        // The entry has to go before the record: erase compares keys, and this key lives inside
        // the record.
        m_Framebuffers.erase(&framebuffer->GetKey());
        framebuffer->DeleteGLObject();
        if (s_BackbufferFramebuffer == framebuffer)
            s_BackbufferFramebuffer = nullptr;
        KAVRA_DELETE(framebuffer, kMemGfxDevice);
    }
}

// The key is read from the record passed in, so the pointer must still be alive. An equal key is
// not enough; the cached record has to be the same object.
bool FramebufferCacheGLES30::Contains(const FramebufferGLES30* framebuffer) const
{
    if (framebuffer == nullptr)
        return false;
    const auto found = m_Framebuffers.find(&framebuffer->GetKey());
    return found != m_Framebuffers.end() && found->second == framebuffer;
}

void FramebufferCacheGLES30::Clear()
{
    // The map's key pointers dangle once their records are deleted. Stepping through the map and
    // clearing it compare no keys, so they are not read again.
    for (const auto& entry : m_Framebuffers)
    {
        FramebufferGLES30* framebuffer = entry.second;
        framebuffer->DeleteGLObject();
        if (s_BackbufferFramebuffer == framebuffer)
            s_BackbufferFramebuffer = nullptr;
        KAVRA_DELETE(framebuffer, kMemGfxDevice);
    }
    m_Framebuffers.clear();
    for (const auto& entry : m_Renderbuffers)
        DeleteSurfaceGLES30(entry.second);
    m_Renderbuffers.clear();
}

// With the names set to 0 first, DeleteGLObject makes no GL call when Clear frees the records. In
// a new context an old number could already name another object.
void FramebufferCacheGLES30::ForgetGLObjects()
{
    for (const auto& entry : m_Framebuffers)
        entry.second->ForgetName();
    for (const auto& entry : m_Renderbuffers)
        entry.second->ForgetName();
    Clear();
}

// The device's record of the current framebuffer is not updated here; callers set it themselves.
void BindFramebufferGLES30(FramebufferGLES30* framebuffer)
{
    if (framebuffer == nullptr)
    {
        BindBackbufferFramebufferGLES30();
        return;
    }
    const GLuint name = framebuffer->GetName();
    const FramebufferKeyGLES30& key = framebuffer->GetKey();
    // Room for four colour slots plus depth and stencil.
    GLenum discards[6];
    GLsizei discardCount = 0;
    for (int slot = 0; slot < key.count && slot < 4; ++slot)
    {
        RenderSurfaceGLES30* surface = key.color[slot];
        if (surface == nullptr || !surface->IsDiscardPending())
            continue;
        // Framebuffer 0 names its buffers, not attachment points.
        discards[discardCount++] = name == 0 ? GLenum(GL_COLOR) : GLenum(GL_COLOR_ATTACHMENT0 + slot);
        surface->SetDiscardPending(false);
    }
    // One pending flag covers depth and stencil, so both are discarded together. A dummy depth
    // surface is passed over and keeps its flag.
    if (RenderSurfaceGLES30* depth = key.depth;
        depth != nullptr && depth->IsDiscardPending() && !depth->IsDummy())
    {
        discards[discardCount++] = name == 0 ? GLenum(GL_DEPTH) : GLenum(GL_DEPTH_ATTACHMENT);
        discards[discardCount++] = name == 0 ? GLenum(GL_STENCIL) : GLenum(GL_STENCIL_ATTACHMENT);
        depth->SetDiscardPending(false);
    }
    // glInvalidateFramebuffer acts on the bound framebuffer, so the discards collected above wait
    // for this bind.
    glBindFramebuffer(GL_FRAMEBUFFER, name);
    SetDrawBuffers(name, &key);
    if (discardCount > 0)
        glInvalidateFramebuffer(GL_FRAMEBUFFER, discardCount, discards);
}

void BindBackbufferFramebufferGLES30()
{
    const GLuint name = s_BackbufferFramebuffer != nullptr ? s_BackbufferFramebuffer->GetName() : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, name);
    SetDrawBuffers(name, nullptr);
}

FramebufferGLES30* GetBackbufferFramebufferGLES30()
{
    return s_BackbufferFramebuffer;
}

void ResetBackbufferFramebufferGLES30()
{
    s_BackbufferFramebuffer = nullptr;
}

// To take effect, adoption has to come before SetSurfaceAsRenderTargetGLES30 for the same pair:
// the cache keeps the first record of a key, and that function otherwise makes a framebuffer of
// its own.
void RegisterSurfaceFramebufferGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth,
                                      GLuint framebuffer)
{
    if (GfxDeviceGLES30* device = GetRealGfxDeviceGLES30())
        device->GetFramebufferCacheGLES30().GetFramebuffer(MakeShellKey(color, depth), int64_t(framebuffer));
}

// Chooses the back buffer without binding it; SetBackbufferSurfacesGLES30 adds the bind.
void SetSurfaceAsRenderTargetGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    GfxDeviceGLES30* device = GetRealGfxDeviceGLES30();
    if (device == nullptr)
        return;
    if (color == nullptr || depth == nullptr)
    {
        ErrorString("The back buffer needs a colour and a depth surface");
        return;
    }
    FramebufferGLES30* framebuffer =
        device->GetFramebufferCacheGLES30().GetFramebuffer(MakeShellKey(color, depth), -1);
    // The record is held twice, here for BindBackbufferFramebufferGLES30 and in the device for its
    // target switches, so both are set together.
    s_BackbufferFramebuffer = framebuffer;
    device->SetBackbufferFramebufferGLES30(framebuffer);
    // The dummies stand for the back buffer in the device's calls, so they take over the size of
    // the shell's surfaces.
    if (DummyRenderSurfaceGLES30* dummy = GetBackbufferColorDummyGLES30())
        dummy->Resize(int(color->width), int(color->height));
    if (DummyRenderSurfaceGLES30* dummy = GetBackbufferDepthDummyGLES30())
        dummy->Resize(int(depth->width), int(depth->height));
}

// The device's current framebuffer follows the bind, so that its next target switch is not skipped.
void SetBackbufferSurfacesGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    GfxDeviceGLES30* device = GetRealGfxDeviceGLES30();
    if (device == nullptr || color == nullptr || depth == nullptr)
        return;
    SetSurfaceAsRenderTargetGLES30(color, depth);
    BindBackbufferFramebufferGLES30();
    device->SetCurrentFramebuffer(device->GetBackbufferFramebuffer());
}
