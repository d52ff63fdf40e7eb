#pragma once

// The rendering behaviours of the race and menu scenes. SceneLightSetup sets the ambient light and one
// light's intensity and shadows at start. CarReflectionProbe, on the race car, renders the surroundings
// into a cube render texture from a hidden camera 1 m above the body paint part and hands it to the car's
// materials as their reflection cube. ReflectedViewTexture, on a reflective surface, renders the current
// camera's view mirrored on the surface into a small texture just before the surface draws, and makes it
// the surface's main texture. VertexHeightTint colours a mesh's vertices between two colours by their
// local z. GradientTextures makes vertical gradient textures and gradient cube maps.
//
// Hidden helper objects carry hide flags 13 (hidden, never saved) and go at once when their behaviour is
// disabled.

#include <cstdint>

#include "Game/Vehicle/CarController.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Light.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
inline constexpr int32_t kHiddenHelperFlags = 13; // hidden and never saved with the scene
inline constexpr int32_t kNotSavedFlags = 4;

struct SceneLightSetup : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SceneLightSetup);

    vantor::Ref<kavraengine::Light> light;
    kavraengine::Color ambientColor; // stored as given: (128, 128, 128, 1) by default
    float intensity;
    float shadowStrength;
    bool keepShadows;

    void Construct();
    void Start();
};

struct CarReflectionProbe : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CarReflectionProbe);

    static constexpr int32_t kAllFaces = 63;

    int32_t cubemapSize; // [pixels] per face
    bool oneFacePerFrame;
    vantor::Ref<kavraengine::Camera> captureCamera;
    vantor::Ref<kavraengine::RenderTexture> cubemap;
    vantor::Ref<kavraengine::GameObject> cameraObject;
    vantor::Ref<CarController> car;
    bool sizeReported; // a size below 1 was logged

    void Construct();
    void Start();
    // All faces, or face (frame count mod 6) alone with oneFacePerFrame.
    void Update();
    // The face mask of Update for a frame count.
    int32_t FaceMaskFor(int32_t frameCount) const { return oneFacePerFrame ? 1 << (frameCount % 6) : kAllFaces; }
    // Renders the faces of the mask (bit i: face i) from 1 m above the body paint part; nothing without
    // that part. Makes the camera and the cube on first use; a cube size below 1 renders nothing (logged
    // once).
    void UpdateCubemap(int32_t faceMask);
    void OnDisable();
};

struct ReflectedViewTexture : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ReflectedViewTexture);

    int32_t textureSize; // [pixels]
    vantor::Ref<kavraengine::Camera> reflectionCamera;
    vantor::Ref<kavraengine::RenderTexture> texture;

    // Set while a reflection renders: the reflection camera never renders a reflection of its own (a
    // surface on a layer the reflection draws would otherwise recurse without end).
    static bool renderingReflection;

    void Construct();
    void Start();
    void OnWillRenderObject();
    void CreateObjects();
    // Near 1.2, far 1000, fov 70, every layer but the excluded one; projection kind, aspect and size from
    // the source. Nothing for a null destination.
    static void CopyCameraSettings(kavraengine::Camera* source, kavraengine::Camera* destination);
    // The direction d mirrored on the plane of normal n: d + 2 dot(-d, n) n.
    static kavraengine::Vector3 Mirror(kavraengine::Vector3 d, kavraengine::Vector3 n);
    void OnDisable();
};

struct VertexHeightTint : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(VertexHeightTint);

    using HeightList = vantor::List<float>;

    kavraengine::Color32 colorLow;
    kavraengine::Color32 colorHigh;
    kavraengine::Color32 colorThird; // not used
    vantor::Ref<kavraengine::Mesh> mesh;
    vantor::Ref<vantor::ArrayOf<kavraengine::Vector3>> vertices;
    vantor::Ref<vantor::ArrayOf<kavraengine::Color32>> colors;
    vantor::Ref<HeightList> heights;

    void Construct();
    void Start();
    // colors[i] = colorLow..colorHigh by the vertex's z (clamped to 0..1); the mesh gets them.
    void Apply();
    // Every vertex z appended, the list sorted ascending.
    void CollectHeights();
};

struct GradientTextures : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(GradientTextures);

    static constexpr float kCubeRowStep = 0.001953125f; // 1/512 per row

    vantor::Ref<kavraengine::Material> material;
    kavraengine::Color colorTop;
    kavraengine::Color colorBottom;
    int32_t gradientStartRow;
    int32_t gradientEndRow;

    void Construct();
    // The material's main texture = a 512 x 512 gradient from colorTop to colorBottom.
    void Start();
    // Rows up to the start row the second colour, rows above the end row the first, linear between; ARGB32
    // without mip maps, clamped.
    kavraengine::Texture2D* MakeGradientTexture(int32_t width, int32_t height, kavraengine::Color first,
                                                kavraengine::Color second);
    // (a t + b (1 - t)) per channel, alpha 1.
    static kavraengine::Color Mix(kavraengine::Color a, kavraengine::Color b, float t);
    // +y the first colour, -y the second, the side faces from the first colour at row 0 toward the second
    // by 1/512 per row (past it on faces larger than 512); edges smoothed over 1 pixel.
    static kavraengine::Cubemap* MakeGradientCubemap(int32_t size, kavraengine::Color first,
                                                     kavraengine::Color second);
};
} // namespace game
