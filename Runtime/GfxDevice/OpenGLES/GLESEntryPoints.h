#pragma once

// The optional OpenGL ES entry points: extension functions, and on an ES 2.0 context the ES 3.0
// functions an extension may add. There is one table for each ES version; the capability code of the
// chosen version fills its table and makes it the active one. A null entry means not available: each
// capability that needs an entry point also tests its extension first, because the EGL lookup may
// answer non-null for any name.

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

struct GLESEntryPoints
{
    PFNGLPUSHGROUPMARKEREXTPROC pushGroupMarker;
    PFNGLPOPGROUPMARKEREXTPROC popGroupMarker;
    PFNGLGENQUERIESEXTPROC genQueries;
    PFNGLDELETEQUERIESEXTPROC deleteQueries;
    PFNGLBEGINQUERYEXTPROC beginQuery;
    PFNGLENDQUERYEXTPROC endQuery;
    PFNGLGETQUERYOBJECTUIVEXTPROC getQueryObjectuiv;
    PFNGLGETPROGRAMBINARYOESPROC getProgramBinary;
    PFNGLPROGRAMBINARYOESPROC programBinary;
    // ES 3.0 only.
    void(GL_APIENTRYP getActiveUniformBlockiv)(GLuint, GLuint, GLenum, GLint*);
    void(GL_APIENTRYP getActiveUniformBlockName)(GLuint, GLuint, GLsizei, GLsizei*, GLchar*);
    void(GL_APIENTRYP uniformBlockBinding)(GLuint, GLuint, GLuint);
    void(GL_APIENTRYP getActiveUniformsiv)(GLuint, GLsizei, const GLuint*, GLenum, GLint*);
    void(GL_APIENTRYP bindBufferBase)(GLenum, GLuint, GLuint);
    PFNGLMAPBUFFERRANGEEXTPROC mapBufferRange;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer;
    PFNGLFLUSHMAPPEDBUFFERRANGEEXTPROC flushMappedBufferRange;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC renderbufferStorageMultisample;
    PFNGLALPHAFUNCQCOMPROC alphaFuncQCOM;
    PFNGLDEBUGMESSAGECONTROLKHRPROC debugMessageControl;
    PFNGLDEBUGMESSAGECALLBACKKHRPROC debugMessageCallback;
    PFNGLQUERYCOUNTEREXTPROC queryCounter;
    PFNGLGETQUERYOBJECTUI64VEXTPROC getQueryObjectui64v;
    // ES 2.0 only.
    PFNGLDISCARDFRAMEBUFFEREXTPROC discardFramebuffer;
    PFNGLMAPBUFFEROESPROC mapBuffer;
    PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC resolveMultisampleFramebufferAPPLE;
    // ES 2.0: the IMG/EXT multisample path; ES 3.0: the ES 3.0 multisample path.
    PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC framebufferTexture2DMultisample;
    PFNGLDRAWBUFFERSNVPROC drawBuffers;
};

extern GLESEntryPoints g_GLESEntryPoints20;
extern GLESEntryPoints g_GLESEntryPoints30;
// The table of the context in use; null before the capabilities were filled.
extern GLESEntryPoints* g_GLESEntryPoints;

// The address of a GL function: first the program's own image (opened once), then the EGL lookup, which
// reaches extension functions the GLES library does not export. Null when neither knows it.
void* GetGLProcAddress(const char* name);

// The name itself, then with "KHR", "OES", "EXT" and "NV" appended: the first one found.
void* GetGLProcAddressWithSuffixFallback(const char* name);

// Group markers, the vendor alpha function, debug output, timestamp and 64-bit query results: the
// entries both versions look up by name.
void LoadGLESOptionalEntryPoints(GLESEntryPoints& table);

// Every entry of the ES 2.0 table except the multisample ones (set by the capability code); makes it the
// active table.
void LoadGLES20EntryPoints();
// The ES 3.0 table: the core functions and the optional ones; makes it the active table.
void LoadGLES30EntryPoints();
