/*
 * Tests the path from a screenshot request to a PNG on disk, with fakes for the graphics device,
 * cameras, textures and scene. A test calls RequestScreenshot, which leaves a pending request,
 * then CapturePendingScreenshot, which reads the pixels, then WaitForScreenshotWriter before it
 * looks at the file. The fake device fills a capture with pixels that encode column, row and pass,
 * so the decoded PNG shows where a pixel came from. The other fakes record what was set during the
 * passes and what was restored. Tests without the fixture cover path resolution, size capping and
 * pixel reformatting.
 */
#include "Runtime/Player/Screenshot/Screenshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Graphics/Texture/ImageCoding.h"
#include "Runtime/Player/Screenshot/ScreenshotImage.h"
#include "Runtime/Player/Screenshot/ScreenshotServices.h"

namespace
{
// Pixel of capture number `pass` at column c, row r (rows from the bottom).
uint32_t KnownPixel(int pass, int c, int r)
{
    // Red is the column, green the row, blue the pass, alpha full: KnownPixel(1, 3, 2) is
    // 0xFF010203. Column, row and pass are cut to eight bits, so values repeat after 255.
    return static_cast<uint32_t>(c & 0xFF) | (static_cast<uint32_t>(r & 0xFF) << 8) |
           (static_cast<uint32_t>(pass & 0xFF) << 16) | 0xFF000000u;
}

class FakeDevice : public ScreenshotDevice
{
public:
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override
    {
        // Recorded before the failure check, so a refused capture still appears in requests and
        // still uses up a pass number.
        requests.push_back({x, y, width, height});
        const int pass = captures++;
        if (failAll || pass == failPass)
            return false;
        // The pixels count from the corner of the captured rectangle and ignore x and y, so a
        // wrong origin shows up in requests alone.
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
            {
                const uint32_t p = KnownPixel(pass, c, r);
                // Copied in host byte order, which on a little-endian machine puts red first, as
                // RGBA32 needs. Rows are packed without gaps.
                std::memcpy(rgba32 + 4 * (static_cast<size_t>(r) * width + c), &p, 4);
            }
        return true;
    }
    struct Request
    {
        int x, y, width, height;
    };
    std::vector<Request> requests;
    int captures = 0;
    bool failAll = false;
    // Counts from zero, as captures does; -1 matches no pass.
    int failPass = -1;
};

class FakeCamera : public ScreenshotCamera
{
public:
    FakeCamera(bool ortho, ScreenshotRect pixels) : orthographic(ortho), pixelRect(pixels)
    {
        // Sixteen different values, 1 to 16, so an offset added to the wrong element shows up.
        for (int i = 0; i < 16; ++i)
            automatic[i] = static_cast<float>(i + 1);
    }
    ScreenshotRect GetNormalizedViewportRect() const override { return viewport; }
    void SetNormalizedViewportRect(const ScreenshotRect& rect) override
    {
        viewport = rect;
        ++viewportSets;
    }
    ScreenshotRect GetPixelRect() const override { return pixelRect; }
    bool IsOrthographic() const override { return orthographic; }
    void ResetProjectionMatrix() override
    {
        // Goes back to the automatic matrix but leaves projection as it was; userSet decides which
        // of the two GetProjectionMatrix returns.
        userSet = false;
        ++resets;
    }
    Matrix4x4f GetProjectionMatrix() const override
    {
        Matrix4x4f m;
        for (int i = 0; i < 16; ++i)
            m[i] = userSet ? projection[i] : automatic[i];
        return m;
    }
    void SetProjectionMatrix(const Matrix4x4f& m) override
    {
        for (int i = 0; i < 16; ++i)
            projection[i] = m[i];
        userSet = true;
        // Keeps a copy of the matrix, so a test can check one pass after later passes have
        // replaced it.
        setProjections.push_back(std::vector<float>(projection, projection + 16));
    }

    bool orthographic;
    ScreenshotRect pixelRect;
    // Not the full screen, so a viewport that is left at full size after a capture would be
    // noticed.
    ScreenshotRect viewport{0.1f, 0.2f, 0.5f, 0.6f};
    float automatic[16];
    float projection[16] = {};
    bool userSet = false;
    int resets = 0;
    int viewportSets = 0;
    std::vector<std::vector<float>> setProjections;
};

class FakeTexture : public ScreenshotTexture
{
public:
    FakeTexture(bool mips, float b) : mipMaps(mips), bias(b) {}
    float GetMipMapBias() const override { return bias; }
    void SetMipMapBias(float b) override { bias = b; }
    bool HasMipMap() const override { return mipMaps; }
    // Counts calls alone; the bias itself changes in SetMipMapBias.
    void ApplySettings() override { ++applied; }
    bool mipMaps;
    float bias;
    int applied = 0;
};

// Plays two services at once: the fixture passes the same object as renderer and as textures.
class FakeScene : public ScreenshotRenderer, public ScreenshotTextures
{
public:
    ScreenshotRect GetWindowRect() const override { return window; }
    void GetOnScreenCameras(std::vector<int>& ids) const override
    {
        // The map gives the IDs in rising order. A destroyed camera is still listed here;
        // FindCamera is what reports it gone.
        for (const auto& entry : cameras)
            ids.push_back(entry.first);
    }
    ScreenshotCamera* FindCamera(int id) override
    {
        auto it = cameras.find(id);
        // Null for an unknown ID and for one marked destroyed. The FakeCamera itself lives on in
        // the test, which can still read its records.
        return it == cameras.end() || destroyed.count(id) ? nullptr : it->second;
    }
    void RenderOnScreenCameras() override
    {
        // Counted first, so a destroyAfterRender of 1 means the end of the first render.
        ++renders;
        // One value per texture per render: with two textures, pass p starts at index 2 * p.
        for (FakeTexture* t : textures)
            biasesWhileRendering.push_back(t->bias);
        anisoWhileRendering.push_back(anisoMax);
        if (renders == destroyAfterRender)
            destroyed[destroyId] = true;
    }
    void RepaintGUIAndOverlayCanvases() override { ++repaints; }
    void GetAllTextures(std::vector<ScreenshotTexture*>& out) override
    {
        for (FakeTexture* t : textures)
            out.push_back(t);
    }
    void GetAnisoLimits(int& minimum, int& maximum) const override
    {
        minimum = anisoMin;
        maximum = anisoMax;
    }
    void SetAnisoLimits(int minimum, int maximum) override
    {
        anisoMin = minimum;
        anisoMax = maximum;
    }

    ScreenshotRect window{0, 0, 6, 4};
    std::map<int, FakeCamera*> cameras;
    std::map<int, bool> destroyed;
    std::vector<FakeTexture*> textures;
    int renders = 0;
    int repaints = 0;
    int destroyAfterRender = -1;
    int destroyId = 0;
    // Neither limit is the 16 expected as maximum during supersized passes, so limits that are not
    // put back show up.
    int anisoMin = 2, anisoMax = 9;
    std::vector<float> biasesWhileRendering;
    std::vector<int> anisoWhileRendering;
};

struct DecodedPNG
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // top row first
};

bool DecodePNG(const std::string& path, DecodedPNG& out)
{
    // libpng's simplified reader needs a zeroed structure with the version set before its first
    // call.
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Chosen before PNG_IMAGE_SIZE, which takes the bytes per pixel from it: three for RGB.
    image.format = PNG_FORMAT_RGB;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first.
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

class ScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
        // array.
        char pattern[] = "/tmp/kavra-screenshot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        SetPlatformFoldersRoot(root.c_str());
        // Asked for after the root is set, so that it lies inside the temporary folder.
        documents = std::string(GetPersistentDataPath().c_str());
        ASSERT_FALSE(documents.empty());
        ScreenshotServices services;
        // The services hold pointers to fixture members, which is why TearDown replaces them
        // before the members are destroyed.
        services.device = &device;
        services.renderer = &scene;
        services.textures = &scene;
        SetScreenshotServices(services);
        SetSaveImageAsPNGFunction(&SaveImageAsPNG);
    }
    void TearDown() override
    {
        // The writer may still be busy. Waiting comes first, so that it neither loses its PNG
        // function midway nor writes into a folder that is being deleted.
        WaitForScreenshotWriter();
        SetScreenshotServices(ScreenshotServices());
        SetSaveImageAsPNGFunction(nullptr);
        SetPlatformFoldersRoot("");
        DeleteFileOrDirectory(root.c_str());
    }

    std::string root, documents;
    FakeDevice device;
    FakeScene scene;
};
} // namespace

TEST_F(ScreenshotTest, PlainCaptureWritesTheScreenAsPNG)
{
    // Fractions are cut, not rounded: 6.9 by 4.2 must give a 6 by 4 capture.
    scene.window = ScreenshotRect{3.0f, 1.0f, 6.9f, 4.2f};
    for (int factor : {0, 1})
    {
        // Assigned in place, because the services hold the address of device. The reset brings
        // pass numbering back to 0, which the expected pixels rely on.
        device = FakeDevice();
        ASSERT_TRUE(RequestScreenshot("shot.png", factor));
        EXPECT_TRUE(IsScreenshotPending());
        CapturePendingScreenshot();
        // The request ends with the capture, but the file is stored by the writer, hence the wait
        // before decoding.
        EXPECT_FALSE(IsScreenshotPending());
        WaitForScreenshotWriter();

        EXPECT_EQ(scene.renders, 0) << "the current frame is read as it is";
        ASSERT_EQ(device.requests.size(), 1u);
        EXPECT_EQ(device.requests[0].x, 3);
        EXPECT_EQ(device.requests[0].y, 1);
        EXPECT_EQ(device.requests[0].width, 6);
        EXPECT_EQ(device.requests[0].height, 4);

        DecodedPNG png;
        ASSERT_TRUE(DecodePNG(documents + "/shot.png", png));
        ASSERT_EQ(png.width, 6);
        ASSERT_EQ(png.height, 4);
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 6; ++c)
            {
                const uint32_t expected = KnownPixel(0, c, 3 - row); // PNG rows start at the top
                const uint8_t* p = &png.rgb[(static_cast<size_t>(row) * 6 + c) * 3];
                EXPECT_EQ(p[0], expected & 0xFF);
                EXPECT_EQ(p[1], (expected >> 8) & 0xFF);
                EXPECT_EQ(p[2], (expected >> 16) & 0xFF);
            }
    }
}

TEST_F(ScreenshotTest, SuperSizeInterleavesThePasses)
{
    FakeCamera perspective(false, ScreenshotRect{0, 0, 100, 50});
    scene.cameras[10] = &perspective;
    ASSERT_TRUE(RequestScreenshot("big.png", 2));
    CapturePendingScreenshot();
    WaitForScreenshotWriter();
    // Factor 2 takes 2 x 2 passes over the default 6 by 4 window, with a fresh render and repaint
    // for each, and gives a 12 by 8 image.
    EXPECT_EQ(scene.renders, 4);
    EXPECT_EQ(scene.repaints, 4);
    EXPECT_EQ(device.captures, 4);

    DecodedPNG png;
    ASSERT_TRUE(DecodePNG(documents + "/big.png", png));
    ASSERT_EQ(png.width, 12);
    ASSERT_EQ(png.height, 8);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 12; ++col)
        {
            // The remainder by the factor picks the pass, the quotient picks the pixel within it.
            // Image row 2, column 5 is bottom row 5, so i and j are 1: pass 3, pixel (2, 2).
            const int bottomRow = 7 - row;
            const int i = col % 2, j = bottomRow % 2;
            const uint32_t expected = KnownPixel(j * 2 + i, col / 2, bottomRow / 2);
            const uint8_t* p = &png.rgb[(static_cast<size_t>(row) * 12 + col) * 3];
            // Compares the three colour bytes at once, without alpha, and stops at the first wrong
            // pixel instead of reporting up to 96.
            ASSERT_EQ(p[0] | (p[1] << 8) | (p[2] << 16), static_cast<int>(expected & 0xFFFFFF))
                << col << "," << bottomRow;
        }
    // Pass (i 1, j 0) is the second capture: it supplies odd columns of even rows.
    const uint8_t* oddEven = &png.rgb[(static_cast<size_t>(7) * 12 + 3) * 3];
    // Image row 7 is bottom row 0, and column 3 gives i 1. Blue holds the pass number, hence 1.
    EXPECT_EQ(oddEven[2], 1);
}

TEST_F(ScreenshotTest, SuperSizeOffsetsProjectionsAndRestoresCameras)
{
    FakeCamera perspective(false, ScreenshotRect{0, 0, 100, 50});
    FakeCamera ortho(true, ScreenshotRect{0, 0, 40, 20});
    FakeCamera doomed(false, ScreenshotRect{0, 0, 10, 10});
    scene.cameras[2] = &perspective;
    scene.cameras[4] = &ortho;
    scene.cameras[6] = &doomed;
    // Camera 6 vanishes at the end of the first render, so the three later passes and the restore
    // must cope with an ID that no longer resolves.
    scene.destroyAfterRender = 1;
    scene.destroyId = 6;
    const ScreenshotRect viewport = perspective.viewport;

    ASSERT_TRUE(RequestScreenshot("cams.png", 2));
    // No wait for the writer: the checks below read camera state, which is final when this
    // returns, and TearDown waits before the folder goes.
    CapturePendingScreenshot();

    ASSERT_EQ(perspective.setProjections.size(), 4u);
    ASSERT_EQ(ortho.setProjections.size(), 4u);
    for (int pass = 0; pass < 4; ++pass)
    {
        const int i = pass % 2, j = pass / 2;
        // A pass is shifted by -0.5 or 0 pixels, and dividing by half the width turns pixels into
        // clip units, where the view is 2 wide. For width 100 and i 0 that is -0.5 / 50 = -0.01;
        // for i 1 it is 0.
        const float dxP = (static_cast<float>(i) / 2.0f - 0.5f) / (100 * 0.5f);
        const float dyP = (static_cast<float>(j) / 2.0f - 0.5f) / (50 * 0.5f);
        const std::vector<float>& p = perspective.setProjections[pass];
        // Measured from the automatic matrix in each pass, so offsets that piled up from pass to
        // pass would fail.
        EXPECT_EQ(p[8], perspective.automatic[8] + dxP) << pass;
        EXPECT_EQ(p[9], perspective.automatic[9] + dyP) << pass;
        EXPECT_EQ(p[12], perspective.automatic[12]) << pass;

        const float dxO = (static_cast<float>(i) / 2.0f - 0.5f) / (40 * 0.5f);
        const float dyO = (static_cast<float>(j) / 2.0f - 0.5f) / (20 * 0.5f);
        const std::vector<float>& o = ortho.setProjections[pass];
        // Orthographic views take the shift in the translation elements, with the opposite sign. A
        // perspective divide by negative depth flips the sign of an offset in elements 8 and 9, so
        // both kinds of camera move the image the same way.
        EXPECT_EQ(o[12], ortho.automatic[12] - dxO) << pass;
        EXPECT_EQ(o[13], ortho.automatic[13] - dyO) << pass;
        EXPECT_EQ(o[8], ortho.automatic[8]) << pass;
    }
    EXPECT_EQ(doomed.setProjections.size(), 1u) << "destroyed after the first pass";
    EXPECT_EQ(doomed.viewportSets, 0) << "a destroyed camera is not restored";

    EXPECT_FALSE(perspective.userSet) << "projections are automatic again";
    EXPECT_FALSE(ortho.userSet);
    // One viewport call for the whole capture, not one per pass.
    EXPECT_EQ(perspective.viewportSets, 1);
    EXPECT_EQ(perspective.viewport.x, viewport.x);
    EXPECT_EQ(perspective.viewport.height, viewport.height);
}

TEST_F(ScreenshotTest, SuperSizeSharpensMipMapsAndRestoresThem)
{
    FakeTexture mipped(true, 0.0f);
    FakeTexture flat(false, 0.25f);
    scene.textures = {&mipped, &flat};
    ASSERT_TRUE(RequestScreenshot("mips.png", 2));
    CapturePendingScreenshot();

    // Four passes times two textures, the mipped one first in each pair.
    ASSERT_EQ(scene.biasesWhileRendering.size(), 8u);
    for (int pass = 0; pass < 4; ++pass)
    {
        EXPECT_EQ(scene.biasesWhileRendering[2 * pass], -2.0f);
        // A texture without mipmaps keeps its own bias during the passes.
        EXPECT_EQ(scene.biasesWhileRendering[2 * pass + 1], 0.25f);
        EXPECT_EQ(scene.anisoWhileRendering[pass], 16);
    }
    EXPECT_EQ(mipped.bias, 0.0f);
    EXPECT_EQ(flat.bias, 0.25f);
    // Once for the changed settings and once for the restored ones, over the whole capture. The
    // flat texture gets both calls although its bias does not change.
    EXPECT_EQ(mipped.applied, 2);
    EXPECT_EQ(flat.applied, 2);
    EXPECT_EQ(scene.anisoMin, 2);
    EXPECT_EQ(scene.anisoMax, 9);
}

TEST_F(ScreenshotTest, FailedCapturesAreReportedAndWriteNothing)
{
    struct Case
    {
        const char* name;
        int factor;
        bool failAll;
        int failPass;
        ScreenshotRect window;
    };
    // Pass 2 is the third of four, so two good captures come before that failure and still must
    // not lead to a file.
    const Case cases[] = {
        {"device refuses", 1, true, -1, {0, 0, 6, 4}},
        {"one supersized pass fails", 2, false, 2, {0, 0, 6, 4}},
        {"empty window", 1, false, -1, {0, 0, 0, 4}},
        {"window beyond the size limit", 1, false, -1, {0, 0, 20000, 4}},
    };
    for (const Case& c : cases)
    {
        device = FakeDevice();
        device.failAll = c.failAll;
        device.failPass = c.failPass;
        scene.window = c.window;
        // The request is accepted in all four cases; the failure comes out when the capture runs.
        ASSERT_TRUE(RequestScreenshot("fail.png", c.factor));
        ScopedLogCapture log;
        CapturePendingScreenshot();
        WaitForScreenshotWriter();
        // A failed capture uses up the request, so it is not tried again on a later frame.
        EXPECT_FALSE(IsScreenshotPending()) << c.name;
        ASSERT_EQ(log.Count(), 1u) << c.name << log.All();
        // rfind with start 0 returns 0 exactly when the text begins with the message, so further
        // text may follow the newline.
        EXPECT_EQ(log.Texts()[0].rfind("Failed to capture screen shot\n", 0), 0u) << c.name;
        EXPECT_FALSE(IsFileCreated((documents + "/fail.png").c_str())) << c.name;
    }
}

TEST_F(ScreenshotTest, WithoutServicesTheCaptureFails)
{
    // Replaces the fakes that SetUp installed. A request needs no services, so it still succeeds
    // and the capture is what reports the failure.
    SetScreenshotServices(ScreenshotServices());
    ASSERT_TRUE(RequestScreenshot("none.png", 1));
    ScopedLogCapture log;
    CapturePendingScreenshot();
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Texts()[0].rfind("Failed to capture screen shot\n", 0), 0u);
}

TEST_F(ScreenshotTest, StoreFailureIsReported)
{
    // The folder is not created beforehand. The path lies inside the persistent folder, so the
    // request passes and the error arises when the file is saved.
    ASSERT_TRUE(RequestScreenshot("missing-folder/shot.png", 1));
    ScopedLogCapture log;
    CapturePendingScreenshot();
    WaitForScreenshotWriter();
    bool stored = false;
    // Searches the whole log, since other messages may come with this one.
    for (const std::string& text : log.Texts())
        stored = stored || text.rfind("Failed to store screen shot\n", 0) == 0;
    EXPECT_TRUE(stored) << log.All();
}

TEST_F(ScreenshotTest, WithoutAPNGWriterNothingIsStored)
{
    // The capture itself works here, so the message speaks of storing, not capturing.
    SetSaveImageAsPNGFunction(nullptr);
    ASSERT_TRUE(RequestScreenshot("unwritten.png", 1));
    ScopedLogCapture log;
    CapturePendingScreenshot();
    WaitForScreenshotWriter();
    ASSERT_EQ(log.Count(), 1u) << log.All();
    EXPECT_EQ(log.Texts()[0].rfind("Failed to store screen shot\n", 0), 0u);
    EXPECT_FALSE(IsFileCreated((documents + "/unwritten.png").c_str()));
}

TEST_F(ScreenshotTest, CaptureWithoutRequestDoesNothing)
{
    // Relies on earlier tests leaving no request behind, as the pending state is not part of the
    // fixture.
    EXPECT_FALSE(IsScreenshotPending());
    CapturePendingScreenshot();
    EXPECT_EQ(device.captures, 0);
}

TEST_F(ScreenshotTest, RefusedPathsAreLoggedAndLeaveNoRequest)
{
    ScopedLogCapture log;
    // An absolute path outside the folder is refused and logged at once, without waiting for a
    // capture.
    EXPECT_FALSE(RequestScreenshot("/etc/passwd", 1));
    EXPECT_FALSE(IsScreenshotPending());
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Texts()[0].rfind(
                  "Screen shot path '/etc/passwd' must name a file inside the persistent data folder\n", 0),
              0u)
        << log.All();
}

TEST(ScreenshotPath, StaysInsideThePersistentFolder)
{
    struct Case
    {
        const char* path;
        const char* expected; // empty: refused
    };
    // Relative paths cannot climb out: a ".." at the top is dropped, so "../../etc/passwd" ends up
    // below Documents. Absolute paths must already lie inside, and one that climbs out is refused.
    // "DocumentsX" shows that the match ends at a folder boundary, not at a shared prefix. The
    // folder itself, a trailing slash or nothing but ".." names no file and is refused too.
    const Case cases[] = {
        {"shot.png", "/data/Documents/shot.png"},
        {"a/b/../shot.png", "/data/Documents/a/shot.png"},
        {"../../etc/passwd", "/data/Documents/etc/passwd"},
        {"./x/./y.png", "/data/Documents/x/y.png"},
        {"/data/Documents/abs.png", "/data/Documents/abs.png"},
        {"/data/Documents/sub/../abs.png", "/data/Documents/abs.png"},
        {"/data/Documents/../escape.png", ""},
        {"/data/DocumentsX/near.png", ""},
        {"/data/Documents", ""},
        {"/data/Documents/", ""},
        {"/etc/passwd", ""},
        {"", ""},
        {"..", ""},
        {"dir/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ResolveScreenshotPath(c.path, "/data/Documents/").c_str()), c.expected)
            << c.path;
    EXPECT_EQ(std::string(ResolveScreenshotPath("x.png", "").c_str()), "") << "no persistent folder";
}

TEST(ScreenshotSuperSize, IsCapped)
{
    struct Case
    {
        int requested, width, height, expected;
    };
    // Requests below 1 become 1 and the factor stops at 16. The enlarged sides are limited as
    // well: 2048 x 8 = 16384 still fits, while 2048 x 9 does not, and 6000 x 3 = 18000 is lowered
    // to 2, giving 12000.
    const Case cases[] = {{-3, 100, 100, 1},  {0, 100, 100, 1},   {1, 100, 100, 1},   {2, 100, 100, 2},
                          {16, 100, 100, 16}, {40, 100, 100, 16}, {8, 2048, 1536, 8}, {9, 2048, 1536, 8},
                          {4, 16384, 10, 1},  {3, 6000, 4000, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampScreenshotSuperSize(c.requested, c.width, c.height), c.expected)
            << c.requested << " " << c.width << "x" << c.height;
}

TEST(ScreenshotImage, ReformatDropsAlpha)
{
    ScreenshotImage image(2, 1, ScreenshotImage::kFormatRGBA32);
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(image.GetPixels(), pixels, 8);
    // Four bytes a pixel become three, and the rows close up: 2 pixels x 3 bytes = 6, with no
    // padding at the end.
    image.Reformat(ScreenshotImage::kFormatRGB24);
    const uint8_t expected[6] = {1, 2, 3, 5, 6, 7};
    EXPECT_EQ(std::memcmp(image.GetPixels(), expected, 6), 0);
    EXPECT_EQ(image.GetRowBytes(), 6u);
}

TEST_F(ScreenshotTest, OversizedFactorIsLoweredWithAWarning)
{
    // 2000 x 12 = 24000 is too wide, and so is 2000 x 9 = 18000, but 2000 x 8 = 16000 fits. The
    // capture goes ahead at 8 instead of failing.
    scene.window = ScreenshotRect{0, 0, 2000, 3};
    ASSERT_TRUE(RequestScreenshot("wide.png", 12));
    ScopedLogCapture log;
    CapturePendingScreenshot();
    WaitForScreenshotWriter();
    ASSERT_EQ(log.Count(), 1u) << log.All();
    EXPECT_EQ(log.Texts()[0].rfind("Screen shot supersize 12 lowered to 8\n", 0), 0u) << log.All();
    EXPECT_EQ(log.Entries()[0].level, 2) << "a warning";
    // The lowered factor sets the number of passes: 8 x 8 = 64, not 144.
    EXPECT_EQ(device.captures, 64);
    DecodedPNG png;
    ASSERT_TRUE(DecodePNG(documents + "/wide.png", png));
    EXPECT_EQ(png.width, 16000);
    EXPECT_EQ(png.height, 24);
}
