#pragma once

// The pixel tests of the rendering pipeline: scenes built from engine objects (game objects, transforms,
// cameras, meshes made with the mesh operations, materials of fixture shaders), a frame run through the
// render manager inside BeginFrame/EndFrame on the engine's own OpenGL ES device, and the 64x64 layer
// drawable (RGBA8 + D24S8) of the GL test rig as its back buffer, read back through the device.
//
// One process per test program (the EGL context costs 0.3-0.5 s): the ES 3.0 program runs on the ES 3
// context with the ES 3.0 device, the ES 2.0 program on an ES 2.0 context
// (MESA_GLES_VERSION_OVERRIDE=2.0) with the ES 2.0 device; each fixture shader carries a "!!GLES" and a
// "!!GLES3" sub-program and each device builds only its own kind.
//
// Scenes draw through MeshFilter and MeshRenderer. Viewport clears draw with the built-in
// "Internal-Clear.shader", which the fixture's built-in resources answer with the eight-pass clear
// shader. A failing test writes its last frame as a PNG into its temporary folder.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/ShaderBuilding.h"

class Mesh;
class Shader;
class Texture2D;
namespace Kavra
{
class Material;
}

namespace pixeltest
{
// Fixture shader texts. "Test/Unlit": "ALWAYS", _Color. "Test/LitAlways": "ALWAYS", albedo _Color times
// (2 x the device ambient + _TestLightColor x max(0, N . _TestLightDir)), N the world normal.
// "Test/Skybox6": six passes, pass i drawing kSkyboxFaceColors[i]. "Hidden/Internal-Clear": the eight
// passes of the viewport clear (colour bit 0, depth bit 1, stencil bit 2 of the pass number).
std::string UnlitShaderText();
// "Test/UnlitCulled": "Test/Unlit" with back faces culled.
std::string UnlitCulledShaderText();
std::string LitAlwaysShaderText();
// "Test/ForwardDiffuse": "FORWARDBASE" albedo _Color times (the SH ambient + _LightColor0 x N . L of the
// main light); "FORWARDADD" (additive) albedo times _LightColor0 x N . L, for point and spot lights
// attenuated by the light-space distance of _LightMatrix0 (1 - t) / (1 + 25 t), t its square.
std::string ForwardDiffuseShaderText();
// The light pre-pass fixture. "Test/PrePassDiffuse": "PREPASSBASE" writes the world normal, "PREPASSFINAL"
// albedo _Color times (-log2 of "_LightBuffer" + the SH ambient). "Hidden/Internal-PrePassLighting":
// quads (directional lights) N . L of the stored normal, light shapes (point lights) N . L at the
// surface rebuilt from "_CameraDepthTexture" with the falloff of "Test/ForwardDiffuse"; half the
// (doubled) light colour multiplied into the LDR buffer as exp2(-light).
std::string PrePassDiffuseShaderText();
std::string PrePassLightingShaderText();
// "Test/VertexLit": one "VERTEX" pass, albedo _Color times (2 x the device ambient + the first vertex
// light's colour x N . L), lit per vertex in view space.
std::string VertexLitShaderText();
std::string Skybox6ShaderText();
std::string ClearShaderText();
// The face colours of "Test/Skybox6" in face order +Z, -Z, +X, -X, +Y, -Y (bytes).
extern const uint8_t kSkyboxFaceColors[6][3];

// The scenes draw through the real mesh filter and mesh renderer.
using TestMeshRenderer = MeshRenderer;

// One RGBA8 frame, bottom row first.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* At(int x, int y) const { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
};

struct Rgb
{
    int r, g, b;
};

// A rectangle of pixels [x0, x1) x [y0, y1).
struct PixelRect
{
    int x0, y0, x1, y1;
};

// The background the frame tests' cameras clear to, and its bytes in the back buffer.
extern const ColorRGBAf kBackground;
extern const Rgb kBackgroundBytes;

// Rotations by degrees about the x axis and the y axis.
Quaternionf AboutX(float degrees);
Quaternionf AboutY(float degrees);

// One pass program: the same GLSL ES 1.00 text as a "!!GLES" and a "!!GLES3" sub-program.
std::string Program(const std::string& body);
// The body of a pass that writes the vertex colour as it comes.
std::string VertexColorBody();

// Strips the sub-programs of the other device kind, then builds with the runtime shader builder.
class OwnKindShaderBuilder : public Surfex::IShaderBuilder
{
public:
    explicit OwnKindShaderBuilder(bool es3) : m_ES3(es3) {}
    Surfex::RuntimeShader* ParseAndBuildShader(const char* text, size_t length, Surfex::ShaderReferenceIDs& dependencies,
                                               bool baked, int rendererKind, Shader* shader,
                                               ShaderErrors& errors) override;

private:
    bool m_ES3;
};

// The built-in resources of the pixel scenes: shaders and 2D textures by resource name.
class BuiltinShaderResources : public ILoadingServices
{
public:
    void ResetLoadedLevelState(int) override {}
    AsyncOperation* PreloadLevel(const char*, const char*, int, int, bool) override { return nullptr; }
    void WaitForAllAsyncOperationsToComplete() override {}
    void UpdatePreloading() override {}
    void StopPreloadManager() override {}
    void DeletePreloadManager() override {}
    void InitializeBuiltinResources() override {}
    Object* GetBuiltinResource(int classID, const char* name) override;

    std::map<std::string, int> shaders;
    std::map<std::string, int> textures;
};

class CameraPixelTest : public GLTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A fixture's own classes, registered with the others; and what it undoes after the object model
    // stopped.
    virtual void RegisterMoreClasses() {}
    virtual void CleanupMore() {}

    bool IsStarted() const { return m_Started; }
    bool IsES3Device() const { return !IsES2(); }

    // Scene building ----------------------------------------------------------------------------------
    // A shader from its text; fails the test when it does not build.
    Shader* MakeShader(const std::string& text);
    Kavra::Material* MakeMaterial(Shader* shader, const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1));
    // A camera at position looking along the rotation's forward (+z without one): fov 60, near 0.3,
    // far 1000, clear flags 2 with the background colour.
    Camera& MakeCamera(const char* name, const Vector3f& position, const Quaternionf& rotation,
                       const ColorRGBAf& background, uint32_t clearFlags = kCameraClearSolidColor);
    // A cube of side `side` with normals: 24 vertices, 4 per face, 12 triangles.
    Mesh& MakeCube(float side);
    // A square of side `side` in the z = 0 plane facing -z.
    Mesh& MakeQuad(float side);
    // A game object drawing the mesh with the material, at position with rotation.
    TestMeshRenderer& MakeMeshObject(const char* name, Mesh& mesh, Kavra::Material* material,
                                     const Vector3f& position, const Quaternionf& rotation);
    RenderSettings& GetSettings() { return *m_Settings; }
    // The built-in resources answer name with texture from now on.
    void AnswerBuiltinTexture(const char* name, Texture2D& texture);
    // The built-in resources answer name (a built-in shader file name) with shader from now on.
    void AnswerBuiltinShader(const char* name, Shader& shader);

    // Frames -----------------------------------------------------------------------------------------
    // One frame: BeginFrame, the render manager's off-screen and on-screen passes, EndFrame. The draw
    // calls of the frame are kept.
    void RenderFrame();
    int GetLastFrameDrawCalls() const { return m_LastDrawCalls; }
    // The back buffer through CaptureScreenshot.
    Image ReadBackBuffer();
    // A render texture through ReadbackImage (it is made active for the read).
    Image ReadRenderTexture(RenderTexture& texture, int face = -1);
    // A square RGBA render texture (cube when cube), created.
    RenderTexture& MakeRenderTexture(int size, bool cube = false);

    // Checks: each records the image to write when the test fails.
    void ExpectPixel(const Image& image, int x, int y, Rgb expected, int tolerance);
    // Every pixel of the rectangle.
    void ExpectRegion(const Image& image, const PixelRect& rect, Rgb expected, int tolerance);
    // The pixels differing from background by more than tolerance cover exactly rect, give or take
    // slack pixels at each edge.
    void ExpectCoverage(const Image& image, const PixelRect& rect, Rgb background, int tolerance, int slack);
    // Every pixel outside rect (grown by margin) is expected.
    void ExpectOutside(const Image& image, const PixelRect& rect, int margin, Rgb expected, int tolerance);

    // The screen position of a world point through the camera (pixels, origin bottom left).
    static Vector3f ScreenPoint(const Camera& camera, const Vector3f& world);
    // The bounding pixel rectangle of the projected points.
    static PixelRect ProjectedRect(const Camera& camera, const std::vector<Vector3f>& points);

    GfxDeviceGLES20* device = nullptr;
    RenderSurfaceHandle backColor = nullptr;
    RenderSurfaceHandle backDepth = nullptr;
    cameratest::TestShellServices screen;

private:
    void Remember(const Image& image);
    bool m_Started = false;
    RenderSettings* m_Settings = nullptr;
    std::unique_ptr<OwnKindShaderBuilder> m_Builder;
    BuiltinShaderResources m_Resources;
    Image m_LastImage;
    int m_LastDrawCalls = 0;
};
} // namespace pixeltest
