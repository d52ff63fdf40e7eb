/*
 * Draws one fixed script of three frames on a direct device or through the threaded client, and
 * compares what the two produce. RunDirect and RunClient each create a device, build a Scene with
 * its hooks and hand both to ScriptedFrames, which gathers pixels, return values and the draw call
 * count in a ParityReadbacks. ExpectSame then requires two such records to be equal. The runs do
 * not install any services themselves, so InstallServices has to come first, and TearDown undoes
 * the threading mode and brings the context back.
 */
#include "Runtime/GfxDevice/Tests/GLES20Device/ThreadedParityScript.h"

#include <cstring>
#include <memory>
#include <string>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

// Binds the test context to the calling thread. EGL lets a context be current on one thread at a
// time, so the thread that held it must have called ClearCurrentContext before.
void HandOverShell::MakeMainContextCurrent()
{
    EglTestContext::Get().Bind();
}

void HandOverShell::ClearCurrentContext()
{
    EglTestContext::Get().Unbind();
}

namespace
{
// An 8x8 RGBA pattern that differs per frame.
std::vector<uint8_t> Pattern(int frame, int size)
{
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
            // The products pass 255 and wrap, which is fine for a pattern. The frame number enters
            // red and blue, so data left over from an earlier frame shows up as a difference.
            p[0] = uint8_t(x * 31 + frame * 7);
            p[1] = uint8_t(y * 29);
            p[2] = uint8_t((x ^ y) * 17 + frame);
            p[3] = 255;
        }
    return pixels;
}

// The global property a display list takes its colour from.
const ShaderPropertyNameID kListColor = 9001;

Matrix4x4f TranslationXY(float x, float y)
{
    Matrix4x4f m;
    m.SetIdentity();
    // The last column holds the translation; the rest stays identity.
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    return m;
}

// Quads of float3 positions, two triangles each; the blocks stay alive for the whole run (commands
// carry pointers to them until the worker has run them).
struct Geometry
{
    std::vector<float> positions;
    std::vector<uint16_t> indices;

    // Appends four corners and six indices. Growing the vectors can move their storage, so the
    // quads must be added before Vertices or Indices hands out pointers.
    void AddQuad(float x0, float y0, float x1, float y1)
    {
        // Counted before the corners are appended, so a second quad starts at 4 and gets the
        // indices 4, 5, 6, 4, 6, 7. Indices are 16 bits wide, which bounds the number of vertices.
        const uint16_t base = uint16_t(positions.size() / 3);
        const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        for (const auto& c : corners)
            positions.insert(positions.end(), {c[0], c[1], 0.0f});
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(base + i));
    }
    // Describes the stored positions without copying them, so the result is valid only while the
    // Geometry exists unchanged.
    VertexBufferData Vertices() const
    {
        VertexBufferData data;
        data.channels[kVertexChannelPosition] = ChannelInfo{0, 0, 0, 3};
        // A single tightly packed stream: 12 is the stride of three floats.
        data.streams[0] = StreamInfo{1u << kVertexChannelPosition, 0, 12};
        data.data = reinterpret_cast<const uint8_t*>(positions.data());
        data.dataSize = uint32_t(positions.size() * sizeof(float));
        data.vertexCount = uint32_t(positions.size() / 3);
        return data;
    }
    IndexBufferData Indices() const
    {
        IndexBufferData data;
        data.indices = indices.data();
        data.count = int32_t(indices.size());
        return data;
    }
};

// What a run draws with: buffers, the GLSL program and the sheets.
struct Scene
{
    Geometry quad;   // one small quad at the origin
    Geometry placed; // two quads already in place, for the static batch
    // Both buffers are created in SetUpScene and deleted at the end of ScriptedFrames, while the
    // device still exists.
    VBO* quadVBO = nullptr;
    VBO* placedVBO = nullptr;
    ParityProgram program; // its programs deleted by the test once the device is gone
    // The run functions also point services.global at this sheet, so it has to stay in place while
    // the device draws.
    MapPropertySheet global;
    MapPropertySheet material;
    // Null until ListColorQuad has recorded it, and null throughout a direct run.
    GfxDisplayList* list = nullptr;
    // The back end's parts (ThreadedParityTest's hooks).
    std::function<void(GfxDevice&, ParityProgram&)> makeProgram;
    // The hooks must be set before ScriptedFrames, since calling an empty std::function throws.
    std::function<void(GfxDevice&, int)> beforeFrame;
    std::function<void(GfxDevice&, int)> afterFrame;
};

VertexChannelBindings PositionBindings()
{
    VertexChannelBindings bindings;
    bindings.Bind(kVertexChannelPosition, 1);
    return bindings;
}

// Only the pointer's type changes here. The object remains a MapPropertySheet, so whoever reads
// the sheet has to treat it as one.
const Surfex::PropertySheet* Opaque(const MapPropertySheet& sheet)
{
    return reinterpret_cast<const Surfex::PropertySheet*>(&sheet);
}

void ImmediateQuad(GfxDevice& device, float x0, float y0, float x1, float y1)
{
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateVertex(x0, y0, 0.0f);
    device.ImmediateVertex(x1, y0, 0.0f);
    device.ImmediateVertex(x1, y1, 0.0f);
    device.ImmediateVertex(x0, y1, 0.0f);
    device.ImmediateEnd();
}

// The display list's commands, or what a device without lists does in their place.
void ListColorQuad(GfxDevice& device, Scene& scene, GfxDeviceClient* client)
{
    // No client means no lists: the colour is looked up at once and the quad drawn directly. The
    // lookup result is used without a check, so kListColor must already be in one of the sheets.
    if (client == nullptr)
    {
        int source = 0;
        const Vector4f* color = scene.material.LookupVector(kListColor, source);
        device.SetColor(ColorRGBAf(color->x, color->y, color->z, color->w));
        ImmediateQuad(device, 0.55f, 0.55f, 0.95f, 0.95f);
        return;
    }
    if (scene.list != nullptr)
    {
        scene.list->Call();
        return;
    }
    // Reached on the first call, the one from SetUpScene. Later calls find the list and replay it.
    ASSERT_TRUE(client->BeginRecording());
    Surfex::VectorValue color{};
    // The list stores the property's name rather than a colour, so that a replay can take up the
    // value the global sheet holds by then.
    color.nameID = kListColor;
    client->RecordSetColor(color, Opaque(scene.material));
    ImmediateQuad(device, 0.55f, 0.55f, 0.95f, 0.95f);
    ASSERT_TRUE(client->EndRecording(&scene.list));
}

void SetUpScene(GfxDevice& device, Scene& scene, GfxDeviceClient* client)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(identity);
    device.SetWorldMatrix(identity);
    // Culling is off here and the depth test is disabled below, so neither winding nor depth hides
    // a quad, and later draws cover earlier ones.
    device.SetRasterState(device.CreateRasterState(RasterStateDesc{kCullOff, 0.0f, 0.0f}));
    device.SetBlendState(device.CreateBlendState(BlendStateDesc::Default()), 0.0f);
    DepthStateDesc depth{};
    depth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(depth));

    scene.quad.AddQuad(-0.2f, -0.2f, 0.2f, 0.2f);
    // These quads use vertices 0 to 3 and 4 to 7, and indices 0 to 5 and 6 to 11. DrawScene's
    // static batch relies on these ranges.
    scene.placed.AddQuad(-0.9f, 0.1f, -0.6f, 0.4f);
    scene.placed.AddQuad(0.6f, -0.9f, 0.9f, -0.6f);
    scene.quadVBO = device.CreateVBO();
    scene.quadVBO->UpdateVertexData(scene.quad.Vertices());
    scene.quadVBO->UpdateIndexData(scene.quad.Indices());
    scene.placedVBO = device.CreateVBO();
    scene.placedVBO->UpdateVertexData(scene.placed.Vertices());
    scene.placedVBO->UpdateIndexData(scene.placed.Indices());

    scene.makeProgram(device, scene.program);
    ASSERT_NE(scene.program.colorName, -1);
    // Lets a lookup in the material fall through to the global sheet, the only place where
    // kListColor is stored. Both this link and the value below must exist before ListColorQuad
    // runs.
    scene.material.global = &scene.global;
    scene.global.vectors[kListColor] = Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    ListColorQuad(device, scene, client);
}

void DrawScene(GfxDevice& device, Scene& scene, GfxDeviceClient* client, int frame)
{
    // Gives 0.25, 0.5 and 0.75 for the three frames, so a draw that used another frame's state
    // would change the picture.
    const float shade = 0.25f * float(frame + 1);
    // Fixed function: a coloured VBO quad moved by the world matrix.
    GraphicsHelper::SetShaders(device, GfxShaderSet{}, nullptr);
    device.SetColor(ColorRGBAf(shade, 0.0f, 1.0f - shade, 1.0f));
    device.SetWorldMatrix(TranslationXY(-0.5f, -0.5f));
    scene.quadVBO->DrawVBO(PositionBindings(), 0, 6, kPrimitiveTriangles, 0, 4);

    // GLSL: the program's colour from the material sheet.
    scene.material.vectors[scene.program.colorName] = Vector4f(1.0f, shade, 0.0f, 1.0f);
    device.SetInverseScale(1.0f);
    // The material is rewritten in place each frame, so the draw has to use the value it holds at
    // this point and not one written later.
    GraphicsHelper::SetShaders(device, scene.program.shaders, Opaque(scene.material));
    device.SetWorldMatrix(TranslationXY(0.5f, -0.5f + 0.05f * float(frame)));
    scene.quadVBO->DrawVBO(scene.program.bindings, 0, 6, kPrimitiveTriangles, 0, 4);
    // Back to fixed function, so that the draws below take their colour from SetColor.
    GraphicsHelper::SetShaders(device, GfxShaderSet{}, nullptr);

    // Immediate mode.
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrix(identity);
    device.SetColor(ColorRGBAf(0.0f, 1.0f, shade, 1.0f));
    ImmediateQuad(device, -0.95f, 0.6f, -0.7f, 0.95f);

    // Static and dynamic batches.
    device.SetColor(ColorRGBAf(1.0f, 1.0f, shade, 1.0f));
    const IndexBufferData placedIndices = scene.placed.Indices();
    device.BeginStaticBatching(PositionBindings(), kPrimitiveTriangles);
    device.StaticBatchMesh(0, 4, placedIndices, 0, 6);
    // The second quad: vertices from 4 on, and indices from byte 12, which is past six indices of
    // two bytes.
    device.StaticBatchMesh(4, 4, placedIndices, 12, 6);
    device.EndStaticBatching(*scene.placedVBO, identity, 0, 1);
    const VertexBufferData quadVertices = scene.quad.Vertices();
    const IndexBufferData quadIndices = scene.quad.Indices();
    // Room for 8 vertices and 12 indices, exactly the two quads that follow. Each brings its own
    // matrix.
    device.BeginDynamicBatching(PositionBindings(), 1u << kVertexChannelPosition, 8, 12, kPrimitiveTriangles);
    device.DynamicBatchMesh(TranslationXY(-0.5f, 0.5f), quadVertices, 0, 4, quadIndices, 0, 6);
    device.DynamicBatchMesh(TranslationXY(0.0f, 0.75f), quadVertices, 0, 4, quadIndices, 0, 6);
    device.EndDynamicBatching(0);

    // A streaming chunk.
    void* vertices = nullptr;
    void* indices = nullptr;
    DynamicVBO& dynamic = device.GetDynamicVBO();
    // The chunk's memory is written directly through the two pointers. If no chunk is given, this
    // draw is left out of the frame.
    if (dynamic.GetChunk(1u << kVertexChannelPosition, 4, 6, kPrimitiveTriangles, &vertices, &indices))
    {
        const float corners[12] = {0.1f, 0.1f, 0.0f, 0.4f, 0.1f, 0.0f, 0.4f, 0.4f, 0.0f, 0.1f, 0.4f, 0.0f};
        std::memcpy(vertices, corners, sizeof(corners));
        const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(indices, order, sizeof(order));
        // Hands the memory back with the counts really written; the pointers must not be used
        // after this.
        dynamic.ReleaseChunk(4, 6);
        device.SetColor(ColorRGBAf(shade, 1.0f, 1.0f, 1.0f));
        dynamic.DrawChunk(1u << kVertexChannelPosition);
    }

    // The display list, with this frame's global colour.
    scene.global.vectors[kListColor] = Vector4f(shade, shade, 0.5f, 1.0f);
    ListColorQuad(device, scene, client);
}

// Three frames of clears, scissored clears, the draws of the scene, a render texture written by a clear,
// a sub-upload and a grab of the back buffer, a large upload (bulk-sized for a small ring), read-backs of
// both targets.
void ScriptedFrames(GfxDevice& device, ParityReadbacks& out, Scene& scene, GfxDeviceClient* client)
{
    SetUpScene(device, scene, client);
    const GfxRect whole{0, 0, EglTestContext::kWidth, EglTestContext::kHeight};
    for (int frame = 0; frame < 3; ++frame)
    {
        // The hooks run outside the BeginFrame and EndFrame pair, on the same thread as the
        // script.
        scene.beforeFrame(device, frame);
        device.BeginFrame();
        device.SetViewport(whole);
        device.Clear(kGfxClearAll, ColorRGBAf(0.1f * float(frame), 0.5f, 0.25f, 1.0f), 1.0f, 0);
        // The rectangle moves one pixel to the right per frame. It has to be switched off again
        // below, or the scene's draws would be clipped to it.
        device.SetScissorRect(GfxRect{8 + frame, 8, 16, 12});
        device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        device.DisableScissor();
        DrawScene(device, scene, client, frame);

        const TextureID colorID = device.CreateTextureID();
        RenderSurfaceHandle color = device.CreateRenderColorSurface(colorID, 32, 32, 1, 0, 2, 0, 0);
        RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 32, 32, 1, 2, 2, 0);
        device.SetRenderTargets(1, &color, depth, 0, -1);
        device.SetViewport(GfxRect{0, 0, 32, 32});
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        const std::vector<uint8_t> patch = Pattern(frame, 8);
        // Writes into a texture that was just cleared as a render target. The patch covers texels
        // 20 to 27, inside the 32x32 surface, so the read-back shows whether the clear and the
        // upload kept their order.
        device.UploadTextureSubData2D(colorID, patch.data(), int(patch.size()), 0, 20, 20, 8, 8, kTexFormatRGBA32, 0);

        RenderSurfaceHandle back = device.GetBackBufferColorSurface();
        // The grab reads the back buffer, so that has to be the current target first.
        device.SetRenderTargets(1, &back, device.GetBackBufferDepthSurface(), 0, -1);
        device.SetViewport(whole);
        device.GrabIntoRenderTexture(color, nullptr, 4, 4, 16, 16);

        // An unrelated texture large enough to travel as bulk data through a 64 KiB ring.
        const TextureID big = device.CreateTextureID();
        // 128 * 128 * 4 is 65536 bytes, which alone fills a 64 KiB ring and leaves no room for the
        // command itself.
        const std::vector<uint8_t> bigPixels = Pattern(frame, 128);
        device.UploadTexture2D(big, 2, bigPixels.data(), int(bigPixels.size()), 128, 128, kTexFormatRGBA32, 1, 0,
                               0, 0, 0);
        device.DeleteTexture(big);

        device.SetRenderTargets(1, &color, depth, 0, -1);
        // The filler makes pixels that the read-back leaves untouched stand out, and they are
        // compared like the others.
        std::vector<uint8_t> target(32 * 32 * 4, 0xCD);
        ImageReference image(32, 32, 32 * 4, kTexFormatRGBA32, target.data());
        out.results.push_back(device.ReadbackImage(image, 0, 0, 32, 32, 0, 0));
        out.targets.push_back(std::move(target));

        device.SetRenderTargets(1, &back, device.GetBackBufferDepthSurface(), 0, -1);
        std::vector<uint8_t> screen(size_t(EglTestContext::kWidth) * EglTestContext::kHeight * 4, 0xCD);
        // Each frame adds two results, the render texture's and then the screen's, so three frames
        // give six.
        out.results.push_back(device.CaptureScreenshot(0, 0, EglTestContext::kWidth, EglTestContext::kHeight,
                                                       screen.data()));
        out.screens.push_back(std::move(screen));

        device.DestroyRenderSurface(color);
        device.DestroyRenderSurface(depth);
        device.FreeTextureID(colorID);
        device.FreeTextureID(big);
        device.EndFrame();
        device.PresentFrame();
        scene.afterFrame(device, frame);
    }
    // The threaded client answers with the snapshot of the previous synchronise command.
    device.SynchronizeStats();
    // The first synchronise takes its snapshot, this call lets the work finish, and the second
    // synchronise makes that snapshot readable.
    device.FinishRendering();
    device.SynchronizeStats();
    out.drawCalls = device.GetFrameStats().drawCounters[GfxDeviceStats::kDrawCalls];
    // Only a client run has a list. It is released while the device is still alive.
    if (scene.list != nullptr)
        scene.list->Release();
    scene.list = nullptr;
    device.DeleteVBO(scene.quadVBO);
    device.DeleteVBO(scene.placedVBO);
    // Waits until the queued commands have run, as they may point into the Scene, which ends soon
    // after.
    device.FinishRendering();
}

} // namespace

// Sets each slot to null after deleting, so a second call does no harm.
void ParityProgram::DeletePrograms()
{
    for (GpuProgram*& program : shaders.programs)
    {
        delete program;
        program = nullptr;
    }
}

void ThreadedParityTest::InstallServices(int api, HandOverShell* shell)
{
    // Without a shell the fixture's own is used. The shell is installed by address, so one passed
    // in has to outlive the run.
    HandOverShell& installed = shell != nullptr ? *shell : handOver;
    installed.api = api;
    SetGfxShellServices(&installed);
    SetGfxImageServices(&images);
    SetGfxPropertySheetServices(&services);
}

void ThreadedParityTest::TearDown()
{
    // Detaches the services before the fixture that owns them goes away.
    SetGfxPropertySheetServices(nullptr);
    SetGfxImageServices(nullptr);
    SetGfxThreadingMode(0);
    // The context is back on this thread whatever ran.
    EglTestContext::Get().MakeCurrent();
    GLTest::TearDown();
}

void ThreadedParityTest::MakeProgram(GfxDevice& device, ParityProgram& program)
{
    const std::string text = std::string(m_ProgramTag) + kColorScaleProgram;
    // The output belongs to the program record, and the parameter pointer stored below points into
    // it. It must therefore live as long as the shaders are in use.
    program.outputs[kShaderVertex] = std::make_unique<GpuProgramCreateOutput>();
    GpuProgramCreateOutput& output = *program.outputs[kShaderVertex];
    GpuProgram* made = device.CreateGpuProgram(text.c_str(), output);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(output.params != nullptr);
    output.params->MakeReady();
    program.shaders.programs[kShaderVertex] = made;
    program.shaders.params[kShaderVertex] = output.params.get();
    // Takes the first value parameter as the colour, so the program source has to keep at least
    // one, with the colour in front. MakeReady comes before the list is read.
    program.colorName = output.params->GetValueParams()[0].nameID;
    if (output.channelBindings != nullptr)
        program.bindings = *output.channelBindings;
}

ParityReadbacks ThreadedParityTest::RunDirect()
{
    ScopedLogCapture quiet;
    ParityReadbacks out;
    GfxDevice* device = CreateGfxDevice(m_Renderer, kGfxCreateDirect, 0, nullptr);
    // ASSERT macros cannot be used in a function that returns a value, so the check is followed by
    // an explicit return of empty read-backs.
    EXPECT_NE(device, nullptr);
    if (device == nullptr)
        return out;
    SetGfxDevice(device);
    Scene scene;
    scene.makeProgram = [this](GfxDevice& d, ParityProgram& p) { MakeProgram(d, p); };
    scene.beforeFrame = [this](GfxDevice& d, int frame) { BeforeFrame(d, frame); };
    scene.afterFrame = [this](GfxDevice& d, int frame) { AfterFrame(d, frame); };
    services.global = &scene.global;
    ScriptedFrames(*device, out, scene, nullptr);
    SetGfxDevice(nullptr);
    // The programs go while the device and its context are still there. Both global device
    // pointers are cleared before the delete, so neither is left pointing at a dead object.
    scene.program.DeletePrograms();
    SetRealGfxDevice(nullptr);
    delete device;
    DestroyBackBufferRecords();
    return out;
}

ParityReadbacks ThreadedParityTest::RunClient(uint32_t flags, uint32_t ringSize)
{
    ScopedLogCapture quiet;
    ParityReadbacks out;
    GfxDevice* device = CreateGfxDevice(m_Renderer, flags, ringSize, nullptr);
    EXPECT_NE(device, nullptr);
    if (device == nullptr)
        return out;
    // The cast holds only if the flags ask for a threaded client. With kGfxCreateDirect the object
    // would be of another type, which is why RunDirect is separate.
    auto* client = static_cast<GfxDeviceClient*>(device);
    // Noted while the client exists, so that a test can check afterwards whether a real worker
    // thread took part.
    workerHadThread = client->GetWorker() != nullptr && client->GetWorker()->HasThread();
    SetGfxDevice(client);
    Scene scene;
    scene.makeProgram = [this](GfxDevice& d, ParityProgram& p) { MakeProgram(d, p); };
    scene.beforeFrame = [this](GfxDevice& d, int frame) { BeforeFrame(d, frame); };
    scene.afterFrame = [this](GfxDevice& d, int frame) { AfterFrame(d, frame); };
    services.global = &scene.global;
    ScriptedFrames(*client, out, scene, client);
    SetGfxDevice(nullptr);
    // Deleting the client comes first here, unlike in RunDirect: until then the worker may hold
    // the context that the program deletion below needs.
    KAVRA_DELETE(client, kMemGfxDevice);
    // The context is this thread's again.
    scene.program.DeletePrograms();
    DestroyBackBufferRecords();
    return out;
}

void ThreadedParityTest::ExpectSame(const ParityReadbacks& a, const ParityReadbacks& b)
{
    // The loop indexes both records by the first one's screen count, so differing sizes must end
    // the comparison here. Screens and targets are pushed once per frame each, so one index serves
    // both.
    ASSERT_EQ(a.screens.size(), b.screens.size());
    ASSERT_EQ(a.targets.size(), b.targets.size());
    for (size_t i = 0; i < a.screens.size(); ++i)
    {
        // Compares the bytes exactly, without a tolerance. Using EXPECT_TRUE on the comparison
        // keeps a mismatch from printing whole pixel buffers.
        EXPECT_TRUE(a.screens[i] == b.screens[i]) << "screen of frame " << i;
        EXPECT_TRUE(a.targets[i] == b.targets[i]) << "render texture of frame " << i;
    }
    EXPECT_EQ(a.results, b.results);
    EXPECT_EQ(a.drawCalls, b.drawCalls);
}
