#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Game/GameTexts.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Graphics/Texture/Tests/ImageFixtureWriters.h"
#include "Tools/GameData/GameMenuAssets.h"
#include "Tools/GameData/GameMenuLooks.h"

namespace menulookstest
{
// A capture's pixels, top row first.
struct LooksCapture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

int RunLooksCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    if (output.size() > 3000)
        output = output.substr(output.size() - 3000);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The game's bundle with the scene first, run on Mesa's OpenGL ES 3 for 90 frames (1.5 s on the virtual
// clock), its last frame captured and decoded.
void CaptureScene(int scene, const TemporaryFolder& folder, LooksCapture& capture)
{
    const std::string bundle = folder / ("Scene" + std::to_string(scene));
    std::string output;
    ASSERT_EQ(RunLooksCommand(std::string(KAVRA_GAME_DATA_PROGRAM) + " --game --first-scene " + std::to_string(scene) +
                                  " " + bundle + "/Data >/dev/null",
                              output),
              0)
        << output;
    ASSERT_EQ(RunLooksCommand(std::string(KAVRA_PLAYER_PROGRAM) + " --write-metadata " + bundle + "/Data/Managed", output),
              0)
        << output;
    const std::string captures = bundle + "-captures";
    ASSERT_EQ(RunLooksCommand(std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " + bundle + " --home " + bundle +
                                  "-home --preferences " + bundle + "-prefs --api gles3 --frames 90 --capture "
                                  "--capture-every 90 --capture-dir " + captures,
                              output),
              0)
        << output;
    std::ifstream in(captures + "/frame_000090.png", std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(imagefixture::DecodePngRGBA(png, capture.width, capture.height, capture.rgba)) << scene;
    ASSERT_EQ(capture.width, 1334);
    ASSERT_EQ(capture.height, 750);
}

std::vector<uint8_t> SpriteRgb(const char* name)
{
    uint8_t rgb[3];
    gamebundle::SpriteColour(name, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

bool Near(const uint8_t* p, const std::vector<uint8_t>& rgb, int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(p[c]) - int(rgb[size_t(c)])) > tolerance)
            return false;
    return true;
}

// The colours of the capture (a full frame of one colour is a screen that drew nothing).
size_t DistinctColours(const LooksCapture& capture)
{
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < capture.rgba.size() && colours.size() < 64; i += 4 * 7)
        colours.insert(uint32_t(capture.rgba[i]) << 16 | uint32_t(capture.rgba[i + 1]) << 8 | capture.rgba[i + 2]);
    return colours.size();
}

// The share of the top rows' pixels (rows 4-12, the header bar's middle half across) whose colour is the
// header bar's background colour, or that colour dimmed evenly (a popup's dark backdrop over it).
double HeaderShare(const LooksCapture& capture)
{
    const std::vector<uint8_t> header = SpriteRgb(gamebundle::kLooksHeaderBarSprite);
    int inside = 0, total = 0;
    for (int y = 4; y <= 12; ++y)
        for (int x = capture.width / 4; x < capture.width * 3 / 4; x += 3)
        {
            ++total;
            const uint8_t* p = capture.At(x, y);
            const double k = double(p[0]) / double(header[0]);
            if (k < 0.2 || k > 1.02)
                continue;
            bool even = true;
            for (int c = 1; c < 3; ++c)
                even = even && std::abs(double(p[c]) - k * double(header[size_t(c)])) <= 3.0;
            inside += even ? 1 : 0;
        }
    return double(inside) / double(total);
}

// Within the box around the pixels of a button's backing colour: how many are that colour and how many
// are near white (the label's text). Both many: the text reads on its button.
void ButtonTextPixels(const LooksCapture& capture, int& backing, int& text)
{
    const std::vector<uint8_t> button = SpriteRgb(gamebundle::kLooksButtonSprite);
    int x0 = capture.width, y0 = capture.height, x1 = -1, y1 = -1;
    backing = 0;
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
            if (Near(capture.At(x, y), button, 2))
            {
                ++backing;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    text = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const uint8_t* p = capture.At(x, y);
            text += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
        }
}

// What the menu levels look like on ES 3: the main screen shows its header bar along the top (under the
// welcome popup's backdrop), the account forms' and the options' captions read on their buttons, and no
// screen is one flat colour.
TEST(GameMenuLooksPixels, HeaderBarsAlongTheTopAndCaptionsReadOnTheirButtons)
{
    TemporaryFolder folder;
    struct Case
    {
        int scene;
        bool header;  // a header bar along the top
        bool buttons; // captions on plain buttons
    };
    for (const Case& c : {Case{4, true, false}, Case{2, false, true}, Case{8, true, true}})
    {
        SCOPED_TRACE(std::string("scene ") + std::to_string(c.scene) + " (" + game::texts::kSceneNames[c.scene] + ")");
        LooksCapture capture;
        ASSERT_NO_FATAL_FAILURE(CaptureScene(c.scene, folder, capture));
        EXPECT_GT(DistinctColours(capture), 8u);
        if (c.header)
            EXPECT_GT(HeaderShare(capture), 0.8);
        else
            EXPECT_LT(HeaderShare(capture), 0.05);
        if (c.buttons)
        {
            int backing = 0, text = 0;
            ButtonTextPixels(capture, backing, text);
            EXPECT_GT(backing, 2000);
            EXPECT_GT(text, 100);
        }
        // No backing sprites left plain white: little of the screen is white beyond its text and icons.
        int white = 0;
        for (size_t i = 0; i + 3 < capture.rgba.size(); i += 4)
            white += capture.rgba[i] == 255 && capture.rgba[i + 1] == 255 && capture.rgba[i + 2] == 255 ? 1 : 0;
        EXPECT_LT(white, capture.width * capture.height / 25) << white;
    }
}
} // namespace menulookstest
