/*
 * Drives trail renderers through simulated frames and checks their points, bounds, drawing,
 * autodestruction and stored form. Time comes from a clock the fixture installs, so a test decides
 * exactly when a point ages out. The Frame helper sets the time, moves the object and then runs
 * the queued scene registrations, which is where a trail drops and removes points. Drawing tests
 * call Render directly and read the vertices and draw count recorded by the strip device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/TrailRenderer.h"
#include "Runtime/Camera/Tests/LineRendererTestSupport.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/DelayedCalls/FrameClock.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"

namespace
{
using linetest::ExpectPosition;

// The game time the trails read, set by the tests.
double s_Now = 0.0;
// The lambda reads s_Now at each call, so a test changes the time by assigning the variable,
// without installing the clock again.
const FrameClock kVirtualClock{[] { return s_Now; }, [] { return 0; }};

class TrailRendererTest : public linetest::LineTest
{
protected:
    void SetUp() override
    {
        linetest::LineTest::SetUp();
        // The clock in use before is kept so that TearDown can put it back. s_Now is a file-wide
        // variable and would otherwise carry the last test's time into this one.
        previousClock = GetFrameClock();
        s_Now = 0.0;
        SetFrameClock(&kVirtualClock);
    }
    void TearDown() override
    {
        SetFrameClock(previousClock);
        linetest::LineTest::TearDown();
    }
    static TrailRenderer& MakeTrail(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "TrailRenderer", nullptr);
        gameObject->Activate();
        return *static_cast<TrailRenderer*>(gameObject->FindComponentExactClass(ClassID::TrailRenderer));
    }
    // One frame at that time with the object at that position (a move only when it differs).
    static void Frame(TrailRenderer& trail, double now, const Vector3f& position)
    {
        // The time has to be set before the registrations run, because the trail's update reads
        // the clock both to age old points and to stamp a new one.
        s_Now = now;
        Transform& transform = trail.GetGameObject().GetTransform();
        if (!(transform.GetPosition() == position))
            transform.SetPosition(position);
        Renderer::UpdatePendingSceneRegistrations();
    }

    const FrameClock* previousClock = nullptr;
};

TEST_F(TrailRendererTest, ConstructorAndResetValues)
{
    EXPECT_EQ(Object::ClassIDToString(96), "TrailRenderer");
    EXPECT_TRUE(Object::IsDerivedFromClassID(96, 25));
    // Created directly, this trail shows the constructor's values: time and distance 0 and clear
    // colours, where Reset gives 5, 0.1 and white fading to transparent.
    auto* bare = static_cast<TrailRenderer*>(
        Object::CreateByClassID(ClassID::TrailRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(bare->GetRendererType(), kRendererTrail);
    EXPECT_EQ(bare->GetTime(), 0.0f);
    EXPECT_EQ(bare->GetMinVertexDistance(), 0.0f);
    EXPECT_EQ(bare->GetColors()[0], ColorRGBA32(0, 0, 0, 0));
    EXPECT_FALSE(bare->HasMoved());
    EXPECT_EQ(bare->GetStartWidth(), 1.0f);
    DestroySingleObject(bare);

    TrailRenderer& trail = MakeTrail("T");
    trail.SetWidth(2.0f, 3.0f);
    trail.SetAutodestruct(true);
    trail.Reset();
    EXPECT_EQ(trail.GetTime(), 5.0f);
    EXPECT_EQ(trail.GetMinVertexDistance(), 0.1f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(trail.GetColors()[i], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(trail.GetColors()[4], ColorRGBA32(255, 255, 255, 0));
    // Reset marks the trail as moved, so its next update drops a first point even if the object
    // stays where it is.
    EXPECT_TRUE(trail.HasMoved());
    EXPECT_EQ(trail.GetStartWidth(), 2.0f) << "Reset keeps the widths";
    EXPECT_TRUE(trail.GetAutodestruct()) << "and autodestruction";
    EXPECT_TRUE(trail.GetPoints().empty());
}

TEST_F(TrailRendererTest, ANewPointOnlyWhenFarEnoughFromTheNewest)
{
    TrailRenderer& trail = MakeTrail("T");
    // A long lifetime keeps aging out of this test, whose last frame is at 0.3 s.
    trail.SetTime(100.0f);
    trail.SetMinVertexDistance(0.1f);
    // 0.04 a frame: 0.12 from the newest point is more than 0.1, 0.08 is not.
    const size_t expected[10] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4};
    // Distance is measured from the last dropped point and not from the previous frame, so points
    // land in frames 0, 3, 6 and 9, at x = 0, 0.12, 0.24 and 0.36.
    for (int frame = 0; frame < 10; ++frame)
    {
        Frame(trail, frame * 0.02, Vector3f(0.04f * float(frame), 0, 0));
        EXPECT_EQ(trail.GetPoints().size(), expected[frame]) << frame;
        EXPECT_FALSE(trail.HasMoved());
        EXPECT_TRUE(trail.IsPendingSceneUpdate()) << "the trail queues itself again";
    }
    EXPECT_NEAR(trail.GetPoints().front().x, 0.36f, 1e-6f);
    EXPECT_FLOAT_EQ(trail.GetPointTimes().front(), 9 * 0.02f);
    EXPECT_EQ(trail.GetPoints().back(), Vector3f(0, 0, 0));
    EXPECT_TRUE(trail.HasTrailed());
    // The trail bounds grow by the newest point and half the larger width.
    EXPECT_NEAR(trail.GetTrailBounds().GetMax().x, 0.36f + 0.5f, 1e-6f);
    EXPECT_EQ(trail.GetTrailBounds().GetMin(), Vector3f(-0.5f, -0.5f, -0.5f));
    AABB world;
    trail.GetWorldAABB(world);
    // The box runs from -0.5 to 0.86 in x, so its centre is (-0.5 + 0.86) / 2 = 0.18.
    EXPECT_NEAR(world.GetCenter().x, 0.18f, 1e-6f);

    // Frames without a move add nothing, however far the last move was.
    Frame(trail, 0.3, Vector3f(0.36f, 0, 0));
    EXPECT_EQ(trail.GetPoints().size(), 4u);
}

TEST_F(TrailRendererTest, PointsAgeOutAfterTheirTime)
{
    UseCameraAtOrigin();
    TrailRenderer& trail = MakeTrail("T");
    Frame(trail, 0.0, Vector3f(0, 0, 5));
    Frame(trail, 1.0, Vector3f(1, 0, 5));
    ASSERT_EQ(trail.GetPoints().size(), 2u);
    // A point goes only when the time is past its drop time plus 5 s. The first, dropped at 0,
    // survives 5.0 and goes at 5.01; the second, dropped at 1, goes at 6.01.
    Frame(trail, 5.0, Vector3f(1, 0, 5));
    EXPECT_EQ(trail.GetPoints().size(), 2u) << "5 s after dropping: still there";
    trail.Render(0, StripBindings());
    EXPECT_EQ(stripDevice.dynamic.draws, 1);
    Frame(trail, 5.01, Vector3f(1, 0, 5));
    EXPECT_EQ(trail.GetPoints().size(), 1u);
    trail.Render(0, StripBindings());
    EXPECT_EQ(stripDevice.dynamic.draws, 1) << "fewer than two points are not drawn";
    Frame(trail, 6.01, Vector3f(1, 0, 5));
    EXPECT_TRUE(trail.GetPoints().empty());

    // A lifetime of 0 keeps a point for the frame it was dropped in; a negative one never lets two gather.
    for (float lifetime : {0.0f, -1.0f})
    {
        // Aging runs before dropping within an update. The old point is therefore gone when the
        // new one arrives, and the new one is not tested until the next frame, even with a
        // lifetime of -1. The count stays at 1 and the trail never counts as having trailed.
        SCOPED_TRACE(lifetime);
        TrailRenderer& brief = MakeTrail("Brief");
        brief.SetTime(lifetime);
        for (int frame = 0; frame < 4; ++frame)
        {
            Frame(brief, 10.0 + frame, Vector3f(float(frame), 0, 0));
            EXPECT_EQ(brief.GetPoints().size(), 1u);
        }
        EXPECT_FALSE(brief.HasTrailed());
    }
}

TEST_F(TrailRendererTest, AutodestructionOnlyAfterHavingTrailed)
{
    auto* calls = static_cast<DelayedCallManager*>(CreateManagerFromCode(ClassID::DelayedCallManager));
    ASSERT_NE(calls, nullptr);
    // The trail's delayed destruction needs a manager to queue in, so the test installs its own
    // and removes it at the end.
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);

    // Never moved far enough for a second point: never destroyed.
    TrailRenderer& still = MakeTrail("Still");
    still.SetAutodestruct(true);
    // The one point dropped at 0 s ages out in the 6 s frame. Nothing replaces it, because the
    // object has not moved since.
    for (int frame = 0; frame < 10; ++frame)
        Frame(still, frame * 1.0, Vector3f(0, 0, 0));
    EXPECT_TRUE(still.GetPoints().empty());
    EXPECT_EQ(calls->GetEntryCount(), 0);

    TrailRenderer& trail = MakeTrail("Mover");
    const int id = trail.GetGameObject().GetInstanceID();
    trail.SetAutodestruct(true);
    Frame(trail, 20.0, Vector3f(0, 0, 0));
    Frame(trail, 21.0, Vector3f(1, 0, 0));
    EXPECT_TRUE(trail.HasTrailed());
    // The points were dropped at 20 and 21 s and last until 25 and 26 s. Both are alive at 24.5;
    // at 25.5 only the second is.
    Frame(trail, 24.5, Vector3f(1, 0, 0));
    EXPECT_EQ(calls->GetEntryCount(), 0) << "two points still";
    // The update in which the trail falls to one point hands the object over.
    Frame(trail, 25.5, Vector3f(1, 0, 0));
    ASSERT_EQ(trail.GetPoints().size(), 1u);
    EXPECT_EQ(calls->GetEntryCount(), 1);
    // Reaching one point only queued the destruction; running the queue carries it out. The object
    // is looked up by ID because its pointer is no longer usable.
    calls->Update(0x7FFFFFFF);
    EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
    // The context lets go of the manager before it is destroyed, so no later lookup returns a dead
    // pointer.
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
    DestroySingleObject(calls);
}

TEST_F(TrailRendererTest, RenderPinsTheHeadAndRebuildsTheBounds)
{
    UseCameraAtOrigin();
    TrailRenderer& trail = MakeTrail("T");
    trail.SetWidth(1.0f, 0.0f);
    Frame(trail, 0.0, Vector3f(0, 0, 5));
    Frame(trail, 0.1, Vector3f(1, 0, 5));
    Frame(trail, 0.2, Vector3f(2, 0, 5));
    ASSERT_EQ(trail.GetPoints().size(), 3u);
    // Moved since the last update, not yet dropped: the head follows the object.
    trail.GetGameObject().GetTransform().SetPosition(Vector3f(2.05f, 0, 5));
    // No Frame call came in between, so there are still three stored points. Render replaces the
    // newest one with the object's position in its own copy only.
    trail.Render(0, StripBindings());

    const std::vector<LineStripVertex>& v = stripDevice.dynamic.vertices;
    // Each of the three points gives two vertices, one on either side of the line.
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(stripDevice.dynamic.mask, 0x0Du);
    EXPECT_EQ(stripDevice.dynamic.mode, int(kPrimitiveTriangleStrip));
    // Newest first: the start width and colour 0 sit at the object.
    ExpectPosition(v[0], 2.05f, 0.5f, -5);
    ExpectPosition(v[1], 2.05f, -0.5f, -5);
    // The end width is 0, so the tail's vertices lie on the line itself. The z of -5 is the
    // world's 5 seen in camera space.
    ExpectPosition(v[4], 0, 0, -5);
    EXPECT_EQ(v[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(ColorRGBA32::FromPacked(v[4].color), ColorRGBA32(255, 255, 255, 0));
    EXPECT_EQ(ColorRGBA32::FromPacked(v[2].color), LerpColorTable(trail.GetColors(), 131071));

    // The drawn box, widened by half the larger width.
    EXPECT_NEAR(trail.GetTrailBounds().GetMax().x, 2.55f, 1e-6f);
    // Half the larger width, 0.5, is applied on each axis: 2.05 + 0.5 = 2.55 in x and 5 - 0.5 =
    // 4.5 in z. The tail gets the same margin despite its width of 0.
    EXPECT_EQ(trail.GetTrailBounds().GetMin(), Vector3f(-0.5f, -0.5f, 4.5f));

    // A refused chunk leaves the bounds alone.
    stripDevice.dynamic.refuse = true;
    // A successful draw here would stretch the box to x = 9.5, so an unchanged 2.55 shows that
    // Render left before storing its box.
    trail.GetGameObject().GetTransform().SetPosition(Vector3f(9, 0, 5));
    trail.Render(0, StripBindings());
    EXPECT_NEAR(trail.GetTrailBounds().GetMax().x, 2.55f, 1e-6f);
}

TEST_F(TrailRendererTest, StoredForm)
{
    TrailRenderer& source = MakeTrail("S");
    // The stored values differ from those the receiving trail starts with, so a field that was not
    // read would show up below.
    source.SetTime(2.5f);
    source.SetWidth(0.5f, 0.25f);
    source.SetMinVertexDistance(0.3f);
    source.SetColor(3, ColorRGBA32(9, 8, 7, 6));
    source.SetAutodestruct(false);
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(source, bytes, kTransferNone));

    // A trail that has trailed loses the flag when it reads data without autodestruction.
    TrailRenderer& back = MakeTrail("B");
    back.SetAutodestruct(true);
    Frame(back, 0.0, Vector3f(0, 0, 0));
    Frame(back, 0.1, Vector3f(1, 0, 0));
    ASSERT_TRUE(back.HasTrailed());
    ASSERT_TRUE(ReadObjectFromByteArray(back, bytes, kTransferNone));
    EXPECT_FALSE(back.HasTrailed());
    EXPECT_EQ(back.GetTime(), 2.5f);
    EXPECT_EQ(back.GetStartWidth(), 0.5f);
    EXPECT_EQ(back.GetEndWidth(), 0.25f);
    EXPECT_EQ(back.GetMinVertexDistance(), 0.3f);
    EXPECT_EQ(back.GetColors()[3], ColorRGBA32(9, 8, 7, 6));
    EXPECT_FALSE(back.GetAutodestruct());
    EXPECT_EQ(back.GetPoints().size(), 2u) << "points are not stored";

    TypeTreeNode root;
    GenerateTypeTree(source, root, kTransferNone);
    EXPECT_EQ(std::string(root.m_Type.c_str()), "TrailRenderer");
    struct Node
    {
        const char* path;
        const char* type;
        uint32_t flags;
    };
    // The fields sent with the manager-settings flag expect 0x800, and those inside m_Colors
    // expect it too although they are sent without a flag of their own. The last two fields carry
    // none.
    const Node nodes[] = {
        {"m_Time", "float", 0x800},
        {"m_StartWidth", "float", 0x800},
        {"m_EndWidth", "float", 0x800},
        {"m_Colors", "Gradient", 0x800},
        {"m_Colors.m_Color[0]", "ColorRGBA", 0x800},
        {"m_Colors.m_Color[4].rgba", "unsigned int", 0x801},
        {"m_MinVertexDistance", "float", 0},
        {"m_Autodestruct", "bool", 0},
    };
    for (const Node& n : nodes)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, n.path);
        ASSERT_NE(node, nullptr) << n.path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), n.type) << n.path;
        // The child-alignment bits are masked off before the comparison, so the expected flags are
        // listed without them.
        EXPECT_EQ(node->m_MetaFlag & ~uint32_t(kMetaAnyChildAligned), n.flags) << n.path;
    }
}
} // namespace
