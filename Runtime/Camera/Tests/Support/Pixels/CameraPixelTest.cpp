/*
 * Builds complete test scenes on a real OpenGL ES 2 or 3 device, renders them, and compares the
 * pixels read back. Shader texts written here carry both device kinds, and a wrapping shader
 * builder strips the foreign one before the engine parses them. SetUp brings up the object model,
 * device, back buffer, managers and clear shader in an order later steps depend on, and TearDown
 * takes them apart again. Between the two, a test makes objects with the Make functions, calls
 * RenderFrame, reads an image and passes it to the Expect functions. Reads and checks store their
 * image, so a failing test can write it out.
 */
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/Tests/Support/LayerDrawable.h"
#include "Runtime/Graphics/GraphicsServices.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Graphics/Texture/ImageCoding.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace pixeltest
{
namespace
{
// Holds only the VERTEX section, so a fragment section has to be appended before the text goes to
// Program.
std::string PositionOnlyVertex()
{
    return "#ifdef VERTEX\n"
           "attribute vec4 _glesVertex;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
           "#endif\n";
}

// The colour is pasted in as GLSL source, so it must be a whole vec4 expression such as
// "vec4(1.000000, 0.000000, 0.000000, 1.0)".
std::string ConstantFragment(const std::string& colour)
{
    return "#ifdef FRAGMENT\n"
           "void main() { gl_FragColor = " +
           colour + "; }\n#endif\n";
}

std::string FloatText(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.6f", value);
    return text;
}

// Sub-programs of the other device kind removed.
std::string KeepOwnSubPrograms(std::string text, bool es3)
{
    // The line break after the marker is part of the search text. Without it "!!GLES" would also
    // match the start of "!!GLES3", and an ES3 run would lose both sub-programs. The spelling must
    // stay identical to what Program writes.
    const std::string other = es3 ? "SubProgram \"gles \" { \"!!GLES\n" : "SubProgram \"gles \" { \"!!GLES3\n";
    for (size_t start = text.find(other); start != std::string::npos; start = text.find(other))
    {
        // A sub-program ends at the first quote followed by a space and a brace. GLSL source has
        // no quotes, so a body cannot end the search early. If no end is found, the rest of the
        // text is left as it is.
        const size_t end = text.find("\" }", start + other.size());
        if (end == std::string::npos)
            break;
        // The 3 covers the closing quote, the space and the brace. Each pass removes one whole
        // block, so the text shrinks and the loop ends.
        text.erase(start, end + 3 - start);
    }
    return text;
}

} // namespace

// The same body goes in twice, once under each marker, with its vertex and fragment halves told
// apart by the VERTEX and FRAGMENT defines. KeepOwnSubPrograms relies on this exact spacing and
// quoting, so change the two together.
std::string Program(const std::string& body)
{
    return "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body +
           "\" } SubProgram \"gles \" { \"!!GLES3\n" + body + "\" } }";
}

const ColorRGBAf kBackground(0.2f, 0.3f, 0.4f, 1.0f);
// kBackground in bytes: 0.2 * 255 = 51 and 0.4 * 255 = 102, but 0.3 * 255 = 76.5, which a device
// may store as 76 or 77. Comparisons therefore need a tolerance of at least 1.
const Rgb kBackgroundBytes{51, 76, 102};

// A quaternion takes half the angle, hence 360 rather than 180 in the conversion to radians. 90
// degrees gives half = 0.785 and the quaternion (0.707, 0, 0, 0.707).
Quaternionf AboutX(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half));
}

// Half angle as in AboutX, with the sine in y: 180 degrees gives about (0, 1, 0, 0), a camera
// turned to look the opposite way.
Quaternionf AboutY(float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half));
}

const uint8_t kSkyboxFaceColors[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

namespace
{
// The cull argument is pasted in as the ShaderLab Cull mode. The output is the plain _Color with
// no lighting term, so an expected pixel is the material colour itself.
std::string UnlitShaderTextCulling(const char* name, const char* cull)
{
    const std::string body = PositionOnlyVertex() + "#ifdef FRAGMENT\n"
                                                    "uniform lowp vec4 _Color;\n"
                                                    "void main() { gl_FragColor = _Color; }\n"
                                                    "#endif\n";
    return std::string("Shader \"") + name +
           "\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) } SubShader { Pass { Tags { "
           "\"LightMode\"=\"Always\" } Cull " +
           cull + " " + Program(body) + " } } }";
}
} // namespace

// With culling off, both sides of a triangle are drawn, so neither its winding nor the side the
// camera looks from affects the result.
std::string UnlitShaderText()
{
    return UnlitShaderTextCulling("Test/Unlit", "Off");
}

// Draws front faces only, so a mesh seen from behind or with its winding flipped leaves the
// background showing.
std::string UnlitCulledShaderText()
{
    return UnlitShaderTextCulling("Test/UnlitCulled", "Back");
}

// Lights with 2 * ambient + light colour * max(0, N . L), all taken from material properties and
// the ambient uniform, not from scene lights. _TestLightDir points towards the light and is not
// normalised, so it must be set at unit length. For example, ambient 0.1, light colour 0.5 and N .
// L = 0.6 give 0.2 + 0.3 = 0.5 times the albedo.
std::string LitAlwaysShaderText()
{
    const std::string body =
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "attribute vec3 _glesNormal;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "uniform highp mat4 _Object2World;\n"
        "varying mediump vec3 xlv_NORMAL;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_NORMAL = (_Object2World * "
        "vec4(_glesNormal, 0.0)).xyz; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform lowp vec4 _Color;\n"
        "uniform mediump vec4 _TestLightDir;\n"
        "uniform lowp vec4 _TestLightColor;\n"
        "uniform lowp vec4 glstate_lightmodel_ambient;\n"
        "varying mediump vec3 xlv_NORMAL;\n"
        "void main() { mediump vec3 n = normalize(xlv_NORMAL); lowp vec3 light = 2.0 * "
        "glstate_lightmodel_ambient.rgb + _TestLightColor.rgb * max(0.0, dot(n, _TestLightDir.xyz)); gl_FragColor = "
        "vec4(_Color.rgb * light, 1.0); }\n"
        "#endif\n";
    // The light colour defaults to black, so a material that sets no light shows the ambient part
    // alone.
    return "Shader \"Test/LitAlways\" { Properties { _Color (\"Albedo\", Color) = (1,1,1,1) _TestLightDir (\"Light "
           "direction\", Vector) = (0,0,1,0) _TestLightColor (\"Light colour\", Color) = (0,0,0,0) } SubShader { Pass { "
           "Tags { \"LightMode\"=\"Always\" } " +
           Program(body) + " } } }";
}

namespace
{
// The clip position is passed on undivided, and the fragment programs divide by w for each pixel.
// Dividing in the vertex program would make the interpolated coordinate wrong on surfaces seen at
// an angle. Fragment programs appended to this must declare the varyings with the same names and
// types.
const char* const kNormalVertex = "#ifdef VERTEX\n"
                                  "attribute vec4 _glesVertex;\n"
                                  "attribute vec3 _glesNormal;\n"
                                  "uniform highp mat4 glstate_matrix_mvp;\n"
                                  "uniform highp mat4 _Object2World;\n"
                                  "varying mediump vec3 xlv_NORMAL;\n"
                                  "varying highp vec4 xlv_SCREEN;\n"
                                  "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_SCREEN = "
                                  "gl_Position; xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz; }\n"
                                  "#endif\n";
} // namespace

// "Test/PrePassDiffuse": the base pass writes the world normal; the final pass lights the albedo with
// the light buffer plus the ambient harmonics, as "Test/ForwardDiffuse" does with its own lights.
std::string PrePassDiffuseShaderText()
{
    // Maps components from -1..1 to the 0..1 a colour target can hold: a normal of (0, 0, -1) is
    // stored as (0.5, 0.5, 0). The lighting shader undoes this with * 2 - 1, so both ends have to
    // change together.
    const std::string base = std::string(kNormalVertex) +
                             "#ifdef FRAGMENT\n"
                             "varying mediump vec3 xlv_NORMAL;\n"
                             "void main() { gl_FragColor = vec4(normalize(xlv_NORMAL) * 0.5 + 0.5, 1.0); }\n"
                             "#endif\n";
    // The buffer holds exp2(-light), so the light comes back as -log2: a stored 0.25 means light
    // 2, and a stored 1 means none. The floor of 1/1024 keeps log2 away from zero and caps the
    // recovered light at 10.
    const std::string final = std::string(kNormalVertex) +
                              "#ifdef FRAGMENT\n"
                              "uniform lowp vec4 _Color;\n"
                              "uniform sampler2D _LightBuffer;\n"
                              "uniform mediump vec4 kavra_SHAr;\n"
                              "uniform mediump vec4 kavra_SHAg;\n"
                              "uniform mediump vec4 kavra_SHAb;\n"
                              "varying mediump vec3 xlv_NORMAL;\n"
                              "varying highp vec4 xlv_SCREEN;\n"
                              "void main() { highp vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5; mediump vec3 "
                              "light = -log2(max(texture2D(_LightBuffer, uv).rgb, vec3(1.0 / 1024.0))); mediump vec4 n "
                              "= vec4(normalize(xlv_NORMAL), 1.0); mediump vec3 sh = vec3(dot(kavra_SHAr, n), "
                              "dot(kavra_SHAg, n), dot(kavra_SHAb, n)); gl_FragColor = vec4(_Color.rgb * (light + sh), "
                              "1.0); }\n"
                              "#endif\n";
    return "Shader \"Test/PrePassDiffuse\" { Properties { _Color (\"Albedo\", Color) = (1,1,1,1) } SubShader { "
           "Pass { Tags { \"LightMode\"=\"PrePassBase\" } " +
           Program(base) + " } Pass { Tags { \"LightMode\"=\"PrePassFinal\" } " + Program(final) + " } } }";
}

// The lighting shader of the tests. Quads (directional lights here) add N . L of the stored normal;
// light shapes (point lights) rebuild the surface position from the camera depth texture along the ray
// through the shape's corner and add N . L with the falloff of "Test/ForwardDiffuse". The light colour
// comes doubled and is halved; the light is multiplied into the buffer as exp2(-light).
std::string PrePassLightingShaderText()
{
    // _LightAsQuad selects the ray source, 1 for the texture coordinate and 0 for the view-space
    // vertex, and also the lighting branch. For shapes, the ray is scaled until its depth equals
    // the eye depth: a ray with z = -2 and eye depth 6 is multiplied by 3, giving view z = -6.
    // That z is negated before _CameraToWorld, which is fed a positive forward distance here.
    // _LightDir points the way the light travels, hence its minus sign.
    const std::string body =
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "attribute vec4 _glesMultiTexCoord0;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "uniform highp mat4 glstate_matrix_modelview0;\n"
        "uniform highp float _LightAsQuad;\n"
        "varying highp vec4 xlv_SCREEN;\n"
        "varying highp vec3 xlv_RAY;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_SCREEN = gl_Position; xlv_RAY = "
        "mix((glstate_matrix_modelview0 * _glesVertex).xyz, _glesMultiTexCoord0.xyz, _LightAsQuad); }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform sampler2D _CameraNormalsTexture;\n"
        "uniform highp sampler2D _CameraDepthTexture;\n"
        "uniform highp vec4 _LightDir;\n"
        "uniform highp vec4 _LightPos;\n"
        "uniform mediump vec4 _LightColor;\n"
        "uniform highp float _LightAsQuad;\n"
        "uniform highp vec4 _ZBufferParams;\n"
        "uniform highp mat4 _CameraToWorld;\n"
        "varying highp vec4 xlv_SCREEN;\n"
        "varying highp vec3 xlv_RAY;\n"
        "void main() { highp vec2 uv = xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5; mediump vec3 n = "
        "normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0); mediump float light; "
        "if (_LightAsQuad > 0.5) { light = max(0.0, dot(n, -_LightDir.xyz)); } else { "
        "highp float d = texture2D(_CameraDepthTexture, uv).r; highp float eye = 1.0 / (_ZBufferParams.z * d + "
        "_ZBufferParams.w); highp vec3 view = xlv_RAY * (eye / -xlv_RAY.z); highp vec3 world = (_CameraToWorld * "
        "vec4(view.xy, -view.z, 1.0)).xyz; highp vec3 toLight = _LightPos.xyz - world; highp float t = "
        "dot(toLight, toLight) * _LightPos.w; light = max(0.0, dot(n, normalize(toLight))) * max(0.0, 1.0 - t) / "
        "(1.0 + 25.0 * t); }\n"
        "gl_FragColor = vec4(exp2(-_LightColor.rgb * 0.5 * light), 1.0); }\n"
        "#endif\n";
    // DstColor Zero multiplies the output into the buffer, which adds the exponents. Lights of 1
    // and 2 write 0.5 and 0.25, the product is 0.125, and -log2 gives 3. This needs a buffer that
    // starts at white, since a black one would stay black whatever is drawn.
    return "Shader \"Hidden/Internal-PrePassLighting\" { SubShader { Pass { Blend DstColor Zero ZWrite Off " +
           Program(body) + " } } }";
}

// The base pass writes the ambient harmonics plus one light, and the additive pass puts one more
// light on top for each time it is drawn. Both use the same vertex program, so their depths agree
// and the second pass is not rejected by the default depth test.
std::string ForwardDiffuseShaderText()
{
    const std::string vertex =
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "attribute vec3 _glesNormal;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "uniform highp mat4 _Object2World;\n"
        "varying mediump vec3 xlv_NORMAL;\n"
        "varying highp vec3 xlv_WORLD;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_NORMAL = (_Object2World * "
        "vec4(_glesNormal, 0.0)).xyz; xlv_WORLD = (_Object2World * _glesVertex).xyz; }\n"
        "#endif\n";
    // _WorldSpaceLightPos0.xyz is used directly as a unit direction with no attenuation, so this
    // pass suits a directional light. The harmonics are a linear term in the normal plus a
    // constant in w: kavra_SHAr = (0, 0, 0, 0.2) adds 0.2 red whichever way the surface faces.
    const std::string base =
        vertex +
        "#ifdef FRAGMENT\n"
        "uniform lowp vec4 _Color;\n"
        "uniform mediump vec4 _WorldSpaceLightPos0;\n"
        "uniform lowp vec4 _LightColor0;\n"
        "uniform mediump vec4 kavra_SHAr;\n"
        "uniform mediump vec4 kavra_SHAg;\n"
        "uniform mediump vec4 kavra_SHAb;\n"
        "varying mediump vec3 xlv_NORMAL;\n"
        "varying highp vec3 xlv_WORLD;\n"
        "void main() { mediump vec4 n = vec4(normalize(xlv_NORMAL), 1.0); mediump vec3 sh = vec3(dot(kavra_SHAr, n), "
        "dot(kavra_SHAg, n), dot(kavra_SHAb, n)); lowp vec3 light = sh + _LightColor0.rgb * max(0.0, dot(n.xyz, "
        "_WorldSpaceLightPos0.xyz)); gl_FragColor = vec4(_Color.rgb * light, 1.0); }\n"
        "#endif\n";
    // The additive light: its direction from the light position (w 1) or direction (w 0), attenuated by
    // the squared light-space distance of _LightMatrix0 through the attenuation curve 1 / (1 + 25 t).
    const std::string add =
        vertex +
        "#ifdef FRAGMENT\n"
        "uniform lowp vec4 _Color;\n"
        "uniform highp vec4 _WorldSpaceLightPos0;\n"
        "uniform lowp vec4 _LightColor0;\n"
        "uniform highp mat4 _LightMatrix0;\n"
        "varying mediump vec3 xlv_NORMAL;\n"
        "varying highp vec3 xlv_WORLD;\n"
        "void main() { mediump vec3 n = normalize(xlv_NORMAL); highp vec3 toLight = _WorldSpaceLightPos0.xyz - "
        "xlv_WORLD * _WorldSpaceLightPos0.w; highp vec3 lc = (_LightMatrix0 * vec4(xlv_WORLD, 1.0)).xyz; highp "
        "float t = dot(lc, lc); lowp float atten = _WorldSpaceLightPos0.w > 0.5 ? max(0.0, 1.0 - t) / (1.0 + 25.0 * "
        "t) : 1.0; gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * max(0.0, dot(n, normalize(toLight))) * atten, "
        "1.0); }\n"
        "#endif\n";
    // One One adds the light to what the base pass left, and ZWrite Off leaves the base pass's
    // depth alone. On the attenuation curve, t = 0.04 gives 0.96 / 2 = 0.48, and from t = 1
    // outwards the light is zero.
    return "Shader \"Test/ForwardDiffuse\" { Properties { _Color (\"Albedo\", Color) = (1,1,1,1) } SubShader { "
           "Pass { Tags { \"LightMode\"=\"ForwardBase\" } " +
           Program(base) + " } Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Blend One One ZWrite Off " + Program(add) +
           " } } }";
}

// Lighting is worked out per vertex in view space, with the position of light 0 normalised and
// used as a direction, so distance has no effect. The fragment program only interpolates it. On
// MakeCube, whose four corners per face share one normal, this gives a single flat colour per
// face.
std::string VertexLitShaderText()
{
    const std::string body =
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "attribute vec3 _glesNormal;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "uniform highp mat4 glstate_matrix_modelview0;\n"
        "uniform lowp vec4 glstate_lightmodel_ambient;\n"
        "uniform mediump vec4 glstate_light0_position;\n"
        "uniform lowp vec4 glstate_light0_diffuse;\n"
        "varying lowp vec3 xlv_LIGHT;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; mediump vec3 n = "
        "normalize((glstate_matrix_modelview0 * vec4(_glesNormal, 0.0)).xyz); xlv_LIGHT = 2.0 * "
        "glstate_lightmodel_ambient.rgb + glstate_light0_diffuse.rgb * max(0.0, dot(n, "
        "normalize(glstate_light0_position.xyz))); }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform lowp vec4 _Color;\n"
        "varying lowp vec3 xlv_LIGHT;\n"
        "void main() { gl_FragColor = vec4(_Color.rgb * xlv_LIGHT, 1.0); }\n"
        "#endif\n";
    return "Shader \"Test/VertexLit\" { Properties { _Color (\"Albedo\", Color) = (1,1,1,1) } SubShader { Pass { "
           "Tags { \"LightMode\"=\"Vertex\" } " +
           Program(body) + " } } }";
}

// Writes one pass per row of kSkyboxFaceColors, so the pass index selects the face colour. Cull
// Off keeps the faces visible from inside the box, and ZWrite Off stops the sky from hiding
// geometry drawn after it.
std::string Skybox6ShaderText()
{
    std::string text = "Shader \"Test/Skybox6\" { SubShader { Tags { \"Queue\"=\"Background\" } ";
    for (const auto& colour : kSkyboxFaceColors)
    {
        const std::string value = "vec4(" + FloatText(colour[0] / 255.0f) + ", " + FloatText(colour[1] / 255.0f) +
                                  ", " + FloatText(colour[2] / 255.0f) + ", 1.0)";
        text += "Pass { ZWrite Off Cull Off " + Program(PositionOnlyVertex() + ConstantFragment(value)) + " } ";
    }
    return text + "} }";
}

// The colour comes from the vertices and not from a material property, so whoever draws with this
// must supply a colour per vertex.
std::string VertexColorBody()
{
    return "#ifdef VERTEX\n"
           "attribute vec4 _glesVertex;\n"
           "attribute vec4 _glesColor;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "varying lowp vec4 xlv_COLOR;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "varying lowp vec4 xlv_COLOR;\n"
           "void main() { gl_FragColor = xlv_COLOR; }\n"
           "#endif\n";
}

// The pass index is a set of bits: bit 0 turns colour writes on and bit 1 depth writes. Pass 3
// writes both, pass 2 only depth and pass 0 neither. Bit 2 changes no state here, so passes 4 to 7
// repeat 0 to 3. ZTest Always lets the clear overwrite pixels whatever depth they already hold.
// SetUp checks for the count of 8.
std::string ClearShaderText()
{
    const std::string body = VertexColorBody();
    std::string text = "Shader \"Hidden/Internal-Clear\" { SubShader { ";
    for (int pass = 0; pass < 8; ++pass)
    {
        text += "Pass { ZTest Always Cull Off ";
        text += (pass & 2) != 0 ? "ZWrite On " : "ZWrite Off ";
        text += (pass & 1) != 0 ? "ColorMask RGBA " : "ColorMask 0 ";
        text += Program(body) + " } ";
    }
    return text + "} Fallback Off }";
}

// The maps keep instance IDs by resource name, and the object is looked up at the time of the
// request. Textures and shaders have separate maps, so one name can serve both classes. An
// unregistered name or a different class gives null.
Object* BuiltinShaderResources::GetBuiltinResource(int classID, const char* name)
{
    if (classID == ClassID::Texture2D)
    {
        const auto texture = textures.find(name);
        return texture != textures.end() ? Object::LookupInstanceID(texture->second) : nullptr;
    }
    const auto found = shaders.find(name);
    return classID == ClassID::Shader && found != shaders.end() ? Object::LookupInstanceID(found->second) : nullptr;
}

// Strips the other kind's sub-programs and hands the rest to the engine's own builder, so tests
// still go through the real parser. The text is copied by its length and need not be terminated,
// and the shortened size must be passed on in place of the original length.
Surfex::RuntimeShader* OwnKindShaderBuilder::ParseAndBuildShader(const char* text, size_t length,
                                                                 Surfex::ShaderReferenceIDs& dependencies, bool baked,
                                                                 int rendererKind, Shader* shader,
                                                                 ShaderErrors& errors)
{
    const std::string own = KeepOwnSubPrograms(std::string(text, length), m_ES3);
    return Surfex::GetRuntimeShaderBuilder().ParseAndBuildShader(own.c_str(), own.size(), dependencies, baked,
                                                                 rendererKind, shader, errors);
}

// The order matters throughout: classes are registered before managers are created, the device
// exists before anything that draws, and the shader system is ready before the first shader is
// made. A failed ASSERT returns at once and leaves m_Started unset. TearDown still runs after
// that.
void CameraPixelTest::SetUp()
{
    GLTest::SetUp();
    const bool es2 = IsES2();
    objectmodeltest::StartObjectModel();
    ResetComponentRequirementTable();
    // The shell reports the size of the test surface, which the back buffer records, the viewport
    // and the window rect below also use.
    screen.screenWidth = EglTestContext::kWidth;
    screen.screenHeight = EglTestContext::kHeight;
    SetShellServices(&screen);
    RegisterAllClasses();
    RegisterGraphicsClasses();
    RegisterShaderClasses();
    RegisterCameraClasses();
    // The quality levels the forward loop reads its pixel light count from (scenes that set one).
    RegisterClassCallbacksOf<QualitySettings>();
    // The player settings whose GPU-skinning switch skinned scenes turn on.
    RegisterClassCallbacksOf<PlayerSettings>();
    // Has to come before the register callbacks run, or a fixture's own classes would miss that
    // step.
    RegisterMoreClasses();
    RunClassRegisterCallbacks();
    Texture::ResetProcessState();
    InstallGraphicsServices();

    // Chosen before the device is created below, with the same es2 flag that picks the device
    // kind.
    shell.api = es2 ? 2 : 3;
    {
        // Captures what device creation logs. The inner scope ends the capture at once, so later
        // messages are not swallowed.
        ScopedLogCapture quiet;
        device = static_cast<GfxDeviceGLES20*>(es2 ? CreateGfxDeviceGLES20() : CreateGfxDeviceGLES30());
    }
    // When this fails, TearDown finds device null and skips its whole engine shutdown block.
    ASSERT_NE(device, nullptr);
    SetGfxDevice(device);
    const GLuint layer = EglTestContext::Get().GetLayerFramebuffer();
    if (es2)
    {
        // Records without storage: the back buffer is the layer's framebuffer registered for them, and any
        // other framebuffer built from these records would be incomplete.
        backColor = CreateColorSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight, true,
                                            1, true);
        backDepth = CreateDepthSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight, true,
                                            1, true);
        RegisterSurfaceFramebufferGLES2(static_cast<RenderSurfaceGLES2*>(backColor),
                                        static_cast<RenderSurfaceGLES2*>(backDepth), layer);
        SetBackbufferSurfacesGLES2(static_cast<RenderSurfaceGLES2*>(backColor),
                                   static_cast<RenderSurfaceGLES2*>(backDepth));
    }
    else
    {
        // Unlike the ES2 records, these wrap the renderbuffers already attached to the layer's
        // framebuffer, so the device draws into the surface the test reads back.
        backColor = CreateColorSurfaceGLES30(nullptr, 0, LayerRenderbuffer(GL_COLOR_ATTACHMENT0),
                                             EglTestContext::kWidth, EglTestContext::kHeight, true, 1, true);
        backDepth = CreateDepthSurfaceGLES30(nullptr, 0, LayerRenderbuffer(GL_DEPTH_ATTACHMENT),
                                             EglTestContext::kWidth, EglTestContext::kHeight, true, 1, true);
        RegisterSurfaceFramebufferGLES30(backColor, backDepth, layer);
        SetBackbufferSurfacesGLES30(backColor, backDepth);
    }
    GfxRect whole;
    whole.width = EglTestContext::kWidth;
    whole.height = EglTestContext::kHeight;
    device->SetViewport(whole);
    device->BeforeDrawCall(false);

    // The message table must exist before the initialise callbacks, because classes register their
    // handlers from there. InitializeMessageHandlers follows once those registrations are in.
    GameObject::CreateMessageHandlerTable();
    InitializeManagerContext();
    RunClassInitializeCallbacks();
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
    Surfex::InitializeShaderSystem();
    // Set after the shader system has started and before the first MakeShader. The system is given
    // a raw pointer, so m_Builder must stay alive until TearDown resets it. The flag is true for
    // ES3 and decides which sub-programs survive.
    m_Builder = std::make_unique<OwnKindShaderBuilder>(!es2);
    Surfex::SetShaderBuilder(m_Builder.get());
    ASSERT_NE(GetRenderManager(), nullptr);
    ASSERT_NE(GetRendererScenePtr(), nullptr);
    GetRenderManager()->SetWindowRect(Rectf{0, 0, float(EglTestContext::kWidth), float(EglTestContext::kHeight)});

    m_Settings = static_cast<RenderSettings*>(
        Object::CreateByClassID(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
    m_Settings->Reset();
    SetManagerPtrInContext(ManagerContext::kRenderSettings, m_Settings);

    // The built-in clear shader that viewport clears draw with, found as the player finds it.
    Shader* clear = MakeShader(ClearShaderText());
    ASSERT_NE(clear, nullptr);
    ASSERT_EQ(clear->GetActiveSubShaderPassCount(), 8);
    // The key is the resource file name, not the "Hidden/Internal-Clear" name inside the shader
    // text. The entry is in place before the resources are installed, and the GetClearShader check
    // below confirms that the lookup finds it.
    m_Resources.shaders["Internal-Clear.shader"] = clear->GetInstanceID();
    SetLoadingServices(&m_Resources);
    ASSERT_NE(GetClearShader(), nullptr);
    // Set last, so it is true only if none of the assertions above returned early.
    m_Started = true;
}

// Shuts down in dependency order: first the objects, then the shader system, then the back buffer
// surfaces, and the device last.
void CameraPixelTest::TearDown()
{
    // Only for failed tests that read or checked an image. The file is named after the test alone,
    // so a test of the same name in another suite overwrites it.
    if (HasFailure() && !m_LastImage.rgba.empty())
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string path = GetCachesRoot() + "/" + info->name() + ".png";
        ImageReference image(m_LastImage.width, m_LastImage.height, m_LastImage.width * 4, kTexFormatRGBA32,
                             m_LastImage.rgba.data());
        if (SaveImageAsPNG(image, path.c_str()))
            std::printf("frame written to %s\n", path.c_str());
    }
    if (device != nullptr)
    {
        // The builder is detached first. The objects are then destroyed while the device and the
        // shader system are still installed, so whatever they release can still reach them.
        Surfex::SetShaderBuilder(nullptr);
        objectmodeltest::StopObjectModel();
        CleanupMore();
        SetLoadingServices(nullptr);
        Kavra::Material::CleanupClass();
        Surfex::CleanupShaderSystem();
        SetGfxDevice(nullptr);
        if (IsES2())
        {
            // Each device kind has its own surface type and its own destroy call, matching the
            // branch taken in SetUp. Both run while the device object still exists.
            DestroySurfaceRecordGLES2(static_cast<RenderSurfaceGLES2*>(backColor));
            DestroySurfaceRecordGLES2(static_cast<RenderSurfaceGLES2*>(backDepth));
        }
        else
        {
            DestroySurfaceGLES30(backColor);
            DestroySurfaceGLES30(backDepth);
        }
        delete device;
        device = nullptr;
        UninstallGraphicsServices();
        Texture::ResetProcessState();
        ResetGraphicsCaps();
        ResetComponentRequirementTable();
        SetShellServices(nullptr);
        // The GL context comes from EglTestContext and not from the device deleted above, so the
        // layer's framebuffer is bound again for whatever uses the context next.
        glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    }
    GLTest::TearDown();
}

// The capture starts after the object is created, so it sees only what parsing the text logs, and
// a single message, even a warning, fails the test. These are EXPECT checks, so the shader is
// returned even when broken, and the test goes on with it.
Shader* CameraPixelTest::MakeShader(const std::string& text)
{
    auto* shader = static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    ScopedLogCapture log;
    shader->SetScript(EngineString(text.c_str()));
    EXPECT_EQ(log.Count(), 0u) << log.All();
    EXPECT_TRUE(shader->IsSupported()) << shader->GetName();
    return shader;
}

Kavra::Material* CameraPixelTest::MakeMaterial(Shader* shader, const ColorRGBAf& color)
{
    Kavra::Material* material = Kavra::Material::CreateMaterial(shader, 0);
    // Shaders such as Skybox6 and the clear shader declare no _Color, and for those the colour
    // argument is ignored. The null check lets a failed creation reach the caller as null.
    if (material != nullptr && material->HasProperty(ShaderPropertyName::Init("_Color")))
        material->SetColor(ShaderPropertyName::Init("_Color"), color);
    return material;
}

// Activation comes last on purpose: it is what registers the camera for rendering, so the
// transform and camera settings are already complete by then.
Camera& CameraPixelTest::MakeCamera(const char* name, const Vector3f& position, const Quaternionf& rotation,
                                    const ColorRGBAf& background, uint32_t clearFlags)
{
    GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "Camera", nullptr);
    gameObject->GetTransform().SetLocalPosition(position);
    gameObject->GetTransform().SetLocalRotation(rotation);
    auto* camera = static_cast<Camera*>(gameObject->FindComponentExactClass(ClassID::Camera));
    camera->SetFov(60.0f);
    camera->SetNear(0.3f);
    camera->SetFar(1000.0f);
    camera->SetRenderingPath(1);
    camera->SetClearFlags(clearFlags);
    camera->SetBackgroundColor(background);
    gameObject->Activate();
    return *camera;
}

// Builds 24 vertices and 36 indices. Corners are not shared between faces, so each vertex can
// carry its own face's normal and the shading stays flat.
Mesh& CameraPixelTest::MakeCube(float side)
{
    const float h = side * 0.5f;
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const Vector3f us[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
    std::vector<Vector3f> positions, vertexNormals;
    std::vector<uint32_t> indices;
    for (int f = 0; f < 6; ++f)
    {
        const Vector3f& n = normals[f];
        const Vector3f& u = us[f];
        // v = n x u completes the frame of the face. For the +x face, n = (1, 0, 0) and u = (0, 0,
        // -1) give v = (0, 1, 0). Because u x v equals n, the corner order below winds the same
        // way on all six faces, which a culling shader depends on.
        const Vector3f v(n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x);
        // Indices count from the face's own first vertex: face 2 starts at 8 and adds 8, 9, 10, 8,
        // 10, 11.
        const uint32_t base = uint32_t(positions.size());
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& s : signs)
        {
            // Starting from the face centre n, the signs step to a corner and h scales the result.
            // With side 2 (h = 1), the first corner of the +x face is (1, -1, 1).
            positions.push_back(Vector3f((n.x + s[0] * u.x + s[1] * v.x) * h, (n.y + s[0] * u.y + s[1] * v.y) * h,
                                         (n.z + s[0] * u.z + s[1] * v.z) * h));
            vertexNormals.push_back(n);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(base + i);
    }
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(vertexNormals.data(), vertexNormals.size());
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    // Must follow SetVertices, since the bounds are derived from the positions.
    mesh->RecalculateBounds();
    return *mesh;
}

// Lies in the plane z = 0 and faces -z, towards an unrotated camera placed at negative z and
// looking along +z. Side 2 spans -1 to 1 in x and y.
Mesh& CameraPixelTest::MakeQuad(float side)
{
    const float h = side * 0.5f;
    const Vector3f positions[4] = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
    const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    // This order makes the cross product of the triangle edges point along -z, the stored normal,
    // the same winding rule MakeCube follows. Swapping two indices would make
    // UnlitCulledShaderText hide the quad from its front.
    const uint32_t indices[6] = {0, 2, 1, 0, 3, 2};
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetTriangles(indices, 6, 0);
    mesh->RecalculateBounds();
    return *mesh;
}

// Makes later built-in texture requests for this name resolve to the given texture. Registering a
// name again replaces the earlier entry.
void CameraPixelTest::AnswerBuiltinTexture(const char* name, Texture2D& texture)
{
    m_Resources.textures[name] = texture.GetInstanceID();
}

// Same replacement rule as for textures. Using "Internal-Clear.shader" here would replace the
// entry SetUp made for the clear shader.
void CameraPixelTest::AnswerBuiltinShader(const char* name, Shader& shader)
{
    m_Resources.shaders[name] = shader.GetInstanceID();
}

// The mesh and the material are attached by instance ID before Activate, so the renderer becomes
// active with its final state. A null material still leaves one slot, holding ID 0.
TestMeshRenderer& CameraPixelTest::MakeMeshObject(const char* name, Mesh& mesh, Kavra::Material* material,
                                                  const Vector3f& position, const Quaternionf& rotation)
{
    GameObject* gameObject =
        CreateGameObjectWithHideFlags(name, false, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    gameObject->GetTransform().SetLocalPosition(position);
    gameObject->GetTransform().SetLocalRotation(rotation);
    static_cast<MeshFilter*>(gameObject->FindComponentExactClass(ClassID::MeshFilter))
        ->SetSharedMesh(mesh.GetInstanceID());
    auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentExactClass(ClassID::MeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(material != nullptr ? material->GetInstanceID() : 0, 0);
    gameObject->Activate();
    return *renderer;
}

// Renderers are updated before any camera renders, so moved objects are drawn where they now are.
// Offscreen cameras go before the screen cameras, so a texture they fill can be shown in the same
// frame.
void CameraPixelTest::RenderFrame()
{
    RenderManager& manager = *GetRenderManager();
    device->BeginFrame();
    device->GetFrameStats().ClearCounters();
    manager.UpdateAllRenderers();
    manager.RenderOffscreenCameras();
    manager.RenderCameras();
    // Counters were cleared after BeginFrame and are read before EndFrame, so the number covers
    // exactly the update and the camera renders between them.
    m_LastDrawCalls = device->GetFrameStats().drawCounters[GfxDeviceStats::kDrawCalls];
    device->EndFrame();
}

// Deselects any active render texture first, so that the capture reads the back buffer. The pixels
// start at zero, so a failed capture gives a black image and not leftover data.
Image CameraPixelTest::ReadBackBuffer()
{
    Image image;
    image.width = EglTestContext::kWidth;
    image.height = EglTestContext::kHeight;
    image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(device->CaptureScreenshot(0, 0, image.width, image.height, image.rgba.data()));
    Remember(image);
    return image;
}

// Reads whichever surface is active, so the texture and the wanted face are activated first. For a
// texture that is not a cube, face should stay 0.
Image CameraPixelTest::ReadRenderTexture(RenderTexture& texture, int face)
{
    Image image;
    image.width = texture.GetWidth();
    image.height = texture.GetHeight();
    image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    RenderTexture::SetActive(&texture, 0, face, 0);
    // Wraps the image's own memory, so the readback writes straight into it. Rows are packed at
    // width * 4 bytes: a 64 x 32 texture fills 8192 bytes.
    ImageReference reference(image.width, image.height, image.width * 4, kTexFormatRGBA32, image.rgba.data());
    EXPECT_TRUE(device->ReadbackImage(reference, 0, 0, image.width, image.height, 0, 0));
    // Leaves the back buffer active, so later drawing does not land in the texture just read.
    RenderTexture::SetActive(nullptr);
    Remember(image);
    return image;
}

// Size, formats and dimension are set before Create, which makes the surfaces from them. Textures
// are square because one size serves both sides, as cube faces require. A failed Create is
// reported, but the texture is still returned.
RenderTexture& CameraPixelTest::MakeRenderTexture(int size, bool cube)
{
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetColorFormat(0);
    texture->SetDepthFormat(2);
    if (cube)
        texture->SetDimension(4);
    texture->OnAfterLoad(4);
    EXPECT_TRUE(texture->Create());
    return *texture;
}

// Keeps a full copy that the next read or check overwrites. The frame written after a failure is
// therefore the last image handled, which need not be the one that failed.
void CameraPixelTest::Remember(const Image& image)
{
    m_LastImage = image;
}

// Compares red, green and blue one by one and ignores alpha. The tolerance is inclusive: 51 with
// tolerance 2 accepts 49 to 53.
void CameraPixelTest::ExpectPixel(const Image& image, int x, int y, Rgb expected, int tolerance)
{
    Remember(image);
    // Returns before the pixel is touched, so a coordinate outside the image fails the test
    // without reading beyond the buffer.
    ASSERT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height) << x << ", " << y;
    const uint8_t* p = image.At(x, y);
    EXPECT_TRUE(std::abs(p[0] - expected.r) <= tolerance && std::abs(p[1] - expected.g) <= tolerance &&
                std::abs(p[2] - expected.b) <= tolerance)
        << "at (" << x << ", " << y << "): " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " expected "
        << expected.r << "," << expected.g << "," << expected.b << " +-" << tolerance;
}

namespace
{
// "(x, y): r,g,b" for a failure message (a stream: GCC 12's -O3 warns falsely on chains of string sums).
std::string DescribePixel(int x, int y, const uint8_t* p)
{
    // The int casts print the channels as numbers, because a stream would write a uint8_t as a
    // character.
    std::ostringstream text;
    text << "(" << x << ", " << y << "): " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
    return text.str();
}
} // namespace

// The rect is half-open: x 10 to 20 checks columns 10 to 19. It must lie within the image, as
// coordinates are not checked here, and an empty rect passes. Mismatches are counted and reported
// once, with the first one in row order, so a wrong area does not flood the output with one
// failure per pixel.
void CameraPixelTest::ExpectRegion(const Image& image, const PixelRect& rect, Rgb expected, int tolerance)
{
    Remember(image);
    int wrong = 0;
    std::string first;
    for (int y = rect.y0; y < rect.y1; ++y)
        for (int x = rect.x0; x < rect.x1; ++x)
        {
            const uint8_t* p = image.At(x, y);
            if (std::abs(p[0] - expected.r) > tolerance || std::abs(p[1] - expected.g) > tolerance ||
                std::abs(p[2] - expected.b) > tolerance)
            {
                if (wrong++ == 0)
                    first = DescribePixel(x, y, p);
            }
        }
    EXPECT_EQ(wrong, 0) << "first wrong pixel " << first << " expected " << expected.r << "," << expected.g << ","
                        << expected.b;
}

// Checks the pixels beyond the rect grown by margin on each side, which leaves out edge pixels
// that rounding may colour either way. For x 10 to 20 and margin 2, columns 8 to 21 are skipped.
// The rect may reach past the image, since it is only compared against.
void CameraPixelTest::ExpectOutside(const Image& image, const PixelRect& rect, int margin, Rgb expected,
                                    int tolerance)
{
    Remember(image);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            if (x >= rect.x0 - margin && x < rect.x1 + margin && y >= rect.y0 - margin && y < rect.y1 + margin)
                continue;
            const uint8_t* p = image.At(x, y);
            if (std::abs(p[0] - expected.r) > tolerance || std::abs(p[1] - expected.g) > tolerance ||
                std::abs(p[2] - expected.b) > tolerance)
                if (wrong++ == 0)
                    first = DescribePixel(x, y, p);
        }
    EXPECT_EQ(wrong, 0) << "first wrong pixel " << first;
}

// Finds the bounding box of the pixels that differ from the background and compares its four edges
// with the rect, each within slack. One stray pixel far away widens the box and fails, but holes
// inside the shape go unnoticed, so pair it with ExpectRegion when the fill matters.
void CameraPixelTest::ExpectCoverage(const Image& image, const PixelRect& rect, Rgb background, int tolerance,
                                     int slack)
{
    Remember(image);
    // Starts inside out, so the first differing pixel sets all four edges. If nothing was drawn,
    // x0 stays at the width and x1 at 0, which does not match an ordinary rect.
    int x0 = image.width, y0 = image.height, x1 = 0, y1 = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t* p = image.At(x, y);
            if (std::abs(p[0] - background.r) > tolerance || std::abs(p[1] - background.g) > tolerance ||
                std::abs(p[2] - background.b) > tolerance)
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                // The + 1 makes the upper edges exclusive, as in PixelRect: differing columns 10
                // to 19 give x0 = 10 and x1 = 20.
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
        }
    EXPECT_NEAR(x0, rect.x0, slack);
    EXPECT_NEAR(y0, rect.y0, slack);
    EXPECT_NEAR(x1, rect.x1, slack);
    EXPECT_NEAR(y1, rect.y1, slack);
}

Vector3f CameraPixelTest::ScreenPoint(const Camera& camera, const Vector3f& world)
{
    return camera.WorldToScreenPoint(world);
}

// Takes the screen bounds of the projected points and ignores their depth, so pass all outer
// corners of a shape and keep them in front of the camera. An empty list gives an inverted rect.
PixelRect CameraPixelTest::ProjectedRect(const Camera& camera, const std::vector<Vector3f>& points)
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vector3f& p : points)
    {
        const Vector3f s = camera.WorldToScreenPoint(p);
        x0 = std::min(x0, s.x);
        y0 = std::min(y0, s.y);
        x1 = std::max(x1, s.x);
        y1 = std::max(y1, s.y);
    }
    // Rounding to the nearest edge matches which pixel centres are covered. A left edge at 10.4
    // gives 10, as the centre 10.5 is inside, while 10.6 gives 11. A right edge at 20.4 gives 20,
    // making column 19 the last one.
    return PixelRect{int(std::lround(x0)), int(std::lround(y0)), int(std::lround(x1)), int(std::lround(y1))};
}
} // namespace pixeltest
