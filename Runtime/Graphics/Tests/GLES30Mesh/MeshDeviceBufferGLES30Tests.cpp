// A mesh's device buffer on the ES 3.0 device: a 24-vertex cube uploaded from the mesh, its vertex copy
// freed after loading, drawn through a GLSL ES program made by the device into the 64x64 drawable and
// read back; and the buffer rules (upload masks, re-uploads, deletion) on the real buffers.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VBOGLES30.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Tests/GLMeshSupport/CubeScene.h"
#include "Runtime/Graphics/Tests/GLMeshSupport/GLES30GraphicsTest.h"

namespace
{
using namespace meshgltest;

// The GL name of a buffer of the pool (0 without one).
GLuint NameOf(const DataBufferGLES30* buffer)
{
    return buffer != nullptr ? buffer->GetName() : 0;
}

class GLES30MeshBuffer : public GLES30GraphicsTest
{
protected:
    GLES30MeshBuffer() : GLES30GraphicsTest(true) {}
    void SetUp() override
    {
        GLES30GraphicsTest::SetUp();
        if (IsStarted())
        {
            ASSERT_EQ(device->GetRenderer(), kGfxRendererOpenGLES30);
        }
    }
    void AfterObjectModelStops() override
    {
        if (program != nullptr)
            device->DestroyGpuProgram(program);
    }

    void InstallProgram()
    {
        program = InstallVertexColorProgram(*device, "!!GLES3", output);
        ASSERT_NE(program, nullptr);
    }

    std::unique_ptr<GpuProgramCreateOutput> output;
    GpuProgram* program = nullptr;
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
