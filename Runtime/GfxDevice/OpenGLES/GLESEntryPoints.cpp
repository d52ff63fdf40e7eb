/*
 * Looks up the optional GL functions by name and fills one table per ES version with them. Each
 * version's loader clears its table, loads the shared optional entries, adds its own and finally
 * points g_GLESEntryPoints at the result. The lookups need no extension list, so a filled entry
 * alone does not prove that the context supports the feature. Loading again starts from an empty
 * table, which also drops entries other code had put there.
 */
#include "Runtime/GfxDevice/OpenGLES/GLESEntryPoints.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>

GLESEntryPoints g_GLESEntryPoints20 = {};
GLESEntryPoints g_GLESEntryPoints30 = {};
GLESEntryPoints* g_GLESEntryPoints = nullptr;

namespace
{
// The handle covers the program and the libraries loaded with it. It is opened under call_once, so
// concurrent first calls are fine, and it stays open for the life of the process.
void* ProgramImage()
{
    static std::once_flag s_Once;
    static void* s_Image = nullptr;
    std::call_once(s_Once, [] { s_Image = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL); });
    return s_Image;
}

// A failed lookup stores null, which is how the table marks an entry as absent.
template <class F> void Load(F& entry, const char* name)
{
    entry = reinterpret_cast<F>(GetGLProcAddress(name));
}

template <class F> void LoadWithFallback(F& entry, const char* name)
{
    entry = reinterpret_cast<F>(GetGLProcAddressWithSuffixFallback(name));
}
} // namespace

void* GetGLProcAddress(const char* name)
{
    if (name == nullptr)
        return nullptr;
    void* image = ProgramImage();
    void* address = image != nullptr ? dlsym(image, name) : nullptr;
    // The GLES library of this host exports only the core names; extension functions come from EGL.
    if (address == nullptr)
        address = reinterpret_cast<void*>(eglGetProcAddress(name));
    return address;
}

void* GetGLProcAddressWithSuffixFallback(const char* name)
{
    if (void* address = GetGLProcAddress(name))
        return address;
    // The order decides when several variants exist: for glMapBufferRange the tries are
    // glMapBufferRangeKHR, then the OES, EXT and NV names, and the first address ends the search.
    for (const char* suffix : {"KHR", "OES", "EXT", "NV"})
        if (void* address = GetGLProcAddress((std::string(name) + suffix).c_str()))
            return address;
    return nullptr;
}

void LoadGLESOptionalEntryPoints(GLESEntryPoints& table)
{
    Load(table.pushGroupMarker, "glPushGroupMarkerEXT");
    Load(table.popGroupMarker, "glPopGroupMarkerEXT");
    Load(table.alphaFuncQCOM, "glAlphaFuncQCOM");
    Load(table.debugMessageControl, "glDebugMessageControlKHR");
    Load(table.debugMessageCallback, "glDebugMessageCallbackKHR");
    // The unsuffixed names are tried only when both KHR lookups failed, so the two debug entries
    // come from the same naming.
    if (table.debugMessageControl == nullptr && table.debugMessageCallback == nullptr)
    {
        Load(table.debugMessageControl, "glDebugMessageControl");
        Load(table.debugMessageCallback, "glDebugMessageCallback");
    }
    // The two timer entries fall back from EXT to NV independently of each other.
    Load(table.queryCounter, "glQueryCounterEXT");
    if (table.queryCounter == nullptr)
        Load(table.queryCounter, "glQueryCounterNV");
    Load(table.getQueryObjectui64v, "glGetQueryObjectui64vEXT");
    if (table.getQueryObjectui64v == nullptr)
        Load(table.getQueryObjectui64v, "glGetQueryObjectui64vNV");
}

void LoadGLES20EntryPoints()
{
    GLESEntryPoints& table = g_GLESEntryPoints20;
    // Resets the multisample entries as well, which this function does not load. They have to be
    // filled after this call, as InitGfxDeviceCapsGLES20 does.
    table = GLESEntryPoints{};
    LoadGLESOptionalEntryPoints(table);
    LoadWithFallback(table.genQueries, "glGenQueries");
    LoadWithFallback(table.deleteQueries, "glDeleteQueries");
    LoadWithFallback(table.beginQuery, "glBeginQuery");
    LoadWithFallback(table.endQuery, "glEndQuery");
    LoadWithFallback(table.getQueryObjectuiv, "glGetQueryObjectuiv");
    Load(table.getProgramBinary, "glGetProgramBinaryOES");
    Load(table.programBinary, "glProgramBinaryOES");
    LoadWithFallback(table.mapBufferRange, "glMapBufferRange");
    LoadWithFallback(table.unmapBuffer, "glUnmapBuffer");
    LoadWithFallback(table.flushMappedBufferRange, "glFlushMappedBufferRange");
    Load(table.discardFramebuffer, "glDiscardFramebufferEXT");
    LoadWithFallback(table.mapBuffer, "glMapBufferOES");
    LoadWithFallback(table.drawBuffers, "glDrawBuffersNV");
    g_GLESEntryPoints = &table;
}

// The ES 3.0 core functions are linked directly, so their addresses need no lookup and cannot be
// null. Entries that only the ES 2.0 loader fills, such as discardFramebuffer and mapBuffer, stay
// null in this table.
void LoadGLES30EntryPoints()
{
    GLESEntryPoints& table = g_GLESEntryPoints30;
    table = GLESEntryPoints{};
    LoadGLESOptionalEntryPoints(table);
    table.genQueries = glGenQueries;
    table.deleteQueries = glDeleteQueries;
    table.beginQuery = glBeginQuery;
    table.endQuery = glEndQuery;
    table.getQueryObjectuiv = glGetQueryObjectuiv;
    table.getProgramBinary = glGetProgramBinary;
    table.programBinary = glProgramBinary;
    table.getActiveUniformBlockiv = glGetActiveUniformBlockiv;
    table.getActiveUniformBlockName = glGetActiveUniformBlockName;
    table.uniformBlockBinding = glUniformBlockBinding;
    table.getActiveUniformsiv = glGetActiveUniformsiv;
    table.bindBufferBase = glBindBufferBase;
    table.mapBufferRange = glMapBufferRange;
    table.unmapBuffer = glUnmapBuffer;
    table.flushMappedBufferRange = glFlushMappedBufferRange;
    g_GLESEntryPoints = &table;
}
