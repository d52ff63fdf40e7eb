/*
 * Turns shader source text into a runtime shader in two steps: the text is parsed into a tree,
 * then the tree is walked to fill a property sheet and create the sub-shaders and passes. Other
 * shaders are reached through one installed look-up function, and the dependency list travels with
 * its fixed flag down to the places that need it. Fallback and dependencies are resolved only
 * after the shader's own sub-shaders are in place. A build that ends without sub-shaders is
 * deleted and answered as null.
 */
#include "Runtime/Shaders/ShaderBuilder.h"

#include <memory>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Shaders/Language/SurfexParser.h"
#include "Runtime/Shaders/PassBuilding.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/SubShader.h"

namespace Surfex
{
namespace
{
const RuntimeShader* LookUpShader(const std::string& name, ShaderReferenceIDs& dependencies,
                                  bool dependenciesFixed)
{
    // With no look-up installed every name counts as not found: a UsePass then drops its
    // sub-shader, while passes written out in the text still build.
    const FindShaderReferenceFunction find = GetFindShaderReferenceFunction();
    return find != nullptr ? find(name, &dependencies, dependenciesFixed) : nullptr;
}

// Appends the passes a "UsePass" entry names; false when it added none (the sub-shader is then dropped).
bool AppendUsedPasses(SubShader& subShader, const ParserUsePass& parsed, ShaderReferenceIDs& dependencies,
                      bool dependenciesFixed, ShaderErrors& errors)
{
    std::string shaderPart;
    std::string passPart;
    if (!SplitUsePassName(parsed.passName, shaderPart, passPart))
    {
        errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + parsed.passName + "'",
                              -1, false);
        return false;
    }
    const RuntimeShader* source = LookUpShader(shaderPart, dependencies, dependenciesFixed);
    // A shader still being built is found without sub-shaders, so one that borrows a pass from
    // itself stops here instead of reading sub-shader 0 below.
    if (source == nullptr || source->GetSubShaderCount() == 0)
        return false;
    const size_t before = subShader.GetPassArraySize();
    subShader.AppendPassesNamed(*source->GetSubShader(0), passPart);
    // The growth of the array tells how many passes were borrowed: 3 before and 5 after adds 2 to
    // the pass count. No growth makes the caller drop the sub-shader.
    const size_t appended = subShader.GetPassArraySize() - before;
    subShader.AddToPassCount(int32_t(appended));
    return appended != 0;
}

void FillPropertySheet(PropertySheet& sheet, const ShaderPropertyDeclList& properties)
{
    for (const ShaderPropertyDecl& property : properties)
    {
        const ShaderPropertyNameID name = ShaderPropertyName::Init(property.name.c_str());
        const float* value = property.defaultValue;
        switch (property.kind)
        {
        case kShaderPropertyColor:
            sheet.AddColorProperty(name);
            sheet.SetVectorFloats(name, value[0], value[1], value[2], value[3]);
            break;
        case kShaderPropertyVector:
            sheet.SetVectorFloats(name, value[0], value[1], value[2], value[3]);
            break;
        case kShaderPropertyFloat:
        case kShaderPropertyRange:
            // Only the first default value is read, for a range just as for a float.
            sheet.SetFloat(name, value[0]);
            break;
        case kShaderPropertyTexture:
        {
            PropertySheet::TextureEntry& entry = sheet.GetOrCreateTextureEntry(name);
            entry.texEnv = std::make_unique<TexEnv>(property.textureDefault);
            // The entry owns the TexEnv, which points back at its sheet, so the pointer holds only
            // while the sheet stays at this address.
            entry.texEnv->owner = &sheet;
            break;
        }
        default:
            break;
        }
    }
}

class RuntimeShaderBuilder : public IShaderBuilder
{
public:
    RuntimeShader* ParseAndBuildShader(const char* text, size_t length, ShaderReferenceIDs& dependencies,
                                       bool baked, int rendererKind, Shader*, ShaderErrors& errors) override
    {
        // Looking up other shaders may build them in the middle of this build and change the
        // building shader name. The name is therefore kept in a local and set last, also when the
        // result is null.
        std::string name;
        RuntimeShader* built =
            ParseAndBuildShaderText(text, length, dependencies, baked, rendererKind, errors, name);
        SetBuildingShaderName(name);
        return built;
    }
};
} // namespace

bool SplitUsePassName(const std::string& text, std::string& outShader, std::string& outPass)
{
    const size_t slash = text.rfind('/');
    // The last slash splits: "Tools/Glow/BASE" gives "Tools/Glow" and "BASE". "/BASE" is refused
    // because its shader part would be empty, while "Glow/" is accepted with an empty pass part.
    if (slash == std::string::npos || slash == 0)
        return false;
    outShader.assign(text, 0, slash);
    outPass.assign(text, slash + 1, std::string::npos);
    return true;
}

Pass* BuildGrabPass(const ParserGrabPass& parsed)
{
    Pass* pass = KAVRA_NEW(Pass, kMemShader)(kPassGrab);
    pass->SetName(parsed.name);
    pass->GetTags() = parsed.tags;
    if (!parsed.textureName.empty())
        pass->SetGrabTextureName(ShaderPropertyName::Init(parsed.textureName.c_str()));
    return pass;
}

SubShader* BuildSubShader(const ParsedSubShader& parsed, ShaderReferenceIDs& dependencies,
                          bool dependenciesFixed, ShaderErrors& errors)
{
    SubShader* subShader = KAVRA_NEW(SubShader, kMemShader)();
    // This counts entries, not passes: one UsePass can append several, so the number is a size
    // hint and no limit.
    subShader->ReservePasses(parsed.passes.size());
    for (const auto& entry : parsed.passes)
    {
        // The casts below are unchecked and rely on the entry's type matching its class.
        switch (entry->type)
        {
        case kPassNormal:
            subShader->AppendPass(
                BuildPass(static_cast<const ParserPass&>(*entry), errors, subShader->GetUsedPropertyIDs()));
            break;
        case kPassUse:
            if (!AppendUsedPasses(*subShader, static_cast<const ParserUsePass&>(*entry), dependencies,
                                  dependenciesFixed, errors))
            {
                // One failed UsePass gives up the whole sub-shader, including passes appended
                // before it. It is not yet handed to a runtime shader, so it must be deleted here.
                KAVRA_DELETE(subShader, kMemShader);
                return nullptr;
            }
            break;
        case kPassGrab:
            subShader->AppendPass(BuildGrabPass(static_cast<const ParserGrabPass&>(*entry)));
            break;
        default:
            break;
        }
    }
    subShader->GetTags() = parsed.tags;
    subShader->SetLOD(parsed.lod);
    return subShader;
}

RuntimeShader* BuildShader(const ParsedShader& parsed, ShaderReferenceIDs& dependencies,
                           bool dependenciesFixed, ShaderErrors& errors)
{
    // Emptied before the first look-up, so names found in an earlier build do not linger. A fixed
    // list is what the look-ups search and must keep its content.
    if (!dependenciesFixed)
        dependencies.clear();
    RuntimeShader* shader = KAVRA_NEW(RuntimeShader, kMemShader)();
    shader->SetName(parsed.name);
    std::string fallback;
    // A shader "A" with fallback "A" gets a warning and an empty fallback, and the build goes on.
    // The comparison is exact, case included.
    if (!parsed.fallback.empty() && parsed.fallback == parsed.name)
        errors.AddShaderError("can't fallback to the same shader name '" + parsed.fallback + "'", 0, true);
    else
        fallback = parsed.fallback;
    shader->SetFallbackName(fallback);
    shader->GetDependencies() = parsed.dependencies;

    PropertySheet* sheet = KAVRA_NEW(PropertySheet, kMemShader)();
    FillPropertySheet(*sheet, parsed.properties);
    shader->SetPropertySheet(sheet);

    shader->ReserveSubShaders(parsed.subShaders.size());
    for (const auto& parsedSubShader : parsed.subShaders)
        shader->AddSubShader(BuildSubShader(*parsedSubShader, dependencies, dependenciesFixed, errors));

    shader->ResolveFallback(fallback, &dependencies, dependenciesFixed);
    shader->ResolveDependencies(&dependencies, dependenciesFixed);
    return shader;
}

RuntimeShader* ParseAndBuildShaderText(const char* text, size_t length, ShaderReferenceIDs& dependencies,
                                       bool dependenciesFixed, int rendererKind, ShaderErrors& errors,
                                       std::string& outName)
{
    errors.Clear();
    outName.clear();
    // The tree is freed here, before the text: its program texts can stay views of the text.
    std::unique_ptr<ParsedShader> parsed =
        ParseShaderText(text, length, rendererKind, errors, &outName, kProgramTextViews);
    // Only errors from parsing stop the build. A UsePass error added later costs its sub-shader,
    // but the shader is still returned when another one remains.
    if (!parsed || errors.HasErrors())
        return nullptr;
    RuntimeShader* shader = BuildShader(*parsed, dependencies, dependenciesFixed, errors);
    ReleaseSpareProgramErrors();
    if (shader->GetSubShaderCount() > 0)
        return shader;
    // Turning the fallback off accepts that nothing may run, so null is then returned without this
    // warning.
    if (!parsed->fallbackOff)
        errors.AddShaderError("No subshaders can run on this graphics card", -1, true);
    KAVRA_DELETE(shader, kMemShader);
    return nullptr;
}

IShaderBuilder& GetRuntimeShaderBuilder()
{
    // Created on the first call and kept until the program ends; callers must not delete it.
    static RuntimeShaderBuilder builder;
    return builder;
}
} // namespace Surfex
