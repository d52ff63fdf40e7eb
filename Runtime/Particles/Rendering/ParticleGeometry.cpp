// The vertices of particle draws: gathering a hierarchy's particles, sorting, the four quad modes written
// in view space and mesh copies per particle, in chunks of the device's dynamic vertex buffer.

#include "Runtime/Particles/Rendering/ParticleGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Rendering/ParticleHierarchy.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"

namespace
{
constexpr float kHalfPi = 1.57079632679f;
constexpr float kQuarterPi = 0.785398163397f;
// The seed offset of the mesh a particle is drawn with.
constexpr int32_t kMeshChoiceOffset = int32_t(0xBC524E5Fu);
// Sort keys: seconds or view units in 1/40000ths.
constexpr float kSortKeyScale = 40000.0f;

template <class T> T* AllocateTemp(size_t n)
{
    return n > 0 ? static_cast<T*>(AllocateLabeled(n * sizeof(T), 16, kMemTempAlloc)) : nullptr;
}

// A float key as a signed 32-bit integer: clamped to the integer range first, NaN as 0.
int32_t ToSortKey(float value)
{
    if (!(value == value))
        return 0;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    if (value >= 2147483520.0f) // the largest float below 2^31
        return value >= 2147483648.0f ? INT32_MAX : int32_t(value);
    return int32_t(value);
}

// The four corners' texture coordinates and, in the tangent slot, the next sheet tile's and the blend.
void WriteSheetCoordinates(const ParticleRenderContext& context, const ParticleRenderData& data, size_t i,
                           ParticleQuadVertex* q)
{
    if (data.uvFrames == nullptr)
    {
        q[0].uv = Vector2f(0.0f, 1.0f);
        q[1].uv = Vector2f(1.0f, 1.0f);
        q[2].uv = Vector2f(1.0f, 0.0f);
        q[3].uv = Vector2f(0.0f, 0.0f);
        for (int k = 0; k < 4; ++k)
            q[k].tangent = Vector4f(q[k].uv.x, q[k].uv.y, 0.0f, 0.0f);
        return;
    }
    const int tilesX = context.tilesX, tilesY = context.tilesY;
    const float frames = float(tilesX * tilesY);
    float value = data.uvFrames[i];
    value = value > 0.0f ? std::min(value, 1.0f) : 0.0f; // NaN as 0
    const float f = frames * value;
    const int tile = int(f);
    const float blend = f - float(tile);
    const float width = 1.0f / float(tilesX), height = 1.0f / float(tilesY);
    auto corners = [&](int index, Vector2f out[4])
    {
        const float left = float(index % tilesX) / float(tilesX);
        const float right = left + width;
        const float bottom = 1.0f - height - float(index / tilesX) / float(tilesY);
        const float top = bottom + height;
        out[0] = Vector2f(left, top);
        out[1] = Vector2f(right, top);
        out[2] = Vector2f(right, bottom);
        out[3] = Vector2f(left, bottom);
    };
    Vector2f current[4], next[4];
    corners(tile, current);
    corners(tile + 1, next);
    for (int k = 0; k < 4; ++k)
    {
        q[k].uv = current[k];
        q[k].tangent = Vector4f(next[k].x, next[k].y, blend, 0.0f);
    }
}

inline void SetColor(ParticleQuadVertex* q, ColorRGBA32 color)
{
    q[0].color = q[1].color = q[2].color = q[3].color = color;
}
} // namespace

// Render data and context ------------------------------------------------------------------------------------------

ParticleRenderData::~ParticleRenderData()
{
    FreeLabeled(colors, kMemTempAlloc);
    FreeLabeled(sizes, kMemTempAlloc);
    FreeLabeled(uvFrames, kMemTempAlloc);
}

void ParticleRenderData::Allocate(size_t n)
{
    FreeLabeled(colors, kMemTempAlloc);
    FreeLabeled(sizes, kMemTempAlloc);
    FreeLabeled(uvFrames, kMemTempAlloc);
    colors = AllocateTemp<ColorRGBA32>(n);
    sizes = AllocateTemp<float>(n);
    uvFrames = nullptr;
    count = n;
}

void ParticleRenderData::AllocateUVFrames(size_t zeroed)
{
    FreeLabeled(uvFrames, kMemTempAlloc);
    uvFrames = AllocateTemp<float>(count);
    if (uvFrames != nullptr)
        std::memset(uvFrames, 0, std::min(zeroed, count) * sizeof(float));
}

void ParticleRenderContext::SetSizeLimit(bool orthographic, float farPlaneWidth, float farClip, float maxParticleSize)
{
    if (orthographic)
    {
        sizeConstant = farPlaneWidth * maxParticleSize;
        sizeSlope = 0.0f;
    }
    else
    {
        sizeConstant = 0.0f;
        sizeSlope = -(farPlaneWidth * maxParticleSize) / farClip;
    }
}

void ParticleRenderContext::SetMatrices(const Matrix4x4f& viewMatrix, const Matrix4x4f& worldMatrix)
{
    view = viewMatrix;
    world = worldMatrix;
    MultiplyMatrices4x4(view, world, viewWorld);
    if (!InvertMatrix3DAffine(view, inverseView))
        inverseView.SetIdentity();
}

void ParticleRenderContext::SetAxesAndNormals(int renderMode, float normalDirection)
{
    if (renderMode == ParticleSystemRenderer::kVerticalBillboard)
    {
        const Vector3f forward = view.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
        const float a = forward.x, b = forward.z;
        const float length = std::sqrt(a * a + b * b);
        right = length > 1e-5f ? Vector3f(b, 0.0f, -a) / length : Vector3f(0.0f, 0.0f, 0.0f);
        up = Vector3f(0.0f, 1.0f, 0.0f);
    }
    else
    {
        right = Vector3f(-1.0f, 0.0f, 0.0f);
        up = Vector3f(0.0f, 0.0f, 1.0f);
    }
    right = view.MultiplyVector3(right);
    up = view.MultiplyVector3(up);
    const float angle = normalDirection * kHalfPi;
    cornerWeight = std::cos(angle) * (renderMode == ParticleSystemRenderer::kBillboard ? 0.70710677f : 1.0f);
    Vector3f flat;
    if (renderMode == ParticleSystemRenderer::kBillboard || renderMode == ParticleSystemRenderer::kStretched)
        flat = inverseView.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    else
    {
        const Vector3f c = Cross(right, up);
        const float length = Magnitude(c);
        flat = length > 1e-5f ? c / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
    flatNormal = std::sin(angle) * flat;
}

float ParticleHalfSize(const ParticleRenderContext& context, float size, float z)
{
    if (std::isnan(size))
        return 0.0f;
    const float limit = context.sizeConstant + context.sizeSlope * z;
    return 0.5f * std::min(limit, size);
}

// Quads -----------------------------------------------------------------------------------------------------------

void ParticleSystemRenderer::WriteBillboards(const ParticleRenderContext& context, const ParticleStorage& particles,
                                             const ParticleRenderData& data, size_t first, size_t end,
                                             ParticleQuadVertex* out)
{
    // The inverse view rotation of a view-plane offset (x, y, 0) is x X + y Y.
    const Vector3f axisX = context.inverseView.GetAxisX() * context.cornerWeight;
    const Vector3f axisY = context.inverseView.GetAxisY() * context.cornerWeight;
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f c = context.viewWorld.MultiplyPoint3(particles.position[i]);
        const float h = ParticleHalfSize(context, data.sizes[i], c.z);
        const float s = std::sin(particles.rotation[i]), co = std::cos(particles.rotation[i]);
        const float ax = s - co, ay = s + co; // the first corner's offset
        const float bx = s + co, by = co - s; // the second's
        out[0].position = c + h * Vector3f(ax, ay, 0.0f);
        out[1].position = c + h * Vector3f(bx, by, 0.0f);
        out[2].position = c - h * Vector3f(ax, ay, 0.0f);
        out[3].position = c - h * Vector3f(bx, by, 0.0f);
        const Vector3f na = ax * axisX + ay * axisY, nb = bx * axisX + by * axisY;
        out[0].normal = context.flatNormal + na;
        out[1].normal = context.flatNormal + nb;
        out[2].normal = context.flatNormal - na;
        out[3].normal = context.flatNormal - nb;
        SetColor(out, data.colors[i]);
        WriteSheetCoordinates(context, data, i, out);
    }
}

void ParticleSystemRenderer::WriteStretched(const ParticleRenderContext& context, const ParticleStorage& particles,
                                            const ParticleRenderData& data, size_t first, size_t end,
                                            ParticleQuadVertex* out)
{
    const Vector3f cameraShare = context.cameraVelocityScale * context.cameraVelocity;
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f c = context.viewWorld.MultiplyPoint3(particles.position[i]);
        const float size = data.sizes[i];
        const float h = ParticleHalfSize(context, size, c.z);
        const Vector3f u =
            context.viewWorld.MultiplyVector3(particles.velocity[i] + particles.animatedVelocity[i]) - cameraShare;
        const float speedSq = SqrMagnitude(u);
        Vector3f tail = c;
        Vector3f side(1.0f, 0.0f, 0.0f);
        if (speedSq > 1e-5f)
        {
            const float k = context.velocityScale + context.lengthScale * size / std::sqrt(speedSq);
            tail = c - k * u;
            const Vector3f across = Cross(c, tail);
            const float length = std::sqrt(across.x * across.x + across.y * across.y);
            side = length > 0.0f ? Vector3f(-across.x / length, -across.y / length, 0.0f) : Vector3f(0.0f, 0.0f, 0.0f);
        }
        out[0].position = c + h * side;
        out[1].position = tail + h * side;
        out[2].position = tail - h * side;
        out[3].position = c - h * side;
        const Vector3f n = context.inverseView.MultiplyVector3(context.cornerWeight * side);
        out[0].normal = out[1].normal = context.flatNormal + n;
        out[2].normal = out[3].normal = context.flatNormal - n;
        SetColor(out, data.colors[i]);
        WriteSheetCoordinates(context, data, i, out);
    }
}

void ParticleSystemRenderer::WriteOrientedQuads(const ParticleRenderContext& context,
                                                const ParticleStorage& particles, const ParticleRenderData& data,
                                                size_t first, size_t end, ParticleQuadVertex* out)
{
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f c = context.viewWorld.MultiplyPoint3(particles.position[i]);
        const float h = ParticleHalfSize(context, data.sizes[i], c.z);
        const float a = particles.rotation[i] + kQuarterPi;
        const float ca = std::cos(a), sa = std::sin(a);
        const Vector3f d1 = context.right * ca + context.up * sa;
        const Vector3f d2 = context.up * ca - context.right * sa;
        out[0].position = c + h * d1;
        out[1].position = c + h * d2;
        out[2].position = c - h * d1;
        out[3].position = c - h * d2;
        const Vector3f n1 = context.inverseView.MultiplyVector3(context.cornerWeight * d1);
        const Vector3f n2 = context.inverseView.MultiplyVector3(context.cornerWeight * d2);
        out[0].normal = context.flatNormal + n1;
        out[1].normal = context.flatNormal + n2;
        out[2].normal = context.flatNormal - n1;
        out[3].normal = context.flatNormal - n2;
        SetColor(out, data.colors[i]);
        WriteSheetCoordinates(context, data, i, out);
    }
}

void ParticleSystemRenderer::WriteQuads(int mode, const ParticleRenderContext& context,
                                        const ParticleStorage& particles, const ParticleRenderData& data, size_t first,
                                        size_t end, ParticleQuadVertex* out)
{
    switch (mode)
    {
    case kBillboard:
        WriteBillboards(context, particles, data, first, end, out);
        break;
    case kStretched:
        WriteStretched(context, particles, data, first, end, out);
        break;
    case kHorizontalBillboard:
    case kVerticalBillboard:
        WriteOrientedQuads(context, particles, data, first, end, out);
        break;
    default:
        // Nothing to draw: quads of zero area keep a shared chunk's other particles intact.
        if (end > first)
            std::memset(static_cast<void*>(out), 0, (end - first) * 4 * sizeof(ParticleQuadVertex));
        break;
    }
}

// Sorting ---------------------------------------------------------------------------------------------------------

void ParticleSystemRenderer::SortParticles(const Matrix4x4f& matrix, ParticleStorage& particles, int mode,
                                           ParticleRenderData* data)
{
    if (mode < kSortByDistance || mode > kSortOldestFirst)
        return;
    const size_t n = particles.Count();
    if (n < 2)
        return;
    // One 64-bit entry per particle (the key, biased to sort unsigned, above the index) and the
    // destination of every particle; on the stack while small.
    constexpr size_t kStackBytes = 1999;
    alignas(16) uint8_t stack[kStackBytes];
    const size_t bytes = n * (sizeof(uint64_t) + sizeof(uint32_t));
    uint8_t* block = bytes + 15 <= kStackBytes ? stack : static_cast<uint8_t*>(AllocateLabeled(bytes, 16, kMemTempAlloc));
    uint64_t* entries = reinterpret_cast<uint64_t*>(block);
    uint32_t* destination = reinterpret_cast<uint32_t*>(block + n * sizeof(uint64_t));

    const float r0 = matrix[2], r1 = matrix[6], r2 = matrix[10];
    for (size_t i = 0; i < n; ++i)
    {
        float value;
        if (mode == kSortByDistance)
        {
            const Vector3f& p = particles.position[i];
            value = (r0 * p.x + r1 * p.y + r2 * p.z) * kSortKeyScale;
        }
        else
        {
            const float age = particles.startLifetime[i] - particles.lifetime[i];
            value = age * (mode == kSortYoungestFirst ? kSortKeyScale : -kSortKeyScale);
        }
        const uint32_t biased = uint32_t(ToSortKey(value)) ^ 0x80000000u;
        entries[i] = (uint64_t(biased) << 32) | uint64_t(i);
    }
    std::sort(entries, entries + n);
    for (size_t i = 0; i < n; ++i)
        destination[uint32_t(entries[i])] = uint32_t(i);
    for (size_t i = 0; i < n; ++i)
        while (destination[i] != i)
        {
            const uint32_t j = destination[i];
            std::swap(destination[i], destination[j]);
            particles.Swap(i, j);
            if (data != nullptr)
            {
                std::swap(data->colors[i], data->colors[j]);
                std::swap(data->sizes[i], data->sizes[j]);
                if (data->uvFrames != nullptr)
                    std::swap(data->uvFrames[i], data->uvFrames[j]);
            }
        }
    if (block != stack)
        FreeLabeled(block, kMemTempAlloc);
}

// Gathering -------------------------------------------------------------------------------------------------------

void ParticleSystemRenderer::GatherHierarchyParticles(size_t& offset, ParticleStorage& target,
                                                      ParticleRenderData& data, ParticleSystem& system, bool isTop,
                                                      bool withAxis)
{
    if (!isTop && system.GetRenderer() != nullptr)
        return;
    const ParticleStorage& source = system.GetParticles();
    const size_t c = source.Count();
    if (offset + c > target.Count())
        return; // counted before this draw: cannot grow in between
    target.CopyRange(source, offset, withAxis, false);
    if (system.GetSettings().moveWithTransform)
    {
        const Transform* transform = system.GetGameObject().QueryComponent<Transform>();
        const Matrix4x4f m = transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::Identity();
        for (size_t i = offset; i < offset + c; ++i)
        {
            target.position[i] = m.MultiplyPoint3(target.position[i]);
            target.velocity[i] = m.MultiplyVector3(target.velocity[i]);
            target.animatedVelocity[i] = m.MultiplyVector3(target.animatedVelocity[i]);
            if (target.usesAxisOfRotation)
                target.axisOfRotation[i] = m.MultiplyVector3(target.axisOfRotation[i]);
        }
    }
    system.ComputeRenderData(target, data, offset, offset + c);
    offset += c;
    ForEachChildParticleSystem(system, [&](ParticleSystem& child)
                               { GatherHierarchyParticles(offset, target, data, child, false, withAxis); });
}

// Drawing ---------------------------------------------------------------------------------------------------------

void ParticleSystemRenderer::RenderParticles(ParticleSystem& system, const VertexChannelBindings& channels,
                                             uint8_t* destination, size_t n)
{
    auto* quads = reinterpret_cast<ParticleQuadVertex*>(destination);
    const int mode = m_RenderMode;
    RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr || n == 0 || mode < kBillboard || mode > kMesh)
    {
        if (quads != nullptr)
            WriteQuads(-1, ParticleRenderContext(), system.GetParticles(), ParticleRenderData(), 0, n, quads);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();

    if (mode == kMesh)
        system.EnsureAxisChannelsInHierarchy(true);
    ParticleStorage& own = system.GetParticles();
    const bool gathered = own.Count() < n;
    ParticleStorage scratch;
    void* block = nullptr;
    ParticleStorage* store = &own;
    if (gathered)
    {
        block = AllocateLabeled(n * ParticleStorage::kExternalBytesPerParticle, 16, kMemTempAlloc);
        scratch.usesAxisOfRotation = mode == kMesh;
        scratch.AssignExternal(block, n);
        store = &scratch;
    }
    else
        n = own.Count();

    Matrix4x4f world = Matrix4x4f::Identity();
    if (!gathered && system.GetSettings().moveWithTransform)
        if (const Transform* transform = system.GetGameObject().QueryComponent<Transform>())
            world = transform->GetLocalToWorldMatrixNoScale();
    ParticleRenderContext context;
    context.SetMatrices(view, world);

    ParticleRenderData data;
    data.Allocate(n);
    if (gathered)
    {
        size_t offset = 0;
        GatherHierarchyParticles(offset, scratch, data, system, true, mode == kMesh);
        SortParticles(view, scratch, m_SortMode, &data);
    }
    else
    {
        if (system.GetUVModule().GetEnabled())
            data.AllocateUVFrames(0);
        SortParticles(context.viewWorld, own, m_SortMode, nullptr);
        system.ComputeRenderData(own, data, 0, n);
    }

    context.SetSizeLimit(camera->GetOrthographic(), camera->GetFarPlaneWidth(), camera->GetFar(), m_MaxParticleSize);
    context.cameraVelocity = view.MultiplyVector3(camera->GetVelocity());
    context.cameraVelocityScale = m_CameraVelocityScale;
    context.velocityScale = m_VelocityScale;
    context.lengthScale = m_LengthScale;
    system.GetUVTiles(context.tilesX, context.tilesY);
    context.SetAxesAndNormals(mode, m_NormalDirection);

    if (mode == kMesh)
    {
        if (quads != nullptr)
            WriteQuads(-1, context, *store, data, 0, n, quads);
        RenderMeshParticles(context, *store, data, channels);
    }
    else if (quads != nullptr)
        WriteQuads(mode, context, *store, data, 0, n, quads);
    else
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        for (size_t first = 0; first < n;)
        {
            const size_t c = std::min(n - first, kMaxParticlesPerChunk);
            const uint32_t vertices = uint32_t(c * 4);
            void* vertexData = nullptr;
            void* indexData = nullptr;
            bool locked = false;
            for (int attempt = 0; attempt <= kMaxLockRetries && !locked; ++attempt)
                locked = vbo.GetChunk(kParticleQuadChannels, vertices, 0, kPrimitiveQuads, &vertexData, &indexData) &&
                         vertexData != nullptr;
            if (!locked)
                break; // the buffer keeps refusing: the rest of this draw is dropped
            WriteQuads(mode, context, *store, data, first, first + c, static_cast<ParticleQuadVertex*>(vertexData));
            vbo.ReleaseChunk(vertices, 0);
            device.SetViewMatrix(Matrix4x4f::Identity());
            device.SetWorldMatrix(Matrix4x4f::Identity());
            vbo.DrawChunk(channels.GetSourceMask());
            device.SetViewMatrix(view);
            first += c;
        }
    }
    FreeLabeled(block, kMemTempAlloc);
}

// Mesh particles --------------------------------------------------------------------------------------------------

namespace
{
struct MeshSource
{
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0; // whole triangles
    const uint8_t* positions = nullptr;
    const uint8_t* normals = nullptr;
    const uint8_t* tangents = nullptr;
    const uint8_t* uvs = nullptr;
    const uint8_t* colors = nullptr;
    uint32_t positionStride = 0, normalStride = 0, tangentStride = 0, uvStride = 0, colorStride = 0;
    bool drawable = false;

    template <class T> T Read(const uint8_t* base, uint32_t stride, uint32_t v, const T& absent) const
    {
        if (base == nullptr)
            return absent;
        T value;
        std::memcpy(&value, base + size_t(v) * stride, sizeof(T));
        return value;
    }
};

void Append(uint8_t*& out, const void* value, size_t bytes)
{
    std::memcpy(out, value, bytes);
    out += bytes;
}
} // namespace

void ParticleSystemRenderer::RenderMeshParticles(const ParticleRenderContext& context,
                                                 const ParticleStorage& particles, const ParticleRenderData& data,
                                                 const VertexChannelBindings& channels)
{
    MeshSource meshes[kMaxMeshes];
    int meshCount = 0;
    bool tooLarge = false;
    for (; meshCount < kMaxMeshes && m_CachedMesh[meshCount] != nullptr; ++meshCount)
    {
        const Mesh& mesh = *m_CachedMesh[meshCount];
        MeshSource& source = meshes[meshCount];
        const VertexData& vertices = mesh.GetVertexData();
        source.vertexCount = mesh.GetVertexCount();
        const DynamicArray<uint16_t>& indices = m_CachedMeshIndices[meshCount];
        source.indices = indices.data();
        source.indexCount = uint32_t(indices.size() - indices.size() % 3);
        auto channel = [&](int c, const uint8_t*& pointer, uint32_t& stride)
        {
            pointer = vertices.GetChannelPointer(c);
            stride = pointer != nullptr ? vertices.GetChannelStride(c) : 0;
        };
        channel(kVertexChannelPosition, source.positions, source.positionStride);
        channel(kVertexChannelNormal, source.normals, source.normalStride);
        channel(kVertexChannelTangent, source.tangents, source.tangentStride);
        channel(kVertexChannelUV0, source.uvs, source.uvStride);
        channel(kVertexChannelColor, source.colors, source.colorStride);
        // Vertex numbers past 16 bits cannot be indexed; indices past the vertices are not drawn either.
        source.drawable = source.positions != nullptr && source.vertexCount <= kMaxMeshChunkVertices;
        for (uint32_t k = 0; k < source.indexCount && source.drawable; ++k)
            source.drawable = source.indices[k] < source.vertexCount;
        tooLarge = tooLarge || source.vertexCount > kMaxMeshChunkVertices;
    }
    if (tooLarge)
        ErrorString("A particle mesh with more than 65536 vertices cannot be drawn.");
    if (meshCount == 0)
        return;

    const uint32_t pass = channels.GetSourceMask();
    const bool withTangents = (pass & (1u << kVertexChannelTangent)) != 0;
    const bool withNormals = withTangents || (pass & (1u << kVertexChannelNormal)) != 0;
    const uint32_t mask = kParticleMeshBaseChannels | (withNormals ? 2u : 0u) | (withTangents ? 32u : 0u);

    const size_t n = particles.Count();
    uint8_t* choice = AllocateTemp<uint8_t>(n);
    for (size_t i = 0; i < n; ++i)
    {
        const float r = GetParticleRandom(particles.randomSeed[i], kMeshChoiceOffset);
        int k = 0;
        for (int m = 0; m < meshCount; ++m)
            if (float(m) / float(meshCount) <= r && r <= float(m + 1) / float(meshCount))
            {
                k = m;
                break;
            }
        choice[i] = uint8_t(k);
    }

    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (size_t first = 0; first < n;)
    {
        // The chunk: whole particles while the vertex numbers stay within 16 bits and the indices within
        // the chunk's limit; at least one particle.
        uint32_t vertexTotal = 0, indexTotal = 0;
        size_t end = first;
        for (; end < n; ++end)
        {
            const MeshSource& source = meshes[choice[end]];
            if (!source.drawable)
                continue;
            const bool empty = vertexTotal == 0 && indexTotal == 0;
            if (!empty && (vertexTotal + source.vertexCount > kMaxMeshChunkVertices ||
                           indexTotal + source.indexCount > kMaxMeshChunkIndices))
                break;
            vertexTotal += source.vertexCount;
            indexTotal += source.indexCount;
        }
        if (vertexTotal == 0)
        {
            first = end;
            continue;
        }
        void* vertexData = nullptr;
        void* indexData = nullptr;
        if (!vbo.GetChunk(mask, vertexTotal, indexTotal, kPrimitiveTriangles, &vertexData, &indexData) ||
            vertexData == nullptr || (indexTotal > 0 && indexData == nullptr))
            break;
        uint8_t* out = static_cast<uint8_t*>(vertexData);
        uint16_t* outIndices = static_cast<uint16_t*>(indexData);
        uint32_t base = 0;
        for (size_t i = first; i < end; ++i)
        {
            const MeshSource& source = meshes[choice[i]];
            if (!source.drawable)
                continue;
            Vector3f axis = particles.usesAxisOfRotation ? particles.axisOfRotation[i] : Vector3f(0.0f, 1.0f, 0.0f);
            const float length = Magnitude(axis);
            axis = length > 1e-5f ? axis / length : Vector3f(0.0f, 1.0f, 0.0f);
            const float half = 0.5f * particles.rotation[i];
            const float s = std::sin(half);
            Matrix4x4f r;
            QuaternionToMatrix4x4(Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half)), r);
            r.SetPosition(particles.position[i]);
            Matrix4x4f scaled = r;
            const float size = data.sizes[i];
            for (int k = 0; k < 12; ++k)
                if (k % 4 != 3)
                    scaled[k] *= size;
            const ColorRGBA32 particleColor = data.colors[i];
            for (uint32_t v = 0; v < source.vertexCount; ++v)
            {
                const Vector3f p = scaled.MultiplyPoint3(source.Read(source.positions, source.positionStride, v,
                                                                     Vector3f(0.0f, 0.0f, 0.0f)));
                Append(out, &p, sizeof(p));
                if (withNormals)
                {
                    const Vector3f normal = r.MultiplyVector3(
                        source.Read(source.normals, source.normalStride, v, Vector3f(0.0f, 0.0f, 0.0f)));
                    Append(out, &normal, sizeof(normal));
                }
                const ColorRGBA32 color = MultiplyColor(
                    particleColor, source.Read(source.colors, source.colorStride, v, ColorRGBA32(255, 255, 255, 255)));
                Append(out, &color, sizeof(color));
                const Vector2f uv = source.Read(source.uvs, source.uvStride, v, Vector2f(0.0f, 0.0f));
                Append(out, &uv, sizeof(uv));
                if (withTangents)
                {
                    const Vector4f t = source.Read(source.tangents, source.tangentStride, v, Vector4f());
                    const Vector4f rotated(r.MultiplyVector3(Vector3f(t.x, t.y, t.z)), t.w);
                    Append(out, &rotated, sizeof(rotated));
                }
            }
            for (uint32_t k = 0; k < source.indexCount; ++k)
                *outIndices++ = uint16_t(source.indices[k] + base);
            base += source.vertexCount;
        }
        vbo.ReleaseChunk(vertexTotal, indexTotal);
        device.SetViewMatrix(context.view);
        device.SetWorldMatrix(context.world);
        vbo.DrawChunk(pass);
        first = end;
    }
    FreeLabeled(choice, kMemTempAlloc);
}
