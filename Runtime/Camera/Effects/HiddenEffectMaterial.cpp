/*
 * Finds a built-in effect's shader by name and keeps one material for it, checked again on every
 * Get call.
 */
#include "Runtime/Camera/Effects/HiddenEffectMaterial.h"

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

Shader* FindEffectShader(const char* name)
{
    const ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        return nullptr;
    return PPtr<Shader>::Dereference(mapper->FindShaderInstanceID(name));
}

Kavra::Material* HiddenEffectMaterial::Get()
{
    Shader* shader = FindEffectShader(m_ShaderName);
    if (shader == nullptr || !shader->IsSupported())
        return nullptr;
    Kavra::Material* material = PPtr<Kavra::Material>::Dereference(m_MaterialID);
    // Only the instance ID is kept, so a material that no longer resolves gives null here and is
    // recreated, as is one whose shader differs from the one just found.
    if (material == nullptr || material->GetShader() != shader)
    {
        material = Kavra::Material::CreateMaterial(shader, 13);
        m_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
    }
    return material;
}
