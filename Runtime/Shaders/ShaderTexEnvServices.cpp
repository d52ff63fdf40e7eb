/*
 * Answers the device's texture-stage queries by reading a stage's parsed description against a
 * property sheet. A query uses the sheet it is given, or else the global one, and looks up the
 * stage's property names there. Where the stage or the sheet is missing, it falls back to a
 * default binding, to -1 values or to literal or zero colours. The service object holds no state,
 * so one shared instance serves all callers.
 */
#include "Runtime/Shaders/ShaderTexEnvServices.h"

#include <cstring>

#include "Runtime/GfxDevice/TexEnvServices.h"
#include "Runtime/Shaders/Language/ParseTree.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace Surfex
{
namespace
{
const ParserTexEnv* Stage(const void* texEnv)
{
    // The cast is unchecked: the opaque pointer must really be a ParserTexEnv.
    return static_cast<const ParserTexEnv*>(texEnv);
}

// The sheet a stage reads: the material's, else the global one.
const PropertySheet* SheetOrGlobal(const PropertySheet* props)
{
    return props != nullptr ? props : GetGlobalPropertySheet();
}

// The binding that serves a stage's texture property (a per-dimension default when none does).
TexEnv& StageBinding(ShaderPropertyNameID name, const PropertySheet* sheet)
{
    // Built-in names win, so a property of the same name on the sheet is not consulted.
    if (TexEnv* builtin = FindBuiltinTexEnv(name))
        return *builtin;
    int source = 0;
    if (sheet != nullptr)
        return const_cast<TexEnv&>(sheet->LookupTexEnv(name, kTexDimAny, source));
    return const_cast<TexEnv&>(GetDefaultTexEnv(kTexDimAny));
}

class ShaderTexEnvServices : public ITexEnvServices
{
public:
    BuiltinTextureBinding FindTexEnvProperty(const void* texEnv, const PropertySheet* props) const override
    {
        const PropertySheet* sheet = SheetOrGlobal(props);
        if (texEnv == nullptr || sheet == nullptr)
            return GetDefaultTexEnv(kTexDimAny).GetBinding();
        int source = 0;
        return *sheet->LookupTexture(Stage(texEnv)->textureName, kTexDimAny, source);
    }

    void ResolveTexEnv(const void* texEnv, int textureUnit, const PropertySheet* props,
                       ResolvedTextureBinding& destination) const override
    {
        const PropertySheet* sheet = SheetOrGlobal(props);
        // A missing stage becomes name -1 instead of an early return, so the destination is filled
        // in this case too.
        const ShaderPropertyNameID name = texEnv != nullptr ? Stage(texEnv)->textureName : -1;
        const ShaderPropertyNameID matrix = texEnv != nullptr ? Stage(texEnv)->matrixName : -1;
        TextureStageRecord record;
        StageBinding(name, sheet).FillStageRecord(textureUnit, matrix, sheet, record);
        // The record is copied as raw bytes, so ResolvedTextureBinding must be at least as large
        // as TextureStageRecord and keep the same layout. A field added to or moved in one has to
        // change in the other.
        std::memcpy(static_cast<void*>(&destination), &record, sizeof(record));
    }

    void GetTexEnvTexGen(const void* texEnv, TextureID& outTexture, int& outTexGen,
                         const PropertySheet* props) const override
    {
        // Both results are set first, so that the early returns below leave the caller with -1
        // rather than old values.
        outTexture = TextureID(-1);
        outTexGen = -1;
        const PropertySheet* sheet = SheetOrGlobal(props);
        if (texEnv == nullptr || sheet == nullptr)
            return;
        const ShaderPropertyNameID name = Stage(texEnv)->textureName;
        int dimension = -1, texGen = -1;
        sheet->LookupTextureInfo(name, dimension, texGen);
        if (dimension == -1)
            return;
        int source = 0;
        outTexture = sheet->LookupTexture(name, kTexDimAny, source)->textureID;
        outTexGen = texGen;
    }

    bool IsTexEnvValidForTexture(const void*, int dimension) const override
    {
        return IsTextureDimensionUsable(dimension);
    }

    Vector4f GetTexEnvConstantColor(const void* texEnv, const PropertySheet* props) const override
    {
        const PropertySheet* sheet = SheetOrGlobal(props);
        if (texEnv == nullptr || !Stage(texEnv)->hasConstantColor)
            return Vector4f(0, 0, 0, 0);
        const StateColor& color = Stage(texEnv)->constantColor;
        int source = 0;
        // A property for the whole colour takes precedence over the four components.
        if (color.nameID != -1)
            return sheet != nullptr ? *sheet->LookupVector(color.nameID, source) : Vector4f(0, 0, 0, 0);
        float values[4];
        // Each component is either a literal or a float property. With literals 0.5, 0 and 1 for
        // the first, third and fourth and a property holding 0.25 for the second, the result is
        // (0.5, 0.25, 0, 1). Without a sheet the second falls back to its stored val.
        for (int i = 0; i < 4; ++i)
            values[i] = color.comps[i].nameID == -1 || sheet == nullptr
                            ? color.comps[i].val
                            : *sheet->LookupFloat(color.comps[i].nameID, source);
        return Vector4f(values[0], values[1], values[2], values[3]);
    }
};
} // namespace

ITexEnvServices& GetShaderTexEnvServices()
{
    static ShaderTexEnvServices services;
    return services;
}
} // namespace Surfex
