/*
 * Writes the bundle's shaders as source text and turns them into shader assets. MakeGameShaders
 * walks the name list, gets each text from GameShaderSource and records the shader in out twice:
 * as an object and under its name. FindGameShader reads the by-name list, so the shaders must be
 * made before the track's materials look theirs up.
 */
#include "Tools/GameData/GameShaders.h"

#include "Game/GameTexts.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/EngineSetup/EngineSetup.h"

namespace gamebundle
{
namespace
{
// A program of both stages for OpenGL ES 2 and 3: the object's vertices, the fragment's colour.
std::string ColourProgram(const std::string& fragmentColour, const std::string& uniforms)
{
    // One text serves both stages: the VERTEX and FRAGMENT switches select a half, and the
    // uniforms go into the fragment half alone.
    const std::string body = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n" +
                             uniforms + "void main() { gl_FragColor = " + fragmentColour + "; }\n#endif\n";
    return "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body + "\" } SubProgram \"gles3 \" { \"!!GLES3\n" +
           body + "\" } }";
}

std::string SkyboxSource()
{
    std::string passes;
    // The order of the colours assigns them to the faces: four equal ones, then a deeper blue,
    // then a dull green. With depth writes off, the box cannot hide what is drawn after it.
    for (const char* colour : {"vec4(0.55, 0.72, 0.9, 1.0)", "vec4(0.55, 0.72, 0.9, 1.0)", "vec4(0.55, 0.72, 0.9, 1.0)",
                               "vec4(0.55, 0.72, 0.9, 1.0)", "vec4(0.33, 0.52, 0.84, 1.0)", "vec4(0.36, 0.4, 0.32, 1.0)"})
        passes += std::string(" Pass { ZWrite Off Cull Off ") + ColourProgram(colour, "") + " }";
    return std::string("Shader \"") + kSkyboxShaderName + "\" { SubShader { Tags { \"Queue\"=\"Background\" }" +
           passes + " } Fallback Off }";
}
} // namespace

const char* TrackSurfaceShaderName()
{
    // An index into the same array that GameShaderNames copies whole, so this name is among the
    // shaders made.
    return game::texts::kSceneShaderNames[1];
}

const std::vector<std::string>& GameShaderNames()
{
    namespace texts = game::texts;
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const std::vector<std::string> s_Names = []
    {
        std::vector<std::string> names = {texts::kBodyShaderHigh, texts::kBodyShaderLow, texts::kRimBlurShader,
                                          texts::kPlainFinishShaderName};
        for (const char* name : texts::kSceneShaderNames)
            names.emplace_back(name);
        names.emplace_back(kSkyboxShaderName);
        return names;
    }();
    return s_Names;
}

std::string GameShaderSource(const std::string& name)
{
    if (name == kSkyboxShaderName)
        return SkyboxSource();
    // The name goes between quotes as it stands, so it must hold no quote itself. The _Color
    // property and the uniform below must keep the same spelling, or the material's colour would
    // not reach the program.
    return "Shader \"" + name +
           "\" { Properties { _Color (\"Main\", Color) = (1,1,1,1) _MainTex (\"Main\", 2D) = \"white\" {} "
           "_BlurTex (\"Blur\", 2D) = \"white\" {} _EnvMap (\"Environment\", 2D) = \"white\" {} _Cube "
           "(\"Reflection\", Cube) = \"\" {} _Shininess (\"Shininess\", Float) = 0.5 _ReflectAmount "
           "(\"Reflect\", Float) = 0.5 _BlurAmount (\"Blur amount\", Float) = 0 _BrakeLevel (\"Brake\", "
           "Float) = 0 } SubShader { Pass { " +
           ColourProgram("_Color", "uniform lowp vec4 _Color;\n") + " } } Fallback Off }";
}

void MakeGameShaders(GameTrackObjects& out)
{
    for (const std::string& name : GameShaderNames())
    {
        auto* shader = static_cast<Shader*>(enginesetup::MakeInstance(ClassID::Shader, name.c_str()));
        shader->SetName(name.c_str());
        shader->TextAsset::SetScript(EngineString(GameShaderSource(name).c_str()), true);
        out.objects.push_back(shader);
        out.shaders.emplace_back(name, shader);
    }
}

Shader* FindGameShader(const GameTrackObjects& out, const std::string& name)
{
    // The first match wins; null means that MakeGameShaders has not put this name into out.
    for (const auto& [made, shader] : out.shaders)
        if (made == name)
            return static_cast<Shader*>(shader);
    return nullptr;
}
} // namespace gamebundle
