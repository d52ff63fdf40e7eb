/*
 * Builds the source text of the image effect shaders on request. ImageEffectShaderText finds a
 * maker function by shader name; the maker writes its fragment code once, and for all but the
 * bokeh shader ShaderText wraps it into passes while SubPrograms turns each fragment into an ES
 * 2.0 and an ES 3.00 program. Effects select a pass by its index, which is its position in the
 * maker's list, so that order is part of the contract with the drawing code. The uniform names in
 * the texts have to match the properties the effects set.
 */
#include "Game/App/ImageEffects/ImageEffectShaders.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace game
{
namespace
{
// Fragment code is written once: SAMPLE reads a texture, FRAG is the colour written, UV the pixel's
// texture coordinate. The fragment stage comes first in each text so that an extension line stays the
// first token of its stage.
const char kVertex2[] =
    "#ifdef VERTEX\n"
    "attribute highp vec4 _glesVertex;\n"
    "attribute highp vec4 _glesMultiTexCoord0;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "varying mediump vec2 UV;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; UV = _glesMultiTexCoord0.xy; }\n"
    "#endif\n";
// The ES 3.00 counterpart of kVertex2. Its output UV has to agree in name and precision with the
// fragment input declared in SubPrograms.
const char kVertex3[] =
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "in highp vec4 _glesMultiTexCoord0;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "out mediump vec2 UV;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; UV = _glesMultiTexCoord0.xy; }\n"
    "#endif\n";

// The ES 2.0 fragment stage may need an extension (null: none).
std::string SubPrograms(const std::string& fragment, const char* extension)
{
    // The extension line has to come before any ordinary GLSL, so it stands ahead of the precision
    // statement. The macros map the shared fragment code to the ES 2.0 names.
    const std::string es2 =
        std::string("#ifdef FRAGMENT\n") +
        (extension != nullptr ? std::string("#extension ") + extension + " : enable\n" : "") +
        "precision mediump float;\n"
        "#define SAMPLE texture2D\n"
        "#define FRAG gl_FragColor\n"
        "varying mediump vec2 UV;\n" +
        fragment + "\n#endif\n" + kVertex2;
    // The version line has to be the very first of the text. No extension is passed on, since
    // derivatives and 3D textures are built into ES 3.00. That version also has no gl_FragColor,
    // hence the declared output.
    const std::string es3 = std::string("#version 300 es\n"
                                        "#ifdef FRAGMENT\n"
                                        "precision mediump float;\n"
                                        "#define SAMPLE texture\n"
                                        "out mediump vec4 _glesFragColor;\n"
                                        "#define FRAG _glesFragColor\n"
                                        "in mediump vec2 UV;\n") +
                            fragment + "\n#endif\n" + kVertex3;
    // Both programs go by the name gles; the tag at the start of the text, GLES or GLES3, tells
    // them apart. The GLSL sits between double quotes, so a fragment must not contain one.
    return "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + es2 +
           "\" } SubProgram \"gles \" { \"!!GLES3\n" + es3 + "\" } }";
}

// ES 2.0 has dFdx and dFdy only through this extension, and a pass whose text mentions them has to
// name it.
constexpr const char* kDerivatives = "GL_OES_standard_derivatives";

// One pass for ShaderText. An entry with two values leaves the extension null, which means that no
// extension line is written.
struct PassText
{
    const char* state; // render state after the fixed full-screen state
    std::string fragment;
    const char* extension = nullptr; // of the ES 2.0 fragment stage
};

// Writes the passes in list order, so the first entry is pass 0. _MainTex is declared for every
// shader here, and the properties argument adds the others.
std::string ShaderText(const char* name, const char* properties, std::initializer_list<PassText> passes)
{
    std::string text = std::string("Shader \"") + name +
                       "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } " + properties +
                       " } SubShader { ";
    for (const PassText& pass : passes)
        text += std::string("Pass { ZTest Always Cull Off ZWrite Off ") + pass.state + " " +
                SubPrograms(pass.fragment, pass.extension) + " } ";
    return text + "} }";
}

// Besides being a pass of its own, the plain copy fills pass numbers in several lists below and
// serves as the source of a blended pass.
const char kCopy[] = "uniform sampler2D _MainTex;\n"
                     "void main() { FRAG = SAMPLE(_MainTex, UV); }\n";

// Seven taps along step (gaussian weights summing to 1).
std::string SevenTaps(const char* uniforms, const char* step)
{
    // The step is a GLSL expression pasted into the text, so the uniforms argument has to declare
    // _MainTex and every name the step uses. The weights add up as 0.324 + 2 x 0.232 + 2 x 0.0855
    // + 2 x 0.0205 = 1, which keeps the brightness.
    return std::string(uniforms) +
           "void main() {\n"
           "  mediump vec2 s = " +
           step +
           ";\n"
           "  mediump vec4 c = SAMPLE(_MainTex, UV) * 0.324;\n"
           "  c += (SAMPLE(_MainTex, UV + s) + SAMPLE(_MainTex, UV - s)) * 0.232;\n"
           "  c += (SAMPLE(_MainTex, UV + 2.0 * s) + SAMPLE(_MainTex, UV - 2.0 * s)) * 0.0855;\n"
           "  c += (SAMPLE(_MainTex, UV + 3.0 * s) + SAMPLE(_MainTex, UV - 3.0 * s)) * 0.0205;\n"
           "  FRAG = c;\n"
           "}\n";
}

// Covers a wider line with fewer reads. With a step of one texel and bilinear filtering, the taps
// at 1.5 and 3.5 fall between two texels and average them, so five reads span nine texels. The
// weights are 0.4 + 2 x 0.2 + 2 x 0.1 = 1.
std::string FiveWideTaps(const char* uniforms, const char* step)
{
    return std::string(uniforms) +
           "void main() {\n"
           "  mediump vec2 s = " +
           step +
           ";\n"
           "  mediump vec4 c = SAMPLE(_MainTex, UV) * 0.4;\n"
           "  c += (SAMPLE(_MainTex, UV + 1.5 * s) + SAMPLE(_MainTex, UV - 1.5 * s)) * 0.2;\n"
           "  c += (SAMPLE(_MainTex, UV + 3.5 * s) + SAMPLE(_MainTex, UV - 3.5 * s)) * 0.1;\n"
           "  FRAG = c;\n"
           "}\n";
}

// These offsets are added to UV directly, so they are in texture coordinates and not in texels:
// one texel of a 256 wide picture is 1/256.
const char kBlurUniforms[] = "uniform sampler2D _MainTex;\n"
                             "uniform mediump vec4 _BlurOffsets;\n";

// Two ways to combine pictures are mixed in this list: passes 0, 1 and 3 read both pictures and
// write the result, while passes 7, 9 and 10 leave the second operand to the blend unit and work
// on what the target already holds.
std::string ScreenBlend()
{
    const char* blendUniforms = "uniform sampler2D _MainTex;\n"
                                "uniform sampler2D _BaseImage;\n"
                                "uniform mediump float _BlendAmount;\n";
    // Screen blending: 0.5 over 0.5 gives 1 - 0.5 x 0.5 = 0.75. The clamp keeps an overlay above 1
    // from turning its factor negative.
    const std::string screen =
        std::string(blendUniforms) +
        "void main() { mediump vec4 b = SAMPLE(_MainTex, UV) * _BlendAmount; mediump vec4 c = "
        "SAMPLE(_BaseImage, UV); FRAG = 1.0 - (1.0 - clamp(b, 0.0, 1.0)) * (1.0 - c); }\n";
    // A plain sum, which can pass 1: 0.8 + 0.5 gives 1.3, and a target with a limited range cuts
    // it off.
    const std::string add =
        std::string(blendUniforms) +
        "void main() { FRAG = SAMPLE(_BaseImage, UV) + SAMPLE(_MainTex, UV) * _BlendAmount; }\n";
    const std::string mask = "uniform sampler2D _MainTex;\n"
                             "uniform sampler2D _BaseImage;\n"
                             "void main() { FRAG = SAMPLE(_MainTex, UV) * SAMPLE(_BaseImage, UV); }\n";
    // Its blend state multiplies the target by the colour written, so writing the mask alone is
    // enough and _MainTex is not read.
    const std::string maskInPlace = "uniform sampler2D _BaseImage;\n"
                                    "void main() { FRAG = SAMPLE(_BaseImage, UV); }\n";
    const std::string addOnto =
        std::string(blendUniforms) + "void main() { FRAG = SAMPLE(_MainTex, UV) * _BlendAmount; }\n";
    // Callers address these passes by number. The copies hold their places, and removing one would
    // shift all later passes. Pass 10 is a screen blend done by the blend unit: source 0.5 onto
    // 0.5 gives 0.5 + 0.5 x (1 - 0.5) = 0.75, as in pass 0.
    return ShaderText(kScreenBlendShader,
                      "_BaseImage (\"Picture\", 2D) = \"black\" { } _BlendAmount (\"Amount\", Float) = 0.5",
                      {
                          {"", screen},                          // 0
                          {"", add},                             // 1
                          {"", kCopy},                           // 2
                          {"", mask},                            // 3
                          {"", kCopy},                           // 4
                          {"", kCopy},                           // 5
                          {"", kCopy},                           // 6
                          {"Blend Zero SrcColor", maskInPlace},  // 7
                          {"", kCopy},                           // 8
                          {"Blend One One", addOnto},            // 9
                          {"Blend One OneMinusSrcColor", kCopy}, // 10
                      });
}

std::string BlurAndFlares()
{
    // Takes the brightest of the weighted taps instead of their sum, so a peak is stretched
    // without being dimmed. A lone white texel leaves 0.9, 0.75 and 0.5 at one, two and three
    // steps to either side.
    const std::string streak = "uniform sampler2D _MainTex;\n"
                               "uniform mediump vec4 _BlurOffsets;\n"
                               "uniform mediump float _StreakWidth;\n"
                               "void main() {\n"
                               "  mediump vec2 s = _BlurOffsets.xy * _StreakWidth;\n"
                               "  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
                               "  c = max(c, SAMPLE(_MainTex, UV + s) * 0.9);\n"
                               "  c = max(c, SAMPLE(_MainTex, UV - s) * 0.9);\n"
                               "  c = max(c, SAMPLE(_MainTex, UV + 2.0 * s) * 0.75);\n"
                               "  c = max(c, SAMPLE(_MainTex, UV - 2.0 * s) * 0.75);\n"
                               "  c = max(c, SAMPLE(_MainTex, UV + 3.0 * s) * 0.5);\n"
                               "  c = max(c, SAMPLE(_MainTex, UV - 3.0 * s) * 0.5);\n"
                               "  FRAG = c;\n"
                               "}\n";
    // Cuts off at x and scales the rest by y: with 0.3 and 1 a channel of 0.8 becomes 0.5, and one
    // of 0.2 becomes 0. Alpha goes through the same sum.
    const std::string threshold =
        "uniform sampler2D _MainTex;\n"
        "uniform mediump vec4 _ThresholdVector;\n"
        "void main() { FRAG = max(SAMPLE(_MainTex, UV) - _ThresholdVector.x, 0.0) * "
        "_ThresholdVector.y; }\n";
    // The luminance weights add up to 1, so a grey stays the same grey. Saturation 0 gives pure
    // grey and 1 the colour as it was; the tint is applied after that, to alpha as well.
    const std::string tint = "uniform sampler2D _MainTex;\n"
                             "uniform mediump vec4 _FlareTint;\n"
                             "uniform mediump float _FlareSaturation;\n"
                             "void main() {\n"
                             "  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
                             "  mediump float l = dot(c.rgb, vec3(0.3, 0.59, 0.11));\n"
                             "  FRAG = vec4(mix(vec3(l), c.rgb, _FlareSaturation), c.a) * _FlareTint;\n"
                             "}\n";
    // The values in the property list apply until the material sets its own. With the default
    // offsets of zero, passes 1 and 4 read one and the same texel for all their taps.
    return ShaderText(
        kBlurAndFlaresShader,
        "_BlurOffsets (\"Offsets\", Vector) = (0, 0, 0, 0) _ThresholdVector (\"Threshold\", Vector) = "
        "(0.3, 1, 0, 0) _FlareTint (\"Tint\", Color) = (1, 1, 1, 1) _FlareSaturation (\"Saturation\", "
        "Float) = 0.75 _StreakWidth (\"Streak width\", Float) = 2.5",
        {
            {"", kCopy},                                       // 0
            {"", streak},                                      // 1
            {"", threshold},                                   // 2
            {"", tint},                                        // 3
            {"", SevenTaps(kBlurUniforms, "_BlurOffsets.xy")}, // 4
        });
}

std::string BrightPass()
{
    // Scales the whole colour by what its strongest channel has above the threshold, which keeps
    // the hue. At threshold 0.5 the colour (0.8, 0.4, 0.2) is scaled by 0.3 / 0.8 = 0.375 to (0.3,
    // 0.15, 0.075). The floor of 0.0001 prevents a division by zero on black.
    const std::string byValue = "uniform sampler2D _MainTex;\n"
                                "uniform mediump vec4 _ThresholdVector;\n"
                                "void main() {\n"
                                "  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
                                "  mediump float l = max(c.r, max(c.g, c.b));\n"
                                "  FRAG = c * (max(l - _ThresholdVector.x, 0.0) / max(l, 0.0001));\n"
                                "}\n";
    // Subtracts a threshold of its own from each channel, so the hue can shift: (0.8, 0.4, 0.2)
    // less 0.5 becomes (0.3, 0, 0).
    const std::string byColour =
        "uniform sampler2D _MainTex;\n"
        "uniform mediump vec4 _ThresholdVector;\n"
        "void main() { FRAG = max(SAMPLE(_MainTex, UV) - _ThresholdVector, 0.0); }\n";
    return ShaderText(kBrightPassShader, "_ThresholdVector (\"Threshold\", Vector) = (0.5, 0.5, 0.5, 0.5)",
                      {{"", byValue}, {"", byColour}});
}

std::string LensFlare()
{
    // Adds four copies of the picture, scaled about its centre. A minus sign also turns the copy
    // upside down. At UV x = 0.9 the offset d is 0.4 and the reads fall at 0.3, 0.1, -0.1 and
    // 0.66; what the one outside 0..1 returns depends on the texture's wrap mode.
    const std::string ghosts =
        "uniform sampler2D _MainTex;\n"
        "uniform mediump vec4 _GhostColor0;\n"
        "uniform mediump vec4 _GhostColor1;\n"
        "uniform mediump vec4 _GhostColor2;\n"
        "uniform mediump vec4 _GhostColor3;\n"
        "void main() {\n"
        "  mediump vec2 d = UV - 0.5;\n"
        "  FRAG = SAMPLE(_MainTex, 0.5 - d * 0.5) * _GhostColor0 + SAMPLE(_MainTex, 0.5 - d) * "
        "_GhostColor1 + SAMPLE(_MainTex, 0.5 - d * 1.5) * _GhostColor2 + SAMPLE(_MainTex, 0.5 + "
        "d * 0.4) * _GhostColor3;\n"
        "}\n";
    // The pass adds to its target, so the default ghost colours of zero leave the target as it is.
    return ShaderText(
        kLensFlareShader,
        "_GhostColor0 (\"Ghost 1\", Vector) = (0, 0, 0, 0) _GhostColor1 (\"Ghost 2\", Vector) = (0, 0, "
        "0, 0) _GhostColor2 (\"Ghost 3\", Vector) = (0, 0, 0, 0) _GhostColor3 (\"Ghost 4\", Vector) = "
        "(0, 0, 0, 0)",
        {{"Blend One One", ghosts}});
}

// One pass blurs along one direction. A blur in both directions takes two draws, with offsets (x,
// 0) and (0, y), through a second texture.
std::string SeparableBlur()
{
    return ShaderText(kSeparableBlurShader, "_BlurOffsets (\"Offsets\", Vector) = (0, 0, 0, 0)",
                      {{"", SevenTaps(kBlurUniforms, "_BlurOffsets.xy")}});
}

std::string Vignette()
{
    // Here d runs from -1 to 1 across the picture. At a corner dot(d, d) is 2, so an amount of 1
    // darkens it to black; the middle of an edge has 1 and keeps half its brightness. The clamp
    // stops a larger amount from making the factor negative.
    const std::string vignette =
        "uniform sampler2D _MainTex;\n"
        "uniform mediump float _VignetteAmount;\n"
        "void main() {\n"
        "  mediump vec2 d = (UV - 0.5) * 2.0;\n"
        "  FRAG = SAMPLE(_MainTex, UV) * (1.0 - clamp(dot(d, d) * 0.5 * _VignetteAmount, 0.0, "
        "1.0));\n"
        "}\n";
    return ShaderText(kVignetteShader, "_VignetteAmount (\"Amount\", Float) = 1", {{"", vignette}});
}

std::string Additive()
{
    // The target is read by the blend unit and not by the shader, so this can draw onto the
    // picture it adds to.
    const std::string add = "uniform sampler2D _MainTex;\n"
                            "uniform mediump float _BlendAmount;\n"
                            "void main() { FRAG = SAMPLE(_MainTex, UV) * _BlendAmount; }\n";
    return ShaderText(kAdditiveShader, "_BlendAmount (\"Amount\", Float) = 1", {{"Blend One One", add}});
}

std::string MaskedBrightPass()
{
    // The alpha mask fades in with its amount: at 0.5 a pixel of alpha 0 keeps half its
    // brightness, and one of alpha 1 keeps all of it. The picture's own alpha is passed on
    // unchanged.
    const std::string bright =
        "uniform sampler2D _MainTex;\n"
        "uniform mediump vec4 _ThresholdVector;\n"
        "uniform mediump float _AlphaMaskAmount;\n"
        "void main() {\n"
        "  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
        "  mediump vec3 bright = max(c.rgb - _ThresholdVector.x, 0.0) * _ThresholdVector.y;\n"
        "  FRAG = vec4(bright * mix(1.0, c.a, _AlphaMaskAmount), c.a);\n"
        "}\n";
    // The default pair (0.5, 2) stretches the range above the threshold back to 0..1: 0.75 becomes
    // 0.5 and 1 stays 1.
    return ShaderText(
        kMaskedBrightPassShader,
        "_ThresholdVector (\"Threshold\", Vector) = (0.5, 2, 0, 0) _AlphaMaskAmount (\"Alpha mask\", "
        "Float) = 0.5",
        {{"", bright}});
}

// The components of _BloomParams have separate uses: x scales the blur step, z is the threshold
// and w the strength of the bloom when it is added back. No pass here reads y.
std::string OptimizedBloom()
{
    const char* uniforms = "uniform sampler2D _MainTex;\n"
                           "uniform mediump vec4 _BloomParams;\n";
    const std::string combine =
        "uniform sampler2D _MainTex;\n"
        "uniform sampler2D _BloomImage;\n"
        "uniform mediump vec4 _BloomParams;\n"
        "void main() { FRAG = SAMPLE(_MainTex, UV) + SAMPLE(_BloomImage, UV) * _BloomParams.w; }\n";
    const std::string downSample =
        std::string(uniforms) + "void main() { FRAG = max(SAMPLE(_MainTex, UV) - _BloomParams.z, 0.0); }\n";
    // One texel of the target (the blur passes keep the size) from the coordinate's slope.
    const char* vertical = "vec2(0.0, abs(dFdy(UV.y))) * _BloomParams.x";
    // Across a full-screen picture UV.x grows by 1/width per pixel, so a target 256 wide gives
    // 1/256, and x = 0.5 makes the step half a texel. The absolute value makes the step
    // independent of the direction in which UV runs.
    const char* horizontal = "vec2(abs(dFdx(UV.x)), 0.0) * _BloomParams.x";
    // Pass 0 combines and pass 1 reduces. Passes 2 and 3 are the seven-tap blur, vertical then
    // horizontal, and passes 4 and 5 the wide one in the same order. Just the blur passes use
    // derivatives and name the extension.
    return ShaderText(
        kOptimizedBloomShader,
        "_BloomImage (\"Bloom\", 2D) = \"black\" { } _BloomParams (\"Parameters\", Vector) = (0.5, 0, "
        "0.25, 0.75)",
        {
            {"", combine},
            {"", downSample},
            {"", SevenTaps(uniforms, vertical), kDerivatives},
            {"", SevenTaps(uniforms, horizontal), kDerivatives},
            {"", FiveWideTaps(uniforms, vertical), kDerivatives},
            {"", FiveWideTaps(uniforms, horizontal), kDerivatives},
        });
}
// The ramps' rows: 4 texels high (red, green, blue, unused) or 1; a value v reads texel centre v x 255.
const char kRampLookup[] =
    "mediump float Ramp(sampler2D ramp, mediump float v, mediump float row) {\n"
    "  return SAMPLE(ramp, vec2(clamp(v, 0.0, 1.0) * (255.0 / 256.0) + 0.5 / 256.0, row)).r;\n"
    "}\n"
    "mediump vec3 Curves(sampler2D ramp, mediump vec3 c) {\n"
    "  return vec3(Ramp(ramp, c.r, 0.125), Ramp(ramp, c.g, 0.375), Ramp(ramp, c.b, 0.625));\n"
    "}\n"
    "mediump vec3 Saturate(mediump vec3 c, mediump float s) {\n"
    "  return mix(vec3(dot(c, vec3(0.22, 0.707, 0.071))), c, s);\n"
    "}\n";

// Each channel is looked up in its own ramp row; 0.125, 0.375 and 0.625 are the centres of the
// first three of four rows. A value of 0 reads at 0.5/256 and a value of 1 at 255.5/256, the
// centres of the first and last texel, so neither end is mixed with a neighbour.
std::string Curves()
{
    // The lookup functions have to stand before main, as GLSL needs them declared before use.
    // Saturation is applied after the curves, and alpha passes through.
    const std::string simple = std::string("uniform sampler2D _MainTex;\n"
                                           "uniform sampler2D _RgbRamp;\n"
                                           "uniform mediump float _CurveSaturation;\n") +
                               kRampLookup +
                               "void main() {\n"
                               "  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
                               "  FRAG = vec4(Saturate(Curves(_RgbRamp, c.rgb), _CurveSaturation), c.a);\n"
                               "}\n";
    return ShaderText(kCurvesShader,
                      "_RgbRamp (\"Ramps\", 2D) = \"white\" { } _CurveSaturation (\"Saturation\", Float) = 1",
                      {{"", simple}});
}

std::string DepthCurves()
{
    // Looks the colour up in both sets of ramps and mixes the results by depth. The depth goes
    // into the blend ramp as stored, without being made linear, so the ramp's contents have to be
    // laid out for that scale.
    const std::string depth = std::string("uniform sampler2D _MainTex;\n"
                                          "uniform sampler2D _RgbRamp;\n"
                                          "uniform sampler2D _DepthRgbRamp;\n"
                                          "uniform sampler2D _DepthBlendRamp;\n"
                                          "uniform sampler2D _CameraDepthTexture;\n"
                                          "uniform mediump float _CurveSaturation;\n") +
                              kRampLookup +
                              "void main() {\n"
                              "  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
                              "  highp float z = SAMPLE(_CameraDepthTexture, UV).r;\n"
                              "  mediump float blend = Ramp(_DepthBlendRamp, z, 0.5);\n"
                              "  mediump vec3 near = Curves(_RgbRamp, c.rgb);\n"
                              "  mediump vec3 far = Curves(_DepthRgbRamp, c.rgb);\n"
                              "  FRAG = vec4(Saturate(mix(near, far, blend), _CurveSaturation), c.a);\n"
                              "}\n";
    // The default blend ramp is black, which gives a blend of 0 and so the near curves alone.
    return ShaderText(
        kCurvesDepthShader,
        "_RgbRamp (\"Ramps\", 2D) = \"white\" { } _DepthRgbRamp (\"Depth ramps\", 2D) = \"white\" { } "
        "_DepthBlendRamp (\"Depth blend\", 2D) = \"black\" { } _CurveSaturation (\"Saturation\", Float) = 1",
        {{"", depth}});
}

std::string SelectiveCurves()
{
    // The weight is 1 at the key colour and falls to 0 at a distance of 0.5 in RGB. With a white
    // key the colour (0.75, 1, 1) is 0.25 away and moves halfway to the target colour.
    const std::string selective =
        "uniform sampler2D _MainTex;\n"
        "uniform mediump vec4 _KeyColor;\n"
        "uniform mediump vec4 _TargetColor;\n"
        "void main() {\n"
        "  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
        "  mediump float near = clamp(1.0 - 2.0 * distance(c.rgb, _KeyColor.rgb), 0.0, 1.0);\n"
        "  FRAG = vec4(mix(c.rgb, _TargetColor.rgb, near), c.a);\n"
        "}\n";
    return ShaderText(
        kCurvesSelectiveShader,
        "_KeyColor (\"Key\", Color) = (1, 1, 1, 1) _TargetColor (\"Target\", Color) = (1, 1, 1, 1)",
        {{"", selective}});
}

// Pass 0 looks the colour up as it is (gamma space); pass 1 first takes a linear colour to gamma and the
// result back. Without 3D textures (an ES 2.0 device lacking the extension) the passes copy: the effect
// does not run there.
std::string Lookup()
{
    // The two variants differ in the lines that take the square root before the lookup and square
    // the result after it, a cheap approximation of the gamma curve: a linear 0.25 is looked up as
    // 0.5.
    const auto pass = [](bool linear)
    {
        // Enabling an extension the device lacks gives no more than a warning, and its macro then
        // stays undefined, so the copying variant compiles. The sampler names its precision
        // because GLSL ES has no default for sampler3D.
        return std::string("#ifdef GL_ES\n#if __VERSION__ >= 300 || defined(GL_OES_texture_3D)\n#define "
                           "HAS_VOLUME 1\n#endif\n#endif\n"
                           "#if __VERSION__ >= 300\n#define SAMPLE3D texture\n#else\n#define SAMPLE3D "
                           "texture3D\n#endif\n"
                           "uniform sampler2D _MainTex;\n"
                           "#ifdef HAS_VOLUME\n"
                           "uniform lowp sampler3D _LookupVolume;\n"
                           "#endif\n"
                           "uniform mediump float _LookupScale;\n"
                           "uniform mediump float _LookupOffset;\n"
                           "void main() {\n"
                           "  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
                           "#ifdef HAS_VOLUME\n") +
               (linear ? "  c.rgb = sqrt(max(c.rgb, 0.0));\n" : "") +
               "  mediump vec3 looked = SAMPLE3D(_LookupVolume, clamp(c.rgb, 0.0, 1.0) * _LookupScale + "
               "_LookupOffset).rgb;\n" +
               (linear ? "  looked = looked * looked;\n" : "") +
               "  c.rgb = looked;\n"
               "#endif\n"
               "  FRAG = c;\n"
               "}\n";
    };
    // The default scale and offset are 15/16 and 0.5/16 and suit a volume with 16 texels a side: 0
    // reads at 0.03125 and 1 at 0.96875, the centres of the first and last texel. Another size
    // needs other values.
    return ShaderText(
        kLookupShader,
        "_LookupVolume (\"Lookup\", 3D) = \"\" { } _LookupScale (\"Scale\", Float) = 0.9375 _LookupOffset "
        "(\"Offset\", Float) = 0.03125",
        {{"", pass(false), "GL_OES_texture_3D"}, {"", pass(true), "GL_OES_texture_3D"}});
}
// The depth of field. The picture's alpha carries the circle of confusion (0 sharp, 1 most blurred) from
// pass 0 on; a texel of the target comes from the coordinate's slope.
const char kFocusUniforms[] =
    "uniform sampler2D _MainTex;\n"
    "uniform mediump vec4 _FocusCurve;\n"
    "uniform mediump vec4 _FocusOffsets;\n"
    "uniform sampler2D _ForegroundImage;\n"
    "uniform sampler2D _LowResImage;\n"
    "uniform sampler2D _CameraDepthTexture;\n"
    "uniform highp vec4 _ZBufferParams;\n"
    "highp float Depth01() {\n"
    "  return 1.0 / (_ZBufferParams.x * SAMPLE(_CameraDepthTexture, UV).r + _ZBufferParams.y);\n"
    "}\n"
    "mediump vec2 Texel() { return vec2(abs(dFdx(UV.x)), abs(dFdy(UV.y))); }\n";

// Puts the common uniforms and helpers in front of a pass body. Because Texel uses derivatives,
// even a body that never calls it needs the derivatives extension on ES 2.0.
std::string FocusPass(const std::string& body)
{
    return std::string(kFocusUniforms) + "void main() {\n" + body + "}\n";
}

// Seven taps along the offsets' xy in texels, averaging colour and confusion.
const char kFocusLine[] =
    "  mediump vec2 s = _FocusOffsets.xy * Texel();\n"
    "  mediump vec4 c = SAMPLE(_MainTex, UV) * 0.25;\n"
    "  c += (SAMPLE(_MainTex, UV + s) + SAMPLE(_MainTex, UV - s)) * 0.2;\n"
    "  c += (SAMPLE(_MainTex, UV + 2.0 * s) + SAMPLE(_MainTex, UV - 2.0 * s)) * 0.1;\n"
    "  c += (SAMPLE(_MainTex, UV + 3.0 * s) + SAMPLE(_MainTex, UV - 3.0 * s)) * 0.075;\n"
    "  FRAG = c;\n";

// A disc of taps scaled by the centre's confusion x the blur width (offsets y) in texels; each tap
// weighs by its own confusion (never below the threshold in offsets z) so sharp pixels do not smear
// into blurred ones.
std::string DiscBlur(int rings)
{
    // With a blur width of 2 and a confusion of 1 the radius is 2 x 1 x 2 = 4 texels. At confusion
    // 0 all taps land on the centre and the colour comes out unchanged. The centre starts the sum
    // with weight 1, so the division at the end never meets a zero.
    std::string body = "  mediump vec4 centre = SAMPLE(_MainTex, UV);\n"
                       "  mediump vec2 radius = Texel() * _FocusOffsets.y * centre.a * 2.0;\n"
                       "  mediump vec4 sum = vec4(centre.rgb, 1.0);\n";
    // One ring has 8 taps 45 degrees apart, two rings have 16 taps 22.5 degrees apart. The loop is
    // written out into the text, so the sines and cosines are worked out here and not for each
    // pixel.
    const int taps = rings == 1 ? 8 : 16;
    for (int i = 0; i < taps; ++i)
    {
        const float angle = 6.2831853f * float(i) / float(taps);
        // With two rings the even taps lie on the full radius and the odd ones at half of it,
        // which turns the inner ring by 22.5 degrees against the outer one.
        const float reach = rings == 1 || i % 2 == 0 ? 1.0f : 0.5f;
        body += "  { mediump vec4 t = SAMPLE(_MainTex, UV + radius * vec2(" +
                std::to_string(std::cos(angle) * reach) + ", " + std::to_string(std::sin(angle) * reach) +
                ")); mediump float w = max(t.a, _FocusOffsets.z); sum += vec4(t.rgb * w, w); }\n";
    }
    // The centre's confusion is passed on as it was, not averaged, so the result still tells how
    // blurred this pixel is.
    body += "  FRAG = vec4(sum.rgb / sum.a, centre.a);\n";
    return FocusPass(body);
}

std::string DepthOfField()
{
    const std::string copy = FocusPass("  FRAG = SAMPLE(_MainTex, UV);\n");
    // The blur grows with the distance from the focal depth relative to the pixel's own depth,
    // less a tolerance. With the default curve a depth of 0.02 gives 1.15 x 0.01 / 0.02 - 0.05 =
    // 0.525, while 0.0102 falls below zero and stays sharp. The zeros for the colour never reach
    // the target, as the pass writes alpha alone.
    const std::string confusion = FocusPass(
        "  highp float d = Depth01();\n"
        "  mediump float coc = _FocusCurve.z * abs(d - _FocusCurve.w) / max(d, 0.00001) - _FocusCurve.y;\n"
        "  FRAG = vec4(0.0, 0.0, 0.0, clamp(coc, 0.0, 1.0));\n");
    // Shared by passes 2, 5 and 21. The weights 0.25 + 2 x 0.2 + 2 x 0.1 + 2 x 0.075 add up to 1.
    const std::string line = FocusPass(kFocusLine);
    // The same text as the copy; the work lies in the state of pass 3, which blends by the
    // foreground's alpha and masks the target's alpha so that its confusion survives.
    const std::string applyForeground = FocusPass("  FRAG = SAMPLE(_MainTex, UV);\n");
    // Keeps the colour of all pixels and clears the alpha of those at or behind the focal plane.
    // When the result is blurred, that alpha spreads beyond the edges of near objects and becomes
    // their soft outline.
    const std::string foreground =
        FocusPass("  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
                  "  FRAG = vec4(c.rgb, Depth01() < _FocusCurve.w ? c.a : 0.0);\n");
    // The confusion is doubled, so from 0.5 upward the blurred picture has fully replaced the
    // sharp one. The foreground goes on last, over both.
    const std::string combineScatter =
        FocusPass("  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
                  "  mediump vec4 low = SAMPLE(_LowResImage, UV);\n"
                  "  mediump vec4 fg = SAMPLE(_ForegroundImage, UV);\n"
                  "  mediump vec3 picture = mix(c.rgb, low.rgb, clamp(c.a * 2.0, 0.0, 1.0));\n"
                  "  FRAG = vec4(mix(picture, fg.rgb, fg.a), c.a);\n");
    const std::string combineLow =
        FocusPass("  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
                  "  mediump vec4 low = SAMPLE(_LowResImage, UV);\n"
                  "  FRAG = vec4(mix(c.rgb, low.rgb, clamp(c.a * 2.0, 0.0, 1.0)), c.a);\n");
    // Has the same ends as the linear mix, 0 at confusion 0 and 1 at 0.5, but eases in and out: a
    // confusion of 0.125 gives 0.16 where the linear one gives 0.25.
    const std::string combineHigh =
        FocusPass("  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
                  "  mediump vec4 low = SAMPLE(_LowResImage, UV);\n"
                  "  FRAG = vec4(mix(c.rgb, low.rgb, smoothstep(0.0, 0.5, c.a)), c.a);\n");
    // Pass 13 adds this to the target's alpha and leaves the colour alone, so the body has to
    // supply nothing but alpha.
    const std::string dilate = FocusPass("  FRAG = vec4(0.0, 0.0, 0.0, SAMPLE(_ForegroundImage, UV).a);\n");
    // The focus preview: sharp pixels appear at half brightness, and the most blurred ones turn
    // plain orange.
    const std::string focus = FocusPass("  mediump vec4 c = SAMPLE(_MainTex, UV);\n"
                                        "  FRAG = vec4(mix(c.rgb * 0.5, vec3(1.0, 0.3, 0.1), c.a), 1.0);\n");
    // Three equal taps along one direction; DepthOfFieldScatter runs it down and then across with
    // a step of 1.5 texels.
    const std::string box = FocusPass(
        "  mediump vec2 s = _FocusOffsets.xy * Texel();\n"
        "  FRAG = (SAMPLE(_MainTex, UV) + SAMPLE(_MainTex, UV + s) + SAMPLE(_MainTex, UV - s)) / 3.0;\n");
    const char* alphaOnly = "ColorMask A";
    // DepthOfFieldScatter calls these passes by number, so entries must not be moved or removed.
    // It draws neither 1, 7, 8, 10 nor 14; they keep the numbering in place.
    return ShaderText(
        kDepthOfFieldShader,
        "_FocusCurve (\"Curve\", Vector) = (1, 0.05, 1.15, 0.01) _FocusOffsets (\"Offsets\", Vector) = "
        "(0, 0, 0, 0) _ForegroundImage (\"Foreground\", 2D) = \"black\" { } _LowResImage (\"Low "
        "resolution\", 2D) = \"black\" { }",
        {
            {alphaOnly, confusion, kDerivatives},                                             // 0
            {"", copy, kDerivatives},                                                         // 1
            {"", line, kDerivatives},                                                         // 2
            {"Blend SrcAlpha OneMinusSrcAlpha ColorMask RGB", applyForeground, kDerivatives}, // 3
            {"", foreground, kDerivatives},                                                   // 4
            {"", line, kDerivatives},                                                         // 5
            {"", copy, kDerivatives},                                                         // 6
            {"", copy, kDerivatives},                                                         // 7
            {"", copy, kDerivatives},                                                         // 8
            {"", combineScatter, kDerivatives},                                               // 9
            {"", copy, kDerivatives},                                                         // 10
            {"", DiscBlur(1), kDerivatives},                                                  // 11
            {"", combineLow, kDerivatives},                                                   // 12
            {"Blend One One ColorMask A", dilate, kDerivatives},                              // 13
            {"", copy, kDerivatives},                                                         // 14
            {"", copy, kDerivatives},                                                         // 15
            {"", focus, kDerivatives},                                                        // 16
            {"", DiscBlur(2), kDerivatives},                                                  // 17
            {"", combineHigh, kDerivatives},                                                  // 18
            {"", box, kDerivatives},                                                          // 19
            {"", copy, kDerivatives},                                                         // 20
            {"", line, kDerivatives},                                                         // 21
        });
}
// The bokeh scatter, GLSL ES 3.10 (shader level 50 with compute): pass 0 appends one point per bright,
// blurred pixel to _BokehPoints (a count, then seven floats a point: position x and y in 0..1, colour r,
// g, b, confusion, size) and writes the picture without it; passes 1 and 2 draw the points as sprites
// (additive; 1 onto a low-resolution target, 2 at full resolution).
const char kBokehCollect[] =
    "#version 310 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "in highp vec4 _glesMultiTexCoord0;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "out mediump vec2 UV;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; UV = _glesMultiTexCoord0.xy; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "precision highp float;\n"
    "layout(std430, binding = 1) buffer _BokehPoints { uint count; float points[]; };\n"
    "uniform sampler2D _MainTex;\n"
    "uniform sampler2D _LowResImage;\n"
    "uniform vec4 _BokehParams;\n"
    "uniform float _BokehSpawn;\n"
    "in mediump vec2 UV;\n"
    "out mediump vec4 _glesFragColor;\n"
    "void main() {\n"
    "  vec4 c = texture(_MainTex, UV);\n"
    "  vec4 low = texture(_LowResImage, UV);\n"
    "  float bright = dot(c.rgb - low.rgb, vec3(0.3, 0.59, 0.11));\n"
    "  if (c.a * _BokehParams.w > _BokehSpawn && bright > _BokehParams.z) {\n"
    "    uint i = atomicAdd(count, 1u);\n"
    "    if (i < 90000u) {\n"
    "      uint at = i * 7u;\n"
    "      points[at] = UV.x; points[at + 1u] = UV.y;\n"
    "      points[at + 2u] = c.r * _BokehParams.y; points[at + 3u] = c.g * _BokehParams.y;\n"
    "      points[at + 4u] = c.b * _BokehParams.y; points[at + 5u] = c.a;\n"
    "      points[at + 6u] = c.a * _BokehParams.x * _BokehParams.w;\n"
    "    }\n"
    "    _glesFragColor = vec4(low.rgb, c.a);\n"
    "  } else {\n"
    "    _glesFragColor = c;\n"
    "  }\n"
    "}\n"
    "#endif\n";

// Draws without vertex attributes: the vertex number picks the point, and its seven floats are
// read in the order the collecting pass wrote them. Positions go from 0..1 to the -1..1 of clip
// space.
std::string BokehSprites(float sizeScale)
{
    return std::string(
               "#version 310 es\n"
               "#ifdef VERTEX\n"
               "layout(std430, binding = 1) readonly buffer _BokehPoints { uint count; float points[]; };\n"
               "uniform highp vec4 _BokehScreen;\n"
               "out mediump vec4 colour;\n"
               "void main() {\n"
               "  int at = gl_VertexID * 7;\n"
               "  gl_Position = vec4(points[at] * 2.0 - 1.0, points[at + 1] * 2.0 - 1.0, 0.0, 1.0);\n"
               "  colour = vec4(points[at + 2], points[at + 3], points[at + 4], points[at + 5]);\n"
               "  gl_PointSize = max(1.0, points[at + 6] * _BokehScreen.z * ") +
           std::to_string(sizeScale) +
           ");\n"
           "}\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "precision mediump float;\n"
           "uniform sampler2D _BokehSprite;\n"
           "in mediump vec4 colour;\n"
           "out mediump vec4 _glesFragColor;\n"
           "void main() { _glesFragColor = texture(_BokehSprite, gl_PointCoord) * colour; }\n"
           "#endif\n";
}

// Assembled by hand because ShaderText would wrap the texts in ES 2.0 and 3.00 programs, while
// these are complete ES 3.10 texts with their own version line.
std::string Bokeh()
{
    const auto program = [](const std::string& text)
    { return "Program \"vp\" { SubProgram \"gles \" { \"!!GLES3\n" + text + "\" } }"; };
    // Pass 0 replaces its target and has no blending; the two sprite passes add to theirs. Their
    // order has to match drawPoints in DepthOfFieldScatter, which asks for 1 at half size and 2 at
    // full size.
    return std::string("Shader \"") + kBokehShader +
           "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" { } _LowResImage (\"Low resolution\", 2D) "
           "= "
           "\"black\" { } _BokehSprite (\"Sprite\", 2D) = \"white\" { } _BokehParams (\"Parameters\", "
           "Vector) = "
           "(1.2, 2.5, 0.5, 2) _BokehScreen (\"Screen\", Vector) = (0, 0, 0, 0) _BokehSpawn (\"Spawn\", "
           "Float) = "
           "0.0875 } SubShader { Pass { ZTest Always Cull Off ZWrite Off " +
           program(kBokehCollect) + " } Pass { ZTest Always Cull Off ZWrite Off Blend One One " +
           program(BokehSprites(0.5f)) + " } Pass { ZTest Always Cull Off ZWrite Off Blend One One " +
           program(BokehSprites(1.0f)) + " } } }";
}
} // namespace

// Builds the text anew on each call and keeps no copy. A null or unknown name gives an empty
// string, which callers have to take as "no such shader".
std::string ImageEffectShaderText(const char* name)
{
    using Maker = std::string (*)();
    // A new shader needs an entry here to be found. The table holds functions and not texts, so
    // just the requested one is built.
    static const struct
    {
        const char* name;
        Maker make;
    } kShaders[] = {
        {kScreenBlendShader, &ScreenBlend},
        {kBlurAndFlaresShader, &BlurAndFlares},
        {kBrightPassShader, &BrightPass},
        {kLensFlareShader, &LensFlare},
        {kSeparableBlurShader, &SeparableBlur},
        {kVignetteShader, &Vignette},
        {kAdditiveShader, &Additive},
        {kMaskedBrightPassShader, &MaskedBrightPass},
        {kOptimizedBloomShader, &OptimizedBloom},
        {kCurvesShader, &Curves},
        {kCurvesDepthShader, &DepthCurves},
        {kCurvesSelectiveShader, &SelectiveCurves},
        {kLookupShader, &Lookup},
        {kDepthOfFieldShader, &DepthOfField},
        {kBokehShader, &Bokeh},
    };
    // Has to come before the search, as strcmp must not be given null.
    if (name == nullptr)
        return {};
    // The comparison is exact, including upper and lower case, and the first match wins.
    for (const auto& shader : kShaders)
        if (std::strcmp(shader.name, name) == 0)
            return shader.make();
    return {};
}
} // namespace game
