// The legacy particle renderer: the texture-sheet table, the quads of every render mode written to the
// device's dynamic buffer (compared byte by byte), the size limit, the back-to-front sort, the bounds, the
// scene registration queue and the stored form.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Tests/LegacyParticleTestSupport.h"

namespace
{
// A dynamic buffer in CPU memory keeping the bytes of the last chunk.
class QuadDynamicVBO : public DynamicVBO
{
public:
    // Records what the renderer asks for and hands out CPU memory for it. A refused request
    // returns before anything is recorded, so the fields and bytes of an earlier chunk stay as
    // they were.
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, int renderMode,
                  void** outVertices, void** outIndices) override
    {
        if (refuse)
            return false;
        mask = channelMask;
        mode = renderMode;
        asked = maxVertices;
        askedIndices = maxIndices;
        // Each granted chunk is refilled with 0xCD, so a vertex the renderer skips reads as a huge
        // negative float and not as a plausible zero. The size comes from the vertices asked for,
        // not from those released later.
        bytes.assign(size_t(maxVertices) * sizeof(LegacyParticleVertex), 0xCD);
        *outVertices = bytes.data();
        *outIndices = nullptr;
        // The index pointer is null because the quads are asked for with 0 indices. A renderer
        // that wrote indices here would fault at once.
        return true;
    }
    void ReleaseChunk(uint32_t v, uint32_t i) override
    {
        // The released counts are what the renderer says it filled. The tests compare them with
        // the counts asked for, or use them to check that four vertices were written before
        // reading these.
        released = v;
        releasedIndices = i;
    }
    void DrawChunk(uint32_t channels) override
    {
        // Counts over the life of the buffer and is never set back. QuadDevice relies on this to
        // tell the time before the first draw from the time after it.
        ++draws;
        drawnChannels = channels;
    }
    const LegacyParticleVertex* Vertices() const
    {
        // The pointer leads into the byte vector, so it shows the latest granted chunk and must
        // not be used once a larger chunk has made the vector move.
        return reinterpret_cast<const LegacyParticleVertex*>(bytes.data());
    }

    std::vector<uint8_t> bytes;
    uint32_t mask = 0, asked = 0, askedIndices = 0, released = 0, releasedIndices = 0, drawnChannels = 0;
    // Stays -1 until a chunk is granted, which no mode passed by a successful draw is expected to
    // equal.
    int mode = -1;
    int draws = 0;
    bool refuse = false;
};

// A recording device whose dynamic buffer is the one above. It also remembers which view matrix
// was in force at the first draw, which the recorder's current matrix can't tell once the renderer
// has put the camera's view back.
class QuadDevice : public GfxDeviceRecorder
{
public:
    DynamicVBO& GetDynamicVBO() override { return dynamic; }
    void SetViewMatrix(const Matrix4x4f& matrix) override
    {
        GfxDeviceRecorder::SetViewMatrix(matrix);
        // Each matrix set before the first draw overwrites the one before, so the last of them is
        // kept. The restore after the draw finds draws at 1 and leaves the record alone. It
        // therefore describes the first draw of a test and no later one.
        if (dynamic.draws == 0)
            viewAtDraw = matrix;
    }
    QuadDynamicVBO dynamic;
    Matrix4x4f viewAtDraw;
};

// Runs the legacy particle fixture with the quad device in place of the fixture's own, and builds
// the camera, renderers and particles that the tests draw.
class LegacyRendererTest : public legacytest::LegacyParticleTest
{
protected:
    void SetUp() override
    {
        legacytest::LegacyParticleTest::SetUp();
        // Installed after the base set-up, so that the quad device is the current one when the
        // test body starts.
        SetGfxDevice(&quadDevice);
    }
    void TearDown() override
    {
        // The base fixture's device goes back first, so the base tear-down destroys its objects
        // with that device current. The quad device is a member of this class and dies with it, so
        // the global pointer must not be left on it.
        SetGfxDevice(&device);
        legacytest::LegacyParticleTest::TearDown();
    }

    // The current camera at the origin looking down +z (view space negates z), far plane 100, square
    // view 20 units wide at the far plane; the device's view matrix is the camera's.
    Camera& UseCamera()
    {
        Camera& camera = MakeCamera("Eye");
        camera.SetFar(100.0f);
        camera.SetNear(0.1f);
        camera.SetAspect(1.0f);
        // The half angle has tangent 0.1, so the view reaches 100 x 0.1 = 10 units to each side at
        // the far plane and 1 unit at depth 10. The factor turns radians into degrees, giving
        // about 11.42. The size limits below are worked out from these widths.
        camera.SetFov(2.0f * std::atan(0.1f) * 57.29577951f);
        manager->SetCurrentCamera(&camera);
        // The device holds a copy of the matrix, not a link to the camera. A test that turns the
        // camera afterwards has to set it again.
        quadDevice.SetViewMatrix(camera.GetWorldToCameraMatrix());
        return camera;
    }
    // An emitter that emits nothing and its renderer at the defaults.
    ParticleRenderer& MakeRenderer(const char* name = "Drawn")
    {
        GameObject& gameObject = MakeObject(name, true, "EllipsoidParticleEmitter", "ParticleRenderer");
        // With emission off, the array holds just the particles a test pushes, even when a test
        // runs the particle update.
        Get<EllipsoidParticleEmitter>(gameObject).SetEmit(false);
        auto& renderer = Get<ParticleRenderer>(gameObject);
        renderer.Reset();
        // The table is not built when a tile field is assigned. A test that changes xTile or yTile
        // has to call BuildUVFrames again before it draws.
        renderer.BuildUVFrames();
        return renderer;
    }
    // Returns the emitter's own array by reference. Particles pushed here are what Render reads,
    // and a sort done while drawing can be seen here afterwards.
    static LegacyParticleArray& ParticlesOf(ParticleRenderer& renderer)
    {
        return Get<EllipsoidParticleEmitter>(renderer.GetGameObject()).GetParticles();
    }
    static LegacyParticle Particle(const Vector3f& position, float size = 1.0f,
                                   const Vector3f& velocity = Vector3f(0, 0, 0), float rotation = 0.0f)
    {
        LegacyParticle p{};
        p.position = position;
        p.velocity = velocity;
        p.size = size;
        p.rotation = rotation;
        // Energy equal to the start energy means that none of the life has passed, so a texture
        // sheet shows its first frame.
        p.energy = p.startEnergy = 2.0f;
        // Four different channel values, so that swapped channels show up in the byte comparison.
        p.color = ColorRGBA32(10, 20, 30, 40);
        return p;
    }
    // Calls Render directly, without culling or the scene queue, so a renderer is drawn even if it
    // was never registered and other renderers in the scene stay out of the buffer.
    void Draw(ParticleRenderer& renderer)
    {
        VertexChannelBindings channels;
        channels.Bind(kVertexChannelPosition, 0);
        channels.Bind(kVertexChannelColor, 2);
        renderer.Render(0, channels);
    }
    static void ExpectCorner(const LegacyParticleVertex& v, float x, float y, float z, const char* what)
    {
        EXPECT_NEAR(v.position.x, x, 1e-4f) << what;
        EXPECT_NEAR(v.position.y, y, 1e-4f) << what;
        EXPECT_NEAR(v.position.z, z, 1e-4f) << what;
    }

    QuadDevice quadDevice;
};

TEST_F(LegacyRendererTest, TheTextureSheetTableRunsFromTheTopRowDown)
{
    ParticleRenderer& renderer = MakeRenderer();
    EXPECT_EQ(renderer.GetUVFrameCount(), 0u);
    renderer.xTile = renderer.yTile = 2;
    renderer.BuildUVFrames();
    ASSERT_EQ(renderer.GetUVFrameCount(), 4u);
    // Each row is x, y, width and height. Texture v runs upwards, so the top row has y 0.5. Frame
    // 2 is column 0 of the second row, which gives x 0 and y 0.
    const float expected[4][4] = {
        {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        const Rectf frame = renderer.GetUVFrame(i);
        // Halves are exact in binary floating point, so the comparison needs no tolerance.
        EXPECT_EQ(frame.x, expected[i][0]) << i;
        EXPECT_EQ(frame.y, expected[i][1]) << i;
        EXPECT_EQ(frame.width, expected[i][2]) << i;
        EXPECT_EQ(frame.height, expected[i][3]) << i;
    }
    // Hostile tiles: 0 becomes 1; a sheet of 10,000 x 10,000 keeps its count, the later frames computed.
    struct Case
    {
        int x, y;
        // A 0 x 0 sheet becomes 1 x 1, and a single tile has an empty table, as at the defaults.
        // For -5 x 3 the count is 1 x 3 = 3. The largest case must stay last, since the check
        // after the loop reads its final frame.
        uint32_t count;
    } cases[] = {{0, 0, 0}, {-5, 3, 3}, {10000, 10000, 100000000u}};
    for (const Case& c : cases)
    {
        renderer.xTile = c.x;
        renderer.yTile = c.y;
        renderer.BuildUVFrames();
        EXPECT_EQ(renderer.GetUVFrameCount(), c.count) << c.x;
        // The raised tile count is written back to the field, so later readers of xTile see at
        // least 1 as well.
        EXPECT_GE(renderer.xTile, 1);
    }
    // The last frame is column 9999 of row 9999: x is 9999 / 10000 = 0.9999, and y is 0 because
    // the bottom row starts at the lower edge.
    const Rectf last = renderer.GetUVFrame(100000000u - 1);
    EXPECT_NEAR(last.x, 0.9999f, 1e-6f);
    EXPECT_NEAR(last.y, 0.0f, 1e-6f);
}

TEST_F(LegacyRendererTest, ABillboardQuadByteByByte)
{
    UseCamera();
    ParticleRenderer& renderer = MakeRenderer();
    // Half of 0.4 is 0.2, so the corners lie at x 0.8 and 1.2 and y 1.8 and 2.2. The size limit at
    // depth 10 is 0.5 and doesn't touch this quad.
    LegacyParticle p = Particle(Vector3f(1, 2, 10), 0.4f);
    ParticlesOf(renderer).push_back(p);
    Draw(renderer);

    QuadDynamicVBO& vbo = quadDevice.dynamic;
    // Four bits are set although Draw binds two channels. The vertex layout carries position,
    // normal, colour and texture coordinates.
    EXPECT_EQ(vbo.mask, 15u);
    EXPECT_EQ(vbo.mode, int(kPrimitiveQuads));
    EXPECT_EQ(vbo.asked, 4u);
    EXPECT_EQ(vbo.askedIndices, 0u);
    EXPECT_EQ(vbo.released, 4u);
    EXPECT_EQ(vbo.releasedIndices, 0u);
    EXPECT_EQ(vbo.draws, 1);
    // Corners left top, right top, right bottom, left bottom at view depth -10; uv of the whole texture.
    const LegacyParticleVertex expected[4] = {
        {Vector3f(0.8f, 2.2f, -10), Vector3f(0, 0, 1), p.color, 0, 1},
        {Vector3f(1.2f, 2.2f, -10), Vector3f(0, 0, 1), p.color, 1, 1},
        {Vector3f(1.2f, 1.8f, -10), Vector3f(0, 0, 1), p.color, 1, 0},
        {Vector3f(0.8f, 1.8f, -10), Vector3f(0, 0, 1), p.color, 0, 0},
    };
    // Must hold before the bytes are compared, as memcmp would otherwise read past the shorter of
    // the two.
    ASSERT_EQ(vbo.bytes.size(), sizeof(expected));
    // Stricter than comparing floats: a negative zero in a normal or coordinate would fail here,
    // though it compares equal to zero.
    EXPECT_EQ(std::memcmp(vbo.bytes.data(), expected, sizeof(expected)), 0);
    // Drawn through the projection alone, then the camera's view is back.
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_EQ(std::memcmp(&quadDevice.viewAtDraw, &identity, sizeof(identity)), 0);
    // The camera's matrix has -1 here, since view space negates z, while the identity has 1. One
    // element is enough to tell that the view was restored.
    EXPECT_EQ(quadDevice.GetViewMatrix().Get(2, 2), -1.0f);
}

TEST_F(LegacyRendererTest, TheSizeLimitAtDepthTenAndForAnOrthographicCamera)
{
    Camera& camera = UseCamera();
    // Every number below rests on this width: 20 at distance 100 is 2 at distance 10, and a
    // quarter of that is the 0.5 expected.
    ASSERT_NEAR(camera.GetFarPlaneWidth(), 20.0f, 1e-3f);
    ParticleRenderer& renderer = MakeRenderer();
    // Size 3 is well above the limit of 0.5, so what is measured is the limit and not the
    // particle's own size.
    ParticlesOf(renderer).push_back(Particle(Vector3f(0, 0, 10), 3.0f));
    Draw(renderer);
    // At most 0.25 of the view width of 2 at depth 10.
    const LegacyParticleVertex* v = quadDevice.dynamic.Vertices();
    EXPECT_NEAR(v[1].position.x - v[0].position.x, 0.5f, 1e-4f);
    // Corner 3 is the left bottom one, so this difference is the height. The limit shrinks both
    // sides alike and the quad stays square.
    EXPECT_NEAR(v[0].position.y - v[3].position.y, 0.5f, 1e-4f);
    // Orthographic: one limit at every depth.
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0f);
    // Read after the switch to orthographic, so that it is the width of the orthographic view and
    // not the 20 from before.
    const float width = camera.GetFarPlaneWidth() * 0.25f;
    Draw(renderer);
    // v still points to the chunk's storage: the second draw asks for the same number of vertices,
    // so refilling the vector needs no larger block.
    EXPECT_NEAR(v[1].position.x - v[0].position.x, std::min(width, 3.0f), 1e-4f);
}

TEST_F(LegacyRendererTest, CornersOfEveryMode)
{
    UseCamera();
    // Rotation is in radians. A quarter turn takes corner 0 from (-0.5, 0.5) to (0.5, 0.5), which
    // is clockwise as the camera sees it.
    const float kHalfPi = 1.57079632679f;
    struct Case
    {
        const char* name;
        int mode;
        Vector3f velocity;
        float rotation;
        // In view space and in the order the vertices are written. The particle sits at world z
        // 10, so its centre is at view z -10.
        float corners[4][3];
    } cases[] = {
        {"billboard turned a quarter",
         0,
         Vector3f(0, 0, 0),
         kHalfPi,
         {{0.5f, 0.5f, -10}, {0.5f, -0.5f, -10}, {-0.5f, -0.5f, -10}, {-0.5f, 0.5f, -10}}},
        // Forward to a tail 2 ahead (length scale 2 per unit size), half a unit across.
        {"stretched",
         1,
         Vector3f(0, 1, 0),
         0.0f,
         {{-0.5f, 0, -10}, {-0.5f, 2, -10}, {0.5f, 2, -10}, {0.5f, 0, -10}}},
        // At rest the tail is the head: a vertical line of length 2h.
        {"stretched at rest",
         1,
         Vector3f(0, 0, 0),
         0.0f,
         {{0, 0.5f, -10}, {0, 0.5f, -10}, {0, -0.5f, -10}, {0, -0.5f, -10}}},
        {"stretched back to a tail",
         3,
         Vector3f(0, 1, 0),
         0.0f,
         {{0.5f, 0, -10}, {0.5f, -2, -10}, {-0.5f, -2, -10}, {-0.5f, 0, -10}}},
        // Flat on x and z of particle space: depth runs across the quad.
        {"horizontal",
         4,
         Vector3f(0, 0, 0),
         0.0f,
         {{-0.5f, 0, -10.5f}, {0.5f, 0, -10.5f}, {0.5f, 0, -9.5f}, {-0.5f, 0, -9.5f}}},
        // Turned: corners on the axes at distance h.
        {"horizontal turned",
         4,
         Vector3f(0, 0, 0),
         1e-7f,
         {{0.5f, 0, -10}, {0, 0, -10.5f}, {-0.5f, 0, -10}, {0, 0, -9.5f}}},
        // Facing the camera around the vertical: x across, y up.
        {"vertical",
         5,
         Vector3f(0, 0, 0),
         0.0f,
         {{-0.5f, 0.5f, -10}, {0.5f, 0.5f, -10}, {0.5f, -0.5f, -10}, {-0.5f, -0.5f, -10}}},
        {"mode 6 stays at the viewer",
         6,
         Vector3f(0, 1, 0),
         0.0f,
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"mode -1 stays at the viewer",
         -1,
         Vector3f(0, 0, 0),
         0.0f,
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own object and emitter, so no particle of an earlier case is left in
        // the array.
        ParticleRenderer& renderer = MakeRenderer(c.name);
        renderer.stretchParticles = c.mode;
        renderer.maxParticleSize = 1.0f; // the limit (2 at depth 10) stays above the size
        ParticlesOf(renderer).push_back(Particle(Vector3f(0, 0, 10), 1.0f, c.velocity, c.rotation));
        Draw(renderer);
        // Unknown modes still release four vertices for the particle. Since a chunk starts out as
        // 0xCD bytes, the zeros expected for modes 6 and -1 have to be written by the renderer.
        ASSERT_EQ(quadDevice.dynamic.released, 4u) << c.name;
        for (int k = 0; k < 4; ++k)
            ExpectCorner(quadDevice.dynamic.Vertices()[k], c.corners[k][0], c.corners[k][1], c.corners[k][2],
                         c.name);
    }
}

TEST_F(LegacyRendererTest, VerticalQuadsCollapseWhenTheCameraLooksStraightDown)
{
    Camera& camera = UseCamera();
    // A quarter turn about x, which takes the view direction from +z to -y. The particle 10 units
    // below the camera is then at depth 10.
    camera.GetGameObject().GetTransform().SetRotation(Quaternionf(0.70710677f, 0, 0, 0.70710677f));
    // UseCamera stored the matrix of the camera before it was turned, so the device needs the new
    // one.
    quadDevice.SetViewMatrix(camera.GetWorldToCameraMatrix());
    ParticleRenderer& renderer = MakeRenderer();
    renderer.stretchParticles = kLegacyVertical;
    ParticlesOf(renderer).push_back(Particle(Vector3f(0, -10, 0), 1.0f));
    Draw(renderer);
    const LegacyParticleVertex* v = quadDevice.dynamic.Vertices();
    // No horizontal extent: the left and right corners coincide.
    EXPECT_NEAR(Length(v[0].position - v[1].position), 0.0f, 1e-5f);
    EXPECT_NEAR(Length(v[2].position - v[3].position), 0.0f, 1e-5f);
    // The top and bottom corners stay apart, so the quad loses its width and not its height.
    EXPECT_GT(Length(v[0].position - v[3].position), 0.5f);
}

TEST_F(LegacyRendererTest, OnlyTheSortedModeReordersTheParticlesForGood)
{
    UseCamera();
    for (int mode : {0, 1, 2, 3, 4, 5})
    {
        ParticleRenderer& renderer = MakeRenderer("Sorted");
        renderer.stretchParticles = mode;
        // The first quad is the one checked. Unsorted it lies at depth 5, where the view is 1 unit
        // wide, so a limit factor of 1 just lets size 1 through. With a smaller factor, corner 0
        // of the horizontal quad would not be half a unit away.
        renderer.maxParticleSize = 1.0f;
        for (float z : {5.0f, 20.0f, 10.0f, 15.0f, 1.0f})
            ParticlesOf(renderer).push_back(Particle(Vector3f(0, 0, z)));
        Draw(renderer);
        std::vector<float> order;
        for (const LegacyParticle& p : ParticlesOf(renderer))
            order.push_back(p.position.z);
        // Mode 2 puts the farthest first, so that nearer quads blend over it. The other modes
        // leave the order of insertion. In mode 4 corner 0 lies half a unit deeper than the
        // centre, which gives -5.5 for the particle at 5.
        const std::vector<float> expected =
            mode == 2 ? std::vector<float>{20, 15, 10, 5, 1} : std::vector<float>{5, 20, 10, 15, 1};
        EXPECT_EQ(order, expected) << mode;
        // The quads follow the array's order.
        EXPECT_NEAR(quadDevice.dynamic.Vertices()[0].position.z,
                    mode == 4 ? -expected[0] - 0.5f : -expected[0], 1e-4f)
            << mode;
    }
}

TEST_F(LegacyRendererTest, TheSheetFramePlayedOverALife)
{
    UseCamera();
    ParticleRenderer& renderer = MakeRenderer();
    renderer.xTile = renderer.yTile = 2;
    renderer.BuildUVFrames();
    struct Case
    {
        // The frame follows the share of life used up, times the four frames. Energy 2.9 of 4
        // gives 0.275 x 4 = 1.1, which is frame 1, the right tile of the top row. Energy 0 gives
        // exactly 4, one past the table, and wraps to frame 0. NaN ends at frame 0 too.
        float energy; // of 4
        float u, v;   // of corner 0: (uMin, vMax)
    } cases[] = {{4.0f, 0, 1},
                 {3.5f, 0, 1},
                 {2.9f, 0.5f, 1},
                 {1.9f, 0, 0.5f},
                 {0.9f, 0.5f, 0.5f},
                 {0.0f, 0, 1},
                 {std::numeric_limits<float>::quiet_NaN(), 0, 1}};
    for (const Case& c : cases)
    {
        // Emptying the array keeps the case's particle in the first four vertices, where the
        // checks look.
        ParticlesOf(renderer).clear();
        LegacyParticle p = Particle(Vector3f(0, 0, 10));
        p.energy = c.energy;
        p.startEnergy = 4.0f;
        ParticlesOf(renderer).push_back(p);
        Draw(renderer);
        const LegacyParticleVertex* v = quadDevice.dynamic.Vertices();
        EXPECT_EQ(v[0].u, c.u) << c.energy;
        EXPECT_EQ(v[0].v, c.v) << c.energy;
        // Corner 2 is the right bottom one, so it differs from corner 0 by one tile to the right
        // and one tile down, each half of the texture.
        EXPECT_EQ(v[2].u, c.u + 0.5f) << c.energy;
        EXPECT_EQ(v[2].v, c.v - 0.5f) << c.energy;
    }
    // Hostile cycles keep the frame inside the table.
    renderer.cycles = 1e30f;
    Draw(renderer);
    EXPECT_TRUE(quadDevice.dynamic.Vertices()[0].u == 0.0f || quadDevice.dynamic.Vertices()[0].u == 0.5f);
}

TEST_F(LegacyRendererTest, NothingIsDrawnWithoutParticlesACameraOrAChunk)
{
    ParticleRenderer& renderer = MakeRenderer();
    // The first draw lacks both particles and a camera, the second just the camera, the third just
    // the chunk.
    Draw(renderer);
    ParticlesOf(renderer).push_back(Particle(Vector3f(0, 0, 10)));
    Draw(renderer); // no current camera
    UseCamera();
    quadDevice.dynamic.refuse = true;
    Draw(renderer);
    // The draw count is never set back, so this one check covers all three attempts.
    EXPECT_EQ(quadDevice.dynamic.draws, 0);
    // Without an emitter on the object.
    GameObject& lone = MakeObject("Lone", true, "ParticleRenderer");
    Get<ParticleRenderer>(lone).Render(0, VertexChannelBindings());
    EXPECT_EQ(quadDevice.dynamic.draws, 0);
}

TEST_F(LegacyRendererTest, TheEmittersFrameQueuesTheRendererAndTheQueueFollowsTheParticles)
{
    ParticleRenderer& renderer = MakeRenderer();
    auto& emitter = Get<EllipsoidParticleEmitter>(renderer.GetGameObject());
    // Creating the object may already have queued it. Clearing the flag makes sure that what is
    // seen later comes from the particle update.
    renderer.SetPendingSceneUpdate(false);
    UpdateLegacyParticles(0.00005f); // paused: not queued
    EXPECT_FALSE(renderer.IsPendingSceneUpdate());
    // A frame with real time queues the renderer although the emitter emits nothing. The queue
    // then finds no particles and leaves it invisible.
    UpdateLegacyParticles(0.1f);
    EXPECT_TRUE(renderer.IsPendingSceneUpdate());
    Renderer::UpdatePendingSceneRegistrations();
    EXPECT_FALSE(renderer.GetVisible());
    emitter.SetEmit(true);
    UpdateLegacyParticles(0.1f);
    // The visibility checks below mean nothing unless this frame did emit, so the test stops here
    // if it did not.
    ASSERT_FALSE(emitter.GetParticles().empty());
    Renderer::UpdatePendingSceneRegistrations();
    EXPECT_TRUE(renderer.GetVisible());
    EXPECT_NE(renderer.GetSceneHandle(), kInvalidSceneHandle);

    // A renderer without an emitter leaves the queue and stays out of the scene.
    GameObject& lone = MakeObject("Lone", true, "ParticleRenderer");
    auto& alone = Get<ParticleRenderer>(lone);
    // Queued by hand, because there is no emitter on this object whose update would do it.
    alone.SetPendingSceneUpdate(true);
    Renderer::UpdatePendingSceneRegistrations();
    EXPECT_FALSE(alone.IsPendingSceneUpdate());
    EXPECT_FALSE(alone.GetVisible());
    EXPECT_EQ(alone.GetSceneHandle(), kInvalidSceneHandle);
}

TEST_F(LegacyRendererTest, BoundsHoldTheParticlesTheirSizeAndTheStretchTails)
{
    ParticleRenderer& renderer = MakeRenderer();
    auto& emitter = Get<EllipsoidParticleEmitter>(renderer.GetGameObject());
    // Moves the object away from the origin, so that a box in world space and one in local space
    // can't be mistaken for each other.
    renderer.GetGameObject().GetTransform().SetPosition(Vector3f(100, 0, 0));
    EmitterFrameState& state = emitter.GetFrameState();
    // The frame state is filled in by hand, so the box doesn't depend on what an emission would
    // produce.
    state.boundsMin = Vector3f(1, 2, 3);
    state.boundsMax = Vector3f(3, 4, 5);
    state.maxGrownSize = 2.0f;
    state.useWorldSpace = true;
    ParticlesOf(renderer).push_back(Particle(Vector3f(3, 4, 5), 1.0f, Vector3f(0, 0, 10)));
    renderer.TransformChanged();
    renderer.UpdateTransformInfo();
    const TransformInfo& info = renderer.GetTransformInfo();
    EXPECT_EQ(info.worldAABB.GetCenter(), Vector3f(2, 3, 4));
    // The half width of the box is 1. The grown size of 2 adds 2 x 0.7071 = 1.414, half the
    // diagonal of a quad of side 2, so a quad turned to any angle still fits.
    EXPECT_NEAR(info.worldAABB.GetExtent().x, 1.0f + 2.0f * 0.70710677f, 1e-6f);
    // The particles are in world space at centre 2 and the object is at 100, so the local centre
    // is 2 - 100 = -98.
    EXPECT_NEAR(info.localAABB.GetCenter().x, -98.0f, 1e-4f);
    EXPECT_EQ(info.invScale, 1.0f);
    // Mode 3 adds the tail 2 behind the particle: z from 3 - 1.41 to 5 + 1.41 becomes 3 - 1.41 .. 5 + 1.41.
    renderer.stretchParticles = kLegacyStretchedTail;
    // The particle moves along +z, so the tail lies 2 units behind it at z -2, and the margin of
    // 1.414 goes below that. The length comes from the length scale and size 1; the speed of 10
    // adds nothing at the defaults.
    ParticlesOf(renderer)[0].position = Vector3f(3, 4, 0);
    renderer.BoundsChanged();
    renderer.UpdateTransformInfo();
    EXPECT_NEAR(renderer.GetTransformInfo().worldAABB.GetMin().z, -2.0f - 2.0f * 0.70710677f, 1e-5f);
    // Local space: the box is the local one, carried out by the transform.
    state.useWorldSpace = false;
    // Back to a mode without a tail, so that the box is again just the particle box and its
    // margin.
    renderer.stretchParticles = kLegacyBillboard;
    renderer.BoundsChanged();
    renderer.UpdateTransformInfo();
    EXPECT_NEAR(renderer.GetTransformInfo().localAABB.GetCenter().x, 2.0f, 1e-5f);
    EXPECT_NEAR(renderer.GetTransformInfo().worldAABB.GetCenter().x, 102.0f, 1e-4f);
    // No particle box yet: the zero box, never infinities.
    state.ResetBounds();
    renderer.BoundsChanged();
    renderer.UpdateTransformInfo();
    EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetExtent(), Vector3f(0, 0, 0));
}

TEST_F(LegacyRendererTest, StoredFormAndConsistency)
{
    ParticleRenderer& source = MakeRenderer("Source");
    source.stretchParticles = 3;
    source.lengthScale = 4.0f;
    source.cameraVelocityScale = 0.5f;
    source.xTile = 3;
    source.yTile = 2;
    source.cycles = 2.0f;
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(source, bytes, kTransferInMemoryCopy));
    ParticleRenderer& copy = MakeRenderer("Copy");
    ASSERT_TRUE(ReadObjectFromByteArray(copy, bytes, kTransferInMemoryCopy));
    EXPECT_EQ(copy.stretchParticles, 3);
    EXPECT_EQ(copy.lengthScale, 4.0f);
    EXPECT_EQ(copy.cameraVelocityScale, 0.5f);
    EXPECT_EQ(copy.cycles, 2.0f);
    // The table is rebuilt on load.
    EXPECT_EQ(copy.GetUVFrameCount(), 0u);
    // Reading restores the fields but not the derived frame table, which OnAfterLoad builds: 3 x 2
    // = 6 frames. That count also shows that both tile fields came through.
    copy.OnAfterLoad(0);
    EXPECT_EQ(copy.GetUVFrameCount(), 6u);

    TypeTreeNode root;
    GenerateTypeTree(source, root, kTransferNone);
    std::vector<std::string> tail;
    for (const TypeTreeNode& child : root.m_Children)
        tail.push_back(child.m_Name.c_str());
    // Guards the iterator arithmetic below, which would step before the beginning of a shorter
    // list.
    ASSERT_GE(tail.size(), 6u);
    // Compares the last six children, so the fields that come before them don't matter here. Names
    // and order are part of the stored form.
    EXPECT_EQ(std::vector<std::string>(tail.end() - 6, tail.end()),
              (std::vector<std::string>{"m_CameraVelocityScale", "m_StretchParticles", "m_LengthScale",
                                        "m_VelocityScale", "m_MaxParticleSize", "UV Animation"}));
    EXPECT_EQ(root.m_Version, 2);
    const TypeTreeNode& sheet = root.m_Children.back();
    std::vector<std::string> sheetNames;
    for (const TypeTreeNode& child : sheet.m_Children)
        sheetNames.push_back(child.m_Name.c_str());
    EXPECT_EQ(sheetNames, (std::vector<std::string>{"x Tile", "y Tile", "cycles"}));

    struct Case
    {
        float maxSize;
        int x, y;
        float cycles;
        // The kept columns hold the values after CheckConsistency. Negative or NaN sizes and
        // cycles become 0, tile counts below 1 become 1, and valid values pass through unchanged.
        float keptSize;
        int keptX, keptY;
        float keptCycles;
    } cases[] = {{-1.0f, 0, -3, -2.0f, 0.0f, 1, 1, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 1, 2, std::numeric_limits<float>::quiet_NaN(),
                  0.0f, 1, 2, 0.0f},
                 {0.5f, 4, 4, 3.0f, 0.5f, 4, 4, 3.0f}};
    for (const Case& c : cases)
    {
        copy.maxParticleSize = c.maxSize;
        copy.xTile = c.x;
        copy.yTile = c.y;
        copy.cycles = c.cycles;
        copy.CheckConsistency();
        EXPECT_EQ(copy.maxParticleSize, c.keptSize);
        EXPECT_EQ(copy.xTile, c.keptX);
        EXPECT_EQ(copy.yTile, c.keptY);
        EXPECT_EQ(copy.cycles, c.keptCycles);
    }
}
} // namespace
