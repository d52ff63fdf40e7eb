#pragma once

// The ES 3.0 device's framebuffer objects: one per set of surfaces ever bound (colour surfaces, depth
// surface, cube face), made on first use and kept until a surface of the set is destroyed; shared
// single-sample renderbuffers for resolves; binding with draw buffers and the discards requested while a
// surface was not bound; and the shell's own framebuffer, adopted under its GL name and made the back
// buffer. Main thread (the context's thread) only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>

#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"

struct FramebufferKeyGLES30
{
    int32_t count = 0;
    RenderSurfaceGLES30* color[4] = {};
    RenderSurfaceGLES30* depth = nullptr;
    int32_t face = -1;

    bool UsesSurface(const RenderSurfaceGLES30* surface) const;
    // Order: count, depth (address), face, then the colour slots below count (addresses).
    bool operator<(const FramebufferKeyGLES30& other) const;
    bool operator==(const FramebufferKeyGLES30& other) const;
};

class FramebufferGLES30
{
public:
    // Adopts existingName when it is not -1 (no GL call); else makes, attaches and checks a framebuffer.
    FramebufferGLES30(const FramebufferKeyGLES30& key, int64_t existingName);
    GLuint GetName() const { return m_Name; }
    const FramebufferKeyGLES30& GetKey() const { return m_Key; }
    void ForgetName() { m_Name = 0; }
    // An adopted name is the shell's: dropping the record deletes nothing.
    bool IsAdopted() const { return m_Adopted; }
    // Deletes the GL framebuffer when it is this record's own.
    void DeleteGLObject();

private:
    GLuint m_Name = 0;
    bool m_Adopted = false;
    FramebufferKeyGLES30 m_Key;
};

class FramebufferCacheGLES30
{
public:
    FramebufferCacheGLES30() = default;
    ~FramebufferCacheGLES30();
    FramebufferCacheGLES30(const FramebufferCacheGLES30&) = delete;
    FramebufferCacheGLES30& operator=(const FramebufferCacheGLES30&) = delete;

    // The record of an equal key (existingName is then ignored), else a new one.
    FramebufferGLES30* GetFramebuffer(const FramebufferKeyGLES30& key, int64_t existingName = -1);
    RenderBufferGLES30* GetSharedRenderbuffer(GLenum format, int width, int height);
    // Colour and/or depth shared renderbuffers of a size in a framebuffer of their own (0 = none).
    FramebufferGLES30* GetResolveFramebuffer(GLenum colorFormat, GLenum depthFormat, int width, int height);
    // Deletes every framebuffer whose key uses the surface; shared renderbuffers stay.
    void RemoveSurface(const RenderSurfaceGLES30* surface);
    // Whether some cached framebuffer is this record.
    bool Contains(const FramebufferGLES30* framebuffer) const;
    void Clear();
    // After a lost context: forgets every GL name without a delete call, then empties the cache.
    void ForgetGLObjects();
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
    size_t GetRenderbufferCount() const { return m_Renderbuffers.size(); }

private:
    struct KeyLess
    {
        bool operator()(const FramebufferKeyGLES30* a, const FramebufferKeyGLES30* b) const
        {
            return *a < *b;
        }
    };
    std::map<const FramebufferKeyGLES30*, FramebufferGLES30*, KeyLess> m_Framebuffers;
    std::map<std::tuple<GLenum, int, int>, RenderBufferGLES30*> m_Renderbuffers;
};

// Binds a cached framebuffer: draw buffers for its colour slots, then the pending discards of its
// surfaces (at most six attachments), consumed.
void BindFramebufferGLES30(FramebufferGLES30* framebuffer);
// Binds the shell's framebuffer (the last one made the back buffer; 0 when none) with one draw buffer.
void BindBackbufferFramebufferGLES30();
// The back-buffer framebuffer record (null until the shell made one).
FramebufferGLES30* GetBackbufferFramebufferGLES30();
// Forgets the record (its cache is going away).
void ResetBackbufferFramebufferGLES30();

// Shell paths.
void RegisterSurfaceFramebufferGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth,
                                      GLuint framebuffer);
void SetSurfaceAsRenderTargetGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth);
void SetBackbufferSurfacesGLES30(RenderSurfaceHandle color, RenderSurfaceHandle depth);
