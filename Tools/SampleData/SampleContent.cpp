// What the sample data folder holds. Content that needs classes not in the build yet lands here, each in
// its own place:
//   - a global manager's content (the resource manager's entry): FillGlobalManager, keyed by class ID; a
//     manager whose class is registered is written already, with its defaults, until it gets a case there;
//   - shared assets: script assets (kScriptClassNames of the sample image) and text assets
//     (kSharedAssets), listed by the preload data at path ID 1 of their level's file;
//   - script behaviours on the scene's game objects: kLevel0Scripts, keyed by the node's name, with their
//     fields filled by FillCarSetup and FillRaceDirector;
//   - 2D bodies and colliders on the scene's game objects: kLevel0Bodies;
//   - "Resources" assets: the resource manager's entries (kResourcePath), kept with the shared objects;
//   - built-in resources: a row of the engine's built-in table is written as soon as its class is
//     registered and MakeBuiltinResource can make it (the built-in scripts, the error and clear shaders,
//     the default font "Arial.ttf" over DejaVu Sans with its material, texture and "Font.shader", the GUI
//     texts' fallback material "Font.mat", the GUI texture, blit, clip and clip-text shaders, and the
//     default skin's textures "GameSkin/…", bordered images drawn here).

#include "Tools/SampleData/SampleContent.h"

#include "Platform/AudioKit/AudioKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/Loading/PreloadData.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Serialization/EngineValueConversions.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"
#include "Runtime/Shaders/Procedural/SubstanceArchive.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/UI/CanvasShaders.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/IMGUI/GUITextureShader.h"
#include "Platform/ProceduralKit/SamplePackages.h"
#include "Managed/KavraEngine/GUI/BuiltinSkin.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/SampleData/Scripts/SampleScripts.h"

namespace sampledata
{
namespace
{
// The levels of the build settings: level 0 is stored in "mainData", level 1 in "level0".
const char* const kLevelPaths[] = {"Assets/Scenes/Paddock.scene", "Assets/Scenes/Garage.scene"};

// One game object of a scene with its Transform; parent indexes an earlier node, -1 for a root.
struct SceneNode
{
    const char* name;
    int parent;
    Vector3f localPosition; // [m]
};

const SceneNode kLevel0Scene[] = {
    {"Paddock", -1, Vector3f(0.0f, 0.0f, 0.0f)},     {"Start Line", 0, Vector3f(0.0f, 0.0f, 12.0f)},
    {"Car", 0, Vector3f(-2.5f, 0.4f, 10.0f)},        {"Driver Seat", 2, Vector3f(0.35f, 0.6f, -0.2f)},
    {"Camera Rig", -1, Vector3f(0.0f, 3.0f, -8.0f)}, {kRaceDirectorNode, -1, Vector3f(0.0f, 0.0f, 0.0f)},
    {"Ground", -1, Vector3f(0.0f, 0.0f, 0.0f)},      {"Gate", -1, Vector3f(0.0f, 1.5f, 0.0f)},
    {kCrateNode, -1, Vector3f(0.0f, 8.0f, -2.5f)}, {kCrateBodyNode, 8, Vector3f(0.0f, -0.5f, 0.0f)},
};

// A 2D box collider on a game object of level 0, with a dynamic rigid body or static.
struct SceneBody
{
    const char* node;
    float width;  // [m]
    float height; // [m]
    bool isTrigger;
    bool dynamic;
};
// The crate falls through the gate's trigger onto the ground: one trigger pass, then one collision.
const SceneBody kLevel0Bodies[] = {
    {"Ground", 10.0f, 1.0f, false, false},
    {"Gate", 2.0f, 0.2f, true, false},
    {kCrateNode, 1.0f, 1.0f, false, true},
};

const SceneNode kLevel1Scene[] = {
    {"Garage", -1, Vector3f(0.0f, 0.0f, 0.0f)},
    {"Lift", 0, Vector3f(1.5f, 0.0f, 2.0f)},
    {"Workbench", 0, Vector3f(-3.0f, 0.0f, 4.0f)},
};

struct SharedAsset
{
    int level;
    const char* name;
    const char* text;
};

const SharedAsset kSharedAssets[] = {
    {1, "Garage Notes", "Lift capacity 2000 kg\n"},
};
// The "Resources" asset of level 0's shared assets, stored after the script assets; the resource
// manager lists it under kResourcePath.
const SharedAsset kResourceAsset = {0, "Credits", "Kavra sample bundle\nTrack: Paddock\n"};

// Path ID of the preload data in a level's shared-assets file; the shared assets come after it: level 0's
// script assets first (from kFirstScriptPathID), then the text assets.
constexpr int32_t kPreloadDataPathID = 1;
constexpr int32_t kFirstScriptPathID = 2;
constexpr const char* kScriptsFile = "sharedassets0.assets";

// Which game object of level 0 carries which script.
struct SceneScript
{
    const char* node;
    const char* className;
};
const SceneScript kLevel0Scripts[] = {{kCarSetupNode, "CarSetup"},
                                      {kLapCounterNode, "LapCounter"},
                                      {kRaceDirectorNode, "RaceDirector"},
                                      {kCrateNode, "CrateWatcher"}};

// The objects that live across files (MakeSharedObjects).
struct SharedObjects
{
    ScriptManager* scriptManager = nullptr;
    std::vector<ScriptAsset*> scripts; // in the order of samplescripts::kScriptClassNames
    TextAsset* resource = nullptr;     // kResourceAsset
    AnimationClip* clip = nullptr;     // kSampleClipName
};
SharedObjects s_Shared;

int32_t ScriptPathID(size_t index)
{
    return kFirstScriptPathID + int32_t(index);
}

int32_t ResourcePathID()
{
    return ScriptPathID(s_Shared.scripts.size());
}

// The sample clip follows the "Resources" asset.
int32_t ClipPathID()
{
    return ResourcePathID() + 1;
}

// The start of the script manager looks for every engine class it knows of; the engine image of this
// build holds only a few, so the lines naming the missing ones are left out of the tool's output.
bool IsEngineImageLookup(const std::string& text)
{
    return text.rfind("Unable to find type [KavraEngine.dll]", 0) == 0 ||
           (text.rfind("Unable to find method ", 0) == 0 &&
            text.find(" in [KavraEngine.dll]") != std::string::npos) ||
           (text.rfind("Managed Class ", 0) == 0 && text.find(" couldn't be found!") != std::string::npos);
}

void FillCarSetup(ScriptingObjectPtr instance, Transform& seat)
{
    using namespace samplescripts;
    const CarSetupValues& values = GetCarSetupValues();
    auto* setup = static_cast<CarSetup*>(instance);
    setup->number = values.number;
    setup->mass = values.mass;
    setup->automatic = values.automatic;
    setup->driver = vantor::StringNew(values.driver);
    setup->surface = Surface(values.surface);
    setup->spawnOffset = {values.spawnOffset[0], values.spawnOffset[1], values.spawnOffset[2]};
    setup->paint = {values.paint[0], values.paint[1], values.paint[2], values.paint[3]};
    setup->gearRatios = vantor::ArrayOf<int32_t>::New(int32_t(values.gearRatios.size()));
    for (size_t i = 0; i < values.gearRatios.size(); ++i)
        setup->gearRatios->Elements()[i] = values.gearRatios[i];
    setup->lapTimes = vantor::List<float>::New();
    for (float time : values.lapTimes)
        setup->lapTimes->Add(time);
    setup->seat = static_cast<kavraengine::Transform*>(ScriptingWrapperForObject(&seat));
    setup->tyres = static_cast<Tyres*>(NewConstructedScriptingObject(vantor::ClassOf<Tyres>()));
    setup->tyres->pressure = values.tyrePressure;
    setup->tyres->compound = values.tyreCompound;

    setup->torque = static_cast<kavraengine::AnimationCurve*>(
        NewConstructedScriptingObject(vantor::ClassOf<kavraengine::AnimationCurve>()));
    auto* curve = static_cast<AnimationCurve*>(setup->torque->m_Ptr);
    for (const auto& [time, value] : values.torqueKeys)
        curve->AddKey(AnimationCurve::Key(time, value));

    setup->trail = static_cast<kavraengine::Gradient*>(
        NewConstructedScriptingObject(vantor::ClassOf<kavraengine::Gradient>()));
    auto* gradient = static_cast<Gradient*>(setup->trail->m_Ptr);
    gradient->m_NumColorKeys = uint8_t(values.trailColorKeys.size());
    for (size_t i = 0; i < values.trailColorKeys.size(); ++i)
    {
        const uint32_t rgb = values.trailColorKeys[i].first;
        gradient->key[i].r = uint8_t(rgb >> 16);
        gradient->key[i].g = uint8_t(rgb >> 8);
        gradient->key[i].b = uint8_t(rgb);
        gradient->ctime[i] = values.trailColorKeys[i].second;
    }
    gradient->m_NumAlphaKeys = uint8_t(values.trailAlphaKeys.size());
    for (size_t i = 0; i < values.trailAlphaKeys.size(); ++i)
    {
        gradient->key[i].a = values.trailAlphaKeys[i].first;
        gradient->atime[i] = values.trailAlphaKeys[i].second;
    }
}

Transform* FindNode(const std::vector<Transform*>& transforms, const char* name)
{
    for (Transform* transform : transforms)
        if (std::strcmp(transform->GetGameObject().GetName(), name) == 0)
            return transform;
    return nullptr;
}

void FillRaceDirector(ScriptingObjectPtr instance)
{
    const RaceDirectorValues& values = GetRaceDirectorValues();
    auto* director = static_cast<samplescripts::RaceDirector*>(instance);
    director->laps = values.laps;
    director->firstWait = values.firstWait;
    director->stageWait = values.stageWait;
    director->resourceName = vantor::StringNew(values.resourceName);
}

// The physics components after the scripts, as a game object's components are stored.
void AddBodies(const std::vector<Transform*>& transforms)
{
    for (const SceneBody& body : kLevel0Bodies)
    {
        GameObject& gameObject = FindNode(transforms, body.node)->GetGameObject();
        if (body.dynamic)
        {
            auto* rigidbody = static_cast<Rigidbody2D*>(
                Object::CreateByClassID(ClassID::Rigidbody2D, 0, kMemBaseObject, kCreateObjectDefault));
            rigidbody->Reset();
            gameObject.AttachComponent(*rigidbody);
        }
        auto* collider = static_cast<BoxCollider2D*>(
            Object::CreateByClassID(ClassID::BoxCollider2D, 0, kMemBaseObject, kCreateObjectDefault));
        collider->Reset();
        collider->SetSize(Vector2f(body.width, body.height));
        collider->SetIsTrigger(body.isTrigger);
        gameObject.AttachComponent(*collider);
    }
}

// As loading attaches a behaviour: the script set, then attached to its game object.
void AddScripts(const std::vector<Transform*>& transforms)
{
    for (const SceneScript& entry : kLevel0Scripts)
    {
        Transform* node = FindNode(transforms, entry.node);
        size_t index = 0;
        while (std::strcmp(samplescripts::kScriptClassNames[index], entry.className) != 0)
            ++index;
        auto* behaviour = static_cast<ScriptBehaviour*>(
            Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetScript(s_Shared.scripts[index]->GetInstanceID());
        node->GetGameObject().AttachComponent(*behaviour);
        if (std::strcmp(entry.className, "CarSetup") == 0)
            FillCarSetup(behaviour->GetInstance(), *FindNode(transforms, GetCarSetupValues().seatNode));
        if (std::strcmp(entry.className, "RaceDirector") == 0)
            FillRaceDirector(behaviour->GetInstance());
    }
}

void FillGlobalManager(Object& manager)
{
    if (manager.GetClassID() == ClassID::BuildSettings)
    {
        DynamicArray<EngineString> levels;
        for (const char* path : kLevelPaths)
            levels.push_back(EngineString(path));
        auto& settings = static_cast<BuildSettings&>(manager);
        settings.SetLevels(levels);
        settings.SetVersion("4.7.2f1");
    }
    // Real-time shadows at every quality level, within 20 m.
    if (manager.GetClassID() == ClassID::QualitySettings)
        for (QualitySetting& level : static_cast<QualitySettings&>(manager).m_QualitySettings)
        {
            level.shadows = 1;
            level.shadowDistance = 20.0f;
        }
    if (manager.GetClassID() == ClassID::ResourceManager && s_Shared.resource != nullptr)
        static_cast<ResourceManager&>(manager).AddResource(
            kResourcePath, PPtr<Object>::FromInstanceID(s_Shared.resource->GetInstanceID()));
}

// Answers the game object of the node named wanted (null without one).
template <size_t N>
GameObject* AddScene(SampleFile& file, const SceneNode (&nodes)[N], bool withScripts, const char* wanted = nullptr)
{
    GameObject* found = nullptr;
    std::vector<Transform*> transforms;
    for (const SceneNode& node : nodes)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(node.name, "Transform", nullptr);
        Transform& transform = gameObject->GetTransform();
        if (node.parent >= 0)
            transform.SetParent(transforms[size_t(node.parent)], 0);
        transform.SetLocalPosition(node.localPosition);
        transforms.push_back(&transform);
    }
    if (withScripts)
    {
        AddScripts(transforms);
        AddBodies(transforms);
    }
    // Each game object, then its components, in the scene's order.
    for (Transform* transform : transforms)
    {
        GameObject& gameObject = transform->GetGameObject();
        file.Add(gameObject);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            file.Add(gameObject.GetComponentAtIndex(i));
        if (wanted != nullptr && std::strcmp(gameObject.GetName(), wanted) == 0)
            found = &gameObject;
    }
    return found;
}

// The built-in shaders the engine looks up by name: the error shader (magenta, drawn in place of shaders
// that cannot run) and the clear shader (a full-screen quad that writes colour and depth everywhere).
const char* const kErrorShaderSource =
    "Shader \"Hidden/InternalErrorShader\" {\n"
    "  SubShader {\n"
    "    Pass { Color (1,0,1,1) }\n"
    "  }\n"
    "  Fallback Off\n"
    "}\n";
const char* const kClearShaderSource =
    "Shader \"Hidden/Internal-Clear\" {\n"
    "  SubShader {\n"
    "    Pass { ZTest Always Cull Off ColorMask RGBA }\n"
    "  }\n"
    "  Fallback Off\n"
    "}\n";

// The default sprite shader: the sprite's texture times its vertex colour, blended over what is there.
const char* const kSpritesDefaultShaderSource =
    "Shader \"Sprites/Default\" {\n"
    "  Properties { _MainTex (\"Sprite Texture\", 2D) = \"white\" {} }\n"
    "  SubShader {\n"
    "    Tags { \"Queue\"=\"Transparent\" }\n"
    "    Pass {\n"
    "      Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha\n"
    "      SetTexture [_MainTex] { combine texture * primary }\n"
    "    }\n"
    "  }\n"
    "  Fallback Off\n"
    "}\n";

std::string LitProgram(const std::string& body);

// The built-in font's shader: the alpha of the glyph texture times the vertex colour times _Color,
// blended over what is there.
std::string FontShaderSource()
{
    const std::string body = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "attribute vec4 _glesColor;\n"
                             "attribute vec4 _glesMultiTexCoord0;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "varying lowp vec4 xlv_COLOR;\n"
                             "varying mediump vec2 xlv_TEXCOORD0;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; "
                             "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform lowp vec4 _Color;\n"
                             "uniform lowp sampler2D _MainTex;\n"
                             "varying lowp vec4 xlv_COLOR;\n"
                             "varying mediump vec2 xlv_TEXCOORD0;\n"
                             "void main() { lowp vec4 c = xlv_COLOR * _Color; c.a *= texture2D(_MainTex, "
                             "xlv_TEXCOORD0).a; gl_FragColor = c; }\n"
                             "#endif\n";
    return std::string("Shader \"GUI/Text Shader\" { Properties { _MainTex (\"Font Texture\", 2D) = \"white\" {} _Color "
           "(\"Text Color\", Color) = (1,1,1,1) } SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { Cull Off "
           "ZWrite Off Lighting Off Blend SrcAlpha OneMinusSrcAlpha ") +
           LitProgram(body) + " } } Fallback Off }";
}

// The default font's four objects, made together on the first of their rows.
struct BuiltinFontSet
{
    bool made = false;
    Shader* shader = nullptr;
    Kavra::Material* material = nullptr;
    Font* font = nullptr;
    Texture2D* texture = nullptr;
};

void MakeBuiltinFontSet(BuiltinFontSet& set)
{
    set.made = true;
    std::ifstream in(BuiltinFontFilePath(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
    {
        ErrorString(std::string("The built-in font needs ") + BuiltinFontFilePath());
        return;
    }
    set.shader = static_cast<Shader*>(enginesetup::MakeInstance(ClassID::Shader, "Font.shader"));
    set.shader->SetName("Font.shader");
    set.shader->TextAsset::SetScript(EngineString(FontShaderSource().c_str()), true);
    set.texture = static_cast<Texture2D*>(enginesetup::MakeInstance(ClassID::Texture2D, "Arial.ttf"));
    set.texture->SetName("Font Texture");
    set.texture->InitImages(256, 256, kTexFormatAlpha8, 0, 1);
    std::memset(set.texture->GetRawImageData(), 0, 256 * 256);
    set.material = static_cast<Kavra::Material*>(enginesetup::MakeInstance(ClassID::Material, "Arial.ttf"));
    set.material->SetName("Font Material");
    set.material->SetShader(set.shader);
    set.material->SetTexture(ShaderPropertyName::Init("_MainTex"), set.texture);
    // Stored as the material's saved texture: the player fills the property sheet from it on load.
    set.material->GetSavedProperties().m_TexEnvs[FastPropertyName{ShaderPropertyName::Init("_MainTex")}].m_Texture =
        PPtr<Texture>::FromInstanceID(set.texture->GetInstanceID());
    set.font = static_cast<Font*>(enginesetup::MakeInstance(ClassID::Font, "Arial.ttf"));
    set.font->SetName("Arial");
    set.font->m_ConvertCase = kDynamicFontConvertCase;
    set.font->m_FontNames = {"Arial"};
    set.font->m_FontSize = 16;
    float lineSpacing = 0.0f, ascent = 0.0f;
    if (GetFontFileMetricsAtSize(bytes, 16, lineSpacing, ascent))
    {
        set.font->m_LineSpacing = lineSpacing;
        set.font->m_Ascent = ascent;
    }
    else
        ErrorString(std::string("The built-in font's face does not open: ") + BuiltinFontFilePath());
    set.font->m_FontData = std::move(bytes);
    set.font->m_DefaultMaterial = set.material;
    set.font->m_Texture = set.texture;
}

struct BuiltinMaking
{
    Shader* spritesDefaultShader = nullptr;
    BuiltinFontSet font;
    // Made early for the default skin (its row comes before theirs), answered again at their own rows.
    std::map<std::string, Object*> madeEarly;
};

// The default skin's images while the skin is styled (the styling asks by name through a plain function).
std::map<std::string, Object*>* s_SkinImages = nullptr;

kavraengine::Texture2D* SkinImage(const char* name)
{
    auto found = s_SkinImages->find(name);
    return found != s_SkinImages->end()
               ? static_cast<kavraengine::Texture2D*>(ScriptingWrapperForObject(found->second))
               : nullptr;
}

// The built-in GUI shaders by their resource names; null for another name.
std::string (*GUIShaderSourceOf(const char* name))()
{
    static const struct
    {
        const char* name;
        std::string (*source)();
    } kGUIShaders[] = {
        {"Internal-GUITexture.shader", &GUITextureShaderSource},
        {"Internal-GUITextureBlit.shader", &GUITextureBlitShaderSource},
        {"Internal-GUITextureClip.shader", &GUITextureClipShaderSource},
        {"Internal-GUITextureClipText.shader", &GUITextureClipTextShaderSource},
    };
    for (const auto& shader : kGUIShaders)
        if (std::strcmp(shader.name, name) == 0)
            return shader.source;
    return nullptr;
}

// A default-skin image: 16 x 16, a one-pixel frame darker than the fill. Each image's fill is its own
// (from its name; lighter when hovered, darker when active, bluer when on).
Texture2D* MakeSkinTexture(const char* name)
{
    constexpr int kSize = 16;
    const std::string text = name;
    auto has = [&](const char* word) { return text.find(word) != std::string::npos; };
    uint32_t hash = 2166136261u;
    for (char c : text)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    const float shift = (has("hover") ? 0.12f : 0.0f) - (has("active") ? 0.12f : 0.0f);
    float fill[3];
    for (int c = 0; c < 3; ++c)
        fill[c] = 0.4f + float((hash >> (6 * c)) & 63u) / 160.0f + shift;
    if (has(" on"))
        fill[2] += 0.1f;
    auto* texture = static_cast<Texture2D*>(enginesetup::MakeInstance(ClassID::Texture2D, name));
    texture->SetName(name);
    texture->InitImages(kSize, kSize, kTexFormatRGBA32, 0, 1);
    uint8_t* texels = texture->GetRawImageData();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const bool frame = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
            uint8_t* texel = texels + (size_t(y) * kSize + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c)
                texel[c] = uint8_t(std::clamp(fill[c] * (frame ? 0.5f : 1.0f), 0.0f, 1.0f) * 255.0f + 0.5f);
            texel[3] = 255;
        }
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    return texture;
}

// The default skin "GameSkin/GameSkin.guiskin": a GUISkin script object styled as the built-in skin, over
// the skin images and the "GUISkin" script, which it makes first.
Object* MakeDefaultSkin(BuiltinMaking& making)
{
    ScriptAsset* script = CreateScriptAssetForClass(
        ScriptingClassFromName(ScriptingFindAssemblyImage("KavraEngine.dll"), "KavraEngine", "GUISkin"));
    if (script == nullptr)
        return nullptr;
    script->SetName("GUISkin");
    making.madeEarly["GUISkin"] = script;
    for (const char* name : kavraengine::kBuiltinSkinImages)
        making.madeEarly[name] = MakeSkinTexture(name);
    auto* skin = static_cast<ScriptBehaviour*>(
        Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    skin->Reset();
    skin->SetScript(script->GetInstanceID());
    skin->SetName("GameSkin");
    if (skin->GetInstance() == nullptr)
        return nullptr;
    // Its styles are made as a loaded skin makes them when enabled.
    auto* managed = static_cast<kavraengine::GUISkin*>(skin->GetInstance());
    managed->Apply();
    s_SkinImages = &making.madeEarly;
    kavraengine::StyleBuiltinSkin(managed, &SkinImage);
    s_SkinImages = nullptr;
    return skin;
}

ScriptAsset* MakeBuiltinScript(const char* name)
{
    auto* script = static_cast<ScriptAsset*>(enginesetup::MakeInstance(ClassID::ScriptAsset, name));
    script->SetName(name);
    script->Init(EngineString(), name, "KavraEngine", "KavraEngine.dll", false);
    return script;
}

Object* MakeBuiltinResource(const BuiltinResourceRow& row, int classID, BuiltinMaking& making)
{
    auto early = making.madeEarly.find(row.name);
    if (early != making.madeEarly.end())
        return early->second;
    if (classID == ClassID::ScriptBehaviour && std::strcmp(row.name, "GameSkin/GameSkin.guiskin") == 0)
        return MakeDefaultSkin(making);
    if (std::strcmp(row.name, "Arial.ttf") == 0 || std::strcmp(row.name, "Font.shader") == 0)
    {
        if (!making.font.made)
            MakeBuiltinFontSet(making.font);
        switch (classID)
        {
        case ClassID::Shader:
            return making.font.shader;
        case ClassID::Material:
            return making.font.material;
        case ClassID::Font:
            return making.font.font;
        case ClassID::Texture2D:
            return making.font.texture;
        default:
            return nullptr;
        }
    }
    Shader*& spritesDefaultShader = making.spritesDefaultShader;
    if (classID == ClassID::ScriptAsset)
        return MakeBuiltinScript(row.name);
    if (classID == ClassID::Shader)
        if (std::string (*source)() = GUIShaderSourceOf(row.name))
        {
            auto* shader = static_cast<Shader*>(enginesetup::MakeInstance(classID, row.name));
            shader->SetName(row.name);
            shader->TextAsset::SetScript(EngineString(source().c_str()), true);
            return shader;
        }
    if (classID == ClassID::Texture2D && std::strncmp(row.name, "GameSkin/", 9) == 0)
        return MakeSkinTexture(row.name);
    // The fallback material of GUI texts: the built-in font's shader (its row comes first).
    if (classID == ClassID::Material && std::strcmp(row.name, "Font.mat") == 0)
    {
        if (making.font.shader == nullptr)
            return nullptr;
        auto* material = static_cast<Kavra::Material*>(enginesetup::MakeInstance(classID, row.name));
        material->SetName("Font");
        material->SetShader(making.font.shader);
        return material;
    }
    if (classID == ClassID::Shader)
    {
        const bool sprites = std::strcmp(row.name, "Sprites-Default.shader") == 0;
        const char* source = std::strcmp(row.name, "Internal-ErrorShader.shader") == 0 ? kErrorShaderSource
                             : std::strcmp(row.name, "Internal-Clear.shader") == 0     ? kClearShaderSource
                             : sprites                                                 ? kSpritesDefaultShaderSource
                                                                                       : nullptr;
        if (source == nullptr)
            return nullptr;
        auto* shader = static_cast<Shader*>(enginesetup::MakeInstance(classID, row.name));
        shader->SetName(row.name);
        // The source is stored as written; the player builds it when it loads the shader.
        shader->TextAsset::SetScript(EngineString(source), true);
        if (sprites)
            spritesDefaultShader = shader;
        return shader;
    }
    // The default sprite material (its shader's row comes first: rows are made in path-ID order).
    if (classID == ClassID::Material && std::strcmp(row.name, "Sprites-Default.mat") == 0 &&
        spritesDefaultShader != nullptr)
    {
        auto* material = static_cast<Kavra::Material*>(enginesetup::MakeInstance(classID, row.name));
        material->SetName("Sprites-Default");
        material->SetShader(spritesDefaultShader);
        return material;
    }
    return nullptr;
}

// Level 0's lit corner: a camera looking down at a plane with a cube on it, under a directional light,
// drawn with LitShaderSource(). The cube is turned 45 degrees about y so that the camera sees one side
// towards the light and one away from it.
const char* const kLitShaderName = "Sample/Diffuse";
std::string LitProgram(const std::string& body)
{
    return "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body + "\" } SubProgram \"gles3 \" { \"!!GLES3\n" +
           body + "\" } }";
}
// The shadowed "FORWARDBASE" variant on OpenGL ES 3.0 (GLSL ES 3.00 for its shadow sampler): the light
// term times the depth-compare sample of _ShadowMapTexture at _World2Shadow.
std::string ShadowedLitBody()
{
    return "#version 300 es\n"
           "#ifdef VERTEX\n"
           "in vec4 _glesVertex;\n"
           "in vec3 _glesNormal;\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "uniform highp mat4 _Object2World;\n"
           "out mediump vec3 xlv_NORMAL;\n"
           "out highp vec3 xlv_WORLD;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_NORMAL = (_Object2World * "
           "vec4(_glesNormal, 0.0)).xyz; xlv_WORLD = (_Object2World * _glesVertex).xyz; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "precision mediump float;\n"
           "uniform lowp vec4 _Color;\n"
           "uniform mediump vec4 _WorldSpaceLightPos0;\n"
           "uniform lowp vec4 _LightColor0;\n"
           "uniform mediump vec4 kavra_SHAr;\n"
           "uniform mediump vec4 kavra_SHAg;\n"
           "uniform mediump vec4 kavra_SHAb;\n"
           "uniform highp mat4 _World2Shadow;\n"
           "uniform lowp sampler2DShadow _ShadowMapTexture;\n"
           "in mediump vec3 xlv_NORMAL;\n"
           "in highp vec3 xlv_WORLD;\n"
           "out lowp vec4 fragColor;\n"
           "void main() { mediump vec4 n = vec4(normalize(xlv_NORMAL), 1.0); mediump vec3 sh = vec3(dot(kavra_SHAr, n), "
           "dot(kavra_SHAg, n), dot(kavra_SHAb, n)); highp vec4 s = _World2Shadow * vec4(xlv_WORLD, 1.0); lowp float "
           "shadow = texture(_ShadowMapTexture, vec3(s.xy / s.w, s.z / s.w - 0.002)); lowp vec3 light = sh + "
           "_LightColor0.rgb * shadow * max(0.0, dot(n.xyz, _WorldSpaceLightPos0.xyz)); fragColor = vec4(_Color.rgb * "
           "light, 1.0); }\n"
           "#endif\n";
}

// "SHADOWCASTER": depth only.
std::string ShadowCasterProgram()
{
    const std::string body = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "void main() { gl_FragColor = vec4(0.0); }\n"
                             "#endif\n";
    return LitProgram(body);
}

// "FORWARDBASE": albedo _Color times (the SH ambient + _LightColor0 x N . L), the light term shadowed on
// OpenGL ES 3.0; and the shadow-caster pass.
std::string LitShaderSource()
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
        "uniform mediump vec4 _WorldSpaceLightPos0;\n"
        "uniform lowp vec4 _LightColor0;\n"
        "uniform mediump vec4 kavra_SHAr;\n"
        "uniform mediump vec4 kavra_SHAg;\n"
        "uniform mediump vec4 kavra_SHAb;\n"
        "varying mediump vec3 xlv_NORMAL;\n"
        "void main() { mediump vec4 n = vec4(normalize(xlv_NORMAL), 1.0); mediump vec3 sh = vec3(dot(kavra_SHAr, n), "
        "dot(kavra_SHAg, n), dot(kavra_SHAb, n)); lowp vec3 light = sh + _LightColor0.rgb * max(0.0, dot(n.xyz, "
        "_WorldSpaceLightPos0.xyz)); gl_FragColor = vec4(_Color.rgb * light, 1.0); }\n"
        "#endif\n";
    const std::string base = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\n" + body +
                             "\" } SubProgram \"gles3 \" { \"!!GLES3\n" + body +
                             "\" } SubProgram \"gles3 \" { Keywords { \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\" } \"!!GLES3\n" +
                             ShadowedLitBody() + "\" } }";
    return std::string("Shader \"") + kLitShaderName +
           "\" { Properties { _Color (\"Albedo\", Color) = (1,1,1,1) } SubShader { Pass { Tags { "
           "\"LightMode\"=\"ForwardBase\" } " +
           base + " } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } " + ShadowCasterProgram() +
           " } } Fallback Off }";
}

Mesh& MakeMesh(const char* name, const std::vector<Vector3f>& positions, const std::vector<Vector3f>& normals,
               const std::vector<uint32_t>& indices, const std::vector<Vector2f>& uvs = {})
{
    auto* mesh = static_cast<Mesh*>(enginesetup::MakeInstance(ClassID::Mesh, name));
    mesh->SetName(name);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    if (!uvs.empty())
        mesh->SetUv(0, uvs.data(), uvs.size());
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    mesh->RecalculateBounds();
    return *mesh;
}

// A cube of side 1 about its origin, four vertices a face (faces wound clockwise seen from outside).
Mesh& MakeCubeMesh()
{
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const Vector3f us[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
    std::vector<Vector3f> positions, vertexNormals;
    std::vector<uint32_t> indices;
    for (int f = 0; f < 6; ++f)
    {
        const Vector3f& n = normals[f];
        const Vector3f& u = us[f];
        const Vector3f v(n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x);
        const uint32_t base = uint32_t(positions.size());
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& s : signs)
        {
            positions.push_back(Vector3f((n.x + s[0] * u.x + s[1] * v.x) * 0.5f, (n.y + s[0] * u.y + s[1] * v.y) * 0.5f,
                                         (n.z + s[0] * u.z + s[1] * v.z) * 0.5f));
            vertexNormals.push_back(n);
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(base + i);
    }
    return MakeMesh("Sample Cube", positions, vertexNormals, indices);
}

// A square in the y = 0 plane facing up.
Mesh& MakePlaneMesh()
{
    const float h = kLitPlaneSide * 0.5f;
    const std::vector<Vector3f> positions = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    const std::vector<Vector3f> normals(4, Vector3f(0, 1, 0));
    const std::vector<uint32_t> indices = {0, 3, 2, 0, 2, 1};
    return MakeMesh("Sample Plane", positions, normals, indices);
}

// The sign's square of side kSignSide in the y = 0 plane facing up, its texture coordinates running with x
// and z; turned upright (-90 degrees about x) it faces -z with v running up.
Mesh& MakeSignMesh()
{
    const float h = kSignSide * 0.5f;
    const std::vector<Vector3f> positions = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    const std::vector<Vector3f> normals(4, Vector3f(0, 1, 0));
    const std::vector<Vector2f> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<uint32_t> indices = {0, 3, 2, 0, 2, 1};
    return MakeMesh("Sample Sign", positions, normals, indices, uvs);
}

GameObject& MakeLitNode(const char* name, const Vector3f& position, const Vector3f& euler, const char* component,
                        const char* second = nullptr)
{
    GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", component, second, nullptr);
    gameObject->GetTransform().SetLocalPosition(position);
    gameObject->GetTransform().SetLocalEulerAngles(euler);
    return *gameObject;
}

// The lit shader with a material per albedo, and the meshes the lit nodes draw; each file makes its own.
struct LitAssets
{
    Shader* shader = nullptr;
    std::vector<Kavra::Material*> materials;
    std::vector<Mesh*> meshes;

    Kavra::Material& AddMaterial(const char* name, const float* albedo)
    {
        auto* material = static_cast<Kavra::Material*>(enginesetup::MakeInstance(ClassID::Material, name));
        material->SetName(name);
        material->SetShader(shader);
        // Stored as the material's saved colour; the player fills the property sheet from it on load.
        material->GetSavedProperties().m_Colors[FastPropertyName{ShaderPropertyName::Init("_Color")}] =
            ColorRGBAf(albedo[0], albedo[1], albedo[2], 1.0f);
        materials.push_back(material);
        return *material;
    }
    Mesh& AddMesh(Mesh& mesh)
    {
        meshes.push_back(&mesh);
        return mesh;
    }
    void AddTo(SampleFile& file) const
    {
        file.Add(*shader);
        for (Kavra::Material* material : materials)
            file.Add(*material);
        for (Mesh* mesh : meshes)
            file.Add(*mesh);
    }
};

LitAssets MakeLitAssets()
{
    LitAssets assets;
    assets.shader = static_cast<Shader*>(enginesetup::MakeInstance(ClassID::Shader, kLitShaderName));
    assets.shader->SetName(kLitShaderName);
    assets.shader->TextAsset::SetScript(EngineString(LitShaderSource()), true);
    return assets;
}

// Level 0's sign: an unlit textured shader showing _MainTex as it is, drawn with a procedural material of
// the sample package's "bricks" graph whose diffuse output is the texture. The player links and computes
// the material on the procedural worker while level 0 loads.
const char* const kTexturedShaderName = "Sample/Unlit Texture";
std::string TexturedShaderSource()
{
    const std::string body = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "attribute vec4 _glesMultiTexCoord0;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "varying mediump vec2 xlv_TEXCOORD0;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = "
                             "_glesMultiTexCoord0.xy; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform lowp sampler2D _MainTex;\n"
                             "varying mediump vec2 xlv_TEXCOORD0;\n"
                             "void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0); }\n"
                             "#endif\n";
    return std::string("Shader \"") + kTexturedShaderName +
           "\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader { Pass { Tags { "
           "\"LightMode\"=\"ForwardBase\" } " +
           LitProgram(body) + " } } Fallback Off }";
}

// The package, the material with its one output texture, the shader and the sign's mesh.
struct ProceduralAssets
{
    SubstanceArchive* archive = nullptr;
    ProceduralTexture* texture = nullptr;
    ProceduralMaterial* material = nullptr;
    Shader* shader = nullptr;
    Mesh* mesh = nullptr;

    void AddTo(SampleFile& file) const
    {
        // The shader before its material, as the lit assets: the material's load builds it otherwise, and
        // the shader's own load builds it again.
        file.Add(*shader);
        file.Add(*archive);
        file.Add(*texture);
        file.Add(*material);
        file.Add(*mesh);
    }
};

ProceduralAssets MakeProceduralAssets()
{
    const SignValues& values = GetSignValues();
    ProceduralAssets assets;
    assets.archive =
        static_cast<SubstanceArchive*>(enginesetup::MakeInstance(ClassID::SubstanceArchive, "Sample Package"));
    assets.archive->SetName("Sample Package");
    const std::vector<uint8_t> package = prockit::samples::BricksAndGlowPackage();
    assets.archive->SetPackageData(package.data(), package.size());

    assets.shader = static_cast<Shader*>(enginesetup::MakeInstance(ClassID::Shader, kTexturedShaderName));
    assets.shader->SetName(kTexturedShaderName);
    assets.shader->TextAsset::SetScript(EngineString(TexturedShaderSource()), true);

    assets.material =
        static_cast<ProceduralMaterial*>(enginesetup::MakeInstance(ClassID::ProceduralMaterial, values.material));
    assets.material->SetName(values.material);
    assets.material->SetShader(assets.shader);
    assets.material->SetPrototypeName(values.graph);
    assets.material->SetSubstancePackage(PPtr<SubstanceArchive>(assets.archive));
    assets.material->SetLoadingBehavior(kProceduralLoadingThreaded);

    // The graph's diffuse output, in RGBA32 with one level, sampled by nearest texel.
    assets.texture =
        static_cast<ProceduralTexture*>(enginesetup::MakeInstance(ClassID::ProceduralTexture, values.texture));
    assets.texture->SetName(values.texture);
    assets.texture->SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial>(assets.material));
    assets.texture->SetSubstanceTextureUID((uint64_t(values.outputUID) << 32) | values.outputUID);
    assets.texture->SetFormat(1);
    assets.texture->SetMipmaps(1);
    assets.texture->SetAlphaSourceIsGrayscale(false);
    assets.texture->GetSettingsForWriting().m_FilterMode = 0;
    assets.material->GetTextureReferences().push_back(PPtr<ProceduralTexture>(assets.texture));
    assets.material->GetSavedProperties().m_TexEnvs[FastPropertyName{ShaderPropertyName::Init("_MainTex")}]
        .m_Texture = PPtr<Texture>::FromInstanceID(assets.texture->GetInstanceID());

    assets.mesh = &MakeSignMesh();
    return assets;
}

// Draws the mesh with the material on the game object.
void AddRenderer(GameObject& gameObject, Mesh& mesh, Kavra::Material& material)
{
    AddComponentsByName(gameObject, "MeshFilter", "MeshRenderer", nullptr);
    static_cast<MeshFilter*>(gameObject.FindComponentExactClass(ClassID::MeshFilter))->SetSharedMesh(mesh.GetInstanceID());
    auto* renderer = static_cast<MeshRenderer*>(gameObject.FindComponentExactClass(ClassID::MeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(material.GetInstanceID(), 0);
}

// A camera clearing to the background colour, fov 60 (as the lit camera), pitched down about x, with a
// second component when asked.
GameObject& MakeCameraNode(const char* name, const float* position, float pitch, const float* background,
                           const char* second = nullptr)
{
    const LitSceneValues& values = GetLitSceneValues();
    GameObject& cameraNode = MakeLitNode(name, Vector3f(position[0], position[1], position[2]),
                                         Vector3f(pitch, 0.0f, 0.0f), "Camera", second);
    auto* camera = static_cast<Camera*>(cameraNode.FindComponentExactClass(ClassID::Camera));
    camera->SetFov(values.cameraFov);
    camera->SetNear(0.3f);
    camera->SetFar(100.0f);
    camera->SetRenderingPath(1);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(background[0], background[1], background[2], 1.0f));
    return cameraNode;
}

GameObject& MakeSunNode()
{
    const LitSceneValues& values = GetLitSceneValues();
    GameObject& lightNode =
        MakeLitNode("Sun", Vector3f(0.0f, 5.0f, 0.0f),
                    Vector3f(values.lightEuler[0], values.lightEuler[1], values.lightEuler[2]), "Light");
    auto* light = static_cast<Light*>(lightNode.FindComponentExactClass(ClassID::Light));
    light->SetType(kLightDirectional);
    light->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    light->SetShadowType(kLightShadowsHard);
    return lightNode;
}

void AddNodes(SampleFile& file, const std::vector<GameObject*>& nodes)
{
    for (GameObject* gameObject : nodes)
    {
        file.Add(*gameObject);
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            file.Add(gameObject->GetComponentAtIndex(i));
    }
}

// The pit wall with the flag on it: its Animation plays the sample clip (a shared asset) from the start.
void AddPitWall(SampleFile& file)
{
    file.ReferTo(kScriptsFile, s_Shared.clip->GetInstanceID(), ClipPathID());
    const Vector3f upright(0.0f, 0.0f, 0.0f);
    GameObject& wall = MakeLitNode(kSampleClipRootNode, Vector3f(3.0f, 0.0f, 6.0f), upright, "Animation");
    GameObject& flag = MakeLitNode(kSampleClipPath, Vector3f(0.0f, 1.0f, 0.0f), upright, nullptr);
    flag.GetTransform().SetParent(&wall.GetTransform(), 0);
    auto& animation = *static_cast<Animation*>(wall.FindComponentExactClass(ClassID::Animation));
    animation.SetDefaultClip(s_Shared.clip);
    animation.GetClipList().push_back(PPtr<AnimationClip>(s_Shared.clip));
    animation.SetPlayAutomatically(true);
    AddNodes(file, {&wall, &flag});
}

void AddLitScene(SampleFile& file, LitAssets& assets)
{
    const LitSceneValues& values = GetLitSceneValues();
    Kavra::Material* materials[2] = {&assets.AddMaterial("Sample Plane", values.planeAlbedo),
                                     &assets.AddMaterial("Sample Cube", values.cubeAlbedo)};
    Mesh* meshes[2] = {&assets.AddMesh(MakePlaneMesh()), &assets.AddMesh(MakeCubeMesh())};

    std::vector<GameObject*> nodes;
    // Level 0's camera is the ear, and draws the level's legacy GUI.
    GameObject& cameraNode =
        MakeCameraNode(kLitCameraNode, values.cameraPosition, values.cameraPitch, values.background, "AudioListener");
    EngineString error;
    if (AddComponentByName(cameraNode, "GUILayer", &error) == nullptr)
        ErrorString(std::string("The lit camera's GUI layer: ") + error.c_str());
    nodes.push_back(&cameraNode);
    nodes.push_back(&MakeSunNode());

    const char* const meshNodes[2] = {"Floor", "Block"};
    const Vector3f positions[2] = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.5f, 0.0f)};
    const Vector3f eulers[2] = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, values.cubeYaw, 0.0f)};
    for (int i = 0; i < 2; ++i)
    {
        GameObject& node = MakeLitNode(meshNodes[i], positions[i], eulers[i], nullptr);
        AddRenderer(node, *meshes[i], *materials[i]);
        nodes.push_back(&node);
    }
    AddNodes(file, nodes);
}

// Level 1's own view: a camera over a floor lit by the ambient light (the garage's nodes themselves draw
// nothing), away from level 0's corner. Loaded alone, its camera shows it; added to level 0, level 0's
// camera draws after it (depth -1 against 0) over the whole screen, and level 0 keeps its single light.
void AddGarageView(SampleFile& file)
{
    const LitSceneValues& values = GetLitSceneValues();
    LitAssets assets = MakeLitAssets();
    Kavra::Material& floor = assets.AddMaterial("Garage Floor", values.garageFloorAlbedo);
    Mesh& plane = assets.AddMesh(MakePlaneMesh());
    std::vector<GameObject*> nodes;
    GameObject& cameraNode =
        MakeCameraNode("Garage Camera", values.garageCameraPosition, values.cameraPitch, values.garageBackground);
    static_cast<Camera*>(cameraNode.FindComponentExactClass(ClassID::Camera))->SetDepth(-1.0f);
    nodes.push_back(&cameraNode);
    const float* at = values.garageCameraPosition;
    GameObject& floorNode = MakeLitNode("Garage Floor", Vector3f(at[0], 0.0f, at[2] + 6.0f), Vector3f(0.0f, 0.0f, 0.0f),
                                        nullptr);
    nodes.push_back(&floorNode);
    AddRenderer(floorNode, plane, floor);
    AddNodes(file, nodes);
    assets.AddTo(file);
}
// The title text mesh: its renderer refers to the built-in font's material, which the player resolves in
// the built-in resources; the text mesh lays its text out in the built-in font when it wakes.
void AddTitleText(SampleFile& file)
{
    GameObject& node =
        MakeLitNode(kTitleTextNode, Vector3f(kTitleCentre[0], kTitleCentre[1], kTitleCentre[2]), Vector3f(), "TextMesh");
    auto* text = static_cast<TextMesh*>(node.FindComponentExactClass(ClassID::TextMesh));
    text->m_Text = kTitleText;
    text->m_Anchor = 4;
    text->m_CharacterSize = kTitleCharacterSize;
    auto* fontMaterial =
        static_cast<Kavra::Material*>(enginesetup::MakeInstance(ClassID::Material, "Font Material reference"));
    file.ReferTo(kBuiltinResourcesReference, fontMaterial->GetInstanceID(), kBuiltinFontMaterialPathID);
    auto* renderer = static_cast<MeshRenderer*>(node.FindComponentExactClass(ClassID::MeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(fontMaterial->GetInstanceID(), 0);
    AddNodes(file, {&node});
}

// The rectangles are not stored: the player computes them when it loads the hierarchy.
void AddUIPanel(SampleFile& file)
{
    auto make = [](const char* name, UI::RectTransform* parent) -> UI::RectTransform& {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "RectTransform", nullptr);
        auto& rect = static_cast<UI::RectTransform&>(gameObject->GetTransform());
        if (parent != nullptr)
            rect.SetParent(parent, 0);
        return rect;
    };
    UI::RectTransform& panel = make(kUIPanelNode, nullptr);
    panel.SetSizeDelta(Vector2f(800.0f, 600.0f));
    UI::RectTransform& band = make(kUIBandNode, &panel);
    band.SetAnchorMin(Vector2f(0.0f, 0.0f));
    band.SetAnchorMax(Vector2f(1.0f, 1.0f));
    band.SetSizeDelta(Vector2f(-20.0f, -20.0f));
    UI::RectTransform& badge = make(kUIBadgeNode, &band);
    badge.SetAnchorMin(Vector2f(0.0f, 0.0f));
    badge.SetAnchorMax(Vector2f(0.0f, 0.0f));
    badge.SetPivot(Vector2f(0.0f, 0.0f));
    badge.SetAnchoredPosition(Vector2f(10.0f, 10.0f));
    badge.SetSizeDelta(Vector2f(50.0f, 20.0f));
    AddNodes(file, {&panel.GetGameObject(), &band.GetGameObject(), &badge.GetGameObject()});
}

// The legacy GUI of level 0: a GUIText in the built-in font and a GUITexture of a nine-slice frame.
void AddLegacyGUI(SampleFile& file)
{
    GameObject& label =
        MakeLitNode(kGUITextNode, Vector3f(kGUITextPosition[0], kGUITextPosition[1], 0.0f), Vector3f(), "GUIText");
    auto* text = static_cast<GUIText*>(label.FindComponentExactClass(ClassID::GUIText));
    text->m_Text = kGUIText;

    auto* frame = static_cast<Texture2D*>(enginesetup::MakeInstance(ClassID::Texture2D, "GUI Frame"));
    frame->SetName("GUI Frame");
    frame->InitImages(kGUIFrameSize, kGUIFrameSize, kTexFormatRGBA32, 0, 1);
    uint8_t* texels = frame->GetRawImageData();
    for (int y = 0; y < kGUIFrameSize; ++y)
        for (int x = 0; x < kGUIFrameSize; ++x)
        {
            const bool border = x < kGUIFrameBorder || y < kGUIFrameBorder || x >= kGUIFrameSize - kGUIFrameBorder ||
                                y >= kGUIFrameSize - kGUIFrameBorder;
            std::memcpy(texels + (size_t(y) * kGUIFrameSize + size_t(x)) * 4,
                        border ? kGUIFrameBorderColor : kGUIFrameCentreColor, 4);
        }
    frame->SetFilterMode(0);
    frame->SetWrapMode(1);
    GameObject& frameNode = MakeLitNode(
        kGUITextureNode, Vector3f(kGUITexturePosition[0], kGUITexturePosition[1], 1.0f), Vector3f(), "GUITexture");
    frameNode.GetTransform().SetLocalScale(Vector3f(0.0f, 0.0f, 1.0f));
    auto* texture = static_cast<GUITexture*>(frameNode.FindComponentExactClass(ClassID::GUITexture));
    texture->m_Texture = frame;
    texture->m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    texture->m_PixelInset = Rectf{kGUITextureInset[0], kGUITextureInset[1], kGUITextureInset[2], kGUITextureInset[3]};
    texture->m_LeftBorder = texture->m_RightBorder = texture->m_TopBorder = texture->m_BottomBorder = kGUIFrameBorder;
    file.Add(*frame);
    AddNodes(file, {&label, &frameNode});
}

} // namespace

const LitSceneValues& GetLitSceneValues()
{
    static const LitSceneValues s_Values = {
        {0.0f, 3.0f, -7.0f}, 20.0f, 60.0f, {0.1f, 0.2f, 0.4f}, {0.2f, 0.8f, 0.2f}, {0.8f, 0.4f, 0.2f}, 45.0f, {35.26439f, -45.0f, 0.0f},
        {0.7f, 0.6f, 0.3f}, {100.0f, 2.0f, -6.0f}, {0.05f, 0.04f, 0.04f}, {1.0f, 1.0f, 1.0f},
    };
    return s_Values;
}

const HumValues& GetHumValues()
{
    static const HumValues values = {0.5f, 48000u, {110.0f, 165.0f}, 0.2f};
    return values;
}

const ExhaustValues& GetExhaustValues()
{
    static const ExhaustValues values = {{-2.5f, 0.3f, 8.6f}, 1.0f, 2.5f, 0.5f, 10, 20261228u, {255, 0, 255}};
    return values;
}

const SignValues& GetSignValues()
{
    static const SignValues s_Values = {{0.0f, 2.0f, 1.8f}, "Sample Bricks", "Sample Bricks Diffuse", "bricks", 101,
                                        {1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}};
    return s_Values;
}

const CarSetupValues& GetCarSetupValues()
{
    static const CarSetupValues s_Values = {
        27,
        1240.5f,
        true,
        "Ann Kavra",
        int32_t(samplescripts::Surface::Gravel),
        {-0.25f, 0.5f, 1.75f},
        {0.75f, 0.125f, 0.0625f, 1.0f},
        {3136, 1888, 1330, 1000, 814},
        {92.25f, 91.5f, 90.875f},
        "Driver Seat",
        2.125f,
        2,
        {{0.0f, 120.0f}, {0.5f, 260.0f}, {1.0f, 180.0f}},
        {{0xFF2000u, 0}, {0x2040FFu, 65535}},
        {{255, 0}, {64, 40000}, {0, 65535}},
    };
    return s_Values;
}

const RaceDirectorValues& GetRaceDirectorValues()
{
    static const RaceDirectorValues s_Values = {3, 2.0f, 2.0f, "Credits"};
    return s_Values;
}

ScriptManager* MakeBundleScriptManager(const std::vector<const char*>& assemblies)
{
    ScopedLogCapture log;
    auto* manager = static_cast<ScriptManager*>(enginesetup::MakeInstance(ClassID::ScriptManager, "ScriptManager"));
    std::vector<EngineString> names;
    for (const char* assembly : assemblies)
        names.push_back(EngineString(assembly));
    manager->SetAssemblyNames(names);
    manager->OnAfterLoad(0);
    for (const std::string& text : log.Texts())
        if (!IsEngineImageLookup(text))
            LogString(text.c_str());
    return manager;
}

std::set<int> MakeSharedObjects()
{
    std::set<int> ids;
    s_Shared.scriptManager = MakeBundleScriptManager({"KavraEngine.dll", samplescripts::kImageName});
    ids.insert(s_Shared.scriptManager->GetInstanceID());
    ScriptingImagePtr image = ScriptingFindAssemblyImage(samplescripts::kImageName);
    for (const char* className : samplescripts::kScriptClassNames)
    {
        ScriptAsset* script =
            CreateScriptAssetForClass(ScriptingClassFromName(image, samplescripts::kNamespace, className));
        script->SetName(className);
        s_Shared.scripts.push_back(script);
        ids.insert(script->GetInstanceID());
    }
    s_Shared.resource =
        static_cast<TextAsset*>(enginesetup::MakeInstance(ClassID::TextAsset, kResourceAsset.name));
    s_Shared.resource->SetName(kResourceAsset.name);
    s_Shared.resource->SetScript(EngineString(kResourceAsset.text));
    ids.insert(s_Shared.resource->GetInstanceID());
    s_Shared.clip = static_cast<AnimationClip*>(enginesetup::MakeInstance(ClassID::AnimationClip, kSampleClipName));
    FillSampleAnimationClip(*s_Shared.clip);
    ids.insert(s_Shared.clip->GetInstanceID());
    return ids;
}

void FillSampleAnimationClip(AnimationClip& clip)
{
    clip.SetName(kSampleClipName);
    clip.SetWrapMode(2);
    Vector3Curve position;
    position.path = kSampleClipPath;
    position.curve.AddKey(KeyframeVec3(kSampleClipStart, Vector3f(0.0f, 1.0f, 0.0f)));
    position.curve.AddKey(KeyframeVec3(1.0f, Vector3f(0.0f, 1.5f, 0.0f)));
    position.curve.AddKey(KeyframeVec3(2.0f, Vector3f(0.0f, 1.0f, 0.0f)));
    clip.GetPositionCurves().push_back(position);
    QuaternionCurve rotation;
    rotation.path = kSampleClipPath;
    rotation.curve.AddKey(KeyframeQuat(kSampleClipStart, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    rotation.curve.AddKey(KeyframeQuat(1.0f, Quaternionf(0.0f, 0.0f, 0.2588190f, 0.9659258f)));
    rotation.curve.AddKey(KeyframeQuat(2.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    clip.GetRotationCurves().push_back(rotation);
    FloatCurve scale;
    scale.path = kSampleClipPath;
    scale.attribute = "m_LocalScale.y";
    scale.classID = ClassID::Transform;
    scale.curve.AddKey(Keyframe(0.5f, 1.0f));
    scale.curve.AddKey(Keyframe(1.5f, 1.25f));
    clip.GetFloatCurves().push_back(scale);
    AnimationEvent wave;
    wave.time = 0.5f;
    wave.functionName = "OnFlagWave";
    AnimationEvent done;
    done.time = kSampleClipStop;
    done.functionName = "OnFlagDone";
    done.intParameter = 1;
    clip.GetEvents() = {wave, done};
}

void ForgetSharedObjects()
{
    s_Shared = SharedObjects();
}

void SampleFile::ReferTo(const std::string& otherFile, int instanceID, int32_t pathID)
{
    size_t index = 0;
    while (index < m_Externals.size() && m_Externals[index] != otherFile)
        ++index;
    if (index == m_Externals.size())
    {
        m_Externals.push_back(otherFile);
        m_Writer.AddExternal(otherFile);
    }
    m_Writer.MapReference(instanceID, FileAndPathID{int32_t(index + 1), pathID});
}

int32_t SampleFile::Add(Object& object, int32_t pathID)
{
    m_LastPathID = pathID != 0 ? pathID : m_LastPathID + 1;
    m_Writer.AddObject(m_LastPathID, object);
    return m_LastPathID;
}

// The hum's clip: a mono 16-bit WAV of two sines (110 Hz and 165 Hz, 0.2 each), 2D, decompressed on load.
std::vector<uint8_t> HumWav()
{
    const HumValues& values = GetHumValues();
    const uint32_t frames = uint32_t(values.seconds * float(values.rate));
    std::vector<uint8_t> out;
    auto put = [&](uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + frames * 2, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(values.rate, 4);
    put(values.rate * 2, 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i)
    {
        const double t = double(i) / double(values.rate);
        double sample = 0.0;
        for (float tone : values.tones)
            sample += values.amplitude * std::sin(6.283185307179586 * double(tone) * t);
        put(uint32_t(uint16_t(int16_t(std::lround(sample * 32767.0)))), 2);
    }
    return out;
}

void AddHum(SampleFile& file)
{
    auto* clip = static_cast<AudioClip*>(enginesetup::MakeInstance(ClassID::AudioClip, kHumClipName));
    clip->SetName(kHumClipName);
    clip->Set3D(true);
    clip->SetStreamMode(AudioClip::kDecompressOnLoad);
    clip->SetType(AudioKit::kSoundTypeWAV);
    const std::vector<uint8_t> wav = HumWav();
    clip->SetAudioData(wav.data(), wav.size());
    GameObject& node = MakeLitNode(kHumNode, Vector3f(), Vector3f(), "AudioSource");
    auto* source = static_cast<AudioSource*>(node.FindComponentExactClass(ClassID::AudioSource));
    source->SetClip(clip);
    source->SetLoop(true);
    source->SetPlayOnAwake(true);
    // Heard in 3D from the camera, fading along its own curve out to 40 units (never below a quarter).
    source->SetRolloffMode(AudioSource::kRolloffCustom);
    source->SetMaxDistance(40.0f);
    const AnimationCurve::Key rolloff[] = {AnimationCurve::Key(0.0f, 1.0f), AnimationCurve::Key(1.0f, 0.25f)};
    source->GetRolloffCurve().Assign(rolloff, 2);
    AddNodes(file, {&node});
    file.Add(*clip);
}

// The exhaust's shader: the particles' vertex colour, blended over what is there.
std::string ExhaustShaderSource()
{
    const std::string body =
        "#ifdef VERTEX\n"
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
    return "Shader \"Sample/Exhaust\" { SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { "
           "Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha " +
           LitProgram(body) + " } } }";
}

// Behind the car: a puff of exhaust at the start of every loop.
void AddExhaust(SampleFile& file)
{
    const ExhaustValues& values = GetExhaustValues();
    GameObject* node =
        &MakeLitNode(kExhaustNode, Vector3f(values.position[0], values.position[1], values.position[2]),
                     Vector3f(), "ParticleSystem");
    auto& system = *static_cast<ParticleSystem*>(node->FindComponentExactClass(ClassID::ParticleSystem));
    // Drawn by its renderer (made with the system) as vertex-coloured billboards.
    auto* shader = static_cast<Shader*>(enginesetup::MakeInstance(ClassID::Shader, "Sample Exhaust"));
    shader->SetName("Sample Exhaust");
    shader->TextAsset::SetScript(EngineString(ExhaustShaderSource().c_str()), true);
    auto* material =
        static_cast<Kavra::Material*>(enginesetup::MakeInstance(ClassID::Material, "Sample Exhaust"));
    material->SetName("Sample Exhaust");
    material->SetShader(shader);
    if (auto* renderer = static_cast<ParticleSystemRenderer*>(
            node->FindComponentExactClass(ClassID::ParticleSystemRenderer)))
    {
        renderer->SetMaterialCount(1);
        renderer->SetMaterialAtIndex(material->GetInstanceID(), 0);
    }
    ParticleMainSettings& settings = system.GetSettings();
    settings.lengthInSec = values.duration;
    settings.looping = true;
    settings.playOnAwake = true;
    settings.moveWithTransform = true;
    settings.randomSeed = values.randomSeed;
    InitialModule& initial = system.GetInitialModule();
    initial.startLifetime.scalar = values.lifetime;
    initial.startLifetime.BuildOptimized();
    initial.startSpeed.scalar = values.speed;
    initial.startSpeed.BuildOptimized();
    EmissionModule& emission = system.GetEmissionModule();
    emission.rate.scalar = 0.0f;
    emission.rate.BuildOptimized();
    emission.burstCount = 1;
    emission.burstTimes[0] = 0.0f;
    emission.burstCounts[0] = values.burstCount;
    initial.startColor.maxColor = ColorRGBA32(values.color[0], values.color[1], values.color[2], 255);
    AddNodes(file, {node});
    file.Add(*shader);
    file.Add(*material);
}

void AddMainData(SampleFile& file)
{
    for (size_t i = 0; i < s_Shared.scripts.size(); ++i)
        file.ReferTo(kScriptsFile, s_Shared.scripts[i]->GetInstanceID(), ScriptPathID(i));
    file.ReferTo(kScriptsFile, s_Shared.resource->GetInstanceID(), ResourcePathID());
    // The canvas's default shaders, found by name through the script mapper.
    const std::pair<const char*, std::string> canvasShaders[] = {
        {UI::kDefaultCanvasShaderName, UI::DefaultCanvasShaderSource()},
        {UI::kDefaultCanvasFontShaderName, UI::DefaultCanvasFontShaderSource()}};
    std::vector<Shader*> mappedShaders;
    for (const auto& [name, source] : canvasShaders)
    {
        auto* shader = static_cast<Shader*>(enginesetup::MakeInstance(ClassID::Shader, name));
        shader->SetName(name);
        shader->TextAsset::SetScript(EngineString(source.c_str()), true);
        mappedShaders.push_back(shader);
        file.Add(*shader);
    }
    for (const ClassTableEntry& entry : kEngineClassTable)
    {
        if (entry.isAbstract || !Object::IsClassRegistered(entry.classID) ||
            !Object::IsDerivedFromClassID(entry.classID, ClassID::GlobalGameManager))
            continue;
        Object* manager = entry.classID == ClassID::ScriptManager
                              ? s_Shared.scriptManager
                              : enginesetup::MakeInstance(entry.classID, entry.name);
        FillGlobalManager(*manager);
        if (entry.classID == ClassID::ScriptMapper)
            for (size_t i = 0; i < mappedShaders.size(); ++i)
                static_cast<ScriptMapper*>(manager)->AddShader(mappedShaders[i]->GetInstanceID(),
                                                               canvasShaders[i].first);
        file.Add(*manager);
    }
    LitAssets lit = MakeLitAssets();
    GameObject* crate = AddScene(file, kLevel0Scene, true, kCrateBodyNode);
    // The falling crate draws where its 2D body takes it, in front of the lit block. Its body rests on the
    // ground's 2D box, whose top is half a metre above the lit floor: the drawn cube hangs below the body
    // by that much, so that it stands on the floor.
    if (crate != nullptr)
    {
        const LitSceneValues& values = GetLitSceneValues();
        AddRenderer(*crate, lit.AddMesh(MakeCubeMesh()), lit.AddMaterial("Sample Crate", values.crateAlbedo));
        file.Add(*crate->FindComponentExactClass(ClassID::MeshFilter));
        file.Add(*crate->FindComponentExactClass(ClassID::MeshRenderer));
    }
    AddLitScene(file, lit);
    lit.AddTo(file);
    // The sign stands upright behind the lit corner, facing the camera.
    const SignValues& sign = GetSignValues();
    ProceduralAssets procedural = MakeProceduralAssets();
    GameObject& signNode = MakeLitNode(kSignNode, Vector3f(sign.centre[0], sign.centre[1], sign.centre[2]),
                                       Vector3f(-90.0f, 0.0f, 0.0f), nullptr);
    AddRenderer(signNode, *procedural.mesh, *procedural.material);
    AddNodes(file, {&signNode});
    AddPitWall(file);
    procedural.AddTo(file);
    AddHum(file);
    AddTitleText(file);
    AddExhaust(file);
    AddUIPanel(file);
    AddLegacyGUI(file);
}

void AddLevel(SampleFile& file, int level)
{
    if (level == 1)
    {
        AddScene(file, kLevel1Scene, false);
        AddGarageView(file);
    }
}

void AddSharedAssets(SampleFile& file, int level)
{
    auto* preload = static_cast<PreloadData*>(enginesetup::MakeInstance(ClassID::PreloadData, ""));
    file.Add(*preload, kPreloadDataPathID);
    if (level == 0)
    {
        for (size_t i = 0; i < s_Shared.scripts.size(); ++i)
        {
            file.Add(*s_Shared.scripts[i], ScriptPathID(i));
            preload->m_Assets.push_back(PPtr<Object>::FromInstanceID(s_Shared.scripts[i]->GetInstanceID()));
        }
        file.Add(*s_Shared.resource, ResourcePathID());
        preload->m_Assets.push_back(PPtr<Object>::FromInstanceID(s_Shared.resource->GetInstanceID()));
        file.Add(*s_Shared.clip, ClipPathID());
        preload->m_Assets.push_back(PPtr<Object>::FromInstanceID(s_Shared.clip->GetInstanceID()));
    }
    for (const SharedAsset& asset : kSharedAssets)
    {
        if (asset.level != level)
            continue;
        auto* text = static_cast<TextAsset*>(enginesetup::MakeInstance(ClassID::TextAsset, asset.name));
        text->SetName(asset.name);
        text->SetScript(EngineString(asset.text));
        file.Add(*text);
        preload->m_Assets.push_back(PPtr<Object>::FromInstanceID(text->GetInstanceID()));
    }
}

const char* BuiltinFontFilePath()
{
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

void AddBuiltinResources(SampleFile& file)
{
    size_t count = 0;
    const BuiltinResourceRow* rows = GetBuiltinResourceRows(count);
    // A file's object table is ordered by path ID.
    std::vector<const BuiltinResourceRow*> sorted;
    for (size_t i = 0; i < count; ++i)
        sorted.push_back(&rows[i]);
    std::sort(sorted.begin(), sorted.end(),
              [](const BuiltinResourceRow* a, const BuiltinResourceRow* b) { return a->pathID < b->pathID; });
    BuiltinMaking making;
    for (const BuiltinResourceRow* row : sorted)
    {
        const int classID = Object::StringToClassID(row->className);
        if (classID >= 0 && Object::IsClassRegistered(classID))
            if (Object* resource = MakeBuiltinResource(*row, classID, making))
                file.Add(*resource, row->pathID);
    }
}
} // namespace sampledata
