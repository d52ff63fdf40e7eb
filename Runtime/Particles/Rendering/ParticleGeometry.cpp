// The vertices of particle draws: gathering a hierarchy's particles, sorting, the four quad modes written
// in view space and mesh copies per particle, in chunks of the device's dynamic vertex buffer.

#include "Runtime/Particles/Rendering/ParticleGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <type_traits>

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
// The seed offset of the mesh a particle is drawn with.
constexpr int32_t kMeshChoiceOffset = int32_t(0xBC524E5Fu);
// Sort keys: seconds or view units in 1/40000ths.
constexpr float kSortKeyScale = 40000.0f;

// The memory is uninitialised and belongs to the caller, who frees it under the same label. A
// count of 0 gives null.
template <class T> T* AllocateTemp(size_t n)
{
    return n > 0 ? static_cast<T*>(AllocateLabeled(n * sizeof(T), 16, kMemTempAlloc)) : nullptr;
}

// A float key as a signed 32-bit integer: clamped to the integer range first, NaN as 0.
int32_t ToSortKey(float value)
{
    // NaN and out-of-range values are handled first because converting them from float to int is
    // undefined. At 40000 steps per unit the range ends near 53687 units or seconds; keys beyond
    // that are equal and fall back to index order.
    if (!(value == value))
        return 0;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    if (value >= 2147483520.0f) // the largest float below 2^31
        return value >= 2147483648.0f ? INT32_MAX : int32_t(value);
    return int32_t(value);
}

// 0.5 x min(constant + slope x z, size); 0 for a NaN size.
inline float HalfSizeOf(float constant, float slope, float size, float z)
{
    // Without this test a NaN size would come out at the full limit, because std::min returns its
    // first argument when the comparison fails.
    if (std::isnan(size))
        return 0.0f;
    return 0.5f * std::min(constant + slope * z, size);
}

// What the quad writers read, copied out of the context and the render data into one value the loops own:
// their colour stores are byte-typed and could otherwise alias every input reached through a reference,
// forcing a reload of each after every vertex.
struct QuadInputs
{
    // Holds raw pointers into the store and the render data, so neither may be reallocated while a
    // quad loop runs. The camera's share of the velocity is multiplied out once here rather than
    // per particle.
    QuadInputs(const ParticleRenderContext& context, const ParticleStorage& particles,
               const ParticleRenderData& data)
        : viewWorld(context.viewWorld), inverseView(context.inverseView),
          invX(context.inverseView.GetAxisX()), invY(context.inverseView.GetAxisY()),
          flatNormal(context.flatNormal), right(context.right), up(context.up),
          cameraShare(context.cameraVelocityScale * context.cameraVelocity),
          cornerWeight(context.cornerWeight), sizeConstant(context.sizeConstant),
          sizeSlope(context.sizeSlope), velocityScale(context.velocityScale),
          lengthScale(context.lengthScale), tilesX(context.tilesX), tilesY(context.tilesY),
          position(particles.position.data()), velocity(particles.velocity.data()),
          animatedVelocity(particles.animatedVelocity.data()), rotation(particles.rotation.data()),
          sizes(data.sizes), colors(data.colors), uvFrames(data.uvFrames)
    {
    }
    float HalfSize(float size, float z) const { return HalfSizeOf(sizeConstant, sizeSlope, size, z); }

    Matrix4x4f viewWorld, inverseView;
    Vector3f invX, invY, flatNormal, right, up, cameraShare;
    float cornerWeight, sizeConstant, sizeSlope, velocityScale, lengthScale;
    int tilesX, tilesY;
    const Vector3f* position;
    const Vector3f* velocity;
    const Vector3f* animatedVelocity;
    const float* rotation;
    const float* sizes;
    const ColorRGBA32* colors;
    const float* uvFrames;
};

// The four corners' colour, texture coordinates and, in the tangent slot, the next sheet tile's and the
// blend (without a sheet: the whole texture, blend 0).
template <bool kSheet> inline void FinishQuad(const QuadInputs& in, size_t i, ParticleQuadVertex* q)
{
    const ColorRGBA32 color = in.colors[i];
    q[0].color = color;
    q[1].color = color;
    q[2].color = color;
    q[3].color = color;
    if constexpr (!kSheet)
    {
        // The corners run top left, top right, bottom right, bottom left, with v growing upwards.
        // The position loops write their vertices in the same order, and the two must stay in
        // step.
        q[0].uv = Vector2f(0.0f, 1.0f);
        q[1].uv = Vector2f(1.0f, 1.0f);
        q[2].uv = Vector2f(1.0f, 0.0f);
        q[3].uv = Vector2f(0.0f, 0.0f);
        q[0].tangent = Vector4f(0.0f, 1.0f, 0.0f, 0.0f);
        q[1].tangent = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        q[2].tangent = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        q[3].tangent = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    else
    {
        const int tilesX = in.tilesX, tilesY = in.tilesY;
        const float frames = float(tilesX * tilesY);
        float value = in.uvFrames[i];
        value = value > 0.0f ? std::min(value, 1.0f) : 0.0f; // NaN as 0
        // On a 4 x 4 sheet a frame value of 0.65625 gives f = 10.5: tile 10 with blend 0.5 towards
        // tile 11.
        const float f = frames * value;
        const int tile = int(f);
        const float blend = f - float(tile);
        const float width = 1.0f / float(tilesX), height = 1.0f / float(tilesY);
        auto corners = [&](int index, Vector2f out[4])
        {
            const float left = float(index % tilesX) / float(tilesX);
            const float right = left + width;
            // Tiles are numbered from the top row while v grows upwards, hence the subtraction.
            // Tile 10 of a 4 x 4 sheet is column 2, row 2: left 0.5, bottom 1 - 0.25 - 0.5 = 0.25,
            // top 0.5.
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
}

// Runs loop<kSheet> for the render data's kind of texture coordinates.
template <class Loop> inline void WithSheet(const QuadInputs& in, Loop loop)
{
    // The choice is made once per call, so the loops are compiled in two versions and need no test
    // per particle.
    if (in.uvFrames != nullptr)
        loop(std::true_type());
    else
        loop(std::false_type());
}

template <bool kSheet>
void BillboardLoop(const QuadInputs in, size_t first, size_t end, ParticleQuadVertex* out)
{
    // The inverse view rotation of a view-plane offset (x, y, 0) is x X + y Y.
    const Vector3f axisX = in.invX * in.cornerWeight, axisY = in.invY * in.cornerWeight;
    for (size_t i = first; i < end; ++i, out += 4)
    {
        // Positions go to view space here, where a quad facing the view plane is a plain x and y
        // offset. The draw must therefore not apply the view matrix again.
        const Vector3f c = in.viewWorld.MultiplyPoint3(in.position[i]);
        const float h = in.HalfSize(in.sizes[i], c.z);
        // Unrotated particles (the default) skip the sine and cosine: the same values.
        const float r = in.rotation[i];
        const float s = r == 0.0f ? 0.0f : std::sin(r), co = r == 0.0f ? 1.0f : std::cos(r);
        // With no rotation the offsets are (-1, 1) and (1, 1), so the side is 2h, the full size.
        // The other two corners are these negated. A positive angle turns the quad clockwise with
        // x to the right and y up.
        const float ax = s - co, ay = s + co; // the first corner's offset
        const float bx = s + co, by = co - s; // the second's
        out[0].position = c + h * Vector3f(ax, ay, 0.0f);
        out[1].position = c + h * Vector3f(bx, by, 0.0f);
        out[2].position = c - h * Vector3f(ax, ay, 0.0f);
        out[3].position = c - h * Vector3f(bx, by, 0.0f);
        // The offsets have length sqrt(2), which the 0.7071 in the billboard corner weight
        // cancels. That keeps the sum with the flat normal at unit length.
        const Vector3f na = ax * axisX + ay * axisY, nb = bx * axisX + by * axisY;
        out[0].normal = in.flatNormal + na;
        out[1].normal = in.flatNormal + nb;
        out[2].normal = in.flatNormal - na;
        out[3].normal = in.flatNormal - nb;
        FinishQuad<kSheet>(in, i, out);
    }
}

template <bool kSheet>
void StretchedLoop(const QuadInputs in, size_t first, size_t end, ParticleQuadVertex* out)
{
    const Vector3f axisX = in.invX * in.cornerWeight, axisY = in.invY * in.cornerWeight;
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f c = in.viewWorld.MultiplyPoint3(in.position[i]);
        const float size = in.sizes[i];
        const float h = in.HalfSize(size, c.z);
        // The velocity is brought to view space, where the camera's share already is, so the two
        // can be subtracted.
        const Vector3f u =
            in.viewWorld.MultiplyVector3(in.velocity[i] + in.animatedVelocity[i]) - in.cameraShare;
        const float speedSq = SqrMagnitude(u);
        // Starting values for a particle too slow to have a direction: the tail stays on the
        // centre, so the quad has no length and covers no area.
        Vector3f tail = c;
        float sideX = 1.0f, sideY = 0.0f;
        if (speedSq > 1e-5f)
        {
            // Dividing by the speed makes the second part independent of it: the strip is
            // velocityScale * speed + lengthScale * size long. Speed 4, scales 0.1 and 2 and size
            // 0.5 give k = 0.1 + 1 / 4 = 0.35 and a length of 1.4, which is 0.4 + 1.
            const float k = in.velocityScale + in.lengthScale * size / std::sqrt(speedSq);
            tail = c - k * u;
            // The camera is the origin of view space, so this cross product is perpendicular to
            // the plane through the camera, the head and the tail. Its x and y give the direction
            // in which the strip has to be widened to face the viewer.
            const Vector3f across = Cross(c, tail);
            const float length = std::sqrt(across.x * across.x + across.y * across.y);
            // A particle moving straight along the line of sight has no such direction; the zero
            // factor then collapses the quad instead of dividing by 0.
            const float inverse = length > 0.0f ? -1.0f / length : 0.0f;
            sideX = across.x * inverse;
            sideY = across.y * inverse;
        }
        const Vector3f side(sideX, sideY, 0.0f);
        out[0].position = c + h * side;
        out[1].position = tail + h * side;
        out[2].position = tail - h * side;
        out[3].position = c - h * side;
        // The side vector has unit length, so the corner weight needs no 0.7071 here. Both corners
        // on one side share a normal.
        const Vector3f n = sideX * axisX + sideY * axisY;
        // Each from the value, never copied from a vertex just written (that load would wait for the store).
        const Vector3f front = in.flatNormal + n, back = in.flatNormal - n;
        out[0].normal = front;
        out[1].normal = front;
        out[2].normal = back;
        out[3].normal = back;
        FinishQuad<kSheet>(in, i, out);
    }
}

template <bool kSheet>
void OrientedLoop(const QuadInputs in, size_t first, size_t end, ParticleQuadVertex* out)
{
    constexpr float kQuarterPi = 0.785398163397f;
    for (size_t i = first; i < end; ++i, out += 4)
    {
        const Vector3f c = in.viewWorld.MultiplyPoint3(in.position[i]);
        const float h = in.HalfSize(in.sizes[i], c.z);
        // The extra 45 degrees turns the axis directions into corner directions: with no rotation
        // d1 is (right + up) * 0.7071 and d2 is (up - right) * 0.7071.
        const float a = in.rotation[i] + kQuarterPi;
        const float ca = std::cos(a), sa = std::sin(a);
        const Vector3f d1 = in.right * ca + in.up * sa;
        const Vector3f d2 = in.up * ca - in.right * sa;
        // d1 and d2 have unit length, so each corner lies h from the centre and the size measures
        // the quad's diagonal, unlike in BillboardLoop, where it measures the side.
        out[0].position = c + h * d1;
        out[1].position = c + h * d2;
        out[2].position = c - h * d1;
        out[3].position = c - h * d2;
        const Vector3f n1 = in.inverseView.MultiplyVector3(in.cornerWeight * d1);
        const Vector3f n2 = in.inverseView.MultiplyVector3(in.cornerWeight * d2);
        out[0].normal = in.flatNormal + n1;
        out[1].normal = in.flatNormal + n2;
        out[2].normal = in.flatNormal - n1;
        out[3].normal = in.flatNormal - n2;
        FinishQuad<kSheet>(in, i, out);
    }
}
} // namespace

// Render data and context
// ------------------------------------------------------------------------------------------

ParticleRenderData::~ParticleRenderData()
{
    FreeLabeled(colors, kMemTempAlloc);
    FreeLabeled(sizes, kMemTempAlloc);
    FreeLabeled(uvFrames, kMemTempAlloc);
}

void ParticleRenderData::Allocate(size_t n)
{
    // Releases the arrays of an earlier call first, so one object can be reused. The new colours
    // and sizes are uninitialised until they are computed.
    FreeLabeled(colors, kMemTempAlloc);
    FreeLabeled(sizes, kMemTempAlloc);
    FreeLabeled(uvFrames, kMemTempAlloc);
    colors = AllocateTemp<ColorRGBA32>(n);
    sizes = AllocateTemp<float>(n);
    // Null is the signal for a draw without a sheet; WithSheet picks the loop by it.
    uvFrames = nullptr;
    count = n;
}

void ParticleRenderData::AllocateUVFrames(size_t zeroed)
{
    // Takes its length from count, so Allocate has to come first. Entries from zeroed onwards stay
    // unset and must be written before they are read.
    FreeLabeled(uvFrames, kMemTempAlloc);
    uvFrames = AllocateTemp<float>(count);
    if (uvFrames != nullptr)
        std::memset(uvFrames, 0, std::min(zeroed, count) * sizeof(float));
}

void ParticleRenderContext::SetSizeLimit(bool orthographic, float farPlaneWidth, float farClip,
                                         float maxParticleSize)
{
    if (orthographic)
    {
        // An orthographic view is equally wide at any depth, so the limit is a constant.
        sizeConstant = farPlaneWidth * maxParticleSize;
        sizeSlope = 0.0f;
    }
    else
    {
        sizeConstant = 0.0f;
        // The view narrows in proportion to depth, and z is negative in front of the camera, hence
        // the minus sign. With a far width of 2000, a far distance of 1000 and a maximum of 0.5
        // the slope is -1: at z = -10 the view is 20 wide and the limit is 10.
        sizeSlope = -(farPlaneWidth * maxParticleSize) / farClip;
    }
}

void ParticleRenderContext::SetMatrices(const Matrix4x4f& viewMatrix, const Matrix4x4f& worldMatrix)
{
    view = viewMatrix;
    world = worldMatrix;
    MultiplyMatrices4x4(view, world, viewWorld);
    // The inverse is of the view alone, without the world matrix, because normals are turned from
    // view space into world space. A view that cannot be inverted leaves the normals unturned.
    if (!InvertMatrix3DAffine(view, inverseView))
        inverseView.SetIdentity();
}

void ParticleRenderContext::SetAxesAndNormals(int renderMode, float normalDirection)
{
    // Reads view and inverseView, so SetMatrices must have been called before.
    if (renderMode == ParticleSystemRenderer::kVerticalBillboard)
    {
        const Vector3f forward = view.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
        const float a = forward.x, b = forward.z;
        const float length = std::sqrt(a * a + b * b);
        // (b, 0, -a) is horizontal and perpendicular to (a, 0, b), so the quad can turn about the
        // vertical axis but does not tilt. If both parts vanish, right is zero and the quads
        // collapse to a line.
        right = length > 1e-5f ? Vector3f(b, 0.0f, -a) / length : Vector3f(0.0f, 0.0f, 0.0f);
        up = Vector3f(0.0f, 1.0f, 0.0f);
    }
    else
    {
        right = Vector3f(-1.0f, 0.0f, 0.0f);
        up = Vector3f(0.0f, 0.0f, 1.0f);
    }
    // The quad loop adds these axes to centres that are already in view space.
    right = view.MultiplyVector3(right);
    up = view.MultiplyVector3(up);
    // Blends between two kinds of normal: a direction of 1 gives sine 1 and cosine 0, one flat
    // normal for all corners, while 0 gives normals that point outwards from the centre. Sine and
    // cosine keep the blend at unit length.
    const float angle = normalDirection * kHalfPi;
    cornerWeight = std::cos(angle) * (renderMode == ParticleSystemRenderer::kBillboard ? 0.70710677f : 1.0f);
    Vector3f flat;
    if (renderMode == ParticleSystemRenderer::kBillboard || renderMode == ParticleSystemRenderer::kStretched)
        flat = inverseView.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    else
    {
        const Vector3f c = Cross(right, up);
        const float length = Magnitude(c);
        // A zero right axis makes the cross product zero; the test avoids dividing by that length.
        flat = length > 1e-5f ? c / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
    flatNormal = std::sin(angle) * flat;
}

// Quads
// -----------------------------------------------------------------------------------------------------------

void ParticleSystemRenderer::WriteBillboards(const ParticleRenderContext& context,
                                             const ParticleStorage& particles, const ParticleRenderData& data,
                                             size_t first, size_t end, ParticleQuadVertex* out)
{
    const QuadInputs in(context, particles, data);
    // The tag's type carries the choice as a compile-time constant into the loop's template
    // argument.
    WithSheet(in, [&](auto sheet) { BillboardLoop<decltype(sheet)::value>(in, first, end, out); });
}

void ParticleSystemRenderer::WriteStretched(const ParticleRenderContext& context,
                                            const ParticleStorage& particles, const ParticleRenderData& data,
                                            size_t first, size_t end, ParticleQuadVertex* out)
{
    const QuadInputs in(context, particles, data);
    WithSheet(in, [&](auto sheet) { StretchedLoop<decltype(sheet)::value>(in, first, end, out); });
}

void ParticleSystemRenderer::WriteOrientedQuads(const ParticleRenderContext& context,
                                                const ParticleStorage& particles,
                                                const ParticleRenderData& data, size_t first, size_t end,
                                                ParticleQuadVertex* out)
{
    const QuadInputs in(context, particles, data);
    WithSheet(in, [&](auto sheet) { OrientedLoop<decltype(sheet)::value>(in, first, end, out); });
}

// first and end index the particles, while out is where particle first goes, so a chunk is written
// from its own start. Each particle takes four vertices.
void ParticleSystemRenderer::WriteQuads(int mode, const ParticleRenderContext& context,
                                        const ParticleStorage& particles, const ParticleRenderData& data,
                                        size_t first, size_t end, ParticleQuadVertex* out)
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
    // Reached on purpose: RenderParticles passes -1 when a caller's buffer must be filled although
    // nothing is to be seen.
    default:
        // Nothing to draw: quads of zero area keep a shared chunk's other particles intact.
        if (end > first)
            std::memset(static_cast<void*>(out), 0, (end - first) * 4 * sizeof(ParticleQuadVertex));
        break;
    }
}

// Sorting
// ---------------------------------------------------------------------------------------------------------

void ParticleSystemRenderer::SortParticles(const Matrix4x4f& matrix, ParticleStorage& particles, int mode,
                                           ParticleRenderData* data)
{
    // Any mode outside the three sorts leaves the order as it is.
    if (mode < kSortByDistance || mode > kSortOldestFirst)
        return;
    const size_t n = particles.Count();
    if (n < 2)
        return;
    // One 64-bit entry per particle (the key, biased to sort unsigned, above the index) and the
    // destination of every particle; on the stack while small.
    constexpr size_t kStackBytes = 1999;
    alignas(16) uint8_t stack[kStackBytes];
    // Each particle needs 12 bytes, so up to 165 particles fit on the stack (1980 + 15 = 1995).
    // The 64-bit entries come first, which keeps both arrays aligned.
    const size_t bytes = n * (sizeof(uint64_t) + sizeof(uint32_t));
    uint8_t* block =
        bytes + 15 <= kStackBytes ? stack : static_cast<uint8_t*>(AllocateLabeled(bytes, 16, kMemTempAlloc));
    uint64_t* entries = reinterpret_cast<uint64_t*>(block);
    uint32_t* destination = reinterpret_cast<uint32_t*>(block + n * sizeof(uint64_t));

    // The third row of the matrix, which yields view z. The translation is left out because it
    // shifts every key by the same amount and cannot change the order.
    const float r0 = matrix[2], r1 = matrix[6], r2 = matrix[10];
    for (size_t i = 0; i < n; ++i)
    {
        float value;
        if (mode == kSortByDistance)
        {
            const Vector3f& p = particles.position[i];
            // z is negative in front of the camera, so ascending keys put the farthest particle
            // first, as blending from back to front needs.
            value = (r0 * p.x + r1 * p.y + r2 * p.z) * kSortKeyScale;
        }
        else
        {
            const float age = particles.startLifetime[i] - particles.lifetime[i];
            // The sort is always ascending; negating the age is what puts the oldest first.
            value = age * (mode == kSortYoungestFirst ? kSortKeyScale : -kSortKeyScale);
        }
        // Flipping the top bit makes signed keys compare correctly as unsigned: -1 becomes
        // 0x7FFFFFFF and 0 becomes 0x80000000.
        const uint32_t biased = uint32_t(ToSortKey(value)) ^ 0x80000000u;
        // The index in the low half breaks ties, so equal keys keep their present order although
        // std::sort is not stable.
        entries[i] = (uint64_t(biased) << 32) | uint64_t(i);
    }
    std::sort(entries, entries + n);
    // Inverts the sorted list: the low half of entry i names the particle that belongs at place i.
    for (size_t i = 0; i < n; ++i)
        destination[uint32_t(entries[i])] = uint32_t(i);
    // Reorders in place along the cycles of the permutation. Each swap puts one particle in its
    // final place, so fewer than n swaps are needed. With destinations 2, 0, 1 for A, B, C the
    // swaps 0-2 and 0-1 give C B A and then B C A.
    for (size_t i = 0; i < n; ++i)
        while (destination[i] != i)
        {
            const uint32_t j = destination[i];
            std::swap(destination[i], destination[j]);
            particles.Swap(i, j);
            // Render data computed before the sort has to move with its particles, or they would
            // swap colours and sizes.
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

// Gathering
// -------------------------------------------------------------------------------------------------------

void ParticleSystemRenderer::GatherHierarchyParticles(size_t& offset, ParticleStorage& target,
                                                      ParticleRenderData& data, ParticleSystem& system,
                                                      bool isTop, bool withAxis)
{
    // A child with a renderer of its own is left to that renderer. The return comes before the
    // recursion, so the systems below it are not gathered here either.
    if (!isTop && system.GetRenderer() != nullptr)
        return;
    const ParticleStorage& source = system.GetParticles();
    const size_t c = source.Count();
    if (offset + c > target.Count())
        return; // counted before this draw: cannot grow in between
    target.CopyRange(source, offset, withAxis, false);
    if (system.GetSettings().moveWithTransform)
    {
        // The gathered draw uses one identity world matrix, so particles stored relative to a
        // transform are moved to world space here. Vectors are rotated without the translation.
        const Transform* transform = system.GetGameObject().QueryComponent<Transform>();
        const Matrix4x4f m =
            transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::Identity();
        for (size_t i = offset; i < offset + c; ++i)
        {
            target.position[i] = m.MultiplyPoint3(target.position[i]);
            target.velocity[i] = m.MultiplyVector3(target.velocity[i]);
            target.animatedVelocity[i] = m.MultiplyVector3(target.animatedVelocity[i]);
            if (target.usesAxisOfRotation)
                target.axisOfRotation[i] = m.MultiplyVector3(target.axisOfRotation[i]);
        }
    }
    // Colours and sizes are computed per system, since each has its own modules, and only for the
    // range just copied.
    system.ComputeRenderData(target, data, offset, offset + c);
    // offset is shared by the whole recursion and has to advance before the children append their
    // particles.
    offset += c;
    ForEachChildParticleSystem(system, [&](ParticleSystem& child)
                               { GatherHierarchyParticles(offset, target, data, child, false, withAxis); });
}

// Drawing
// ---------------------------------------------------------------------------------------------------------

void ParticleSystemRenderer::RenderParticles(ParticleSystem& system, const VertexChannelBindings& channels,
                                             uint8_t* destination, size_t n)
{
    auto* quads = reinterpret_cast<ParticleQuadVertex*>(destination);
    const int mode = m_RenderMode;
    RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    // When nothing can be drawn, a supplied buffer still gets zeroed quads, because the caller may
    // draw it along with others.
    if (camera == nullptr || n == 0 || mode < kBillboard || mode > kMesh)
    {
        if (quads != nullptr)
            WriteQuads(-1, ParticleRenderContext(), system.GetParticles(), ParticleRenderData(), 0, n, quads);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix();

    // Must precede the use of the store below, since mesh particles turn about their stored axis.
    if (mode == kMesh)
        system.EnsureAxisChannelsInHierarchy(true);
    ParticleStorage& own = system.GetParticles();
    // A requested count above the system's own means that particles of child systems are included,
    // and those have to be collected in a scratch store.
    const bool gathered = own.Count() < n;
    ParticleStorage scratch;
    void* block = nullptr;
    ParticleStorage* store = &own;
    if (gathered)
    {
        // One temporary block holds all the scratch store's channels. It is released at the end of
        // this function, after the last draw that reads from it.
        block = AllocateLabeled(n * ParticleStorage::kExternalBytesPerParticle, 16, kMemTempAlloc);
        scratch.usesAxisOfRotation = mode == kMesh;
        scratch.AssignExternal(block, n);
        store = &scratch;
    }
    else
        n = own.Count();

    Matrix4x4f world = Matrix4x4f::Identity();
    // Gathered particles have already been moved to world space; applying the transform here as
    // well would move them twice.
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
        // The positions are in world space, so the view matrix alone gives the depth. The render
        // data exists already and is permuted along.
        SortParticles(view, scratch, m_SortMode, &data);
    }
    else
    {
        if (system.GetUVModule().GetEnabled())
            data.AllocateUVFrames(0);
        // Sorting comes before the render data here, so only the particles need to move. This
        // reorders the system's own store, not a copy.
        SortParticles(context.viewWorld, own, m_SortMode, nullptr);
        system.ComputeRenderData(own, data, 0, n);
    }

    context.SetSizeLimit(camera->GetOrthographic(), camera->GetFarPlaneWidth(), camera->GetFar(),
                         m_MaxParticleSize);
    // Brought to view space because StretchedLoop subtracts it from a view-space velocity.
    context.cameraVelocity = view.MultiplyVector3(camera->GetVelocity());
    context.cameraVelocityScale = m_CameraVelocityScale;
    context.velocityScale = m_VelocityScale;
    context.lengthScale = m_LengthScale;
    system.GetUVTiles(context.tilesX, context.tilesY);
    // Comes after SetMatrices, whose view and inverse it reads.
    context.SetAxesAndNormals(mode, m_NormalDirection);

    if (mode == kMesh)
    {
        // Meshes are drawn through their own chunks, so the quads reserved by the caller are
        // blanked.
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
            // The first attempt plus kMaxLockRetries repeats; a chunk without a vertex pointer
            // counts as a failure.
            for (int attempt = 0; attempt <= kMaxLockRetries && !locked; ++attempt)
                locked = vbo.GetChunk(kParticleQuadChannels, vertices, 0, kPrimitiveQuads, &vertexData,
                                      &indexData) &&
                         vertexData != nullptr;
            if (!locked)
                break; // the buffer keeps refusing: the rest of this draw is dropped
            WriteQuads(mode, context, *store, data, first, first + c,
                       static_cast<ParticleQuadVertex*>(vertexData));
            vbo.ReleaseChunk(vertices, 0);
            // The vertices are already in view space, so both matrices must be identity for the
            // draw. The view is put back afterwards for whatever is drawn next.
            device.SetViewMatrix(Matrix4x4f::Identity());
            device.SetWorldMatrix(Matrix4x4f::Identity());
            vbo.DrawChunk(channels.GetSourceMask());
            device.SetViewMatrix(view);
            first += c;
        }
    }
    FreeLabeled(block, kMemTempAlloc);
}

// Mesh particles
// --------------------------------------------------------------------------------------------------

namespace
{
struct MeshSource
{
    // The pointers are borrowed from the mesh and its cached indices, so a record is valid only
    // while those stay unchanged during the draw.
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
        // A missing channel yields the caller's default for each vertex. Copying the bytes avoids
        // any demand on the alignment of the channel data.
        if (base == nullptr)
            return absent;
        T value;
        std::memcpy(&value, base + size_t(v) * stride, sizeof(T));
        return value;
    }
};

// Floats one by one: a vector first assembled in memory and copied whole would wait on its own parts'
// stores.
inline void AppendFloats(uint8_t*& out, std::initializer_list<float> values)
{
    // out is a reference, so the write position moves on for the caller as well.
    for (float value : values)
    {
        std::memcpy(out, &value, sizeof(float));
        out += sizeof(float);
    }
}

// One particle's copy of the mesh in the chunk's layout; the end of what it wrote. Everything it reads is
// its own copy: the byte stores could otherwise alias the mesh record and the matrices.
template <bool kNormals, bool kTangents>
uint8_t* WriteMeshCopy(const MeshSource source, const Matrix4x4f r, const Matrix4x4f scaled,
                       const ColorRGBA32 particleColor, uint8_t* out)
{
    // The order of writing is the vertex layout: position, normal, colour, texture coordinates,
    // tangent. It has to match the channel mask of the chunk. A vertex takes 24 bytes without
    // normals and tangents, 36 with normals and 52 with both.
    for (uint32_t v = 0; v < source.vertexCount; ++v)
    {
        const Vector3f p = scaled.MultiplyPoint3(
            source.Read(source.positions, source.positionStride, v, Vector3f(0.0f, 0.0f, 0.0f)));
        AppendFloats(out, {p.x, p.y, p.z});
        if constexpr (kNormals)
        {
            // Normals use the matrix without the size, so they keep their length whatever the
            // particle's size.
            const Vector3f normal = r.MultiplyVector3(
                source.Read(source.normals, source.normalStride, v, Vector3f(0.0f, 0.0f, 0.0f)));
            AppendFloats(out, {normal.x, normal.y, normal.z});
        }
        // (255 + 1) x c / 256 is c: without mesh colours the particle's colour goes as it is.
        const ColorRGBA32 color =
            source.colors == nullptr
                ? particleColor
                : MultiplyColor(particleColor,
                                source.Read(source.colors, source.colorStride, v, ColorRGBA32()));
        const uint32_t packed = color.GetPacked();
        std::memcpy(out, &packed, sizeof(packed));
        out += sizeof(packed);
        const Vector2f uv = source.Read(source.uvs, source.uvStride, v, Vector2f(0.0f, 0.0f));
        AppendFloats(out, {uv.x, uv.y});
        if constexpr (kTangents)
        {
            const Vector4f t = source.Read(source.tangents, source.tangentStride, v, Vector4f());
            const Vector3f rotated = r.MultiplyVector3(Vector3f(t.x, t.y, t.z));
            // The fourth component is a sign for the bitangent rather than a direction, so it is
            // passed on unrotated.
            AppendFloats(out, {rotated.x, rotated.y, rotated.z, t.w});
        }
    }
    return out;
}
} // namespace

void ParticleSystemRenderer::RenderMeshParticles(const ParticleRenderContext& context,
                                                 const ParticleStorage& particles,
                                                 const ParticleRenderData& data,
                                                 const VertexChannelBindings& channels)
{
    MeshSource meshes[kMaxMeshes];
    int meshCount = 0;
    bool tooLarge = false;
    // Stops at the first empty slot; meshes after a gap are not considered.
    for (; meshCount < kMaxMeshes && m_CachedMesh[meshCount] != nullptr; ++meshCount)
    {
        const Mesh& mesh = *m_CachedMesh[meshCount];
        MeshSource& source = meshes[meshCount];
        const VertexData& vertices = mesh.GetVertexData();
        source.vertexCount = mesh.GetVertexCount();
        const DynamicArray<uint16_t>& indices = m_CachedMeshIndices[meshCount];
        source.indices = indices.data();
        // Drops an incomplete last triangle: 10 indices count as 9.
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
        // Checks each index once per draw, so the copy loops can use them without a test. One
        // index out of range rules out the whole mesh.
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
    // Tangents bring normals with them, which leaves three vertex layouts, one for each
    // WriteMeshCopy call below.
    const bool withNormals = withTangents || (pass & (1u << kVertexChannelNormal)) != 0;
    // Has to agree with the layout WriteMeshCopy writes: bit 2 goes with normals and bit 32 with
    // tangents.
    const uint32_t mask = kParticleMeshBaseChannels | (withNormals ? 2u : 0u) | (withTangents ? 32u : 0u);

    const size_t n = particles.Count();
    uint8_t* choice = AllocateTemp<uint8_t>(n);
    for (size_t i = 0; i < n; ++i)
    {
        // The seed decides the mesh, so a particle keeps it from frame to frame.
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
            // Particles with an undrawable mesh stay in the range but add nothing to it; the write
            // loop below skips them by the same test, so the totals match what is written.
            if (!source.drawable)
                continue;
            // Lets the first drawable particle in even if its indices alone exceed the limit;
            // otherwise the loop would never move past it.
            const bool empty = vertexTotal == 0 && indexTotal == 0;
            // With a mesh of 1000 vertices and a limit of 65536, a chunk takes at most 65 copies,
            // since 66 would need 66000.
            if (!empty && (vertexTotal + source.vertexCount > kMaxMeshChunkVertices ||
                           indexTotal + source.indexCount > kMaxMeshChunkIndices))
                break;
            vertexTotal += source.vertexCount;
            indexTotal += source.indexCount;
        }
        // Nothing in this stretch can be drawn, so no chunk is requested; moving first on keeps
        // the outer loop advancing.
        if (vertexTotal == 0)
        {
            first = end;
            continue;
        }
        void* vertexData = nullptr;
        void* indexData = nullptr;
        // Meshes without indices need no index pointer. On failure the remaining particles are
        // dropped, and leaving by break still frees the choices.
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
            // Stores without an axis channel turn about the vertical, and so does a particle whose
            // axis is too short to normalise. The quaternion needs a unit axis to be a pure
            // rotation.
            Vector3f axis =
                particles.usesAxisOfRotation ? particles.axisOfRotation[i] : Vector3f(0.0f, 1.0f, 0.0f);
            const float length = Magnitude(axis);
            axis = length > 1e-5f ? axis / length : Vector3f(0.0f, 1.0f, 0.0f);
            // A quaternion holds half the rotation angle, here in radians.
            const float half = 0.5f * particles.rotation[i];
            const float s = std::sin(half);
            Matrix4x4f r;
            QuaternionToMatrix4x4(Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half)), r);
            r.SetPosition(particles.position[i]);
            Matrix4x4f scaled = r;
            const float size = data.sizes[i];
            // Scales the three axis columns and skips their last elements. The translation starts
            // at element 12, so the particle's position is not scaled.
            for (int k = 0; k < 12; ++k)
                if (k % 4 != 3)
                    scaled[k] *= size;
            const ColorRGBA32 particleColor = data.colors[i];
            if (withTangents)
                out = WriteMeshCopy<true, true>(source, r, scaled, particleColor, out);
            else if (withNormals)
                out = WriteMeshCopy<true, false>(source, r, scaled, particleColor, out);
            else
                out = WriteMeshCopy<false, false>(source, r, scaled, particleColor, out);
            // Copies share one vertex buffer, so indices are shifted by the vertices written
            // before: index 5 in the second copy of a 24-vertex mesh becomes 29.
            for (uint32_t k = 0; k < source.indexCount; ++k)
                *outIndices++ = uint16_t(source.indices[k] + base);
            base += source.vertexCount;
        }
        vbo.ReleaseChunk(vertexTotal, indexTotal);
        // Unlike the quads, mesh vertices are in the store's own space, so the real view and world
        // matrices apply.
        device.SetViewMatrix(context.view);
        device.SetWorldMatrix(context.world);
        vbo.DrawChunk(pass);
        first = end;
    }
    FreeLabeled(choice, kMemTempAlloc);
}
