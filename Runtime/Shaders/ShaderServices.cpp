/*
 * Connects the player's start-up and frame steps to the shader layer through a stateless adapter
 * that forwards each service call to the shader, material or substance code. Installing sets four
 * process-wide hooks: the services, the shader look-up by name, the shader builder and the shader
 * reload. Uninstalling clears each hook only while it still holds the value set here. The adapter
 * is a single function-local object, so its address is the identity that the uninstall compares.
 */
#include "Runtime/Shaders/ShaderServices.h"

#include "Runtime/Graphics/GraphicsServices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
class ShaderLayerServices : public IShaderServices
{
public:
    void UpdateProceduralMaterials() override
    {
        // The procedural calls do nothing while there is no substance system.
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->Update(false);
    }
    void BeginProceduralLoad() override
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->IncreaseLoadGeneration();
    }
    void FinishProceduralLoad() override
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->WaitForGeneration(nullptr);
    }
    void CreateShaderGlobals() override { Surfex::InitializeShaderSystem(); }
    void LoadErrorShader() override { Shader::GetErrorShader(); }
    void ReleaseShaderGlobals() override { Shader::Cleanup(); }
    void ReleasePendingShaderPrograms() override { Shader::ReleasePendingShaders(); }
    int GetDefaultDiffuseMaterial() override
    {
        const Kavra::Material* material = Kavra::Material::GetDefaultMaterial();
        // An ID of 0 tells the caller that there is no default material.
        return material != nullptr ? material->GetInstanceID() : 0;
    }
};
} // namespace

IShaderServices& GetShaderLayerServices()
{
    static ShaderLayerServices services;
    return services;
}

void InstallShaderLayerServices()
{
    SetShaderServices(&GetShaderLayerServices());
    Surfex::SetFindShaderReferenceFunction(&FindRuntimeShaderReference);
    Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
    SetShaderReloadFunction(&Shader::ReloadAll);
}

void UninstallShaderLayerServices()
{
    // The comparisons leave a hook that was replaced since the install in place, so a late
    // uninstall cannot cut off its successor.
    if (GetShaderServices() == &GetShaderLayerServices())
        SetShaderServices(nullptr);
    if (Surfex::GetFindShaderReferenceFunction() == &FindRuntimeShaderReference)
        Surfex::SetFindShaderReferenceFunction(nullptr);
    if (Surfex::GetShaderBuilder() == &Surfex::GetRuntimeShaderBuilder())
        Surfex::SetShaderBuilder(nullptr);
    if (GetShaderReloadFunction() == &Shader::ReloadAll)
        SetShaderReloadFunction(nullptr);
}
