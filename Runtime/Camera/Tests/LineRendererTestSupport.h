#pragma once

// What the line and trail renderer tests share: a dynamic buffer in CPU memory that keeps the strip
// vertices a draw wrote, a recording device lending it, and a fixture with a current camera at the
// origin looking down +z (its world-to-camera matrix negates z).

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/LineStrip.h"

namespace linetest
{
class StripDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode, void** outVertices,
                  void** outIndices) override
    {
        ++chunkRequests;
        if (refuse)
            return false;
        mask = channelMask;
        mode = renderMode;
        asked[0] = maxVertices;
        asked[1] = maxIndices;
        vertices.assign(maxVertices, LineStripVertex{Vector3f(7, 7, 7), 0xDEADBEEFu, 7.0f, 7.0f});
        *outVertices = vertices.data();
        *outIndices = nullptr;
        return true;
    }
    void ReleaseChunk(uint32_t v, uint32_t i) override
    {
        released[0] = v;
        released[1] = i;
    }
    void DrawChunk(uint32_t) override { ++draws; }

    std::vector<LineStripVertex> vertices;
    uint32_t mask = 0;
    int mode = -1;
    uint32_t asked[2] = {};
    uint32_t released[2] = {};
    int chunkRequests = 0;
    int draws = 0;
    bool refuse = false;
};

class StripDevice : public GfxDeviceRecorder
{
public:
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
    StripDynamicVBO dynamic;
};

class LineTest : public cameratest::CameraTest
{
protected:
    void SetUp() override
    {
        cameratest::CameraTest::SetUp();
        SetGfxDevice(&stripDevice);
    }
    void TearDown() override
    {
        SetGfxDevice(&device);
        cameratest::CameraTest::TearDown();
    }
    // The current camera: at the origin, unrotated.
    Camera& UseCameraAtOrigin()
    {
        Camera& camera = MakeCamera("Eye");
        manager->SetCurrentCamera(&camera);
        return camera;
    }
    static VertexChannelBindings StripBindings()
    {
        VertexChannelBindings b;
        b.Bind(kVertexChannelPosition, 1);
        b.Bind(kVertexChannelColor, 2);
        b.Bind(kVertexChannelUV0, 5);
        return b;
    }

    StripDevice stripDevice;
};

inline void ExpectPosition(const LineStripVertex& v, float x, float y, float z)
{
    EXPECT_NEAR(v.position.x, x, 1e-5f);
    EXPECT_NEAR(v.position.y, y, 1e-5f);
    EXPECT_NEAR(v.position.z, z, 1e-5f);
}
} // namespace linetest
