// KavraEngine.RectTransform, RectTransformUtility, Canvas, CanvasGroup, CanvasRenderer and
// DrivenRectTracker over the engine's UI classes: the layout operations and their write orders, corner
// arrays, screen points against rectangles, the two events the engine fires by name, and the wrappers'
// answers for live and destroyed objects.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Tests/EngineTestImage.h"
#include "Managed/KavraEngine/Tests/SceneTestSupport.h"
#include "Managed/KavraEngine/UI/Canvas.h"
#include "Managed/KavraEngine/UI/CanvasGroup.h"
#include "Managed/KavraEngine/UI/CanvasRenderer.h"
#include "Managed/KavraEngine/Text/UIVertex.h"
#include "Managed/KavraEngine/UI/DrivenRectTracker.h"
#include "Managed/KavraEngine/UI/RectTransform.h"
#include "Managed/KavraEngine/UI/RectTransformUtility.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Tests/Log/LogEntryRecorder.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

::testing::AssertionResult SameVector2(ke::Vector2 expected, ke::Vector2 actual)
{
    // The tolerance is absolute, 1e-4 on each component. A NaN on either side fails, because its
    // comparison with the tolerance is false.
    if (std::fabs(expected.x - actual.x) <= 1e-4f && std::fabs(expected.y - actual.y) <= 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ") got ("
                                         << actual.x << ", " << actual.y << ")";
}

::testing::AssertionResult SameVector3(ke::Vector3 expected, ke::Vector3 actual)
{
    if (std::fabs(expected.x - actual.x) <= 1e-4f && std::fabs(expected.y - actual.y) <= 1e-4f &&
        std::fabs(expected.z - actual.z) <= 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ") got (" << actual.x
           << ", " << actual.y << ", " << actual.z << ")";
}

// Fixture for the UI wrapper tests. MakeUI builds native objects, Rect gives their native rect
// transform, and W and WR give the managed wrapper of the same object, so a test can write on one
// side and read on the other. The two handler factories bind delegates to static methods of
// Listener, whose calls the tests read back through the shared list Heard(). That list and the
// static event fields outlive a test, so SetUp and TearDown reset them.
class CanvasApiTest : public SceneEngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        // The UI module goes in before the classes of the modules are registered, so that the
        // canvas classes the tests create by name are among them.
        RegisterUIModule();
        RegisterAllModuleClasses();
    }
    void SetUp() override
    {
        SceneEngineTest::SetUp();
        // Cleared after the base set-up, so that a test starts from an empty list even if the
        // set-up itself raised an event.
        Heard().clear();
    }
    void TearDown() override
    {
        // The event fields are static and are emptied before the base tears the scene down:
        // deactivating a rect transform raises reapplyDrivenProperties, and the reapply test ends
        // with a delegate of the wrong class in that field.
        ke::Canvas::willRenderCanvases = nullptr;
        ke::RectTransform::reapplyDrivenProperties = nullptr;
        SceneEngineTest::TearDown();
        ResetEngineModules();
        Heard().clear();
    }

    // An active game object with a rect transform (and the further component when given) under parent.
    static ::GameObject& MakeUI(const char* name, ::Transform* parent = nullptr,
                                const char* component = nullptr)
    {
        ::GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "RectTransform", component, nullptr);
        // The parent is set before activation, so that the object becomes active in its final
        // place in the hierarchy. With no parent it stays a root.
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(parent, 0);
        gameObject->Activate();
        return *gameObject;
    }
    static UI::RectTransform& Rect(::GameObject& gameObject)
    {
        // The cast is unchecked, so the game object must have been made with a RectTransform, as
        // MakeUI does. The objects called Plain have an ordinary Transform and must not be passed
        // here.
        return static_cast<UI::RectTransform&>(gameObject.GetTransform());
    }
    template <class T> static T* W(::Object* object)
    {
        // T is not checked against the wrapper's real class. That is why several tests first
        // assert klass before they use the result.
        return static_cast<T*>(ScriptingWrapperForObject(object));
    }
    static ke::RectTransform* WR(::GameObject& gameObject) { return W<ke::RectTransform>(&Rect(gameObject)); }

    static const vantor::Method* ListenerMethod(const char* name, int parameterCount)
    {
        // The lookup is by name and parameter count, so both must match a method of Listener:
        // CanvasesWillRender takes none, DrivenReapplied takes one.
        return vantor::FindMethod(vantor::ClassOf<Listener>(), name, parameterCount);
    }
    static ke::Canvas::WillRenderCanvases* WillRenderHandler()
    {
        // The null target goes with a static method. Each call makes a new delegate, so two
        // results are separate objects bound to the same method.
        return vantor::DelegateNew<ke::Canvas::WillRenderCanvases>(nullptr,
                                                                   ListenerMethod("CanvasesWillRender", 0));
    }
    static ke::RectTransform::ReapplyDrivenProperties* ReapplyHandler()
    {
        // The one parameter is the rect transform the event is raised for; its name ends up in the
        // recorded text, as in "reapplied Panel".
        return vantor::DelegateNew<ke::RectTransform::ReapplyDrivenProperties>(
            nullptr, ListenerMethod("DrivenReapplied", 1));
    }
};

TEST_F(CanvasApiTest, TheFiveLayoutValuesAndTheRectangleGoThroughTheNativeRectTransform)
{
    ::GameObject& panel = MakeUI("Panel");
    ke::RectTransform* rect = WR(panel);
    ASSERT_EQ(rect->klass, vantor::ClassOf<ke::RectTransform>());
    // Both anchors get the same point, so the anchors add nothing to the size and the size delta
    // alone is the size of the rectangle.
    rect->set_anchorMin({0.1f, 0.2f});
    rect->set_anchorMax({0.1f, 0.2f});
    rect->set_sizeDelta({200.0f, 100.0f});
    rect->set_pivot({0.25f, 0.75f});
    rect->set_anchoredPosition({5.0f, -3.0f});
    // Read from the native object too: the wrapper's getters alone would also pass if the setters
    // merely kept the values on the managed side.
    EXPECT_EQ(Rect(panel).GetAnchorMin(), Vector2f(0.1f, 0.2f));
    EXPECT_EQ(Rect(panel).GetSizeDelta(), Vector2f(200.0f, 100.0f));
    EXPECT_TRUE(SameVector2({0.1f, 0.2f}, rect->get_anchorMin()));
    EXPECT_TRUE(SameVector2({0.1f, 0.2f}, rect->get_anchorMax()));
    EXPECT_TRUE(SameVector2({5.0f, -3.0f}, rect->get_anchoredPosition()));
    EXPECT_TRUE(SameVector2({200.0f, 100.0f}, rect->get_sizeDelta()));
    EXPECT_TRUE(SameVector2({0.25f, 0.75f}, rect->get_pivot()));
    // The rectangle is relative to the pivot: x is -0.25 * 200 = -50 and y is -0.75 * 100 = -75.
    const ke::Rect r = rect->get_rect();
    EXPECT_FLOAT_EQ(r.x, -50.0f);
    EXPECT_FLOAT_EQ(r.y, -75.0f);
    EXPECT_FLOAT_EQ(r.width, 200.0f);
    EXPECT_FLOAT_EQ(r.height, 100.0f);

    // A destroyed rect transform raises from the bindings.
    DestroyGameObjectHierarchy(panel);
    // The wrapper outlives its native object, so calling through it is still possible and must end
    // in a managed exception.
    EXPECT_EQ(Catch([&] { rect->get_rect(); }).className, "NullReferenceException");
    EXPECT_EQ(Catch([&] { rect->set_pivot({0.0f, 0.0f}); }).className, "NullReferenceException");
}

TEST_F(CanvasApiTest, PlaceAtParentEdgeAnchorsSizesAndInsetsAlongTheEdgesAxis)
{
    struct Case
    {
        ke::RectTransform::RectEdge edge;
        int axis;
        float anchor;
        // The pivot's distance from the edge, signed towards the inside of the parent. Left: 10 +
        // 0.25 * 100 = 35. Right: -(10 + 0.75 * 100) = -85. Top: -(10 + 0.25 * 100) = -35. Bottom:
        // 10 + 0.75 * 100 = 85.
        float position;
    };
    // Inset 10, size 100, pivot (0.25, 0.75).
    const Case cases[] = {
        {ke::RectTransform::RectEdge::Left, 0, 0.0f, 35.0f},
        {ke::RectTransform::RectEdge::Right, 0, 1.0f, -85.0f},
        {ke::RectTransform::RectEdge::Top, 1, 1.0f, -35.0f},
        {ke::RectTransform::RectEdge::Bottom, 1, 0.0f, 85.0f},
    };
    ::GameObject& parent = MakeUI("Parent");
    // Each edge gets a new child, so nothing written for one edge can satisfy the checks of the
    // next.
    for (const Case& c : cases)
    {
        ::GameObject& child = MakeUI("Child", &Rect(parent));
        ke::RectTransform* rect = WR(child);
        // The starting values differ from what is expected on the edge's axis, and the two anchors
        // differ from each other, so a value that is left unwritten shows up. The same numbers
        // then serve to prove that the other axis is untouched.
        rect->set_anchorMin({0.3f, 0.3f});
        rect->set_anchorMax({0.6f, 0.6f});
        rect->set_sizeDelta({7.0f, 7.0f});
        rect->set_anchoredPosition({2.0f, 2.0f});
        rect->set_pivot({0.25f, 0.75f});
        rect->PlaceAtParentEdge(c.edge, 10.0f, 100.0f);
        const int other = 1 - c.axis;
        SCOPED_TRACE(int(c.edge));
        EXPECT_FLOAT_EQ(ke::AxisComponent(rect->get_anchorMin(), c.axis), c.anchor);
        EXPECT_FLOAT_EQ(ke::AxisComponent(rect->get_anchorMax(), c.axis), c.anchor);
        EXPECT_FLOAT_EQ(ke::AxisComponent(rect->get_sizeDelta(), c.axis), 100.0f);
        EXPECT_FLOAT_EQ(ke::AxisComponent(rect->get_anchoredPosition(), c.axis), c.position);
        // The other axis keeps its values.
        EXPECT_FLOAT_EQ(ke::AxisComponent(rect->get_anchorMin(), other), 0.3f);
        EXPECT_FLOAT_EQ(ke::AxisComponent(rect->get_anchorMax(), other), 0.6f);
        EXPECT_FLOAT_EQ(ke::AxisComponent(rect->get_sizeDelta(), other), 7.0f);
        EXPECT_FLOAT_EQ(ke::AxisComponent(rect->get_anchoredPosition(), other), 2.0f);
    }

    // Right, inset 10, size 100 under the centre pivot.
    ::GameObject& centred = MakeUI("Centred", &Rect(parent));
    // This child keeps its default pivot of 0.5, so the position is -(10 + 0.5 * 100) = -60, and
    // its y anchors stay at the default 0.5.
    WR(centred)->PlaceAtParentEdge(ke::RectTransform::RectEdge::Right, 10.0f, 100.0f);
    EXPECT_TRUE(SameVector2({1.0f, 0.5f}, WR(centred)->get_anchorMin()));
    EXPECT_TRUE(SameVector2({1.0f, 0.5f}, WR(centred)->get_anchorMax()));
    EXPECT_FLOAT_EQ(WR(centred)->get_sizeDelta().x, 100.0f);
    EXPECT_FLOAT_EQ(WR(centred)->get_anchoredPosition().x, -60.0f);
}

TEST_F(CanvasApiTest, SetSizeOnAxisAndParentSizeReadTheParentRectangle)
{
    ::GameObject& parent = MakeUI("Parent");
    // Without a parent the anchors span nothing, so this size delta makes the parent exactly 200
    // by 80.
    WR(parent)->set_sizeDelta({200.0f, 80.0f});
    ::GameObject& child = MakeUI("Child", &Rect(parent));
    ke::RectTransform* rect = WR(child);
    // The anchors cover half of the parent's width, 0.5 * 200 = 100, and nothing of its height.
    rect->set_anchorMin({0.25f, 0.5f});
    rect->set_anchorMax({0.75f, 0.5f});
    EXPECT_TRUE(SameVector2({200.0f, 80.0f}, rect->ParentSize()));
    rect->SetSizeOnAxis(ke::RectTransform::RectAxis::Horizontal, 300.0f);
    // The size delta is what the anchors do not already supply: 300 - 100 = 200. The rectangle's
    // width then comes out at the 300 that was asked for.
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, 200.0f);
    EXPECT_FLOAT_EQ(rect->get_rect().width, 300.0f);
    // Equal anchors on y: the size delta is the size.
    rect->SetSizeOnAxis(ke::RectTransform::RectAxis::Vertical, 30.0f);
    EXPECT_FLOAT_EQ(rect->get_sizeDelta().y, 30.0f);

    // No parent, and a parent that is a plain transform, count as no size.
    EXPECT_TRUE(SameVector2({0.0f, 0.0f}, WR(parent)->ParentSize()));
    ::GameObject* plain = CreateGameObjectWithComponents("Plain", "Transform", nullptr);
    ::GameObject& underPlain = MakeUI("UnderPlain", plain->GetTransformPtr());
    EXPECT_TRUE(SameVector2({0.0f, 0.0f}, WR(underPlain)->ParentSize()));
    // With a parent size of zero the anchor span contributes nothing, so the requested 40 becomes
    // the size delta unchanged.
    WR(underPlain)->SetSizeOnAxis(ke::RectTransform::RectAxis::Horizontal, 40.0f);
    EXPECT_FLOAT_EQ(WR(underPlain)->get_sizeDelta().x, 40.0f);
}

TEST_F(CanvasApiTest, CornerArraysAreFilledInLocalAndWorldSpaceOrReportedWhenShort)
{
    ::GameObject& panel = MakeUI("Panel");
    ke::RectTransform* rect = WR(panel);
    rect->set_sizeDelta({200.0f, 100.0f});
    // Four corners are written, so the array is one longer than needed and its last element serves
    // as a marker that must survive.
    auto* corners = vantor::ArrayOf<ke::Vector3>::New(5);
    corners->Elements()[4] = ke::Vector3{9.0f, 9.0f, 9.0f};
    rect->FillLocalCorners(corners);
    // The order is bottom left, top left, top right, bottom right. With the centre pivot each
    // corner lies half the size away: 200 / 2 = 100 and 100 / 2 = 50.
    const ke::Vector3 local[] = {{-100, -50, 0}, {-100, 50, 0}, {100, 50, 0}, {100, -50, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SameVector3(local[i], corners->Elements()[i])) << i;
    EXPECT_TRUE(SameVector3({9.0f, 9.0f, 9.0f}, corners->Elements()[4]));

    // The panel has no parent, so its local pose is its world pose. The first corner becomes 10 +
    // 2 * -100 = -190 and 20 + 2 * -50 = -80, at z 5.
    Rect(panel).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    Rect(panel).SetLocalPosition(Vector3f(10.0f, 20.0f, 5.0f));
    rect->FillWorldCorners(corners);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(
            SameVector3({10.0f + 2.0f * local[i].x, 20.0f + 2.0f * local[i].y, 5.0f}, corners->Elements()[i]))
            << i;

    struct Case
    {
        vantor::ArrayOf<ke::Vector3>* array;
        bool world;
    };
    auto* shortArray = vantor::ArrayOf<ke::Vector3>::New(3);
    shortArray->Elements()[0] = ke::Vector3{1.0f, 2.0f, 3.0f};
    // The order matters to the message checks below: indices 0 and 2 are the local operation, 1
    // and 3 the world one, first with a null array and then with one that is an element too short.
    const Case cases[] = {{nullptr, false}, {nullptr, true}, {shortArray, false}, {shortArray, true}};
    std::vector<std::string> messages;
    for (const Case& c : cases)
    {
        // A new recorder for each case, so that the single expected entry belongs to that call.
        LogEntryRecorder recorder;
        if (c.world)
            rect->FillWorldCorners(c.array);
        else
            rect->FillLocalCorners(c.array);
        // An assertion rather than an expectation, because the next lines index the first entry.
        ASSERT_EQ(LogEntryRecorder::Entries().size(), 1u);
        EXPECT_EQ(LogEntryRecorder::Entries()[0].mode, 0x4100u);
        messages.push_back(LogEntryRecorder::Entries()[0].message);
    }
    // An array that is too short is refused as a whole, not filled as far as it goes.
    EXPECT_TRUE(SameVector3({1.0f, 2.0f, 3.0f}, shortArray->Elements()[0]));
    EXPECT_NE(messages[0], messages[1]) << "each corner operation has its own message";
    EXPECT_EQ(messages[0], messages[2]);
    EXPECT_EQ(messages[1], messages[3]);
}

TEST_F(CanvasApiTest, ReapplyHandlersAreAddedRemovedAndReachedFromTheNativeRectTransform)
{
    ::GameObject& panel = MakeUI("Panel");
    ke::RectTransform* rect = WR(panel);
    // With no handler registered, raising the event does nothing and must not fail.
    ke::RectTransform::SendReapplyDrivenProperties(rect);
    EXPECT_TRUE(Heard().empty());

    ke::RectTransform::ReapplyDrivenProperties* first = ReapplyHandler();
    ke::RectTransform::ReapplyDrivenProperties* second = ReapplyHandler();
    ke::RectTransform::add_reapplyDrivenProperties(first);
    ke::RectTransform::add_reapplyDrivenProperties(second);
    ke::RectTransform::SendReapplyDrivenProperties(rect);
    // Both delegates are bound to the same method, so one event is recorded twice. The chain does
    // not drop duplicates.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"reapplied Panel", "reapplied Panel"}));

    // The engine calls it by name: a deactivated rect transform asks for its driven values again.
    Heard().clear();
    // Taking one delegate out of the two leaves a chain of one, so the deactivation below is heard
    // once.
    ke::RectTransform::remove_reapplyDrivenProperties(second);
    panel.Deactivate();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"reapplied Panel"}));

    ke::RectTransform::remove_reapplyDrivenProperties(first);
    // Removing the last handler leaves null in the field, not an empty chain.
    EXPECT_EQ(ke::RectTransform::reapplyDrivenProperties.ptr, nullptr);

    // A handler of another delegate class cannot join the chain.
    ke::RectTransform::add_reapplyDrivenProperties(first);
    // The cast only gets the delegate past the C++ type check; its runtime class is still
    // WillRenderCanvases. The handler added just before matters as well, since the mismatch is
    // found when two delegates are combined.
    auto* other = reinterpret_cast<ke::RectTransform::ReapplyDrivenProperties*>(WillRenderHandler());
    EXPECT_EQ(Catch([&] { ke::RectTransform::add_reapplyDrivenProperties(other); }).className,
              "ArgumentException");
    // Written straight into the field, past the check in add. Removing null then hands back the
    // delegate already there, and it is the cast of that result to the event's own type that
    // fails.
    ke::RectTransform::reapplyDrivenProperties = other;
    EXPECT_EQ(Catch([&] { ke::RectTransform::remove_reapplyDrivenProperties(nullptr); }).className,
              "InvalidCastException");
}

TEST_F(CanvasApiTest, WillRenderHandlersRunFromTheCanvasManagerAndRebuildCanvasesNow)
{
    // Neither way of raising the event may fail while the field is null.
    ke::Canvas::SendWillRenderCanvases();
    ke::Canvas::RebuildCanvasesNow();
    EXPECT_TRUE(Heard().empty());
    ke::Canvas::WillRenderCanvases* handler = WillRenderHandler();
    ke::Canvas::add_willRenderCanvases(handler);
    UI::CanvasManager* manager = UI::GetCanvasManager();
    ASSERT_NE(manager, nullptr);
    // The event is raised once by the native manager and once by the managed rebuild, which
    // accounts for the two entries expected.
    manager->SendWillRenderCanvases();
    ke::Canvas::RebuildCanvasesNow();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"canvases will render", "canvases will render"}));
    ke::Canvas::remove_willRenderCanvases(handler);
    manager->SendWillRenderCanvases();
    // The count stays at two: the manager's call after the removal reaches nobody.
    EXPECT_EQ(Heard().size(), 2u);
    EXPECT_EQ(ke::Canvas::willRenderCanvases.ptr, nullptr);
}

TEST_F(CanvasApiTest, CanvasReadersAndSettersActOnTheRootCanvas)
{
    ::GameObject& root = MakeUI("Root", nullptr, "Canvas");
    auto* rootCanvas = static_cast<UI::Canvas*>(root.FindComponentExactClass(ClassID::Canvas));
    // The native fields are set directly, so the managed readers are tested on their own. The
    // nested canvas is not given these values, so it can only answer with them by asking its root.
    rootCanvas->m_RenderMode = UI::kRenderModeOverlay;
    rootCanvas->m_SortingOrder = -3;
    rootCanvas->m_PixelPerfect = true;
    ::GameObject& nested = MakeUI("Nested", &Rect(root), "Canvas");
    auto* nestedCanvas = static_cast<UI::Canvas*>(nested.FindComponentExactClass(ClassID::Canvas));
    // Refreshes the nested canvas's link to its parent canvas before the checks below, which rely
    // on it being found under the root.
    nestedCanvas->UpdateParentCanvas();
    ke::Canvas* canvas = W<ke::Canvas>(rootCanvas);
    ke::Canvas* inner = W<ke::Canvas>(nestedCanvas);
    ASSERT_EQ(canvas->klass, vantor::ClassOf<ke::Canvas>());

    EXPECT_TRUE(canvas->get_isRootCanvas());
    EXPECT_FALSE(inner->get_isRootCanvas());
    EXPECT_EQ(canvas->get_renderMode(), ke::CanvasRenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(inner->get_renderMode(), ke::CanvasRenderMode::ScreenSpaceOverlay);
    EXPECT_EQ(canvas->get_worldCamera(), nullptr);
    EXPECT_EQ(canvas->get_sortingOrder(), -3);
    EXPECT_TRUE(inner->get_pixelPerfect());

    struct Case
    {
        float set;
        float expected;
    };
    // Zero and NaN both end at the lower limit of 0.0001. NaN deserves its own row because a plain
    // "less than the limit" test is false for it. The last row shows that an ordinary value is
    // accepted again afterwards.
    const Case scales[] = {
        {2.0f, 2.0f}, {0.0f, 0.0001f}, {std::numeric_limits<float>::quiet_NaN(), 0.0001f}, {1.5f, 1.5f}};
    for (const Case& c : scales)
    {
        // Set through the nested canvas and read through both, so the value must be held by the
        // root and not by the canvas it was set on.
        inner->set_scaleFactor(c.set);
        EXPECT_FLOAT_EQ(canvas->get_scaleFactor(), c.expected) << c.set;
        EXPECT_FLOAT_EQ(inner->get_scaleFactor(), c.expected) << c.set;
    }
    // The opposite direction: set on the root, read through the nested canvas. A negative value is
    // raised to the same 0.0001.
    canvas->set_referencePixelsPerUnit(-4.0f);
    EXPECT_FLOAT_EQ(inner->get_referencePixelsPerUnit(), 0.0001f);
    canvas->set_referencePixelsPerUnit(64.0f);
    EXPECT_FLOAT_EQ(inner->get_referencePixelsPerUnit(), 64.0f);

    DestroyGameObjectHierarchy(nested);
    EXPECT_EQ(Catch([&] { inner->get_scaleFactor(); }).className, "NullReferenceException");
    EXPECT_EQ(Catch([&] { inner->get_renderMode(); }).className, "NullReferenceException");
}

TEST_F(CanvasApiTest, CanvasGroupFlagsAndItsRaycastFilter)
{
    ::GameObject& panel = MakeUI("Panel", nullptr, "CanvasGroup");
    auto* native = static_cast<UI::CanvasGroup*>(panel.FindComponentExactClass(ClassID::CanvasGroup));
    ke::CanvasGroup* group = W<ke::CanvasGroup>(native);
    ASSERT_EQ(group->klass, vantor::ClassOf<ke::CanvasGroup>());
    struct Case
    {
        bool interactable;
        bool blocks;
        bool ignore;
    };
    // The last two rows differ only in interactable and both refuse the raycast, so the filter
    // follows blocksRaycasts and not the other flags.
    const Case cases[] = {{true, true, false}, {false, false, true}, {true, false, true}};
    // A far point and one with a NaN component show that the answer does not depend on the
    // position at all.
    const ke::Vector2 points[] = {{0.0f, 0.0f}, {-1e9f, 1e9f}, {std::nanf(""), 3.0f}};
    for (const Case& c : cases)
    {
        native->m_Interactable = c.interactable;
        native->m_BlocksRaycasts = c.blocks;
        native->m_IgnoreParentGroups = c.ignore;
        EXPECT_EQ(group->get_interactable(), c.interactable);
        EXPECT_EQ(group->get_blocksRaycasts(), c.blocks);
        EXPECT_EQ(group->get_ignoreParentGroups(), c.ignore);
        for (const ke::Vector2& point : points)
            EXPECT_EQ(group->AcceptsRaycast(point, nullptr), c.blocks);
    }
    DestroyGameObjectHierarchy(panel);
    EXPECT_EQ(Catch(
                  [&] {
                      group->AcceptsRaycast({0.0f, 0.0f}, nullptr);
                  })
                  .className,
              "NullReferenceException");
}

TEST_F(CanvasApiTest, CanvasRendererColourMaskDepthAndClear)
{
    ::GameObject& root = MakeUI("Root", nullptr, "Canvas");
    ::GameObject& element = MakeUI("Element", &Rect(root), "CanvasRenderer");
    auto* native = static_cast<UI::CanvasRenderer*>(element.FindComponentExactClass(ClassID::CanvasRenderer));
    ke::CanvasRenderer* renderer = W<ke::CanvasRenderer>(native);
    ASSERT_EQ(renderer->klass, vantor::ClassOf<ke::CanvasRenderer>());
    // The components are exact binary fractions, so the checks below can compare without a
    // tolerance.
    renderer->SetColor(ke::Color{0.25f, 0.5f, 0.75f, 0.125f});
    EXPECT_EQ(native->GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 0.125f));
    const ke::Color color = renderer->GetColor();
    EXPECT_EQ(color.r, 0.25f);
    EXPECT_EQ(color.a, 0.125f);
    renderer->set_isMask(true);
    renderer->SetMaterial(nullptr, nullptr);
    renderer->Clear();

    // Outside any canvas the depth is -1.
    ::GameObject& loose = MakeUI("Loose", nullptr, "CanvasRenderer");
    EXPECT_EQ(
        W<ke::CanvasRenderer>(loose.FindComponentExactClass(ClassID::CanvasRenderer))->get_absoluteDepth(),
        -1);

    // The element is destroyed while its root stays, so the root's wrapper is still valid for the
    // tracker below.
    DestroyGameObjectHierarchy(element);
    EXPECT_EQ(Catch([&] { renderer->GetColor(); }).className, "NullReferenceException");
    EXPECT_EQ(Catch([&] { renderer->SetColor(ke::Color{}); }).className, "NullReferenceException");

    // The tracker keeps nothing.
    ke::DrivenRectTracker tracker{};
    // The tracker was value-initialised, so its field starts at zero and neither call may change
    // it. A null first argument is accepted.
    tracker.Add(nullptr, WR(root), 0x7);
    tracker.Clear();
    EXPECT_EQ(tracker.unused, 0);
}

TEST_F(CanvasApiTest, VertexListsAndArraysUpToTheLimitReachTheRendererAndLargerOnesAreRefused)
{
    ::GameObject& root = MakeUI("Root", nullptr, "Canvas");
    ::GameObject& element = MakeUI("Element", &Rect(root), "CanvasRenderer");
    auto* native = static_cast<UI::CanvasRenderer*>(element.FindComponentExactClass(ClassID::CanvasRenderer));
    ke::CanvasRenderer* renderer = W<ke::CanvasRenderer>(native);
    auto makeList = [](int32_t count)
    {
        auto* list = vantor::List<ke::UIVertex>::New();
        ke::UIVertex vertex{};
        for (int32_t i = 0; i < count; ++i)
        {
            // The x position holds the index, so the last vertex identifies itself. A float holds
            // integers up to 65535 exactly, which allows an exact comparison later.
            vertex.position.x = float(i);
            list->Add(vertex);
        }
        return list;
    };
    struct Case
    {
        int32_t count;
        int32_t set;
        size_t warnings;
    };
    // 65535 is the largest size accepted. One more gives a single warning and zero vertices rather
    // than a list cut to the limit, while an empty list is valid and gives no warning.
    const Case cases[] = {{3, 3, 0}, {65535, 65535, 0}, {65536, 0, 1}, {0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        vantor::List<ke::UIVertex>* list = makeList(c.count);
        LogEntryRecorder recorder;
        renderer->SetVertices(list);
        ASSERT_EQ(LogEntryRecorder::Entries().size(), c.warnings);
        if (c.warnings != 0)
        {
            EXPECT_EQ(LogEntryRecorder::Entries()[0].mode, 0x4200u);
            // The warning is tied to the native renderer through its instance ID.
            EXPECT_EQ(LogEntryRecorder::Entries()[0].instanceID, native->GetInstanceID());
            EXPECT_NE(LogEntryRecorder::Entries()[0].message.find("65535"), std::string::npos);
        }
        EXPECT_EQ(list->Count(), c.set) << "the caller's list is emptied past the limit";
        EXPECT_EQ(native->GetVertexCount(), c.set);
        // Without this guard an empty result would index element -1.
        if (c.set > 0)
        {
            EXPECT_EQ(native->GetVertices()[c.set - 1].position.x, float(c.set - 1));
        }

        // The array form with the same size.
        vantor::List<ke::UIVertex>* full = makeList(c.count);
        LogEntryRecorder arrayRecorder;
        // Drops the vertices of the list form, so that the count checked below must come from the
        // array form. The list is also a new one, because an oversized first list has been
        // emptied.
        renderer->Clear();
        // The size is passed separately because a list's backing array can be longer than the
        // number of vertices in use.
        renderer->SetVertices(full->_items.ptr, c.count);
        EXPECT_EQ(LogEntryRecorder::Entries().size(), c.warnings);
        EXPECT_EQ(native->GetVertexCount(), c.set);
    }
    // A size past the array's length is cut to it; a null list raises.
    vantor::List<ke::UIVertex>* three = makeList(3);
    renderer->SetVertices(three->_items.ptr, 1000);
    // The bound is the length of the backing array, which may be more than the three vertices that
    // were added.
    EXPECT_EQ(native->GetVertexCount(), three->_items->Count());
    EXPECT_EQ(
        Catch([&] { renderer->SetVertices(static_cast<vantor::List<ke::UIVertex>*>(nullptr)); }).className,
        "NullReferenceException");
    // Unlike a null list, a null array does not raise: it leaves the renderer with no vertices,
    // whatever size is given.
    renderer->SetVertices(static_cast<vantor::ArrayOf<ke::UIVertex>*>(nullptr), 4);
    EXPECT_EQ(native->GetVertexCount(), 0);
}

TEST_F(CanvasApiTest, ScreenPointsMeetTheRectanglesPlane)
{
    // Without a camera, screen coordinates are taken as world x and y, and the ray starts at z
    // -100 and runs along positive z.
    const ke::Ray fromAbove = ke::RectTransformUtility::RayFromScreenPoint(nullptr, {5.0f, 7.0f});
    EXPECT_TRUE(SameVector3({5.0f, 7.0f, -100.0f}, fromAbove.m_Origin));
    EXPECT_TRUE(SameVector3({0.0f, 0.0f, 1.0f}, fromAbove.m_Direction));

    ::GameObject& panel = MakeUI("Panel");
    Rect(panel).SetLocalPosition(Vector3f(10.0f, 20.0f, 30.0f));
    ke::RectTransform* rect = WR(panel);
    // Deliberately not zero, so that a call that leaves its output alone can be told from one that
    // writes it.
    ke::Vector3 world{1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(
        ke::RectTransformUtility::ScreenPointToWorldPointOnRect(rect, {15.0f, 18.0f}, nullptr, world));
    EXPECT_TRUE(SameVector3({15.0f, 18.0f, 30.0f}, world));
    ke::Vector2 local{9.0f, 9.0f};
    EXPECT_TRUE(
        ke::RectTransformUtility::ScreenPointToLocalPointOnRect(rect, {15.0f, 18.0f}, nullptr, local));
    // The hit is expressed relative to the panel's position: 15 - 10 = 5 and 18 - 20 = -2.
    EXPECT_TRUE(SameVector2({5.0f, -2.0f}, local));

    // Behind the ray's origin: no hit, the outputs start as zero.
    Rect(panel).SetLocalPosition(Vector3f(0.0f, 0.0f, -200.0f));
    // The plane at z -200 lies behind the ray's start at -100. The output still holds the earlier
    // hit, so the zeros checked next prove that it is cleared on a miss.
    EXPECT_FALSE(
        ke::RectTransformUtility::ScreenPointToWorldPointOnRect(rect, {15.0f, 18.0f}, nullptr, world));
    EXPECT_TRUE(SameVector3({0.0f, 0.0f, 0.0f}, world));
    EXPECT_FALSE(
        ke::RectTransformUtility::ScreenPointToLocalPointOnRect(rect, {15.0f, 18.0f}, nullptr, local));
    EXPECT_TRUE(SameVector2({0.0f, 0.0f}, local));
    // Turned to face the other way the plane is the same: still a hit in front.
    Rect(panel).SetLocalPosition(Vector3f(0.0f, 0.0f, 30.0f));
    // Half a turn about y, in radians, reverses the plane's normal but leaves the plane itself at
    // z 30, so the hit point must be the same as for an unturned panel.
    Rect(panel).SetLocalRotation(EulerToQuaternion(Vector3f(0.0f, 3.14159265f, 0.0f)));
    EXPECT_TRUE(
        ke::RectTransformUtility::ScreenPointToWorldPointOnRect(rect, {15.0f, 18.0f}, nullptr, world));
    EXPECT_TRUE(SameVector3({15.0f, 18.0f, 30.0f}, world));
    Rect(panel).SetLocalRotation(Quaternionf::identity());

    EXPECT_EQ(Catch(
                  [&] {
                      ke::RectTransformUtility::ScreenPointToWorldPointOnRect(nullptr, {0.0f, 0.0f}, nullptr,
                                                                              world);
                  })
                  .className,
              "NullReferenceException");
    // The containment test answers true for no rect transform at all.
    EXPECT_TRUE(ke::RectTransformUtility::RectangleContainsScreenPoint(nullptr, {1e6f, 1e6f}, nullptr));
    // Moved to the origin and sized 100 by 100 with the centre pivot, the rectangle runs from -50
    // to 50 on both axes: 40 and -40 fall inside, 60 outside.
    Rect(panel).SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    WR(panel)->set_sizeDelta({100.0f, 100.0f});
    EXPECT_TRUE(ke::RectTransformUtility::RectangleContainsScreenPoint(rect, {40.0f, -40.0f}, nullptr));
    EXPECT_FALSE(ke::RectTransformUtility::RectangleContainsScreenPoint(rect, {60.0f, 0.0f}, nullptr));
    // Without a canvas the point and rectangle are not snapped.
    EXPECT_TRUE(
        SameVector2({1.25f, 2.5f}, ke::RectTransformUtility::PixelAdjustPoint({1.25f, 2.5f}, rect, nullptr)));
    const ke::Rect adjusted = ke::RectTransformUtility::PixelAdjustRect(rect, nullptr);
    EXPECT_FLOAT_EQ(adjusted.x, -50.0f);
    EXPECT_FLOAT_EQ(adjusted.width, 100.0f);
}

TEST_F(CanvasApiTest, MirrorAndSwapRewriteTheLayoutAndRecurseIntoRectChildren)
{
    ::GameObject& parent = MakeUI("Parent");
    ::GameObject& child = MakeUI("Child", &Rect(parent));
    ::GameObject* plain = CreateGameObjectWithComponents("Plain", "Transform", nullptr);
    // A plain transform now sits between the parent and UnderPlain, to show where the recursion
    // ends.
    plain->GetTransform().SetParent(&Rect(parent), 0);
    ::GameObject& underPlain = MakeUI("UnderPlain", plain->GetTransformPtr());
    auto pose = [](ke::RectTransform* rect)
    {
        // The values are uneven on purpose: both axes, both anchors and the pivot differ from
        // their mirrored and swapped counterparts, so each rewrite is visible.
        rect->set_anchorMin({0.1f, 0.2f});
        rect->set_anchorMax({0.3f, 0.6f});
        rect->set_anchoredPosition({4.0f, -6.0f});
        rect->set_sizeDelta({20.0f, 40.0f});
        rect->set_pivot({0.25f, 0.75f});
    };
    for (::GameObject* gameObject : {&parent, &child, &underPlain})
        pose(WR(*gameObject));

    // keepPositioning on the parent; its rect child mirrors fully; the one under a plain transform is
    // not reached.
    ke::RectTransformUtility::MirrorLayoutOnAxis(WR(parent), 0, true, true);
    // Keeping the position still mirrors the pivot, 1 - 0.25 = 0.75, but leaves the anchored
    // position and the anchors as they were.
    EXPECT_TRUE(SameVector2({0.75f, 0.75f}, WR(parent)->get_pivot()));
    EXPECT_TRUE(SameVector2({4.0f, -6.0f}, WR(parent)->get_anchoredPosition()));
    EXPECT_TRUE(SameVector2({0.1f, 0.2f}, WR(parent)->get_anchorMin()));
    EXPECT_TRUE(SameVector2({0.75f, 0.75f}, WR(child)->get_pivot()));
    EXPECT_TRUE(SameVector2({-4.0f, -6.0f}, WR(child)->get_anchoredPosition()));
    // Mirroring makes the two anchors trade places, so the minimum stays the smaller: the new
    // minimum is 1 - 0.3 = 0.7 and the new maximum 1 - 0.1 = 0.9.
    EXPECT_TRUE(SameVector2({0.7f, 0.2f}, WR(child)->get_anchorMin()));
    EXPECT_TRUE(SameVector2({0.9f, 0.6f}, WR(child)->get_anchorMax()));
    EXPECT_TRUE(SameVector2({0.25f, 0.75f}, WR(underPlain)->get_pivot()));

    // The earlier call changed both objects, so they are posed again. UnderPlain was not reached
    // and needs no reset.
    for (::GameObject* gameObject : {&parent, &child})
        pose(WR(*gameObject));
    // On the vertical axis, without keeping the position: the pivot becomes 1 - 0.75 = 0.25, the
    // position changes sign to 6, and the anchors become 1 - 0.6 = 0.4 and 1 - 0.2 = 0.8. The x
    // values stay.
    ke::RectTransformUtility::MirrorLayoutOnAxis(WR(parent), 1, false, false);
    EXPECT_TRUE(SameVector2({0.25f, 0.25f}, WR(parent)->get_pivot()));
    EXPECT_TRUE(SameVector2({4.0f, 6.0f}, WR(parent)->get_anchoredPosition()));
    EXPECT_TRUE(SameVector2({0.1f, 0.4f}, WR(parent)->get_anchorMin()));
    EXPECT_TRUE(SameVector2({0.3f, 0.8f}, WR(parent)->get_anchorMax()));
    EXPECT_TRUE(SameVector2({0.25f, 0.75f}, WR(child)->get_pivot())) << "not recursive";

    for (::GameObject* gameObject : {&parent, &child})
        pose(WR(*gameObject));
    // Here too, keeping the position applies to the object passed in and not to its children: the
    // parent swaps pivot and size but keeps position and anchors, while the child swaps those as
    // well.
    ke::RectTransformUtility::SwapLayoutAxes(WR(parent), true, true);
    EXPECT_TRUE(SameVector2({0.75f, 0.25f}, WR(parent)->get_pivot()));
    EXPECT_TRUE(SameVector2({40.0f, 20.0f}, WR(parent)->get_sizeDelta()));
    EXPECT_TRUE(SameVector2({4.0f, -6.0f}, WR(parent)->get_anchoredPosition()));
    EXPECT_TRUE(SameVector2({0.1f, 0.2f}, WR(parent)->get_anchorMin()));
    EXPECT_TRUE(SameVector2({-6.0f, 4.0f}, WR(child)->get_anchoredPosition()));
    EXPECT_TRUE(SameVector2({0.2f, 0.1f}, WR(child)->get_anchorMin()));
    EXPECT_TRUE(SameVector2({0.6f, 0.3f}, WR(child)->get_anchorMax()));
    EXPECT_TRUE(SameVector2({-6.0f, 4.0f}, ke::RectTransformUtility::SwapXY({4.0f, -6.0f})));

    // Null and destroyed rect transforms are left alone.
    ke::RectTransformUtility::MirrorLayoutOnAxis(nullptr, 0, false, true);
    ke::RectTransformUtility::SwapLayoutAxes(nullptr, false, true);
    // The wrapper is fetched while the child is alive, since it is needed after the native object
    // has gone.
    ke::RectTransform* gone = WR(child);
    DestroyGameObjectHierarchy(child);
    // These helpers return quietly for a destroyed rect transform, even with recursion asked for,
    // whereas the bindings raise NullReferenceException for the same wrapper.
    ke::RectTransformUtility::MirrorLayoutOnAxis(gone, 0, false, true);
    ke::RectTransformUtility::SwapLayoutAxes(gone, false, true);
}
} // namespace
} // namespace enginetest
