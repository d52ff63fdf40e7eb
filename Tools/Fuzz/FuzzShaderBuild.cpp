// Shader texts through the whole shader build on the null device: parse, property sheet, passes and
// programs, borrowed passes, fallbacks and dependencies. The first byte's bit 0 turns fixed-function support
// on, bit 1 fixes the dependency list. A small set of fixture shaders answers the look-ups by name
// ("Fx/Base", "Fx/Shadow", "Fx/Loop", which falls back to the text being built); each build must end in a
// runtime shader with sub-shaders or in null, never in a crash, a leak or endless recursion.

#include <algorithm>
#include <iterator>
#include <map>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
std::map<std::string, Surfex::RuntimeShader*>* s_Fixtures = nullptr;
// The text being built counts as found without sub-shaders (as a shader still being built does).
const Surfex::RuntimeShader* s_UnderConstruction = nullptr;

const Surfex::RuntimeShader* FindFixture(const std::string& name, Surfex::ShaderReferenceIDs* references,
                                         bool fixed)
{
    if (name == "Fx/Loop" || name == "Fuzz")
        return s_UnderConstruction;
    auto found = s_Fixtures->find(name);
    if (found == s_Fixtures->end())
        return nullptr;
    const int32_t id = int32_t(std::distance(s_Fixtures->begin(), found)) + 1;
    if (references == nullptr)
        return found->second;
    const bool listed = std::find(references->begin(), references->end(), id) != references->end();
    if (fixed && !listed)
        return nullptr;
    if (!listed)
        references->push_back(id);
    return found->second;
}

Surfex::RuntimeShader* BuildFixture(const char* text)
{
    Surfex::ShaderReferenceIDs dependencies;
    ShaderErrors errors;
    std::string name;
    const std::string source(text);
    return Surfex::ParseAndBuildShaderText(source.data(), source.size(), dependencies, false, kGfxRendererNull,
                                           errors, name);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    SetGfxDevice(new NullGfxDevice());
    Surfex::InitializeShaderSystem();
    GetGraphicsCaps().shaderFlags[1] = true;
    static Surfex::RuntimeShader underConstruction;
    s_UnderConstruction = &underConstruction;
    s_Fixtures = new std::map<std::string, Surfex::RuntimeShader*>();
    Surfex::SetFindShaderReferenceFunction(&FindFixture);
    GetGraphicsCaps().shaderFlags[0] = true;
    (*s_Fixtures)["Fx/Base"] =
        BuildFixture("Shader \"Fx/Base\" { Properties { _Color (\"C\", Color) = (1,1,1,1) }"
                     " SubShader { Tags { \"Queue\"=\"Geometry\" } Pass { Name \"BASE\" Color [_Color] }"
                     " Pass { Name \"SHADOWCASTER\" Tags { \"LightMode\"=\"ShadowCaster\" } } } }");
    (*s_Fixtures)["Fx/Shadow"] =
        BuildFixture("Shader \"Fx/Shadow\" { SubShader { UsePass \"Fx/Base/SHADOWCASTER\" } Fallback \"Fx/Base\" }");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::InputReader input(data, size);
    const uint8_t mode = input.U8();
    GetGraphicsCaps().shaderFlags[0] = (mode & 1) != 0;
    const bool fixed = (mode & 2) != 0;
    Surfex::ShaderReferenceIDs dependencies = {1};
    ShaderErrors errors;
    std::string name;
    Surfex::RuntimeShader* shader =
        Surfex::ParseAndBuildShaderText(reinterpret_cast<const char*>(input.Rest()), input.RestSize(), dependencies,
                                        fixed, kGfxRendererNull, errors, name);
    if (shader != nullptr)
    {
        if (shader->GetSubShaderCount() == 0)
            __builtin_trap(); // the entry never answers a shader without sub-shaders
        shader->SelectSubShaders();
        KAVRA_DELETE(shader, kMemShader);
    }
    return 0;
}
