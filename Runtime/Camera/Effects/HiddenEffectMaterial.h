#pragma once

// The built-in material of a hidden effect shader ("Hidden/Internal-Flare", "Hidden/Internal-Halo"):
// the shader is looked up by name in the project's script mapper, the material (hide flags 13) is made
// on first use and again whenever the one made before is gone or uses another shader. Main thread only.

class Shader;
namespace Kavra
{
class Material;
}

class HiddenEffectMaterial
{
public:
    // name: a string literal.
    explicit HiddenEffectMaterial(const char* shaderName) : m_ShaderName(shaderName) {}

    // Null when the shader is not found or not supported.
    Kavra::Material* Get();

private:
    const char* m_ShaderName;
    int m_MaterialID = 0;
};

// The shader registered under that name in the script mapper, or null.
Shader* FindEffectShader(const char* name);
