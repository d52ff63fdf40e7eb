// The rect transform: rectangles from anchors, pivot and size, the local position it drives, setter
// tolerance and non-finite values, children updated deepest first, re-parenting that keeps the screen
// place, sizing from a sprite, removal, the stored form; and the screen-point tests and pixel snapping of
// RectTransformUtility.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace
{
using UI::RectTransform;

// EXPECT_FLOAT_EQ allows four units in the last place, which absorbs the rounding of products such
// as pivot times size. A failure is reported at these lines and not at the caller, so the
// table-driven tests add a trace with the case name.
void ExpectRect(const Rectf& rect, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(rect.x, x);
    EXPECT_FLOAT_EQ(rect.y, y);
    EXPECT_FLOAT_EQ(rect.width, w);
    EXPECT_FLOAT_EQ(rect.height, h);
}

// The world corners of a rect transform's rectangle.
std::vector<Vector3f> WorldCorners(RectTransform& rect)
{
    // The rectangle is in local space with the pivot as origin, so its corners must go through the
    // full transform to be comparable between parents. Two opposite corners in a fixed order,
    // lower left then upper right, are enough to show a shift or a turn.
    const Rectf r = rect.GetRect();
    return {rect.TransformPoint(Vector3f(r.x, r.y, 0)),
            rect.TransformPoint(Vector3f(r.x + r.width, r.y + r.height, 0))};
}

// Adds nothing to the fixture. It gives these tests their own suite name while MakeRect and the
// message log come from UITest, whose SetUp empties the log before each test.
class RectTransformTest : public uitest::UITest
{
};
} // namespace

TEST_F(RectTransformTest, DefaultsUnderNoParentAreACentredHundredSquare)
{
    RectTransform& rect = uitest::UITest::MakeRect("Alone");
    EXPECT_EQ(rect.GetClassID(), 224);
    EXPECT_EQ(Object::GetBaseClassID(224), ClassID::Transform);
    EXPECT_TRUE(rect.GetWantsChangeMessage());
    // The origin is the pivot: with size 100 and pivot 0.5 the lower edge lies at -0.5 * 100 =
    // -50.
    ExpectRect(rect.GetRect(), -50, -50, 100, 100);
    EXPECT_EQ(rect.GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(UI::IsRectTransform(&rect), &rect);
    // Index 0 is the place of the transform among a game object's components, and the rect
    // transform takes it.
    EXPECT_EQ(UI::IsRectTransform(rect.GetGameObject().GetComponentPtrAtIndex(0)), &rect);
    // An empty message mask would normally mean that nobody listens; the rect transform must still
    // ask for changes, since its anchored position follows them.
    rect.OnSupportedMessagesChanged(0);
    EXPECT_TRUE(rect.GetWantsChangeMessage()) << "a rect transform always wants its change messages";
}

// The five values given to the setters, followed by the local position and local rectangle they
// must produce under an 800 x 600 parent.
struct PlacementCase
{
    const char* name;
    Vector2f anchorMin, anchorMax, anchored, sizeDelta, pivot;
    Vector3f local;
    Rectf rect;
};

TEST_F(RectTransformTest, RectAndLocalPositionFollowTheParentsRect)
{
    // Size is the anchor span times the parent's size plus the size delta: the band gets 1 * 800 +
    // 0 = 800 by 0 * 600 + 10 = 10. Position is the point between the anchors chosen by the pivot,
    // plus the anchored position: the lower-left case starts at (-400, -300) and adds (10, 10),
    // giving (-390, -290).
    const PlacementCase cases[] = {
        {"stretched with a margin",
         {0, 0},
         {1, 1},
         {0, 0},
         {-20, -20},
         {0.5f, 0.5f},
         {0, 0, 0},
         {-390, -290, 780, 580}},
        {"lower-left corner", {0, 0}, {0, 0}, {10, 10}, {50, 20}, {0, 0}, {-390, -290, 0}, {0, 0, 50, 20}},
        {"upper-right pivot", {1, 1}, {1, 1}, {0, 0}, {40, 30}, {1, 1}, {400, 300, 0}, {-40, -30, 40, 30}},
        {"horizontal band", {0, 0.5f}, {1, 0.5f}, {0, 5}, {0, 10}, {0.5f, 0}, {0, 5, 0}, {-400, 0, 800, 10}},
    };
    RectTransform& parent = MakeRect("Parent");
    parent.SetSizeDelta(Vector2f(800, 600));
    ExpectRect(parent.GetRect(), -400, -300, 800, 600);
    for (const PlacementCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The children pile up under one parent. That is harmless because a child is placed from
        // its parent's rectangle alone, never from its siblings.
        RectTransform& child = MakeRect(c.name, &parent);
        child.SetAnchorMin(c.anchorMin);
        child.SetAnchorMax(c.anchorMax);
        child.SetAnchoredPosition(c.anchored);
        child.SetSizeDelta(c.sizeDelta);
        // The pivot shifts the rectangle around the origin. For the upper-right case it moves from
        // (-20, -15) to (-40, -30), while the local position stays at the parent's corner because
        // both anchors coincide.
        child.SetPivot(c.pivot);
        EXPECT_EQ(child.GetLocalPosition(), c.local);
        ExpectRect(child.GetRect(), c.rect.x, c.rect.y, c.rect.width, c.rect.height);
    }
}

TEST_F(RectTransformTest, SettersIgnoreValuesWithinToleranceAndRefuseNonFiniteOnes)
{
    RectTransform& rect = MakeRect("Panel");
    // Drops whatever creation recorded, so that the checks below count only messages caused by the
    // setters.
    uitest::Messages().clear();
    // The y value is off by 0.00002, which counts as equal, and the old 0.5 must remain exactly;
    // storing the new value would let many tiny steps add up to a drift.
    rect.SetAnchorMin(Vector2f(0.5f, 0.50002f));
    EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0.5f, 0.5f));
    // At magnitude 100 the relative tolerance is 1e-6 * 100 = 0.0001, so a step of 0.00005 is
    // dropped.
    rect.SetSizeDelta(Vector2f(100.00005f, 100));
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(100, 100));
    EXPECT_TRUE(uitest::Messages().empty());
    // Relative tolerance for large values: 1e-6 of the magnitude.
    EXPECT_TRUE(RectTransform::ApproximatelyEqual(1e6f, 1e6f + 0.5f));
    // At one million the tolerance is about 1.0: a difference of 0.5 passes above, one of 2.0 does
    // not.
    EXPECT_FALSE(RectTransform::ApproximatelyEqual(1e6f, 1e6f + 2.0f));
    // Near zero a purely relative tolerance would vanish, so small values need an absolute one. It
    // lies between the 0.00002 accepted above and the 0.0001 rejected here.
    EXPECT_FALSE(RectTransform::ApproximatelyEqual(0.0f, 1e-4f));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One bad component is enough to refuse the whole vector: the finite 0 beside it must not be
    // stored either, which is why both components are compared with the defaults below.
    rect.SetAnchorMin(Vector2f(nan, 0));
    rect.SetAnchorMax(Vector2f(0, inf));
    rect.SetAnchoredPosition(Vector2f(-inf, 0));
    rect.SetSizeDelta(Vector2f(nan, nan));
    rect.SetPivot(Vector2f(0, nan));
    EXPECT_EQ(rect.GetAnchorMin(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect.GetAnchorMax(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(rect.GetAnchoredPosition(), Vector2f(0, 0));
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(100, 100));
    EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f));
    ExpectRect(rect.GetRect(), -50, -50, 100, 100);
    EXPECT_TRUE(uitest::Messages().empty());

    // A step of 0.001 exceeds the 0.0001 allowed at this size, so it is stored and announced
    // exactly once.
    rect.SetSizeDelta(Vector2f(100, 100.001f));
    EXPECT_EQ(uitest::Messages(), std::vector<std::string>{"dimensions Panel"});
}

TEST_F(RectTransformTest, AParentsSizeChangeReachesGrandchildrenFirst)
{
    RectTransform& root = MakeRect("Root");
    RectTransform& a = MakeRect("A", &root);
    RectTransform& a1 = MakeRect("A1", &a);
    RectTransform& b = MakeRect("B", &root);
    RectTransform& fixed = MakeRect("Fixed", &root);
    // Full stretch with a zero size delta makes these three copy their parent's size, so a change
    // of Root must travel down to A1 through A.
    for (RectTransform* stretched : {&a, &a1, &b})
    {
        stretched->SetAnchorMin(Vector2f(0, 0));
        stretched->SetAnchorMax(Vector2f(1, 1));
        stretched->SetSizeDelta(Vector2f(0, 0));
    }
    // Root's default 100 x 100 has already arrived two levels down, which makes the later change
    // to 200 x 40 a real one for every stretched rect.
    ExpectRect(a1.GetRect(), -50, -50, 100, 100);
    uitest::Messages().clear();
    // The expected order is children before parents and siblings in their order: A1, A, B, then
    // Root. Comparing the whole list also proves that each of them is told only once.
    root.SetSizeDelta(Vector2f(200, 40));
    // Fixed keeps its size under the centred anchors: no message for it.
    EXPECT_EQ(uitest::Messages(),
              (std::vector<std::string>{"dimensions A1", "dimensions A", "dimensions B", "dimensions Root"}));
    ExpectRect(a1.GetRect(), -100, -20, 200, 40);
    ExpectRect(fixed.GetRect(), -50, -50, 100, 100);
}

TEST_F(RectTransformTest, MovingTheLocalPositionMovesTheAnchoredPosition)
{
    RectTransform& parent = MakeRect("Parent");
    RectTransform& child = MakeRect("Child", &parent);
    // With centred anchors and a centred parent pivot the anchor point is (0, 0), so the anchored
    // position equals the local x and y. The z of 7 has no anchored counterpart and must survive
    // the round trip.
    child.SetLocalPosition(Vector3f(12, -3, 7));
    EXPECT_EQ(child.GetAnchoredPosition(), Vector2f(12, -3));
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(12, -3, 7));
    // A parent's move leaves the child's anchored position alone.
    parent.SetLocalPosition(Vector3f(100, 0, 0));
    EXPECT_EQ(child.GetAnchoredPosition(), Vector2f(12, -3));
    // The same coupling holds for a rect without a parent.
    EXPECT_EQ(parent.GetAnchoredPosition(), Vector2f(100, 0));
}

TEST_F(RectTransformTest, ReparentingWithKeptWorldPositionKeepsSizeAndScreenPlace)
{
    RectTransform& canvas = MakeRect("Canvas");
    canvas.SetSizeDelta(Vector2f(800, 600));
    RectTransform& left = MakeRect("Left", &canvas);
    // Left covers half of the canvas: 0.5 * 800 = 400 by 600, centred on (-200, 0).
    left.SetAnchorMin(Vector2f(0, 0));
    left.SetAnchorMax(Vector2f(0.5f, 1));
    left.SetSizeDelta(Vector2f(0, 0));
    RectTransform& right = MakeRect("Right", &canvas);
    // Right is 0.5 * 800 - 40 = 360 by 0.5 * 600 = 300. Its rotation of 0.5 radians forces the
    // re-parenting to correct the orientation as well as the position.
    right.SetAnchorMin(Vector2f(0.5f, 0.25f));
    right.SetAnchorMax(Vector2f(1, 0.75f));
    right.SetSizeDelta(Vector2f(-40, 0));
    right.SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 0.5f)));
    RectTransform& element = MakeRect("Element", &left);
    // Under Left the element measures 400 - 10 = 390 by 0.5 * 600 - 10 = 290. The same anchors and
    // size delta under Right would give 350 by 140, so the layout values cannot simply be carried
    // over.
    element.SetAnchorMin(Vector2f(0, 0));
    element.SetAnchorMax(Vector2f(1, 0.5f));
    element.SetSizeDelta(Vector2f(-10, -10));
    element.SetAnchoredPosition(Vector2f(3, 4));

    // Corners and size are copied before the move, because the rect recomputes both once its
    // parent changes.
    const std::vector<Vector3f> before = WorldCorners(element);
    const Rectf size = element.GetRect();
    ASSERT_TRUE(element.SetParent(&right, Transform::kWorldPositionStays));
    EXPECT_EQ(element.GetParent(), &right);
    // The tolerance allows for the rounding gathered by going through a rotation and its inverse.
    EXPECT_NEAR(element.GetRect().width, size.width, 1e-3f);
    EXPECT_NEAR(element.GetRect().height, size.height, 1e-3f);
    const std::vector<Vector3f> after = WorldCorners(element);
    // Equal corners in world space mean that position and rotation were both preserved, as the
    // size has been checked already.
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_NEAR(after[i].x, before[i].x, 1e-3f) << i;
        EXPECT_NEAR(after[i].y, before[i].y, 1e-3f) << i;
    }
    // Under itself or a descendant: refused, nothing changed.
    EXPECT_FALSE(right.SetParent(&element, Transform::kWorldPositionStays));
    // The element is now a child of Right, so either request would close a cycle in the hierarchy.
    EXPECT_FALSE(element.SetParent(&element, Transform::kWorldPositionStays));
    EXPECT_EQ(element.GetParent(), &right);
}

TEST_F(RectTransformTest, RemovingTheComponentTellsTheSubtree)
{
    RectTransform& panel = MakeRect("Panel");
    MakeRect("Child", &panel);
    uitest::Messages().clear();
    // Calling Deactivate with this reason stands for taking the single component off its game
    // object. The rect reports itself first and then its child, the reverse of the order used for
    // dimension changes.
    panel.Deactivate(kWillDestroySingleComponentDeactivate);
    EXPECT_EQ(uitest::Messages(), (std::vector<std::string>{"removed Panel", "removed Child"}));
    uitest::Messages().clear();
    // An ordinary deactivation leaves the component in place, so nobody may be told of a removal.
    panel.Deactivate(kNormalDeactivate);
    EXPECT_TRUE(uitest::Messages().empty());
}

// When sprite is false the next three numbers are not used. The two vectors are the expected
// results.
struct SpriteSizeCase
{
    const char* name;
    bool sprite;
    float width, height, pixelsToUnits;
    Vector2f sizeDelta, pivot;
};

TEST_F(RectTransformTest, DefaultsOnCreateTakeTheSpritesSize)
{
    // Size is pixels divided by pixels per unit: 200 / 100 = 2 and 100 / 100 = 1. Without a
    // sprite, or with a divisor of 0, the size falls back to 1 x 1. A width of 0 is a legal
    // result, 0 / 10 = 0, but the centred pivot must remain because nothing can be divided by that
    // width.
    const SpriteSizeCase cases[] = {
        {"sprite of 200 x 100 at 100 pixels per unit", true, 200, 100, 100, {2, 1}, {0.5f, 0.5f}},
        {"no sprite", false, 0, 0, 0, {1, 1}, {0.5f, 0.5f}},
        {"pixels-to-units 0", true, 200, 100, 0, {1, 1}, {0.5f, 0.5f}},
        {"zero width keeps the pivot", true, 0, 50, 10, {0, 5}, {0.5f, 0.5f}},
    };
    for (const SpriteSizeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // MakeRect adds only a rect transform, so the object is built here with a renderer as
        // well. The null ends the list of class names.
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(c.name, false, 0, "RectTransform", "SpriteRenderer", nullptr);
        auto* renderer =
            static_cast<SpriteRenderer*>(gameObject->FindComponentExactClass(ClassID::SpriteRenderer));
        if (c.sprite)
        {
            auto* sprite = static_cast<Sprite*>(
                Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
            Rectf rect;
            rect.width = c.width;
            rect.height = c.height;
            sprite->SetRect(rect);
            sprite->SetPixelsToUnits(c.pixelsToUnits);
            renderer->SetSprite(PPtr<Sprite>(sprite));
        }
        auto* rect = static_cast<RectTransform*>(gameObject->FindComponentExactClass(ClassID::RectTransform));
        // The size is read from the renderer at the time of this call, so the sprite has to be
        // assigned first.
        rect->ApplyDefaultsOnCreate();
        EXPECT_EQ(rect->GetSizeDelta(), c.sizeDelta);
        EXPECT_EQ(rect->GetPivot(), c.pivot);
    }
}

TEST_F(RectTransformTest, StoredFormIsTheTransformsThenTenFloatsAndRepairsNonFiniteFields)
{
    RectTransform& rect = MakeRect("Stored");
    // All ten numbers differ, so two swapped fields in the stored form cannot go unnoticed.
    rect.SetAnchorMin(Vector2f(0.1f, 0.2f));
    rect.SetAnchorMax(Vector2f(0.3f, 0.4f));
    rect.SetAnchoredPosition(Vector2f(5, 6));
    rect.SetSizeDelta(Vector2f(7, 8));
    rect.SetPivot(Vector2f(0.9f, 1.0f));
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(rect);
    // A plain transform measures the length of the inherited part, which keeps this test
    // independent of the transform's own layout.
    auto* plain = static_cast<Transform*>(
        Object::CreateByClassID(ClassID::Transform, 0, kMemBaseObject, kCreateObjectDefault));
    const std::vector<uint8_t> transformBytes = objectmodeltest::WriteStoredForm(*plain);
    // The fatal form guards the copy below, which reads ten floats of 4 bytes right after the
    // inherited part.
    ASSERT_EQ(bytes.size(), transformBytes.size() + 40);
    float tail[10];
    std::memcpy(tail, bytes.data() + transformBytes.size(), sizeof(tail));
    const float expected[10] = {0.1f, 0.2f, 0.3f, 0.4f, 5, 6, 7, 8, 0.9f, 1.0f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(tail[i], expected[i]) << i;

    auto* copy = static_cast<RectTransform*>(
        Object::CreateByClassID(ClassID::RectTransform, 0, kMemBaseObject, kCreateObjectDefault));
    // The returned count must equal the whole buffer: a reader that skipped or repeated a field
    // would stop elsewhere.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*copy, bytes), bytes.size());
    EXPECT_EQ(copy->GetAnchoredPosition(), Vector2f(5, 6));
    EXPECT_EQ(copy->GetPivot(), Vector2f(0.9f, 1.0f));

    // Non-finite stored values are outside input: the consistency check puts the defaults back.
    std::vector<uint8_t> broken = bytes;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The offsets are float indices times 4: index 0 is anchor min x, index 5 is anchored y at 20,
    // and index 7 is size delta y at 28.
    std::memcpy(broken.data() + transformBytes.size(), &nan, 4);      // anchor min x
    std::memcpy(broken.data() + transformBytes.size() + 20, &inf, 4); // anchored y
    std::memcpy(broken.data() + transformBytes.size() + 28, &nan, 4); // size delta y
    // Reading still consumes every byte; the repair is a separate step done by CheckConsistency.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*copy, broken), broken.size());
    copy->CheckConsistency();
    // Repair works on whole vectors: only x was NaN, yet y also returns from 0.2 to 0.5. Fields
    // with finite values, such as anchor max, keep what was stored.
    EXPECT_EQ(copy->GetAnchorMin(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(copy->GetAnchorMax(), Vector2f(0.3f, 0.4f));
    EXPECT_EQ(copy->GetAnchoredPosition(), Vector2f(0, 0));
    EXPECT_EQ(copy->GetSizeDelta(), Vector2f(100, 100));
    EXPECT_EQ(copy->GetPivot(), Vector2f(0.9f, 1.0f));
    // Both objects were created without a game object that would take them along, so the test
    // destroys them itself.
    DestroySingleObject(copy);
    DestroySingleObject(plain);

    // Data stored under the former field name reads into the anchored position.
    FieldNameConversionTable* table = GetFieldNameConversionTable();
    // The fixture creates this table before the classes are registered, and the rect transform
    // enters its former field name during that registration.
    ASSERT_NE(table, nullptr);
    const FieldNameConversionTable::FormerNames* former = table->Find("RectTransform", "m_AnchoredPosition");
    ASSERT_NE(former, nullptr);
    ASSERT_EQ(former->size(), 1u);
    EXPECT_EQ(std::string(*former->begin()), "m_Position");
}

TEST_F(RectTransformTest, ResetRestoresTheDefaults)
{
    RectTransform& rect = MakeRect("Reset");
    rect.SetSizeDelta(Vector2f(1, 2));
    rect.SetPivot(Vector2f(0, 0));
    rect.Reset();
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(100, 100));
    EXPECT_EQ(rect.GetPivot(), Vector2f(0.5f, 0.5f));
    // With size (1, 2) and pivot (0, 0) the rectangle was (0, 0, 1, 2), so this shows that Reset
    // recomputes it and does not merely restore the fields.
    ExpectRect(rect.GetRect(), -50, -50, 100, 100);
}

TEST_F(RectTransformTest, AHugePivotStaysDefined)
{
    RectTransform& rect = MakeRect("Huge");
    // 1e30 is finite and therefore accepted. Multiplied by the size of 100 it gives 1e32, still
    // below the float maximum of about 3.4e38.
    rect.SetPivot(Vector2f(1e30f, 1e30f));
    EXPECT_EQ(rect.GetPivot(), Vector2f(1e30f, 1e30f));
    // A NaN here would spread to every child's placement.
    EXPECT_FALSE(std::isnan(rect.GetLocalPosition().x));
}

// Screen points
// ---------------------------------------------------------------------------------------------------------

struct PointCase
{
    // Without a camera the point is compared directly with world x and y; with one it is in window
    // pixels.
    Vector2f point;
    bool inside;
};

TEST_F(RectTransformTest, ScreenPointWithoutCameraUsesTheWorldCornersAndCountsEdgesInside)
{
    RectTransform& rect = MakeRect("Button");
    rect.SetSizeDelta(Vector2f(40, 20));
    rect.SetLocalPosition(Vector3f(100, 50, 0));
    // World corners (80, 40) and (120, 60).
    const PointCase cases[] = {
        {{100, 50}, true},      {{80, 40}, true},  {{120, 60}, true},
        {{80, 50}, true},       {{100, 60}, true}, {{79.99f, 50}, false},
        {{100, 60.01f}, false}, {{0, 0}, false},   {{121, 61}, false},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(UI::RectTransformUtility::RectangleContainsScreenPoint(c.point, &rect, nullptr), c.inside)
            << c.point.x << ", " << c.point.y;
    // A null rect sets no limit, so even a point far away counts as inside.
    EXPECT_TRUE(UI::RectTransformUtility::RectangleContainsScreenPoint(Vector2f(-1e9f, 0), nullptr, nullptr));
    // Rotated by 45 degrees: the square's corners now lie on the axes.
    rect.SetSizeDelta(Vector2f(20, 20));
    // Half the diagonal is 10 * 1.414 = 14.14. (100, 63) is 13 above the centre and inside, though
    // the unrotated square ends at 60. (109, 59) is off by 9 + 9 = 18 and outside, though both the
    // unrotated square and the bounding box contain it.
    rect.SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 3.14159265f / 4)));
    EXPECT_TRUE(UI::RectTransformUtility::RectangleContainsScreenPoint(Vector2f(100, 63), &rect, nullptr));
    EXPECT_FALSE(UI::RectTransformUtility::RectangleContainsScreenPoint(Vector2f(109, 59), &rect, nullptr));
}

TEST_F(RectTransformTest, ScreenPointWithCameraTestsItsRayAgainstTheTwoTriangles)
{
    manager->SetWindowRect(Rectf{0, 0, 640, 480});
    Camera& camera = MakeCamera("Eye");
    // The camera looks along positive z, so the quad at z 0 is 10 units in front of it.
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0, 0, -10));
    camera.SetFov(60);
    RectTransform& rect = MakeRect("Quad");
    rect.SetSizeDelta(Vector2f(4, 4));
    // 640 x 480: at distance 10, 240 pixels span 10 tan 30 units.
    const float pixels = 240.0f / (10.0f * std::tan(3.14159265f / 6));
    // One unit covers 240 / 5.77 = 41.6 pixels and the quad reaches 2 units from the centre. An
    // offset of 1.5 units is therefore inside and one of 3 units outside.
    const PointCase cases[] = {
        {{320, 240}, true},
        {{320 - 1.5f * pixels, 240 + 1.5f * pixels}, true}, // upper left: the first triangle
        {{320 + 1.5f * pixels, 240 - 1.5f * pixels}, true}, // lower right: the second
        {{320 + 3 * pixels, 240}, false},
        {{0, 0}, false},
    };
    for (const PointCase& c : cases)
        EXPECT_EQ(UI::RectTransformUtility::RectangleContainsScreenPoint(c.point, &rect, &camera), c.inside)
            << c.point.x << ", " << c.point.y;
}

// Pixel snapping
// ---------------------------------------------------------------------------------------------------------

TEST_F(RectTransformTest, PointsAndRectsSnapAroundTheCanvasRectsLowerLeftCorner)
{
    RectTransform& canvas = MakeRect("Canvas");
    canvas.SetSizeDelta(Vector2f(512, 384));
    ExpectRect(canvas.GetRect(), -256, -192, 512, 384);
    RectTransform& element = MakeRect("Element", &canvas);
    // Snapping counts from the canvas corner at (-256, -192). For x, (10.3 + 256) * 2 = 532.6
    // rounds to 533, and 533 / 2 - 256 = 10.5. For y, (7.6 + 192) * 2 = 399.2 rounds to 399, which
    // gives 7.5.
    const Vector2f snapped =
        UI::RectTransformUtility::PixelAdjustPointInCanvas(Vector2f(10.3f, 7.6f), &element, &canvas, 2.0f);
    EXPECT_FLOAT_EQ(snapped.x, 10.5f);
    EXPECT_FLOAT_EQ(snapped.y, 7.5f);
    // Unchanged for k 0, without an element or without a canvas.
    EXPECT_EQ(
        UI::RectTransformUtility::PixelAdjustPointInCanvas(Vector2f(10.3f, 7.6f), &element, &canvas, 0.0f),
        Vector2f(10.3f, 7.6f));
    EXPECT_EQ(
        UI::RectTransformUtility::PixelAdjustPointInCanvas(Vector2f(10.3f, 7.6f), nullptr, &canvas, 2.0f),
        Vector2f(10.3f, 7.6f));
    EXPECT_EQ(
        UI::RectTransformUtility::PixelAdjustPointInCanvas(Vector2f(10.3f, 7.6f), &element, nullptr, 2.0f),
        Vector2f(10.3f, 7.6f));

    // A rect of 10.3 x 5.2 at the origin: edges at -5.15, 5.15, -2.6, 2.6 snap to half units.
    element.SetSizeDelta(Vector2f(10.3f, 5.2f));
    // The edges are snapped one by one and the size follows from them: the left edge is (-5.15 +
    // 256) * 2 = 501.7, rounded to 502, hence -5. The right edge becomes 5, so the width is 10 and
    // not 10.3.
    const Rectf rect = UI::RectTransformUtility::PixelAdjustRectInCanvas(&element, &canvas, 2.0f);
    ExpectRect(rect, -5.0f, -2.5f, 10.0f, 5.0f);
    // Without an element there is no rectangle to return, so the result is all zero; a k of 0
    // returns the element's own rectangle unsnapped.
    ExpectRect(UI::RectTransformUtility::PixelAdjustRectInCanvas(nullptr, &canvas, 2.0f), 0, 0, 0, 0);
    ExpectRect(UI::RectTransformUtility::PixelAdjustRectInCanvas(&element, &canvas, 0.0f), -5.15f, -2.6f,
               10.3f, 5.2f);

    // A parent off the pixel grid adds its snapping error: a panel at x 0.3 at k 2 is off by 0.4 pixels.
    RectTransform& panel = MakeRect("Panel", &canvas);
    panel.SetAnchoredPosition(Vector2f(0.3f, 0));
    RectTransform& inner = MakeRect("Inner", &panel);
    const Vector3f offset = UI::RectTransformUtility::GetAncestorPixelOffset(inner, &canvas, 2.0f);
    // 0.3 * 2 = 0.6 goes up to 1, an error of 0.4 pixels or 0.2 units. Adding 0.4999 instead of
    // 0.5 sends an exact half downwards.
    EXPECT_NEAR(offset.x, (std::floor(0.6f + 0.4999f) - 0.6f) / 2.0f, 1e-6f);
    EXPECT_EQ(offset.y, 0.0f);
    EXPECT_EQ(offset.z, 0.0f);
}
