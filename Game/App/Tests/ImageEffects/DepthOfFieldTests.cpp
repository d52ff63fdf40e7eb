// The depth of field through the recording layer and in pixels: the disc blur's passes for each quality
// and resolution, the clamps stored back, the focal depth and curve parameters, the focus view with the
// foreground dilation, the bokeh scatter with the device's answers forced to shader level 50 with
// compute (its buffers, random-write target, count copy and indirect draw), and an object off the focal
// plane blurred while one on it stays sharp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Game/App/ImageEffects/DepthOfField.h"
#include "Game/App/ImageEffects/ImageEffectShaders.h"
#include "Game/App/ImageEffects/ImageEffectTexts.h"
#include "Game/App/Tests/ImageEffects/ImageEffectTestSupport.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/ComputeBuffer.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace
{
namespace ke = kavraengine;
using effecttest::Call;
using Lines = std::vector<std::string>;

// Fixture that runs the effect on two 64 x 64 textures and reads the recorder afterwards. The size
// makes the half-resolution temporaries 32 x 32, and the expected lists and offsets below rest on
// that.
class DepthOfField : public effecttest::ImageEffectFrame
{
protected:
    void SetUp() override
    {
        ImageEffectFrame::SetUp();
        if (!IsStarted())
            return;
        camera = &MakeEffectCamera();
        source = NewTexture(64, 64, 0);
        destination = NewTexture(64, 64, 0);
    }
    // Runs one frame of the effect. After several runs the recorder holds the calls of the last
    // one alone, so the tests can loop over settings and still read the first entry of a property.
    void Run(game::DepthOfFieldScatter* dof)
    {
        RunEffect(dof, source, destination);
        // The materials are looked up after the run because the bokeh one exists only once the
        // effect has taken that path.
        recorder.Name(dof->focusMaterial.Get(), "focus");
        recorder.Name(dof->bokehMaterial.Get(), "bokeh");
    }
    // Has to come before Run, since the effect chooses its path from these answers. They stay in
    // force for all later runs of the test.
    void ForceShaderModel5()
    {
        recorder.Install();
        recorder.shaderLevel = 50;
        recorder.computeShaders = true;
    }

    Camera* camera = nullptr;
    ke::RenderTexture* source = nullptr;
    ke::RenderTexture* destination = nullptr;
};

TEST_F(DepthOfField, TheDiscBlurWritesConfusionDownSamplesBlursAndCombines)
{
    ASSERT_TRUE(IsStarted());
    auto* dof = AddWithShaders<game::DepthOfFieldScatter>(*camera);
    Run(dof);
    NameTemporaries({"L", "L2"});
    // With the default settings pass 0 writes into the source itself, pass 6 shrinks it into L,
    // pass 17 blurs L into L2, and pass 18 combines source and L2 into the destination. Both
    // temporaries are released only after that last read.
    EXPECT_EQ(recorder.Ops(true),
              (Lines{"vector _FocusCurve", "texture _ForegroundImage", "blit focus 0 src>src",
                     "temp 32x32 f0 L", "temp 32x32 f0 L2", "vector _FocusOffsets", "blit focus 6 src>L",
                     "blit focus 17 L>L2", "texture _LowResImage", "texture _ForegroundImage",
                     "vector _FocusOffsets", "blit focus 18 src>dst", "release L", "release L2"}));
    const std::vector<Call> offsets = recorder.Sets(game::texts::kDofOffsetsProperty);
    // The offsets are set twice. The first set serves the shrink and the blur and carries the blur
    // width in value[1]; the second serves the combine pass.
    EXPECT_EQ(offsets[0].value[1], 2.0f);
    EXPECT_EQ(offsets[0].value[2], 0.1f);
    // The source's width over the small texture's width, times the blur width: 64 / 32 * 2 = 4.
    EXPECT_EQ(offsets[1].value[0], 64.0f / 32.0f * 2.0f);
    EXPECT_EQ(dof->blurWidth, 2.0f);
}

TEST_F(DepthOfField, SampleQualityPicksTheBlurAndCombinePassesAndFullResolutionDoublesTheWidth)
{
    ASSERT_TRUE(IsStarted());
    auto* dof = AddWithShaders<game::DepthOfFieldScatter>(*camera);
    // Quality 0 blurs with pass 11, higher ones with 17; quality 2 combines with pass 18, lower
    // ones with 12. At full resolution there is neither a shrink nor a combine, as the blur writes
    // the final picture.
    const struct
    {
        int quality;
        bool full;
        Lines blits;
    } cases[] = {
        {0, false, {"blit focus 0", "blit focus 6", "blit focus 11", "blit focus 12"}},
        {1, false, {"blit focus 0", "blit focus 6", "blit focus 17", "blit focus 12"}},
        {2, false, {"blit focus 0", "blit focus 6", "blit focus 17", "blit focus 18"}},
        {0, true, {"blit focus 0", "blit focus 11"}},
        {2, true, {"blit focus 0", "blit focus 17"}},
    };
    for (const auto& c : cases)
    {
        dof->sampleQuality = c.quality;
        dof->fullResolution = c.full;
        // Set anew for every case, and the same effect is used throughout, so the doubled width of
        // one run must not leak into the next: 1.5 gives 3.0 at full resolution and 1.5 otherwise.
        dof->maxBlurWidth = 1.5f;
        Run(dof);
        EXPECT_EQ(recorder.Blits(), c.blits) << c.quality << c.full;
        const Call first = recorder.Sets(game::texts::kDofOffsetsProperty)[0];
        EXPECT_EQ(first.value[1], c.full ? 3.0f : 1.5f);
        // A quarter of the half-resolution value.
        EXPECT_EQ(first.value[2], c.full ? 0.025f : 0.1f);
        EXPECT_EQ(dof->blurWidth, c.full ? 3.0f : 1.5f);
    }
}

TEST_F(DepthOfField, TheClampsAreStoredBack)
{
    ASSERT_TRUE(IsStarted());
    auto* dof = AddWithShaders<game::DepthOfFieldScatter>(*camera);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three settings and what the fields must hold after a run. The aperture has a floor of 0, the
    // blur width a floor of 0.1 that NaN also falls to, and the focal zone is kept within 0 and 2.
    // The third row sits on the limits and stays as it is.
    const struct
    {
        float aperture, maxBlur, zone;
        float storedAperture, storedMaxBlur, storedZone;
    } cases[] = {
        {-1.0f, 0.05f, 3.0f, 0.0f, 0.1f, 2.0f},
        {5.0f, nan, -1.0f, 5.0f, 0.1f, 0.0f},
        {0.0f, 0.1f, 2.0f, 0.0f, 0.1f, 2.0f},
        {11.5f, 4.0f, 0.5f, 11.5f, 4.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        dof->aperture = c.aperture;
        dof->maxBlurWidth = c.maxBlur;
        dof->focalZoneSize = c.zone;
        Run(dof);
        // The run overwrites the effect's own fields, so whoever reads a setting after a frame
        // sees the clamped value.
        EXPECT_EQ(dof->aperture, c.storedAperture);
        EXPECT_EQ(dof->maxBlurWidth, c.storedMaxBlur);
        EXPECT_EQ(dof->focalZoneSize, c.storedZone);
        const Call curve = recorder.Sets(game::texts::kDofCurveProperty)[0];
        EXPECT_EQ(curve.value[0], 1.0f);
        EXPECT_EQ(curve.value[1], c.storedZone);
        // The shader gets a tenth of the clamped aperture: 11.5 becomes 1.15.
        EXPECT_EQ(curve.value[2], c.storedAperture / 10.0f);
    }
}

TEST_F(DepthOfField, TheFocalDepthComesFromTheDistanceOrTheTarget)
{
    ASSERT_TRUE(IsStarted());
    auto* dof = AddWithShaders<game::DepthOfFieldScatter>(*camera);
    // Near 0.3, far 1000: the point 10 - 0.3 ahead of the near plane's distance lies 9.7 ahead.
    Run(dof);
    // The divisor is the distance between the planes, 1000 - 0.3 = 999.7, which gives about
    // 0.0097.
    EXPECT_NEAR(dof->focalDepth01, 9.7f / 999.7f, 1e-6f);
    EXPECT_EQ(recorder.Sets(game::texts::kDofCurveProperty)[0].value[3], dof->focalDepth01);
    // Below the near plane the point is behind the camera: a negative depth, carried to the shader.
    dof->focalDistance = 0.1f;
    Run(dof);
    // 0.1 - 0.3 is -0.2. The sign has to survive, so no clamp to 0 is applied.
    EXPECT_LT(dof->focalDepth01, 0.0f);
    // A NaN distance: whatever the projection makes of the point reaches the shader unchanged.
    dof->focalDistance = std::numeric_limits<float>::quiet_NaN();
    Run(dof);
    const float sent = recorder.Sets(game::texts::kDofCurveProperty)[0].value[3];
    // Compared byte by byte because NaN is not equal to itself, so EXPECT_EQ on the floats would
    // fail even for identical values.
    EXPECT_EQ(std::memcmp(&sent, &dof->focalDepth01, sizeof(float)), 0);
    // A target 20 ahead and one behind the camera.
    ::GameObject& target = *CreateGameObjectWithComponents("Target", "Transform", nullptr);
    Transform& place = *target.QueryComponent<Transform>();
    // From here on the target decides the depth. The distance is still NaN from the step above,
    // and the finite results below show it is no longer used.
    dof->focalTarget = static_cast<ke::Transform*>(ScriptingWrapperForObject(&place));
    place.SetPosition(Vector3f(0, 0, 15));
    Run(dof);
    // The camera stands at z = -5, so z = 15 is 20 ahead. For a target the divisor is the far
    // distance of 1000 itself, not the 999.7 used for a distance.
    EXPECT_NEAR(dof->focalDepth01, 20.0f / 1000.0f, 1e-6f);
    place.SetPosition(Vector3f(0, 0, -9));
    Run(dof);
    // -9 - (-5) = -4: a target behind the camera gives a negative depth as well.
    EXPECT_NEAR(dof->focalDepth01, -4.0f / 1000.0f, 1e-6f);
}

TEST_F(DepthOfField, TheFocusViewWithForegroundBlurDilatesThenDrawsOnlyTheFocus)
{
    ASSERT_TRUE(IsStarted());
    auto* dof = AddWithShaders<game::DepthOfFieldScatter>(*camera);
    dof->showFocus = true;
    dof->blurForeground = true;
    // Huge but finite, to show that the spread reaches the shader without an upper limit; twice
    // this is still far below the largest float.
    dof->foregroundSpread = 1e30f;
    Run(dof);
    // There are three temporaries but two textures: the first is released and handed out again as
    // the third, and the later name wins. That is why T1 doesn't appear in the list.
    NameTemporaries({"T1", "T2", "T3"});
    // The foreground goes through pass 4, then twice through pass 2, from one temporary to the
    // other and back. Pass 13 brings it into the source, and pass 16 draws the view in place of
    // the shrink, blur and combine passes.
    EXPECT_EQ(recorder.Ops(true),
              (Lines{"vector _FocusCurve", "texture _ForegroundImage", "temp 32x32 f0 T3",
                     "blit focus 4 src>T3", "vector _FocusOffsets", "temp 32x32 f0 T2", "blit focus 2 T3>T2",
                     "release T3", "vector _FocusOffsets", "temp 32x32 f0 T3", "blit focus 2 T2>T3",
                     "release T2", "texture _ForegroundImage", "restore src", "blit focus 13 src>src",
                     "release T3", "blit focus 16 src>dst"}));
    // The default blur width of 2 times the spread.
    EXPECT_EQ(recorder.Sets(game::texts::kDofOffsetsProperty)[0].value[1], 2.0f * 1e30f);
}

// No device here selects the bokeh shader (GLSL ES 3.10); Mesa's ES 3.2 context builds its three passes.
TEST_F(DepthOfField, TheBokehShaderBuildsItsThreePassesOnThisContext)
{
    ASSERT_TRUE(IsStarted());
    ke::Shader* bokeh = EffectShader(game::kBokehShader);
    EXPECT_TRUE(bokeh->get_isSupported());
    auto* material = vantor::New<ke::Material>();
    material->Construct(bokeh);
    EXPECT_EQ(material->get_passCount(), 3);
    ke::Shader* dof = EffectShader(game::kDepthOfFieldShader);
    auto* focus = vantor::New<ke::Material>();
    focus->Construct(dof);
    // Passes 0 to 21, the last being one the bokeh scatter uses at full resolution. Passes are
    // picked by number, so adding or moving one in the shader shifts every number after it.
    EXPECT_EQ(focus->get_passCount(), 22);
}

TEST_F(DepthOfField, WithoutShaderModel5TheBokehMethodFallsBackToTheDiscBlur)
{
    ASSERT_TRUE(IsStarted());
    auto* dof = AddWithShaders<game::DepthOfFieldScatter>(*camera);
    dof->blurMethod = 1;
    Run(dof);
    // The fallback is decided before anything is made for the scatter: neither the material nor
    // the point buffer exists.
    EXPECT_EQ(dof->bokehMaterial.Get(), nullptr);
    EXPECT_EQ(dof->bokehPointBuffer.Get(), nullptr);
    EXPECT_EQ(recorder.Blits().back(), "blit focus 18");
}

TEST_F(DepthOfField, TheBokehScatterMakesItsBuffersAndDrawsItsPointsIndirectly)
{
    ASSERT_TRUE(IsStarted());
    auto* dof = AddWithShaders<game::DepthOfFieldScatter>(*camera);
    dof->blurMethod = 1;
    ForceShaderModel5();
    // This device has no compute: it refuses the indirect draw in the log.
    ScopedLogCapture refused;
    // The same effect runs at half and then at full resolution, so the second round also shows
    // that the buffers are kept between frames and don't depend on the resolution.
    for (bool full : {false, true})
    {
        dof->fullResolution = full;
        Run(dof);
        if (!full)
        {
            // The buffers of the first frame: 90000 x 28 append, 1 x 16 indirect arguments 0, 1, 0, 0.
            const std::vector<Call> buffers = recorder.Of("buffer");
            ASSERT_EQ(buffers.size(), 2u);
            // For a buffer, width records the number of elements and height the bytes of each, so
            // the point buffer takes 90000 * 28 = 2,520,000 bytes.
            EXPECT_EQ(buffers[0].width, 90000);
            EXPECT_EQ(buffers[0].height, 28);
            EXPECT_EQ(buffers[0].format, 2);
            EXPECT_EQ(buffers[1].width, 1);
            EXPECT_EQ(buffers[1].height, 16);
            EXPECT_EQ(buffers[1].format, 256);
            // The 16 bytes are four 32-bit words. In the usual layout of indirect arguments the 1
            // is the instance count, without which nothing would be drawn; the first word starts
            // at 0 points.
            EXPECT_EQ(recorder.bufferWords, (std::vector<int32_t>{0, 1, 0, 0}));
        }
        else
        {
            EXPECT_TRUE(recorder.Of("buffer").empty());
        }
        ASSERT_NE(dof->bokehMaterial.Get(), nullptr);
        recorder.Name(dof->bokehPointBuffer.Get(), "points");
        recorder.Name(dof->indirectArgsBuffer.Get(), "args");
        // Full resolution has no shrinking pass 6 and finishes with a plain copy; half resolution
        // shrinks first and finishes with pass 9.
        const Lines expected =
            full ? Lines{"blit focus 0",  "blit focus 15", "blit focus 19", "blit focus 19", "blit bokeh 0",
                         "blit focus 20", "blit focus 5",  "blit focus 21", "copy"}
                 : Lines{"blit focus 0", "blit focus 6", "blit focus 15", "blit focus 19", "blit focus 19",
                         "blit bokeh 0", "blit focus 5", "blit focus 5",  "blit focus 9"};
        EXPECT_EQ(recorder.Blits(), expected) << full;
        const std::vector<Call> writes = recorder.Of("random write");
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].pass, 1);
        EXPECT_EQ(writes[0].to, static_cast<vantor::Object*>(dof->bokehPointBuffer.Get()));
        // The buffer is filled by one pass and read by a later one, and it can't stay bound for
        // writing while it is read.
        EXPECT_EQ(recorder.Of("clear random writes").size(), 1u);
        const std::vector<Call> copies = recorder.Of("copy count");
        ASSERT_EQ(copies.size(), 1u);
        // The number of points goes straight from the point buffer into the draw's arguments, so
        // the processor doesn't have to read it back.
        EXPECT_EQ(copies[0].from, static_cast<vantor::Object*>(dof->bokehPointBuffer.Get()));
        EXPECT_EQ(copies[0].to, static_cast<vantor::Object*>(dof->indirectArgsBuffer.Get()));
        const std::vector<Call> draws = recorder.Of("draw indirect");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].pass, 5);
        EXPECT_EQ(draws[0].from, static_cast<vantor::Object*>(dof->indirectArgsBuffer.Get()));
        const std::vector<Call> passes = recorder.Of("setpass");
        ASSERT_EQ(passes.size(), 1u);
        EXPECT_EQ(passes[0].pass, full ? 2 : 1);
        const Call screen = recorder.Sets(game::texts::kBokehScreenProperty)[0];
        // One over the width of the picture the points are drawn into: 64 at full resolution, 32
        // at half.
        EXPECT_EQ(screen.value[0], full ? 1.0f / 64.0f : 1.0f / 32.0f);
        const Call params = recorder.Sets(game::texts::kBokehParamsProperty)[0];
        EXPECT_EQ(params.value[0], 1.2f);
        EXPECT_EQ(params.value[1], 2.5f);
        EXPECT_EQ(params.value[2], 0.5f);
    }
    // Disabled: both buffers released (a second release frees nothing), both materials gone.
    ke::Material* focus = dof->focusMaterial.Get();
    dof->OnDisable();
    EXPECT_EQ(dof->bokehPointBuffer.Get(), nullptr);
    EXPECT_EQ(dof->indirectArgsBuffer.Get(), nullptr);
    EXPECT_EQ(recorder.Of("buffer release").size(), 2u);
    EXPECT_FALSE(ke::Object::Exists(focus));
    // Runs with both buffer fields already null, as does the direct release after it; neither may
    // raise.
    dof->OnDisable();
    dof->ReleaseBokehBuffers();
}

TEST_F(DepthOfField, TheBokehThresholdIsClampedAndTheForegroundPathRuns)
{
    ASSERT_TRUE(IsStarted());
    auto* dof = AddWithShaders<game::DepthOfFieldScatter>(*camera);
    dof->blurMethod = 1;
    dof->blurForeground = true;
    ForceShaderModel5();
    ScopedLogCapture refused;
    // The threshold set and the one sent to the shader. It is kept between 0.005 and 4, and 1 lies
    // inside and passes unchanged.
    for (const auto& c : std::vector<std::pair<float, float>>{{0.0f, 0.005f}, {9.0f, 4.0f}, {1.0f, 1.0f}})
    {
        dof->bokehThreshold = c.first;
        Run(dof);
        EXPECT_EQ(recorder.Sets(game::texts::kBokehParamsProperty)[0].value[2], c.second);
        const Lines blits = recorder.Blits();
        // The foreground needs pass 4 once, pass 3 once and pass 2 twice. Counting them leaves the
        // rest of the list free, which the test above fixes for the path without a foreground.
        EXPECT_EQ(std::count(blits.begin(), blits.end(), "blit focus 4"), 1);
        EXPECT_EQ(std::count(blits.begin(), blits.end(), "blit focus 3"), 1);
        EXPECT_EQ(std::count(blits.begin(), blits.end(), "blit focus 2"), 2);
    }
}

// Pixels: a square on the focal plane and one far behind it.
TEST_F(DepthOfField, TheDiscBlurSpreadsAnEdgeOffTheFocalPlaneAndKeepsOneOnIt)
{
    ASSERT_TRUE(IsStarted());
    camera->GetGameObject().Deactivate();
    Camera& scene = MakeCamera("Scene", Vector3f(0, 0, -5), Quaternionf::identity(), effecttest::kDark);
    // A nearer far plane pulls the two squares apart in relative depth: 5 of 100 against 60 of
    // 100.
    scene.SetFar(100.0f);
    auto* white = MakeMaterial(MakeShader(pixeltest::UnlitShaderText()), ColorRGBAf(1, 1, 1, 1));
    MakeMeshObject("Near", MakeQuad(1.0f), white, Vector3f(-0.7f, 0, 0), Quaternionf::identity());
    MakeMeshObject("Far", MakeQuad(8.0f), white, Vector3f(10.0f, 0, 55.0f), Quaternionf::identity());
    RenderFrame();
    const pixeltest::Image plain = ReadBackBuffer();
    auto* dof = AddWithShaders<game::DepthOfFieldScatter>(scene);
    // The near square stands 5 ahead of the camera at z = -5, so it lies on the focal plane; the
    // far one is 60 ahead.
    dof->focalDistance = 5.0f;
    dof->maxBlurWidth = 3.0f;
    RenderFrame();
    const pixeltest::Image blurred = ReadBackBuffer();
    // The width of each square's left edge: pixels of the row neither background nor white.
    const auto edgeWidth = [](const pixeltest::Image& image, int y, int from, int to)
    {
        int count = 0;
        for (int x = from; x < to; ++x)
        {
            const int r = image.At(x, y)[0];
            // Red alone tells white from the background. A margin of 8 levels at both ends keeps
            // rounding noise in flat areas from counting as an edge.
            count += r > effecttest::kDarkBytes.r + 8 && r < 247 ? 1 : 0;
        }
        return count;
    };
    const Vector3f nearCentre = ScreenPoint(scene, Vector3f(-0.7f, 0, 0));
    const Vector3f farCentre = ScreenPoint(scene, Vector3f(10.0f, 0, 55.0f));
    const int y = int(nearCentre.y);
    const int nearEdge = edgeWidth(blurred, y, 0, int(nearCentre.x));
    // Starting to the right of the near square's centre keeps its left edge out of the count for
    // the far one.
    const int farEdge = edgeWidth(blurred, y, int(nearCentre.x) + 6, int(farCentre.x));
    // Sharp within two pixels either side of the edge; the far edge spread wider.
    EXPECT_LE(nearEdge, edgeWidth(plain, y, 0, int(nearCentre.x)) + 4);
    EXPECT_GT(farEdge, nearEdge) << nearEdge;
    // Compared with the unblurred frame too, so that an edge that was already soft can't pass for
    // blur.
    EXPECT_GT(farEdge, edgeWidth(plain, y, int(nearCentre.x) + 6, int(farCentre.x)) + 4) << farEdge;
    EXPECT_EQ(PoolHandedOut(), 0u);
}
} // namespace
