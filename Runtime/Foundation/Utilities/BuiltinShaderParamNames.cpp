/*
 * Maps built-in shader parameter names to integer indices and back, separately for per-draw
 * matrices, per-draw vectors, vectors, matrices and textures. A name's position in its group's
 * array is its index, and some vectors and matrices also answer to alias names that carry the
 * index of an existing entry. The arrays and aliases are merged into sorted constant tables, which
 * the Find functions search by bisection. The Get functions skip those tables and read the
 * unsorted arrays directly, so they give back the main name and never an alias.
 */
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace
{
// Order matters here and in the name arrays below: the position is the index handed out, so
// "_Object2World" is 2. Inserting or moving an entry renumbers the ones after it.
constexpr const char* kPerDrawMatrixNames[] = {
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

constexpr const char* kPerDrawVectorNames[] = {"kavra_Scale"};

// The first 32 entries are four blocks of eight, one entry per light: for light n the colour is at
// n, the position at 8 + n, the spot direction at 16 + n and the attenuation at 24 + n. The
// aliases below rely on this layout.
constexpr const char* kVectorNames[] = {
    "kavra_LightColor0",
    "kavra_LightColor1",
    "kavra_LightColor2",
    "kavra_LightColor3",
    "kavra_LightColor4",
    "kavra_LightColor5",
    "kavra_LightColor6",
    "kavra_LightColor7",
    "kavra_LightPosition0",
    "kavra_LightPosition1",
    "kavra_LightPosition2",
    "kavra_LightPosition3",
    "kavra_LightPosition4",
    "kavra_LightPosition5",
    "kavra_LightPosition6",
    "kavra_LightPosition7",
    "kavra_SpotDirection0",
    "kavra_SpotDirection1",
    "kavra_SpotDirection2",
    "kavra_SpotDirection3",
    "kavra_SpotDirection4",
    "kavra_SpotDirection5",
    "kavra_SpotDirection6",
    "kavra_SpotDirection7",
    "kavra_LightAtten0",
    "kavra_LightAtten1",
    "kavra_LightAtten2",
    "kavra_LightAtten3",
    "kavra_LightAtten4",
    "kavra_LightAtten5",
    "kavra_LightAtten6",
    "kavra_LightAtten7",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "_LightPositionRange",
    "kavra_Ambient",
    "kavra_LightmapFade",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "kavra_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "kavra_ShadowSplitSpheres0",
    "kavra_ShadowSplitSpheres1",
    "kavra_ShadowSplitSpheres2",
    "kavra_ShadowSplitSpheres3",
    "kavra_ShadowSplitSqRadii",
    "kavra_ShadowFadeCenterAndType",
    "kavra_SHAr",
    "kavra_SHAg",
    "kavra_SHAb",
    "kavra_SHBr",
    "kavra_SHBg",
    "kavra_SHBb",
    "kavra_SHC",
    "_Time",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "kavra_DeltaTime",
    "kavra_4LightPosX0",
    "kavra_4LightPosY0",
    "kavra_4LightPosZ0",
    "kavra_4LightAtten0",
    "kavra_LightmapST",
    "kavra_FogStart",
    "kavra_FogEnd",
    "kavra_FogDensity",
    "kavra_FogColor",
    "kavra_ColorSpaceGrey",
    "kavra_NPOTScale",
    "kavra_CameraWorldClipPlanes0",
    "kavra_CameraWorldClipPlanes1",
    "kavra_CameraWorldClipPlanes2",
    "kavra_CameraWorldClipPlanes3",
    "kavra_CameraWorldClipPlanes4",
    "kavra_CameraWorldClipPlanes5",
    "white_TexelSize",
    "black_TexelSize",
    "red_TexelSize",
    "gray_TexelSize",
    "grey_TexelSize",
    "grayscaleRamp_TexelSize",
    "greyscaleRamp_TexelSize",
    "bump_TexelSize",
    "lightmap_TexelSize",
    "kavra_Lightmap_TexelSize",
    "kavra_LightmapInd_TexelSize",
    "kavra_LightmapThird_TexelSize",
    "_LightTextureB0_TexelSize",
    "_GUIClipTexture_TexelSize",
    "_DitherMaskLOD_TexelSize",
    "kavra_RandomRotation16_TexelSize",
    "_glesFFColor",
    "_glesTextureEnvColor0",
    "_glesTextureEnvColor1",
    "_glesTextureEnvColor2",
    "_glesTextureEnvColor3",
    "_glesTextureEnvColor4",
    "_glesTextureEnvColor5",
    "_glesTextureEnvColor6",
    "_glesTextureEnvColor7",
    "_glesFrontMaterial.emission",
    "_glesFrontMaterial.ambient",
    "_glesFrontMaterial.diffuse",
    "_glesFrontMaterial.specular",
    "_glesFrontMaterial.shininess",
    "_glesAlphaTestReference",
    "_glesFogColor",
    "_glesFogParams",
};

// Entry of both the alias lists and the sorted tables.
struct NameIndex
{
    // Points at a string literal, so entries can be copied and sorted freely without owning
    // anything.
    const char* name;
    // Position in the unsorted name array, not in the sorted table; sorting moves the entry but
    // leaves this value alone.
    int index;
};

// Indices are written out by hand against kVectorNames and must follow it when it is reordered.
// For example, "glstate_light2_position" gives 10, the same as "kavra_LightPosition2" (8 + 2).
constexpr NameIndex kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},
    {"glstate_light2_diffuse", 2},        {"glstate_light3_diffuse", 3},
    {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},
    {"glstate_light0_attenuation", 24},   {"glstate_light1_attenuation", 25},
    {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17},
    {"glstate_light2_spotDirection", 18}, {"glstate_light3_spotDirection", 19},
};

constexpr const char* kMatrixNames[] = {
    "kavra_MatrixV",  "glstate_matrix_projection",
    "kavra_MatrixVP", "_WorldToCamera",
    "_CameraToWorld", "_World2Shadow",
    "_World2Shadow1", "_World2Shadow2",
    "_World2Shadow3", "kavra_LightmapMatrix",
    "_Projector",     "_ProjectorDistance",
    "_ProjectorClip", "_GUIClipTextureMatrix",
    "_LightMatrix0",
};

// Both "kavra_World2Shadow" and "kavra_World2Shadow0" lead to 5, the place of "_World2Shadow" in
// kMatrixNames; the numbered ones continue from there up to 8.
constexpr NameIndex kMatrixAliases[] = {
    {"kavra_World2Shadow", 5},  {"kavra_World2Shadow0", 5}, {"kavra_World2Shadow1", 6},
    {"kavra_World2Shadow2", 7}, {"kavra_World2Shadow3", 8},
};

// "gray" and "grey" are entries of their own with indices 3 and 4, not aliases of one another; the
// same holds for the two ramp spellings.
constexpr const char* kTextureNames[] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "lightmap",
    "kavra_Lightmap",
    "kavra_LightmapInd",
    "kavra_LightmapThird",
    "_DitherMaskLOD",
    "kavra_RandomRotation16",
};

// Ties each list to the count its users see, so adding or removing a name without changing the
// count stops the build. A reordering keeps the size and passes unnoticed.
static_assert(std::size(kPerDrawMatrixNames) == kBuiltinPerDrawMatrixCount);
static_assert(std::size(kPerDrawVectorNames) == kBuiltinPerDrawVectorCount);
static_assert(std::size(kVectorNames) == kBuiltinVectorCount);
static_assert(std::size(kVectorAliases) == kBuiltinVectorAliasCount);
static_assert(std::size(kMatrixNames) == kBuiltinMatrixCount);
static_assert(std::size(kMatrixAliases) == kBuiltinMatrixAliasCount);
static_assert(std::size(kTextureNames) == kBuiltinTextureCount);

// The look-up tables, sorted byte-wise at compile time: the names with their positions, then the aliases.
// Being constant, they need no construction and are safe to read from any thread.
template <size_t NameCount, size_t AliasCount>
constexpr std::array<NameIndex, NameCount + AliasCount>
BuildSortedTable(const char* const (&names)[NameCount], const NameIndex (&aliases)[AliasCount])
{
    std::array<NameIndex, NameCount + AliasCount> table{};
    size_t count = 0;
    // The index is stored before sorting, since afterwards the slot no longer tells it.
    // "_DitherMaskLOD" is texture 12 but sorts ahead of the lowercase names.
    for (size_t i = 0; i < NameCount; ++i)
        table[count++] = NameIndex{names[i], static_cast<int>(i)};
    for (size_t i = 0; i < AliasCount; ++i)
        table[count++] = aliases[i];
    // Compares the characters, not the pointers, with the same ordering the search uses; the two
    // must agree for bisection to work. A name should occur once across names and aliases, because
    // the sort does not keep equal entries in order and the index found would be arbitrary.
    std::sort(table.begin(), table.end(),
              [](const NameIndex& a, const NameIndex& b)
              { return std::string_view(a.name) < std::string_view(b.name); });
    return table;
}

template <size_t NameCount>
constexpr std::array<NameIndex, NameCount> BuildSortedTable(const char* const (&names)[NameCount])
{
    // An array parameter cannot have length zero, so a group without aliases passes one dummy
    // entry and drops it again below.
    const NameIndex noAliases[1] = {{"", 0}};
    std::array<NameIndex, NameCount + 1> withPlaceholder = BuildSortedTable(names, noAliases);
    // The empty placeholder sorts first.
    std::array<NameIndex, NameCount> table{};
    for (size_t i = 0; i < NameCount; ++i)
        table[i] = withPlaceholder[i + 1];
    return table;
}

constexpr auto kPerDrawMatrixTable = BuildSortedTable(kPerDrawMatrixNames);
constexpr auto kPerDrawVectorTable = BuildSortedTable(kPerDrawVectorNames);
constexpr auto kVectorTable = BuildSortedTable(kVectorNames, kVectorAliases);
constexpr auto kMatrixTable = BuildSortedTable(kMatrixNames, kMatrixAliases);
constexpr auto kTextureTable = BuildSortedTable(kTextureNames);

// Exact, case-sensitive match in logarithmic time. On a null or unknown name it returns false and
// leaves outIndex as the caller had it.
template <size_t Count>
bool FindInTable(const std::array<NameIndex, Count>& table, const char* name, int& outIndex)
{
    if (name == nullptr)
        return false;
    std::string_view key(name);
    auto it =
        std::lower_bound(table.begin(), table.end(), key,
                         [](const NameIndex& e, std::string_view n) { return std::string_view(e.name) < n; });
    // The bisection gives the first entry not less than the key, which need not be equal:
    // "_LightColor" in the vector table lands on "_LightColor0" and is rejected here. A key after
    // the last name gives end(), which must be tested before it is read.
    if (it == table.end() || std::string_view(it->name) != key)
        return false;
    outIndex = it->index;
    return true;
}
} // namespace

// Nothing to set up or release: the tables are compile-time constants, so look-ups work before,
// between and after these two calls.
void InitBuiltinShaderParamNames() {}

void CleanupBuiltinShaderParamNames() {}

// An index has meaning only within its group: 0 is "glstate_matrix_mvp" here but "kavra_MatrixV"
// from FindBuiltinMatrix.
bool FindBuiltinPerDrawMatrix(const char* name, int& outIndex)
{
    return FindInTable(kPerDrawMatrixTable, name, outIndex);
}
bool FindBuiltinPerDrawVector(const char* name, int& outIndex)
{
    return FindInTable(kPerDrawVectorTable, name, outIndex);
}
bool FindBuiltinVector(const char* name, int& outIndex)
{
    return FindInTable(kVectorTable, name, outIndex);
}
bool FindBuiltinMatrix(const char* name, int& outIndex)
{
    return FindInTable(kMatrixTable, name, outIndex);
}
bool FindBuiltinTexture(const char* name, int& outIndex)
{
    return FindInTable(kTextureTable, name, outIndex);
}

// The index is used unchecked, here and in the getters below, so it must lie from 0 to the group's
// count minus one, as a successful Find of the same group gives. The returned string is static and
// must not be freed.
const char* GetBuiltinPerDrawMatrixName(int index)
{
    return kPerDrawMatrixNames[index];
}
// An alias does not survive the round trip: "glstate_light0_position" is found as 8, and 8 gives
// "kavra_LightPosition0".
const char* GetBuiltinVectorName(int index)
{
    return kVectorNames[index];
}
const char* GetBuiltinMatrixName(int index)
{
    return kMatrixNames[index];
}
const char* GetBuiltinTextureName(int index)
{
    return kTextureNames[index];
}
