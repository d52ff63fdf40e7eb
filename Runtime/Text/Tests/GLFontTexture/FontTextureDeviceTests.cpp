// A dynamic font's glyphs written to its texture on the OpenGL ES 3.0 device (ES 3 context) and the ES 2.0
// device (ES 2 context): one sub-rectangle upload per glyph, and the texture drawn onto a quad whose pixels
// read back as the coverage the glyphs were rasterised with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontSystem.h"

namespace
{
// Side in texels shared by the font texture the test expects and the target DrawAlpha renders to.
// Because the two match, index row * kSide + column means the same texel in the drawn and the
// expected arrays.
constexpr int kSide = 256;

// Bitmaps of exact bytes: w × h with pixel (r, k) = c + 16 r + k.
struct Exact
{
    uint32_t character, width, height;
};
// 'A' and 'B' are narrower than the 16 added per row and stay below 256, so each of their bytes is
// distinct and a swapped or shifted pixel shows. 'C' is large enough to wrap: its last pixel is 67
// + 16 * 39 + 29 = 720, stored as 208.
const Exact kGlyphs[] = {{'A', 7, 9}, {'B', 10, 6}, {'C', 30, 40}};

// Stands in for the rasteriser once SetUp installs it. Font, size and style are ignored; a
// character outside kGlyphs returns false with the outputs untouched.
bool RenderExact(Font&, uint32_t character, int32_t, int32_t, const uint8_t*& pixels, uint32_t& width,
                 uint32_t& height, uint32_t& pitch, Rectf& vert, float& advance)
{
    // Static so that the pointer handed out through pixels outlives the call. The next glyph
    // rendered overwrites the same storage.
    static std::vector<uint8_t> s_Bitmap;
    for (const Exact& glyph : kGlyphs)
        if (glyph.character == character)
        {
            s_Bitmap.resize(size_t(glyph.width) * glyph.height);
            for (uint32_t r = 0; r < glyph.height; ++r)
                for (uint32_t k = 0; k < glyph.width; ++k)
                    s_Bitmap[r * glyph.width + k] = uint8_t(character + 16 * r + k);
            pixels = s_Bitmap.data();
            width = glyph.width;
            height = glyph.height;
            pitch = glyph.width;
            vert = Rectf{0.0f, 0.0f, float(width), -float(height)};
            advance = float(width);
            return true;
        }
    return false;
}

GLuint Compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value. The shader name is returned even when compilation fails.
    EXPECT_EQ(ok, GL_TRUE);
    return shader;
}

// Draws the GL texture's alpha over a kSide × kSide target, one fragment per texel, and reads it back
// (GL row 0 first).
std::vector<uint8_t> DrawAlpha(GLuint texture)
{
    // Without a #version line this is GLSL ES 1.00, which both ES 2 and ES 3 contexts accept.
    const char* vertex = "attribute vec2 p; varying vec2 uv;\n"
                         "void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }\n";
    const char* fragment = "precision mediump float; uniform sampler2D t; varying vec2 uv;\n"
                           "void main() { gl_FragColor = vec4(texture2D(t, uv).a); }\n";
    const GLuint program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at link time, so this must precede glLinkProgram; the quad
    // is fed through index 0 below.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    GLuint target = 0, framebuffer = 0;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, kSide, kSide);
    // The device shares this context and may have left any of this state set; blending, a scissor
    // or a colour mask would alter the bytes read back.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Nearest sampling returns stored bytes unblended: fragment x samples at (x + 0.5) / 256, the
    // centre of texel x. The filters stay set on the caller's texture afterwards.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glUniform1i(glGetUniformLocation(program, "t"), 0);
    // With no buffer bound, the last argument of glVertexAttribPointer is a client memory address,
    // so quad must stay alive until the draw.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint8_t> alpha(size_t(kSide) * kSide);
    // The shader writes alpha to all four channels, so the red byte of each pixel is enough.
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = rgba[i * 4];
    glDisableVertexAttribArray(0);
    // Rebinds the test context's own framebuffer before the temporary one is deleted; deleting a
    // bound framebuffer would leave binding 0 instead.
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return alpha;
}

class FontTextureDevice : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RegisterTextClasses();
        RunClassRegisterCallbacks();
        Texture::ResetProcessState();
        ScopedLogCapture quiet;
        shell.api = IsES2() ? 2 : 3;
        device = IsES2() ? CreateGfxDeviceGLES20() : CreateGfxDeviceGLES30();
        ASSERT_NE(device, nullptr);
        SetGfxDevice(device);
        InitFontSystem();
        SetGlyphRenderFunction(&RenderExact);
        // Set last, so TearDown undoes a setup only if it ran to its end, for instance not after
        // the device assertion failed.
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            SetGlyphRenderFunction(nullptr);
            // The object model and font system shut down while the device is still set. The device
            // is then unset before deletion, so the global doesn't refer to a freed object.
            objectmodeltest::StopObjectModel();
            CleanupFontSystem();
            SetGfxDevice(nullptr);
            delete device;
            device = nullptr;
            Texture::ResetProcessState();
            ResetGraphicsCaps();
        }
        GLTest::TearDown();
    }
    GfxDevice* device = nullptr;

private:
    bool m_Started = false;
};

TEST_F(FontTextureDevice, SubRectangleUploadsReadBackAsTheRasterisedCoverage)
{
    EXPECT_FALSE(GetGraphicsCaps().fontTexturesReadable);
    auto* font = static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontNames = {"Exact"};
    font->m_FontSize = 16;
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    // The texture must be attached before OnAfterLoad, after which it is expected to be kSide
    // wide.
    font->m_Texture = texture;
    font->OnAfterLoad(1);
    ASSERT_EQ(texture->GetDataWidth(), kSide);
    // With no CPU copy the texels can't be read from the object, hence the draw and read back.
    EXPECT_FALSE(texture->HasCPUCopy());
    const GLuint name = GetGLTextureName(texture->GetTextureID());
    ASSERT_NE(name, 0u);
    // Cleared: all zero.
    EXPECT_EQ(DrawAlpha(name), std::vector<uint8_t>(size_t(kSide) * kSide, 0));

    const std::vector<uint16_t> text = {'A', 'B', 'C'};
    ASSERT_TRUE(font->RequestCharactersInTexture(text.data(), 3, 16, 0));
    ASSERT_EQ(font->m_CharacterRects.size(), 3u);
    // Expected texels from each record's place: its cell's corner in the texture and its orientation.
    std::vector<uint8_t> expected(size_t(kSide) * kSide, 0);
    for (const CharacterInfo& info : font->m_CharacterRects)
    {
        const Exact* glyph = nullptr;
        for (const Exact& g : kGlyphs)
            if (g.character == info.index)
                glyph = &g;
        ASSERT_NE(glyph, nullptr);
        // Adding 0.5 rounds to the nearest texel, so a float slightly under 40 still gives 40. The
        // glyph's first stored row lies at uv.y + uv.height, and rows count up from there.
        const int x0 = int(info.uv.x * kSide + 0.5f);
        const int y0 = int((info.uv.y + info.uv.height) * kSide + 0.5f);
        for (uint32_t r = 0; r < glyph->height; ++r)
            for (uint32_t k = 0; k < glyph->width; ++k)
            {
                const uint8_t value = uint8_t(glyph->character + 16 * r + k);
                // A flipped glyph: (r, k) is stored at row w - 1 - k, column h - 1 - r.
                const int row = info.flipped ? int(glyph->width - 1 - k) : int(r);
                // For a flipped 10 × 6 glyph the cell is 6 wide and 10 tall: pixel (0, 0) lands at
                // row 9, column 5, and pixel (5, 9) at row 0, column 0.
                const int column = info.flipped ? int(glyph->height - 1 - r) : int(k);
                expected[size_t(y0 + row) * kSide + size_t(x0 + column)] = value;
            }
    }
    // Makes sure the flipped mapping above is really exercised, not just the upright one.
    EXPECT_TRUE(font->m_CharacterRects[1].flipped);
    const std::vector<uint8_t> drawn = DrawAlpha(name);
    int differing = 0;
    // Compares the whole texture, so a stray write outside the three cells counts too. A single
    // total keeps a failure message short.
    for (size_t i = 0; i < drawn.size(); ++i)
        differing += drawn[i] != expected[i];
    EXPECT_EQ(differing, 0);
    DestroySingleObject(font);
    DestroySingleObject(texture);
}
} // namespace
