#include "Runtime/Shaders/ShaderServices.h"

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
};
} // namespace

IShaderServices& GetShaderLayerServices()
{
    static ShaderLayerServices services;
    return services;
}
