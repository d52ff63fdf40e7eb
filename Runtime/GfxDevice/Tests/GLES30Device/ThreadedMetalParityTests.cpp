// The threaded device over the Metal back end on our Metal layer: the shared parity script through the
// Metal device itself and through the client whose worker thread owns it. The layer rasterises nothing,
// so the runs are compared by what it records: every committed command buffer's passes (attachments,
// load and store actions, clear values), draws (pipeline, depth-stencil and raster state, viewport,
// scissor, the bytes each draw read from its buffers and its indices, whether it validated), blits and
// errors; the clears drawn as quads; and the read-backs of what the layer does give pixels for (pass
// clears, uploads and grabs). Lives in the ES 3 program beside the other parity suites that share the
// script; no GL context is used by these runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/Metal/MetalFrame.h"
#include "Runtime/GfxDevice/Tests/GLES20Device/ThreadedParityScript.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalTestPrograms.h"

namespace
{
constexpr int kSide = EglTestContext::kWidth;
static_assert(EglTestContext::kWidth == EglTestContext::kHeight, "the script's screen is square");

// The script's coloured program as translated Metal text: the shared vertex stage with the per-draw
// matrix in its block, and this fragment stage with the colour in its block.
const char* const kVertexProgram = metaltest::kMvpVertexProgram;
const char* const kFragmentProgram =
    "metal_fs\n"
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct xlatMtlShaderOutput {\n"
    "  half4 _glesFragData_0 [[color(0)]];\n"
    "};\n"
    "struct xlatMtlShaderUniform {\n"
    "  float4 _Color;\n"
    "};\n"
    "fragment xlatMtlShaderOutput xlatMtlMain(constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
    "{\n"
    "  xlatMtlShaderOutput _mtl_o;\n"
    "  _mtl_o._glesFragData_0 = half4(_mtl_u._Color);\n"
    "  return _mtl_o;\n"
    "}\n";

// The display's Metal device and queue, a 64x64 screen; no GL context to hand over.
class MetalParityShell : public HandOverShell
{
public:
    void GetMetalDevice(MetalDevice& out) override { out = device; }
    MetalBundle* GetMetalBundle() override { return &MetalBundle::Shared(); }
    void GetMainMetalCommandQueue(MetalCommandQueue& out) override { out = queue; }
    void InitMainDisplayRendering(int& width, int& height) override { width = height = kSide; }
    bool OSAtLeast8_1() override { return true; }
    void MakeMainContextCurrent() override {}
    void ClearCurrentContext() override {}

    MetalDevice device = MetalCreateSystemDefaultDevice();
    MetalCommandQueue queue = device.newCommandQueue();
};

// What the device asks of the rendering layer (from whichever thread runs the device).
class ParityRendering : public IGfxRenderingServices
{
public:
    void SetWindowRect(float x, float y, float width, float height) override
    {
        Add("window " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
            std::to_string(height));
    }
    void ClearWithQuad(uint32_t flags, const ColorRGBAf& color) override
    {
        Add("clear quad " + std::to_string(flags) + " " + std::to_string(color.r) + " " + std::to_string(color.g) +
            " " + std::to_string(color.b) + " " + std::to_string(color.a));
    }
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return std::move(m_Calls);
    }

private:
    void Add(std::string call)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Calls.push_back(std::move(call));
    }
    std::mutex m_Mutex;
    std::vector<std::string> m_Calls;
};

// ---- the frame logs as text, without object identities (each run makes its own objects)

class LogText
{
public:
    LogText(const MetalTexture& backColor, const MetalTexture& backDepth) : m_BackColor(backColor), m_BackDepth(backDepth)
    {
    }

    std::string Of(const MetalFrameLog& log)
    {
        m_Out.str("");
        for (const MetalPassRecord& pass : log.passes)
        {
            m_Out << "pass " << pass.order << " " << pass.width << "x" << pass.height << " x" << pass.sampleCount
                  << "\n";
            for (const MetalPassAttachmentRecord& color : pass.colorAttachments)
                Attachment("  color", color);
            Attachment("  depth", pass.depthAttachment);
            Attachment("  stencil", pass.stencilAttachment);
            for (const MetalDrawRecord& draw : pass.draws)
                Draw(draw);
        }
        for (const MetalBlitRecord& blit : log.blits)
            m_Out << "blit " << blit.order << " " << int(blit.kind) << " " << Texture(blit.source) << " "
                  << blit.sourceSlice << "/" << blit.sourceLevel << " (" << blit.sourceOrigin.x << ","
                  << blit.sourceOrigin.y << "," << blit.sourceOrigin.z << ") " << blit.sourceSize.width << "x"
                  << blit.sourceSize.height << "x" << blit.sourceSize.depth << " -> " << Texture(blit.destination)
                  << " " << blit.destinationSlice << "/" << blit.destinationLevel << " ("
                  << blit.destinationOrigin.x << "," << blit.destinationOrigin.y << ","
                  << blit.destinationOrigin.z << ")\n";
        m_Out << "presents " << log.presents.size() << "\n";
        for (const std::string& error : log.errors)
            m_Out << "error " << error << "\n";
        return m_Out.str();
    }

private:
    std::string Texture(const MetalTexture& texture) const
    {
        if (!texture)
            return "none";
        std::string text = std::to_string(int(texture.pixelFormat())) + ":" + std::to_string(int(texture.textureType())) +
                           ":" + std::to_string(texture.width()) + "x" + std::to_string(texture.height()) + "x" +
                           std::to_string(texture.sampleCount());
        if (texture == m_BackColor)
            text += ":back-colour";
        else if (texture == m_BackDepth)
            text += ":back-depth";
        return text;
    }
    void Attachment(const char* name, const MetalPassAttachmentRecord& a)
    {
        if (!a.used)
            return;
        m_Out << name << " " << Texture(a.texture) << " " << a.level << "/" << a.slice << "/" << a.depthPlane
              << " load " << int(a.loadAction) << " store " << int(a.storeAction) << " resolve "
              << Texture(a.resolveTexture) << " " << a.resolveLevel << "/" << a.resolveSlice << " clear "
              << a.clearColor.red << "," << a.clearColor.green << "," << a.clearColor.blue << ","
              << a.clearColor.alpha << " " << a.clearDepth << " " << a.clearStencil << "\n";
    }
    void Function(const char* stage, const MetalFunction& function)
    {
        m_Out << "    " << stage;
        if (!function)
        {
            m_Out << " none\n";
            return;
        }
        m_Out << " " << function.name() << " " << int(function.functionType()) << " input "
              << function.shimUsesStageInput();
        for (const MetalFunction::BufferArgument& argument : function.shimBufferArguments())
            m_Out << " buffer " << argument.index << ":" << argument.typeName << ":" << argument.size;
        for (uint32_t index : function.shimTextureIndices())
            m_Out << " texture " << index;
        for (uint32_t index : function.shimSamplerIndices())
            m_Out << " sampler " << index;
        m_Out << "\n";
    }
    void Pipeline(const MetalRenderPipelineState& state)
    {
        const MetalRenderPipelineDescriptor d = state.shimDescriptor();
        m_Out << "    pipeline depth " << int(d.depthAttachmentPixelFormat) << " stencil "
              << int(d.stencilAttachmentPixelFormat) << " x" << d.sampleCount << "\n";
        Function("vertex", d.vertexFunction);
        Function("fragment", d.fragmentFunction);
        if (d.vertexDescriptor)
        {
            for (size_t i = 0; i < d.vertexDescriptor->attributes.size(); ++i)
            {
                const MetalVertexAttributeDescriptor& a = d.vertexDescriptor->attributes[i];
                if (a.format != MetalVertexFormat::Invalid)
                    m_Out << "    attribute " << i << " " << int(a.format) << " @" << a.offset << " buffer "
                          << a.bufferIndex << "\n";
            }
            for (size_t i = 0; i < d.vertexDescriptor->layouts.size(); ++i)
            {
                const MetalVertexBufferLayoutDescriptor& l = d.vertexDescriptor->layouts[i];
                if (l.stride != 0)
                    m_Out << "    layout " << i << " stride " << l.stride << " step " << int(l.stepFunction) << "/"
                          << l.stepRate << "\n";
            }
        }
        for (size_t i = 0; i < d.colorAttachments.size(); ++i)
        {
            const MetalRenderPipelineColorAttachmentDescriptor& c = d.colorAttachments[i];
            if (c.pixelFormat == MetalPixelFormat::Invalid)
                continue;
            m_Out << "    colour " << i << " " << int(c.pixelFormat) << " blend " << c.blendingEnabled << " "
                  << int(c.sourceRGBBlendFactor) << "," << int(c.destinationRGBBlendFactor) << ","
                  << int(c.rgbBlendOperation) << "," << int(c.sourceAlphaBlendFactor) << ","
                  << int(c.destinationAlphaBlendFactor) << "," << int(c.alphaBlendOperation) << " mask "
                  << c.writeMask << "\n";
        }
    }
    void Stencil(const char* face, const std::optional<MetalStencilDescriptor>& s)
    {
        if (!s)
            return;
        m_Out << "    stencil " << face << " " << int(s->stencilCompareFunction) << " "
              << int(s->stencilFailureOperation) << " " << int(s->depthFailureOperation) << " "
              << int(s->depthStencilPassOperation) << " " << s->readMask << " " << s->writeMask << "\n";
    }
    void Draw(const MetalDrawRecord& draw)
    {
        const MetalDrawState& s = draw.state;
        m_Out << "  draw " << (draw.indexed ? "indexed " : "") << int(draw.primitiveType) << " " << draw.vertexStart
              << "+" << draw.vertexCount << " x" << draw.instanceCount << " indices " << draw.indexCount << " type "
              << int(draw.indexType) << " executed " << draw.executed << " valid " << draw.valid << "\n";
        Pipeline(s.pipeline);
        const MetalDepthStencilDescriptor ds = s.depthStencil.shimDescriptor();
        m_Out << "    depth " << int(ds.depthCompareFunction) << " write " << ds.depthWriteEnabled << " ref "
              << s.stencilReference << "\n";
        Stencil("front", ds.frontFaceStencil);
        Stencil("back", ds.backFaceStencil);
        m_Out << "    raster " << int(s.cullMode) << " " << int(s.winding) << " " << s.depthBias << " "
              << s.depthSlopeScale << " " << s.depthBiasClamp << " " << int(s.fillMode) << "\n";
        m_Out << "    viewport " << s.viewport.originX << " " << s.viewport.originY << " " << s.viewport.width << " "
              << s.viewport.height << " " << s.viewport.znear << " " << s.viewport.zfar << " scissor "
              << s.scissor.x << " " << s.scissor.y << " " << s.scissor.width << " " << s.scissor.height << "\n";
        for (size_t i = 0; i < s.fragmentTextures.size(); ++i)
            if (s.fragmentTextures[i])
                m_Out << "    fragment texture " << i << " " << Texture(s.fragmentTextures[i]) << "\n";
        for (const MetalBufferRead& read : draw.reads)
            m_Out << "    read " << int(read.stage) << ":" << read.index << " " << Hex(read.bytes) << "\n";
        m_Out << "    index bytes " << Hex(draw.indexBytes) << "\n";
    }
    static std::string Hex(const std::vector<uint8_t>& bytes)
    {
        std::string text;
        char digits[3];
        for (uint8_t b : bytes)
        {
            std::snprintf(digits, sizeof(digits), "%02x", b);
            text += digits;
        }
        return text;
    }

    MetalTexture m_BackColor;
    MetalTexture m_BackDepth;
    std::ostringstream m_Out;
};

// What one run recorded beside its read-backs.
struct MetalRecord
{
    ParityReadbacks readbacks;
    std::vector<std::string> logs;
    std::vector<std::string> rendering;
    int validDraws = 0;
    int draws = 0;
    size_t pipelines = 0;
};

GfxDevice* MakeMetalDevice()
{
    GfxDevice* device = CreateGfxDeviceMetal();
    if (device != nullptr)
        SetRealGfxDevice(device);
    return device;
}

class ThreadedMetalParity : public ThreadedParityTest
{
protected:
    ThreadedMetalParity() : ThreadedParityTest(kGfxRendererMetal) {}

    void SetUp() override
    {
        GLTest::SetUp();
        InstallServices(4, &m_Shell);
        SetGfxRenderingServices(&m_Rendering);
        SetGfxDeviceFactoryForTests(kGfxRendererMetal, MakeMetalDevice);
        // The display's surfaces, as the shell makes them for a drawable; kept across both runs.
        m_Color = InitRenderSurfaceMTL(nullptr, true, 0, kSide, kSide, 1, true, 0);
        m_Color->texture = NewTexture(MetalPixelFormat::BGRA8Unorm);
        m_Depth = InitRenderSurfaceMTL(nullptr, false, 0, kSide, kSide, 1, true, 0);
        m_Depth->texture = NewTexture(MetalPixelFormat::Depth32Float);
        m_Depth->secondTexture = NewTexture(MetalPixelFormat::Stencil8);
        // Every command buffer the runs commit, the device's own read-back commits included.
        MetalShimTesting::SetCompletionDelay([this](const MetalCommandBuffer& buffer) {
            std::lock_guard<std::mutex> lock(m_CommittedMutex);
            m_Committed.push_back(buffer);
            return MetalShimDelay::None;
        });
    }
    void TearDown() override
    {
        MetalShimTesting::SetCompletionDelay(nullptr);
        for (MetalCommandBuffer& buffer : m_Committed)
            buffer.waitUntilCompleted();
        m_Committed.clear();
        SetGfxDeviceFactoryForTests(kGfxRendererMetal, nullptr);
        SetGfxRenderingServices(nullptr);
        DestroyRenderSurfaceMTL(m_Color);
        DestroyRenderSurfaceMTL(m_Depth);
        m_Color = m_Depth = nullptr;
        ThreadedParityTest::TearDown();
    }
    // The display's records are the test's and outlive each run.
    void DestroyBackBufferRecords() override {}

    // The translated vertex and fragment programs, with the layouts the shader system would hand over.
    void MakeProgram(GfxDevice& device, ParityProgram& program) override
    {
        const char* texts[kShaderTypeCount] = {};
        texts[kShaderVertex] = kVertexProgram;
        texts[kShaderFragment] = kFragmentProgram;
        for (int stage : {int(kShaderVertex), int(kShaderFragment)})
        {
            program.outputs[stage] = std::make_unique<GpuProgramCreateOutput>();
            GpuProgram* made = device.CreateGpuProgram(texts[stage], *program.outputs[stage]);
            ASSERT_NE(made, nullptr);
            ASSERT_TRUE(made->IsSupported());
            program.shaders.programs[stage] = made;
            program.layouts[stage] = std::make_unique<GpuProgramParameters>();
            GpuProgramParameters::ConstantBuffer block;
            block.size = stage == kShaderVertex ? 64 : 16;
            program.layouts[stage]->GetConstantBuffers().push_back(block);
            if (stage == kShaderVertex)
                program.layouts[stage]->AddMatrixParam(0, 0, "glstate_matrix_mvp", 4, 4, 0, nullptr);
            else
                program.layouts[stage]->AddVectorParam(0, 0, 4, "_Color", 0, nullptr);
            program.layouts[stage]->MakeReady();
            program.shaders.params[stage] = program.layouts[stage].get();
        }
        program.colorName = ShaderPropertyName::Init("_Color");
        program.bindings.Bind(kVertexChannelPosition, 1);
    }

    // The shell's frame: the drawable's surfaces before the engine's frame; after it the frame's command
    // buffer taken and committed with the completion handler. The shell's entry points change the device's
    // frame state, so the worker must be idle each time (FinishRendering waits for it).
    void BeforeFrame(GfxDevice& device, int frame) override
    {
        device.FinishRendering();
        MetalStartFrame(m_Color, m_Depth, frame + 1);
    }
    void AfterFrame(GfxDevice& device, int frame) override
    {
        device.FinishRendering();
        MetalCommandBuffer buffer = MetalTakeCommandBuffer();
        if (!buffer)
            return;
        const int index = frame + 1;
        buffer.addCompletedHandler([index](MetalCommandBuffer) { MetalFrameCompleted(index); });
        buffer.commit();
        buffer.waitUntilCompleted();
    }

    MetalRecord Record(bool threaded, uint32_t flags = kGfxCreateThreaded)
    {
        m_Committed.clear();
        m_Rendering.Take();
        MetalRecord record;
        record.readbacks = threaded ? RunClient(flags, 64 * 1024) : RunDirect();
        std::vector<MetalCommandBuffer> committed;
        {
            std::lock_guard<std::mutex> lock(m_CommittedMutex);
            committed.swap(m_Committed);
        }
        LogText text(m_Color->texture, m_Depth->texture);
        std::vector<MetalRenderPipelineState> pipelines;
        for (MetalCommandBuffer& buffer : committed)
        {
            buffer.waitUntilCompleted();
            const MetalFrameLog& log = buffer.shimFrameLog();
            record.logs.push_back(text.Of(log));
            for (const MetalPassRecord& pass : log.passes)
                for (const MetalDrawRecord& draw : pass.draws)
                {
                    ++record.draws;
                    record.validDraws += draw.valid ? 1 : 0;
                    bool seen = false;
                    for (const MetalRenderPipelineState& state : pipelines)
                        seen = seen || state == draw.state.pipeline;
                    if (!seen)
                        pipelines.push_back(draw.state.pipeline);
                }
        }
        record.pipelines = pipelines.size();
        record.rendering = m_Rendering.Take();
        return record;
    }

    static void ExpectSameRecords(const MetalRecord& direct, const MetalRecord& threaded)
    {
        ExpectSame(direct.readbacks, threaded.readbacks);
        ASSERT_EQ(direct.logs.size(), threaded.logs.size());
        for (size_t i = 0; i < direct.logs.size(); ++i)
            EXPECT_EQ(direct.logs[i], threaded.logs[i]) << "command buffer " << i;
        EXPECT_EQ(direct.rendering, threaded.rendering);
        EXPECT_EQ(direct.draws, threaded.draws);
        EXPECT_EQ(direct.validDraws, threaded.validDraws);
        EXPECT_EQ(direct.pipelines, threaded.pipelines);
    }

private:
    static MetalTexture NewTexture(MetalPixelFormat format)
    {
        MetalTextureDescriptor d;
        d.textureType = MetalTextureType::Type2D;
        d.pixelFormat = format;
        d.width = d.height = uint64_t(kSide);
        return MetalCreateSystemDefaultDevice().newTextureWithDescriptor(d);
    }

    MetalParityShell m_Shell;
    ParityRendering m_Rendering;
    RenderSurfaceMetal* m_Color = nullptr;
    RenderSurfaceMetal* m_Depth = nullptr;
    std::mutex m_CommittedMutex;
    std::vector<MetalCommandBuffer> m_Committed;
};
} // namespace

TEST_F(ThreadedMetalParity, TheWorkerThreadRecordsWhatTheDirectDeviceRecords)
{
    const MetalRecord direct = Record(false);
    // The script ran on this back end too: three frames, each read back twice (each read-back commits
    // the frame's buffer so far), every draw valid, the list's and the scene's pipelines.
    ASSERT_EQ(direct.readbacks.screens.size(), 3u);
    for (bool ok : direct.readbacks.results)
        EXPECT_TRUE(ok);
    EXPECT_GE(direct.logs.size(), 9u);
    EXPECT_GE(direct.draws, 3 * 7);
    EXPECT_EQ(direct.validDraws, direct.draws);
    EXPECT_GE(direct.pipelines, 2u);
    // The display list's first call (at the end of its recording) comes before any frame has a target:
    // counted by the device, refused by the layer.
    EXPECT_EQ(direct.readbacks.drawCalls, direct.draws + 1);
    // The first clear of a frame is its pass's load action, the scissored one a quad.
    const auto pixel = [](const std::vector<uint8_t>& image, int x, int y) {
        return &image[(size_t(y) * size_t(kSide) + size_t(x)) * 4];
    };
    EXPECT_NEAR(pixel(direct.readbacks.screens[0], 40, 40)[1], 128, 1);
    EXPECT_EQ(direct.rendering.size(), 1u + 3u);
    // The translated program's draw of frame 0 read its material colour (1, 0.25, 0, 1) from its block.
    bool colourRead = false;
    for (const std::string& log : direct.logs)
        colourRead = colourRead || log.find("read 2:0 0000803f0000803e000000000000803f") != std::string::npos;
    EXPECT_TRUE(colourRead);

    const MetalRecord threaded = Record(true);
    EXPECT_TRUE(workerHadThread);
    ExpectSameRecords(direct, threaded);
}

TEST_F(ThreadedMetalParity, TheNoThreadModeRecordsTheSameFrames)
{
    const MetalRecord direct = Record(false);
    const MetalRecord inline_ = Record(true, kGfxCreateThreaded | kGfxCreateNoWorkerThread);
    EXPECT_FALSE(workerHadThread);
    ExpectSameRecords(direct, inline_);
}
