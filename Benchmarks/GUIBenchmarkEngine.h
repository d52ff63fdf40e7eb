#pragma once

// What the GUI benchmarks share: the object model with the graphics, shader, text and GUI classes over the
// null device, one texture-times-colour shader answered for every built-in GUI shader, and a bitmap test
// font answered as the built-in "Arial.ttf".

#include <map>
#include <string>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TestFonts.h"
#include "Runtime/Text/TextMeshCache.h"

namespace guibench
{
// Texture times vertex colour, blended: the built-in GUI shaders' stand-in.
inline const char* const kShaderText =
    "Shader \"Hidden/Bench-GUI\" { Properties { _MainTex (\"Texture\", 2D) = "
    "\"white\" {} } SubShader { Pass { "
    "ZWrite Off Cull Off Blend SrcAlpha OneMinusSrcAlpha SetTexture [_MainTex] { "
    "combine primary * texture } } } }";

class Resources : public ILoadingServices
{
public:
    void ResetLoadedLevelState(int) override {}
    AsyncOperation* PreloadLevel(const char*, const char*, int, int, bool) override { return nullptr; }
    void WaitForAllAsyncOperationsToComplete() override {}
    void UpdatePreloading() override {}
    void StopPreloadManager() override {}
    void DeletePreloadManager() override {}
    void InitializeBuiltinResources() override {}
    Object* GetBuiltinResource(int classID, const char* name) override
    {
        const auto found = byName.find(std::to_string(classID) + "/" + name);
        return found != byName.end() ? Object::LookupInstanceID(found->second) : nullptr;
    }
    std::map<std::string, int> byName;
};

// The classes the GUI draws with.
inline void RegisterGUIDrawingClasses()
{
    RegisterGraphicsClasses();
    RegisterShaderClasses();
    RegisterTextClasses();
    RegisterIMGUIClasses();
}

// The device the GUI benchmarks draw into; set before the object model starts.
inline void UseNullDevice()
{
    static NullGfxDevice s_Device;
    SetGfxDevice(&s_Device);
}

// The shader system and the resources answering, once the object model runs with the GUI drawing
// classes; the test font.
inline Font* InstallGUIDrawing(Resources& resources)
{
    GetGraphicsCaps().shaderFlags[0] = true;
    GetGraphicsCaps().shaderLevel = 30;
    Surfex::InitializeShaderSystem();
    Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
    SetLoadingServices(&resources);
    auto* shader = static_cast<Shader*>(
        Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    {
        ScopedLogCapture quiet;
        shader->SetScript(EngineString(kShaderText));
    }
    for (const char* name : {"Internal-GUITexture.shader", "Internal-GUITextureClip.shader",
                             "Internal-GUITextureBlit.shader", "Internal-GUITextureClipText.shader"})
        resources.byName[std::to_string(ClassID::Shader) + "/" + name] = shader->GetInstanceID();
    Font* font = texttest::MakeBitmapTestFont();
    resources.byName[std::to_string(ClassID::Font) + "/Arial.ttf"] = font->GetInstanceID();
    SetDefaultFont(nullptr);
    return font;
}

// Starts it all once, the resources answering; the test font.
inline Font* StartEngine(Resources& resources)
{
    UseNullDevice();
    objectmodeltest::StartObjectModel();
    RegisterGUIDrawingClasses();
    RunClassRegisterCallbacks();
    RunClassInitializeCallbacks();
    return InstallGUIDrawing(resources);
}
} // namespace guibench
