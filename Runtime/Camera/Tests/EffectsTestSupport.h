#pragma once

// What the halo and flare tests share: a dynamic buffer in CPU memory that keeps every chunk a draw
// wrote (with the device's view and world matrices at the draw), a recording device lending it, the
// shader system with the two hidden effect shaders registered in a script mapper, and the scene's render
// settings and halo manager in the manager context.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/Effects/Flare.h"
#include "Runtime/Camera/Effects/Halo.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Geometry/Ray.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include <cstdio>

namespace effectstest
{
struct CapturedChunk
{
    uint32_t mask = 0;
    int mode = -1;
    // Requested and released counts are kept apart, so a test can see how much was reserved and
    // how much was used.
    uint32_t askedVertices = 0;
    uint32_t releasedVertices = 0;
    std::vector<FlareVertex> vertices; // the 24-byte vertex of channels 0x0D (halos share the layout)
    bool drawn = false;
    // Meaningful only once drawn is true.
    Matrix4x4f viewAtDraw;
    Matrix4x4f worldAtDraw;
};

class CaptureDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t, int renderMode, void** outVertices,
                  void** outIndices) override
    {
        // A refused request adds no record and leaves both out pointers unwritten, so a caller
        // must not go on to release or draw.
        if (refuse)
            return false;
        CapturedChunk& chunk = chunks.emplace_back();
        chunk.mask = channelMask;
        chunk.mode = renderMode;
        chunk.askedVertices = maxVertices;
        // Every vertex starts with recognisable filler, so one that was counted but not written
        // shows up as position (7, 7, 7) rather than a plausible zero.
        chunk.vertices.assign(maxVertices,
                              FlareVertex{Vector3f(7, 7, 7), ColorRGBA32(1, 2, 3, 4), Vector2f(7, 7)});
        *outVertices = chunk.vertices.data();
        *outIndices = nullptr;
        return true;
    }
    void ReleaseChunk(uint32_t vertices, uint32_t) override
    {
        // Asking for 40 vertices and releasing 8 leaves 8 in the record; the unused filler is cut
        // off.
        chunks.back().releasedVertices = vertices;
        chunks.back().vertices.resize(vertices);
    }
    void DrawChunk(uint32_t) override
    {
        CapturedChunk& chunk = chunks.back();
        chunk.drawn = true;
        // Copied now because the device's matrices can change before the test looks at them.
        chunk.viewAtDraw = GetGfxDevice().GetViewMatrix();
        chunk.worldAtDraw = GetGfxDevice().GetWorldMatrix();
    }

    std::vector<CapturedChunk> chunks;
    bool refuse = false;
};

class CaptureDevice : public GfxDeviceRecorder
{
public:
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
    CaptureDynamicVBO dynamic;
};

// A ray-cast module whose answer the test scripts; every call is logged.
class ScriptedRaycast : public IRaycast
{
public:
    struct Call
    {
        Vector3f origin, direction;
        uint32_t layerMask;
        float maxDistance;
    };
    // Gives only the yes or no answer: the hit structure is left as the caller passed it.
    bool Raycast(const Ray& ray, uint32_t layerMask, RaycastServiceHit&, float maxDistance) override
    {
        calls.push_back({ray.origin, ray.direction, layerMask, maxDistance});
        return blocked;
    }
    std::vector<Call> calls;
    bool blocked = false;
};

// A printf format: the single %s takes the shader name, and a literal percent sign added here
// would have to be doubled.
inline const char* const kHiddenShaderText =
    "Shader \"%s\" { SubShader { Pass { ZWrite Off Blend One One Color (1,1,1,1) } } }";

class EffectsTest : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override { RegisterShaderClasses(); }
    void SetUp() override
    {
        CameraTest::SetUp();
        SetGfxDevice(&captureDevice);
        GetGraphicsCaps().shaderFlags[0] = true;
        GetGraphicsCaps().shaderLevel = 30;
        Surfex::InitializeShaderSystem();
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
        settings = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        mapper = static_cast<ScriptMapper*>(CreateManagerFromCode(ClassID::ScriptMapper));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        halos = static_cast<HaloManager*>(CreateManagerFromCode(ClassID::HaloManager));
        SetManagerPtrInContext(ManagerContext::kHaloManager, halos);
    }
    void TearDown() override
    {
        // Globals are unhooked first, since they may point at objects that end with the test;
        // captureDevice is itself a member of this fixture.
        SetIRaycast(nullptr);
        Surfex::SetShaderBuilder(nullptr);
        SetGfxDevice(&device);
        CameraTest::TearDown();
        Kavra::Material::CleanupClass();
        Surfex::CleanupShaderSystem();
    }

    // Registers a shader under name in the script mapper.
    Shader* AddHiddenShader(const char* name)
    {
        // The fixed text takes 77 characters, so names of up to 178 fit; snprintf would cut a
        // longer one's closing braces.
        char text[256];
        std::snprintf(text, sizeof text, kHiddenShaderText, name);
        auto* shader = static_cast<Shader*>(
            Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        // Capturing starts before the script is set, so that a failed build prints its log
        // messages with the expectation.
        ScopedLogCapture log;
        shader->SetScript(EngineString(text));
        EXPECT_NE(shader->GetRuntimeShader(), nullptr) << log.All();
        mapper->AddShader(shader->GetInstanceID(), name);
        return shader;
    }
    static Texture2D& MakeTexture(int width, int height)
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        // A zero or negative size skips Resize and gives a texture that has only been reset.
        if (width > 0 && height > 0)
        {
            EXPECT_TRUE(texture->Resize(width, height, kTexFormatRGBA32, false));
        }
        return *texture;
    }
    // The camera at the origin looking down +z (world-to-camera negates z), current.
    Camera& UseCameraAtOrigin(const char* name = "Eye")
    {
        Camera& camera = MakeCamera(name);
        camera.SetNear(0.5f);
        camera.SetFar(100.0f);
        manager->SetCurrentCamera(&camera);
        return camera;
    }

    CaptureDevice captureDevice;
    RenderSettings* settings = nullptr;
    ScriptMapper* mapper = nullptr;
    HaloManager* halos = nullptr;
};

inline bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Compares bits, not values: 0.0 and -0.0 count as different, so this suits matrices that were
    // copied, not recomputed.
    return std::memcmp(a.m_Data, b.m_Data, sizeof a.m_Data) == 0;
}

inline void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    // The tolerance applies to each component separately, and a NaN component fails.
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace effectstest
