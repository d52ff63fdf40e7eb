#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Tools/SampleData/SampleContent.h"

namespace
{
struct Rgb
{
    int r, g, b;
};

struct Capture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first

    Rgb At(int x, int y) const
    {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

// The screen pixel (top row 0) of a world point seen by level 0's lit camera: pitched down about x, no yaw.
void Project(float x, float y, float z, const Capture& image, int& px, int& py)
{
    const sampledata::LitSceneValues& v = sampledata::GetLitSceneValues();
    const float pitch = v.cameraPitch * 3.14159265f / 180.0f;
    const float rx = x - v.cameraPosition[0], ry = y - v.cameraPosition[1], rz = z - v.cameraPosition[2];
    const float forward = -ry * std::sin(pitch) + rz * std::cos(pitch);
    const float up = ry * std::cos(pitch) + rz * std::sin(pitch);
    const float tanHalf = std::tan(v.cameraFov * 0.5f * 3.14159265f / 180.0f);
    const float aspect = float(image.width) / float(image.height);
    const float ndcX = rx / (forward * tanHalf * aspect);
    const float ndcY = up / (forward * tanHalf);
    px = int((ndcX + 1.0f) * 0.5f * float(image.width));
    py = int((1.0f - ndcY) * 0.5f * float(image.height));
}

int Channel(float albedo, float light)
{
    return int(std::lround(std::fmin(1.0f, albedo * light) * 255.0f));
}

std::string FrameName(int frame)
{
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%06d.png", frame);
    return name;
}

// The player on the build's bundle through the API for a few frames; the last presented frame is captured
// by the host and read back from its PNG.
void RunAndCapture(const char* api, Capture& image, int frames = 3)
{
    TemporaryFolder folder;
    const std::string captures = folder / "Captures";
    std::string command = std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " + KAVRA_SAMPLE_BUNDLE + " --api " + api +
                          " --frames " + std::to_string(frames) + " --capture --capture-every " + std::to_string(frames) +
                          " --capture-dir " + captures +
                          " --preferences " + folder.Path() + " --home " + folder.Path() + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    ASSERT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_EQ(output.find("OpenGLES error"), std::string::npos) << output;

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, (captures + "/" + FrameName(frames)).c_str())) << output;
    png.format = PNG_FORMAT_RGBA;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr));
    ASSERT_GT(image.width, 16);
    ASSERT_GT(image.height, 16);
}

TEST(SampleLitScene, TheLastPresentedFrameShowsTheLitPlaneAndCubeAndTheCubesShadow)
{
    Capture image;
    RunAndCapture("gles3", image);
    if (HasFatalFailure())
        return;

    const sampledata::LitSceneValues& v = sampledata::GetLitSceneValues();
    const Rgb clear = {Channel(v.background[0], 1.0f), Channel(v.background[1], 1.0f),
                       Channel(v.background[2], 1.0f)};
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{image.width - 3, 2}, std::pair{2, image.height - 3},
                               std::pair{image.width - 3, image.height - 3}})
    {
        const Rgb c = image.At(x, y);
        EXPECT_NEAR(c.r, clear.r, 1) << x << "," << y;
        EXPECT_NEAR(c.g, clear.g, 1) << x << "," << y;
        EXPECT_NEAR(c.b, clear.b, 1) << x << "," << y;
    }

    // The light comes from (1, 1, -1) / sqrt(3): N . L of the plane is 1 / sqrt(3); the default ambient adds
    // 0.2 on every side.
    int px = 0, py = 0;
    Project(-1.5f, 0.0f, -1.5f, image, px, py);
    const float ambient = 0.2f;
    const float planeLight = ambient + 1.0f / std::sqrt(3.0f);
    const Rgb plane = image.At(px, py);
    EXPECT_NEAR(plane.r, Channel(v.planeAlbedo[0], planeLight), 3) << px << "," << py;
    EXPECT_NEAR(plane.g, Channel(v.planeAlbedo[1], planeLight), 3) << px << "," << py;
    EXPECT_NEAR(plane.b, Channel(v.planeAlbedo[2], planeLight), 3) << px << "," << py;

    // The cube turned 45 degrees: the side facing (1, 0, -1) takes the light, the one facing (-1, 0, -1)
    // only the ambient.
    const float h = 0.5f * std::sqrt(0.5f);
    Project(h * 0.8f, 0.5f, -h * 1.2f, image, px, py);
    const Rgb lit = image.At(px, py);
    Project(-h * 0.8f, 0.5f, -h * 1.2f, image, px, py);
    const Rgb dark = image.At(px, py);
    EXPECT_GT(lit.r + lit.g + lit.b, dark.r + dark.g + dark.b + 150);
    EXPECT_NEAR(dark.r, Channel(v.cubeAlbedo[0], ambient), 3);
    EXPECT_NEAR(dark.g, Channel(v.cubeAlbedo[1], ambient), 3);
    EXPECT_NEAR(dark.b, Channel(v.cubeAlbedo[2], ambient), 3);
    const float litLight = ambient + 2.0f / std::sqrt(6.0f);
    EXPECT_NEAR(lit.r, Channel(v.cubeAlbedo[0], litLight), 3);
    EXPECT_NEAR(lit.g, Channel(v.cubeAlbedo[1], litLight), 3);
    EXPECT_NEAR(lit.b, Channel(v.cubeAlbedo[2], litLight), 3);

    // The cube's shadow: the light comes down towards (-1, -1, 1), so the plane behind the cube on the
    // left lies in it and gets the ambient only.
    Project(-1.0f, 0.0f, 0.9f, image, px, py);
    const Rgb shadow = image.At(px, py);
    EXPECT_LE(shadow.r + shadow.g + shadow.b, int(0.6f * float(plane.r + plane.g + plane.b))) << px << "," << py;
    EXPECT_NEAR(shadow.r, Channel(v.planeAlbedo[0], ambient), 3) << px << "," << py;
    EXPECT_NEAR(shadow.g, Channel(v.planeAlbedo[1], ambient), 3) << px << "," << py;
    EXPECT_NEAR(shadow.b, Channel(v.planeAlbedo[2], ambient), 3) << px << "," << py;
}

// Level 0's exhaust drawn by its particle renderer: its burst of coloured billboards shows around the
// emitter from the first frames, on both ES devices.
TEST(SampleLitScene, TheExhaustParticlesShowAroundTheirEmitter)
{
    const sampledata::ExhaustValues& exhaust = sampledata::GetExhaustValues();
    for (const char* api : {"gles3", "gles2"})
    {
        SCOPED_TRACE(api);
        Capture image;
        RunAndCapture(api, image);
        if (HasFatalFailure())
            return;
        int px = 0, py = 0;
        Project(exhaust.position[0], exhaust.position[1], exhaust.position[2], image, px, py);
        // The particles start within the cone's base (radius 1) and have moved a few centimetres: look
        // within a generous square around the emitter for their colour.
        const int reach = image.width / 8;
        int coloured = 0;
        for (int y = std::max(0, py - reach); y < std::min(image.height, py + reach); ++y)
            for (int x = std::max(0, px - reach); x < std::min(image.width, px + reach); ++x)
            {
                const Rgb c = image.At(x, y);
                coloured += std::abs(c.r - exhaust.color[0]) <= 8 && std::abs(c.g - exhaust.color[1]) <= 8 &&
                                    std::abs(c.b - exhaust.color[2]) <= 8
                                ? 1
                                : 0;
            }
        EXPECT_GT(coloured, 20) << "around " << px << "," << py;
    }
}

// The sign's procedural texture as the player generated it while level 0 loaded: the checker's four cells,
// unlit, at the centres of the sign's quarters, on the very first frame (the load waits for the procedural
// worker, so no frame shows the texture's placeholder), on both ES devices.
TEST(SampleLitScene, TheSignShowsItsProceduralTextureFromTheFirstFrame)
{
    const sampledata::SignValues& sign = sampledata::GetSignValues();
    const float q = sampledata::kSignSide * 0.25f;
    for (const char* api : {"gles3", "gles2"})
    {
        Capture image;
        RunAndCapture(api, image, 1);
        if (HasFatalFailure())
            return;
        // Bottom left and top right are the checker's colour, the other two the mortar.
        const struct
        {
            float dx, dy;
            const float* colour;
        } cells[] = {{-q, -q, sign.checker}, {q, q, sign.checker}, {q, -q, sign.mortar}, {-q, q, sign.mortar}};
        for (const auto& cell : cells)
        {
            int px = 0, py = 0;
            Project(sign.centre[0] + cell.dx, sign.centre[1] + cell.dy, sign.centre[2], image, px, py);
            const Rgb c = image.At(px, py);
            EXPECT_NEAR(c.r, Channel(cell.colour[0], 1.0f), 1) << api << " " << px << "," << py;
            EXPECT_NEAR(c.g, Channel(cell.colour[1], 1.0f), 1) << api << " " << px << "," << py;
            EXPECT_NEAR(c.b, Channel(cell.colour[2], 1.0f), 1) << api << " " << px << "," << py;
        }
    }
}

// The title text mesh draws "Kavra" in the built-in font above the sign: white glyph pixels inside its
// block, the background between them and around it.
TEST(SampleLitScene, TheTitleTextMeshShowsItsGlyphsAboveTheSign)
{
    const sampledata::LitSceneValues& values = sampledata::GetLitSceneValues();
    const Rgb background{uint8_t(Channel(values.background[0], 1.0f)), uint8_t(Channel(values.background[1], 1.0f)),
                         uint8_t(Channel(values.background[2], 1.0f))};
    for (const char* api : {"gles3", "gles2"})
    {
        Capture image;
        RunAndCapture(api, image, 1);
        if (HasFatalFailure())
            return;
        // The block: about 1.8 m wide and 0.6 m high around its centre (middle-centre anchor).
        int left = 0, top = 0, right = 0, bottom = 0;
        const float* c = sampledata::kTitleCentre;
        Project(c[0] - 1.2f, c[1] + 0.4f, c[2], image, left, top);
        Project(c[0] + 1.2f, c[1] - 0.4f, c[2], image, right, bottom);
        int white = 0, clear = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
            {
                const Rgb p = image.At(x, y);
                white += p.r > 200 && p.g > 200 && p.b > 200 ? 1 : 0;
                clear += p.r == background.r && p.g == background.g && p.b == background.b ? 1 : 0;
            }
        const int area = (right - left) * (bottom - top);
        EXPECT_GT(white, area / 50) << api;
        EXPECT_GT(clear, area / 3) << api << ": the glyphs are shapes, not blocks";
        // Above the block: only the background.
        for (int x = left; x < right; x += 4)
        {
            const Rgb p = image.At(x, std::max(0, top - 10));
            EXPECT_EQ(p.r, background.r) << api << " " << x;
        }
    }
}

// Level 0's legacy GUI, drawn by the lit camera's GUI layer after its scene: the nine-slice frame at the
// upper right (its opaque border times the colour 0.5, blended by half over the background; its
// translucent centre fainter) and the pixel-correct "kavra-player" in white at the upper left.
TEST(SampleLitScene, TheLegacyGUITextAndTextureShowInTheCapturedFrame)
{
    const sampledata::LitSceneValues& values = sampledata::GetLitSceneValues();
    const Rgb background{Channel(values.background[0], 1.0f), Channel(values.background[1], 1.0f),
                         Channel(values.background[2], 1.0f)};
    const auto blend = [](int texel, int texelAlpha, int under) {
        const float c = float(texel) * 128.0f / 255.0f, a = float(texelAlpha) * 128.0f / 255.0f;
        return int(std::lround(c * a / 255.0f + float(under) * (255.0f - a) / 255.0f));
    };
    for (const char* api : {"gles3", "gles2"})
    {
        Capture image;
        RunAndCapture(api, image);
        if (HasFatalFailure())
            return;
        // The frame's rect in pixels, top row 0.
        const float cx = sampledata::kGUITexturePosition[0] * float(image.width);
        const float cy = (1.0f - sampledata::kGUITexturePosition[1]) * float(image.height);
        const float* inset = sampledata::kGUITextureInset;
        const int left = int(std::floor(cx + inset[0] + 0.5f)), right = int(std::floor(cx + inset[0] + inset[2] + 0.5f));
        const int bottom = int(std::floor(cy - inset[1] + 0.5f)), top = int(std::floor(cy - inset[1] - inset[3] + 0.5f));
        const uint8_t* border = sampledata::kGUIFrameBorderColor;
        const uint8_t* centre = sampledata::kGUIFrameCentreColor;
        const int midY = (top + bottom) / 2, midX = (left + right) / 2;
        for (const auto& [x, y] : {std::pair{left + 3, midY}, std::pair{right - 4, midY}, std::pair{midX, top + 3},
                                   std::pair{midX, bottom - 4}})
        {
            const Rgb p = image.At(x, y);
            EXPECT_NEAR(p.r, blend(border[0], border[3], background.r), 3) << api << " border " << x << "," << y;
            EXPECT_NEAR(p.g, blend(border[1], border[3], background.g), 3) << api << " border " << x << "," << y;
            EXPECT_NEAR(p.b, blend(border[2], border[3], background.b), 3) << api << " border " << x << "," << y;
        }
        const Rgb middle = image.At(midX, midY);
        EXPECT_NEAR(middle.r, blend(centre[0], centre[3], background.r), 3) << api;
        EXPECT_NEAR(middle.b, blend(centre[2], centre[3], background.b), 3) << api;
        const Rgb outside = image.At(left - 3, midY);
        EXPECT_EQ(outside.r, background.r) << api;

        // The label: white glyph pixels below its upper-left corner, none above it.
        const int textX = int(std::floor(sampledata::kGUITextPosition[0] * float(image.width) + 0.5f));
        const int textY = image.height - int(std::floor(sampledata::kGUITextPosition[1] * float(image.height) + 0.5f));
        int white = 0;
        for (int y = textY; y < textY + 24 && y < image.height; ++y)
            for (int x = textX; x < textX + 120 && x < image.width; ++x)
            {
                const Rgb p = image.At(x, y);
                white += p.r > 200 && p.g > 200 && p.b > 200 ? 1 : 0;
            }
        EXPECT_GT(white, 40) << api;
        for (int x = textX; x < textX + 120; x += 3)
            EXPECT_EQ(image.At(x, std::max(0, textY - 3)).r, background.r) << api << " " << x;
    }
}

// The ES 2.0 player presents and captures the same scene: the frame is read from the screen's framebuffer
// as it is shown, not cleared by being bound as the device's back buffer again. Outside the cube's shadow
// (which the ES 3.0 device draws with its native shadow maps) the pixels agree.
TEST(SampleLitScene, TheES2PlayerCapturesTheSceneTheES3PlayerCaptures)
{
    Capture es3;
    RunAndCapture("gles3", es3);
    Capture es2;
    RunAndCapture("gles2", es2);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(es2.width, es3.width);
    ASSERT_EQ(es2.height, es3.height);

    const sampledata::LitSceneValues& v = sampledata::GetLitSceneValues();
    const float h = 0.5f * std::sqrt(0.5f);
    // The clear colour, the lit plane, and both sides of the cube.
    const float points[][3] = {{-1.5f, 0.0f, -1.5f}, {1.5f, 0.0f, -1.5f}, {h * 0.8f, 0.5f, -h * 1.2f},
                               {-h * 0.8f, 0.5f, -h * 1.2f}};
    std::vector<std::pair<int, int>> pixels = {{2, 2}, {es3.width - 3, es3.height - 3}};
    for (const auto& p : points)
    {
        int px = 0, py = 0;
        Project(p[0], p[1], p[2], es3, px, py);
        pixels.emplace_back(px, py);
    }
    const Rgb clear = {Channel(v.background[0], 1.0f), Channel(v.background[1], 1.0f), Channel(v.background[2], 1.0f)};
    EXPECT_NEAR(es2.At(2, 2).b, clear.b, 1);
    for (const auto& [x, y] : pixels)
    {
        const Rgb a = es2.At(x, y);
        const Rgb b = es3.At(x, y);
        EXPECT_NEAR(a.r, b.r, 2) << x << "," << y;
        EXPECT_NEAR(a.g, b.g, 2) << x << "," << y;
        EXPECT_NEAR(a.b, b.b, 2) << x << "," << y;
    }
    // Everywhere but the shadow: at most a twentieth of the frame differs by more than 2.
    size_t differing = 0;
    for (size_t i = 0; i + 3 < es3.rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(es2.rgba[i + c]) - int(es3.rgba[i + c])) > 2)
            {
                ++differing;
                break;
            }
    EXPECT_LT(differing, es3.rgba.size() / 4 / 20) << differing << " pixels differ";
}

// The sample's frames change: at frame 60 the crate has fallen onto the floor in front of the lit block,
// and at frame 120 level 1 is loaded alone and its own camera shows the garage floor.
TEST(SampleLitScene, TheCrateLandsInViewAndLevelOneHasACameraOfItsOwn)
{
    Capture landed;
    RunAndCapture("gles3", landed, 60);
    Capture garage;
    RunAndCapture("gles3", garage, 120);
    if (HasFatalFailure())
        return;
    const sampledata::LitSceneValues& v = sampledata::GetLitSceneValues();
    // The crate's lit front face (facing the camera, -z) at its resting place: its albedo times the ambient
    // and the light's N . L of (0, 0, -1) (1 / sqrt(3)).
    int px = 0, py = 0;
    Project(0.0f, 0.5f, -3.0f, landed, px, py);
    const Rgb crate = landed.At(px, py);
    const float light = 0.2f + 1.0f / std::sqrt(3.0f);
    EXPECT_NEAR(crate.r, Channel(v.crateAlbedo[0], light), 3) << px << "," << py;
    EXPECT_NEAR(crate.g, Channel(v.crateAlbedo[1], light), 3) << px << "," << py;
    EXPECT_NEAR(crate.b, Channel(v.crateAlbedo[2], light), 3) << px << "," << py;

    // The garage: its clear colour at the top, its floor (white under the ambient light) in the lower half.
    const Rgb top = garage.At(garage.width / 2, 2);
    EXPECT_NEAR(top.r, Channel(v.garageBackground[0], 1.0f), 1);
    EXPECT_NEAR(top.g, Channel(v.garageBackground[1], 1.0f), 1);
    EXPECT_NEAR(top.b, Channel(v.garageBackground[2], 1.0f), 1);
    const Rgb floor = garage.At(garage.width / 2, garage.height / 2);
    EXPECT_GT(floor.r + floor.g + floor.b, top.r + top.g + top.b + 60) << floor.r << "," << floor.g << "," << floor.b;
}
} // namespace
