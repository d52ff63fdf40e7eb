#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
const char* const kPerDrawMatrixNames[] = {
    "glstate_matrix_mvp",
    "glstate_matrix_modelview0",
    "_Object2World",
    "_World2Object",
    "glstate_matrix_transpose_modelview0",
    "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0",
    "glstate_matrix_texture1",
    "glstate_matrix_texture2",
    "glstate_matrix_texture3",
    "glstate_matrix_texture4",
    "glstate_matrix_texture5",
    "glstate_matrix_texture6",
    "glstate_matrix_texture7",
    "_glesNormalMatrix",
};

const char* const kPerDrawVectorNames[] = {"kavra_Scale"};

const char* const kVectorNames[] = {
    "kavra_LightColor0", "kavra_LightColor1", "kavra_LightColor2", "kavra_LightColor3",
    "kavra_LightColor4", "kavra_LightColor5", "kavra_LightColor6", "kavra_LightColor7",
    "kavra_LightPosition0", "kavra_LightPosition1", "kavra_LightPosition2", "kavra_LightPosition3",
    "kavra_LightPosition4", "kavra_LightPosition5", "kavra_LightPosition6", "kavra_LightPosition7",
    "kavra_SpotDirection0", "kavra_SpotDirection1", "kavra_SpotDirection2", "kavra_SpotDirection3",
    "kavra_SpotDirection4", "kavra_SpotDirection5", "kavra_SpotDirection6", "kavra_SpotDirection7",
    "kavra_LightAtten0", "kavra_LightAtten1", "kavra_LightAtten2", "kavra_LightAtten3",
    "kavra_LightAtten4", "kavra_LightAtten5", "kavra_LightAtten6", "kavra_LightAtten7",
    "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos",
    "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange",
    "kavra_Ambient", "kavra_LightmapFade", "_ShadowOffsets0", "_ShadowOffsets1",
    "_ShadowOffsets2", "_ShadowOffsets3", "_LightShadowData", "kavra_LightShadowBias",
    "_LightSplitsNear", "_LightSplitsFar", "kavra_ShadowSplitSpheres0", "kavra_ShadowSplitSpheres1",
    "kavra_ShadowSplitSpheres2", "kavra_ShadowSplitSpheres3", "kavra_ShadowSplitSqRadii",
    "kavra_ShadowFadeCenterAndType", "kavra_SHAr", "kavra_SHAg", "kavra_SHAb", "kavra_SHBr",
    "kavra_SHBg", "kavra_SHBb", "kavra_SHC", "_Time", "_SinTime", "_CosTime", "_PiTime",
    "kavra_DeltaTime", "kavra_4LightPosX0", "kavra_4LightPosY0", "kavra_4LightPosZ0",
    "kavra_4LightAtten0", "kavra_LightmapST", "kavra_FogStart", "kavra_FogEnd", "kavra_FogDensity",
    "kavra_FogColor", "kavra_ColorSpaceGrey", "kavra_NPOTScale", "kavra_CameraWorldClipPlanes0",
    "kavra_CameraWorldClipPlanes1", "kavra_CameraWorldClipPlanes2", "kavra_CameraWorldClipPlanes3",
    "kavra_CameraWorldClipPlanes4", "kavra_CameraWorldClipPlanes5", "white_TexelSize",
    "black_TexelSize", "red_TexelSize", "gray_TexelSize", "grey_TexelSize",
    "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize", "lightmap_TexelSize",
    "kavra_Lightmap_TexelSize", "kavra_LightmapInd_TexelSize", "kavra_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize", "_DitherMaskLOD_TexelSize",
    "kavra_RandomRotation16_TexelSize", "_glesFFColor", "_glesTextureEnvColor0",
    "_glesTextureEnvColor1", "_glesTextureEnvColor2", "_glesTextureEnvColor3",
    "_glesTextureEnvColor4", "_glesTextureEnvColor5", "_glesTextureEnvColor6",
    "_glesTextureEnvColor7", "_glesFrontMaterial.emission", "_glesFrontMaterial.ambient",
    "_glesFrontMaterial.diffuse", "_glesFrontMaterial.specular", "_glesFrontMaterial.shininess",
    "_glesAlphaTestReference", "_glesFogColor", "_glesFogParams",
};

struct NameIndex
{
    const char* name;
    int index;
};

const NameIndex kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},        {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24},   {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
};

const char* const kMatrixNames[] = {
    "kavra_MatrixV",        "glstate_matrix_projection", "kavra_MatrixVP",  "_WorldToCamera",
    "_CameraToWorld",       "_World2Shadow",             "_World2Shadow1",  "_World2Shadow2",
    "_World2Shadow3",       "kavra_LightmapMatrix",      "_Projector",      "_ProjectorDistance",
    "_ProjectorClip",       "_GUIClipTextureMatrix",     "_LightMatrix0",
};

const NameIndex kMatrixAliases[] = {
    {"kavra_World2Shadow", 5},  {"kavra_World2Shadow0", 5}, {"kavra_World2Shadow1", 6},
    {"kavra_World2Shadow2", 7}, {"kavra_World2Shadow3", 8},
};

const char* const kTextureNames[] = {
    "white",    "black",          "red",               "gray",           "grey",
    "grayscaleRamp", "greyscaleRamp", "bump",         "lightmap",       "kavra_Lightmap",
    "kavra_LightmapInd", "kavra_LightmapThird", "_DitherMaskLOD", "kavra_RandomRotation16",
};

static_assert(std::size(kPerDrawMatrixNames) == kBuiltinPerDrawMatrixCount);
static_assert(std::size(kPerDrawVectorNames) == kBuiltinPerDrawVectorCount);
static_assert(std::size(kVectorNames) == kBuiltinVectorCount);
static_assert(std::size(kVectorAliases) == kBuiltinVectorAliasCount);
static_assert(std::size(kMatrixNames) == kBuiltinMatrixCount);
static_assert(std::size(kMatrixAliases) == kBuiltinMatrixAliasCount);
static_assert(std::size(kTextureNames) == kBuiltinTextureCount);

// A sorted (name, index) table in static storage: the names, then the aliases.
template <int Capacity> struct SortedTable
{
    NameIndex entries[Capacity];
    int count = 0;

    void Build(const char* const* names, int nameCount, const NameIndex* aliases, int aliasCount)
    {
        count = 0;
        for (int i = 0; i < nameCount; ++i)
            entries[count++] = NameIndex{names[i], i};
        for (int i = 0; i < aliasCount; ++i)
            entries[count++] = aliases[i];
        std::sort(entries, entries + count,
                  [](const NameIndex& a, const NameIndex& b) { return std::strcmp(a.name, b.name) < 0; });
    }

    bool Find(const char* name, int& outIndex) const
    {
        if (name == nullptr)
            return false;
        const NameIndex* end = entries + count;
        const NameIndex* it = std::lower_bound(
            entries, end, name, [](const NameIndex& e, const char* n) { return std::strcmp(e.name, n) < 0; });
        if (it == end || std::strcmp(it->name, name) != 0)
            return false;
        outIndex = it->index;
        return true;
    }
};

struct Tables
{
    bool built = false;
    SortedTable<kBuiltinPerDrawMatrixCount> perDrawMatrices;
    SortedTable<kBuiltinPerDrawVectorCount> perDrawVectors;
    SortedTable<kBuiltinVectorCount + kBuiltinVectorAliasCount> vectors;
    SortedTable<kBuiltinMatrixCount + kBuiltinMatrixAliasCount> matrices;
    SortedTable<kBuiltinTextureCount> textures;
};

Tables s_Tables;

const Tables& GetTables()
{
    InitBuiltinShaderParamNames();
    return s_Tables;
}
} // namespace

void InitBuiltinShaderParamNames()
{
    if (s_Tables.built)
        return;
    s_Tables.perDrawMatrices.Build(kPerDrawMatrixNames, kBuiltinPerDrawMatrixCount, nullptr, 0);
    s_Tables.perDrawVectors.Build(kPerDrawVectorNames, kBuiltinPerDrawVectorCount, nullptr, 0);
    s_Tables.vectors.Build(kVectorNames, kBuiltinVectorCount, kVectorAliases, kBuiltinVectorAliasCount);
    s_Tables.matrices.Build(kMatrixNames, kBuiltinMatrixCount, kMatrixAliases, kBuiltinMatrixAliasCount);
    s_Tables.textures.Build(kTextureNames, kBuiltinTextureCount, nullptr, 0);
    s_Tables.built = true;
}

void CleanupBuiltinShaderParamNames() { s_Tables.built = false; }

bool FindBuiltinPerDrawMatrix(const char* name, int& outIndex)
{
    return GetTables().perDrawMatrices.Find(name, outIndex);
}
bool FindBuiltinPerDrawVector(const char* name, int& outIndex)
{
    return GetTables().perDrawVectors.Find(name, outIndex);
}
bool FindBuiltinVector(const char* name, int& outIndex) { return GetTables().vectors.Find(name, outIndex); }
bool FindBuiltinMatrix(const char* name, int& outIndex) { return GetTables().matrices.Find(name, outIndex); }
bool FindBuiltinTexture(const char* name, int& outIndex) { return GetTables().textures.Find(name, outIndex); }

const char* GetBuiltinPerDrawMatrixName(int index) { return kPerDrawMatrixNames[index]; }
const char* GetBuiltinVectorName(int index) { return kVectorNames[index]; }
const char* GetBuiltinMatrixName(int index) { return kMatrixNames[index]; }
const char* GetBuiltinTextureName(int index) { return kTextureNames[index]; }
