// The GUI clip stack and matrix: pushed areas cut to their parents with their offsets, the event's local
// mouse position, delta and inside flag, the balance errors, refused matrices, and on a repaint the
// device's projection and clip-texture matrix; rects and matrices that are not finite.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"

namespace
{
// Drives one GUIClipState by hand through the order it needs: Begin with an event, Push and Pop in
// pairs, then End. The event goes both ways: Push and SetMatrix rewrite its mouse position and
// delta in local terms, and End puts the absolute values back, so the tests read results from the
// event as well as from the stack's records. Errors are read from a log capture, and the repaint's
// device state from the fixture's recorded calls. gtest builds a new fixture for each test, so no
// stack carries over between tests.
class GUIClipTest : public guitest::GUIFixture
{
protected:
    InputEvent MouseAt(float x, float y, int type = 0, float dx = 0.0f, float dy = 0.0f)
    {
        InputEvent event;
        // Event types are passed as plain numbers, so that a loop such as {3, 6} or {11, 12} can
        // pick them.
        event.type = InputEvent::Type(type);
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        event.delta[0] = dx;
        event.delta[1] = dy;
        return event;
    }
    static bool FiniteRecord(const GUIClipRecord& r)
    {
        const float values[] = {r.clippedRect.x, r.clippedRect.y, r.clippedRect.width, r.clippedRect.height,
                                r.screenRect.x,  r.screenRect.y,  r.screenRect.width,  r.screenRect.height,
                                r.offset.x,      r.offset.y,      r.globalOffset.x,    r.renderOffset.y};
        for (float v : values)
            if (!std::isfinite(v))
                return false;
        return true;
    }
    GUIClipState clip;
};

TEST_F(GUIClipTest, APushedAreaUnderTheRootTakesItsScrollOffset)
{
    InputEvent event = MouseAt(15, 12);
    clip.Begin(event);
    // An assertion rather than an expectation, because the next lines index the root record.
    ASSERT_EQ(clip.GetStack().size(), 1u);
    // The root's corner and its offset cancel out, so at the root local equals absolute: 15 -
    // (-10000) - 10000 = 15.
    EXPECT_EQ(clip.GetStack()[0].clippedRect, (Rectf{-10000, -10000, 40000, 40000}));
    EXPECT_EQ(clip.GetStack()[0].offset, Vector2f(10000, 10000));
    clip.Push(event, Rectf{10, 10, 100, 50}, Vector2f(0, -20), Vector2f(0, 0), false);
    const GUIClipRecord& record = clip.GetStack().back();
    EXPECT_EQ(record.clippedRect, (Rectf{10, 10, 100, 50}));
    EXPECT_EQ(record.offset, Vector2f(0, -20));
    EXPECT_EQ(record.globalOffset, Vector2f(0, -20));
    // Local is absolute less the area's corner less its offset: x is 15 - 10 - 0 = 5, y is 12 - 10
    // + 20 = 22.
    EXPECT_EQ(event.mousePosition[0], 5.0f);
    EXPECT_EQ(event.mousePosition[1], 22.0f);
    EXPECT_TRUE(clip.IsMouseInside());
    // The visible rect is in local coordinates: scrolled by -20, the area shows local y 20 up to
    // 70.
    EXPECT_EQ(clip.GetVisibleRect(), (Rectf{0, 20, 100, 50}));
}

TEST_F(GUIClipTest, AreasAreCutToTheirParents)
{
    InputEvent event = MouseAt(3, 3);
    clip.Begin(event);
    clip.Push(event, Rectf{0, 0, 200, 100}, Vector2f(), Vector2f(), false);
    struct Case
    {
        const char* name;
        Rectf pushed;
        Rectf clipped;
        Vector2f offset;
    };
    // An area cut on its left or top keeps its local zero at the uncut corner through the offset:
    // -5 ... 15 becomes 0 ... 15 with offset -5. One past the right or bottom keeps its own corner
    // and gets a size of 0 there, not the negative 200 - 300.
    const Case cases[] = {
        {"cut on the left", Rectf{-5, 0, 20, 20}, Rectf{0, 0, 15, 20}, Vector2f(-5, 0)},
        {"cut at the top and bottom", Rectf{10, -10, 20, 200}, Rectf{10, 0, 20, 100}, Vector2f(0, -10)},
        {"right of the parent", Rectf{300, 10, 20, 20}, Rectf{300, 10, 0, 20}, Vector2f(0, 0)},
        {"below the parent", Rectf{10, 150, 20, 20}, Rectf{10, 150, 20, 0}, Vector2f(0, 0)},
        {"left of the parent", Rectf{-50, 10, 20, 20}, Rectf{0, 10, 0, 20}, Vector2f(-50, 0)},
    };
    for (const Case& c : cases)
    {
        clip.Push(event, c.pushed, Vector2f(), Vector2f(), false);
        const GUIClipRecord& record = clip.GetStack().back();
        EXPECT_EQ(record.clippedRect, c.clipped) << c.name;
        EXPECT_EQ(record.offset, c.offset) << c.name;
        EXPECT_GE(record.clippedRect.width, 0.0f) << c.name;
        // Popped each time, so that the next case is cut to the 200 x 100 parent and not to this
        // area.
        clip.Pop(event);
    }
    // The local x of a point in the area cut on the left stays absolute x + 5.
    clip.Push(event, Rectf{-5, 0, 20, 20}, Vector2f(), Vector2f(), false);
    EXPECT_EQ(event.mousePosition[0], 8.0f);
}

TEST_F(GUIClipTest, TheRightAndBottomEdgesAreOutside)
{
    struct Case
    {
        float x, y;
        bool inside;
    };
    // The area spans x from 10 up to 110 and y from 10 up to 60; its first corner belongs to it,
    // 110 and 60 do not.
    const Case cases[] = {{10, 10, true}, {109.9f, 59.9f, true}, {110, 30, false}, {50, 60, false}, {9.9f, 30, false}};
    for (const Case& c : cases)
    {
        InputEvent event = MouseAt(c.x, c.y);
        clip.Begin(event);
        clip.Push(event, Rectf{10, 10, 100, 50}, Vector2f(), Vector2f(), false);
        EXPECT_EQ(clip.IsMouseInside(), c.inside) << c.x << ", " << c.y;
    }
}

TEST_F(GUIClipTest, DeltasAreLocalExceptTheScrollWheelsAndEndPutsTheEventBack)
{
    for (int type : {3, 6})
    {
        InputEvent event = MouseAt(50, 50, type, 4, -2);
        clip.Begin(event);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(2, 2, 1));
        // Set before the Push, so the pushed rect is in scaled units: 50 / 2 = 25, less the area's
        // 10, gives the local x of 15.
        clip.SetMatrix(event, scale);
        clip.Push(event, Rectf{10, 10, 100, 100}, Vector2f(), Vector2f(), false);
        // Under a scale of 2 a movement of (4, -2) is (2, -1) locally; a wheel's amount stays.
        EXPECT_EQ(event.delta[0], type == 6 ? 4.0f : 2.0f) << type;
        EXPECT_EQ(event.delta[1], type == 6 ? -2.0f : -1.0f) << type;
        EXPECT_EQ(event.mousePosition[0], 15.0f) << type;
        clip.Pop(event);
        // End needs the balanced stack from the Pop above; it then undoes both the scale and the
        // area's offset in the event.
        clip.End(event);
        EXPECT_EQ(event.mousePosition[0], 50.0f);
        EXPECT_EQ(event.delta[0], 4.0f);
        EXPECT_EQ(event.delta[1], -2.0f);
    }
}

TEST_F(GUIClipTest, UnbalancedStacksAreReportedOnceAndTheNextBeginStartsClean)
{
    InputEvent event = MouseAt(0, 0, 7);
    clip.Begin(event);
    // Left on the stack on purpose, so that End finds one area too many.
    clip.Push(event, Rectf{0, 0, 10, 10}, Vector2f(), Vector2f(), false);
    {
        // Opened after the Push, so the single message counted below comes from End alone.
        ScopedLogCapture log;
        clip.End(event);
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_NE(log.All().find("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are "
                                 "balanced)"),
                  std::string::npos)
            << log.All();
    }
    // End has also dropped the leftover area, and only the root remains.
    EXPECT_EQ(clip.GetStack().size(), 1u);
    clip.Begin(event);
    EXPECT_EQ(clip.GetStack().size(), 1u);
    {
        ScopedLogCapture log;
        // Only the root is on the stack here, and popping it is reported as an error.
        clip.Pop(event);
        EXPECT_NE(log.All().find("Invalid GUIClip stack popping"), std::string::npos);
        // Reset removes even the root. A Push then has no parent to be cut to, so it is refused
        // and the stack stays empty, which End reports as too many pops.
        clip.Reset();
        clip.Push(event, Rectf{0, 0, 10, 10}, Vector2f(), Vector2f(), false);
        EXPECT_NE(log.All().find("GUIClip pushing empty stack not allowed."), std::string::npos);
        EXPECT_TRUE(clip.GetStack().empty());
        clip.End(event);
        EXPECT_NE(log.All().find("GUI Error: You are popping more GUIClips than you are pushing."), std::string::npos);
    }
    // Ignored and used events are not checked.
    for (int type : {11, 12})
    {
        InputEvent quiet = MouseAt(0, 0, type);
        clip.Begin(quiet);
        // Never popped, the same imbalance that was logged above for type 7.
        clip.Push(quiet, Rectf{0, 0, 10, 10}, Vector2f(), Vector2f(), false);
        ScopedLogCapture log;
        clip.End(quiet);
        EXPECT_EQ(log.Count(), 0u) << type;
    }
}

TEST_F(GUIClipTest, MatricesThatCannotBeInvertedAreRefused)
{
    InputEvent event = MouseAt(20, 20);
    clip.Begin(event);
    Matrix4x4f flat;
    // A z scale of 0 alone makes the determinant 0, although x and y could still be inverted.
    flat.SetScale(Vector3f(1, 1, 0));
    Matrix4x4f nan;
    nan.SetIdentity();
    // An identity but for one translation that is not a number, so the check has to look beyond
    // the scale.
    nan(0, 3) = std::numeric_limits<float>::quiet_NaN();
    Matrix4x4f zero;
    zero.SetScale(Vector3f(0, 0, 0));
    Matrix4x4f doubled;
    doubled.SetScale(Vector3f(2, 2, 1));
    // A matrix other than the identity is in place first, so that keeping it (2 and its inverse
    // 0.5) can be told from falling back to the identity (1 and 1).
    clip.SetMatrix(event, doubled);
    for (const Matrix4x4f& m : {flat, nan, zero})
    {
        ScopedLogCapture log;
        clip.SetMatrix(event, m);
        // The search is letter for letter, so a change to the logged message has to be made here
        // too.
        EXPECT_NE(log.All().find("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. "
                                 "Did you scale by 0 on Z-axis?"),
                  std::string::npos);
        EXPECT_EQ(clip.GetMatrix()(0, 0), 2.0f);
        EXPECT_EQ(clip.GetInverseMatrix()(0, 0), 0.5f);
    }
    // Still 20 / 2 after three refusals: a refused matrix leaves the event's local position alone
    // as well.
    EXPECT_EQ(event.mousePosition[0], 10.0f);
}

TEST_F(GUIClipTest, RectsThatAreNotFiniteGiveEmptyAreasWithoutNaN)
{
    InputEvent event = MouseAt(5, 5);
    clip.Begin(event);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Rectf rects[] = {{nan, 0, 10, 10}, {0, 0, inf, 10}, {-inf, 0, 10, 10}, {0, 0, 10, -inf}};
    for (const Rectf& rect : rects)
    {
        // The scroll and render offsets are bad too, so neither may leak into the record or the
        // mouse position.
        clip.Push(event, rect, Vector2f(nan, inf), Vector2f(nan, 0), true);
        const GUIClipRecord& record = clip.GetStack().back();
        EXPECT_TRUE(FiniteRecord(record));
        // In the last case only the height is bad, yet the width of 10 also becomes 0: one bad
        // component empties the whole rect.
        EXPECT_EQ(record.clippedRect.width, 0.0f);
        EXPECT_FALSE(clip.IsMouseInside());
        EXPECT_TRUE(std::isfinite(event.mousePosition[0]));
        clip.Pop(event);
    }
}

TEST_F(GUIClipTest, ARepaintSetsTheAreasProjectionAndTheClipTextureMatrix)
{
    shell.screenWidth = 800;
    shell.screenHeight = 600;
    InputEvent event = MouseAt(0, 0, 7);
    clip.Begin(event);
    // Cleared after Begin, so the call text below holds only what the Push sent.
    capture.ClearCalls();
    clip.Push(event, Rectf{100, 50, 200, 100}, Vector2f(0, -10), Vector2f(), false);
    // The viewport stays the whole screen; the area's place on it comes from the projection alone.
    EXPECT_NE(capture.GetCallText().find("SetViewport((0, 0, 800, 600))"), std::string::npos) << capture.GetCallText();
    // The ortho of the area's local rect (0, 10)-(200, 110) after S = TRS((ix sx, iy sy), (sx, sy)).
    const float sx = 200.0f / 800.0f, sy = 100.0f / 600.0f;
    Matrix4x4f s;
    // Traced for local x 0: S gives 100 * 0.25 = 25, which the ortho over 0 ... 200 takes to
    // -0.75, the same as pixel 100 of 800.
    s.SetTRS(Vector3f(100 * sx, 50 * sy, 0), Quaternionf::identity(), Vector3f(sx, sy, 1));
    Matrix4x4f ortho;
    ortho.SetOrtho(0 * sx, 0 * sx + 200, 10 * sy + 100, 10 * sy, -1, 100);
    Matrix4x4f expected;
    MultiplyMatrices4x4(ortho, s, expected);
    const Matrix4x4f& projection = capture.GetProjectionMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projection.m_Data[i], expected.m_Data[i], 1e-5f) << i;
    int index = -1;
    // Asserted, since the index stays -1 when the name is not found and is used right after.
    ASSERT_TRUE(FindBuiltinMatrix("_GUIClipTextureMatrix", index));
    const Matrix4x4f& mask = capture.GetBuiltinParamValues().GetMatrix(index);
    // Local x 0 ... 200 lands on 0.0625 ... 0.9375. In y the scroll of 10 is taken off first, so
    // local 10 ... 110 lands on the same range.
    EXPECT_FLOAT_EQ(mask(0, 0), 0.875f / 200.0f);
    EXPECT_FLOAT_EQ(mask(1, 1), 0.875f / 100.0f);
    EXPECT_FLOAT_EQ(mask(0, 3), 0.0625f);
    EXPECT_FLOAT_EQ(mask(1, 3), 0.0625f - 10.0f * 0.875f / 100.0f);
    EXPECT_EQ(mask(2, 2), 0.0f);
    EXPECT_EQ(mask(2, 3), 1.0f);
    // Other events leave the device alone.
    capture.ClearCalls();
    InputEvent move = MouseAt(0, 0, 3);
    clip.Push(move, Rectf{0, 0, 10, 10}, Vector2f(), Vector2f(), false);
    EXPECT_EQ(capture.GetCallText().find("SetViewport"), std::string::npos);
}

TEST_F(GUIClipTest, AnEmptyClipTextureRectMasksEverythingWithoutNaN)
{
    // Three rects are empty by a zero or negative size; the last has a good size but an x that is
    // not a number.
    const Rectf rects[] = {{5, 5, 0, 10}, {5, 5, -3, 10}, {5, 5, 10, 0},
                           {std::numeric_limits<float>::quiet_NaN(), 5, 10, 10}};
    for (const Rectf& rect : rects)
    {
        const Matrix4x4f m = ComputeGUIClipTextureMatrix(rect);
        for (float value : m.m_Data)
            EXPECT_TRUE(std::isfinite(value));
        // Written as a negated comparison, so that a width that is not a number counts as no width
        // too.
        const bool noWidth = !(rect.width > 0.0f) || !std::isfinite(rect.x);
        // Every x (or y) lands at -1, on the texture's transparent border.
        if (noWidth)
        {
            EXPECT_EQ(m(0, 0), 0.0f);
            EXPECT_EQ(m(0, 3), -1.0f);
        }
        else
        {
            EXPECT_EQ(m(1, 1), 0.0f);
            EXPECT_EQ(m(1, 3), -1.0f);
        }
    }
}
} // namespace
