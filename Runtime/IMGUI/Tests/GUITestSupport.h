#pragma once

// What the GUI tests share: the camera test engine with the shader, text and GUI classes, a dynamic buffer
// in CPU memory that keeps every chunk a draw wrote (vertices, indices, the channel mask of each draw and
// the device matrices at the draw), a recording device lending it, the shader system with a fixed-function
// stand-in of the built-in GUI texture shader answered by the built-in resources, and textures and GUI
// elements on game objects of their own.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/GUILayer.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/IMGUI/RegisterIMGUIClasses.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshCache.h"

namespace guitest
{
struct Vertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(Vertex) == 24);

struct Chunk
{
    uint32_t mask = 0;
    int mode = -1;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> drawMasks;
    Matrix4x4f projectionAtDraw;
    Matrix4x4f viewAtDraw;
    Matrix4x4f clipMatrixAtDraw; // the device's "_GUIClipTextureMatrix"
};

class CaptureVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                  void** outVertices, void** outIndices) override
    {
        if (refuse)
            return false;
        Chunk& chunk = chunks.emplace_back();
        chunk.mask = channelMask;
        chunk.mode = renderMode;
        // Filled with a marker: every slot the draw leaves shows.
        chunk.vertices.assign(maxVertices, Vertex{Vector3f(-7, -7, -7), ColorRGBA32(1, 2, 3, 4), Vector2f(-7, -7)});
        chunk.indices.assign(maxIndices, 0xEEEE);
        *outVertices = chunk.vertices.data();
        *outIndices = chunk.indices.data();
        return true;
    }
    void ReleaseChunk(uint32_t vertices, uint32_t indices) override
    {
        chunks.back().vertices.resize(vertices);
        chunks.back().indices.resize(indices);
    }
    void DrawChunk(uint32_t shaderChannelMask) override
    {
        Chunk& chunk = chunks.back();
        chunk.drawMasks.push_back(shaderChannelMask);
        chunk.projectionAtDraw = GetGfxDevice().GetProjectionMatrix();
        chunk.viewAtDraw = GetGfxDevice().GetViewMatrix();
        int index = -1;
        if (FindBuiltinMatrix("_GUIClipTextureMatrix", index))
            chunk.clipMatrixAtDraw = GetGfxDevice().GetBuiltinParamValues().GetMatrix(index);
    }

    std::vector<Chunk> chunks;
    bool refuse = false;
};

class CaptureDevice : public GfxDeviceRecorder
{
public:
    DynamicVBO& GetDynamicVBO() override { return vbo; }
    CaptureVBO vbo;
};

// The built-in resources: shaders and fonts by name.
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
    void Answer(int classID, const char* name, Object& object)
    {
        byName[std::to_string(classID) + "/" + name] = object.GetInstanceID();
    }
    std::map<std::string, int> byName;
};

// Texture times vertex colour, blended, without depth writes.
inline const char* const kGUITextureShaderText =
    "Shader \"Hidden/Internal-GUITexture\" { Properties { _MainTex (\"Texture\", 2D) = \"white\" {} } SubShader { "
    "Pass { ZWrite Off Cull Off Blend SrcAlpha OneMinusSrcAlpha SetTexture [_MainTex] { combine primary * texture } "
    "} } }";

// The GUI state's current event becomes one of the type at the mouse position with the character, and
// the clip stack is rooted (the visible rect is the screen).
inline void BeginGUIEvent(GUIState& state, int type, float x, float y, uint16_t character = 0)
{
    InputEvent event;
    event.type = InputEvent::Type(type);
    event.mousePosition[0] = x;
    event.mousePosition[1] = y;
    event.character = character;
    state.SetEvent(event);
    state.clip.Begin(state.GetCurrentEvent());
}

class GUIFixture : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterShaderClasses();
        RegisterTextClasses();
        RegisterIMGUIClasses();
    }
    void SetUp() override
    {
        CameraTest::SetUp();
        SetGfxDevice(&capture);
        GetGraphicsCaps().shaderFlags[0] = true;
        GetGraphicsCaps().shaderLevel = 30;
        GetGraphicsCaps().npotSupport = 0;
        Surfex::InitializeShaderSystem();
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
        SetLoadingServices(&resources);
        guiShader = MakeShader(kGUITextureShaderText);
        resources.Answer(ClassID::Shader, "Internal-GUITexture.shader", *guiShader);
        manager->SetWindowRect(Rectf{0, 0, 1024, 768});
    }
    void TearDown() override
    {
        TextMeshCache::Flush();
        SetLoadingServices(nullptr);
        Surfex::SetShaderBuilder(nullptr);
        SetGfxDevice(&device);
        CameraTest::TearDown();
        Kavra::Material::CleanupClass();
        Surfex::CleanupShaderSystem();
    }

    static Shader* MakeShader(const char* text)
    {
        auto* shader =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        ScopedLogCapture log;
        shader->SetScript(EngineString(text));
        EXPECT_NE(shader->GetRuntimeShader(), nullptr) << log.All();
        return shader;
    }
    static Texture2D& MakeTexture(int width, int height, bool mipMaps = false)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        if (width > 0 && height > 0)
        {
            EXPECT_TRUE(texture->Resize(width, height, kTexFormatRGBA32, mipMaps));
        }
        return *texture;
    }
    // A GUI element of the class on a game object of its own at (x, y, z), scaled, on the layer; active.
    template <class T>
    static T& MakeElement(const char* name, const Vector3f& position, const Vector3f& scale = Vector3f(1, 1, 1),
                          uint32_t layer = 0)
    {
        const char* className = T::kClassID == ClassID::GUIText ? "GUIText" : "GUITexture";
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", className, nullptr);
        gameObject->SetLayer(layer);
        gameObject->GetTransform().SetLocalPosition(position);
        gameObject->GetTransform().SetLocalScale(scale);
        auto* element = static_cast<T*>(gameObject->FindComponentExactClass(T::kClassID));
        gameObject->Activate();
        return *element;
    }
    // A camera with a GUI layer on its game object.
    static GUILayer& MakeLayerCamera(const char* name, Camera*& camera)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "Transform", "Camera", "GUILayer", nullptr);
        gameObject->Activate();
        camera = static_cast<Camera*>(gameObject->FindComponentExactClass(ClassID::Camera));
        return *static_cast<GUILayer*>(gameObject->FindComponentExactClass(ClassID::GUILayer));
    }
    std::vector<Chunk>& Chunks() { return capture.vbo.chunks; }

    CaptureDevice capture;
    Resources resources;
    Shader* guiShader = nullptr;
};
} // namespace guitest
