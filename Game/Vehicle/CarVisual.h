#pragma once

// The behaviour on a rim object: the rim's size (its meshes are authored at a diameter of 1 unit), its
// paint with the motion-blur disc, and the switch between the sharp rim and the blurred disc by the
// wheel's spin.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarBodyKit;
struct CarWheel;

struct CarVisual : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CarVisual);

    vantor::Ref<CarWheel> wheel;
    int32_t rimSize; // [inches] last size given to SetRimSize
    vantor::Ref<vantor::ArrayOf<vantor::Ref<kavraengine::MeshFilter>>> meshFilters;
    vantor::Ref<vantor::ArrayOf<vantor::Ref<kavraengine::Mesh>>> meshes;
    vantor::Ref<CarBodyKit> rimDesign; // supplies the blur texture's name
    vantor::Ref<kavraengine::Renderer> sharpRenderer;
    vantor::Ref<kavraengine::Renderer> blurRenderer;
    float blurRange; // spin over which the blur grows from 0 to 1

    static constexpr float kBlurStartSpin = 9.0f;

    void Construct();
    void Awake();
    void Start();
    void Update();
    // Scales every rim mesh by the diameter plus 40 mm [m]; calling again compounds.
    void SetRimSize(int32_t inches);
    int32_t GetRimSize() const { return rimSize; }
    void SetRimDesign(CarBodyKit* design);
    CarBodyKit* GetRimDesign() const { return rimDesign.Get(); }
    // The own renderer (when there is one) and every direct child's; a child without one raises.
    void SetReceiveShadows(bool value);
    void SetCastShadows(bool value);
    // The own renderer's material, else the first child's renderer's.
    kavraengine::Material* GetCurrentMaterial();
    void ApplyPaint(kavraengine::Material* paint);
};
} // namespace game
