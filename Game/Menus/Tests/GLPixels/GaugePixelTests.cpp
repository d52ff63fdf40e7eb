// The rev counter in pixels: an orthographic UI camera of size 1 over a UIRoot of manual height 64 on the
// 64 x 64 target (one unit a pixel, the UI origin at the centre). The dial arc (red) and the red-zone arc
// (green, above it) are radial fills from the top, clockwise; the numbers are 4 x 4 white sprites on a
// circle of radius 24 from the start angle -90 (straight down), mirrored in x so that they run clockwise.

#include <cmath>

#include "Game/Menus/Widgets/DialGauges.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Platform/UiKit/Tests/Support/UiKitSceneParts.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"

namespace gaugepixeltest
{
namespace
{
using uikittest::AddKit;
using uikittest::MakeObject;
using uikittest::SpriteData;
using uikittest::Wrap;

const pixeltest::Rgb kBlack{0, 0, 0};
const pixeltest::Rgb kRed{255, 0, 0};
const pixeltest::Rgb kGreen{0, 255, 0};
const pixeltest::Rgb kWhite{255, 255, 255};

class GaugePixels : public pixeltest::CameraPixelTest, public uikittest::UiKitSceneParts
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterScriptingClasses();
        ResetEngineModules();
        RegisterPhysicsModule();
        RegisterAllModuleClasses();
    }

    void SetUp() override
    {
        gametest::StartRuntimeOnce();
        CameraPixelTest::SetUp();
        if (HasFatalFailure() || !IsStarted())
            return;
        gametest::InstallGameOverPixelScene();
        camera =
            &MakeCamera("UI Camera", Vector3f(0, 0, -10), Quaternionf::identity(), ColorRGBAf(0, 0, 0, 1));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetCullingMask(1u << kUiLayer);
        rootObject = &MakeObject("UI Root", nullptr, kUiLayer);
        root = AddKit<uikit::UIRoot>(*rootObject);
        root->manualHeight = 64;
        uikittest::Send(root, "Start");
        panelObject = &MakeObject("Panel", rootObject, kUiLayer);
        panel = AddKit<uikit::UIPanel>(*panelObject);
        white = &MakeTexture(8, 8, {ColorRGBAf(1, 1, 1, 1)});
        // The number sprites: 4 x 4 white corners of the texture, one record per number.
        std::vector<uikit::UISpriteData*> numbers{SpriteData("white", 0, 0, 8, 8)};
        for (int i = 0; i <= 8; ++i)
            numbers.push_back(SpriteData(std::to_string(i).c_str(), 0, 0, 4, 4));
        atlas = MakeAtlas(*white, numbers);
        ASSERT_TRUE(uikit::StartUiKitRenderer());
    }

    void TearDown() override
    {
        if (IsStarted())
            DestroyScene();
        CameraPixelTest::TearDown();
    }

    // The gauge with its two arcs and number parent under the panel; needles and texts are plain objects.
    game::RevCounterGauge* MakeGauge()
    {
        GameObject& holder = MakeObject("Rev counter", panelObject, kUiLayer);
        game::RevCounterGauge* gauge = AddKit<game::RevCounterGauge>(holder);
        gauge->dialArc = Arc("Dial", 0, ColorRGBAf(1, 0, 0, 1));
        gauge->redZoneArc = Arc("Red zone", 1, ColorRGBAf(0, 1, 0, 1));
        gauge->tickParent = Wrap<kavraengine::GameObject>(MakeObject("Numbers", &holder, kUiLayer));
        gauge->tickAtlas = atlas;
        gauge->tickRadius = 24;
        gauge->needle = Wrap<kavraengine::Transform>(MakeObject("Needle", &holder, kUiLayer).GetTransform());
        return gauge;
    }

    uikit::UISprite* Arc(const char* name, int depth, const ColorRGBAf& color)
    {
        uikit::UISprite* arc = MakeSprite(name, *panelObject, 0, 0, 40, 40, depth, color);
        arc->SetType(uikit::SpriteType::Filled);
        arc->SetFillDirection(uikit::FillDirection::Radial360);
        return arc;
    }

    // The pixel at distance r and angle phi (degrees, clockwise from the top) from the centre.
    static const uint8_t* AtAngle(const pixeltest::Image& image, float phi, float r)
    {
        const float radians = phi * 3.14159265f / 180.0f;
        return image.At(int(std::lround(32.0f + r * std::sin(radians))),
                        int(std::lround(32.0f + r * std::cos(radians))));
    }
    static void ExpectColour(const uint8_t* pixel, const pixeltest::Rgb& colour, const char* where)
    {
        EXPECT_NEAR(pixel[0], colour.r, 1) << where;
        EXPECT_NEAR(pixel[1], colour.g, 1) << where;
        EXPECT_NEAR(pixel[2], colour.b, 1) << where;
    }
};

TEST_F(GaugePixels, TheArcsAndTheNumbersDrawWhereTheGaugeSaysTheyAre)
{
    game::RevCounterGauge* gauge = MakeGauge();
    gauge->Setup();
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    // The dial covers 270 degrees from the top, the red zone its first 67.5 of them.
    ExpectColour(AtAngle(image, 30.0f, 12.0f), kGreen, "red zone, 30 degrees");
    ExpectColour(AtAngle(image, 60.0f, 12.0f), kGreen, "red zone, 60 degrees");
    ExpectColour(AtAngle(image, 80.0f, 12.0f), kRed, "dial, 80 degrees");
    ExpectColour(AtAngle(image, 180.0f, 12.0f), kRed, "dial, 180 degrees");
    ExpectColour(AtAngle(image, 260.0f, 12.0f), kRed, "dial, 260 degrees");
    ExpectColour(AtAngle(image, 300.0f, 12.0f), kBlack, "past the dial, 300 degrees");
    ExpectColour(AtAngle(image, 340.0f, 12.0f), kBlack, "past the dial, 340 degrees");
    // Numbers every 33.75 degrees from -90: 0 at (0, -24), 2 at (-22.17, -9.18), 4 at (-16.97, 16.97), 6 at
    // (9.18, 22.17), 8 at (24, 0); 4 x 4 white squares. Where the circle has no number (0 degrees, x -24)
    // and outside the dial's square, black.
    ExpectPixel(image, 32, 8, kWhite, 1);
    ExpectPixel(image, 10, 23, kWhite, 1);
    ExpectPixel(image, 15, 49, kWhite, 1);
    ExpectPixel(image, 41, 54, kWhite, 1);
    ExpectPixel(image, 56, 32, kWhite, 1);
    ExpectPixel(image, 8, 32, kBlack, 1);
    ExpectPixel(image, 60, 6, kBlack, 1);
}
} // namespace
} // namespace gaugepixeltest
