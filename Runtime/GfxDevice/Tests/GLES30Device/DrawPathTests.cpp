// The ES 3.0 device's draw path on an ES 3 context: the shared pixel scenes, attribute layouts, immediate
// mode and multisampling.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VBOGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VertexLayoutGLES30.h"
#include "Runtime/GfxDevice/Tests/GLES30Device/DeviceTestSupportGLES30.h"
#include "Runtime/GfxDevice/Tests/Support/DrawScenes.h"

namespace
{
// The aliases below give this one fixture two suite names, so draw path and immediate mode tests
// are listed separately but share their setup.
class GLES30Draw : public GLES30DeviceTest
{
protected:
    void SetUp() override
    {
        GLES30DeviceTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this line is still reached
        // on an ES 2 context, with a null device.
        if (device != nullptr)
            draw_scenes::ResetState(*device);
    }
};
using GLES30DrawPath = GLES30Draw;
using GLES30Immediate = GLES30Draw;

// Filtering on the first argument separates, for instance, glBindBuffer on GL_ARRAY_BUFFER from
// binds to other targets. Only calls since the last ResetDrawGLCalls are expected in the list.
int CountDraws(const char* name, int64_t arg0)
{
    int n = 0;
    for (const RecordedGLCall& call : GetDrawGLCalls())
        if (call.name == name && call.args[0] == arg0)
            ++n;
    return n;
}
} // namespace

TEST_F(GLES30DrawPath, EverySharedSceneMatchesItsProbes)
{
    for (const draw_scenes::Scene& scene : draw_scenes::GetScenes())
    {
        SCOPED_TRACE(scene.name);
        // Each scene starts from the same state, so a result does not depend on which scenes ran
        // before it.
        draw_scenes::ResetState(*device);
        scene.draw(*device);
        for (const draw_scenes::Probe& probe : scene.probes)
        {
            uint8_t rgba[4];
            ReadBackBuffer(probe.x, probe.y, rgba);
            // The bytes promote to int before the subtraction, so a difference may be negative:
            // reading 250 for an expected 255 gives -5, which passes at a tolerance of 5. Alpha is
            // read but not compared.
            EXPECT_LE(std::abs(rgba[0] - probe.r), probe.tolerance) << probe.x << "," << probe.y << ": " << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
            EXPECT_LE(std::abs(rgba[1] - probe.g), probe.tolerance) << probe.x << "," << probe.y << ": " << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
            EXPECT_LE(std::abs(rgba[2] - probe.b), probe.tolerance) << probe.x << "," << probe.y << ": " << int(rgba[0]) << " " << int(rgba[1]) << " " << int(rgba[2]);
        }
    }
}

// exp2 in x, exp in y, the linear terms in z and w, for every fog mode alike.
TEST_F(GLES30DrawPath, FogParametersHoldEachExponentialFogInItsOwnComponent)
{
    for (int mode = 1; mode <= 3; ++mode)
    {
        const Vector4f values = draw_scenes::FogParametersOfADraw(*device, mode, 0.5f);
        // The comparison is exact, so the device has to arrive at the same float products. At
        // density 0.5 they are about 0.60056 in x and 0.72135 in y, whatever the mode; only z and
        // w depend on it, being -1 and 1 for mode 1 and 0 otherwise.
        EXPECT_EQ(values.x, 0.5f * 1.2011224f) << mode;
        EXPECT_EQ(values.y, 0.5f * 1.442695f) << mode;
        EXPECT_EQ(values.z, mode == 1 ? -1.0f : 0.0f) << mode;
        EXPECT_EQ(values.w, mode == 1 ? 1.0f : 0.0f) << mode;
    }
}

TEST_F(GLES30DrawPath, LayoutsEnableAndBindOnlyWhatChanges)
{
    std::vector<uint8_t> bytes(64 * 16);
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    for (GLuint b : buffers)
    {
        glBindBuffer(GL_ARRAY_BUFFER, b);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes.size()), bytes.data(), GL_STATIC_DRAW);
    }
    // Makes the cache forget earlier layouts; an attribute it still held as enabled would lower
    // the count of five enables below.
    ResetVertexAttributeCacheGLES30();
    VertexAttributeLayoutGLES30 wide;
    for (int i = 0; i < 5; ++i)
    {
        // After the loop the mask is 31, locations 0 to 4. Locations 0 and 1 read the first buffer
        // and 2 to 4 the second, at byte offsets 0, 4, 8, 12 and 16.
        wide.enabledMask |= 1u << i;
        wide.buffers[i] = i < 2 ? buffers[0] : buffers[1];
        wide.attributes[i] = {uint64_t(4 * i), uint8_t(i < 2 ? 2 : 0), 4, 16};
    }
    ResetDrawGLCalls();
    ApplyVertexAttributeLayoutGLES30(wide);
    EXPECT_EQ(CountDrawGLCalls("glEnableVertexAttribArray"), 5);
    // One bind of 0 first, then one per change of buffer: locations 0 and 1 share the first.
    EXPECT_EQ(CountDrawGLCalls("glBindBuffer"), 3);
    // Byte format: location 0 is not normalized, location 1 is.
    std::vector<int64_t> normalized;
    for (const RecordedGLCall& call : GetDrawGLCalls())
        if (call.name == "glVertexAttribPointer")
            normalized.push_back(call.args[3]);
    EXPECT_EQ(normalized, (std::vector<int64_t>{0, 1, 0, 0, 0}));

    VertexAttributeLayoutGLES30 narrow;
    narrow.enabledMask = 1;
    narrow.buffers[0] = buffers[0];
    narrow.attributes[0] = {0, 0, 3, 16};
    ResetDrawGLCalls();
    ApplyVertexAttributeLayoutGLES30(narrow);
    // Going from mask 31 to mask 1 leaves location 0 enabled, so nothing is enabled and only
    // locations 1 to 4 are disabled.
    EXPECT_EQ(CountDrawGLCalls("glEnableVertexAttribArray"), 0);
    EXPECT_EQ(CountDrawGLCalls("glDisableVertexAttribArray"), 4);
    EXPECT_EQ(GetEnabledVertexAttributesGLES30(), 1u);
    // The same layout again enables and disables nothing but binds 0, binds the buffer and points the
    // array once more.
    ResetDrawGLCalls();
    ApplyVertexAttributeLayoutGLES30(narrow);
    EXPECT_EQ(CountDrawGLCalls("glEnableVertexAttribArray"), 0);
    EXPECT_EQ(CountDrawGLCalls("glDisableVertexAttribArray"), 0);
    EXPECT_EQ(CountDrawGLCalls("glBindBuffer"), 2);
    EXPECT_EQ(CountDrawGLCalls("glVertexAttribPointer"), 1);
    // Keeps the cache from carrying a layout that names the deleted buffers into the next test.
    ResetVertexAttributeCacheGLES30();
    glDeleteBuffers(2, buffers);
}

// GL detaches attributes from a deleted buffer and may give its name to the next buffer made: a layout
// naming a pooled buffer that was deleted since the last apply still points its attributes, and they read
// the buffer that holds the name now.
TEST_F(GLES30DrawPath, ALayoutAfterItsBufferWasDeletedPointsItsAttributesAgain)
{
    // The buffer is given a pointer to this pool, so the pool is declared first and outlives the
    // explicit delete below.
    BufferManagerGLES30 pool;
    const float position[3] = {0.25f, 0.5f, 0.0f};
    auto* buffer = new DataBufferGLES30(&pool, 12, kDataBufferVertexStatic);
    buffer->AllocateWithData(12, position);
    const GLuint name = buffer->GetName();
    VertexAttributeLayoutGLES30 layout;
    layout.enabledMask = 1;
    layout.buffers[0] = name;
    layout.attributes[0] = {0, 0, 3, 12};
    ResetVertexAttributeCacheGLES30();
    ApplyVertexAttributeLayoutGLES30(layout);
    GLint bound = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), name);
    delete buffer;
    // A binding of 0 shows that the delete really released the GL name, which is the situation the
    // second apply has to handle.
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    ResetDrawGLCalls();
    ApplyVertexAttributeLayoutGLES30(layout);
    // The attribute is pointed again although the layout is unchanged, while the enable is skipped
    // because location 0 stayed enabled. Skipping the pointer call as well would leave the
    // attribute detached.
    EXPECT_EQ(CountDrawGLCalls("glVertexAttribPointer"), 1);
    EXPECT_EQ(CountDrawGLCalls("glEnableVertexAttribArray"), 0);
    ResetVertexAttributeCacheGLES30();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &name); // the bind above made the name again
}

TEST_F(GLES30DrawPath, FourSamplesResolveATriangleEdgeToIntermediateValues)
{
    const TextureID texture = device->CreateTextureID();
    // Four samples per pixel and no texture behind the surface; the single-sample surface made
    // later receives the resolve.
    RenderSurfaceHandle msaa = device->CreateRenderColorSurface(0, 64, 64, 4, 0, 2, 0, 0);
    ASSERT_NE(msaa, nullptr);
    device->SetRenderTargets(1, &msaa, nullptr, 0, -1);
    draw_scenes::DiagonalEdgeTriangle(*device);
    // Made after the draw: making a texture surface binds its texture, which the fixed-function state
    // would then sample.
    RenderSurfaceHandle resolved = device->CreateRenderColorSurface(texture, 64, 64, 1, 0, 2, 0, 0);
    ASSERT_NE(resolved, nullptr);
    device->ResolveColorSurface(msaa, resolved);
    // Moves rendering off the multisampled surface before it is destroyed at the end of the test.
    device->SetRenderTargets(1, &backColor, backDepth, 0, -1);
    int intermediate = 0;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
        {
            uint8_t rgba[4];
            ReadTexture(GLuint(GetGLTextureName(texture)), GL_TEXTURE_2D, x, y, rgba);
            // A pixel with one, two or three of its four samples covered resolves to about 64, 128
            // or 191, inside this window. Without multisampling every pixel would be near 0 or 255
            // and the count would stay at 0.
            if (rgba[0] > 20 && rgba[0] < 235)
                ++intermediate;


        }
    // Along the 64-pixel diagonal most pixels are partly covered; the rest of the target is 0 or 255.
    EXPECT_GT(intermediate, 30);
    // The upper bound catches a result that is blurred well beyond the edge: 200 is about three
    // pixels for each of the 64 rows.
    EXPECT_LT(intermediate, 200);
    device->DestroyRenderSurface(msaa);
    device->DestroyRenderSurface(resolved);
    device->DeleteTexture(texture);
}

TEST_F(GLES30Immediate, SmallBatchesDrawFromClientMemoryAndLargerOnesFromThePool)
{
    const auto draw = [&](int vertices) {
        device->ImmediateBegin(kPrimitiveTriangles);
        for (int i = 0; i < vertices; ++i)
            device->ImmediateVertex(0.0f, 0.0f, 0.0f);
        // Reset after the vertices are queued, so that only the calls made by ImmediateEnd are
        // counted.
        ResetDrawGLCalls();
        device->ImmediateEnd();
    };
    // A vertex takes 412 bytes, so four make 1648 and five make 2060; the switch from client
    // memory to the pool lies between those sizes.
    draw(4); // 1648 bytes
    EXPECT_EQ(CountDraws("glBindBuffer", GL_ARRAY_BUFFER), 1); // only the layout's unbind
    EXPECT_EQ(CountDraws("glBufferData", GL_ARRAY_BUFFER), 0);
    draw(5); // 2060 bytes
    // The layout's unbind is one of these; at least one more has to bind the pooled buffer.
    EXPECT_GE(CountDraws("glBindBuffer", GL_ARRAY_BUFFER), 2);
    EXPECT_EQ(CountDrawGLCalls("glDrawArrays"), 1);
}

TEST_F(GLES30Immediate, BatchesFlushAtACompletePrimitivePast2043Vertices)
{
    device->ImmediateBegin(kPrimitiveQuads);
    ResetDrawGLCalls();
    // 2044 is the first multiple of four past 2043, so the batch is ready to flush, but the flush
    // waits for the next vertex.
    for (int i = 0; i < 2044; ++i)
        device->ImmediateVertex(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(CountDrawGLCalls("glDrawElements"), 0);
    device->ImmediateVertex(0.0f, 0.0f, 0.0f); // the 2045th
    ASSERT_EQ(CountDrawGLCalls("glDrawElements"), 1);
    for (const RecordedGLCall& call : GetDrawGLCalls())
    {
        if (call.name == "glDrawElements")
        {
            // The flushed 2044 vertices are 511 quads, each drawn as two triangles with six
            // indices: 511 * 6 = 3066. The vertex that set off the flush is not among them and
            // starts the next batch, hence the count of 1 below.
            EXPECT_EQ(call.args[1], 3066);
        }
    }
    EXPECT_EQ(device->GetImmediateVertexCountGLES30(), 1u);
    device->ImmediateEnd();

    device->ImmediateBegin(kPrimitiveTriangles);
    ResetDrawGLCalls();
    // For triangles, 2044 and 2045 are past the limit but not multiples of three. The first
    // complete count is 2046, or 682 triangles, so the 2047th vertex triggers the draw.
    for (int i = 0; i < 2046; ++i)
        device->ImmediateVertex(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(CountDrawGLCalls("glDrawArrays"), 0);
    device->ImmediateVertex(0.0f, 0.0f, 0.0f); // the 2047th
    EXPECT_EQ(CountDrawGLCalls("glDrawArrays"), 1);
    device->ImmediateEnd();
}

TEST_F(GLES30Immediate, AUnitAboveSevenIsReported)
{
    ScopedLogCapture log;
    // Units count from 0, so 8 is the first one out of range. The capture holds the log text for
    // the search below.
    device->ImmediateTexCoord(8, 1.0f, 2.0f, 3.0f);
    EXPECT_NE(log.All().find("Invalid unit for texcoord"), std::string::npos);
}

TEST_F(GLES30Immediate, DrawsCountPrimitivesByMode)
{
    const struct
    {
        GfxPrimitiveType mode;
        int vertices;
        int primitives;
    } rows[] = {{kPrimitiveTriangles, 6, 2}, {kPrimitiveTriangleStrip, 6, 4}, {kPrimitiveQuads, 8, 4}, {kPrimitiveLines, 6, 3}};
    for (const auto& row : rows)
    {
        // Taken as a copy, because a reference could follow the counters as they rise and make
        // every difference 0. The counters run on from row to row, so only differences are
        // compared.
        const GfxDeviceStats before = device->GetFrameStats();
        device->ImmediateBegin(row.mode);
        for (int i = 0; i < row.vertices; ++i)
            device->ImmediateVertex(0.0f, 0.0f, 0.0f);
        device->ImmediateEnd();
        const GfxDeviceStats& after = device->GetFrameStats();
        EXPECT_EQ(after.drawCounters[GfxDeviceStats::kDrawCalls] - before.drawCounters[GfxDeviceStats::kDrawCalls], 1);
        EXPECT_EQ(after.drawCounters[GfxDeviceStats::kDrawPrimitives] - before.drawCounters[GfxDeviceStats::kDrawPrimitives],
                  row.primitives);
    }
}
