// The ES 3.0 device's copies between targets and back to memory: resolves, screenshots, image read-back
// and grabs into render textures. Framebuffer-to-framebuffer copies are nearest blits; a multisampled source
// that cannot be blitted directly is resolved into a framebuffer of the cache first. Every operation binds
// the device's current target again before it returns.

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"

namespace
{
// The value starts at 0, so a query that GL rejects reads as 0, because a failed glGetIntegerv
// leaves its output alone.
GLint GetInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// What a colour format offers to glCopyTexSubImage2D. GrabIntoRenderTexture compares the source's
// class with the destination's.
struct CopyClass
{
    int channels; // 0: not copyable
    bool alpha;
};

// A format that is not listed gets 0 channels, which rules out the texture copy and sends the grab
// to a blit. An 8/8/8/0 back buffer, reported as GL_RGB8, takes that route.
CopyClass GetCopyClass(GLenum format)
{
    switch (format)
    {
    case GL_RGBA4:
    case GL_RGB5_A1:
    case GL_RGBA8:
    case GL_RGB10_A2:
    case GL_RGBA16F:
    case GL_RGBA32F:
    case GL_RGBA32I: return {4, true};
    case GL_RGB565:
    case GL_R11F_G11F_B10F: return {3, false};
    case GL_RG16F:
    case GL_RG32F:
    case GL_RG32I: return {2, false};
    case GL_R8:
    case GL_R16F:
    case GL_R32F:
    case GL_R32I: return {1, false};
    default: return {0, false};
    }
}

// GL refuses to blit between integer and non-integer colour, so GrabIntoRenderTexture requires
// both sides to give the same answer here.
bool IsIntegerFormat(GLenum format)
{
    return format == GL_R32I || format == GL_RG32I || format == GL_RGBA32I;
}

// Formats glCopyTexSubImage2D converts between on every conforming driver: normalized fixed point.
bool IsNormalizedFixedPoint(GLenum format)
{
    switch (format)
    {
    case GL_RGBA4:
    case GL_RGB5_A1:
    case GL_RGBA8:
    case GL_RGB10_A2:
    case GL_RGB565:
    case GL_R8:
    case GL_RG8:
    case GL_RGB8: return true;
    default: return false;
    }
}

// Accepts normalized formats, which glReadPixels can deliver as RGBA unsigned bytes. Float and
// integer formats would need another pixel type and are refused.
bool IsScreenshotCompatible(GLenum format)
{
    switch (format)
    {
    case GL_RGB8:
    case GL_RGBA4:
    case GL_RGB5_A1:
    case GL_RGBA8:
    case GL_RGB10_A2:
    case GL_R8:
    case GL_RG8:
    case GL_SRGB8:
    case GL_SRGB8_ALPHA8:
    case GL_RGB565: return true;
    default: return false;
    }
}

// The colour buffer the device renders to.
struct ReadSource
{
    // While this is false, width and height stay 0, which ReadPixelsClipped takes as an unknown
    // size.
    bool framebuffer = false; // a framebuffer record is current
    bool hasColor = false;
    GLuint name = 0;          // the GL framebuffer read from
    GLenum readBuffer = GL_COLOR_ATTACHMENT0;
    int samples = 1;
    // 0 when the back buffer's bit counts match no known format.
    GLenum format = 0;
    int width = 0;
    int height = 0;
};

// Reads the part of (x, y, width, height) that lies inside a target of the given size (0: unknown, the
// whole rectangle is read) into rows of width pixels; pixels outside the target are left as they were.
void ReadPixelsClipped(int x, int y, int width, int height, int targetWidth, int targetHeight, uint8_t* rgba32)
{
    // Corners are half-open. With x = -10, width = 100 and a target 64 wide, x0 becomes 0 and x1
    // becomes 64, so 64 pixels are read and land from column 10 of each 100-pixel row.
    int x0 = x, y0 = y, x1 = x + width, y1 = y + height;
    if (targetWidth > 0 && targetHeight > 0)
    {
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, targetWidth);
        y1 = std::min(y1, targetHeight);
    }
    // Nothing overlaps the target. Returning here keeps a negative size from reaching
    // glReadPixels, and the caller's buffer stays untouched.
    if (x1 <= x0 || y1 <= y0)
        return;
    const bool clipped = x0 != x || y0 != y || x1 != x + width || y1 != y + height;
    // Without the row length GL would pack rows at the clipped width and shear the image. The
    // skips move the first pixel to its place in the caller's full rectangle.
    if (clipped)
    {
        glPixelStorei(GL_PACK_ROW_LENGTH, width);
        glPixelStorei(GL_PACK_SKIP_PIXELS, x0 - x);
        glPixelStorei(GL_PACK_SKIP_ROWS, y0 - y);
    }
    glReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    // Pack state belongs to the context, so values left here would shift every later read.
    if (clipped)
    {
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    }
}

// Draw buffers are state of the framebuffer bound for drawing, so call this after binding that
// framebuffer. It must be a framebuffer object, because framebuffer 0 has no GL_COLOR_ATTACHMENT0.
void SetDrawBuffer0()
{
    const GLenum buffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &buffer);
}
} // namespace

// Derives the format from the channel bits of the framebuffer that is bound now, so the back
// buffer must be bound when this is called. All four counts must match exactly: 10/10/10/2 gives
// 0.
GLenum GetBackbufferColorFormatGLES30()
{
    const GLint r = GetInteger(GL_RED_BITS);
    const GLint g = GetInteger(GL_GREEN_BITS);
    const GLint b = GetInteger(GL_BLUE_BITS);
    const GLint a = GetInteger(GL_ALPHA_BITS);
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return GL_RGBA4;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return GL_RGB5_A1;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return GL_RGB565;
    if (r == 8 && g == 8 && b == 8 && a == 0)
        return GL_RGB8;
    if (r == 8 && g == 8 && b == 8 && a == 8)
        return GL_RGBA8;
    return 0;
}

// Dummy surfaces are passed over: with a dummy in slot 0 and a real surface in slot 1 the result
// is 1. A null framebuffer or one without real colour gives -1.
int GetFirstColorAttachmentIndexGLES30(const FramebufferGLES30* framebuffer)
{
    if (framebuffer == nullptr)
        return -1;
    const FramebufferKeyGLES30& key = framebuffer->GetKey();
    for (int slot = 0; slot < key.count && slot < 4; ++slot)
        if (key.color[slot] != nullptr && !key.color[slot]->IsDummy())
            return slot;
    return -1;
}

// With a framebuffer record the facts come from its first real colour surface. Without one they
// are asked from GL, so the shell's framebuffer must still be bound at the call.
static ReadSource FindReadSource(const FramebufferGLES30* current)
{
    ReadSource source;
    if (current != nullptr)
    {
        source.framebuffer = true;
        source.name = current->GetName();
        const int index = GetFirstColorAttachmentIndexGLES30(current);
        // hasColor is still false here, and callers must test it before they use the format or the
        // read buffer.
        if (index < 0)
            return source;
        const RenderSurfaceGLES30* surface = current->GetKey().color[index];
        source.hasColor = true;
        // Framebuffer 0 names its buffers, not attachment points.
        source.readBuffer = source.name == 0 ? GLenum(GL_BACK) : GLenum(GL_COLOR_ATTACHMENT0 + index);
        source.samples = std::max(1, int(surface->samples));
        source.format = surface->GetFormat();
        source.width = int(surface->width);
        source.height = int(surface->height);
        return source;
    }
    source.hasColor = true;
    source.name = GLuint(GetInteger(GL_FRAMEBUFFER_BINDING));
    source.readBuffer = source.name == 0 ? GLenum(GL_BACK) : GLenum(GL_COLOR_ATTACHMENT0);
    // A framebuffer with sample buffers counts as at least 2 samples even if GL_SAMPLES reports 0
    // or 1, so the callers' samples > 1 test still selects the resolve path.
    source.samples = GetInteger(GL_SAMPLE_BUFFERS) > 0 ? std::max(2, GetInteger(GL_SAMPLES))
                                                        : std::max(1, GetInteger(GL_SAMPLES));
    source.format = GetBackbufferColorFormatGLES30();
    return source;
}

void GfxDeviceGLES30::RebindCurrentTarget()
{
    if (m_CurrentFramebuffer != nullptr)
        BindFramebufferGLES30(m_CurrentFramebuffer);
    else
        BindBackbufferFramebufferGLES30();
    // The shell's back buffer may itself be a framebuffer object, so the binding is queried
    // instead of assumed to be 0. GL_BACK is valid only for framebuffer 0 and attachment names
    // only for the others.
    const GLuint bound = GLuint(GetInteger(GL_FRAMEBUFFER_BINDING));
    glReadBuffer(bound == 0 ? GLenum(GL_BACK) : GLenum(GL_COLOR_ATTACHMENT0));
}

// Blits one colour attachment of the current framebuffer record into a cached framebuffer wrapped
// around the destination. Null surfaces return silently; a source that is not attached is
// reported.
void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    RenderSurfaceGLES30* source = ToSurfaceGLES30(srcHandle);
    RenderSurfaceGLES30* destination = ToSurfaceGLES30(dstHandle);
    if (source == nullptr || destination == nullptr)
        return;
    int index = -1;
    if (m_CurrentFramebuffer != nullptr)
    {
        const FramebufferKeyGLES30& key = m_CurrentFramebuffer->GetKey();
        for (int slot = 0; slot < key.count && slot < 4; ++slot)
            if (key.color[slot] == source)
                index = slot;
    }
    // Also catches the case without a current record, since index is set only inside that branch.
    // Past this point m_CurrentFramebuffer is not null.
    if (index < 0)
    {
        ErrorString("ResolveColorSurface: the source is not a colour attachment of the current render target");
        return;
    }
    FramebufferKeyGLES30 key;
    key.count = 1;
    key.color[0] = destination;
    FramebufferGLES30* target = GetFramebufferCacheGLES30().GetFramebuffer(key, -1);
    // The read buffer is state of the framebuffer bound for reading. It is saved here, switched to
    // the source's slot for the blit, and put back once the current framebuffer is bound again.
    const GLint readBuffer = GetInteger(GL_READ_BUFFER);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_CurrentFramebuffer->GetName());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->GetName());
    glReadBuffer(m_CurrentFramebuffer->GetName() == 0 ? GLenum(GL_BACK) : GLenum(GL_COLOR_ATTACHMENT0 + index));
    // The destination's size serves for both rectangles, because ES 3.0 resolves a multisampled
    // source only between identical rectangles.
    const GLint w = GLint(destination->width);
    const GLint h = GLint(destination->height);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_CurrentFramebuffer->GetName());
    glReadBuffer(GLenum(readBuffer));
}

// Copies depth from the current record into the given depth surface. The colour surface is
// optional: it is attached to the target framebuffer, but the blit mask leaves its contents alone.
void GfxDeviceGLES30::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    RenderSurfaceGLES30* color = ToSurfaceGLES30(colorHandle);
    RenderSurfaceGLES30* depth = ToSurfaceGLES30(depthHandle);
    if (depth == nullptr)
        return;
    if (m_CurrentFramebuffer == nullptr)
    {
        ErrorString("ResolveDepthIntoTexture: no render target is current");
        return;
    }
    FramebufferKeyGLES30 key;
    key.count = color != nullptr ? 1 : 0;
    key.color[0] = color;
    key.depth = depth;
    FramebufferGLES30* target = GetFramebufferCacheGLES30().GetFramebuffer(key, -1);
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetName());
    // This is stored in the target, which is bound at this moment. The current framebuffer's own
    // read buffer is not changed, so nothing has to be restored for it.
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_CurrentFramebuffer->GetName());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->GetName());
    const GLint w = GLint(depth->width);
    const GLint h = GLint(depth->height);
    // GL accepts a depth blit only with GL_NEAREST and with equal depth formats on both sides.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_CurrentFramebuffer->GetName());
}

// Writes width * height * 4 bytes of RGBA, bottom row first. A false return leaves the buffer
// untouched. True does not mean that every pixel was written, since those outside a target of
// known size keep their old values.
bool GfxDeviceGLES30::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    const ReadSource source = FindReadSource(m_CurrentFramebuffer);
    if (source.framebuffer && (!source.hasColor || !IsScreenshotCompatible(source.format)))
    {
        ErrorString("Active FBO is not compatible with screenshots");
        return false;
    }
    // Rows must follow each other without padding. At width 3 a row is 12 bytes, which an
    // alignment of 8 would stretch to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // glReadPixels fails on a multisampled framebuffer object, so the samples are first resolved
    // into a single-sampled one.
    if (source.samples > 1)
    {
        // The size of the shell's framebuffer is unknown, so the resolve target reaches just to
        // the rectangle's far corner: left 10 and width 100 give 110. The pixels thereby keep
        // their source coordinates.
        const int w = source.framebuffer ? source.width : left + width;
        const int h = source.framebuffer ? source.height : bottom + height;
        FramebufferGLES30* resolve = GetFramebufferCacheGLES30().GetResolveFramebuffer(source.format, 0, w, h);
        if (resolve == nullptr)
        {
            ErrorString("CaptureScreenshot: no resolve framebuffer for the multisampled source");
            return false;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source.name);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve->GetName());
        SetDrawBuffer0();
        glReadBuffer(source.readBuffer);
        // Starts at the origin instead of at (left, bottom) because both rectangles of a
        // multisample resolve must be identical.
        glBlitFramebuffer(0, 0, left + width, bottom + height, 0, 0, left + width, bottom + height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve->GetName());
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        ReadPixelsClipped(left, bottom, width, height, w, h, rgba32);
        RebindCurrentTarget();
        return true;
    }
    // No framebuffer is bound here: the read uses the one already bound for reading, and only its
    // read buffer is chosen.
    glReadBuffer(source.readBuffer);
    ReadPixelsClipped(left, bottom, width, height, source.width, source.height, rgba32);
    return true;
}

bool GfxDeviceGLES30::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    // Subtracting on the image's side avoids overflow in destX + width. For an image 256 wide and
    // a width of 100, destX 156 passes and 157 fails.
    if (!image.IsValid() || width <= 0 || height <= 0 || destX < 0 || destY < 0 ||
        destX > image.GetWidth() - width || destY > image.GetHeight() - height)
    {
        ErrorString("ReadbackImage: the rectangle does not fit the image");
        return false;
    }
    // Pixels can go straight into the image only when its rows are exactly as long as the packed
    // rows GL writes. Otherwise they pass through a temporary buffer.
    if (image.GetFormat() == 4 && destX == 0 && image.GetRowBytes() == width * 4)
        return CaptureScreenshot(left, bottom, width, height, image.GetRowPtr(destY));
    // Filled with zeros because CaptureScreenshot may skip pixels outside the target, and the
    // whole buffer is blitted into the image.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    if (!CaptureScreenshot(left, bottom, width, height, pixels.data()))
        return false;
    const ImageReference source(width, height, width * 4, TextureFormat(4), pixels.data());
    const ImageReference destination = ImageReference::ClipImage(image, destX, destY, width, height);
    IGfxImageServices* services = GetGfxImageServices();
    if (services == nullptr || !services->BlitImage(destination, source))
    {
        ErrorString("ReadbackImage: the pixels could not be converted into the image");
        return false;
    }
    return true;
}

// Takes one of three routes: a direct texture copy from the shell's framebuffer, a single blit, or
// a resolve followed by a blit. The grabbed area lands at the destination's origin, and the depth
// handle is ignored.
void GfxDeviceGLES30::GrabIntoRenderTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle, int x, int y,
                                            int width, int height)
{
    RenderSurfaceGLES30* destination = ToSurfaceGLES30(colorHandle);
    if (destination == nullptr || width <= 0 || height <= 0)
        return;
    // ES 3.0 cannot blit into a multisampled draw framebuffer.
    if (destination->samples >= 2)
    {
        ErrorString("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported");
        return;
    }
    const ReadSource source = FindReadSource(m_CurrentFramebuffer);
    if (!source.hasColor)
    {
        ErrorString("GrabIntoRenderTexture(): the current render target has no colour to grab");
        return;
    }
    const GLenum destinationFormat = destination->GetFormat();
    if (IsIntegerFormat(source.format) != IsIntegerFormat(destinationFormat))
    {
        ErrorString("GrabIntoRenderTexture(): Conversion between integer and non-integer RenderSurfaces is not supported");
        return;
    }
    // A grab larger than the destination is cut to it.
    width = std::min(width, int(destination->width));
    height = std::min(height, int(destination->height));

    const CopyClass from = GetCopyClass(source.format);
    const CopyClass to = GetCopyClass(destinationFormat);
    // The copy can drop channels but not add them: RGBA8 to RGB565 passes with 4 >= 3, while
    // RGB565 to RGBA8 falls through to the blit.
    const bool copy = destination->GetKind() == RenderSurfaceGLES30::kTexture2D && !source.framebuffer &&
                      source.samples <= 1 && from.channels != 0 && to.channels != 0 &&
                      from.channels >= to.channels && (from.alpha || !to.alpha) &&
                      IsNormalizedFixedPoint(source.format) && IsNormalizedFixedPoint(destinationFormat);
    if (copy)
    {
        // Binding through the device, not with a bare glBindTexture, keeps its texture cache in
        // step with GL.
        SetTexture(kShaderFragment, 0, 0, TextureID(destination->textureID), 2,
                   std::numeric_limits<float>::infinity());
        // Reads from the framebuffer already bound, so no target has to be bound again before
        // returning.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        return;
    }

    FramebufferKeyGLES30 key;
    key.count = 1;
    key.color[0] = destination;
    FramebufferGLES30* target = GetFramebufferCacheGLES30().GetFramebuffer(key, -1);
    const int extentW = source.framebuffer ? source.width : x + width;
    const int extentH = source.framebuffer ? source.height : y + height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.name);
    // A multisampled source can be blitted in one step only with equal formats and equal
    // rectangles. The final blit moves (x, y) to (0, 0), so the rectangles match only when both
    // are 0; at x = 10 and width 100, 10..110 would face 0..100.
    if (source.samples > 1 && (source.format != destinationFormat || x != 0 || y != 0))
    {
        FramebufferGLES30* resolve = GetFramebufferCacheGLES30().GetResolveFramebuffer(source.format, 0, extentW, extentH);
        if (resolve == nullptr)
        {
            ErrorString("GrabIntoRenderTexture(): no resolve framebuffer for the multisampled source");
            RebindCurrentTarget();
            return;
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve->GetName());
        SetDrawBuffer0();
        glReadBuffer(source.readBuffer);
        glBlitFramebuffer(0, 0, extentW, extentH, 0, 0, extentW, extentH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The read side is now single-sampled, so the last blit is free to shift the rectangle and
        // convert the format.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve->GetName());
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->GetName());
        SetDrawBuffer0();
    }
    else
    {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->GetName());
        SetDrawBuffer0();
        glReadBuffer(source.readBuffer);
    }
    // Shared by both routes, with either the source or its resolved copy bound for reading. Equal
    // sizes on both sides mean no scaling.
    glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Reading and drawing are still bound to the blit's framebuffers, so without this later draws
    // would land in the destination.
    RebindCurrentTarget();
}
