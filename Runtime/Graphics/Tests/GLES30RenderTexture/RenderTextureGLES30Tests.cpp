// Render textures on the ES 3.0 device with real surfaces: a texture cleared through the device and read
// back from its GL texture, a four-sample texture whose edge pixels resolve to intermediate values when the
// back buffer is made active again, and a grab of a known clear of the back buffer. Texture2D::ReadPixels
// from a cleared render texture and from the back buffer (window offset, flip).

#include <gtest/gtest.h>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/Tests/Support/DrawScenes.h"
#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/GraphicsServices.h"
#include "Runtime/Graphics/Tests/GLMeshSupport/GLES30GraphicsTest.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
using gles30test::Pixel;

// Level 0 of a render texture's GL texture at (x, y), through a framebuffer of its own.
Pixel ReadTexturePixel(const RenderTexture& texture, int x, int y)
{
    // The read goes to the texture, not to the surface that was drawn to, so in the four-sample
    // test it sees what the resolve wrote.
    return gles30test::ReadTexturePixel(GetGLTextureName(texture.GetTextureID()), GL_TEXTURE_2D, -1, 0, x, y);
}

class GLES30RenderTexture : public GLES30GraphicsTest
{
protected:
    GLES30RenderTexture() : GLES30GraphicsTest(true) {}
    // Makes the back buffer active again even when a failed ASSERT ended the test early, so no
    // render texture is still the target when the objects go.
    void BeforeObjectModelStops() override { RenderTexture::SetActive(nullptr); }
    // The size is set before OnAfterLoad. Tests that want other settings, such as the sample
    // count, change them on the returned texture before its first SetActive.
    RenderTexture& NewRenderTexture(int width, int height)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->OnAfterLoad(0);
        return *texture;
    }
};

TEST_F(GLES30RenderTexture, AClearedTextureReadsBackItsColour)
{
    ASSERT_TRUE(RenderTexture::IsSupported());
    RenderTexture& texture = NewRenderTexture(32, 16);
    // No test calls a create function: making the texture active is what creates its surfaces, as
    // the next check shows.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), &texture);
    // The viewport has to follow the target, 32 by 16 here, and not stay at the size of the
    // drawable.
    GfxRect viewport;
    device->GetViewport(viewport);
    EXPECT_EQ(viewport.width, 32);
    EXPECT_EQ(viewport.height, 16);
    device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    // The first pixel, the last one (31, 15) and the middle show that the clear reached the whole
    // 32 by 16 area.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 15}, std::pair{16, 8}})
    {
        const Pixel pixel = ReadTexturePixel(texture, x, y);
        EXPECT_EQ(pixel.r, 0);
        EXPECT_EQ(pixel.g, 0);
        EXPECT_EQ(pixel.b, 255);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES30RenderTexture, FourSamplesResolveIntoTheTextureWhenTheTargetIsLeft)
{
    if (!GetGraphicsCaps().hasMultiSample)
        GTEST_SKIP() << "the context has no multisampling";
    RenderTexture& texture = NewRenderTexture(64, 64);
    texture.SetAntiAliasing(4);
    texture.SetDepthFormat(0);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    // Without multisampled rendering straight into a texture, the samples need a surface of their
    // own and a separate one to resolve into. With it, nothing is asked of the handle.
    if (!GetGraphicsCaps().hasMultiSampleRTT)
    {
        EXPECT_NE(texture.GetResolveSurfaceHandle(), nullptr);
    }
    draw_scenes::DiagonalEdgeTriangle(*device);
    // Leaving the target resolves it.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    int intermediate = 0;
    int white = 0;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
        {
            const Pixel pixel = ReadTexturePixel(texture, x, y);
            // One, two or three covered samples of four give a red of about 64, 128 or 191, all
            // inside this range. Pixels with no sample or all four covered fall outside it.
            if (pixel.r > 20 && pixel.r < 235)
                ++intermediate;
            else if (pixel.r >= 235)
                ++white;
        }
    // Unresolved or single-sample edges would be only 0 or 255 and leave this count at 0. The
    // upper bound of 200 out of 4096 pixels keeps the blending to the edges.
    EXPECT_GT(intermediate, 30);
    EXPECT_LT(intermediate, 200);
    EXPECT_GT(white, 1500);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES30RenderTexture, AGrabCopiesTheClearedBackBuffer)
{
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    RenderTexture& texture = NewRenderTexture(16, 16);
    // The count is shared by all render textures, so the test compares it with its value before
    // the grab.
    const uint32_t grabs = RenderTexture::GetGrabCount();
    texture.GrabPixels(-4, 0, 64, 64);
    EXPECT_EQ(RenderTexture::GetGrabCount(), grabs + 1);
    // The back buffer is red all over, so this texel is red whichever column the start at -4
    // brings here.
    const Pixel pixel = ReadTexturePixel(texture, 5, 5);
    EXPECT_EQ(pixel.r, 255);
    EXPECT_EQ(pixel.g, 0);
    EXPECT_EQ(pixel.b, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Allocates one image without mipmaps and writes no pixels into it. The tests look at this image
// in memory and do not upload it.
Texture2D& NewTexture2D(int width, int height, TextureFormat format)
{
    auto* texture = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_TRUE(texture->InitImages(width, height, format, 0, 1));
    return *texture;
}

// Points at the first byte of a pixel. Formats other than RGB24 are taken as four bytes wide, and
// x and y must lie inside the image. The view is only a local description; the pointer leads into
// the texture's own data.
const uint8_t* ImagePixel(Texture2D& texture, int x, int y)
{
    ImageReference view;
    EXPECT_TRUE(texture.GetImageReference(view, 0, 0));
    return view.GetRowPtr(y) + x * (texture.GetTextureFormat() == kTexFormatRGB24 ? 3 : 4);
}

TEST_F(GLES30RenderTexture, ReadPixelsFromARenderTextureStartsANegativeRectangleAtZero)
{
    InstallGraphicsServices();
    RenderTexture& target = NewRenderTexture(64, 16);
    ASSERT_TRUE(RenderTexture::SetActive(&target));
    device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    Texture2D& texture = NewTexture2D(64, 16, kTexFormatRGB24);
    // Reading from a render texture is expected to log nothing, while the back-buffer test below
    // expects one message for each read.
    ScopedLogCapture log;
    // From x = -10, 50 wide: 40 columns from x = 0.
    texture.ReadPixels(0, -10, 0, 50, 16, 0, 0, false, false);
    EXPECT_EQ(log.Count(), 0u) << log.All();
    // The first and the last row, to show that all 16 rows were copied.
    for (const int y : {0, 15})
    {
        EXPECT_EQ(ImagePixel(texture, 0, y)[1], 255);
        EXPECT_EQ(ImagePixel(texture, 39, y)[0], 0);
        EXPECT_EQ(ImagePixel(texture, 39, y)[1], 255);
        // The right edge is -10 + 50 = 40, so column 39 is the last one written. Column 40 still
        // holds 205 (0xCD), the byte a new image has here.
        EXPECT_EQ(ImagePixel(texture, 40, y)[0], 205) << "beyond the 40 columns nothing is written";
    }
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    UninstallGraphicsServices();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Stands in for the camera side: no current camera, a window that starts at (4, 4), and a flip
// that leaves rectangles alone. The start is what moves back-buffer reads.
class WindowOffset : public IGraphicsCameraServices
{
public:
    bool GetCurrentCamera(CurrentCameraInfo&) override { return false; }
    Rectf GetWindowRect() override { return Rectf{4.0f, 4.0f, 56.0f, 56.0f}; }
    void FlipScreenRectY(GfxDevice&, GfxRect&) override {}
};

TEST_F(GLES30RenderTexture, ReadPixelsFromTheBackBufferIsOffsetByTheWindowAndCanFlip)
{
    InstallGraphicsServices();
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // Rows 8 and up blue.
    glEnable(GL_SCISSOR_TEST);
    // The scissor confines the blue clear to the rows from 8 up, leaving rows 0 to 7 red from the
    // device's clear.
    glScissor(0, 8, EglTestContext::kWidth, EglTestContext::kHeight - 8);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    WindowOffset window;
    SetGraphicsCameraServices(&window);
    for (const bool flip : {false, true})
    {
        // A new texture for each round, so pixels from the unflipped read cannot satisfy the
        // flipped one.
        Texture2D& texture = NewTexture2D(8, 8, kTexFormatARGB32);
        ScopedLogCapture log;
        // Window rows 0-7 are back-buffer rows 4-11: red below, blue from image row 4.
        texture.ReadPixels(0, 0, 0, 8, 8, 0, 0, flip, false);
        // ASSERT, because the next check takes the first entry. The capture is made anew each
        // round, so the count is 1 both times.
        ASSERT_EQ(log.Count(), 1u) << log.All();
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means that the message begins with this text.
        EXPECT_EQ(log.Texts()[0].rfind("ReadPixels was called to read pixels from system frame buffer, while not "
                                       "inside drawing frame.", 0), 0u);
        for (int y = 0; y < 8; ++y)
        {
            // Unflipped, image row y is buffer row 4 + y, so row 4 is the first blue one. Flipped,
            // it is buffer row 11 - y: row 3 comes from row 8 and is blue, row 4 from row 7 and is
            // red.
            const bool blue = (y >= 4) != flip;
            const uint8_t* p = ImagePixel(texture, 5, y); // A, R, G, B
            EXPECT_EQ(p[0], 255) << y;
            EXPECT_EQ(p[1], blue ? 0 : 255) << "row " << y << (flip ? " flipped" : "");
            EXPECT_EQ(p[3], blue ? 255 : 0) << "row " << y << (flip ? " flipped" : "");
        }
    }
    // The services were given a pointer to a local object, so it is taken back before window goes
    // out of scope.
    SetGraphicsCameraServices(nullptr);
    UninstallGraphicsServices();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
