#pragma once

// A shader builder whose every shader declares the colour "_Color" and the float "_Glossiness", so that
// materials made on its shaders hold those properties.

#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/SubShader.h"

namespace cameratest
{
class PropertyShaderBuilder : public Surfex::IShaderBuilder
{
public:
    Surfex::RuntimeShader* ParseAndBuildShader(const char*, size_t, Surfex::ShaderReferenceIDs&, bool, int, Shader*,
                                               ShaderErrors&) override
    {
        auto* runtime = KAVRA_NEW(Surfex::RuntimeShader, kMemShader)();
        auto* sheet = KAVRA_NEW(Surfex::PropertySheet, kMemShader)();
        const ShaderPropertyNameID color = ShaderPropertyName::Init("_Color");
        sheet->SetVectorFloats(color, 0.0f, 0.0f, 0.0f, 0.0f);
        sheet->AddColorProperty(color);
        sheet->SetFloat(ShaderPropertyName::Init("_Glossiness"), 0.0f);
        runtime->SetPropertySheet(sheet);
        runtime->AddSubShader(KAVRA_NEW(Surfex::SubShader, kMemShader)());
        return runtime;
    }
};
} // namespace cameratest
