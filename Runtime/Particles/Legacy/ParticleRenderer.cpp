/*
 * Draws the particles of the emitter on the same game object as textured quads, built anew on the
 * CPU at every draw. UpdateSceneRegistration shows the renderer only while particles exist and
 * marks its bounds dirty, and UpdateTransformInfo then derives the bounds from the emitter's frame
 * state. Render sorts the particles if the mode asks for it, lets BuildQuads write view-space
 * corners into a dynamic vertex chunk and draws them with an identity view matrix. The renderer
 * keeps no particles of its own, so sorting reorders the emitter's array. BuildUVFrames must run
 * after the tile counts change, as the frame count and table derive from them.
 */
#include "Runtime/Particles/Legacy/ParticleRenderer.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererDrawing.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
// Position, normal, colour and uv0: the 36-byte corner.
constexpr uint32_t kLegacyParticleChannels = 15;
// Half the diagonal of a unit square: a quad of size 2 reaches 1.414 from its centre at any
// rotation.
constexpr float kHalfDiagonal = 0.70710677f;
// The table holds at most this many frames (1 MB); larger sheets compute the later frames.
constexpr uint32_t kMaxStoredUVFrames = 65536;

// The stored "UV Animation" record.
struct UVAnimation
{
    int xTile = 1;
    int yTile = 1;
    float cycles = 1.0f;

    static const char* GetTypeString() { return "UVAnimation"; }
    [[maybe_unused]] static constexpr bool kMightContainReference = false;
    [[maybe_unused]] static constexpr size_t kMinStoredSize = 12;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile", kMetaManagerSettings);
        transfer.Transfer(yTile, "y Tile", kMetaManagerSettings);
        transfer.Transfer(cycles, "cycles", kMetaManagerSettings);
    }
};

// The size limit at a view depth: a share of the view width there.
struct SizeLimit
{
    float width; // at the far plane, times the share
    float invFar;
    bool orthographic;

    // View space looks down negative z, so -z is the distance ahead. In perspective the visible
    // width grows in proportion to it: a far plane 1000 wide at distance 1000 with a share of 0.25
    // allows 2.5 units at z = -10. An orthographic view is equally wide at every depth.
    float At(float z) const { return orthographic ? width : -z * width * invFar; }
};

Quaternionf WorldRotationOf(const Component& component)
{
    const GameObject* gameObject = component.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetRotation() : Quaternionf();
}

// Frame i of a sheet of columns x rows (both at least 1): left to right, from the top row down.
Rectf SheetFrame(uint32_t i, int columns, int rows)
{
    Rectf frame;
    frame.x = float(i % uint32_t(columns)) / float(columns);
    // The v axis points up, so row 0 sits at the top of the range. In a sheet of 4 columns and 2
    // rows, frame 5 is column 1 of the lower row: x = 0.25, y = 0.
    frame.y = 1.0f - 1.0f / float(rows) - float(i / uint32_t(columns)) / float(rows);
    frame.width = 1.0f / float(columns);
    frame.height = 1.0f / float(rows);
    return frame;
}

void SetCorner(LegacyParticleVertex& vertex, const Vector3f& position, ColorRGBA32 color, float u, float v)
{
    vertex.position = position;
    // The normal is fixed along +z, towards the viewer, because the corners are already in view
    // space.
    vertex.normal = Vector3f(0.0f, 0.0f, 1.0f);
    vertex.color = color;
    vertex.u = u;
    vertex.v = v;
}
} // namespace

template <class TransferFunction> void ParticleRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(cameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(stretchParticles, "m_StretchParticles", kMetaManagerSettings);
    transfer.Transfer(lengthScale, "m_LengthScale", kMetaManagerSettings);
    transfer.Transfer(velocityScale, "m_VelocityScale");
    transfer.Transfer(maxParticleSize, "m_MaxParticleSize");
    // The three members are stored as one nested record, filled from them beforehand so that
    // writing passes the current values, and copied back only when reading.
    UVAnimation sheet{xTile, yTile, cycles};
    transfer.Transfer(sheet, "UV Animation");
    if constexpr (TransferFunction::IsReading())
    {
        xTile = sheet.xTile;
        yTile = sheet.yTile;
        cycles = sheet.cycles;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleRenderer)

ParticleRenderer::ParticleRenderer(MemoryLabel label, ObjectCreateMode mode)
    : Super(kRendererLegacyParticle, label, mode), m_UVFrames(kMemParticles)
{
    // Hidden until UpdateSceneRegistration finds an emitter with particles.
    SetVisible(false);
}

ParticleRenderer::~ParticleRenderer() = default;

void ParticleRenderer::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    // The frame table depends on the loaded tile counts, so it is built after the base class has
    // finished loading.
    BuildUVFrames();
}

void ParticleRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The negated comparison also catches NaN, which a plain test for less than zero would let
    // through; cycles below is treated the same way.
    if (!(maxParticleSize >= 0.0f))
        maxParticleSize = 0.0f;
    if (xTile < 2)
        xTile = 1;
    if (yTile < 2)
        yTile = 1;
    if (!(cycles >= 0.0f))
        cycles = 0.0f;
}

void ParticleRenderer::Reset()
{
    Super::Reset();
    stretchParticles = kLegacyBillboard;
    lengthScale = 2.0f;
    velocityScale = 0.0f;
    maxParticleSize = 0.25f;
    cameraVelocityScale = 0.0f;
    xTile = yTile = 1;
    cycles = 1.0f;
}

void ParticleRenderer::BuildUVFrames()
{
    xTile = std::max(xTile, 1);
    yTile = std::max(yTile, 1);
    // The product is taken in 64 bits because two large tile counts overflow an int: 65536 by
    // 65536 is 2^32 and is cut to INT32_MAX.
    const int64_t count = std::min<int64_t>(int64_t(xTile) * int64_t(yTile), INT32_MAX);
    // A count of 0 stands for a sheet of one frame; BuildQuads then uses the whole texture and
    // skips the animation.
    m_UVFrameCount = count == 1 ? 0u : uint32_t(count);
    m_UVFrames.resize(std::min(m_UVFrameCount, kMaxStoredUVFrames));
    for (uint32_t i = 0; i < m_UVFrames.size(); ++i)
        m_UVFrames[i] = SheetFrame(i, xTile, yTile);
}

Rectf ParticleRenderer::GetUVFrame(uint32_t i) const
{
    // The table was filled by the same function, so both paths give the same rectangle while the
    // tile counts are unchanged.
    return i < m_UVFrames.size() ? m_UVFrames[i] : SheetFrame(i, xTile, yTile);
}

// The emitter class is abstract, so the search accepts derived classes. The result is looked up on
// each call rather than kept, so no pointer to a removed emitter is left behind.
ParticleEmitter* ParticleRenderer::FindEmitter() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<ParticleEmitter*>(gameObject->FindComponentDerivedFrom(ClassID::ParticleEmitter))
               : nullptr;
}

void ParticleRenderer::UpdateSceneRegistration()
{
    if (ParticleEmitter* emitter = FindEmitter())
    {
        const bool any = !emitter->GetParticles().empty();
        SetVisible(any);
        // Particles move without the transform changing, so the bounds must be marked dirty
        // explicitly. This and the visibility are settled before the base registration runs.
        if (any)
            BoundsChanged();
    }
    else
        SetPendingSceneUpdate(false);
    Super::UpdateSceneRegistration();
}

void ParticleRenderer::AddStretchTailsToBounds(const LegacyParticleArray& particles, MinMaxBox& box) const
{
    for (const LegacyParticle& p : particles)
    {
        const float speedSquared = SqrMagnitude(p.velocity);
        // The tail length is velocityScale times the speed plus lengthScale times the size: at
        // speed 4, size 0.5 and scales of 0.1 and 2 it reaches 1.4 units behind the particle. The
        // threshold keeps the division away from zero for particles almost at rest.
        if (speedSquared > 1e-5f)
            box.Encapsulate(p.position -
                            p.velocity * (velocityScale + lengthScale * p.size / std::sqrt(speedSquared)));
    }
}

void ParticleRenderer::UpdateTransformInfo()
{
    TransformInfo& info = GetTransformInfoForWriting();
    Transform& transform = GetTransformForRendering();
    // The transform and the bounds have separate dirty flags; a resting emitter with moving
    // particles recomputes only the bounds.
    if (IsTransformDirty())
    {
        // The transform's scale never applies to the particles.
        info.invScale = 1.0f;
        info.transformType = transform.GetLocalToWorldMatrixAndType(info.worldMatrix);
    }
    if (!IsBoundsDirty())
        return;
    ParticleEmitter* emitter = FindEmitter();
    if (emitter == nullptr)
    {
        info.worldAABB = info.localAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    const EmitterFrameState& state = emitter->GetFrameState();
    MinMaxBox box(state.boundsMin, state.boundsMax);
    // The tails must join the box before the margin is added, so that the padding covers the width
    // of the quads at the tail ends as well.
    if (stretchParticles == kLegacyStretchedTail)
        AddStretchTailsToBounds(emitter->GetParticles(), box);
    // An empty box (no particle yet) is the zero box at the emitter, not a box of infinities.
    AABB particles(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    if (!box.IsEmpty())
    {
        // The frame box holds only particle centres. Padding by the half diagonal of the largest
        // grown size covers a quad at any rotation.
        const float grow = state.maxGrownSize * kHalfDiagonal;
        const Vector3f margin(grow, grow, grow);
        const Vector3f lo = box.GetMin() - margin;
        const Vector3f hi = box.GetMax() + margin;
        particles = AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
    }
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    // The box is in the particles' own space, so one of the two bounds is a plain copy and the
    // other is converted. Only position and rotation take part, matching the unscaled space of the
    // particles.
    if (state.useWorldSpace)
    {
        info.worldAABB = particles;
        InverseTransformAABB(particles, position, rotation, info.localAABB);
    }
    else
    {
        info.localAABB = particles;
        TransformAABBByPositionRotation(particles, position, rotation, info.worldAABB);
    }
}

// Sorts in place by stepping back after each swap. The order persists in the emitter's array, so a
// nearly sorted array costs little more than one pass, while a badly ordered one can take
// quadratic time.
void ParticleRenderer::SortBackToFront(LegacyParticleArray& particles, const Matrix4x4f& view)
{
    // Process-wide scratch of depths; it only grows.
    static DynamicArray<float> s_Depths(kMemParticles);
    const size_t n = particles.size();
    // This also keeps n - 1 below from wrapping round when the array is empty.
    if (n < 2)
        return;
    if (s_Depths.size() < n)
        s_Depths.resize(n);
    float* depth = s_Depths.data();
    // The third row of the view matrix gives view-space z. Its translation is left out, since
    // adding the same offset to every depth cannot change the order.
    const float r0 = view.Get(2, 0), r1 = view.Get(2, 1), r2 = view.Get(2, 2);
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& p = particles[i].position;
        depth[i] = r0 * p.x + r1 * p.y + r2 * p.z;
    }
    size_t i = 0;
    while (i < n - 1)
    {
        // Farther points have smaller z, so ascending order draws the farthest first. The strict
        // comparison leaves equal depths in place.
        if (depth[i] > depth[i + 1])
        {
            std::swap(depth[i], depth[i + 1]);
            // Depth and particle must be swapped together, or later comparisons would use another
            // particle's depth.
            std::swap(particles[i], particles[i + 1]);
            // The step back checks the moved entry against its new neighbour. Depths -1, -5, -3
            // become -5, -1, -3, then -5, -3, -1. After a swap at index 0 that pair is in order,
            // so the walk goes on at 1.
            i = i > 0 ? i - 1 : 1;
        }
        else
            ++i;
    }
}

// Writes four corners per particle in view space, so the vertices buffer must have room for four
// times the particle count.
void ParticleRenderer::BuildQuads(const LegacyParticleArray& particles, const Matrix4x4f& view,
                                  const Camera& camera, const Vector3f& cameraVelocity,
                                  LegacyParticleVertex* vertices) const
{
    // Flat axes in particle space; mode 5 faces the camera around the vertical.
    Vector3f axisA(1.0f, 0.0f, 0.0f);
    Vector3f axisB(0.0f, 0.0f, 1.0f);
    if (stretchParticles == kLegacyVertical)
    {
        const Vector3f f = RotateVectorByQuat(WorldRotationOf(camera), Vector3f(0.0f, 0.0f, 1.0f));
        // This is horizontal and perpendicular to the camera's z axis: (0, 0, 1) gives (1, 0, 0).
        // A camera looking straight up or down has no such direction, and the zero axis collapses
        // the quads.
        const Vector3f a(f.z, 0.0f, -f.x);
        const float length = Magnitude(a);
        axisA = length > 1e-5f ? a * (1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
        axisB = Vector3f(0.0f, 1.0f, 0.0f);
    }
    const SizeLimit limit{camera.GetFarPlaneWidth() * maxParticleSize, 1.0f / camera.GetFar(),
                          camera.GetOrthographic()};
    // Sorting changes only the order of the particles and the vertical mode only the axes chosen
    // above, so both share the geometry code of another mode.
    int mode = stretchParticles;
    if (mode == kLegacySortedBillboard)
        mode = kLegacyBillboard;
    else if (mode == kLegacyVertical)
        mode = kLegacyHorizontal;

    // The sheet played over each life: F frames from birth to death.
    const uint32_t frameCount = m_UVFrameCount;
    // The frames shown over one life are a whole number: 8 frames at 1.5 cycles give 12.
    const float sheetFrames = std::trunc(float(frameCount) * cycles);

    for (size_t index = 0; index < particles.size(); ++index)
    {
        const LegacyParticle& particle = particles[index];
        const Vector3f& p = particle.position;
        const float s = particle.size;
        const float r = particle.rotation;
        Vector3f c[4] = {};
        if (mode == kLegacyBillboard)
        {
            const Vector3f P = view.MultiplyPoint3(p);
            const float h = std::min(limit.At(P.z), s) * 0.5f;
            if (r != 0.0f)
            {
                // The corners turn clockwise on screen: at a quarter turn corner 0 moves from the
                // upper left to the upper right. At zero these formulas give the same corners as
                // the branch below, which saves the sine and cosine.
                const float hs = h * std::sin(r), hk = h * std::cos(r);
                c[0] = P + Vector3f(hs - hk, hs + hk, 0.0f);
                c[1] = P + Vector3f(hs + hk, -hs + hk, 0.0f);
                c[2] = P + Vector3f(-hs + hk, -hs - hk, 0.0f);
                c[3] = P + Vector3f(-hs - hk, hs - hk, 0.0f);
            }
            else
            {
                c[0] = Vector3f(P.x - h, P.y + h, P.z);
                c[1] = Vector3f(P.x + h, P.y + h, P.z);
                c[2] = Vector3f(P.x + h, P.y - h, P.z);
                c[3] = Vector3f(P.x - h, P.y - h, P.z);
            }
        }
        else if (mode == kLegacyStretched || mode == kLegacyStretchedTail)
        {
            const Vector3f relative = particle.velocity - cameraVelocity * cameraVelocityScale;
            const float speedSquared = SqrMagnitude(relative);
            // Multiplying the relative velocity by k yields the whole stretch, a part proportional
            // to speed plus a part proportional to size. Near rest k is 0, so both ends coincide.
            const float k =
                speedSquared > 1e-5f ? velocityScale + lengthScale * s / std::sqrt(speedSquared) : 0.0f;
            const Vector3f H = view.MultiplyPoint3(p);
            if (mode == kLegacyStretched)
            {
                const Vector3f T = view.MultiplyPoint3(p + relative * k);
                float dx = T.x - H.x, dy = T.y - H.y;
                // Motion along the view direction, or none, leaves no direction on screen. The x
                // axis stands in, so the division by the length below stays finite.
                if (dx * dx + dy * dy < 1e-5f)
                {
                    dx = 1.0f;
                    dy = 0.0f;
                }
                const float h = std::min(limit.At(T.z), s) * 0.5f;
                const float scale = h / std::sqrt(dx * dx + dy * dy);
                // The on-screen direction turned by a quarter and scaled to half the width: dx =
                // 3, dy = 4 and h = 0.5 give (-0.4, 0.3).
                const Vector3f w(-dy * scale, dx * scale, 0.0f);
                c[0] = H + w;
                c[1] = T + w;
                c[2] = T - w;
                c[3] = H - w;
            }
            else
            {
                const Vector3f T = view.MultiplyPoint3(p - relative * k);
                // The eye is the view-space origin, so this is the normal of the plane through the
                // eye and the segment, and its x and y point across the segment as seen in
                // perspective. With both ends equal it is zero, and the quad collapses to a point.
                const Vector3f across = Cross(H, H - T);
                const float length = std::sqrt(across.x * across.x + across.y * across.y);
                const float h = std::min(limit.At(T.z), s) * 0.5f;
                const Vector3f w = length > 0.0f
                                       ? Vector3f(across.x / length * h, across.y / length * h, 0.0f)
                                       : Vector3f(0.0f, 0.0f, 0.0f);
                c[0] = H + w;
                c[1] = T + w;
                c[2] = T - w;
                c[3] = H - w;
            }
        }
        else if (mode == kLegacyHorizontal)
        {
            const Vector3f P = view.MultiplyPoint3(p);
            if (r != 0.0f)
            {
                const float h = std::min(limit.At(P.z), s) * 0.5f;
                const float sn = std::sin(r), cs = std::cos(r);
                c[0] = view.MultiplyPoint3(p + (axisA * cs + axisB * sn) * h);
                c[1] = view.MultiplyPoint3(p + (axisB * cs - axisA * sn) * h);
                c[2] = view.MultiplyPoint3(p - (axisA * cs + axisB * sn) * h);
                c[3] = view.MultiplyPoint3(p + (axisA * sn - axisB * cs) * h);
            }
            else
            {
                // The limit is taken at the farthest depth a corner of an unclipped quad can
                // reach, half a diagonal beyond the centre.
                const float h = std::min(limit.At(P.z - kHalfDiagonal * s), s) * 0.5f;
                const Vector3f a = axisA * h, b = axisB * h;
                c[0] = view.MultiplyPoint3(p - a + b);
                c[1] = view.MultiplyPoint3(p + a + b);
                c[2] = view.MultiplyPoint3(p + a - b);
                c[3] = view.MultiplyPoint3(p - a - b);
            }
        }

        float uMin = 0.0f, vMin = 0.0f, uMax = 1.0f, vMax = 1.0f;
        if (frameCount >= 1)
        {
            // For 8 frames, 2 cycles, a start energy of 4 and 1 left, a quarter of the life
            // remains: the position is 16 * 0.75 = 12, which is frame 4 of the second pass. A zero
            // start energy gives infinity or NaN, which the next line turns into 1 or 0.
            float alive = particle.energy / particle.startEnergy;
            alive = alive > 0.0f ? std::min(alive, 1.0f) : 0.0f;
            float position = sheetFrames * (1.0f - alive);
            // Huge or NaN sheet positions (hostile cycles) stay within the unsigned range.
            position = position >= 0.0f ? std::min(position, 4294967040.0f) : 0.0f;
            const Rectf frame = GetUVFrame(uint32_t(position) % frameCount);
            uMin = frame.x;
            vMin = frame.y;
            uMax = frame.x + frame.width;
            vMax = frame.y + frame.height;
        }
        LegacyParticleVertex* quad = vertices + index * 4;
        // Corner 0 takes the upper left of the frame and the rest follow clockwise. In the
        // stretched modes this runs u from the particle to the other end of the stretch.
        SetCorner(quad[0], c[0], particle.color, uMin, vMax);
        SetCorner(quad[1], c[1], particle.color, uMax, vMax);
        SetCorner(quad[2], c[2], particle.color, uMax, vMin);
        SetCorner(quad[3], c[3], particle.color, uMin, vMin);
    }
}

void ParticleRenderer::Render(int, const VertexChannelBindings& channels)
{
    ParticleEmitter* emitter = FindEmitter();
    if (emitter == nullptr || emitter->GetParticles().empty())
        return;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    LegacyParticleArray& particles = emitter->GetParticles();
    const bool useWorldSpace = emitter->useWorldSpace;

    GfxDevice& device = GetGfxDevice();
    // Kept so that the view matrix, replaced before the draw, can be restored for whatever is
    // drawn next.
    const Matrix4x4f savedView = device.GetViewMatrix();
    Matrix4x4f view = savedView;
    Vector3f cameraVelocity = camera->GetVelocity();
    if (!useWorldSpace)
    {
        const Transform& transform = emitter->GetGameObject().GetTransform();
        // Local particles need the emitter's unscaled matrix in front of the view. The camera
        // velocity is turned into the same frame, as BuildQuads subtracts it from particle
        // velocities.
        MultiplyMatrices4x4(savedView, transform.GetLocalToWorldMatrixNoScale(), view);
        cameraVelocity = RotateVectorByQuat(Conjugate(transform.GetRotation()), cameraVelocity);
    }
    if (stretchParticles == kLegacySortedBillboard)
        SortBackToFront(particles, view);

    // The emitter's cap of 16250 particles makes this at most 65000.
    const uint32_t vertexCount = uint32_t(particles.size()) * 4;
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // A failed request returns before any device state has changed, so there is nothing to
    // restore.
    if (!vbo.GetChunk(kLegacyParticleChannels, vertexCount, 0, kPrimitiveQuads, &vertices, &indices))
        return;
    // The channel mask passed to GetChunk must describe the same layout as LegacyParticleVertex,
    // since the chunk is written through that type.
    BuildQuads(particles, view, *camera, cameraVelocity, static_cast<LegacyParticleVertex*>(vertices));
    // The chunk has to be released, with the number of vertices written, before DrawChunk can draw
    // it.
    vbo.ReleaseChunk(vertexCount, 0);

    // The corners are in view space already: through the projection alone.
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    if (RendererPropertyBlock* block = GetPropertyBlock())
        ApplyRendererPropertyBlock(device, *block);
    vbo.DrawChunk(channels.GetSourceMask());
    device.SetViewMatrix(savedView);
}
