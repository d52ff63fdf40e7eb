/*
 * Builds a small engine around each shadow culling test and tears it down again. A test makes
 * lights and casters with the Make helpers, then passes a camera and a light to CasterNames, which
 * runs the camera cull, gathers the light's casters from its result and returns their names for
 * comparison. The fixture keeps the quality settings, one shared caster material and the list of
 * renderers it must delete. SetUp has to run before any helper, because they rely on the class
 * registrations, shader system and renderer scene being in place.
 */
#pragma once

// The shadow tests' engine: the culling test engine with the shader system, a quality level with shadows
// (distance 40, stable fit), lights on game objects of their own, and caster renderers outside any
// component whose world matrix, local bounds, materials and layer are set directly.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Tests/Support/CullingTestSupport.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace shadowtest
{
using culltest::CullingTest;

inline const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The second pass carries the ShadowCaster light mode tag. kPlainShader below has just the
// untagged pass, so a material made from it offers no such pass.
inline const char* const kCasterShader =
    "Shader \"Test/Caster\" { SubShader { Pass { Color (1,1,1,1) } "
    "Pass { Tags { \"LightMode\"=\"ShadowCaster\" } Color (1,1,1,1) } } }";
inline const char* const kPlainShader = "Shader \"Test/Plain\" { SubShader { Pass { Color (1,1,1,1) } } }";

// A renderer outside any component, registered in the renderer scene: its world matrix, local bounds,
// materials, layer and flags are set directly. Its world bounds are the local bounds carried through the
// matrix.
class CasterRenderer : public BaseRenderer
{
public:
    // The identity matrix makes the world bounds equal the local bounds until a test sets another
    // one.
    explicit CasterRenderer(std::string n) : BaseRenderer(kRendererMesh), name(std::move(n)) { matrix.SetIdentity(); }
    void Render(int, const ChannelAssignments&) override {}
    // Changes to matrix or local reach the transform info only when this runs. invScale stays 1
    // even if the matrix scales.
    void UpdateTransformInfo() override
    {
        TransformInfo& info = GetTransformInfoForWriting();
        info.worldMatrix = matrix;
        info.localAABB = local;
        info.worldAABB = WorldBounds();
        info.invScale = 1.0f;
    }
    // Each row sums the absolute matrix entries times the local extents, which gives the tightest
    // axis-aligned box around the transformed one. With extents of 0.5 and a 45 degree turn about
    // y, the x and z extents become 0.707 * 0.5 + 0.707 * 0.5 = 0.707 while y stays 0.5. Without
    // the absolute values, terms of opposite sign would cancel and shrink the box.
    AABB WorldBounds() const
    {
        const Vector3f c = matrix.MultiplyPoint3(local.m_Center);
        const Vector3f e = local.m_Extent;
        Vector3f extent;
        for (int row = 0; row < 3; ++row)
            extent[row] = std::fabs(matrix(row, 0)) * e.x + std::fabs(matrix(row, 1)) * e.y +
                          std::fabs(matrix(row, 2)) * e.z;
        return AABB(c, extent);
    }
    int GetLayer() const override { return layer; }
    int GetMaterialCount() const override { return int(materials.size()); }
    // The index is not range checked, so it must be below GetMaterialCount().
    PPtr<Kavra::Material> GetMaterial(int index) const override { return materials[size_t(index)]; }
    // Slot 0 reports subset 10 and slot 1 subset 11, so a subset index can be told apart from a
    // material index in the gathered parts.
    int GetSubsetIndex(int index) const override { return index + 10; }
    void SetSceneHandle(SceneHandle h) override { handle = h; }
    SceneHandle GetSceneHandle() const override { return handle; }

    std::string name;
    std::vector<PPtr<Kavra::Material>> materials;
    Matrix4x4f matrix;
    AABB local{Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)};
    int layer = 0;
    // Stays invalid until the renderer is registered; TearDown uses this to decide whether there
    // is anything to remove from the scene.
    SceneHandle handle = kInvalidSceneHandle;
};

class ShadowCullingTest : public CullingTest
{
protected:
    // SetUp creates the QualitySettings and MakeShader the shaders by class ID, so both classes
    // must be registered on top of those of the base.
    void RegisterMoreClasses() override
    {
        CullingTest::RegisterMoreClasses();
        RegisterShaderClasses();
        RegisterClassCallbacks(QualitySettings::kClassID, &QualitySettings::RegisterClass, nullptr, nullptr, nullptr);
    }
    void SetUp() override
    {
        CullingTest::SetUp();
        ASSERT_NE(GetLightManagerPtr(), nullptr);
        // A device that runs fixed-function passes (the test shaders have no programs).
        GetGraphicsCaps().shaderFlags[0] = true;
        GetGraphicsCaps().shaderLevel = 30;
        Surfex::InitializeShaderSystem();
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
        quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(quality, nullptr);
        // The list holds a single level and the current index is 0, so Level() edits the level in
        // force. The overrides that follow change this copy, not the built-in level.
        quality->m_QualitySettings.assign(1, QualitySettings::GetBuiltinLevel(3));
        quality->m_CurrentQuality = 0;
        Level().shadows = 1;
        Level().shadowDistance = 40.0f;
        Level().shadowProjection = 1;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    }
    // Renderers leave the scene before they are deleted, because the scene's nodes point at them.
    // This happens ahead of the base TearDown, while the scene can still be there, and the shader
    // system goes last, after the material cleanup.
    void TearDown() override
    {
        for (CasterRenderer* renderer : renderers)
        {
            if (renderer->handle != kInvalidSceneHandle && GetRendererScenePtr() != nullptr)
                GetRendererScene().RemoveRenderer(renderer->handle);
            delete renderer;
        }
        renderers.clear();
        Surfex::SetShaderBuilder(nullptr);
        CullingTest::TearDown();
        Kavra::Material::CleanupClass();
        Surfex::CleanupShaderSystem();
    }

    QualitySetting& Level() { return quality->m_QualitySettings[0]; }

    // A script that fails to build fails the test with the captured log as its message, but the
    // shader is still returned and the test carries on.
    Shader* MakeShader(const char* text)
    {
        auto* shader =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        ScopedLogCapture log;
        shader->SetScript(EngineString(text));
        EXPECT_NE(shader->GetRuntimeShader(), nullptr) << log.All();
        return shader;
    }
    // Created on first use and then shared by the casters from MakeCaster, so a change to it shows
    // on all of them. To vary one caster, replace the entry in its materials.
    Kavra::Material* CasterMaterial()
    {
        if (casterMaterial == nullptr)
            casterMaterial = Kavra::Material::CreateMaterial(MakeShader(kCasterShader), 0);
        return casterMaterial;
    }

    // A caster with the caster material at a position, registered.
    CasterRenderer& MakeCaster(const char* name, const Vector3f& centre,
                               const Vector3f& extents = Vector3f(0.5f, 0.5f, 0.5f))
    {
        // The fixture owns the renderer through the renderers list, so the returned reference is
        // good until TearDown and the test must not delete it.
        auto* renderer = new CasterRenderer(name);
        renderer->materials.push_back(PPtr<Kavra::Material>(CasterMaterial()));
        renderer->matrix.SetTranslate(centre);
        renderer->local = AABB(Vector3f(0, 0, 0), extents);
        renderers.push_back(renderer);
        // Matrix, bounds and material are filled in before registration, so the scene never sees a
        // half-built caster.
        renderer->handle = GetRendererScene().AddRenderer(*renderer);
        return *renderer;
    }

    // Lights start with hard shadows. Type and transform are set first, and RefreshTransform and
    // Precalc come last so that they work from the final values; a test that moves the light
    // afterwards should expect to repeat them.
    static Light& MakeLight(const char* name, int type, const Vector3f& position,
                            const Quaternionf& rotation = Quaternionf::identity())
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "Light", nullptr);
        auto* light = static_cast<Light*>(gameObject->FindComponentExactClass(ClassID::Light));
        gameObject->GetTransform().SetLocalPosition(position);
        gameObject->GetTransform().SetLocalRotation(rotation);
        light->SetType(type);
        light->SetShadowType(kLightShadowsHard);
        gameObject->Activate();
        light->RefreshTransform();
        light->Precalc();
        return *light;
    }

    // The casters' names that culling of the camera finds for the light.
    std::vector<std::string> CasterNames(Camera& camera, const Light& light, bool excludeLightmapped,
                                         MinMaxBox* casterBounds = nullptr, ShadowCasterParts* partsOut = nullptr)
    {
        CullResults results;
        Cull(camera, results);
        EXPECT_NE(results.shadowCullData, nullptr);
        std::vector<std::string> names;
        // EXPECT_NE does not stop the test, so this return keeps the null pointer from being
        // dereferenced below. The output arguments are then left untouched.
        if (results.shadowCullData == nullptr)
            return names;
        MinMaxBox bounds;
        ShadowCasters casters(kMemTempAlloc);
        ShadowCasterParts parts(kMemTempAlloc);
        CullAndGatherShadowCasters(light, *results.shadowCullData, excludeLightmapped, bounds, casters, parts);
        for (const ShadowCasterRecord& record : casters)
        {
            // The cast holds only while each gathered caster is a CasterRenderer; a scene with
            // other renderer types needs a different way to read names.
            names.push_back(static_cast<CasterRenderer*>(record.node->renderer)->name);
            // Mask 1 means the first cascade alone, so this helper suits setups with a single
            // cascade. The next check demands at least one part per caster.
            EXPECT_EQ(record.cascadeMask, 1);
            EXPECT_LT(record.partsStart, record.partsEnd);
        }
        if (casterBounds != nullptr)
            *casterBounds = bounds;
        // Parts are appended, not assigned, so a vector reused between calls keeps its earlier
        // entries.
        if (partsOut != nullptr)
            for (const ShadowCasterPart& part : parts)
                partsOut->push_back(part);
        return names;
    }

    QualitySettings* quality = nullptr;
    Kavra::Material* casterMaterial = nullptr;
    std::vector<CasterRenderer*> renderers;
};

} // namespace shadowtest
