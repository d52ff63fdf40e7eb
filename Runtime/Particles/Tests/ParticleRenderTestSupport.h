#pragma once

// What the particle renderer tests share: a dynamic buffer in CPU memory that keeps every chunk a draw
// wrote (its bytes, counts and layout), a recording device lending it, and a particle scene with a current
// camera at the origin looking down +z (its view matrix negates z) set as the device's view.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Particles/Rendering/ParticleGeometry.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace particletest
{
class CapturingDynamicVBO : public DynamicVBO
{
public:
    struct Chunk
    {
        uint32_t mask = 0;
        int mode = -1;
        uint32_t askedVertices = 0, askedIndices = 0;
        uint32_t releasedVertices = 0, releasedIndices = 0;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
        bool drawn = false;
    };

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                  void** outVertices, void** outIndices) override
    {
        ++requests;
        if (refusals > 0)
        {
            --refusals;
            return false;
        }
        Chunk chunk;
        chunk.mask = channelMask;
        chunk.mode = renderMode;
        chunk.askedVertices = maxVertices;
        chunk.askedIndices = maxIndices;
        // Filled with a pattern: bytes a draw forgets to write show.
        chunk.vertices.assign(size_t(maxVertices) * GetDefaultVertexStride(channelMask), 0xA5);
        chunk.indices.assign(maxIndices, 0xA5A5);
        chunks.push_back(std::move(chunk));
        *outVertices = chunks.back().vertices.data();
        *outIndices = maxIndices > 0 ? chunks.back().indices.data() : nullptr;
        return true;
    }
    void ReleaseChunk(uint32_t v, uint32_t i) override
    {
        chunks.back().releasedVertices = v;
        chunks.back().releasedIndices = i;
    }
    void DrawChunk(uint32_t) override { chunks.back().drawn = true; }

    // Quad vertex k of the chunk.
    ParticleQuadVertex Quad(size_t chunk, size_t k) const
    {
        ParticleQuadVertex v;
        std::memcpy(&v, chunks[chunk].vertices.data() + k * sizeof(ParticleQuadVertex), sizeof(v));
        return v;
    }

    std::vector<Chunk> chunks;
    int requests = 0;
    int refusals = 0; // the next this many requests are refused (a large number: all of them)
};

class CapturingDevice : public GfxDeviceRecorder
{
public:
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
    CapturingDynamicVBO dynamic;
};

class ParticleRenderTest : public ParticleSceneTest
{
protected:
    void SetUp() override
    {
        ParticleSceneTest::SetUp();
        SetGfxDevice(&capture);
    }
    void TearDown() override
    {
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        meshes.clear();
        ParticleSceneTest::TearDown();
        SetGfxDevice(&device);
    }
    // A new empty mesh, destroyed at the end of the test.
    Mesh& NewMesh()
    {
        auto* mesh = static_cast<Mesh*>(
            Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        meshes.push_back(mesh);
        return *mesh;
    }
    // The current camera at the origin looking down +z; the device's view is its world-to-camera matrix.
    Camera& UseCamera(bool orthographic = false)
    {
        Camera& camera = MakeCamera("Eye");
        camera.SetOrthographic(orthographic);
        manager->SetCurrentCamera(&camera);
        capture.SetViewMatrix(camera.GetWorldToCameraMatrix());
        return camera;
    }
    static ParticleRecord Particle(const Vector3f& position, float size = 1.0f, uint32_t seed = 1)
    {
        ParticleRecord r = {};
        r.position = position;
        r.axisOfRotation = Vector3f(0.0f, 1.0f, 0.0f);
        r.size = size;
        r.color = ColorRGBA32(255, 255, 255, 255);
        r.randomSeed = seed;
        r.lifetime = 1.0f;
        r.startLifetime = 1.0f;
        return r;
    }
    // A system on a game object of its own holding the particles, with its renderer.
    ParticleSystemRenderer& MakeDrawnSystem(const std::vector<ParticleRecord>& particles,
                                            const char* name = "Drawn")
    {
        ParticleSystem& system = MakeSystem(name);
        if (!particles.empty())
            system.SetParticles(particles.data(), particles.size());
        ParticleSystemRenderer* renderer = system.GetRenderer();
        EXPECT_NE(renderer, nullptr);
        return *renderer;
    }
    static VertexChannelBindings QuadBindings()
    {
        VertexChannelBindings b;
        b.Bind(kVertexChannelPosition, 0);
        b.Bind(kVertexChannelColor, 1);
        b.Bind(kVertexChannelUV0, 2);
        return b;
    }

    CapturingDevice capture;
    std::vector<Mesh*> meshes;
};

inline void ExpectNear(const Vector3f& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}
} // namespace particletest
