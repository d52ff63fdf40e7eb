/*
 * Draws a camera's sky as a cube centred on the camera, using the material's active subshader.
 * GetSkyboxMatrices picks a world matrix and a projection that keep the cube from being cut by the
 * far plane, and DrawSkybox sets them on the device and submits the faces. A shader with exactly
 * six passes gets one face per pass with 2D coordinates; with another pass count, each pass draws
 * the whole cube with directions as coordinates. Both paths read the same face table.
 */
#include "Runtime/Camera/Skybox.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Each row is x, y, z, u, v for one corner of a cube from -1 to 1. The faces run +z, -z, +x, -x,
// +y, -y, and the index doubles as the pass number for six-pass shaders, so reordering them would
// put textures on the wrong sides.
const float kFaces[6][4][5] = {
    {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},
    {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
    {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
    {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}},
};

Matrix4x4f ScaleAt(float scale, const Vector3f& position)
{
    Matrix4x4f m;
    m.SetIdentity();
    m(0, 0) = m(1, 1) = m(2, 2) = scale;
    m(0, 3) = position.x;
    m(1, 3) = position.y;
    m(2, 3) = position.z;
    return m;
}
} // namespace

Skybox::Skybox(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}

Skybox::~Skybox() = default;

template <class TransferFunction> void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", kMetaManagerSettings);
}

IMPLEMENT_OBJECT_SERIALIZE(Skybox)

Kavra::Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox.Get();
}

void Skybox::SetMaterial(Kavra::Material* material)
{
    m_CustomSkybox = material;
}

// The face must be 0 to 5 and is not checked. The reference points into the static table, so it
// stays valid.
const float (&GetSkyboxFace(int face))[4][5]
{
    return kFaces[face];
}

void GetSkyboxMatrices(const Camera& camera, const Matrix4x4f& currentProjection, Matrix4x4f& world,
                       Matrix4x4f& projection)
{
    const Vector3f p = camera.GetPosition();
    const float farPlane = camera.GetFar();
    const float n = camera.GetNear() * 0.01f;
    if (camera.GetStereoEnabled() && camera.GetTargetTexture() == nullptr)
    {
        // The current projection is kept here, so the cube must fit inside its far plane. A corner
        // lies √3 times the half side away: with a far plane of 1000 the half side is about 571.6
        // and the corners are 990 from the camera.
        world = ScaleAt(farPlane * 0.99f * 0.57735026f, p);
        projection = currentProjection;
        return;
    }
    // This cube reaches beyond the far plane, which works because both projections below replace
    // the depth terms.
    world = ScaleAt(farPlane * 10.0f, p);
    if (camera.GetOrthographic())
    {
        // An orthographic camera gets a matrix whose w grows with distance, as in a perspective
        // view. The x and y scales stay 1, so its orthographic size has no effect on the sky.
        projection.SetIdentity();
        projection(0, 2) = 0.0f;
        projection(1, 2) = 0.0f;
        projection(2, 2) = -0.999999f;
        projection(3, 2) = -1.0f;
        projection(0, 3) = 0.0f;
        projection(1, 3) = 0.0f;
        projection(2, 3) = -1.999999f * n;
        projection(3, 3) = 1.0f;
        return;
    }
    projection = camera.GetProjectionWithNear(n);
    // With these terms, depth at distance d is 0.999999 - 1.999999 * n / d, which stays below 1
    // however far the cube is. For near 0.3 and far 1000, n is 0.003, and a face 10000 away lands
    // at about 0.9999984.
    projection(2, 2) = -0.999999f;
    projection(3, 2) = -1.0f;
    projection(2, 3) = -1.999999f * n;
}

void DrawSkybox(Kavra::Material* material, const Camera& camera)
{
    if (material == nullptr || !IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    Shader* shader = material->GetShader();
    // Constructed before the matrices are replaced and alive until the function ends, so it also
    // spans the early return of the six-pass path.
    SavedDeviceMatrices saved(device);
    Matrix4x4f world, projection;
    GetSkyboxMatrices(camera, device.GetProjectionMatrix(), world, projection);
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
    // A material without a shader gives zero passes, so neither path draws.
    const int passCount = shader != nullptr ? shader->GetActiveSubShaderPassCount() : 0;
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    if (passCount == 6)
    {
        // Position and one UV set make five floats per vertex, matching a table row; the copy loop
        // below relies on that.
        const uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelUV0);
        DynamicVBO& vbo = device.GetDynamicVBO();
        for (int face = 0; face < 6; ++face)
        {
            void* vertices = nullptr;
            if (!vbo.GetChunk(channels, 4, 0, kPrimitiveQuads, &vertices, nullptr))
                continue;
            float* out = static_cast<float*>(vertices);
            for (int v = 0; v < 4; ++v)
                for (int c = 0; c < 5; ++c)
                    *out++ = kFaces[face][v][c];
            vbo.ReleaseChunk(4, 0);
            const VertexChannelBindings* bindings = material->SetPassWithShader(face, shader, subShader);
            // The chunk is already released by now, so a pass that cannot be set just leaves its
            // face undrawn.
            if (bindings != nullptr)
                vbo.DrawChunk(bindings->GetSourceMask());
        }
        return;
    }
    for (int pass = 0; pass < passCount; ++pass)
    {
        if (material->SetPassWithShader(pass, shader, subShader) == nullptr)
            continue;
        device.ImmediateBegin(kPrimitiveQuads);
        for (const auto& face : kFaces)
            for (const auto& v : face)
            {
                // The corner position doubles as a three-component texture coordinate, that is,
                // the direction from the cube's centre, as a cube map lookup needs.
                device.ImmediateTexCoordAll(v[0], v[1], v[2]);
                device.ImmediateVertex(v[0], v[1], v[2]);
            }
        device.ImmediateEnd();
    }
}
