/*
 * Builds a cube with one colour per face, installs a program that passes vertex colours through,
 * sets up a frame that shows the cube turned by 45 degrees, and checks the pixels read back. The
 * caller makes the draw call itself: the program and the frame state must be in place before it,
 * and the image is read after it. The checks compare exact colours, so they depend on the face
 * table, the cleared background and the matrices set here.
 */
#include "Runtime/Graphics/Tests/GLMeshSupport/CubeScene.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace meshgltest
{
namespace
{
// Positions through the object-to-clip matrix, each vertex's colour passed on.
const char* const kVertexColorProgramBody =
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
// The order sets the vertex numbers: face f owns vertices 4f to 4f + 3. All colours differ, so a
// pixel names its face, and none is black, which is left for the background.
const Face kFaces[6] = {
    {{1, 0, 0}, {255, 0, 0, 255}},    {{-1, 0, 0}, {0, 255, 255, 255}}, {{0, 1, 0}, {0, 255, 0, 255}},
    {{0, -1, 0}, {255, 0, 255, 255}}, {{0, 0, 1}, {0, 0, 255, 255}},    {{0, 0, -1}, {255, 255, 0, 255}},
};
} // namespace

Mesh& NewCube()
{
    auto* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->OnAfterLoad(4);
    // 0x05 is positions (0x01) plus colours (0x04). It takes 24 vertices instead of 8 because each
    // corner has a different colour in each of its three faces.
    mesh->ResizeVerticesWithLayout(24, 0x05);
    VertexData& data = mesh->GetVertexDataForWriting();
    std::vector<uint16_t> indices;
    for (int f = 0; f < 6; ++f)
    {
        const Vector3f n = kFaces[f].normal;
        // u must not be parallel to the normal, or the cross product would be zero and the face
        // would collapse. For +x, u is (0, 1, 0), v is (0, 0, 1) and the first corner is (0.5,
        // -0.5, -0.5).
        const Vector3f u = std::fabs(n.x) > 0 ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
        const Vector3f v = Cross(n, u);
        // The corners go round the face in the same sense for every normal, seen from outside.
        // Back-face culling relies on that.
        const Vector3f corners[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
        for (int c = 0; c < 4; ++c)
        {
            data.GetVector3fChannel(kVertexChannelPosition)[4 * f + c] = corners[c] * 0.5f;
            data.GetColorChannel()[4 * f + c] = kFaces[f].color;
        }
        // Two triangles share the diagonal from the first to the third corner. The last face
        // starts at 20 and gives 20, 21, 22 and 20, 22, 23, for 36 indices in all.
        const uint16_t b = uint16_t(4 * f);
        indices.insert(indices.end(),
                       {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)});
    }
    // The channels were filled through views, so the mesh has to be told that they changed.
    mesh->SetChannelsDirty(0x05, false);
    EXPECT_TRUE(mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0x01));
    return *mesh;
}

// The prefix goes in front of the shared shader text and must suit the device. The device gets a
// raw pointer to the parameters that output owns, so the caller keeps output for as long as it
// draws with the program.
GpuProgram* InstallVertexColorProgram(GfxThreadableDevice& device, const char* prefix,
                                      std::unique_ptr<GpuProgramCreateOutput>& output)
{
    output = std::make_unique<GpuProgramCreateOutput>();
    const std::string text = std::string(prefix) + kVertexColorProgramBody;
    GpuProgram* program = device.CreateGpuProgram(text.c_str(), *output);
    EXPECT_NE(program, nullptr) << prefix;
    if (program == nullptr)
        return nullptr;
    EXPECT_TRUE(program->IsSupported());
    EXPECT_NE(output->params, nullptr);
    EXPECT_NE(output->channelBindings, nullptr);
    // Returned without being installed, so that the caller can still destroy it.
    if (output->params == nullptr || output->channelBindings == nullptr)
        return program;
    output->params->MakeReady();
    // Slot 0 stays empty: the single program built from this text holds both the vertex and the
    // fragment stage.
    GpuProgram* programs[kShaderTypeCount] = {nullptr, program};
    const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, output->params.get()};
    const uint8_t* buffers[kShaderTypeCount] = {nullptr, nullptr};
    device.SetShadersThreadable(programs, params, buffers);
    return program;
}

void PrepareTurnedCubeFrame(GfxDevice& device)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(identity);
    Matrix4x4f world = identity;
    // An eighth of a turn about y. The -z face then looks left and towards the viewer, the +x face
    // right and towards the viewer; top and bottom are seen edge-on and cover nothing.
    const float c = std::cos(0.785398163f), s = std::sin(0.785398163f);
    world.Get(0, 0) = c;
    world.Get(0, 2) = s;
    world.Get(2, 0) = -s;
    world.Get(2, 2) = c;
    device.SetWorldMatrix(world);
    // With the depth test off below, culling alone hides the far faces. Without it the blue +z
    // face, drawn later, would cover the red +x face.
    device.SetRasterState(device.CreateRasterState(RasterStateDesc{kCullBack, 0.0f, 0.0f}));
    device.SetBlendState(device.CreateBlendState(BlendStateDesc::Default()), 0.0f);
    DepthStateDesc depth{};
    depth.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(depth));
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
}

std::vector<uint8_t> ReadLayerImage()
{
    // Filled with 0xCD so that a failed read does not look like the black background.
    std::vector<uint8_t> pixels(size_t(EglTestContext::kWidth) * EglTestContext::kHeight * 4, 0xCD);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    // Rows are packed without padding, as the index in PixelText expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, EglTestContext::kWidth, EglTestContext::kHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return pixels;
}

std::string PixelText(const std::vector<uint8_t>& image, int x, int y)
{
    // Pixel (20, 32) starts at byte (32 * 64 + 20) * 4 = 8272. There is no range check, and alpha
    // is left out of the text.
    const uint8_t* p = &image[(size_t(y) * EglTestContext::kWidth + size_t(x)) * 4];
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

void ExpectTurnedCubeImage(const std::vector<uint8_t>& image)
{
    // The cube spans x in (-0.707, 0.707) and y in (-0.5, 0.5): pixels 10..53 by 16..47.
    EXPECT_EQ(PixelText(image, 20, 32), "255,255,0"); // -z face
    // The edge between the two visible faces is at x = 0, which is pixel 32, so columns 20 and 44
    // lie well to either side.
    EXPECT_EQ(PixelText(image, 44, 32), "255,0,0");   // +x face
    EXPECT_EQ(PixelText(image, 20, 20), "255,255,0");
    EXPECT_EQ(PixelText(image, 44, 44), "255,0,0");
    EXPECT_EQ(PixelText(image, 4, 32), "0,0,0");
    EXPECT_EQ(PixelText(image, 59, 32), "0,0,0");
    EXPECT_EQ(PixelText(image, 32, 8), "0,0,0");
    EXPECT_EQ(PixelText(image, 32, 56), "0,0,0");
    // Counts every pixel that is not black, which catches stray or missing areas between the
    // sampled points. With 1440 expected and 154 allowed, 1286 to 1594 pass.
    int covered = 0;
    for (int y = 0; y < EglTestContext::kHeight; ++y)
        for (int x = 0; x < EglTestContext::kWidth; ++x)
            covered += PixelText(image, x, y) != "0,0,0";
    // 2 * 0.707 * 32 by 32 pixels, give or take the edges.
    EXPECT_NEAR(covered, 45 * 32, 2 * 32 + 2 * 45);
}

void ExpectShiftedCubeImage(const std::vector<uint8_t>& image)
{
    // The nearest face is -z (yellow), now over x in 0..1: pixels 32..63.
    EXPECT_EQ(PixelText(image, 48, 32), "255,255,0");
    // Before the move the unturned cube covered columns 16 to 47. Black at 24 shows that the new
    // positions reached the buffer.
    EXPECT_EQ(PixelText(image, 24, 32), "0,0,0");
}
} // namespace meshgltest
