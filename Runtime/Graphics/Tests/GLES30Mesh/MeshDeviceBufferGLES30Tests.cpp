// A mesh's device buffer on the ES 3.0 device: a 24-vertex cube uploaded from the mesh, its vertex copy
// freed after loading, drawn through a GLSL ES program made by the device into the 64x64 drawable and
// read back; and the buffer rules (upload masks, re-uploads, deletion) on the real buffers.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VBOGLES30.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Tests/GLMeshSupport/CubeScene.h"

namespace
{
using namespace meshgltest;

// The renderbuffer the rig attached to the layer drawable at an attachment point.
GLuint LayerRenderbuffer(GLenum attachment)
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &name);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return GLuint(name);
}

// The GL name of a buffer of the pool (0 without one).
GLuint NameOf(const DataBufferGLES30* buffer)
{
    return buffer != nullptr ? buffer->GetName() : 0;
}

class GLES30MeshBuffer : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsES2())
            GTEST_SKIP() << "the ES 3.0 device runs on an ES 3 context";
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        shell.api = 3;
        ScopedLogCapture quiet;
        device = static_cast<GfxDeviceGLES30*>(CreateGfxDeviceGLES30());
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(device->GetRenderer(), kGfxRendererOpenGLES30);
        SetGfxDevice(device);
        backColor = CreateColorSurfaceGLES30(nullptr, 0, LayerRenderbuffer(GL_COLOR_ATTACHMENT0),
                                             EglTestContext::kWidth, EglTestContext::kHeight, true, 1, true);
        backDepth = CreateDepthSurfaceGLES30(nullptr, 0, LayerRenderbuffer(GL_DEPTH_ATTACHMENT),
                                             EglTestContext::kWidth, EglTestContext::kHeight, true, 1, true);
        ASSERT_NE(backColor, nullptr);
        ASSERT_NE(backDepth, nullptr);
        RegisterSurfaceFramebufferGLES30(backColor, backDepth, EglTestContext::Get().GetLayerFramebuffer());
        SetBackbufferSurfacesGLES30(backColor, backDepth);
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
            DestroySurfaceGLES30(backColor);
            DestroySurfaceGLES30(backDepth);
            SetGfxDevice(nullptr);
            delete device;
            device = nullptr;
            ResetGraphicsCaps();
            glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
        }
        GLTest::TearDown();
    }

    void InstallProgram()
    {
        program = InstallVertexColorProgram(*device, "!!GLES3", output);
        ASSERT_NE(program, nullptr);
    }

    GfxDeviceGLES30* device = nullptr;
    RenderSurfaceHandle backColor = nullptr;
    RenderSurfaceHandle backDepth = nullptr;
    std::unique_ptr<GpuProgramCreateOutput> output;
    GpuProgram* program = nullptr;

private:
    bool m_Started = false;
};

TEST_F(GLES30MeshBuffer, CubeDrawsFromItsBufferAfterTheVertexCopyWasFreed)
{
    Mesh& cube = NewCube();
    cube.SetIsReadable(false);
    cube.UploadAfterLoad(false);
    auto* vbo = static_cast<GLES3VBO*>(cube.GetSharedVBO());
    ASSERT_NE(vbo, nullptr);
    EXPECT_FALSE(vbo->IsUsingSourceVertices());
    EXPECT_NE(NameOf(vbo->GetStreamBuffer(0, vbo->GetCurrentSlot(0))), 0u);
    EXPECT_NE(NameOf(vbo->GetIndexBuffer()), 0u);
    EXPECT_EQ(vbo->GetVertexCount(), 24u);
    // The buffer object holds the vertices: the mesh gave back its vertex copy. This buffer keeps a copy
    // of the indices itself (for rebuilding and custom-indexed draws) and says it uses them, so the mesh
    // keeps its index copy too.
    EXPECT_FALSE(cube.HasVertexData());
    EXPECT_TRUE(vbo->IsUsingSourceIndices());
    EXPECT_EQ(cube.CountIndices(), 36u);
    EXPECT_EQ(cube.GetVertexCount(), 24u);

    InstallProgram();
    PrepareTurnedCubeFrame(*device);
    ASSERT_EQ(cube.GetDrawBuffer(0x05), vbo); // handed out as it is
    const SubMesh& sm = cube.GetSubMesh(0);
    vbo->DrawVBO(*output->channelBindings, sm.firstByte, sm.indexCount, sm.topology, sm.firstVertex,
                 sm.vertexCount);
    ExpectTurnedCubeImage(ReadLayerImage());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES30MeshBuffer, ReadableCubeKeepsItsDataAndUploadsOnlyChanges)
{
    const size_t buffersBefore = device->GetVBOCount();
    Mesh& cube = NewCube();
    VBO* vbo = cube.GetDrawBuffer(0x01);
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(device->GetVBOCount(), buffersBefore + 1);
    EXPECT_EQ(cube.GetUploadedChannels(), 0x01u);
    EXPECT_TRUE(cube.HasVertexData());
    EXPECT_EQ(cube.CountIndices(), 36u);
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
    ExpectShiftedCubeImage(ReadLayerImage());

    // Indices gone: the buffer is deleted.
    ASSERT_TRUE(cube.SetIndices(nullptr, 0, 0, kPrimitiveTriangles, 0x01));
    EXPECT_EQ(cube.GetDrawBuffer(0x05), nullptr);
    EXPECT_EQ(device->GetVBOCount(), buffersBefore);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
