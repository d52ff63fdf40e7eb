// A mesh's device buffer on the ES 2.0 device: a 24-vertex cube uploaded from the mesh, its CPU copies
// freed after loading, drawn through a GLSL ES program made by the device into the 64x64 drawable and
// read back; and the buffer rules (upload masks, re-uploads, deletion) on the real buffers.

#include <gtest/gtest.h>

#include <memory>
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
#include "Runtime/Graphics/Tests/GLMeshSupport/CubeScene.h"

namespace
{
using namespace meshgltest;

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

    void InstallProgram()
    {
        program = InstallVertexColorProgram(*device, "!!GLES", output);
        ASSERT_NE(program, nullptr);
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
    PrepareTurnedCubeFrame(*device);
    ASSERT_EQ(cube.GetDrawBuffer(0x05), vbo); // handed out as it is
    const SubMesh& sm = cube.GetSubMesh(0);
    vbo->DrawVBO(*output->channelBindings, sm.firstByte, sm.indexCount, sm.topology, sm.firstVertex,
                 sm.vertexCount);
    const std::vector<uint8_t> image = ReadLayerImage();

    ExpectTurnedCubeImage(image);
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
    PrepareTurnedCubeFrame(*device);
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetWorldMatrix(identity);
    vbo->DrawVBO(*output->channelBindings, 0, 36, kPrimitiveTriangles, 0, 24);
    const std::vector<uint8_t> image = ReadLayerImage();
    ExpectShiftedCubeImage(image);

    // Indices gone: the buffer is deleted.
    ASSERT_TRUE(cube.SetIndices(nullptr, 0, 0, kPrimitiveTriangles, 0x01));
    EXPECT_EQ(cube.GetDrawBuffer(0x05), nullptr);
    EXPECT_EQ(device->GetVBOCount(), buffersBefore);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
