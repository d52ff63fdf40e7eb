/*
 * Builds GLSL ES source from a fixed-function state key by appending text in order: declarations,
 * then helper functions, then main. The vertex text transforms the position, sets one coordinate
 * per texture unit, then computes fog and lighting; the fragment text folds the units in turn into
 * a local named color, then applies fog and the alpha test. The two generators never call each
 * other, so their varyings match because both test the same key fields. Combiner words are
 * unpacked by DecodeCombiner and become at most one assignment each.
 */
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionGLSL.h"

#include <algorithm>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionStateGLES.h"

namespace
{
// The GLSL writer emits code for at most this many lights; the key may carry more.
constexpr int kMaxGeneratedLights = 4;

// The version-dependent words of one text.
struct Syntax
{
    // Must stay the first member: members are initialised in declaration order, and the
    // initialisers of the four strings below read it.
    bool modern;
    const char* attribute;
    const char* varyingOut;
    const char* varyingIn;
    const char* fragColor;

    explicit Syntax(int version)
        : modern(version >= 300), attribute(modern ? "in " : "attribute "), varyingOut(modern ? "out " : "varying "),
          varyingIn(modern ? "in " : "varying "), fragColor(modern ? "_glesFragColor" : "gl_FragColor")
    {
    }
};

std::string Num(int value)
{
    return std::to_string(value);
}

std::string TextureMatrixName(int unit)
{
    return "glstate_matrix_texture" + Num(unit);
}

// These four tables are indexed in loops bounded by kMaxGeneratedLights, so raising that constant
// means adding an entry to each of them.
const char* const kLightColorNames[] = {"kavra_LightColor0", "kavra_LightColor1", "kavra_LightColor2",
                                        "kavra_LightColor3"};
const char* const kLightPositionNames[] = {"kavra_LightPosition0", "kavra_LightPosition1", "kavra_LightPosition2",
                                           "kavra_LightPosition3"};
const char* const kSpotDirectionNames[] = {"kavra_SpotDirection0", "kavra_SpotDirection1", "kavra_SpotDirection2",
                                           "kavra_SpotDirection3"};
const char* const kLightAttenNames[] = {"kavra_LightAtten0", "kavra_LightAtten1", "kavra_LightAtten2",
                                        "kavra_LightAtten3"};

int UnitCount(const FixedFunctionStateKey& key)
{
    return std::min<int>(key.unitCount, kFixedFunctionMaxUnits);
}

bool HasTexGen(const FixedFunctionStateKey& key, int a, int b)
{
    for (int unit = 0; unit < UnitCount(key); ++unit)
        if (key.texGen[unit] == a || key.texGen[unit] == b)
            return true;
    return false;
}

// Governs both the modelview uniform and the eyePosition local in the vertex text, so the two
// appear together. Point and spot lights need the position for distance, directional ones do not;
// texgen modes 1 and 4 reflect it.
bool NeedsEyePosition(const FixedFunctionStateKey& key)
{
    const bool lit = (key.flags & kFFFlagLighting) != 0;
    return (lit && key.lightCount > 0 && (key.flags & kFFFlagAllLightsDirectional) == 0) || HasTexGen(key, 1, 4);
}

// A unit reads its texture matrix when its matrix bit is set; a cube unit always does (its coordinate is
// written through the matrix), so the matrix is declared for every cube unit as well.
bool DeclaresTextureMatrix(const FixedFunctionStateKey& key, int unit)
{
    return key.HasMatrix(unit) || key.IsCube(unit);
}

// Three-argument combiner functions as operations: lerp, multiply-add, (unsupported), multiply-subtract.
struct DecodedCombiner
{
    int operation;
    int sourceA, operandA;
    int sourceB, operandB;
    int sourceZ, operandZ;
    int scale;
};

// Argument B sits in the low byte, A in bits 16 to 23 and the scale in the top byte; bit 15
// chooses how the second byte is read. For example 0x02010100 gives operation 1, A = source 1, B =
// source 0 and scale 2, written for channel 0 as (texture).rgba * (prev).rgba * float(2.0).
DecodedCombiner DecodeCombiner(uint32_t word)
{
    DecodedCombiner d{};
    d.sourceB = int(word & 3u);
    d.operandB = int((word >> 2) & 63u);
    d.sourceA = int((word >> 16) & 3u);
    d.operandA = int((word >> 18) & 63u);
    d.scale = int(word >> 24);
    if ((word & 0x8000u) != 0)
    {
        // Source Z is in bits 8 and 9, its operand in bits 11 and 12, the function in bits 13 and
        // 14. The added 1 makes the operand odd, and operands 1 and 3 read alpha: a second byte of
        // 0x88 decodes to a lerp weighted by operand 3, one minus alpha, of source 0.
        d.sourceZ = int((word >> 8) & 3u);
        d.operandZ = int(((word >> 10) & 6u) + 1u);
        switch ((word >> 13) & 3u)
        {
        case 0:
            d.operation = 5;
            break;
        case 1:
            d.operation = 8;
            break;
        case 3:
            d.operation = 9;
            break;
        default:
            ErrorString("Combiner function not supported by OpenGLES, defaulting to LERP!");
            d.operation = 5;
            break;
        }
    }
    else
    {
        // A two-argument word carries no third argument: operations that need one read the previous
        // stage's colour (source 0, operand 0).
        d.operation = int((word >> 8) & 0xFFu);
        d.sourceZ = 0;
        d.operandZ = 0;
    }
    return d;
}

// The negated alpha comparison that discards a fragment; null for codes without one.
const char* NegatedAlphaComparison(int function)
{
    // The comparison is inverted because the shader tests for rejection: code 2 passes when alpha
    // is less than the reference, so it discards on >=.
    switch (function)
    {
    case 2:
        return ">=";
    case 3:
        return "!=";
    case 4:
        return ">";
    case 5:
        return "<=";
    case 6:
        return "==";
    case 7:
        return "<";
    default:
        return nullptr;
    }
}

bool HasAlphaTest(const FixedFunctionStateKey& key)
{
    return key.alphaTest != 0 && key.alphaTest != 8;
}

// Writes the light uniforms and the GLSL helpers that main calls. diffuseSource is pasted into
// computeLighting as text and may be the word vertexColor, which is why each lighting helper has a
// parameter of that name. The _glesFrontMaterial uniform must already be declared in s, since the
// helpers can refer to it.
void WriteLightingFunctions(std::string& s, const FixedFunctionStateKey& key, const char* diffuseSource)
{
    s += "struct LightSourceParameters {\n";
    s += "    vec4 diffuse;\n";
    s += "    vec4 position;\n";
    s += "    vec3 spotDirection;\n";
    s += "    vec4 atten;\n";
    s += "};\n";
    s += "uniform vec4 glstate_lightmodel_ambient;\n";
    for (int light = 0; light < kMaxGeneratedLights; ++light)
    {
        s += "uniform vec4 ";
        s += kLightColorNames[light];
        s += ";\n";
        s += "uniform vec4 ";
        s += kLightPositionNames[light];
        s += ";\n";
        s += "uniform vec4 ";
        s += kSpotDirectionNames[light];
        s += ";\n";
        s += "uniform vec4 ";
        s += kLightAttenNames[light];
        s += ";\n";
    }
    s += "uniform mat3 _glesNormalMatrix;\n";
    s += "\nvec3 direction(vec4 from, vec4 to)\n";
    s += "{\n";
    // Homogeneous difference, scaled by the w values instead of divided by them. With w = 1 on
    // both sides it is to - from; with to.w = 0 it is to.xyz * from.w, which no longer depends on
    // from.xyz.
    s += "    return (to.xyz * from.w - from.xyz * to.w);\n";
    s += "}\n";
    s += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n";
    s += "{\n";
    s += "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
    s += "    vec3 color = NdotL * ";
    s += diffuseSource;
    s += ".rgb * light.diffuse.rgb;\n";
    // The half vector uses a constant (0,0,1) as the direction to the viewer, so the highlight
    // needs no eye position and works for directional lights too. The NdotL test keeps highlights
    // off surfaces that face away from the light.
    if ((key.flags & kFFFlagSpecular) != 0)
    {
        s += "    if (NdotL > 0.0)\n";
        s += "    {\n";
        s += "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n";
        s += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
        s += "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
             "light.diffuse.rgb;\n";
        s += "    }\n";
    }
    s += "    return color;\n";
    s += "}\n";
    s += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n";
    s += "{\n";
    s += "    vec3 dirToLight = light.position.xyz;\n";
    s += "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    s += "}\n";
    // Shared opening of the point and spot helpers. The squared distance has to be taken before
    // dirToLight is normalised, because the attenuation uses it: with atten.z = 1 and a distance
    // of 2, att is 1 / (1 + 4) = 0.2.
    const char* const pointStart = "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                                   "    float distSqr = dot(dirToLight, dirToLight);\n"
                                   "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                                   "    dirToLight *= inversesqrt(distSqr);\n";
    s += "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n";
    s += "{\n";
    s += pointStart;
    s += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    s += "}\n";
    s += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 vertexColor)\n";
    s += "{\n";
    s += pointStart;
    s += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
    // Linear ramp across the edge of the cone: atten.x is the cosine at which light begins and
    // atten.y the slope. With atten.x = 0.5 and atten.y = 4, rho = 0.625 gives 0.5, and rho of
    // 0.75 or more gives 1 after the clamp.
    s += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
    s += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
    s += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
    s += "}\n";
}

// Writes the text that sets one unit's coordinate varying. The branch order is a precedence: a
// cube unit wins over the texgen modes of flat units, and modes 1 and 2 win over the plain matrix
// path. A mode without a branch of its own falls through to the last two.
void WriteTexCoord(std::string& s, const FixedFunctionStateKey& key, int unit)
{
    const std::string n = Num(unit);
    const std::string m = TextureMatrixName(unit);
    const int texGen = key.texGen[unit];
    if (key.IsCube(unit))
    {
        s += "    v_texCoord" + n + " = vec3(" + m + " * _glesMultiTexCoord" + n + ");\n";
        if (texGen == 4)
        {
            s += "{\n";
            s += "    vec3 n = v_texCoord" + n + ".xyz;\n";
            s += "    v_texCoord" + n + " = reflect(eyePosition.xyz * eyePosition.w, n);\n";
            s += "}\n";
        }
    }
    else if (texGen == 1)
    {
        s += "{\n";
        s += "    vec3 n = vec3(glstate_matrix_invtrans_modelview0 * _glesMultiTexCoord" + n + ");\n";
        // Sphere mapping: the reflected ray plus (0,0,1), divided by twice its length and shifted
        // by 0.5, lands in the 0 to 1 range. A ray of (0,0,1) becomes (0,0,2), m is 1 / (2 * 2) =
        // 0.25, and the coordinate is the centre (0.5, 0.5).
        s += "    vec3 refl = reflect(normalize(eyePosition.xyz), normalize(n)) + vec3(0,0,1);\n";
        s += "    float m = 1.0 / (2.0 * sqrt(dot(refl, refl)));\n";
        s += "    vec2 texCoord = refl.xy * m + vec2(0.5, 0.5);\n";
        s += "    v_texCoord" + n + " = vec2(" + m + " * vec4(texCoord, 0,0));\n";
        s += "}\n";
    }
    else if (texGen == 2)
    {
        // All four components go to the fragment shader, which divides by w per pixel; dividing
        // here would interpolate the quotient and bend the projection across a triangle.
        s += "    v_texGenObjCoord" + n + " = (" + m + " * _glesMultiTexCoord" + n + ").xyzw;\n";
    }
    else if (key.HasMatrix(unit))
    {
        s += "    vec4 tmpTexCoord" + n + " = (" + m + " * _glesMultiTexCoord" + n + ").xyzw;\n";
        if (key.IsProjected(unit))
            s += "    v_texCoord" + n + " = tmpTexCoord" + n + ".xy / tmpTexCoord" + n + ".w;\n";
        else
            s += "    v_texCoord" + n + " = tmpTexCoord" + n + ".xy;\n";
    }
    else
    {
        s += "    v_texCoord" + n + " = _glesMultiTexCoord" + n + ".xy;\n";
    }
}
} // namespace

std::string GenerateFixedFunctionVertexGLSL(const FixedFunctionStateKey& key, int version)
{
    const Syntax syntax(version);
    const bool blocks = GetGraphicsCaps().useUniformBuffers;
    const char* const member = blocks ? " " : "uniform ";
    const bool lit = (key.flags & kFFFlagLighting) != 0;
    const bool eyePosition = NeedsEyePosition(key);
    const bool sphereMap = HasTexGen(key, 1, 1);
    const int units = UnitCount(key);
    const int fog = key.fogMode;
    // The material colours are chosen as pieces of GLSL text, so the lighting code is the same for
    // both sources. vertexColor is a local of main and has to be written before the statements
    // that use these.
    const char* const emission = (key.flags & kFFFlagColorMaterialEmission) != 0 ? "vertexColor"
                                                                                 : "_glesFrontMaterial.emission";
    const bool colorMaterial = (key.flags & kFFFlagColorMaterialAmbientDiffuse) != 0;
    const char* const ambient = colorMaterial ? "vertexColor" : "_glesFrontMaterial.ambient";
    const char* const diffuse = colorMaterial ? "vertexColor" : "_glesFrontMaterial.diffuse";

    std::string s;
    s.reserve(4096);
    // The version directive has to come before everything else in ES 3.00 source. Without one the
    // compiler assumes ES 1.00, which the attribute and varying keywords belong to.
    if (syntax.modern)
        s += "#version " + Num(version) + " es\n";

    if (blocks)
        s += "uniform _ffTransform {\n";
    s += std::string("    ") + member + "highp mat4 glstate_matrix_mvp;\n";
    if (eyePosition)
        s += std::string("    ") + member + "highp mat4 glstate_matrix_modelview0;\n";
    if (sphereMap)
        s += std::string("    ") + member + "highp mat4 glstate_matrix_invtrans_modelview0;\n";
    if (blocks)
        s += "};\n";

    s += std::string(syntax.attribute) + "highp vec4 _glesVertex;\n";
    s += std::string(syntax.attribute) + "mediump vec3 _glesNormal;\n";
    if ((key.flags & kFFFlagNoVertexColor) != 0)
        s += "uniform lowp vec4 _glesFFColor;\n";
    else
        s += std::string(syntax.attribute) + "lowp vec4 _glesColor;\n";
    s += std::string(syntax.varyingOut) + "lowp vec4 v_color;\n";

    if (fog > 0)
    {
        s += "uniform highp vec4 _glesFogParams;\n";
        s += "uniform lowp vec4 _glesFogColor;\n";
        s += std::string(syntax.varyingOut) + "lowp vec4 _glesFogColorPreMul;\n";
        s += std::string(syntax.varyingOut) + "lowp vec4 _glesFogVar;\n";
    }

    bool anyMatrix = false;
    for (int unit = 0; unit < units; ++unit)
    {
        const std::string n = Num(unit);
        s += std::string(syntax.attribute) + (key.HasMatrix(unit) ? "highp" : "mediump") + " vec4 _glesMultiTexCoord" +
             n + ";\n";
        s += syntax.varyingOut;
        // Name and type must equal what the fragment generator declares for the unit, or the
        // program fails to link. Both test for a cube first.
        if (key.IsCube(unit))
            s += "highp vec3 v_texCoord" + n + ";\n";
        else if (key.texGen[unit] == 2)
            s += "highp vec4 v_texGenObjCoord" + n + ";\n";
        else
            s += "mediump vec2 v_texCoord" + n + ";\n";
        anyMatrix = anyMatrix || DeclaresTextureMatrix(key, unit);
    }

    // A uniform block with no members is not valid GLSL, so the block is opened only when at least
    // one unit declares a matrix.
    if (anyMatrix)
    {
        if (blocks)
            s += "uniform _ffUVTransform {\n";
        for (int unit = 0; unit < units; ++unit)
            if (DeclaresTextureMatrix(key, unit))
                s += std::string(member) + "highp mat4 " + TextureMatrixName(unit) + ";\n";
        if (blocks)
            s += "};\n";
    }

    if (lit)
    {
        s += "struct LightModelParameters {\n";
        s += "    vec4 ambient;\n";
        s += "};\n";
        s += "struct MaterialParameters {\n";
        s += "    vec4 emission;\n";
        s += "    vec4 ambient;\n";
        s += "    vec4 diffuse;\n";
        s += "    vec4 specular;\n";
        s += "    float shininess;\n";
        s += "};\n";
        s += "uniform LightModelParameters _glesLightModel;\n";
        s += "uniform MaterialParameters _glesFrontMaterial;\n";
        if (key.lightCount > 0)
            WriteLightingFunctions(s, key, diffuse);
    }

    s += "\nvoid main()\n";
    s += "{\n";
    s += "    gl_Position = glstate_matrix_mvp * _glesVertex;\n";
    // GLES leaves the point size undefined when points are drawn and the shader does not write it.
    if ((key.flags & kFFFlagPoints) != 0)
        s += "    gl_PointSize = 1.0;\n";
    if ((key.flags & kFFFlagNoVertexColor) != 0)
        s += "    vec4 vertexColor = _glesFFColor;\n";
    else
        s += "    vec4 vertexColor = _glesColor;\n";
    if (eyePosition)
        s += "    highp vec4 eyePosition  = glstate_matrix_modelview0 * _glesVertex;\n";

    for (int unit = 0; unit < units; ++unit)
        WriteTexCoord(s, key, unit);

    // The factor's alpha is set to 1 before the premultiplied colour is computed, so that colour's
    // alpha is _glesFogColor.a * (1 - 1) = 0. The fragment's color * _glesFogVar +
    // _glesFogColorPreMul then leaves alpha as the combiners made it.
    const char* const fogTail = "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n"
                                "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
    if (fog == 3)
    {
        // Squaring the product steepens the falloff: a product of 1 leaves a factor of 0.5, while
        // a product of 2 leaves 2^-4 = 0.0625, where mode 2 would leave 0.25 for the same product.
        s += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n";
        s += "    _patchFog = _patchFog * _patchFog;\n";
        s += fogTail;
    }
    else if (fog == 2)
    {
        s += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n";
        s += fogTail;
    }
    else if (fog == 1)
    {
        s += "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
             "_glesFogVar.a = 1.0;\n";
        s += "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
    }

    if (lit)
    {
        s += std::string("    vec3 color        = ") + emission + ".rgb + " + ambient +
             ".rgb * _glesLightModel.ambient.rgb;\n";
        if (key.lightCount > 0)
        {
            s += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            const int lights = std::min<int>(key.lightCount, kMaxGeneratedLights);
            for (int light = 0; light < lights; ++light)
            {
                const std::string l = Num(light);
                s += "    LightSourceParameters light" + l + ";\n";
                s += "    light" + l + ".diffuse = " + kLightColorNames[light] + ";\n";
                s += "    light" + l + ".position = " + kLightPositionNames[light] + ";\n";
                s += "    light" + l + ".spotDirection = " + kSpotDirectionNames[light] + ".xyz;\n";
                s += "    light" + l + ".atten = " + kLightAttenNames[light] + ";\n";
                // Type 1 is directional and 0 is spot; other values are handled as point lights.
                // The spot and point calls name eyePosition, so the key's all-directional flag has
                // to agree with the light types.
                switch (key.LightType(light))
                {
                case 1:
                    s += "    color += computeDirLight(light" + l + ", eyeNormal, vertexColor);\n";
                    break;
                case 0:
                    s += "    color += computeSpotLight(light" + l + ", eyePosition, eyeNormal, vertexColor);\n";
                    break;
                default:
                    s += "    color += computePointLight(light" + l + ", eyePosition, eyeNormal, vertexColor);\n";
                    break;
                }
            }
        }
        // Alpha comes from the diffuse source alone; lights and ambient change only rgb.
        s += std::string("    float alpha = ") + diffuse + ".a;\n";
        s += "    v_color = vec4(color, alpha);\n";
    }
    else
    {
        s += "    v_color = vertexColor;\n";
    }
    s += "}\n";
    return s;
}

std::string GenerateFixedFunctionFragmentGLSL(const FixedFunctionStateKey& key, int version)
{
    const Syntax syntax(version);
    const int units = UnitCount(key);
    const bool fog = key.fogMode > 0;
    const bool alphaTest = HasAlphaTest(key);

    std::string s;
    s.reserve(2048);
    if (syntax.modern)
        s += "#version " + Num(version) + " es\n";
    s += std::string(syntax.varyingIn) + "lowp vec4 v_color;\n";
    if (alphaTest)
        s += "uniform lowp float _glesAlphaTestReference;\n";
    if (fog)
    {
        s += std::string(syntax.varyingIn) + "lowp vec4 _glesFogColorPreMul;\n";
        s += std::string(syntax.varyingIn) + "lowp vec4 _glesFogVar;\n";
    }
    for (int unit = 0; unit < units; ++unit)
    {
        const std::string n = Num(unit);
        if (key.IsCube(unit))
        {
            s += std::string(syntax.varyingIn) + "highp vec3 v_texCoord" + n + ";\n";
            s += "uniform samplerCube u_sampler" + n + ";\n";
        }
        else if (key.texGen[unit] == 2)
        {
            s += std::string(syntax.varyingIn) + "highp vec4 v_texGenObjCoord" + n + ";\n";
            s += "uniform sampler2D u_sampler" + n + ";\n";
        }
        else
        {
            s += std::string(syntax.varyingIn) + "mediump vec2 v_texCoord" + n + ";\n";
            s += "uniform sampler2D u_sampler" + n + ";\n";
        }
        s += "uniform lowp vec4 _glesTextureEnvColor" + n + ";\n";
    }
    if (syntax.modern)
        s += "out lowp vec4 _glesFragColor;\n";

    s += "\nvoid main()\n";
    s += "{\n";
    s += "    lowp vec4 color = v_color;\n";
    // The vec4 is reduced to a local with the ordinary varying's name, so the lookup line below
    // can be the same for both kinds of flat unit.
    for (int unit = 0; unit < units; ++unit)
        if (!key.IsCube(unit) && key.texGen[unit] == 2)
        {
            const std::string n = Num(unit);
            s += "\thighp vec2 v_texCoord" + n + " = v_texGenObjCoord" + n + ".xy / v_texGenObjCoord" + n + ".w;\n";
        }
    for (int unit = 0; unit < units; ++unit)
    {
        const std::string n = Num(unit);
        const char* lookup = syntax.modern ? "texture" : key.IsCube(unit) ? "textureCube" : "texture2D";
        // Each unit gets its own block because the local called texture hides the built-in
        // function of that name, which the ES 3.00 lookup calls. The hiding starts after the
        // initialiser and ends with the block, so the next unit can call the function again.
        s += "    {\n        /* Combiner " + n + " */\n";
        s += std::string("        lowp vec4 texture = ") + lookup + "(u_sampler" + n + ", v_texCoord" + n + ");\n";
        // prev is a copy taken before the unit writes anything, so when rgb and alpha are assigned
        // by separate statements the alpha one still reads the previous stage's value.
        s += std::string("        lowp vec4 prev = ") + (unit == 0 ? "v_color" : "color") + ";\n";
        if (key.colorCombiners[unit] == key.alphaCombiners[unit])
        {
            WriteCombinerGLSL(s, unit, key.colorCombiners[unit], 0);
        }
        else
        {
            WriteCombinerGLSL(s, unit, key.colorCombiners[unit], 1);
            WriteCombinerGLSL(s, unit, key.alphaCombiners[unit], 2);
        }
        s += "    }\n";
    }
    if (fog)
        s += std::string("    ") + syntax.fragColor + " = color * _glesFogVar + _glesFogColorPreMul;\n";
    else
        s += std::string("    ") + syntax.fragColor + " = color;\n";
    if (alphaTest)
    {
        // Function 1 (never) discards every fragment; codes without a comparison discard nothing.
        if (key.alphaTest == 1)
        {
            s += "        discard;\n";
        }
        else if (const char* comparison = NegatedAlphaComparison(key.alphaTest))
        {
            s += std::string("    if (color.a ") + comparison + "_glesAlphaTestReference)\n";
            s += "        discard;\n";
        }
    }
    s += "}\n";
    return s;
}

// Operand 0 reads colour and 1 reads alpha; 2 and 3 are their complements. The parentheses make
// the swizzle apply to the whole difference: operand 3 of source 1 for channel 1 gives (vec4(1.0)
// - texture).aaa.
void WriteCombinerArgumentGLSL(std::string& out, int unit, int channel, int operand, int source)
{
    out += "(";
    if (operand == 2 || operand == 3)
        out += "vec4(1.0) - ";
    switch (source)
    {
    case 0:
        out += "prev";
        break;
    case 1:
        out += "texture";
        break;
    case 2:
        out += "_glesTextureEnvColor" + Num(unit);
        break;
    case 3:
        out += "v_color";
        break;
    default:
        PrintfConsole("Error: Unsupported combiner source %d\n", source);
        out += "vec4(1.0)";
        break;
    }
    out += ")";
    if (operand < 0 || operand > 3)
        return;
    static const char* const kAlpha[] = {".aaaa", ".aaa", ".a"};
    static const char* const kColor[] = {".rgba", ".rgb", ".a"};
    const int c = std::clamp(channel, 0, 2);
    out += (operand == 1 || operand == 3) ? kAlpha[c] : kColor[c];
}

void WriteCombinerGLSL(std::string& out, int unit, uint32_t word, int channel)
{
    const DecodedCombiner d = DecodeCombiner(word);
    // Operations 6 and 7 produce four channels in a single statement, so the rgb call is widened
    // to rgba. An alpha word that is not a dot product still writes its own alpha afterwards, over
    // the one set here.
    if (d.operation == 6 || d.operation == 7)
    {
        if (channel == 2)
            return;
        channel = 0;
    }
    static const char* const kSuffix[] = {"", ".rgb", ".a"};
    static const char* const kType[] = {"vec4", "vec3", "float"};
    channel = std::clamp(channel, 0, 2);
    const std::string type = kType[channel];
    auto arg = [&](int operand, int source, int argChannel) { WriteCombinerArgumentGLSL(out, unit, argChannel, operand, source); };

    out += "        color";
    out += kSuffix[channel];
    out += " = ";
    switch (d.operation)
    {
    case 0:
        arg(d.operandA, d.sourceA, channel);
        break;
    case 1:
        arg(d.operandA, d.sourceA, channel);
        out += " * ";
        arg(d.operandB, d.sourceB, channel);
        break;
    case 2:
        out += "(";
        arg(d.operandA, d.sourceA, channel);
        out += " + ";
        arg(d.operandB, d.sourceB, channel);
        out += ")";
        break;
    case 3:
        out += "(";
        arg(d.operandA, d.sourceA, channel);
        out += " + ";
        arg(d.operandB, d.sourceB, channel);
        out += " - " + type + "(0.5))";
        break;
    case 4:
        out += "(";
        arg(d.operandA, d.sourceA, channel);
        out += " - ";
        arg(d.operandB, d.sourceB, channel);
        out += ")";
        break;
    case 5:
        // mix(x, y, a) returns x at a = 0, so B goes first and the result is A * Z + B * (1 - Z).
        // Z is asked for with channel 2, which makes the weight a single float. With A = 1, B = 0
        // and Z = 0.25 the result is 0.25.
        out += "mix(";
        arg(d.operandB, d.sourceB, channel);
        out += ", ";
        arg(d.operandA, d.sourceA, channel);
        out += ", ";
        arg(d.operandZ, d.sourceZ, 2);
        out += ")";
        break;
    case 6:
        // Subtracting 0.5 centres each argument on zero, and the factor 4 restores the product's
        // range: two arguments of (1.0, 0.5, 0.5) give 4 * 0.25 = 1. Operation 6 keeps A's alpha,
        // while 7 spreads the dot product into alpha as well.
        out += type + "(vec3(4.0 * dot(";
        arg(d.operandA, d.sourceA, 1);
        out += " - vec3(0.5), ";
        arg(d.operandB, d.sourceB, 1);
        out += " - vec3(0.5))), ";
        arg(d.operandA, d.sourceA, 2);
        out += ")";
        break;
    case 7:
        out += type + "(4.0 * dot(";
        arg(d.operandA, d.sourceA, 1);
        out += " - vec3(0.5), ";
        arg(d.operandB, d.sourceB, 1);
        out += " - vec3(0.5)))";
        break;
    case 8:
    case 9:
        out += "(";
        arg(d.operandA, d.sourceA, channel);
        out += " * ";
        arg(d.operandZ, d.sourceZ, channel);
        out += d.operation == 8 ? " + " : " - ";
        arg(d.operandB, d.sourceB, channel);
        out += ")";
        break;
    default:
        LogEngineMessage(FormatString("Error: Unsupported combiner operation %d\n", d.operation), 0, "", 0,
                         kLogError, 0);
        out += type + "(1.0)";
        break;
    }
    // The sums above are parenthesised so that this factor applies to the whole expression. A
    // scale of 0 is written out too and makes the result zero.
    if (d.scale != 1)
        out += " * float(" + Num(d.scale) + ".0)";
    out += ";\n";
}
