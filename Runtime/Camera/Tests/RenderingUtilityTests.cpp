/*
 * Checks the camera rendering helpers against a recording fake device: rectangle rounding and
 * flipping, matrix save and restore, clears, mesh and indirect draws, and passes gated by quality.
 * A test sets up capabilities, viewport or matrices, drops the calls recorded so far, runs a
 * helper and compares the remaining call strings or the state left on the device. Capability
 * flags, the clear shader override, the active render texture and the quality manager are shared
 * state, so a test sets what it depends on before the call. The second fixture adds a real quality
 * settings object, which the first one runs without.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/Tests/CpuFakeVBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Player/Settings/QualitySettings.h"

using namespace cameratest;
using Strings = std::vector<std::string>;

namespace
{
// Cuts a captured message at its first line break, so text logged below the message itself does
// not affect a comparison. Without a line break, find returns npos and substr keeps the whole
// text.
Strings FirstLines(const ScopedLogCapture& log)
{
    Strings lines;
    for (const std::string& text : log.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

// Adds call filtering and target binding to the shared camera fixture. The expected strings depend
// on the exact number and matrix formatting of the recording device.
class RenderingUtilityTest : public CameraTest
{
protected:
    // The recorded calls whose names start with one of the prefixes.
    Strings Calls(std::initializer_list<const char*> prefixes) const
    {
        Strings lines;
        // Device calls form the outer loop, so the result keeps the order of recording, whatever
        // the order of the prefixes.
        for (const std::string& line : device.GetCalls())
            for (const char* prefix : prefixes)
                if (line.rfind(prefix, 0) == 0)
                {
                    lines.push_back(line);
                    // Stops at the first matching prefix; a line that fits two prefixes is listed
                    // once.
                    break;
                }
        return lines;
    }

    // A 64 x 64 colour target bound, with a viewport.
    void BindTarget(GfxRect viewport)
    {
        RenderSurfaceHandle color = device.CreateRenderColorSurface(0, 64, 64, 1, 1, 2, 0, 0);
        surfaces.push_back(color);
        // The target is bound before the viewport is set, and the viewport is what decides between
        // a whole-target and a partial clear in the tests below.
        device.SetRenderTargets(1, &color, nullptr, 0, 0);
        device.SetViewport(viewport);
        // Cleared last, so the set-up calls do not show up in what a test compares.
        device.ClearCalls();
    }
};

// Left and right edges are rounded separately and the width is their difference. For x 0.4 and
// width 10.2 the edges 0.4 and 10.6 become 0 and 11, so the width is 11, although 10.2 alone would
// round to 10. A thin rectangle can collapse: height 0.4 from 0 gives 0.
TEST_F(RenderingUtilityTest, RectToPixelRectRoundsEdgesDownFromHalves)
{
    struct Case
    {
        Rectf in;
        int x, y, width, height;
    };
    const Case cases[] = {
        {{0.4f, 0.6f, 10.2f, 10.2f}, 0, 1, 11, 10},
        {{0, 0, 1334, 750}, 0, 0, 1334, 750},
        {{1.5f, 2.5f, 1.0f, 1.0f}, 2, 3, 1, 1},
        {{-0.6f, 0, 1.2f, 0.4f}, -1, 0, 2, 0},
        // Negative halves go up (floor of x + 0.5), where rounding to nearest would go down.
        {{-1.5f, -2.5f, 1.0f, 1.0f}, -1, -2, 1, 1},
        {{-0.5f, 0, 3.0f, 2.0f}, 0, 0, 3, 2},
    };
    for (const Case& c : cases)
    {
        const GfxRect r = RectToPixelRect(c.in);
        EXPECT_EQ(r.x, c.x) << c.in.x;
        EXPECT_EQ(r.y, c.y) << c.in.y;
        EXPECT_EQ(r.width, c.width) << c.in.x << " " << c.in.width;
        EXPECT_EQ(r.height, c.height) << c.in.y << " " << c.in.height;
    }
}

// The flip is screen height minus the bottom edge: 480 - (20 + 50) = 410. Applying it twice gives
// the first value back, as 480 - (410 + 50) = 20, as long as nothing was clipped.
TEST_F(RenderingUtilityTest, FlipScreenRectYUsesTheScreenHeightUnlessARenderTextureIsActive)
{
    shell.screenHeight = 480;
    GfxRect rect{10, 20, 100, 50};
    FlipScreenRectY(device, rect);
    EXPECT_EQ(rect.y, 410);
    EXPECT_EQ(rect.height, 50);
    FlipScreenRectY(device, rect);
    EXPECT_EQ(rect.y, 20);
    // Partly outside: clipped at 0.
    GfxRect outside{0, 460, 10, 40};
    // 480 - (460 + 40) is -20, so the 20 rows below zero are cut from the height and y becomes 0.
    FlipScreenRectY(device, outside);
    EXPECT_EQ(outside.y, 0);
    EXPECT_EQ(outside.height, 20);
    RenderTexture& texture = MakeRenderTexture(8, 8);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    GfxRect untouched{1, 2, 3, 4};
    FlipScreenRectY(device, untouched);
    EXPECT_EQ(untouched.y, 2);
    RenderTexture::SetActive(nullptr);
    // A texture that cannot be created makes the back buffer active.
    auto* bare = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    bare->SetWidth(0);
    // Makes a valid texture active first, so the null read below shows that the failed activation
    // replaced it rather than that nothing was active before.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    RenderTexture::SetActive(bare);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

// Restoring happens in the destructor of the saved object, in the order projection, view, world.
// Matrices print column by column, so a translation shows up in the last four numbers.
TEST_F(RenderingUtilityTest, SavedMatricesComeBackProjectionViewWorld)
{
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 0, 0));
    view.SetTranslate(Vector3f(0, 2, 0));
    projection.SetOrtho(0, 4, 0, 4, -1, 1);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    {
        SavedDeviceMatrices saved(device);
        LoadPixelMatrix(Rectf{0, 0, 10, 10}, device, true, false);
        device.SetWorldMatrix(Matrix4x4f::Identity());
        // Drops the calls made inside the scope; what is recorded afterwards comes from the
        // destructor at the closing brace.
        device.ClearCalls();
    }
    EXPECT_EQ(Calls({"SetProjectionMatrix", "SetViewMatrix", "SetWorldMatrix"}),
              (Strings{"SetProjectionMatrix([0.5 0 0 0 0 0.5 0 0 0 0 -1 0 -1 -1 -0 1])",
                       "SetViewMatrix([1 0 0 0 0 1 0 0 0 0 1 0 0 2 0 1])",
                       "SetWorldMatrix([1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 1])"}));
    // The view-and-projection form leaves the world matrix alone.
    {
        SavedDeviceMatrices saved(device, false);
        device.SetViewMatrix(Matrix4x4f::Identity());
        device.ClearCalls();
    }
    EXPECT_EQ(Calls({"SetWorldMatrix"}).size(), 0u);
    // The count of one shows that the view matrix is still restored in this form.
    EXPECT_EQ(Calls({"SetViewMatrix"}).size(), 1u);
}

TEST_F(RenderingUtilityTest, ClipPlanesOfTheDeviceMatricesBecomeBuiltinValues)
{
    Matrix4x4f projection;
    projection.SetOrtho(-2, 2, -1, 1, 0.5f, 10);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::Identity());
    UpdateDeviceClipPlanes(device);
    // Planes come as left, right, bottom, top, near, far with normals pointing inwards, so a point
    // is inside where the dot product plus w is not negative. The camera looks along negative z:
    // near 0.5 gives -z - 0.5 >= 0 and far 10 gives z + 10 >= 0.
    const float expected[6][4] = {{1, 0, 0, 2}, {-1, 0, 0, 2}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, -0.5f},
                                  {0, 0, 1, 10}};
    for (int i = 0; i < 6; ++i)
    {
        int index = -1;
        ASSERT_TRUE(FindBuiltinVector(("kavra_CameraWorldClipPlanes" + std::to_string(i)).c_str(), index));
        const Vector4f& plane = device.GetBuiltinParamValues().GetVector(index);
        EXPECT_NEAR(plane.x, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(plane.y, expected[i][1], 1e-5f) << i;
        EXPECT_NEAR(plane.z, expected[i][2], 1e-5f) << i;
        EXPECT_NEAR(plane.w, expected[i][3], 1e-5f) << i;
    }
}

// The viewport covers the full 64 x 64 target, so the device clear is used even though it is not
// limited to the viewport, and the shader stays untouched.
TEST_F(RenderingUtilityTest, AWholeTargetClearUsesTheDeviceClear)
{
    GetGraphicsCaps().hasViewportLimitedClear = false;
    FakeClearShader shader(8);
    OverrideClearShaderForTests(&shader);
    BindTarget(GfxRect{0, 0, 64, 64});
    ClearTarget(kGfxClearColor | kGfxClearDepth, ColorRGBAf(1, 0, 0, 1), 3, 0.5f);
    EXPECT_EQ(Calls({"Clear", "Immediate"}), (Strings{"Clear(3, (1, 0, 0, 1), 0.5, 3)"}));
    EXPECT_TRUE(shader.appliedPasses.empty());
}

// With a viewport smaller than the target, a device clear that ignores the viewport would wipe
// pixels outside it, so a quad is drawn instead. The pass number is the clear mask: colour 1 plus
// stencil 4 gives pass 5.
TEST_F(RenderingUtilityTest, ASubRectangleClearDrawsTheClearShadersPassAsAQuad)
{
    GetGraphicsCaps().hasViewportLimitedClear = false;
    FakeClearShader shader(8);
    OverrideClearShaderForTests(&shader);
    BindTarget(GfxRect{8, 8, 16, 16});
    device.SetWireframe(true);
    // Removes the wireframe call made just above; the two that remain are the helper switching it
    // off, so the quad is filled, and on again afterwards.
    device.ClearCalls();
    ClearTarget(kGfxClearColor | kGfxClearStencil, ColorRGBAf(0, 1, 0, 0.5f), 1, 1.0f);
    EXPECT_EQ(shader.appliedPasses, (std::vector<int>{5}));
    EXPECT_EQ(Calls({"Clear", "Immediate", "SetWireframe"}),
              (Strings{"SetWireframe(false)", "ImmediateBegin(2)", "ImmediateColor(0, 1, 0, 0.5)",
                       "ImmediateVertex(0, 0, -100)", "ImmediateVertex(0, 1, -100)", "ImmediateVertex(1, 1, -100)",
                       "ImmediateVertex(1, 0, -100)", "ImmediateEnd()", "SetWireframe(true)"}));
    // The full-screen ortho set-up, then the caller's matrices back.
    const Strings projections = Calls({"SetProjectionMatrix"});
    ASSERT_EQ(projections.size(), 2u);
    // Near -1 and far 100 give a z scale of -2 / 101 and an offset of -99 / 101. The quad's z of
    // -100 then lands on 1.980198 - 0.980198 = 1, the far plane, matching the requested depth of
    // 1.0.
    EXPECT_EQ(projections[0], "SetProjectionMatrix([2 0 0 0 0 2 0 0 0 0 -0.019802 0 -1 -1 -0.980198 1])");
    // Every mask value picks its pass.
    for (uint32_t mask = 0; mask < 16; ++mask)
        ClearWithShader(mask, ColorRGBAf(0, 0, 0, 0));
    // Mask 15 is the last one drawn and picks pass 7, so bits above the low three are ignored.
    EXPECT_EQ(shader.appliedPasses.back(), 7);
    // Entry 0 is the pass from the first clear, so mask 9 sits at index 10; 9 & 7 is 1.
    EXPECT_EQ(shader.appliedPasses[1 + 9], 1);
    // A device whose clear is limited to the viewport clears itself.
    GetGraphicsCaps().hasViewportLimitedClear = true;
    device.ClearCalls();
    ClearTarget(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 0, 1.0f);
    EXPECT_EQ(Calls({"Clear", "Immediate"}), (Strings{"Clear(1, (0, 0, 1, 1), 1, 0)"}));
}

// The pass count must be exactly eight, one for each mix of colour, depth and stencil. With 0, 7
// or 9 passes nothing is applied.
TEST_F(RenderingUtilityTest, AClearShaderWithoutEightPassesLeavesTheTargetAlone)
{
    GetGraphicsCaps().hasViewportLimitedClear = false;
    BindTarget(GfxRect{1, 1, 10, 10});
    for (int passes : {0, 7, 9})
    {
        FakeClearShader shader(passes);
        // The shader lives for one round of the loop, so the override has to be set again for the
        // next one.
        OverrideClearShaderForTests(&shader);
        ClearTarget(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 0, 1.0f);
        EXPECT_TRUE(shader.appliedPasses.empty()) << passes;
    }
    // Without any clear shader (none is built in yet) nothing happens either.
    OverrideClearShaderForTests(nullptr);
    ClearTarget(kGfxClearAll, ColorRGBAf(1, 1, 1, 1), 0, 1.0f);
    EXPECT_TRUE(Calls({"Clear", "Immediate"}).empty());
    // The device's quad clear reaches the shader clear.
    FakeClearShader shader(8);
    OverrideClearShaderForTests(&shader);
    ASSERT_NE(GetGfxRenderingServices(), nullptr);
    // Reaches the same shader clear through the services interface that the device uses; depth
    // alone is mask 2, hence pass 2.
    GetGfxRenderingServices()->ClearWithQuad(kGfxClearDepth, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(shader.appliedPasses, (std::vector<int>{2}));
}

// The first argument adds depth and stencil together (2 + 4 = 6), the second adds colour (1).
// Stencil cannot be asked for separately here.
TEST_F(RenderingUtilityTest, ScriptClearMasks)
{
    EXPECT_EQ(ScriptClearMask(true, true), 7u);
    EXPECT_EQ(ScriptClearMask(true, false), 6u);
    EXPECT_EQ(ScriptClearMask(false, true), 1u);
    EXPECT_EQ(ScriptClearMask(false, false), 0u);
}

// This device needs no half-texel offset, so the ortho translation stays exactly -1 and a pixel
// matrix comes through unchanged.
TEST_F(RenderingUtilityTest, FullScreenOrthoCarriesTheHalfTexelOffsetOnlyWhereNeeded)
{
    device.SetViewport(GfxRect{0, 0, 100, 50});
    LoadFullScreenOrthoMatrix(false, device, -1, 100);
    EXPECT_EQ(device.GetProjectionMatrix()(0, 3), -1.0f);
    Matrix4x4f pixel = GetPixelOrthoMatrix(Rectf{0, 0, 100, 50});
    Matrix4x4f unchanged = pixel;
    ApplyHalfTexelOffset(device, false, pixel);
    EXPECT_TRUE(MatricesAlmostEqual(pixel, unchanged, 1e-7f));
    // Starting from 1 shows that the helper writes the zeros itself.
    float ox = 1, oy = 1;
    GetHalfTexelOffset(device, ox, oy);
    EXPECT_EQ(ox, 0.0f);
    EXPECT_EQ(oy, 0.0f);
    device.ClearCalls();
    shell.screenHeight = 100;
    SetViewportFromRect(device, Rectf{-0.5f, 9.6f, 10.4f, 10.5f});
    // The numbers follow from rounding origin and size separately, giving (0, 10, 10, 11), and
    // then flipping: 100 - (10 + 11) = 79. Rounding edges as RectToPixelRect does would give y 80
    // and height 10.
    EXPECT_EQ(Calls({"SetViewport"}), (Strings{"SetViewport((0, 79, 10, 11))"}));
}

// A sub-mesh index is clamped to the valid range: 7 becomes 1 and -3 becomes 0. A mesh with no
// sub-meshes has nothing to clamp to and draws nothing.
TEST_F(RenderingUtilityTest, DrawMeshRawClampsTheSubMeshAndSkipsMeshesWithout)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->OnAfterLoad(4);
    mesh->ResizeVerticesWithLayout(4, 1);
    mesh->SetSubMeshCount(2, false);
    const uint16_t first[] = {0, 1, 2};
    const uint16_t second[] = {1, 2, 3, 3, 2, 1};
    ASSERT_TRUE(mesh->SetIndices(first, 3, 0, kPrimitiveTriangles, 1));
    ASSERT_TRUE(mesh->SetIndices(second, 6, 1, kPrimitiveTriangles, 1));
    CpuFakeVBO vbo;
    VertexChannelBindings channels;
    DrawMeshRaw(vbo, *mesh, channels, 0);
    DrawMeshRaw(vbo, *mesh, channels, 1);
    DrawMeshRaw(vbo, *mesh, channels, 7);
    DrawMeshRaw(vbo, *mesh, channels, -3);
    ASSERT_EQ(vbo.draws.size(), 4u);
    EXPECT_EQ(vbo.draws[0].indexCount, 3u);
    // The second sub-mesh starts after three 16-bit indices, so at byte 6. Its indices span
    // vertices 1 to 3, which gives first vertex 1 and a count of 3 although there are six indices.
    EXPECT_EQ(vbo.draws[1].firstIndexByte, 6u);
    EXPECT_EQ(vbo.draws[1].first, 1u);
    EXPECT_EQ(vbo.draws[1].vertexCount, 3u);
    EXPECT_EQ(vbo.draws[2].firstIndexByte, 6u); // past the end: the last sub-mesh
    EXPECT_EQ(vbo.draws[3].indexCount, 3u);
    mesh->SetSubMeshCount(0, false);
    DrawMeshRaw(vbo, *mesh, channels, 0);
    EXPECT_EQ(vbo.draws.size(), 4u);
}

// The current camera's view replaces the device's for the draw, and the former view and world
// matrices come back afterwards, view first.
TEST_F(RenderingUtilityTest, DrawMeshWithMatrixUsesTheCurrentCamerasViewAndPutsItBack)
{
    Camera& camera = MakeCamera("Cam");
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, -4));
    manager->SetCurrentCamera(&camera);
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->OnAfterLoad(4);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(3, 0, 0));
    device.ClearCalls();
    DrawMeshWithMatrix(VertexChannelBindings(), *mesh, world, -1, 0);
    // The open bracket in the last prefix keeps the plain world matrix call apart from
    // SetWorldMatrixAndType, which begins with the same letters.
    const Strings sets = Calls({"SetViewMatrix", "SetWorldMatrixAndType", "SetWorldMatrix("});
    ASSERT_GE(sets.size(), 4u);
    // The camera stands at z -4 and view space looks along negative z, so the z axis is negated
    // and the world origin ends up at -4.
    EXPECT_EQ(sets[0], "SetViewMatrix([1 0 0 0 0 1 0 0 0 0 -1 0 0 0 -4 1])");
    EXPECT_EQ(sets[1], "SetWorldMatrixAndType([1 0 0 0 0 1 0 0 0 0 1 0 3 0 0 1], 0)");
    // The restoring calls are counted from the end, so further calls in between do not disturb the
    // check. The size assertion above keeps this index in range.
    EXPECT_EQ(sets[sets.size() - 2], "SetViewMatrix([1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1])");
    EXPECT_EQ(sets.back(), "SetWorldMatrix([1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1])");
}

// Capabilities are checked before the buffer: while they are off, a null buffer gets the same
// message as a valid one. Once they are on, a null buffer and one without a handle are both
// refused.
TEST_F(RenderingUtilityTest, IndirectDrawsNeedTheCapabilityAndABuffer)
{
    IndirectArgsBuffer empty;
    IndirectArgsBuffer buffer{42};
    {
        ScopedLogCapture log;
        DrawProceduralIndirect(kPrimitiveTriangles, &buffer, 0);
        DrawProceduralIndirect(kPrimitiveTriangles, nullptr, 0);
        EXPECT_EQ(FirstLines(log), (Strings{"Can't do indirect Graphics.DrawProcedural",
                                            "Can't do indirect Graphics.DrawProcedural"}));
    }
    GetGraphicsCaps().hasComputeShaders = true;
    GetGraphicsCaps().hasIndirectDraw = true;
    {
        ScopedLogCapture log;
        DrawProceduralIndirect(kPrimitiveTriangles, nullptr, 0);
        DrawProceduralIndirect(kPrimitiveTriangles, &empty, 0);
        EXPECT_EQ(FirstLines(log), (Strings{"Graphics.DrawProcedural with invalid buffer",
                                            "Graphics.DrawProcedural with invalid buffer"}));
    }
    device.ClearCalls();
    const int calls = device.GetFrameStats().drawCounters[GfxDeviceStats::kDrawCalls];
    DrawProceduralIndirect(kPrimitiveTriangles, &buffer, 16);
    EXPECT_EQ(Calls({"DrawNullGeometryIndirect"}), (Strings{"DrawNullGeometryIndirect(0, 42, 16)"}));
    // An accepted indirect draw counts as one draw call in the frame statistics.
    EXPECT_EQ(device.GetFrameStats().drawCounters[GfxDeviceStats::kDrawCalls], calls + 1);
}

// The low 16 bits of the argument hold the options a pass asks for, and the high half is ignored:
// 0xFFFF0000 asks for nothing and is enabled. Bit 1 needs soft vegetation; with no settings object
// it counts as absent.
TEST_F(RenderingUtilityTest, OnlySoftVegetationPassesDependOnTheQualityLevel)
{
    EXPECT_TRUE(IsShaderPassEnabledByQuality(0));
    EXPECT_TRUE(IsShaderPassEnabledByQuality(0xFFFF0000u));
    EXPECT_FALSE(IsShaderPassEnabledByQuality(1)); // no quality settings: no soft vegetation
    EXPECT_FALSE(IsShaderPassEnabledByQuality(2));
    EXPECT_FALSE(IsShaderPassEnabledByQuality(0x8000));
    // The starting values differ from the expected defaults, so a field the reset skipped would
    // fail its check.
    ShadowSettings settings{2, 512, 0.5f, 1, 1, 0};
    ResetShadowSettings(settings);
    EXPECT_EQ(settings.type, 0);
    EXPECT_EQ(settings.resolution, -1);
    EXPECT_FLOAT_EQ(settings.bias, 0.05f);
    EXPECT_FLOAT_EQ(settings.softness, 4.0f);
}
} // namespace

namespace
{
class QualityLevelTest : public CameraTest
{
protected:
    // Registers the class through the fixture's hook, because MakeQuality creates the object by
    // its class ID.
    void RegisterMoreClasses() override { RegisterClassCallbacksOf<QualitySettings>(); }
    QualitySettings& MakeQuality()
    {
        auto* quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        // Publishes the object as the manager the quality helpers look up. Changes made through
        // the returned reference are therefore seen by the next query, with no further call.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        return *quality;
    }
};

// The level is read again on each query, so switching the flag changes the answer at once. 0x10001
// has the low half 1 and behaves like 1; 3 also sets an option that no level can satisfy.
TEST_F(QualityLevelTest, ASoftVegetationPassRunsExactlyWhenTheLevelHasSoftVegetation)
{
    QualitySettings& quality = MakeQuality();
    for (bool soft : {false, true})
    {
        quality.m_QualitySettings[size_t(quality.m_CurrentQuality)].softVegetation = soft;
        EXPECT_EQ(IsShaderPassEnabledByQuality(1), soft);
        EXPECT_EQ(IsShaderPassEnabledByQuality(0x10001u), soft);
        EXPECT_FALSE(IsShaderPassEnabledByQuality(3)); // another option bit: never
        EXPECT_TRUE(IsShaderPassEnabledByQuality(0));
    }
    // A current index outside the list reads as no level.
    quality.m_CurrentQuality = 40;
    EXPECT_EQ(GetCurrentQualityLevel(), nullptr);
    EXPECT_FALSE(IsShaderPassEnabledByQuality(1));
}

// The warning needs HDR, anti-aliasing and rendering path 1 together. The loop varies the path and
// the last part removes HDR, with anti-aliasing left at 4 throughout.
TEST_F(QualityLevelTest, HDRWithAntiAliasingInForwardRenderingWarnsOnLoad)
{
    QualitySettings& quality = MakeQuality();
    quality.m_QualitySettings[size_t(quality.m_CurrentQuality)].antiAliasing = 4;
    // Marks the HDR format as supported, so that lack of support cannot be the reason for a
    // missing warning.
    GetGraphicsCaps().supportsRenderTextureFormat[device.GetDefaultHDRRTFormat()] = true;
    Camera& camera = MakeCamera("Cam", 0, false);
    camera.SetHDR(true);
    struct Case
    {
        int path;
        bool warns;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{0, false}})
    {
        camera.SetRenderingPath(c.path);
        // Created after the path is set and renewed each round, so the count covers just the
        // OnAfterLoad call below.
        ScopedLogCapture log;
        camera.OnAfterLoad(1);
        // Asserted rather than expected, because the check below reads the first captured line and
        // needs it to exist.
        ASSERT_EQ(log.Count(), c.warns ? 1u : 0u) << c.path;
        if (c.warns)
        {
            EXPECT_EQ(FirstLines(log)[0],
                      "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera "
                      "will render without HDR buffers. Disable Antialiasing in the Quality settings if you want "
                      "to use HDR.");
        }
    }
    // Without HDR asked for, nothing.
    camera.SetHDR(false);
    camera.SetRenderingPath(1);
    ScopedLogCapture log;
    camera.OnAfterLoad(1);
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace
