#pragma once

// The image effects' test rig: the engine's OpenGL ES device over the pixel-test scenes, the managed
// runtime on the engine and game images, effect scripts added to cameras, and a recording layer under the
// managed calls the effects make (blits, targets, clears, temporaries, material properties, immediate
// mode, device queries). The layer stands in for those internal calls, notes each call and hands it on
// to the engine; the device queries can be forced. Only tests install it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace game
{
struct Bloom;
struct BloomAndFlares;
struct BloomOptimized;
struct ColorCorrectionCurves;
struct ColorCorrectionLookup;
struct DepthOfFieldScatter;
} // namespace game
namespace kavraengine
{
struct Shader;
} // namespace kavraengine

namespace effecttest
{
struct Call
{
    explicit Call(std::string kind, vantor::Object* source = nullptr, vantor::Object* target = nullptr,
                  vantor::Object* mat = nullptr, int32_t passNumber = -1)
        : op(std::move(kind)), from(source), to(target), material(mat), pass(passNumber)
    {
    }

    std::string op; // temp release blit copy target clear discard restore vector float texture
                    // matrix begin vertex texcoord end setpass ortho push pop evaluate
                    // pixel (Texture2D.SetPixel: width x, height y) volume, buffer
                    // (width count, height stride, format type), buffer data, buffer
                    // release, copy count, random write, clear random writes, draw
                    // indirect (pass topology), buffer property
    vantor::Object* from = nullptr; // blit and copy source; the texture of a property; the texture marked
    vantor::Object* to = nullptr;   // blit and copy destination; the temporary; the target
    vantor::Object* material = nullptr;
    int32_t pass = -1;
    std::string property;
    float value[4] = {0, 0, 0, 0}; // vector, float (value[0]), vertex and texture coordinates
    int32_t width = 0, height = 0, format = 0;
};

class Recorder
{
public:
    static Recorder& Get();
    void Install();
    void Uninstall();
    void Clear() { calls.clear(); }

    // Labels shown by Ops for materials and textures.
    void Name(const vantor::Object* object, const std::string& name) { names[object] = name; }
    // One line per call without values: "temp 16x16 f7", "blit blend 2", "blit flare all", "copy",
    // "vector _BlurOffsets", "target", "clear"... With targets, blits and copies read "blit blend 2 a>b".
    std::vector<std::string> Ops(bool withTargets = false) const;
    // Only the blits and copies.
    std::vector<std::string> Blits(bool withTargets = false) const;
    // The calls of one kind.
    std::vector<Call> Of(const std::string& op) const;
    // The values set for a property, in order.
    std::vector<Call> Sets(const std::string& property) const;
    // Temporaries taken minus released.
    int Outstanding() const;

    std::vector<Call> calls;
    std::map<const vantor::Object*, std::string> names;
    bool installed = false;

    // Forced device answers (none: the device's own).
    std::optional<bool> imageEffects;
    std::optional<bool> renderTextures;
    std::map<int32_t, bool> formats;
    std::optional<int32_t> shaderLevel;
    std::optional<bool> computeShaders;
    std::optional<bool> cameraHdr;
    bool flipTexelHeight = false;      // every texture reports a negative texel height
    std::optional<bool> volumes;       // SystemInfo.supports3DTextures
    std::optional<int32_t> colorSpace; // QualitySettings.activeColorSpace
    std::optional<float> curveValue;   // what every AnimationCurve.Evaluate returns
    // The colours of the last Texture3D.SetPixels.
    std::vector<kavraengine::Color> volumePixels;
    // The 32-bit words of the last ComputeBuffer.SetData.
    std::vector<int32_t> bufferWords;

private:
    std::string NameOf(const vantor::Object* object) const;
};

class ImageEffectFrame : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override;
    void SetUp() override;
    void TearDown() override;

    // The engine's shader of one of the effects' shader texts.
    kavraengine::Shader* EffectShader(const char* name);
    // A shader whose program does not build on this device: Shader.isSupported is false.
    kavraengine::Shader* UnsupportedShader();
    // The managed instance of a new effect script on the camera's game object.
    template <class T> T* AddEffect(Camera& camera)
    {
        return static_cast<T*>(AddEffectScript(camera, vantor::ClassOf<T>()->name));
    }
    vantor::Object* AddEffectScript(Camera& camera, const char* className);
    // Each effect's shaders, from the effects' own texts.
    void GiveShaders(game::Bloom& bloom);
    void GiveShaders(game::BloomAndFlares& bloom);
    void GiveShaders(game::BloomOptimized& bloom);
    void GiveShaders(game::ColorCorrectionCurves& curves);
    void GiveShaders(game::ColorCorrectionLookup& lookup);
    void GiveShaders(game::DepthOfFieldScatter& dof);
    // The effect with its shaders on the camera.
    template <class T> T* AddWithShaders(Camera& camera)
    {
        T* effect = AddEffect<T>(camera);
        GiveShaders(*effect);
        return effect;
    }
    // "Main" at (0, 0, -5) looking along +z over kDark.
    Camera& MakeEffectCamera();
    // One OnRenderImage called directly under the recorder (installed and cleared first): nothing raised,
    // the pool and the recorder's count of temporaries back at their start; the textures named src and dst.
    template <class T>
    void RunEffect(T* effect, kavraengine::RenderTexture* source, kavraengine::RenderTexture* destination)
    {
        recorder.Install();
        const size_t before = PoolHandedOut();
        const scriptingtest::Raised raised =
            scriptingtest::Catch([&] { effect->OnRenderImage(source, destination); });
        EXPECT_EQ(raised.className, "(nothing raised)") << raised.message;
        EXPECT_EQ(PoolHandedOut(), before);
        EXPECT_EQ(recorder.Outstanding(), 0);
        recorder.Name(source, "src");
        recorder.Name(destination, "dst");
    }
    // The temporary each "temp" call handed out, named by role in order (the pool hands the same
    // texture out again, so a later role names it from then on).
    void NameTemporaries(const std::vector<std::string>& roles);
    // A managed render texture (created) of that size and format.
    static kavraengine::RenderTexture* NewTexture(int32_t width, int32_t height, int32_t format);
    // A dark scene: background kDark, a white square of kSquareSide world units facing the camera.
    Camera& MakeDarkSceneWithBrightSquare();
    size_t PoolHandedOut() const;

    Recorder& recorder = Recorder::Get();

    static constexpr float kSquareSide = 1.0f;
};

// A managed text as UTF-8.
std::string Utf8(vantor::ManagedString* text);

// The scene's background.
extern const ColorRGBAf kDark;
extern const pixeltest::Rgb kDarkBytes;
} // namespace effecttest
