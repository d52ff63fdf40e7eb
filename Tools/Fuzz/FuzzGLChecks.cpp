// The OpenGL ES calls that read client memory, checked against the memory they are handed before the
// driver reads it: the driver is not built with the sanitizer, so an engine that hands it a buffer too short
// for the size it names would go unseen. Each call below stands in front of the library's (the engine's
// calls bind to these when they are linked into a fuzz program), asks AddressSanitizer whether every byte it
// will read is addressable, aborts with the call's name when not, and forwards to the library's function.
// Without AddressSanitizer the calls only forward.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KAVRA_FUZZ_GL_CHECKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KAVRA_FUZZ_GL_CHECKS 1
#endif

#if defined(KAVRA_FUZZ_GL_CHECKS)
extern "C" void* __asan_region_is_poisoned(void* begin, size_t size);
#endif

namespace
{
template <class Function> Function Next(const char* name)
{
    void* found = dlsym(RTLD_NEXT, name);
    if (found == nullptr)
    {
        std::fprintf(stderr, "fuzz: the OpenGL ES library has no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

void CheckRead(const char* call, const void* data, size_t size)
{
#if defined(KAVRA_FUZZ_GL_CHECKS)
    if (data == nullptr || size == 0)
        return;
    if (void* bad = __asan_region_is_poisoned(const_cast<void*>(data), size))
    {
        std::fprintf(stderr, "fuzz: %s reads %zu bytes from %p, byte %zu is not addressable\n", call, size, data,
                     size_t(static_cast<const char*>(bad) - static_cast<const char*>(data)));
        std::abort();
    }
#else
    (void)call;
    (void)data;
    (void)size;
#endif
}

// Bytes per pixel of the format and type pairs the devices upload; 0 for the others (not checked).
size_t PixelBytes(GLenum format, GLenum type)
{
    size_t components = 0;
    switch (format)
    {
    case GL_ALPHA:
    case GL_LUMINANCE:
    case GL_RED:
    case GL_DEPTH_COMPONENT:
        components = 1;
        break;
    case GL_LUMINANCE_ALPHA:
    case GL_RG:
        components = 2;
        break;
    case GL_RGB:
        components = 3;
        break;
    case GL_RGBA:
        components = 4;
        break;
    default:
        return 0;
    }
    switch (type)
    {
    case GL_UNSIGNED_BYTE:
        return components;
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        return 2;
    case GL_HALF_FLOAT:
    case GL_UNSIGNED_SHORT:
        return components * 2;
    case GL_FLOAT:
    case GL_UNSIGNED_INT:
        return components * 4;
    default:
        return 0;
    }
}

// The bytes an upload of width x height x depth pixels reads with the current unpack alignment (the last
// row unpadded).
size_t ImageBytes(GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type)
{
    const size_t pixel = PixelBytes(format, type);
    if (pixel == 0 || width <= 0 || height <= 0 || depth <= 0)
        return 0;
    static auto getIntegerv = Next<void (*)(GLenum, GLint*)>("glGetIntegerv");
    GLint alignment = 4;
    getIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    const size_t a = alignment > 0 ? size_t(alignment) : 1;
    const size_t row = size_t(width) * pixel;
    const size_t stride = (row + a - 1) / a * a;
    const size_t rows = size_t(height) * size_t(depth);
    return stride * (rows - 1) + row;
}

// A buffer object is bound to the unpack target: the pointer is an offset into it, not client memory.
bool UnpackBufferBound()
{
    static auto getIntegerv = Next<void (*)(GLenum, GLint*)>("glGetIntegerv");
    GLint bound = 0;
    getIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &bound);
    return bound != 0;
}
} // namespace

extern "C"
{
void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    static auto next = Next<void (*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
    if (size > 0)
        CheckRead("glBufferData", data, size_t(size));
    next(target, size, data, usage);
}

void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    static auto next = Next<void (*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
    if (size > 0)
        CheckRead("glBufferSubData", data, size_t(size));
    next(target, offset, size, data);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels)
{
    static auto next = Next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
        "glTexImage2D");
    if (pixels != nullptr && !UnpackBufferBound())
        CheckRead("glTexImage2D", pixels, ImageBytes(width, height, 1, format, type));
    next(target, level, internalFormat, width, height, border, format, type, pixels);
}

void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const void* pixels)
{
    static auto next = Next<void (*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>(
        "glTexSubImage2D");
    if (pixels != nullptr && !UnpackBufferBound())
        CheckRead("glTexSubImage2D", pixels, ImageBytes(width, height, 1, format, type));
    next(target, level, x, y, width, height, format, type, pixels);
}

void glTexImage3D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLsizei depth,
                  GLint border, GLenum format, GLenum type, const void* pixels)
{
    static auto next =
        Next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(
            "glTexImage3D");
    if (pixels != nullptr && !UnpackBufferBound())
        CheckRead("glTexImage3D", pixels, ImageBytes(width, height, depth, format, type));
    next(target, level, internalFormat, width, height, depth, border, format, type, pixels);
}

void glCompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                            GLint border, GLsizei imageSize, const void* data)
{
    static auto next = Next<void (*)(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*)>(
        "glCompressedTexImage2D");
    if (data != nullptr && imageSize > 0 && !UnpackBufferBound())
        CheckRead("glCompressedTexImage2D", data, size_t(imageSize));
    next(target, level, internalFormat, width, height, border, imageSize, data);
}
}
