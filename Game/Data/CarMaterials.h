#pragma once

// The car materials and the environment textures they reflect. EnvironmentMaps loads the environment
// texture of an environment and puts it into the three shared scene materials; EnvironmentMapState keeps
// the scene's default and the current environment texture; CarMaterials loads the materials of body and rim
// finishes and of the five car detail parts with the right environment texture (a private copy on request),
// derives a finish's swatch colour for the menus, makes the plain finish materials and chooses the shader of
// a track object.
//
// Every resource named here is game data: a missing one raises System.NullReferenceException and one of
// another class System.InvalidCastException at the step that loads it (the spare materials excepted).

#include <cstdint>

#include "Game/Data/TrackDefinition.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarBodyKit;
struct FinishOption;

struct EnvironmentMaps : vantor::Object
{
    VANTOR_DECLARE_CLASS(EnvironmentMaps);

    // The environment's texture; also put into the shared scene materials.
    static kavraengine::Texture* LoadAndApply(EnvironmentId id);
    // The environment's variant texture, put nowhere.
    static kavraengine::Texture* LoadVariant(EnvironmentId id);
    // The environment texture of that name into each shared scene material, in their order.
    static void ApplyToSharedMaterials(vantor::ManagedString* name);
};

struct EnvironmentMapState : vantor::Object
{
    VANTOR_DECLARE_CLASS(EnvironmentMapState);

    static vantor::Ref<kavraengine::Texture> defaultTexture; // written by the scene set-up
    static vantor::Ref<kavraengine::Texture> currentTexture;

    // The current texture while it exists (a destroyed one does not), else the default.
    static kavraengine::Texture* GetCurrent();
    static void SetCurrent(kavraengine::Texture* texture);
};

struct CarMaterials : vantor::Object
{
    VANTOR_DECLARE_CLASS(CarMaterials);

    // The finish's body material with the current texture when its shading flag is set, else the default;
    // with makeCopy a new material of the same shader and properties, else the shared one. The quality is
    // not used.
    static kavraengine::Material* LoadBodyFinish(FinishOption* finish, kavraengine::Texture* defaultTexture,
                                                 kavraengine::Texture* currentTexture, int32_t quality,
                                                 bool makeCopy);
    static kavraengine::Material* LoadBodyFinishShared(FinishOption* finish,
                                                       kavraengine::Texture* defaultTexture,
                                                       kavraengine::Texture* currentTexture, int32_t quality);
    // The same for the rim finish; the kit and the quality are not used.
    static kavraengine::Material* LoadRimFinish(CarBodyKit* kit, FinishOption* rimFinish,
                                                kavraengine::Texture* defaultTexture,
                                                kavraengine::Texture* currentTexture, int32_t quality,
                                                bool makeCopy);
    static kavraengine::Material* LoadRimFinishShared(CarBodyKit* kit, FinishOption* rimFinish,
                                                      kavraengine::Texture* defaultTexture,
                                                      kavraengine::Texture* currentTexture, int32_t quality);
    // The shared detail materials with the texture as their environment texture; C with flag 0 is D's.
    static kavraengine::Material* LoadDetailMaterialA(kavraengine::Texture* texture);
    static kavraengine::Material* LoadDetailMaterialB(kavraengine::Texture* texture);
    static kavraengine::Material* LoadDetailMaterialC(kavraengine::Texture* texture, int32_t flag);
    static kavraengine::Material* LoadDetailMaterialD(kavraengine::Texture* texture);
    static kavraengine::Material* LoadDetailMaterialE(kavraengine::Texture* texture);
    // The swatch colour property, else the main colour, else the pixel (5, height x 0.9) of the swatch
    // texture (which must be a Texture2D).
    static kavraengine::Color GetFinishSwatchColor(FinishOption* finish);
    // New materials of the plain finish shader in the finish's main colour; a rim without one is white.
    static kavraengine::Material* CreatePlainBodyMaterial(FinishOption* finish);
    static kavraengine::Material* CreatePlainRimMaterial(FinishOption* rimFinish);
    // Null when missing or not a material.
    static kavraengine::Material* LoadSpareMaterialA();
    static kavraengine::Material* LoadSpareMaterialB();
    // The scene shader for the object's name (marked or not), the graphics level and whether the scene has
    // a lightmap.
    static kavraengine::Shader* ChooseSceneShader(kavraengine::Object* object, int32_t level);
};
} // namespace game
