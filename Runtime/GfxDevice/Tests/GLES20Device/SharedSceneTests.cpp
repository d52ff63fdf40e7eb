// The pixel scenes the ES 3.0 device test program draws as well (Tests/Support/DrawScenes.h), here on the
// ES 2.0 device: both devices are held to the same probes.

#include <cstdlib>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/VBOGLES20.h"
#include "Runtime/GfxDevice/Tests/GLES20Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/Tests/Support/DrawScenes.h"

using GLES20SharedScenes = GLES20DeviceTest;

TEST_F(GLES20SharedScenes, EverySceneMatchesItsProbes)
{
    for (const draw_scenes::Scene& scene : draw_scenes::GetScenes())
    {
        SCOPED_TRACE(scene.name);
        draw_scenes::ResetState(*device);
        scene.draw(*device);
        for (const draw_scenes::Probe& probe : scene.probes)
        {
            uint8_t rgba[4];
            ReadBackBuffer(probe.x, probe.y, rgba);
            EXPECT_LE(std::abs(rgba[0] - probe.r), probe.tolerance) << probe.x << "," << probe.y << ": " << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
            EXPECT_LE(std::abs(rgba[1] - probe.g), probe.tolerance) << probe.x << "," << probe.y << ": " << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
            EXPECT_LE(std::abs(rgba[2] - probe.b), probe.tolerance) << probe.x << "," << probe.y << ": " << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
        }
    }
}

// Two quads through the device's streaming buffer with interleaved position and colour: blue below the
// centre, yellow above.
TEST_F(GLES20SharedScenes, StreamedQuadsKeepTheirVertexColours)
{
    draw_scenes::ResetState(*device);
    draw_scenes::DrawStreamedQuads(*device);
    uint8_t rgba[4];
    ReadBackBuffer(16, 16, rgba);
    EXPECT_TRUE(rgba[0] < 3 && rgba[1] < 3 && rgba[2] > 252) << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
    ReadBackBuffer(48, 48, rgba);
    EXPECT_TRUE(rgba[0] > 252 && rgba[1] > 252 && rgba[2] < 3) << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
}

// The same quads when the streaming buffer has no client arrays and writes into its rings of buffer
// objects: the colours are read from the buffer at the same offsets.
TEST_F(GLES20SharedScenes, StreamedQuadsFromRingBuffersKeepTheirVertexColours)
{
    GetGraphicsCaps().useClientSideVertexArrays = false;
    GetGraphicsCaps().useClientSideIndexArrays = false;
    ASSERT_FALSE(device->GetDynamicGLES2VBO().UsesClientMemory());
    draw_scenes::ResetState(*device);
    draw_scenes::DrawStreamedQuads(*device);
    uint8_t rgba[4];
    ReadBackBuffer(16, 16, rgba);
    EXPECT_TRUE(rgba[0] < 3 && rgba[1] < 3 && rgba[2] > 252) << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
    ReadBackBuffer(48, 48, rgba);
    EXPECT_TRUE(rgba[0] > 252 && rgba[1] > 252 && rgba[2] < 3) << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
    device->BindBuffersGLES(0, 0);
}
