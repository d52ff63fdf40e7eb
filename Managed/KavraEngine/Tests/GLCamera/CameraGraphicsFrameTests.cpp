// KavraEngine.Camera, Graphics, GL, Screen, RenderSettings, QualitySettings and LightmapSettings through
// the managed API on the engine's OpenGL ES 3.0 device: camera settings stored as given, the camera list,
// manual rendering into render textures and cube maps, picking, blits through a material, immediate mode
// between saved matrices, clears, the screen's host answers and the scene settings, read back in pixels
// with Texture2D.ReadPixels and GetPixel where something is drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/QualitySettings.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Managed/KavraEngine/Tests/ManagedFrameSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/SettingsServices.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Tests/RaisedException.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
namespace ke = kavraengine;
using managedframe::ExpectColor;
using managedframe::Messages;
using managedframe::ReadActive;
using scriptingtest::Catch;
using scriptingtest::Raised;

// The collector scans real stacks: objects kept only in AddressSanitizer's fake stack frames would look
// unreachable.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0";
}

// A full-screen pass over _MainTex giving 1 - colour.
std::string InvertShaderText()
{
    // Both stages share one text and are told apart by the VERTEX and FRAGMENT defines, so the
    // varying must be declared alike in each. Alpha is written as 1 and not inverted, which keeps
    // the result opaque.
    const std::string body =
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "attribute vec4 _glesMultiTexCoord0;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "varying mediump vec2 xlv_UV;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_UV = "
        "_glesMultiTexCoord0.xy; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform sampler2D _MainTex;\n"
        "varying mediump vec2 xlv_UV;\n"
        "void main() { lowp vec4 c = texture2D(_MainTex, xlv_UV); gl_FragColor = vec4(1.0 - "
        "c.rgb, 1.0); }\n"
        "#endif\n";
    // The depth test always passes, no face is culled and no depth is written, so the pass covers
    // its target whatever the depth buffer holds and whichever way the quad is wound.
    return "Shader \"Test/Invert\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } } SubShader { Pass "
           "{ "
           "ZTest Always Cull Off ZWrite Off " +
           pixeltest::Program(body) + " } } }";
}

// Compares exactly, with no tolerance: the tests use it for matrices that must be kept or put
// back, not computed again. A NaN element makes two matrices differ, even a matrix and itself.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.m_Data[i] != b.m_Data[i])
            return false;
    return true;
}

// Counts the resolution re-applies the quality settings ask for.
class CountingSettingsServices : public ISettingsServices
{
public:
    // The answers are constants and the setters do nothing; only RequestSetResolution leaves a
    // trace, in resolutionRequests.
    bool HasGraphicsDevice() override { return true; }
    bool SupportsLinearRendering() override { return false; }
    void SetCursor(int, const Vector2f&) override {}
    void SetTextureAnisotropicMode(int) override {}
    int GetMasterTextureLimit() override { return 0; }
    void SetMasterTextureLimit(int, bool) override {}
    bool HasLODGroupManager() override { return false; }
    void SetLODBias(float) override {}
    void SetMaximumLODLevel(int) override {}
    ScreenMode GetRequestedScreenMode() override { return ScreenMode{-1, -1, -1}; }
    ScreenMode GetCurrentScreenMode() override { return ScreenMode{64, 64, 1}; }
    void RequestSetResolution(int, int, bool, int) override { ++resolutionRequests; }

    int resolutionRequests = 0;
};

// Joins the pixel-test environment, which supplies the device, cameras and meshes, with the script
// runtime, so a test can act through a managed wrapper and check the native object or the drawn
// pixels. GoogleTest makes a new fixture object for each test, so the members start afresh.
class ManagedCameraFrame : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override { RegisterScriptingClasses(); }
    void SetUp() override
    {
        // The script runtime is started before the base builds its environment, and the script
        // manager record is installed last, once that environment stands.
        managedframe::StartScriptRuntimeOnce("kavra-camera-frames");
        CameraPixelTest::SetUp();
        // A fatal assertion inside the base's SetUp returns only from that function, so the
        // failure has to be asked for here before going on.
        if (HasFatalFailure())
            return;
        managedframe::InstallScriptManagerRecord();
        // Pushes left by an earlier test would shift the depth at which the stacks are full or
        // empty, which the matrix stack test counts exactly.
        ResetMatrixStacks();
    }
    void TearDown() override
    {
        CameraPixelTest::TearDown();
        ClearScriptManagerRecord();
        // ScreenAsksTheHost installs a table that is a local of its test body. It is taken out
        // here, which also happens when an expectation in the test has failed.
        SetScreenHostFunctions(nullptr);
    }

    // The cast is unchecked, so T must be the wrapper class that belongs to the native object's
    // class.
    template <class T> static T* W(Object* object)
    {
        return static_cast<T*>(ScriptingWrapperForObject(object));
    }
    ke::Camera* ScriptCamera(const char* name, const Vector3f& position)
    {
        return W<ke::Camera>(&MakeCamera(name, position, Quaternionf::identity(), pixeltest::kBackground));
    }
    static ke::RenderTexture* NewTarget(int size)
    {
        auto* target = vantor::New<ke::RenderTexture>();
        target->Construct(size, size, 24, ke::RenderTextureFormat::ARGB32);
        return target;
    }
    QualitySettings& Quality()
    {
        // Created at the first call, so only tests that ask for it get a quality manager; later
        // calls in the same test return the same object.
        if (quality == nullptr)
        {
            quality = static_cast<QualitySettings*>(
                Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
            // Reset comes before the object is put in the manager context, so that managed calls
            // find it with its levels already filled in.
            quality->Reset();
            SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        }
        return *quality;
    }

    QualitySettings* quality = nullptr;
};

TEST_F(ManagedCameraFrame, SettersStoreWhatTheyAreGiven)
{
    ASSERT_TRUE(IsStarted());
    ke::Camera* camera = ScriptCamera("Main", Vector3f(0, 0, 0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // None of these values is corrected on the way in: a negative field of view, a near plane of
    // 50 behind a far plane of 2, and the enum numbers 42 and 99 further down all come back as
    // given.
    camera->set_fieldOfView(-30.0f);
    EXPECT_EQ(camera->get_fieldOfView(), -30.0f);
    camera->set_nearClipPlane(50.0f);
    camera->set_farClipPlane(2.0f);
    EXPECT_EQ(camera->get_nearClipPlane(), 50.0f);
    EXPECT_EQ(camera->get_farClipPlane(), 2.0f);
    camera->set_orthographicSize(7.5f);
    EXPECT_EQ(camera->get_orthographicSize(), 7.5f);
    camera->set_orthographic(true);
    EXPECT_TRUE(camera->get_orthographic());
    EXPECT_TRUE(camera->GetOrthographicSecondAccessor());
    camera->set_orthographic(false);
    EXPECT_FALSE(camera->GetOrthographicSecondAccessor());
    camera->set_transparencySortMode(static_cast<ke::TransparencySortMode>(42));
    EXPECT_EQ(static_cast<int>(camera->get_transparencySortMode()), 42);
    camera->set_clearFlags(static_cast<ke::CameraClearFlags>(99));
    EXPECT_EQ(static_cast<int>(camera->get_clearFlags()), 99);
    camera->set_depthTextureMode(ke::DepthTextureMode::DepthNormals);
    EXPECT_EQ(camera->get_depthTextureMode(), ke::DepthTextureMode::DepthNormals);
    // The mask crosses as a signed integer. 0x80000001 has the highest and the lowest bit set and
    // is -2147483647 as int32_t, so the comparison after casting back shows that the sign bit
    // survives.
    camera->set_cullingMask(int32_t(0x80000001u));
    EXPECT_EQ(uint32_t(camera->get_cullingMask()), 0x80000001u);
    camera->set_eventMask(6);
    EXPECT_EQ(camera->get_eventMask(), 6);
    camera->set_aspect(2.0f);
    EXPECT_EQ(camera->get_aspect(), 2.0f);
    // NaN differs from itself, so these two values are checked with isnan instead of EXPECT_EQ.
    // They are left in place for the frame rendered next.
    camera->set_fieldOfView(nan);
    camera->set_aspect(nan);
    EXPECT_TRUE(std::isnan(camera->get_fieldOfView()));
    EXPECT_TRUE(std::isnan(camera->get_aspect()));
    // The render path copes with them: one frame.
    RenderFrame();

    const ke::Rect rect{0.1f, 0.2f, 0.3f, 0.4f};
    camera->set_rect(rect);
    const ke::Rect back = camera->get_rect();
    EXPECT_EQ(back.x, rect.x);
    EXPECT_EQ(back.y, rect.y);
    EXPECT_EQ(back.width, rect.width);
    EXPECT_EQ(back.height, rect.height);
    const ke::Rect pixels = camera->get_pixelRect();
    // The pixel rectangle is the normalised one scaled by the 64-pixel screen and is not rounded
    // to whole pixels: 0.3 * 64 = 19.2 and 0.4 * 64 = 25.6.
    EXPECT_NEAR(pixels.width, 0.3f * 64.0f, 1e-4f);
    EXPECT_NEAR(pixels.height, 0.4f * 64.0f, 1e-4f);

    // A target texture, then null: the screen again.
    ke::RenderTexture* target = NewTarget(32);
    camera->set_targetTexture(target);
    EXPECT_EQ(camera->get_targetTexture(), target);
    // The same normalised rectangle now scales by the target's size: 0.3 * 32 = 9.6 instead of
    // 19.2.
    EXPECT_EQ(camera->get_pixelRect().width, 0.3f * 32.0f);
    camera->set_targetTexture(nullptr);
    EXPECT_EQ(camera->get_targetTexture(), nullptr);
}

TEST_F(ManagedCameraFrame, AnHdrCameraIsNotHdrWithoutTheFormat)
{
    ASSERT_TRUE(IsStarted());
    Camera& native = MakeCamera("Main", Vector3f(0, 0, 0), Quaternionf::identity(), pixeltest::kBackground);
    native.SetHDR(true);
    // The managed getter reports the computed answer, not the flag set just above. Comparing it
    // with the native calculation, rather than with a constant, keeps the check independent of
    // which formats the device has.
    EXPECT_EQ(W<ke::Camera>(&native)->get_hdr(), native.CalculateUsingHDR());
    native.SetHDR(false);
    EXPECT_FALSE(W<ke::Camera>(&native)->get_hdr());
}

TEST_F(ManagedCameraFrame, ADestroyedCameraRaisesOnEveryInstanceCall)
{
    ASSERT_TRUE(IsStarted());
    Camera& native = MakeCamera("Gone", Vector3f(0, 0, 0), Quaternionf::identity(), pixeltest::kBackground);
    // The wrapper is fetched while the native camera still exists. It outlives the camera, and
    // that leftover wrapper is what the calls below are made on.
    ke::Camera* camera = W<ke::Camera>(&native);
    DestroyGameObjectHierarchy(native.GetGameObject());
    // The five calls run while the list is being built, before the first pass of the loop. They
    // cover a getter, a setter, a struct result, a call without a result and one that takes a
    // struct.
    for (const Raised& raised :
         {Catch([&] { camera->get_fieldOfView(); }), Catch([&] { camera->set_depth(1.0f); }),
          Catch([&] { camera->get_rect(); }), Catch([&] { camera->Render(); }),
          Catch(
              [&] {
                  camera->WorldToScreenPoint(ke::Vector3{0, 0, 1});
              })})
    {
        EXPECT_EQ(raised.className, "NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
}

TEST_F(ManagedCameraFrame, TheCameraListFillsOnScreenThenOffScreenThenNulls)
{
    ASSERT_TRUE(IsStarted());
    ke::Camera* first = ScriptCamera("A", Vector3f(0, 0, 0));
    ke::Camera* second = ScriptCamera("B", Vector3f(0, 0, 0));
    ke::Camera* offscreen = ScriptCamera("C", Vector3f(0, 0, 0));
    // The depths run against the order of creation, so a list in creation order would not pass for
    // one in depth order.
    first->set_depth(1.0f);
    second->set_depth(0.0f);
    offscreen->set_targetTexture(NewTarget(16));
    // Reach the off-screen list.
    Camera* nativeOff = static_cast<Camera*>(Object::LookupInstanceID(offscreen->GetInstanceID()));
    // Turning the camera off and on enters it in the camera lists anew, this time with its target
    // texture already set.
    nativeOff->SetEnabled(false);
    nativeOff->SetEnabled(true);
    ASSERT_EQ(ke::Camera::get_allCamerasCount(), 3);

    const Raised none = Catch([] { ke::Camera::GetAllCameras(nullptr); });
    EXPECT_EQ(none.className, "NullReferenceException");
    EXPECT_EQ(none.message, "(null)");

    // Two slots for three cameras. Slot 0 is filled beforehand and slot 1 left null, so the checks
    // after the refusal show that nothing was written: a partial fill would have put B, the lowest
    // depth, into slot 0.
    vantor::ManagedArray* shortArray = vantor::ArrayNew(vantor::ClassOf<ke::Camera>(), 2);
    vantor::ArraySetReference(shortArray, 0, first);
    const Raised tooShort = Catch([&] { ke::Camera::GetAllCameras(shortArray); });
    EXPECT_EQ(tooShort.className, "ArgumentException");
    EXPECT_EQ(tooShort.message,
              "Passed in array to fill with cameras is to small to hold the number of cameras. "
              "Use Camera.allCamerasCount to get the needed size.");
    EXPECT_EQ(vantor::ArrayGetReference(shortArray, 0), first);
    EXPECT_EQ(vantor::ArrayGetReference(shortArray, 1), nullptr);

    // Five slots for three cameras. The last slot starts out holding a camera, so finding null
    // there shows that the unused tail is cleared and not merely skipped. The result is the number
    // of cameras, not the array's length.
    vantor::ManagedArray* cameras = vantor::ArrayNew(vantor::ClassOf<ke::Camera>(), 5);
    vantor::ArraySetReference(cameras, 4, first);
    EXPECT_EQ(ke::Camera::GetAllCameras(cameras), 3);
    // Depth order on screen: B (0) before A (1); then the off-screen camera; then nulls.
    EXPECT_EQ(vantor::ArrayGetReference(cameras, 0), second);
    EXPECT_EQ(vantor::ArrayGetReference(cameras, 1), first);
    EXPECT_EQ(vantor::ArrayGetReference(cameras, 2), offscreen);
    EXPECT_EQ(vantor::ArrayGetReference(cameras, 3), nullptr);
    EXPECT_EQ(vantor::ArrayGetReference(cameras, 4), nullptr);

    // A disabled camera's depth change stores the value only; enabling it sorts it by the new depth.
    Camera* nativeB = static_cast<Camera*>(Object::LookupInstanceID(second->GetInstanceID()));
    // While B is off the count falls from three to two. Its depth goes from 0 to 5 in that time,
    // so once enabled again it sorts after A, whose depth is 1.
    nativeB->SetEnabled(false);
    second->set_depth(5.0f);
    EXPECT_EQ(second->get_depth(), 5.0f);
    EXPECT_EQ(ke::Camera::get_allCamerasCount(), 2);
    nativeB->SetEnabled(true);
    // An array of exactly the needed length is accepted; only a shorter one is refused.
    vantor::ManagedArray* exact = vantor::ArrayNew(vantor::ClassOf<ke::Camera>(), 3);
    EXPECT_EQ(ke::Camera::GetAllCameras(exact), 3);
    EXPECT_EQ(vantor::ArrayGetReference(exact, 0), first);
    EXPECT_EQ(vantor::ArrayGetReference(exact, 1), second);
}

TEST_F(ManagedCameraFrame, MainIsTheEnabledCameraTaggedMainCamera)
{
    ASSERT_TRUE(IsStarted());
    EXPECT_EQ(ke::Camera::get_main(), nullptr);
    EXPECT_EQ(ke::Camera::get_current(), nullptr);
    Camera& native = MakeCamera("Tagged", Vector3f(0, 0, 0), Quaternionf::identity(), pixeltest::kBackground);
    EXPECT_EQ(ke::Camera::get_main(), nullptr);
    // The tag is the only thing that changes between the null answer above and the camera found
    // below.
    native.GetGameObject().SetTag(5);
    EXPECT_EQ(ke::Camera::get_main(), W<ke::Camera>(&native));
    // The tag stays on the object, so the null that follows comes from the camera being disabled.
    native.SetEnabled(false);
    EXPECT_EQ(ke::Camera::get_main(), nullptr);
}

TEST_F(ManagedCameraFrame, AScriptCameraRendersItsViewportIntoARenderTexture)
{
    ASSERT_TRUE(IsStarted());
    MakeMeshObject("Quad", MakeQuad(1.0f),
                   MakeMaterial(MakeShader(pixeltest::UnlitShaderText()), ColorRGBAf(1, 1, 1, 1)),
                   Vector3f(0, 0, 3), Quaternionf::identity());
    ke::Camera* camera = ScriptCamera("Script", Vector3f(0, 0, 0));
    ke::RenderTexture* target = NewTarget(64);
    camera->set_targetTexture(target);
    // On the 64-pixel target this viewport covers pixels 16 to 48 both ways. That is why the
    // samples below at 4 and 60 must stay black while the one at 18 shows the blue background.
    camera->set_rect(ke::Rect{0.25f, 0.25f, 0.5f, 0.5f});
    camera->set_backgroundColor(ke::Color{0.0f, 0.0f, 1.0f, 1.0f});
    camera->set_clearFlags(ke::CameraClearFlags::SolidColor);
    // Everything else black, to see where the camera clears.
    ke::RenderTexture::set_active(target);
    ke::GL::Clear(true, true, ke::Color{0.0f, 0.0f, 0.0f, 1.0f});
    ke::RenderTexture::set_active(nullptr);

    device->BeginFrame();
    camera->Render();
    // ReadActive reads whatever target is active, so the render texture is made active again after
    // Render, and the read is done before the frame ends.
    ke::RenderTexture::set_active(target);
    ke::Texture2D* read = ReadActive(64);
    device->EndFrame();
    ke::RenderTexture::set_active(nullptr);
    // Outside the viewport: untouched; inside: the background, the quad in the middle.
    ExpectColor(read, 4, 4, 0.0f, 0.0f, 0.0f);
    ExpectColor(read, 60, 60, 0.0f, 0.0f, 0.0f);
    ExpectColor(read, 18, 18, 0.0f, 0.0f, 1.0f);
    ExpectColor(read, 32, 32, 1.0f, 1.0f, 1.0f);

    // The quad's corner projects onto the drawn pixels' edge (within a pixel).
    const ke::Vector3 corner = camera->WorldToScreenPoint(ke::Vector3{0.5f, 0.5f, 3.0f});
    // The quad is white and its corner falls somewhere inside pixel (cx, cy). That pixel may go
    // either way, so the samples are taken one pixel inward, which must be white, and one outward,
    // which must be blue.
    const int cx = int(std::floor(corner.x)), cy = int(std::floor(corner.y));
    ExpectColor(read, cx - 1, cy - 1, 1.0f, 1.0f, 1.0f);
    ExpectColor(read, cx + 1, cy + 1, 0.0f, 0.0f, 1.0f);
    // The z of a screen point is the distance in front of the camera, in world units: the corner
    // lies 3 units ahead of a camera at the origin.
    EXPECT_NEAR(corner.z, 3.0f, 1e-4f);

    // The ray through the middle of the viewport meets the quad's plane at its centre.
    const ke::Ray ray = camera->ScreenPointToRay(ke::Vector3{32.0f, 32.0f, 0.0f});
    // Solves origin.z + t * direction.z = 3 for the plane of the quad, so the ray need not start
    // at the camera's position or have a particular length.
    const float t = (3.0f - ray.m_Origin.z) / ray.m_Direction.z;
    EXPECT_NEAR(ray.m_Origin.x + t * ray.m_Direction.x, 0.0f, 1e-3f);
    EXPECT_NEAR(ray.m_Origin.y + t * ray.m_Direction.y, 0.0f, 1e-3f);
    // The way back needs the distance as z, because a pixel alone stands for a whole ray. With 3
    // it returns the corner at (0.5, 0.5).
    const ke::Vector3 back = camera->ScreenToWorldPoint(ke::Vector3{corner.x, corner.y, 3.0f});
    EXPECT_NEAR(back.x, 0.5f, 1e-3f);
    EXPECT_NEAR(back.y, 0.5f, 1e-3f);
    const ke::Vector3 viewport = camera->WorldToViewportPoint(ke::Vector3{0.0f, 0.0f, 3.0f});
    EXPECT_NEAR(viewport.x, 0.5f, 1e-4f);
    EXPECT_NEAR(viewport.y, 0.5f, 1e-4f);
    const ke::Vector3 again = camera->ViewportToWorldPoint(viewport);
    EXPECT_NEAR(again.x, 0.0f, 1e-4f);
    // Viewport coordinates count from the viewport's own edge: (32 - 16) / 32 = 0.5. Dividing by
    // the target's size would give 0.5 here as well, since the viewport is centred.
    const ke::Vector3 inViewport = camera->ScreenToViewportPoint(ke::Vector3{32.0f, 32.0f, 0.0f});
    EXPECT_NEAR(inViewport.x, 0.5f, 1e-4f);
}

TEST_F(ManagedCameraFrame, RenderToCubemapColoursEachFaceAndRefusesOtherTargets)
{
    ASSERT_TRUE(IsStarted());
    // The six faces of this skybox differ in colour, which makes each rendered cube face
    // recognisable. The camera has to clear with the skybox for them to appear.
    GetSettings().SetSkyboxMaterial(MakeMaterial(MakeShader(pixeltest::Skybox6ShaderText())));
    Camera& native = MakeCamera("Probe", Vector3f(0, 0, 0), Quaternionf::identity(), pixeltest::kBackground,
                                kCameraClearSkybox);
    ke::Camera* camera = W<ke::Camera>(&native);
    {
        // Each refused call has its own capture in its own block, so the comparison sees the
        // messages of that call alone.
        ScopedLogCapture log;
        EXPECT_FALSE(camera->RenderToCubemap(nullptr, 63));
        EXPECT_EQ(Messages(log), std::vector<std::string>{"Cubemap must not be null"});
    }
    {
        ScopedLogCapture log;
        EXPECT_FALSE(camera->RenderToCubemap(NewTarget(16), 63));
        EXPECT_EQ(Messages(log), std::vector<std::string>{"Render texture must be a cubemap"});
    }
    auto* cube = vantor::New<ke::RenderTexture>();
    cube->Construct(16, 16, 24, ke::RenderTextureFormat::ARGB32);
    cube->set_isCubemap(true);
    device->BeginFrame();
    // 63 has its six lowest bits set, and the loop below reads back all six faces.
    EXPECT_TRUE(camera->RenderToCubemap(cube, 63));
    device->EndFrame();
    RenderTexture& nativeCube = *static_cast<RenderTexture*>(Object::LookupInstanceID(cube->GetInstanceID()));
    // Gives, for each cube face, the index of the skybox colour expected on it, because the two
    // are numbered differently: face 0 shows colour 2 and face 4 shows colour 0.
    const int skyFace[6] = {2, 3, 4, 5, 0, 1};
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        const uint8_t* colour = pixeltest::kSkyboxFaceColors[skyFace[face]];
        // Only pixels 2 to 14 of the 16 are compared, which leaves out the border where
        // neighbouring faces meet, and each channel may be off by 1.
        ExpectRegion(ReadRenderTexture(nativeCube, face), pixeltest::PixelRect{2, 2, 14, 14},
                     pixeltest::Rgb{colour[0], colour[1], colour[2]}, 1);
    }
}

TEST_F(ManagedCameraFrame, BlitThroughAMaterialInvertsAChecker)
{
    ASSERT_TRUE(IsStarted());
    auto* checker = vantor::New<ke::Texture2D>();
    checker->Construct(8, 8);
    // Makes four squares of 4 by 4 texels. Texel (0, 0) gives 0 + 0, which is even, so it is
    // white; (4, 0) gives 1 and is black. Stretched to 64 pixels each square is 32 wide, so after
    // inverting, pixel (8, 8) must be black and (40, 8) white.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker->SetPixel(x, y,
                              ((x / 4) + (y / 4)) % 2 == 0 ? ke::Color{1, 1, 1, 1} : ke::Color{0, 0, 0, 1});
    checker->Apply();
    ke::Material* invert = W<ke::Material>(MakeMaterial(MakeShader(InvertShaderText())));
    ke::RenderTexture* target = NewTarget(64);

    device->BeginFrame();
    ke::Graphics::Blit(checker, target, invert);
    // The destination is left active.
    ke::Texture2D* read = ReadActive(64);
    device->EndFrame();
    // Blit leaves its destination active, so the test goes back to the screen itself; the native
    // side then has no active render texture.
    ke::Graphics::SetRenderTarget(nullptr);
    EXPECT_EQ(::RenderTexture::GetActive(), nullptr);
    ExpectColor(read, 8, 8, 0.0f, 0.0f, 0.0f);
    ExpectColor(read, 40, 8, 1.0f, 1.0f, 1.0f);
    ExpectColor(read, 8, 40, 1.0f, 1.0f, 1.0f);
    ExpectColor(read, 40, 40, 0.0f, 0.0f, 0.0f);

    // Without a material: logged, nothing drawn.
    ScopedLogCapture log;
    ke::Graphics::Blit(checker, target, nullptr, 0);
    EXPECT_EQ(Messages(log), std::vector<std::string>{"Graphics.Blit: material is null"});
}

TEST_F(ManagedCameraFrame, GLDrawsATriangleBetweenSavedMatrices)
{
    ASSERT_TRUE(IsStarted());
    Kavra::Material* white = MakeMaterial(MakeShader(pixeltest::UnlitShaderText()), ColorRGBAf(0, 1, 0, 1));
    ke::RenderTexture* target = NewTarget(64);
    // World, view and projection are made different from identity and from one another, so that a
    // matrix not put back, or put back in the wrong place, shows in the comparisons at the end.
    const Matrix4x4f world = Matrix4x4f::Identity().SetTranslate(Vector3f(1, 2, 3));
    Matrix4x4f view = Matrix4x4f::Identity();
    view.m_Data[12] = 5.0f;
    Matrix4x4f projection = Matrix4x4f::Identity();
    projection.m_Data[0] = 2.0f;

    device->BeginFrame();
    ke::Graphics::SetRenderTarget(target);
    ke::GL::Clear(true, true, ke::Color{0, 0, 0, 1});
    // The view first: setting it resets the world matrix.
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
    device->SetProjectionMatrix(projection);
    // Saves the three matrices before LoadOrtho replaces them; the matching PopMatrix has to come
    // after End, when the triangle has been given out.
    ke::GL::PushMatrix();
    ASSERT_TRUE(W<ke::Material>(white)->SetPass(0));
    // From here the vertices are given in a unit square that spans the whole target, whatever the
    // matrices set above.
    ke::GL::LoadOrtho();
    ke::GL::Begin(ke::GL::TRIANGLES);
    ke::GL::TexCoord2(0, 0);
    ke::GL::Vertex3(0.0f, 0.0f, 0.0f);
    ke::GL::Vertex3(1.0f, 0.0f, 0.0f);
    ke::GL::Vertex3(0.0f, 1.0f, 0.0f);
    ke::GL::End();
    ke::GL::PopMatrix();
    ke::Texture2D* read = ReadActive(64);
    device->EndFrame();
    ke::Graphics::SetRenderTarget(nullptr);
    EXPECT_TRUE(SameMatrix(device->GetWorldMatrix(), world));
    EXPECT_TRUE(SameMatrix(device->GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(device->GetProjectionMatrix(), projection));
    // The triangle covers the half of the target where x + y is below 64. Pixel (10, 10) adds up
    // to 20 and takes the material's green, while (54, 54) adds up to 108 and keeps the black of
    // the clear.
    ExpectColor(read, 10, 10, 0.0f, 1.0f, 0.0f);
    ExpectColor(read, 54, 54, 0.0f, 0.0f, 0.0f);
}

TEST_F(ManagedCameraFrame, GLBeginAcceptsFourModes)
{
    ASSERT_TRUE(IsStarted());
    for (const int mode : {0, 2, 3, 6, 8, -1})
    {
        // Begin raises for these modes, so no End follows. The mode is streamed into each
        // expectation because the loop would otherwise not tell which one failed.
        const Raised raised = Catch([&] { ke::GL::Begin(mode); });
        EXPECT_EQ(raised.className, "KavraException") << mode;
        EXPECT_EQ(raised.message, "Invalid mode for GL.Begin") << mode;
    }
    device->BeginFrame();
    for (const int mode : {1, 4, 5, 7})
    {
        // A pair without vertices is enough, since only the acceptance of the mode is tested; an
        // exception here would fail the test.
        ke::GL::Begin(mode);
        ke::GL::End();
    }
    device->EndFrame();
}

TEST_F(ManagedCameraFrame, MatrixStacksRefuseTheSixteenthPushAndAnEmptyPop)
{
    ASSERT_TRUE(IsStarted());
    {
        ScopedLogCapture log;
        // Fifteen pushes pass without a message. The sixteenth is refused by each of the three
        // stacks, which is why the same text is expected three times.
        for (int i = 0; i < 15; ++i)
            ke::GL::PushMatrix();
        EXPECT_TRUE(log.Texts().empty());
        ke::GL::PushMatrix();
        EXPECT_EQ(Messages(log), std::vector<std::string>(3, "Matrix stack full depth reached"));
    }
    // The refused push added nothing, so fifteen pops bring the stacks back to where they began
    // and the next pop is the one too many.
    for (int i = 0; i < 15; ++i)
        ke::GL::PopMatrix();
    // Empty: logged once per stack, the tops (identity) loaded anyway.
    device->SetWorldMatrix(Matrix4x4f::Identity().SetTranslate(Vector3f(1, 0, 0)));
    ScopedLogCapture log;
    ke::GL::PopMatrix();
    EXPECT_EQ(Messages(log), std::vector<std::string>(3, "Matrix stack empty"));
    EXPECT_TRUE(SameMatrix(device->GetWorldMatrix(), Matrix4x4f::Identity()));
}

TEST_F(ManagedCameraFrame, GLClearMasks)
{
    ASSERT_TRUE(IsStarted());
    ke::RenderTexture* target = NewTarget(64);
    device->BeginFrame();
    ke::Graphics::SetRenderTarget(target);
    ke::GL::Clear(true, true, ke::Color{1, 0, 0, 1});
    // Depth (and stencil) only: the colour stays.
    ke::GL::Clear(true, false, ke::Color{0, 1, 0, 1}, 0.5f);
    ke::Texture2D* depthOnly = ReadActive(64);
    // The reverse case, colour without depth. The two readbacks are separate textures taken at
    // different moments, so both can be compared after the frame has ended.
    ke::GL::Clear(false, true, ke::Color{0, 0, 1, 1});
    ke::Texture2D* colour = ReadActive(64);
    device->EndFrame();
    ke::Graphics::SetRenderTarget(nullptr);
    ExpectColor(depthOnly, 32, 32, 1.0f, 0.0f, 0.0f);
    ExpectColor(colour, 32, 32, 0.0f, 0.0f, 1.0f);
}

TEST_F(ManagedCameraFrame, InvalidatingTheGraphicsStateKeepsTheMatrices)
{
    ASSERT_TRUE(IsStarted());
    const Matrix4x4f world = Matrix4x4f::Identity().SetTranslate(Vector3f(4, 5, 6));
    Matrix4x4f view = Matrix4x4f::Identity();
    view.m_Data[13] = -2.0f;
    Matrix4x4f projection = Matrix4x4f::Identity();
    projection.m_Data[5] = 3.0f;
    // The view first: setting it resets the world matrix.
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
    device->SetProjectionMatrix(projection);
    // Throws away the engine's idea of the graphics state. The matrices are not set again
    // afterwards, so the comparisons show that they last through it on their own.
    KavraInvalidateGfxState();
    EXPECT_TRUE(SameMatrix(device->GetWorldMatrix(), world));
    EXPECT_TRUE(SameMatrix(device->GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(device->GetProjectionMatrix(), projection));
}

TEST_F(ManagedCameraFrame, QualityAndRenderSettings)
{
    ASSERT_TRUE(IsStarted());
    QualitySettings& quality = Quality();
    EXPECT_EQ(ke::QualitySettings::GetQualityLevel(), quality.GetCurrentIndex());
    // A negative distance is raised to 0, whereas a valid one is kept. Both are read from the
    // native record of the current quality level, which is the one the managed setter writes.
    ke::QualitySettings::set_shadowDistance(-5.0f);
    EXPECT_EQ(quality.m_QualitySettings[size_t(quality.GetCurrentIndex())].shadowDistance, 0.0f);
    ke::QualitySettings::set_shadowDistance(25.0f);
    EXPECT_EQ(quality.m_QualitySettings[size_t(quality.GetCurrentIndex())].shadowDistance, 25.0f);
    // The same value twice: stored and re-applied once.
    ISettingsServices* previous = GetSettingsServices();
    CountingSettingsServices services;
    SetSettingsServices(&services);
    ke::QualitySettings::set_antiAliasing(4);
    EXPECT_EQ(quality.m_QualitySettings[size_t(quality.GetCurrentIndex())].antiAliasing, 4);
    ke::QualitySettings::set_antiAliasing(4);
    SetSettingsServices(previous);
    EXPECT_EQ(quality.m_QualitySettings[size_t(quality.GetCurrentIndex())].antiAliasing, 4);
    // Two calls with 4 make one request, because the second finds the value already stored.
    EXPECT_EQ(services.resolutionRequests, 1);

    ke::RenderSettings::set_fogEndDistance(123.0f);
    EXPECT_EQ(ke::RenderSettings::get_fogEndDistance(), 123.0f);
    EXPECT_EQ(GetSettings().GetLinearFogEnd(), 123.0f);
    // The three channels differ, so a mixed-up order would show in the green one. Halves and
    // quarters are exact in binary, which allows an exact comparison.
    ke::RenderSettings::set_ambientLight(ke::Color{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(GetSettings().GetAmbientLight().g, 0.5f);
}

TEST_F(ManagedCameraFrame, LightmapsCrossBothWays)
{
    ASSERT_TRUE(IsStarted());
    auto& settings = *static_cast<LightmapSettings*>(
        Object::CreateByClassID(ClassID::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
    // The managed LightmapSettings calls are static and take no object, so they reach this one
    // through the manager context.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, &settings);
    auto* first = vantor::New<ke::Texture2D>();
    first->Construct(4, 4);
    auto* second = vantor::New<ke::Texture2D>();
    second->Construct(4, 4);

    vantor::ManagedArray* array = vantor::ArrayNew(vantor::ClassOf<ke::LightmapData>(), 2);
    auto* onlyFirst = vantor::New<ke::LightmapData>();
    onlyFirst->set_lightmap(first);
    auto* both = vantor::New<ke::LightmapData>();
    both->set_lightmap(second);
    // The second record uses the first texture as its indirect map, so the two fields hold
    // different textures and swapping them would be noticed. The first record leaves the field
    // null, which arrives as instance ID 0.
    both->m_IndirectLightmap = first;
    vantor::ArraySetReference(array, 0, onlyFirst);
    vantor::ArraySetReference(array, 1, both);
    ke::LightmapSettings::set_lightmaps(array);
    ASSERT_EQ(settings.GetLightmaps().size(), 2u);
    EXPECT_EQ(settings.GetLightmaps()[0].m_Lightmap.GetInstanceID(), first->GetInstanceID());
    EXPECT_EQ(settings.GetLightmaps()[0].m_IndirectLightmap.GetInstanceID(), 0);
    EXPECT_EQ(settings.GetLightmaps()[1].m_IndirectLightmap.GetInstanceID(), first->GetInstanceID());

    vantor::ManagedArray* out = ke::LightmapSettings::get_lightmaps();
    ASSERT_EQ(vantor::ArrayGetLength(out), 2u);
    auto* record = static_cast<ke::LightmapData*>(vantor::ArrayGetReference(out, 1));
    // The getter builds new records, so changing one that was read does not change the array given
    // earlier. The textures inside are the same wrappers as before.
    EXPECT_NE(record, both);
    EXPECT_EQ(record->m_Lightmap, second);
    EXPECT_EQ(record->m_IndirectLightmap, first);
    EXPECT_EQ(static_cast<ke::LightmapData*>(vantor::ArrayGetReference(out, 0))->m_IndirectLightmap, nullptr);

    // A null element: raised, the manager unchanged.
    vantor::ArraySetReference(array, 0, nullptr);
    // The element is refused before the manager is touched, so the two lightmaps set earlier are
    // still there. The message carries the index of the null element.
    const Raised raised = Catch([&] { ke::LightmapSettings::set_lightmaps(array); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "Element 0 is null");
    EXPECT_EQ(settings.GetLightmaps().size(), 2u);

    // A known mode is set natively first, so that finding 1 after the refused -1 shows the old
    // value was kept.
    settings.SetLightmapsMode(1);
    const Raised badMode =
        Catch([] { ke::LightmapSettings::set_lightmapsMode(static_cast<ke::LightmapsMode>(-1)); });
    EXPECT_EQ(badMode.className, "ArgumentException");
    EXPECT_EQ(badMode.message, "Invalid value for lightmapsmode");
    EXPECT_EQ(settings.GetLightmapsMode(), 1);
    ke::LightmapSettings::set_lightmapsMode(static_cast<ke::LightmapsMode>(3));
    EXPECT_EQ(settings.GetLightmapsMode(), 3);
}

// The host's lambdas capture nothing, so what they are given is kept in static members that the
// test can read afterwards.
struct ScreenCalls
{
    static inline std::vector<int> timeouts;
    static inline int requested = 0;
};

TEST_F(ManagedCameraFrame, ScreenAsksTheHost)
{
    ASSERT_TRUE(IsStarted());
    // With no host table installed the width is 0 rather than an error.
    EXPECT_EQ(ke::Screen::get_width(), 0);
    // Only the entries assigned below are filled in. The cursor calls at the end of the test
    // depend on the others being left out.
    ScreenHostFunctions host;
    host.width = [] { return 750; };
    host.height = [] { return 1334; };
    host.dpi = [] { return 326.0f; };
    host.orientation = [] { return 3; };
    host.requestOrientation = [](int orientation) { ScreenCalls::requested = orientation; };
    host.setSleepTimeout = [](int seconds) { ScreenCalls::timeouts.push_back(seconds); };
    SetScreenHostFunctions(&host);
    EXPECT_EQ(ke::Screen::get_width(), 750);
    EXPECT_EQ(ke::Screen::get_height(), 1334);
    EXPECT_EQ(ke::Screen::get_dpi(), 326.0f);
    // The host's plain number 3 is read as LandscapeLeft, and in the other direction AutoRotation
    // reaches the host as 5.
    EXPECT_EQ(ke::Screen::get_orientation(), ke::ScreenOrientation::LandscapeLeft);
    ke::Screen::set_orientation(ke::ScreenOrientation::AutoRotation);
    EXPECT_EQ(ScreenCalls::requested, 5);
    // The negative values are passed on unchanged and in order; the screen call does not read them
    // as lengths of time.
    ke::Screen::set_sleepTimeout(-2);
    ke::Screen::set_sleepTimeout(-1);
    EXPECT_EQ(ScreenCalls::timeouts, (std::vector<int>{-2, -1}));
    // Absent entries do nothing.
    ke::Screen::set_showCursor(false);
    ke::Screen::set_lockCursor(true);
}

TEST_F(ManagedCameraFrame, IndirectDrawsAndRandomWriteTargetsNeedComputeSupport)
{
    ASSERT_TRUE(IsStarted());
    {
        ScopedLogCapture log;
        // The buffer is null as well, yet only the message about indirect drawing appears and
        // nothing is raised, so the support check comes before any use of the buffer.
        ke::Graphics::DrawProceduralIndirect(ke::MeshTopology::Triangles, nullptr, 0);
        EXPECT_EQ(Messages(log), std::vector<std::string>{"Can't do indirect Graphics.DrawProcedural"});
    }
    // In contrast with the indirect draw, a null buffer does raise here, with a message of its
    // own.
    const Raised raised = Catch([] { ke::Graphics::SetRandomWriteTarget(1, nullptr); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "GetRef");
    // Nothing has been bound, so this has only to return without raising.
    ke::Graphics::ClearRandomWriteTargets();
}
} // namespace
