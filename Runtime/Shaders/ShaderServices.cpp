#include "Runtime/Shaders/ShaderServices.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
class ShaderLayerServices : public IShaderServices
{
public:
    void UpdateProceduralMaterials() override {}
    void CreateShaderGlobals() override { Surfex::InitializeShaderSystem(); }
    void LoadErrorShader() override {}
    void ReleaseShaderGlobals() override { Surfex::CleanupShaderSystem(); }
    void ReleasePendingShaderPrograms() override {}
    int GetDefaultDiffuseMaterial() override
    {
        const Kavra::Material* material = Kavra::Material::GetDefaultMaterial();
        return material != nullptr ? material->GetInstanceID() : 0;
    }
};
} // namespace

IShaderServices& GetShaderLayerServices()
{
    static ShaderLayerServices services;
    return services;
}
