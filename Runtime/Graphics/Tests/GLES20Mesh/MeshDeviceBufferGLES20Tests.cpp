// A mesh's device buffer on the ES 2.0 device: a 24-vertex cube uploaded from the mesh, its CPU copies
// freed after loading, drawn through a GLSL ES program made by the device into the 64x64 drawable and
// read back; and the buffer rules (upload masks, re-uploads, deletion) on the real buffers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES20/VBOGLES20.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

namespace
{
// Positions through the object-to-clip matrix, each vertex's colour passed on.
const char* const kVertexColorProgram =
    "!!GLES"
    "#ifdef VERTEX\n"
    "attribute vec4 _glesVertex;\n"
    "attribute vec4 _glesColor;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "varying lowp vec4 color;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "varying lowp vec4 color;\n"
    "void main() { gl_FragColor = color; }\n"
    "#endif\n";

struct Face
{
    Vector3f normal;
    ColorRGBA32 color;
};
const Face kFaces[6] = {
    {{1, 0, 0}, {255, 0, 0, 255}},    {{-1, 0, 0}, {0, 255, 255, 255}}, {{0, 1, 0}, {0, 255, 0, 255}},
    {{0, -1, 0}, {255, 0, 255, 255}}, {{0, 0, 1}, {0, 0, 255, 255}},    {{0, 0, -1}, {255, 255, 0, 255}},
};

class GLES20MeshBuffer : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (!IsES2())
            GTEST_SKIP() << "the ES 2.0 device runs on an ES 2.0 context";
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        shell.api = 2;
        ScopedLogCapture quiet;
        device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
        ASSERT_NE(device, nullptr);
        SetGfxDevice(device);
        const GLuint layer = EglTestContext::Get().GetLayerFramebuffer();
        backColor = CreateColorSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight,
                                            true, 1, true);
        backDepth = CreateDepthSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight,
                                            true, 1, true);
        RegisterSurfaceFramebufferGLES2(backColor, backDepth, layer);
        SetBackbufferSurfacesGLES2(backColor, backDepth);
        GfxRect whole;
        whole.width = EglTestContext::kWidth;
        whole.height = EglTestContext::kHeight;
        device->SetViewport(whole);
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            objectmodeltest::StopObjectModel(); // meshes delete their buffers through the device
            if (program != nullptr)
                device->DestroyGpuProgram(program);
            SetGfxDevice(nullptr);
            DestroySurfaceRecordGLES2(backColor);
            DestroySurfaceRecordGLES2(backDepth);
            delete device;
            device = nullptr;
            ResetGraphicsCaps();
            glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
        }
        GLTest::TearDown();
    }

    // A cube of half size 0.5: four vertices and two triangles per face, each face in its own colour.
    static Mesh& NewCube()
    {
        auto* mesh = static_cast<Mesh*>(
            Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->OnAfterLoad(4);
        mesh->ResizeVerticesWithLayout(24, 0x05);
        VertexData& data = mesh->GetVertexDataForWriting();
        std::vector<uint16_t> indices;
        for (int f = 0; f < 6; ++f)
        {
            const Vector3f n = kFaces[f].normal;
            const Vector3f u = std::fabs(n.x) > 0 ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
            const Vector3f v = Cross(n, u);
            const Vector3f corners[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
            for (int c = 0; c < 4; ++c)
            {
                data.GetVector3fChannel(kVertexChannelPosition)[4 * f + c] = corners[c] * 0.5f;
                data.GetColorChannel()[4 * f + c] = kFaces[f].color;
            }
            const uint16_t b = uint16_t(4 * f);
            indices.insert(indices.end(),
                           {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)});
        }
        mesh->SetChannelsDirty(0x05, false);
        EXPECT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0x01));
        return *mesh;
    }

    void InstallProgram()
    {
        output = std::make_unique<GpuProgramCreateOutput>();
        program = device->CreateGpuProgram(kVertexColorProgram, *output);
        ASSERT_NE(program, nullptr);
        ASSERT_TRUE(program->IsSupported());
        output->params->MakeReady();
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program};
        const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, output->params.get()};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, nullptr};
        device->SetShadersThreadable(programs, params, buffers);
    }

    // Identity view and projection, the cube turned 45 degrees about y: its -z face (yellow) on the left
    // of the image, its +x face (red) on the right; faces turned away are culled.
    void PrepareFrame()
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetViewMatrix(identity);
        device->SetProjectionMatrix(identity);
        Matrix4x4f world = identity;
        const float c = std::cos(0.785398163f), s = std::sin(0.785398163f);
        world.Get(0, 0) = c;
        world.Get(0, 2) = s;
        world.Get(2, 0) = -s;
        world.Get(2, 2) = c;
        device->SetWorldMatrix(world);
        device->SetRasterState(device->CreateRasterState(RasterStateDesc{kCullBack, 0.0f, 0.0f}));
        device->SetBlendState(device->CreateBlendState(BlendStateDesc::Default()), 0.0f);
        DepthStateDesc depth{};
        depth.depthFunc = kFuncDisabled;
        device->SetDepthState(device->CreateDepthState(depth));
        device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    }

    static std::vector<uint8_t> ReadImage()
    {
        std::vector<uint8_t> pixels(size_t(EglTestContext::kWidth) * EglTestContext::kHeight * 4, 0xCD);
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, EglTestContext::kWidth, EglTestContext::kHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
        return pixels;
    }
    static std::string PixelText(const std::vector<uint8_t>& image, int x, int y)
    {
        const uint8_t* p = &image[(size_t(y) * EglTestContext::kWidth + size_t(x)) * 4];
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }

    GfxDeviceGLES20* device = nullptr;
    RenderSurfaceGLES2* backColor = nullptr;
    RenderSurfaceGLES2* backDepth = nullptr;
    std::unique_ptr<GpuProgramCreateOutput> output;
    GpuProgram* program = nullptr;

private:
    bool m_Started = false;
};

TEST_F(GLES20MeshBuffer, CubeDrawsFromItsBufferAfterTheCpuCopiesWereFreed)
{
    Mesh& cube = NewCube();
    cube.SetIsReadable(false);
    cube.UploadAfterLoad(false);
    auto* vbo = static_cast<GLES2VBO*>(cube.GetSharedVBO());
    ASSERT_NE(vbo, nullptr);
    EXPECT_TRUE(vbo->UsesVertexBufferObject());
    EXPECT_NE(vbo->GetVertexBufferName(0), 0u);
    EXPECT_NE(vbo->GetIndexBufferName(), 0u);
    // The buffer objects hold the data: the mesh gave back both CPU copies.
    EXPECT_FALSE(cube.HasVertexData());
    EXPECT_EQ(cube.CountIndices(), 0u);
    EXPECT_EQ(cube.GetVertexCount(), 24u);

    InstallProgram();
    PrepareFrame();
    ASSERT_EQ(cube.GetDrawBuffer(0x05), vbo); // handed out as it is
    const SubMesh& sm = cube.GetSubMesh(0);
    vbo->DrawVBO(*output->channelBindings, sm.firstByte, sm.indexCount, sm.topology, sm.firstVertex,
                 sm.vertexCount);
    const std::vector<uint8_t> image = ReadImage();

    // The cube spans x in (-0.707, 0.707) and y in (-0.5, 0.5): pixels 10..53 by 16..47.
    EXPECT_EQ(PixelText(image, 20, 32), "255,255,0"); // -z face
    EXPECT_EQ(PixelText(image, 44, 32), "255,0,0");   // +x face
    EXPECT_EQ(PixelText(image, 20, 20), "255,255,0");
    EXPECT_EQ(PixelText(image, 44, 44), "255,0,0");
    EXPECT_EQ(PixelText(image, 4, 32), "0,0,0");
    EXPECT_EQ(PixelText(image, 59, 32), "0,0,0");
    EXPECT_EQ(PixelText(image, 32, 8), "0,0,0");
    EXPECT_EQ(PixelText(image, 32, 56), "0,0,0");
    int covered = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            covered += PixelText(image, x, y) != "0,0,0";
    // 2 * 0.707 * 32 by 32 pixels, give or take the edges.
    EXPECT_NEAR(covered, 45 * 32, 2 * 32 + 2 * 45);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES20MeshBuffer, ReadableCubeKeepsItsDataAndUploadsOnlyChanges)
{
    const size_t buffersBefore = device->GetVBOCount();
    Mesh& cube = NewCube();
    VBO* vbo = cube.GetDrawBuffer(0x01);
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(device->GetVBOCount(), buffersBefore + 1);
    EXPECT_EQ(cube.GetUploadedChannels(), 0x01u);
    EXPECT_TRUE(cube.HasVertexData());
    // A second channel widens the mask; positions alone then upload nothing.
    EXPECT_EQ(cube.GetDrawBuffer(0x04), vbo);
    EXPECT_EQ(cube.GetUploadedChannels(), 0x05u);
    EXPECT_FALSE(cube.IsVertexDataChanged());

    // Moving the cube to the right half shows on the next draw from the same buffer.
    VertexData& data = cube.GetVertexDataForWriting();
    ChannelView<Vector3f> positions = data.GetVector3fChannel(kVertexChannelPosition);
    for (int i = 0; i < 24; ++i)
        positions[i] = positions[i] + Vector3f(0.5f, 0, 0);
    cube.SetChannelsDirty(0x01, false);
    EXPECT_EQ(cube.GetDrawBuffer(0x05), vbo);
    InstallProgram();
    PrepareFrame();
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetWorldMatrix(identity);
    vbo->DrawVBO(*output->channelBindings, 0, 36, kPrimitiveTriangles, 0, 24);
    const std::vector<uint8_t> image = ReadImage();
    // The nearest face is -z (yellow), now over x in 0..1: pixels 32..63.
    EXPECT_EQ(PixelText(image, 48, 32), "255,255,0");
    EXPECT_EQ(PixelText(image, 24, 32), "0,0,0");

    // Indices gone: the buffer is deleted.
    ASSERT_TRUE(cube.SetIndices(nullptr, 0, 0, kPrimitiveTriangles, 0x01));
    EXPECT_EQ(cube.GetDrawBuffer(0x05), nullptr);
    EXPECT_EQ(device->GetVBOCount(), buffersBefore);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
