/*
 * Turns a fixed-function state key into Metal shader source, and describes the uniform blocks that
 * source reads. The vertex function does transform, lighting, texture coordinates and the fog
 * factor; the fragment function runs one combiner step per texture unit, then fog and the alpha
 * test. Both are appended piece by piece to a string, and small predicates on the key decide which
 * declarations and statements appear, so a declaration and its uses must ask the same predicate.
 * One uniform table feeds both the struct text and the parameter layouts, which keeps their byte
 * offsets equal.
 */
#include "Runtime/GfxDevice/Metal/FixedFunctionMSL.h"

#include <algorithm>

#include "Runtime/Foundation/GfxSupport/CombinerState.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionStateGLES.h"

namespace
{
// The generated vertex function evaluates every light the key carries (up to eight).
constexpr int kMaxLightsMetal = 8;

// Row order is the memory layout. The vertex block takes the first kFixedFunctionVertexUniformRows
// rows and the fragment block the rows after them. Sizes of 64 and 16 match Metal's float4x4 and
// float4 without padding, so offsets are plain running sums: mvp at 0, mv at 64, fogColor at 12 *
// 64 = 768. The generators spell the member names in their text, partly by joining a number, as in
// light3Diffuse, so a renamed member must be changed there too.
const FixedFunctionUniformMetal kUniforms[kFixedFunctionUniformRowsMetal] = {
    {"float4x4", "mvp", 64, "glstate_matrix_mvp"},
    {"float4x4", "mv", 64, "glstate_matrix_modelview0"},
    {"float4x4", "mv_invt", 64, "glstate_matrix_invtrans_modelview0"},
    {"float4x4", "normalMatrix", 64, "_glesNormalMatrix"},
    {"float4x4", "matrix_texture0", 64, "glstate_matrix_texture0"},
    {"float4x4", "matrix_texture1", 64, "glstate_matrix_texture1"},
    {"float4x4", "matrix_texture2", 64, "glstate_matrix_texture2"},
    {"float4x4", "matrix_texture3", 64, "glstate_matrix_texture3"},
    {"float4x4", "matrix_texture4", 64, "glstate_matrix_texture4"},
    {"float4x4", "matrix_texture5", 64, "glstate_matrix_texture5"},
    {"float4x4", "matrix_texture6", 64, "glstate_matrix_texture6"},
    {"float4x4", "matrix_texture7", 64, "glstate_matrix_texture7"},
    {"float4", "fogColor", 16, "_glesFogColor"},
    {"float4", "fogParams", 16, "_glesFogParams"},
    {"float4", "lightmodel_ambient", 16, "glstate_lightmodel_ambient"},
    {"float4", "ff_color", 16, "_glesFFColor"},
    {"float4", "mat_ambient", 16, "_glesFrontMaterial.ambient"},
    {"float4", "mat_diffuse", 16, "_glesFrontMaterial.diffuse"},
    {"float4", "mat_specular", 16, "_glesFrontMaterial.specular"},
    {"float4", "mat_shininess", 16, "_glesFrontMaterial.shininess"},
    {"float4", "mat_emission", 16, "_glesFrontMaterial.emission"},
    {"float4", "light0Diffuse", 16, "kavra_LightColor0"},
    {"float4", "light1Diffuse", 16, "kavra_LightColor1"},
    {"float4", "light2Diffuse", 16, "kavra_LightColor2"},
    {"float4", "light3Diffuse", 16, "kavra_LightColor3"},
    {"float4", "light4Diffuse", 16, "kavra_LightColor4"},
    {"float4", "light5Diffuse", 16, "kavra_LightColor5"},
    {"float4", "light6Diffuse", 16, "kavra_LightColor6"},
    {"float4", "light7Diffuse", 16, "kavra_LightColor7"},
    {"float4", "light0Position", 16, "kavra_LightPosition0"},
    {"float4", "light1Position", 16, "kavra_LightPosition1"},
    {"float4", "light2Position", 16, "kavra_LightPosition2"},
    {"float4", "light3Position", 16, "kavra_LightPosition3"},
    {"float4", "light4Position", 16, "kavra_LightPosition4"},
    {"float4", "light5Position", 16, "kavra_LightPosition5"},
    {"float4", "light6Position", 16, "kavra_LightPosition6"},
    {"float4", "light7Position", 16, "kavra_LightPosition7"},
    {"float4", "light0SpotDirection", 16, "kavra_SpotDirection0"},
    {"float4", "light1SpotDirection", 16, "kavra_SpotDirection1"},
    {"float4", "light2SpotDirection", 16, "kavra_SpotDirection2"},
    {"float4", "light3SpotDirection", 16, "kavra_SpotDirection3"},
    {"float4", "light4SpotDirection", 16, "kavra_SpotDirection4"},
    {"float4", "light5SpotDirection", 16, "kavra_SpotDirection5"},
    {"float4", "light6SpotDirection", 16, "kavra_SpotDirection6"},
    {"float4", "light7SpotDirection", 16, "kavra_SpotDirection7"},
    {"float4", "light0Atten", 16, "kavra_LightAtten0"},
    {"float4", "light1Atten", 16, "kavra_LightAtten1"},
    {"float4", "light2Atten", 16, "kavra_LightAtten2"},
    {"float4", "light3Atten", 16, "kavra_LightAtten3"},
    {"float4", "light4Atten", 16, "kavra_LightAtten4"},
    {"float4", "light5Atten", 16, "kavra_LightAtten5"},
    {"float4", "light6Atten", 16, "kavra_LightAtten6"},
    {"float4", "light7Atten", 16, "kavra_LightAtten7"},
    // Combiners of every unit may read their constant colour: one per unit the key can hold.
    {"float4", "textureEnvColor0", 16, "_glesTextureEnvColor0"},
    {"float4", "textureEnvColor1", 16, "_glesTextureEnvColor1"},
    {"float4", "textureEnvColor2", 16, "_glesTextureEnvColor2"},
    {"float4", "textureEnvColor3", 16, "_glesTextureEnvColor3"},
    {"float4", "textureEnvColor4", 16, "_glesTextureEnvColor4"},
    {"float4", "textureEnvColor5", 16, "_glesTextureEnvColor5"},
    {"float4", "textureEnvColor6", 16, "_glesTextureEnvColor6"},
    {"float4", "textureEnvColor7", 16, "_glesTextureEnvColor7"},
    {"float4", "alphaTestReference", 16, "_glesAlphaTestReference"},
};

std::string Num(int value)
{
    return std::to_string(value);
}

// Capped so that a loop over units stays inside the key's per-unit arrays.
int UnitCount(const FixedFunctionStateKey& key)
{
    return std::min<int>(key.unitCount, kFixedFunctionMaxUnits);
}

// Fog modes are 1 linear, 2 exponential and 3 exponential squared; other values mean no fog. Both
// stages ask here, so the fog members appear in both structs or in neither.
int FogMode(const FixedFunctionStateKey& key)
{
    return key.fogMode >= 1 && key.fogMode <= 3 ? key.fogMode : 0;
}

bool IsLit(const FixedFunctionStateKey& key)
{
    return (key.flags & kFFFlagLighting) != 0;
}

bool NeedsVertexColor(const FixedFunctionStateKey& key)
{
    // False just for lighting without colour material, where the material uniforms supply the
    // colours. Unlit vertices pass the colour through, and lit ones with colour material read it
    // in place of a material term.
    return !(IsLit(key) && (key.flags & (kFFFlagColorMaterialAmbientDiffuse | kFFFlagColorMaterialEmission)) == 0);
}

bool HasTexGen(const FixedFunctionStateKey& key, int mode)
{
    for (int unit = 0; unit < UnitCount(key); ++unit)
        if (key.texGen[unit] == mode)
            return true;
    return false;
}

bool NeedsEyePosition(const FixedFunctionStateKey& key)
{
    // Point and spot lights and texture generation modes 1 and 4 name eyePosition in the generated
    // text, so the variable must be declared for them. The all-directional flag therefore has to
    // agree with the light types in the key.
    return (IsLit(key) && key.lightCount > 0 && (key.flags & kFFFlagAllLightsDirectional) == 0) ||
           HasTexGen(key, 1) || HasTexGen(key, 4);
}

// Texgen 2 writes a float4 (projected in the fragment function), and wins over a cube unit's float3.
const char* TexCoordType(const FixedFunctionStateKey& key, int unit)
{
    if (key.texGen[unit] == 2)
        return "float4";
    return key.IsCube(unit) ? "float3" : "float2";
}

// Writes the members for the vertex output as well as the fragment input, because Metal pairs the
// two stages' interpolated values by matching declarations.
void WriteTexCoordMembers(std::string& s, const FixedFunctionStateKey& key)
{
    for (int unit = 0; unit < UnitCount(key); ++unit)
        if (IsTextureUnitUsedMetal(key, unit))
            s += std::string("\t") + TexCoordType(key, unit) + " texcoord" + Num(unit) + ";\n";
}

// Members come out in table order, the order AddLayout sums its offsets in.
void WriteUniformStruct(std::string& s, const char* name, int first, int count)
{
    s += std::string("struct ") + name + "\n";
    s += "{\n";
    for (int row = first; row < first + count; ++row)
        s += std::string("\t") + kUniforms[row].type + "\t" + kUniforms[row].member + ";\n";
    s += "};\n";
}

// Gives the operator for failing the test, since the shader discards on failure. Function 5 passes
// when alpha is greater than the reference, so it yields " <= ": alpha 0.4 against 0.5 is
// discarded. Null means there is no comparison to write; the caller handles function 1, which
// rejects everything, by itself.
const char* NegatedAlphaComparison(int function)
{
    switch (function)
    {
    case 2:
        return " >= ";
    case 3:
        return " != ";
    case 4:
        return " > ";
    case 5:
        return " <= ";
    case 6:
        return " == ";
    case 7:
        return " < ";
    default:
        return nullptr;
    }
}

void WriteLightingFunctions(std::string& s, const FixedFunctionStateKey& key)
{
    s += "float3 direction(float4 from, float4 to);\n";
    s += "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, "
         "MaterialParameters mat);\n";
    s += "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat);\n";
    s += "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
         "MaterialParameters mat);\n";
    s += "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
         "MaterialParameters mat);\n";

    s += "float3 direction(float4 from, float4 to)\n";
    s += "{\n";
    // Works on homogeneous points: with both w at 1 it is the plain difference, and with to.w at 0
    // it reduces to to.xyz scaled by from.w. The result is not normalised.
    s += "\treturn (to.xyz * from.w - from.xyz * to.w);\n";
    s += "}\n\n";

    s += "float3 computeLighting(LightSourceParameters light, float3 dirToLight, float3 eyeNormal, "
         "MaterialParameters mat)\n";
    s += "{\n";
    s += "\tfloat NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
    s += "\tfloat3 color = NdotL * mat.diffuse.rgb * light.diffuse.rgb;\n";
    if ((key.flags & kFFFlagSpecular) != 0)
    {
        // Surfaces facing away from the light get no highlight. The half vector takes the viewer
        // along +z in eye space for every vertex, and the light's diffuse colour also tints the
        // highlight.
        s += "\tif (NdotL > 0.0)\n";
        s += "\t{\n";
        s += "\t\tfloat3 h = normalize(dirToLight + float3(0.0, 0.0, 1.0));\n";
        s += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
        s += "\t\tcolor += pow(HdotN, mat.shininess) * mat.specular.rgb * light.diffuse.rgb;\n";
        s += "    }\n";
    }
    s += "\treturn color;\n";
    s += "}\n\n";

    s += "float3 computeDirLight(LightSourceParameters light, float3 eyeNormal, MaterialParameters mat)\n";
    s += "{\n";
    // The position of a directional light is used directly as the direction toward it, so it must
    // arrive in eye space at unit length.
    s += "    float3 dirToLight = light.position.xyz;\n";
    // Clamps the light's own contribution before the caller sums it, so one strong light adds at
    // most 1 per channel; the sum itself is not clamped here.
    s += "    return clamp(computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n";
    s += "}\n\n";

    // Shared opening of the point and spot functions. The squared distance is taken before
    // dirToLight is normalised, because the falloff needs the real length: 3 units away with
    // atten.z at 1 gives 1 / (1 + 9) = 0.1.
    const char* const pointStart = "    float3 dirToLight = direction(eyePosition, light.position);\n"
                                   "    float distSqr = dot(dirToLight, dirToLight);\n"
                                   "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                   "    dirToLight *= rsqrt(distSqr);\n";
    s += "float3 computePointLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
         "MaterialParameters mat)\n";
    s += "{\n";
    s += pointStart;
    s += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n";
    s += "}\n\n";

    s += "float3 computeSpotLight(LightSourceParameters light, float4 eyePosition, float3 eyeNormal, "
         "MaterialParameters mat)\n";
    s += "{\n";
    s += pointStart;
    // rho is the cosine between the direction to the light and spotDirection, which must therefore
    // point back toward the light. atten.x is the cosine where the cone ends and atten.y the slope
    // inside it: with 0.5 and 4, rho 0.6 gives 0.4, and 0.75 or more gives full strength.
    s += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
    s += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
    s += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
    s += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, mat), 0.0, 1.0);\n";
    s += "}\n";
}

// Writes one unit's output coordinate. The branches are tested in the same priority as
// TexCoordType, mode 2 before cube, so the assigned value has the declared width. Call it just for
// used units, since the others have neither an input nor an output member.
void WriteTexCoordAssignment(std::string& s, const FixedFunctionStateKey& key, int unit)
{
    const std::string n = Num(unit);
    const int texGen = key.texGen[unit];
    if (texGen == 2)
    {
        // Keeps all four components; the division by w is left to the fragment function, where it
        // is done per pixel.
        s += "    mtl_o.texcoord" + n + " = mtl_u.matrix_texture" + n + " * float4(mtl_i.texcoord" + n + ", 1);\n";
    }
    else if (key.IsCube(unit))
    {
        // The w of 0 drops the matrix's translation, because a cube coordinate is a direction.
        s += "\tmtl_o.texcoord" + n + " = (mtl_u.matrix_texture" + n + " * float4(mtl_i.texcoord" + n +
             ", 0)).xyz;\n";
        // Reads the coordinate assigned just before as the reflection normal, so this line has to
        // follow it. reflect expects that normal at unit length.
        if (texGen == 4)
            s += "\tmtl_o.texcoord" + n + " = reflect(eyePosition.xyz * eyePosition.w, mtl_o.texcoord" + n + ");\n";
    }
    else if (texGen == 1)
    {
        // The braces give n, refl and m their own scope, so several units can use this mode in one
        // function. The mesh coordinate carries a normal here. A reflection of (0, 0, 1) becomes
        // (0, 0, 2), m is 0.25, and the coordinate lands at the centre, (0.5, 0.5).
        s += "{\n";
        s += "    float3 n = float3(mtl_u.mv_invt * float4(mtl_i.texcoord" + n + ", 0));\n";
        s += "    float3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + float3(0,0,1);\n";
        s += "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n";
        s += "    float2 texCoord = refl.xy * m + float2(0.5, 0.5);\n";
        s += "    mtl_o.texcoord" + n + " = (mtl_u.matrix_texture" + n + " * float4(texCoord, 0, 0)).xy;\n";
        s += "}\n";
    }
    else if (key.HasMatrix(unit))
    {
        // This temporary is not in a scope of its own, hence the unit number in its name. A
        // projected unit divides here, per vertex: (2, 4, 0, 2) becomes (1, 2).
        s += "    float4 tmpTexCoord" + n + " = mtl_u.matrix_texture" + n + " * float4(mtl_i.texcoord" + n +
             ", 1);\n";
        s += "    mtl_o.texcoord" + n + " = tmpTexCoord" + n +
             (key.IsProjected(unit) ? ".xy / tmpTexCoord" + n + ".w;\n" : std::string(".xy;\n"));
    }
    else
    {
        s += "\tmtl_o.texcoord" + n + " = mtl_i.texcoord" + n + ".xy;\n";
    }
}

// Assembles the vertex source: structs, lighting helpers when lit, the uniform block, then the
// main function. The statements inside main depend on order: the eye position comes before the
// coordinates and lights that read it, and the vertex colour before the lighting that may use it
// as a material term.
std::string VertexPart(const FixedFunctionStateKey& key)
{
    const int units = UnitCount(key);
    const bool lit = IsLit(key);
    const bool vertexColor = NeedsVertexColor(key);
    const bool normal = (key.flags & kFFFlagHasNormal) != 0;
    const int fog = FogMode(key);
    const bool colorMaterial = (key.flags & kFFFlagColorMaterialAmbientDiffuse) != 0;
    // The three names below are pasted into the lighting text, which lets colour material swap a
    // uniform for the vertex colour without separate code.
    const char* const emission =
        (key.flags & kFFFlagColorMaterialEmission) != 0 ? "vertexColor" : "mtl_u.mat_emission";
    const char* const ambient = colorMaterial ? "vertexColor" : "mtl_u.mat_ambient";
    const char* const diffuse = colorMaterial ? "vertexColor" : "mtl_u.mat_diffuse";
    const int lights = lit ? std::min<int>(key.lightCount, kMaxLightsMetal) : 0;

    std::string s;
    s.reserve(8192);
    // The inputs in the order the device's vertex descriptors number them.
    const uint32_t inputs = GetFixedFunctionInputTargetsMetal(key);
    // Numbers run without gaps over the inputs present: position, normal and texcoord1 alone
    // become attributes 0, 1 and 2. A change to this order has to be made in the vertex
    // descriptors as well.
    int attribute = 0;
    s += "struct ffpMtlVProgInput\n";
    s += "{\n";
    s += "\tfloat4\tpos [[attribute(" + Num(attribute++) + ")]];\n";
    if ((inputs & (1u << kFFInputTargetColor)) != 0)
        s += "\tfloat4 color [[attribute(" + Num(attribute++) + ")]];\n";
    if ((inputs & (1u << kFFInputTargetNormal)) != 0)
        s += "\tfloat3 normal [[attribute(" + Num(attribute++) + ")]];\n";
    for (int unit = 0; unit < units; ++unit)
        if ((inputs & (1u << (kFFInputTargetTexCoord0 + unit))) != 0)
            s += "\tfloat3 texcoord" + Num(unit) + " [[attribute(" + Num(attribute++) + ")]];\n";
    s += "};\n";

    s += "struct ffpMtlVProgOutput\n";
    s += "{\n";
    s += "\tfloat4\tscreen_pos [[position]];\n";
    s += "\tfloat4\tv_color;\n";
    WriteTexCoordMembers(s, key);
    if (fog != 0)
        s += "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    s += "\tfloat\tpoint_sz [[point_size]];\n";
    s += "};\n\n";

    s += "struct LightSourceParameters\n";
    s += "{\n";
    s += "\tfloat4\tdiffuse;\n";
    s += "\tfloat4\tposition;\n";
    s += "\tfloat4\tatten;\n";
    s += "\tfloat3\tspotDirection;\n";
    s += "};\n";
    s += "struct MaterialParameters\n";
    s += "{\n";
    s += "\tfloat4\tdiffuse;\n";
    s += "\tfloat4\tspecular;\n";
    s += "\tfloat\tshininess;\n";
    s += "};\n\n";

    if (lit)
        WriteLightingFunctions(s, key);

    WriteUniformStruct(s, "ffpMtlVProgUniform", 0, kFixedFunctionVertexUniformRows);

    s += "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], constant "
         "ffpMtlVProgUniform& mtl_u [[buffer(0)]])\n";
    s += "{\n";
    s += "\tffpMtlVProgOutput mtl_o;\n";
    s += "\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n";
    // Metal needs a point size from the vertex function when points are drawn.
    s += "\tmtl_o.point_sz = 1.0f;\n";
    if (NeedsEyePosition(key))
        s += "    float4 eyePosition  = mtl_u.mv * mtl_i.pos;\n";
    for (int unit = 0; unit < units; ++unit)
        if (IsTextureUnitUsedMetal(key, unit))
            WriteTexCoordAssignment(s, key, unit);
    // Without colours in the mesh the uniform ff_color stands in, and the input struct has no
    // color member to read.
    if (vertexColor)
        s += (key.flags & kFFFlagNoVertexColor) != 0 ? "\tfloat4 vertexColor = mtl_u.ff_color;\n"
                                                      : "\tfloat4 vertexColor = mtl_i.color;\n";
    if (lit)
    {
        // The base term, independent of the lights. A lit key without lights or without normals
        // ends up with just this colour.
        s += std::string("\tfloat3 color = ") + emission + ".rgb + " + ambient +
             ".rgb * mtl_u.lightmodel_ambient.rgb;\n";
        if (lights > 0 && normal)
        {
            // mat and eyeNormal are set up once and shared by the light calls below. The normal
            // gets w 0 so that translation cannot affect it, and is normalised again because the
            // matrix may scale it.
            s += "\tMaterialParameters mat;\n";
            s += std::string("\tmat.diffuse = ") + diffuse + ";\n";
            s += "\tmat.specular = mtl_u.mat_specular;\n";
            s += "\tmat.shininess = mtl_u.mat_shininess.x;\n";
            s += "\tfloat3 eyeNormal = normalize(mtl_u.normalMatrix * float4(mtl_i.normal, 0.0f)).xyz;\n";
            for (int light = 0; light < lights; ++light)
            {
                const std::string l = Num(light);
                s += "\tLightSourceParameters light" + l + ";\n";
                s += "\tlight" + l + ".diffuse = mtl_u.light" + l + "Diffuse;\n";
                s += "\tlight" + l + ".position = mtl_u.light" + l + "Position;\n";
                s += "\tlight" + l + ".spotDirection = mtl_u.light" + l + "SpotDirection.xyz;\n";
                s += "\tlight" + l + ".atten = mtl_u.light" + l + "Atten;\n";
                // Type 0 is a spot light, 1 a directional one, and other values are treated as
                // point lights. The choice is made while generating, so the shader has no branch
                // on it.
                switch (key.LightType(light))
                {
                case 0:
                    s += "\tcolor += computeSpotLight(light" + l + ", eyePosition, eyeNormal, mat);\n";
                    break;
                case 1:
                    s += "\tcolor += computeDirLight(light" + l + ", eyeNormal, mat);\n";
                    break;
                default:
                    s += "\tcolor += computePointLight(light" + l + ", eyePosition, eyeNormal, mat);\n";
                    break;
                }
            }
        }
        // Lights leave alpha alone; it comes from the diffuse source.
        s += std::string("    float alpha = ") + diffuse + ".a;\n";
        s += "    mtl_o.v_color = float4(color, alpha);\n";
    }
    else
        s += "    mtl_o.v_color = vertexColor;\n";

    // fogVar is the share of the surface colour that remains, 1 meaning no fog. The exponential
    // modes use base 2, so their parameters must be scaled for that: fogParams.y 0.1 at depth 10
    // gives 0.5, and in mode 3 fogParams.x 0.1 at depth 20 gives exp2(-4) = 0.0625. Linear fog
    // with z -0.01 and w 1 gives 0.75 at depth 25.
    if (fog == 3)
    {
        s += "\tfloat _patchFog = mtl_u.fogParams.x * mtl_o.screen_pos.z;\n";
        s += "\t_patchFog = _patchFog * _patchFog;\n";
        s += "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
    }
    else if (fog == 2)
    {
        s += "\tfloat _patchFog = mtl_u.fogParams.y * mtl_o.screen_pos.z;\n";
        s += "\tmtl_o.fogVar = float4(clamp (exp2(-_patchFog), 0.0, 1.0));\n";
    }
    else if (fog == 1)
        s += "\tmtl_o.fogVar = float4(clamp (mtl_u.fogParams.z * mtl_o.screen_pos.z + mtl_u.fogParams.w, 0.0, "
             "1.0));\n";
    if (fog != 0)
    {
        // Must precede the next line. With alpha at 1, the premultiplied fog alpha becomes 0 and
        // the fragment's own alpha passes through unchanged.
        s += "\tmtl_o.fogVar.a = 1.0;\n";
        s += "\tmtl_o.fogColorPreMul = mtl_u.fogColor * (float4(1.0)-mtl_o.fogVar);\n";
    }
    s += "\treturn mtl_o;\n";
    s += "};\n";
    return s;
}

// Assembles the fragment source. The combiner results chain through the variable color, which
// starts as the interpolated vertex colour and is therefore the output when there are no units.
std::string FragmentPart(const FixedFunctionStateKey& key)
{
    const int units = UnitCount(key);
    const int fog = FogMode(key);
    std::string s;
    s.reserve(4096);
    s += "struct ffpMtlFShaderInput\n";
    s += "{\n";
    s += "\tfloat4 v_color;\n";
    WriteTexCoordMembers(s, key);
    if (fog != 0)
        s += "    float4 fogColorPreMul;\n    float4 fogVar;\n";
    s += "};\n";
    s += "struct ffpMtlFShaderOutput\n";
    s += "{\n";
    s += "\tfloat4 fragData0 [[color(0)]];\n";
    s += "};\n";
    WriteUniformStruct(s, "ffpMtlFShaderUniform", kFixedFunctionVertexUniformRows, kFixedFunctionFragmentUniformRows);

    s += "fragment ffpMtlFShaderOutput ffpMtlFShaderMain(\n";
    s += "\tffpMtlFShaderInput mtl_i [[stage_in]],\n";
    // Declares texture and sampler for the whole unit range, used or not, with slot number equal
    // to unit number.
    for (int unit = 0; unit < units; ++unit)
    {
        const std::string n = Num(unit);
        s += std::string("\t") + (key.IsCube(unit) ? "texturecube<float>" : "texture2d<float>") + " tex" + n +
             " [[texture(" + n + ")]], sampler smp" + n + " [[sampler(" + n + ")]],\n";
    }
    s += "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n";
    s += ")\n";
    s += "{\n";
    s += "\tffpMtlFShaderOutput mtl_o;\n";
    s += "    float4 color = mtl_i.v_color;\n";
    for (int unit = 0; unit < units; ++unit)
    {
        const std::string n = Num(unit);
        // The block scopes texture and prev, which are declared again for the next unit.
        s += "    {\n        /* Combiner " + n + " */\n";
        if (IsTextureUnitUsedMetal(key, unit))
        {
            const bool cube = key.IsCube(unit);
            std::string coordinate = "mtl_i.texcoord";
            if (!cube && key.texGen[unit] == 2)
            {
                // Divides per pixel for texture generation mode 2, which keeps the projection
                // correct across a triangle. The local name texCoord plus unit then replaces the
                // input member in the sample call.
                s += "\tfloat2 texCoord" + n + " = mtl_i.texcoord" + n + ".xy / mtl_i.texcoord" + n + ".w;\n";
                coordinate = "texCoord";
            }
            s += "\t\tfloat4 texture = tex" + n + ".sample(smp" + n + ", " + coordinate + n + "." +
                 (cube ? "xyz" : "xy") + ");\n";
        }
        // A copy is needed because colour and alpha may be written by two statements: the second
        // must still see the value from before color.rgb was overwritten. Unit 0 has no previous
        // stage and starts from the vertex colour.
        s += std::string("\t\tfloat4 prev = ") + (unit == 0 ? "mtl_i.v_color" : "color") + ";\n";
        // Avoids an unused-variable warning when no combiner of this unit reads prev.
        s += "\t\t(void)prev;\n";
        // Equal words can be done as one four-component statement; otherwise rgb and alpha are
        // written separately.
        if (key.colorCombiners[unit] == key.alphaCombiners[unit])
            WriteCombinerMSL(s, unit, key.alphaCombiners[unit], 0);
        else
        {
            WriteCombinerMSL(s, unit, key.colorCombiners[unit], 1);
            WriteCombinerMSL(s, unit, key.alphaCombiners[unit], 2);
        }
        s += "    }\n";
    }
    // The fog colour was already multiplied by its share in the vertex function: a colour of 0.8
    // with fogVar 0.75 and fog colour 0.4 gives 0.6 + 0.1 = 0.7.
    if (fog != 0)
        s += "\tcolor = color * mtl_i.fogVar + mtl_i.fogColorPreMul;\n";
    // Function 1 lets nothing pass, so the discard has no condition. Functions without an operator
    // write no test at all.
    if (key.alphaTest == 1)
        s += "        discard_fragment();\n";
    else if (const char* comparison = NegatedAlphaComparison(key.alphaTest))
    {
        s += std::string("    if(color.a") + comparison + "mtl_u.alphaTestReference.a)\n";
        s += "        discard_fragment();\n";
    }
    s += "\tmtl_o.fragData0 = color;\n";
    s += "\treturn mtl_o;\n";
    s += "};\n";
    return s;
}

const char* const kHeader = "#include <metal_stdlib>\nusing namespace metal;\n";

// Describes a range of uniform rows as one constant buffer. It must receive the same first row and
// count as WriteUniformStruct got for that block, or values land at the wrong offsets. It appends,
// so a second call on one layout would add another block.
void AddLayout(GpuProgramParameters& params, const char* blockName, int first, int count)
{
    GpuProgramParameters::ConstantBuffer block;
    block.nameID = ShaderPropertyName::Init(blockName);
    // Matches [[buffer(0)]] in both generated functions.
    block.bindIndex = 0;
    int32_t offset = 0;
    for (int row = first; row < first + count; ++row)
        offset += kUniforms[row].size;
    block.size = offset;
    // The size has to be complete by now, as the list takes a copy of the block. The block also
    // has to be listed before its values, because the add calls refuse an index that names no
    // buffer.
    params.GetConstantBuffers().push_back(block);
    const int cbIndex = int(params.GetConstantBuffers().size()) - 1;
    offset = 0;
    for (int row = first; row < first + count; ++row)
    {
        // The row size alone tells a matrix from a vector. The first argument is the byte offset
        // in the block.
        if (kUniforms[row].size == 64)
            params.AddMatrixParam(offset, 0, kUniforms[row].builtin, 4, 4, cbIndex, nullptr);
        else
            params.AddVectorParam(offset, 0, 4, kUniforms[row].builtin, cbIndex, nullptr);
        offset += kUniforms[row].size;
    }
    // Sorts the values by name; their offsets are stored with them, so the sorting does not
    // disturb the memory layout.
    params.MakeReady();
}
} // namespace

const FixedFunctionUniformMetal* GetFixedFunctionUniformsMetal()
{
    return kUniforms;
}

// Tells whether a unit's combiners may read source 1, its texture. The vertex inputs, the
// interpolated members, the coordinate code and the sample call all hang on this answer. The three
// sources are checked whatever the operation, so a unit may count as used although its operation
// reads fewer; that costs a coordinate but never leaves the name texture undeclared.
bool IsTextureUnitUsedMetal(const FixedFunctionStateKey& key, int unit)
{
    if (unit < 0 || unit >= UnitCount(key))
        return false;
    for (uint32_t word : {key.colorCombiners[unit], key.alphaCombiners[unit]})
    {
        const CombinerState c = DecodeCombinerStateWord(word);
        // Operations from 10 up are written as a constant and read no source.
        if (c.operation < 10 && (c.sources[0] == 1 || c.sources[1] == 1 || c.sources[2] == 1))
            return true;
    }
    return false;
}

// Returns one bit per vertex input the generated function declares; VertexPart derives its
// attribute numbers from the same mask. Colour is left out when the mesh has none or lighting
// ignores it, while a normal in the key is declared even if the key is unlit.
uint32_t GetFixedFunctionInputTargetsMetal(const FixedFunctionStateKey& key)
{
    uint32_t inputs = 1u << kFFInputTargetPosition;
    if ((key.flags & kFFFlagNoVertexColor) == 0 && NeedsVertexColor(key))
        inputs |= 1u << kFFInputTargetColor;
    if ((key.flags & kFFFlagHasNormal) != 0)
        inputs |= 1u << kFFInputTargetNormal;
    for (int unit = 0; unit < UnitCount(key); ++unit)
        if (IsTextureUnitUsedMetal(key, unit))
            inputs |= 1u << (kFFInputTargetTexCoord0 + unit);
    return inputs;
}

// Puts both functions in one source under a single header. That works because the two parts share
// no struct or function names; the separate generators below give the same parts with a header
// each.
std::string GenerateFixedFunctionMSL(const FixedFunctionStateKey& key)
{
    return std::string(kHeader) + "\n\n/* Vertex Program */\n\n" + VertexPart(key) +
           "\n\n/* Fragment Shader */\n\n" + FragmentPart(key);
}

std::string GenerateFixedFunctionVertexMSL(const FixedFunctionStateKey& key)
{
    return kHeader + VertexPart(key);
}

std::string GenerateFixedFunctionFragmentMSL(const FixedFunctionStateKey& key)
{
    return kHeader + FragmentPart(key);
}

// Appends one operand as text. Operands 0 and 1 take colour and alpha, 2 and 3 their complements;
// channel 0 asks for four components, 1 for rgb and 2 for alpha. Operand 3 of source 1 on channel
// 1 becomes "(float4(1.0) - texture).aaa": the parentheses make the swizzle apply to the whole
// difference.
void WriteCombinerArgumentMSL(std::string& out, int unit, int channel, int operand, int source)
{
    out += "(";
    if (operand == 2 || operand == 3)
        out += "float4(1.0) - ";
    switch (source)
    {
    case 0:
        out += "prev";
        break;
    case 1:
        out += "texture";
        break;
    case 2:
        out += "mtl_u.textureEnvColor" + Num(unit);
        break;
    case 3:
        out += "mtl_i.v_color";
        break;
    // An unknown source is reported and replaced by white, which leaves a valid expression in the
    // shader.
    default:
        PrintfConsole("Error: Unsupported combiner source %d\n", source);
        out += "float4(1.0)";
        break;
    }
    out += ")";
    if (operand < 0 || operand > 3)
        return;
    // Indexed by channel. For the alpha channel both tables give .a, so colour and alpha operands
    // mean the same there.
    static const char* const kAlpha[] = {".aaaa", ".aaa", ".a"};
    static const char* const kColor[] = {".rgba", ".rgb", ".a"};
    const int c = std::clamp(channel, 0, 2);
    out += (operand == 1 || operand == 3) ? kAlpha[c] : kColor[c];
}

// Appends one assignment for a combiner word, to the whole colour (channel 0), rgb (1) or alpha
// (2). Operation 1 with texture and prev on channel 1 becomes "color.rgb = (texture).rgb *
// (prev).rgb;". The names it refers to must already be declared in the surrounding block.
void WriteCombinerMSL(std::string& out, int unit, uint32_t word, int channel)
{
    const CombinerState d = DecodeCombinerStateWord(word);
    static const char* const kSuffix[] = {"", ".rgb", ".a"};
    static const char* const kType[] = {"float4", "float3", "float"};
    channel = std::clamp(channel, 0, 2);
    const std::string type = kType[channel];
    auto arg = [&](int index, int argChannel) {
        WriteCombinerArgumentMSL(out, unit, argChannel, d.operands[index], d.sources[index]);
    };

    out += "        color";
    out += kSuffix[channel];
    out += " = ";
    switch (d.operation)
    {
    case 0:
        arg(0, channel);
        break;
    case 1:
        arg(0, channel);
        out += " * ";
        arg(1, channel);
        break;
    case 2:
        out += "(";
        arg(0, channel);
        out += " + ";
        arg(1, channel);
        out += ")";
        break;
    case 3:
        out += "(";
        arg(0, channel);
        out += " + ";
        arg(1, channel);
        // Subtracting 0.5 lets the second argument darken as well as brighten: 0.5 is neutral.
        out += " - " + type + "(0.5))";
        break;
    case 4:
        out += "(";
        arg(0, channel);
        out += " - ";
        arg(1, channel);
        out += ")";
        break;
    case 5:
        // mix returns its first value at weight 0, hence the swapped order: argument 0 is reached
        // at weight 1. The weight is the alpha form of argument 2, so 0.25 between 1 (argument 0)
        // and 0 (argument 1) gives 0.25.
        out += "mix(";
        arg(1, channel);
        out += ", ";
        arg(0, channel);
        out += ", ";
        arg(2, 2);
        out += ")";
        break;
    case 6:
        // The dot product is taken over rgb even when alpha is written. Arguments in 0 to 1 are
        // shifted by 0.5 and the result multiplied by 4, so (1, 0.5, 0.5) with itself gives 4 *
        // 0.25 = 1. In the four-component form alpha is copied from argument 0, whereas operation
        // 7 spreads the dot product into alpha too.
        if (channel == 0)
        {
            out += type + "(float3(4.0 * dot(";
            arg(0, 1);
            out += " - float3(0.5), ";
            arg(1, 1);
            out += " - float3(0.5))), ";
            arg(0, 2);
            out += ")";
        }
        else
        {
            out += type + "(4.0* dot(";
            arg(0, 1);
            out += " - float3(0.5), ";
            arg(1, 1);
            out += " - float3(0.5)))";
        }
        break;
    case 7:
        out += type + "(4.0 * dot(";
        arg(0, 1);
        out += " - float3(0.5), ";
        arg(1, 1);
        out += " - float3(0.5)))";
        break;
    case 8:
    case 9:
        // Argument 2 is the factor and argument 1 the term added or subtracted: 0.5, 0.25 and 0.5
        // in index order give 0.5 for operation 8 and 0 for operation 9.
        out += "(";
        arg(0, channel);
        out += " * ";
        arg(2, channel);
        out += d.operation == 8 ? " + " : " - ";
        arg(1, channel);
        out += ")";
        break;
    default:
        LogEngineMessage(FormatString("Error: Unknown combiner operation %d\n", d.operation), 0, "", 0, kLogError,
                         0);
        out += type + "(1.0)";
        break;
    }
    // Multiplies the complete result, which is why the sums and differences above are written
    // inside parentheses.
    if (d.scale != 1)
        out += " * float(" + Num(d.scale) + ".0)";
    out += ";\n";
}

// Both blocks bind at index 0 without conflict, since Metal numbers vertex and fragment buffers
// separately. The row ranges repeat those of VertexPart and FragmentPart.
void BuildFixedFunctionUniformLayoutsMetal(GpuProgramParameters& vertex, GpuProgramParameters& fragment)
{
    AddLayout(vertex, "ffpMtlVProgUniform", 0, kFixedFunctionVertexUniformRows);
    AddLayout(fragment, "ffpMtlFShaderUniform", kFixedFunctionVertexUniformRows, kFixedFunctionFragmentUniformRows);
}
