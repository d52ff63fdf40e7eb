// Texture2D objects made through the engine, uploaded through the ES 2.0 device with the texture
// layer's image services installed, and their GL images read back through a framebuffer byte for byte.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/GraphicsServices.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
// Sets up a real ES 2.0 device over the test context's framebuffer, and takes it down again in an
// order that lets textures release their GL objects. A skipped SetUp still gets a TearDown, so
// m_Started tells whether there is anything to undo.
class GLES20Texture2D : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (!IsES2())
            GTEST_SKIP() << "the ES 2.0 device runs on an ES 2.0 context";
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        // Clears what an earlier test left in the process-wide texture state before the services
        // and the device are put in place.
        Texture::ResetProcessState();
        InstallGraphicsServices();
        shell.api = 2;
        // Takes the log output of device creation, so it does not clutter the test output; it
        // lasts until SetUp returns.
        ScopedLogCapture quiet;
        device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
        ASSERT_NE(device, nullptr);
        SetGfxDevice(device);
        // Wraps the context's own framebuffer in a colour and a depth surface and makes them the
        // device's back buffer, so drawing through the device and drawing with plain GL reach the
        // same pixels.
        const GLuint layer = EglTestContext::Get().GetLayerFramebuffer();
        backColor = CreateColorSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight, true,
                                            1, true);
        backDepth = CreateDepthSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight, true,
                                            1, true);
        RegisterSurfaceFramebufferGLES2(backColor, backDepth, layer);
        SetBackbufferSurfacesGLES2(backColor, backDepth);
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            // Runs while the device is still installed, because textures that are still alive
            // delete their GL objects through it. The device itself goes after its surfaces, and
            // the caps are reset because a test may have changed them.
            objectmodeltest::StopObjectModel();
            SetGfxDevice(nullptr);
            DestroySurfaceRecordGLES2(backColor);
            DestroySurfaceRecordGLES2(backDepth);
            delete device;
            device = nullptr;
            UninstallGraphicsServices();
            Texture::ResetProcessState();
            ResetGraphicsCaps();
            glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
        }
        GLTest::TearDown();
    }

    Texture2D* NewTexture()
    {
        return static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    }

    // Level 0 of a texture name, width × height RGBA pixels, GL row 0 (the first row uploaded) first.
    static std::vector<uint8_t> ReadBack(TextureID texture, int width, int height)
    {
        // The fill value makes a failed read visible: glReadPixels leaves the buffer alone on an
        // error, and 0xCD in all bytes does not look like a black image.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xCD);
        const GLuint name = GetGLTextureName(texture);
        EXPECT_NE(name, 0u);
        // ES 2.0 has no call that returns a texture's pixels, so the texture is attached to a
        // temporary framebuffer and read from there. The previous binding is put back afterwards,
        // so the device's idea of the current framebuffer stays true.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    GfxDeviceGLES20* device = nullptr;
    RenderSurfaceGLES2* backColor = nullptr;
    RenderSurfaceGLES2* backDepth = nullptr;

private:
    bool m_Started = false;
};

// The RGBA value of pixel (x, y) of the test pictures: every byte distinct within a 16 × 16 image.
void PictureRGBA(int x, int y, uint8_t rgba[4])
{
    // For x and y below 16 the value 16 * x + y is different for each pixel, so swapped axes or
    // flipped rows cannot go unnoticed. Pixel (1, 2) is (18, 222, 77, 157). Swapped channels show
    // as well, because the four formulas differ.
    rgba[0] = uint8_t(16 * x + y);
    rgba[1] = uint8_t(255 - 16 * y - x);
    rgba[2] = uint8_t(0x40 + 3 * x + 5 * y);
    rgba[3] = uint8_t(0x80 + 7 * x + 11 * y);
}

// Fills a texture's level 0 with the picture in its own byte order.
void FillPicture(Texture2D& texture, TextureFormat format)
{
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    // The pointer runs through the image without a gap between rows, so a 4 wide RGB24 row takes
    // 12 bytes. Sizes come from the texture, which must have been given its image before.
    uint8_t* data = texture.GetRawImageData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t rgba[4];
            PictureRGBA(x, y, rgba);
            switch (format)
            {
            case kTexFormatRGBA32:
                std::memcpy(data, rgba, 4);
                data += 4;
                break;
            // Alpha goes first: pixel (1, 2) is stored as 157, 18, 222, 77.
            case kTexFormatARGB32:
                *data++ = rgba[3];
                std::memcpy(data, rgba, 3);
                data += 3;
                break;
            case kTexFormatRGB24:
                std::memcpy(data, rgba, 3);
                data += 3;
                break;
            default:
                // FAIL returns from this function alone; the calling test goes on with the texture
                // partly filled but is already marked as failed.
                FAIL() << "no picture for format " << int(format);
            }
        }
}

TEST_F(GLES20Texture2D, FourByFourPicturesArriveByteForByte)
{
    // RGBA32 goes up as it is; ARGB32 is converted through the texture layer's blitter on the way; RGB24
    // has no alpha (read back as 255).
    const TextureFormat formats[] = {kTexFormatRGBA32, kTexFormatARGB32, kTexFormatRGB24};
    for (TextureFormat format : formats)
    {
        SCOPED_TRACE(testing::Message() << "format " << int(format));
        Texture2D* texture = NewTexture();
        ASSERT_TRUE(texture->InitImages(4, 4, format, 0, 1));
        FillPicture(*texture, format);
        ScopedLogCapture log;
        texture->UploadImageData(true);
        // An upload that falls back or complains would write to the log, so an empty one is part
        // of the result.
        EXPECT_EQ(log.Count(), 0u) << log.All();
        EXPECT_TRUE(texture->IsUploaded());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        // Reads the GL image and not the CPU copy, so the comparison covers the conversion and the
        // upload.
        const std::vector<uint8_t> pixels = ReadBack(texture->GetTextureID(), 4, 4);
        std::vector<uint8_t> expected;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                uint8_t rgba[4];
                PictureRGBA(x, y, rgba);
                // The picture's alpha in a 4 x 4 image lies between 128 and 182, so 255 can come
                // only from a texture without alpha.
                if (format == kTexFormatRGB24)
                    rgba[3] = 255;
                expected.insert(expected.end(), rgba, rgba + 4);
            }
        EXPECT_EQ(pixels, expected);
        DestroySingleObject(texture);
    }
}

TEST_F(GLES20Texture2D, ADrawnTextureShowsItsPixels)
{
    // Drawn over the 64 × 64 back buffer with nearest sampling: each texel covers a 16 × 16 block.
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1));
    FillPicture(*texture, kTexFormatRGBA32);
    texture->UploadImageData(true);
    texture->SetFilterMode(0); // point sampling, applied through the device
    // Maps the corners from -1..1 to 0..1, so the texture fills the viewport once and its row 0
    // lands at the bottom, where glReadPixels starts counting.
    const char* vs = "attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = "
                     "vec4(p, 0.0, 1.0); }";
    const char* fs = "precision mediump float; varying vec2 uv; uniform sampler2D t; void main() { "
                     "gl_FragColor = texture2D(t, uv); }";
    const GLuint v = glCreateShader(GL_VERTEX_SHADER);
    const GLuint f = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(v, 1, &vs, nullptr);
    glShaderSource(f, 1, &fs, nullptr);
    glCompileShader(v);
    glCompileShader(f);
    const GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    // An attribute location takes effect at the next link, so this has to come before
    // glLinkProgram.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);
    // The shaders are still attached, so GL just marks them and frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    // The draw goes around the device, so state it may have left behind is set explicitly.
    // Blending in particular would change the result, because the picture's alpha is below 255.
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    glViewport(0, 0, EglTestContext::kWidth, EglTestContext::kHeight);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    // The sampling state is the one the texture's settings gave the device.
    glBindTexture(GL_TEXTURE_2D, GetGLTextureName(texture->GetTextureID()));
    GLint minFilter = 0, magFilter = 0, wrapS = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    // GL starts a texture with a mipmapped minifying filter and a linear magnifying one, so
    // finding nearest for both shows that the filter setting reached the GL object.
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(magFilter, GL_NEAREST);
    EXPECT_EQ(wrapS, GL_REPEAT);
    glUniform1i(glGetUniformLocation(program, "t"), 0);
    static const float quad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    // With no buffer bound, the pointer passed to glVertexAttribPointer is read as client memory;
    // with one bound it would be taken as an offset.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            uint8_t got[4];
            // Samples the middle of each 16 x 16 block, well away from texel edges: texel (3, 0)
            // is read at pixel (56, 8). Rounding in the interpolated coordinate cannot pick a
            // neighbour there.
            glReadPixels(16 * x + 8, 16 * y + 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, got);
            uint8_t want[4];
            PictureRGBA(x, y, want);
            // Vectors compare by content; the bare arrays would compare as addresses.
            EXPECT_EQ(std::vector<uint8_t>(got, got + 4), std::vector<uint8_t>(want, want + 4))
                << "texel " << x << ", " << y;
        }
    // GL state changed under the device.
    device->InvalidateState();
    DestroySingleObject(texture);
}

TEST_F(GLES20Texture2D, PaddedAndScaledNonPowerOfTwoImages)
{
    // Without non-power-of-two support a 5 × 3 texture goes up twice at 8 × 4: the scaled image under the
    // texture's name and the padded one (source at the lower left, last column and row repeated) under
    // its unscaled name.
    GetGraphicsCaps().npotSupport = 0;
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(5, 3, kTexFormatRGBA32, 0, 1));
    FillPicture(*texture, kTexFormatRGBA32);
    ScopedLogCapture log;
    texture->UploadImageData(true);
    EXPECT_EQ(log.Count(), 0u) << log.All();
    // Each side goes up to the next power of two on its own: 5 to 8 and 3 to 4.
    ASSERT_EQ(texture->GetGLWidth(), 8);
    ASSERT_EQ(texture->GetGLHeight(), 4);
    ASSERT_TRUE(texture->IsUnscaledUploaded());
    // The two images need separate GL names, otherwise the second upload would overwrite the
    // first.
    ASSERT_NE(texture->GetUnscaledTextureID(), texture->GetTextureID());

    std::vector<uint8_t> padded;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            uint8_t rgba[4];
            // Coordinates past the source stick to its last column and row, so padded pixel (6, 3)
            // takes source pixel (4, 2).
            PictureRGBA(x < 5 ? x : 4, y < 3 ? y : 2, rgba);
            padded.insert(padded.end(), rgba, rgba + 4);
        }
    EXPECT_EQ(ReadBack(texture->GetUnscaledTextureID(), 8, 4), padded);

    // The scaled image is the blitter's bilinear enlargement of the source, unchanged by the upload.
    std::vector<uint8_t> scaled(8 * 4 * 4, 0);
    // The third argument is the length of a row in bytes: 8 * 4 = 32 and 5 * 4 = 20. The source is
    // the texture's CPU copy, which the upload must have left at its original 5 x 3 for this to
    // match.
    BlitImage(ImageReference(8, 4, 32, kTexFormatRGBA32, scaled.data()),
              ImageReference(5, 3, 20, kTexFormatRGBA32, texture->GetRawImageData()), kImageBlitBilinear);
    EXPECT_EQ(ReadBack(texture->GetTextureID(), 8, 4), scaled);
    DestroySingleObject(texture);
}

TEST_F(GLES20Texture2D, AReloadUploadsTheSamePixelsAgain)
{
    // The device's asset reload (the texture bit) unloads and uploads every texture again.
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1));
    FillPicture(*texture, kTexFormatRGBA32);
    texture->UploadImageData(true);
    // Taken before the reload from the GL image itself, so the test compares two uploads and does
    // not depend on how the picture is made.
    const std::vector<uint8_t> before = ReadBack(texture->GetTextureID(), 4, 4);
    Texture::ReloadAll(true, true, false);
    EXPECT_TRUE(texture->IsUploaded());
    // Asks for the texture ID again instead of keeping the earlier one, so the check holds whether
    // or not the reload gives the texture a new GL name.
    EXPECT_EQ(ReadBack(texture->GetTextureID(), 4, 4), before);
    DestroySingleObject(texture);
}
} // namespace
