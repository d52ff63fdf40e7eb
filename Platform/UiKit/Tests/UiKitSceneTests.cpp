// The kit's behaviour headless, on the recording device through the draw-list probe: order, alpha
// cascade, clip culling, sizes, anchors, the root's scale, collider fitting, and what an unchanged frame
// rebuilds.

#include <cmath>
#include <climits>
#include <string>

#include "Platform/UiKit/Tests/Support/UiKitHeadlessScene.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Foundation/Cloning/CloneObject.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"

namespace uikittest
{
namespace
{
// A scene without a running player: the tests change objects directly, send messages such as
// "Update" by hand where a step depends on them, and read the result from a new draw list.
class UiKitScene : public UiKitHeadlessScene
{
protected:
    // The screen size that the root and the panels work from. After a change the tests send the
    // root an "Update", which is what brings its scale in line.
    cameratest::TestShellServices& screen = shell;

    // The paths of the drawn widgets, first drawn first. Each call asks for a new draw list, so it
    // shows the changes made since the last one, and an empty result means that nothing is drawn.
    std::vector<std::string> Paths()
    {
        std::vector<std::string> paths;
        for (const uikit::DrawItem& item : uikit::GetDrawList(*camera).items)
            paths.push_back(item.path);
        return paths;
    }
};

// Panel depth is compared first, then widget depth inside the panel, then the order of creation.
TEST_F(UiKitScene, PanelsByDepthThenWidgetsByDepthWithCreationOrderTies)
{
    GameObject& front = MakeObject("Front", rootObject, kUiLayer);
    uikit::UIPanel* frontPanel = AddKit<uikit::UIPanel>(front);
    frontPanel->SetDepth(2);
    // A widget depth of -100 does not move F behind the other panel's widgets, because its own
    // panel's depth of 2 decides first.
    MakeSprite("F", front, 0, 0, 4, 4, -100);
    MakeSprite("B2", *panelObject, 0, 0, 4, 4, 3);
    uikit::UISprite* b1 = MakeSprite("B1", *panelObject, 0, 0, 4, 4, 1);
    MakeSprite("B1tie", *panelObject, 0, 0, 4, 4, 1);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"UI Root/Panel/B1", "UI Root/Panel/B1tie",
                                                 "UI Root/Panel/B2", "UI Root/Front/F"}));
    // Depth 5 lifts B1 over B2 at 3, but not over F, which is on the panel in front.
    b1->SetDepth(5);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"UI Root/Panel/B1tie", "UI Root/Panel/B2",
                                                 "UI Root/Panel/B1", "UI Root/Front/F"}));
}

// The difference of INT_MAX and INT_MIN does not fit an int, so an order worked out by subtraction
// would fail here. The sprites are made in another order than they are drawn, so the order of
// creation cannot give the right answer by chance.
TEST_F(UiKitScene, ExtremeDepthsStillOrder)
{
    MakeSprite("Max", *panelObject, 0, 0, 4, 4, INT_MAX);
    MakeSprite("Min", *panelObject, 0, 0, 4, 4, INT_MIN);
    MakeSprite("Zero", *panelObject, 0, 0, 4, 4, 0);
    EXPECT_EQ(Paths(),
              (std::vector<std::string>{"UI Root/Panel/Min", "UI Root/Panel/Zero", "UI Root/Panel/Max"}));
}

// A widget's drawn alpha is its own times that of the widgets above it and of its panel.
TEST_F(UiKitScene, AlphaCascadesFromPanelThroughRectsToWidgets)
{
    panel->SetAlpha(0.5f);
    // The group's rect: a widget whose children take its alpha.
    uikit::UISprite* groupRect = MakeSprite("GroupRect", *panelObject, 0, 0, 4, 4);
    // Group is a child of the sprite's object and has no widget itself, so the alpha has to pass
    // through a plain object on its way to Row.
    GameObject& group = MakeObject("Group", &NativeOf(groupRect).GetGameObject(), kUiLayer);
    groupRect->SetAlpha(0.5f);
    MakeSprite("Row", group, 0, 0, 4, 4, 1);
    uikit::DrawList list = uikit::GetDrawList(*camera);
    ASSERT_EQ(list.items.size(), 2u);
    // The panel's 0.5 times the sprite's own 0.5. Row below has an alpha of 1 and comes to the
    // same 0.25, so each factor is applied once.
    EXPECT_FLOAT_EQ(list.items[0].color.a, 0.25f);
    EXPECT_EQ(list.items[1].path, "UI Root/Panel/GroupRect/Group/Row");
    EXPECT_FLOAT_EQ(list.items[1].color.a, 0.25f);

    // A rect at 0 hides what is below it; so does an inactive parent.
    groupRect->SetAlpha(0.0f);
    EXPECT_TRUE(Paths().empty());
    groupRect->SetAlpha(1.0f);
    EXPECT_EQ(Paths().size(), 2u);
    // Only what is below Group goes; GroupRect is its parent and is still drawn.
    group.Deactivate(0);
    EXPECT_EQ(Paths(), std::vector<std::string>{"UI Root/Panel/GroupRect"});
}

// Bad values are replaced when they are set, so the getters and fields already return the
// replacement: 0 for a NaN colour channel, the minimum size for a NaN or negative size, and 0 to 1
// for the fill amount.
TEST_F(UiKitScene, BadColoursAndSizesGetDefinedValues)
{
    uikit::UISprite* sprite = MakeSprite("S", *panelObject, 0, 0, 10, 10);
    sprite->SetColor({NAN, 1, 1, NAN});
    EXPECT_EQ(sprite->mColor.r, 0.0f);
    EXPECT_EQ(sprite->mColor.a, 0.0f);
    sprite->SetDimensions(NAN, -5);
    EXPECT_EQ(sprite->GetWidth(), uikit::kMinimumSize);
    EXPECT_EQ(sprite->GetHeight(), uikit::kMinimumSize);
    sprite->SetWidth(-100);
    EXPECT_EQ(sprite->GetWidth(), uikit::kMinimumSize);
    sprite->SetFillAmount(NAN);
    // NaN becomes 0, an empty fill, while 3 is cut to 1, a full one.
    EXPECT_EQ(sprite->GetFillAmount(), 0.0f);
    sprite->SetFillAmount(3.0f);
    EXPECT_EQ(sprite->GetFillAmount(), 1.0f);
}

TEST_F(UiKitScene, PivotPlacesTheCorners)
{
    struct Case
    {
        uikit::Pivot pivot;
        // The bottom left corner as seen from the pivot. For the 20 x 10 sprite a centre pivot
        // gives (-10, -5) and a top right pivot (-20, -10).
        float x0, y0;
    };
    const Case cases[] = {{uikit::Pivot::Center, -10, -5},
                          {uikit::Pivot::BottomLeft, 0, 0},
                          {uikit::Pivot::TopRight, -20, -10},
                          {uikit::Pivot::Left, 0, -5}};
    uikit::UISprite* sprite = MakeSprite("S", *panelObject, 0, 0, 20, 10);
    for (const Case& c : cases)
    {
        sprite->SetPivot(c.pivot);
        kavraengine::Vector3 corners[4];
        sprite->GetLocalCorners(corners);
        EXPECT_EQ(corners[0].x, c.x0) << int(c.pivot);
        EXPECT_EQ(corners[0].y, c.y0) << int(c.pivot);
        // Corner 2 is the one opposite corner 0, so whatever the pivot, it lies one full width and
        // height away.
        EXPECT_EQ(corners[2].x, c.x0 + 20) << int(c.pivot);
        EXPECT_EQ(corners[2].y, c.y0 + 10) << int(c.pivot);
    }
    // Screen corners through the probe: the centre pivot at (0, 0) is the screen centre.
    sprite->SetPivot(uikit::Pivot::Center);
    uikit::DrawList list = uikit::GetDrawList(*camera);
    ASSERT_EQ(list.items.size(), 1u);
    // The screen is 64 pixels wide and high with one unit per pixel, so its centre is at 32: 32 -
    // 10 = 22 and 32 - 5 = 27, and on the right 32 + 10 = 42.
    EXPECT_NEAR(list.items[0].corners[0].x, 22.0f, 1e-3f);
    EXPECT_NEAR(list.items[0].corners[0].y, 27.0f, 1e-3f);
    EXPECT_NEAR(list.items[0].corners[2].x, 42.0f, 1e-3f);
}

TEST_F(UiKitScene, RowsOutsideTheClipAreNotDrawnAndAnEmptyClipDrawsNothing)
{
    panel->SetClipping(uikit::Clipping::SoftClip);
    // The region is centre x, centre y, width, height, so this one spans -10 to 10 in y. Inside
    // spans -5 to 5, Edge 7 to 17 and Outside 25 to 35. Edge is only partly in, and that is enough
    // for it to be drawn.
    panel->SetBaseClipRegion({0, 0, 40, 20});
    MakeSprite("Inside", *panelObject, 0, 0, 10, 10);
    MakeSprite("Edge", *panelObject, 0, 12, 10, 10);
    MakeSprite("Outside", *panelObject, 0, 30, 10, 10);
    EXPECT_EQ(Paths(), (std::vector<std::string>{"UI Root/Panel/Inside", "UI Root/Panel/Edge"}));
    // Scrolling moves the clip: the outside row comes in.
    panel->SetClipOffset({0, 25});
    // With the offset the clip spans 15 to 35 in y. Edge still reaches in with its top two units,
    // while Inside, which ends at 5, drops out.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"UI Root/Panel/Edge", "UI Root/Panel/Outside"}));
    // A width of 0 leaves no area. It must count as a clip that lets nothing through, not as a
    // panel without a clip.
    panel->SetBaseClipRegion({0, 0, 0, 20});
    EXPECT_TRUE(Paths().empty());
}

// The outermost panel limits x to -10..10 and the innermost limits y to -5..5. The panels between
// them do not clip and must still hand the outer limit down, so the widget ends up with both.
TEST_F(UiKitScene, NestedClippingPanelsIntersectAndDeepNestingWorks)
{
    panel->SetClipping(uikit::Clipping::HardClip);
    panel->SetBaseClipRegion({0, 0, 20, 64});
    GameObject* parent = panelObject;
    for (int i = 0; i < 64; ++i)
    {
        parent = &MakeObject("Nested", parent, kUiLayer);
        uikit::UIPanel* nested = AddKit<uikit::UIPanel>(*parent);
        if (i == 63)
        {
            nested->SetClipping(uikit::Clipping::HardClip);
            nested->SetBaseClipRegion({0, 0, 64, 10});
        }
    }
    MakeSprite("Deep", *parent, 0, 0, 4, 4);
    // Spans 13 to 17 in x. It lies within the innermost clip and is dropped only because of the
    // outermost one, 64 levels up.
    MakeSprite("Cut", *parent, 15, 0, 4, 4);
    uikit::DrawList list = uikit::GetDrawList(*camera);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_TRUE(list.items[0].clipped);
    // The clip is in screen pixels, left, bottom, right, top: 32 - 10 and 32 + 10 in x from the
    // outer panel, 32 - 5 and 32 + 5 in y from the inner one.
    EXPECT_NEAR(list.items[0].clip[0], 22.0f, 1e-3f);
    EXPECT_NEAR(list.items[0].clip[2], 42.0f, 1e-3f);
    EXPECT_NEAR(list.items[0].clip[1], 27.0f, 1e-3f);
    EXPECT_NEAR(list.items[0].clip[3], 37.0f, 1e-3f);
}

TEST_F(UiKitScene, PixelPerfectAndKeptAspect)
{
    uikit::UIAtlas* wide = MakeAtlas(*white, {SpriteData("wide", 0, 0, 200, 100)});
    uikit::UISprite* sprite =
        MakeSprite("S", *panelObject, 0.4f, 0.6f, 10, 10, 0, ColorRGBAf(1, 1, 1, 1), wide, "wide");
    // Takes the size from the atlas entry, 200 x 100, and rounds the position to whole units, so
    // (0.4, 0.6) becomes (0, 1).
    sprite->MakePixelPerfect();
    EXPECT_EQ(sprite->GetWidth(), 200);
    EXPECT_EQ(sprite->GetHeight(), 100);
    const Vector3f snapped = NativeOf(sprite).GetGameObject().GetTransform().GetLocalPosition();
    EXPECT_EQ(snapped.x, 0.0f);
    EXPECT_EQ(snapped.y, 1.0f);
    sprite->SetKeepAspectRatio(uikit::AspectRatioSource::BasedOnHeight);
    sprite->SetHeight(102);
    // The entry is twice as wide as it is high, so a height of 102 gives a width of 204. In the
    // other mode the width leads, and 100 gives a height of 50.
    EXPECT_EQ(sprite->GetWidth(), 204);
    EXPECT_EQ(sprite->GetHeight(), 102);
    sprite->SetKeepAspectRatio(uikit::AspectRatioSource::BasedOnWidth);
    sprite->SetWidth(100);
    EXPECT_EQ(sprite->GetHeight(), 50);
}

TEST_F(UiKitScene, ResizeColliderFitsTheBoxAndAutomaticResizingFollows)
{
    uikit::UISprite* sprite = MakeSprite("Button", *panelObject, 0, 0, 40, 20);
    GameObject& object = NativeOf(sprite).GetGameObject();
    AddComponentByName(object, "BoxCollider", nullptr);
    auto* box = object.QueryComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    // With this pivot the widget lies to the right of and above its origin, so the box's centre
    // has to move to half the size, (20, 10). With a centre pivot it would stay at the origin, and
    // a collider that ignored the pivot would go unnoticed.
    sprite->SetPivot(uikit::Pivot::BottomLeft);
    sprite->ResizeCollider();
    EXPECT_EQ(box->GetCenter(), Vector3f(20, 10, 0));
    EXPECT_EQ(box->GetSize(), Vector3f(40, 20, 0));
    // From here on a change of size is enough: the width of 60 moves the centre to 30 without
    // another call to ResizeCollider.
    sprite->autoResizeBoxCollider = true;
    sprite->SetWidth(60);
    EXPECT_EQ(box->GetCenter(), Vector3f(30, 10, 0));
    EXPECT_EQ(box->GetSize(), Vector3f(60, 20, 0));
}

// Both edges are measured from the frame's bottom at -20, since both relative values are 0: the
// bar's bottom comes to -20 + 110 = 90 and its top to -20 + 130 = 110. That gives the height of
// 20. The left and right anchors have no target, so the width stays at 10.
TEST_F(UiKitScene, ABottomAnchorPutsTheEdgeAboveTheTargetAtOnce)
{
    uikit::UISprite* frame = MakeSprite("Frame", *panelObject, 0, 0, 60, 40);
    uikit::UISprite* bar = MakeSprite("Bar", *panelObject, 0, 0, 10, 10);
    bar->bottomAnchor->target = Wrap<kavraengine::Transform>(NativeOf(frame).GetGameObject().GetTransform());
    bar->bottomAnchor->relative = 0.0f;
    bar->bottomAnchor->absolute = 110;
    bar->topAnchor->target = bar->bottomAnchor->target;
    bar->topAnchor->relative = 0.0f;
    bar->topAnchor->absolute = 130;
    // Places the bar within this call; the corners are read right after it, with no late update in
    // between.
    bar->ResetAndUpdateAnchors();
    kavraengine::Vector3 corners[4];
    bar->GetWorldCorners(corners);
    // The frame's bottom is at -20 units; the root scales units by 2 / 64 into world space.
    EXPECT_NEAR(corners[0].y, (-20.0f + 110.0f) * (2.0f / 64.0f), 1e-4f);
    EXPECT_EQ(bar->GetHeight(), 20);
    EXPECT_EQ(bar->GetWidth(), 10);
}

TEST_F(UiKitScene, TheRootScalesToItsManualHeight)
{
    struct Case
    {
        int screenHeight;
        int manualHeight;
        float scale;
        float adjustment;
    };
    // The scale is 2 over the manual height whatever the screen, and the adjustment is the manual
    // height over the screen's, for example 768 / 1536 = 0.5. A manual height of 0 cannot be
    // divided by: the root then works with 768.
    const Case cases[] = {{750, 768, 2.0f / 768.0f, 768.0f / 750.0f},
                          {1536, 768, 2.0f / 768.0f, 0.5f},
                          {1536, 0, 2.0f / 768.0f, 0.5f}};
    for (const Case& c : cases)
    {
        screen.screenHeight = c.screenHeight;
        root->manualHeight = c.manualHeight;
        // A new capture for each case, so the count is that case's own: one line for the unusable
        // height and none for the others.
        ScopedLogCapture log;
        Send(root, "Update");
        EXPECT_FLOAT_EQ(NativeOf(root).GetGameObject().GetTransform().GetLocalScale().x, c.scale);
        EXPECT_FLOAT_EQ(root->GetPixelSizeAdjustment(), c.adjustment);
        EXPECT_EQ(log.Count(), c.manualHeight > 0 ? 0u : 1u) << log.All();
    }
}

TEST_F(UiKitScene, AnUnchangedFrameRebuildsNothingAndMovingAPanelRebuildsNothing)
{
    for (int i = 0; i < 10; ++i)
        MakeSprite("S", *panelObject, float(i), 0, 4, 4);
    // The first list builds the new sprites' geometry. It has to come before the count is taken,
    // or that work would be counted as a rebuild by the unchanged frame.
    uikit::GetDrawList(*camera);
    const uint64_t before = uikit::GetRebuildCount();
    uikit::GetDrawList(*camera);
    // The sprites keep their places relative to the panel, so their geometry stays good and the
    // move must not add to the count.
    panelObject->GetTransform().SetLocalPosition(Vector3f(5, 5, 0));
    uikit::GetDrawList(*camera);
    EXPECT_EQ(uikit::GetRebuildCount(), before);
}

TEST_F(UiKitScene, SpriteNamesUnknownEmptyOrRepeatedDrawNothingOrChangeNothing)
{
    uikit::UISprite* sprite = MakeSprite("S", *panelObject, 0, 0, 4, 4);
    uikit::GetDrawList(*camera);
    const uint64_t before = uikit::GetRebuildCount();
    // The sprite already uses this name, so setting it again must not mark it as changed.
    sprite->SetSpriteName(S("white"));
    uikit::GetDrawList(*camera);
    EXPECT_EQ(uikit::GetRebuildCount(), before);
    {
        ScopedLogCapture log;
        sprite->SetSpriteName(S("missing"));
        EXPECT_TRUE(Paths().empty());
        // Makes the widget work through the unknown name a second time. The log must still hold a
        // single line, so a missing sprite does not fill it frame after frame.
        sprite->MarkAsChanged();
        EXPECT_TRUE(Paths().empty());
        EXPECT_EQ(log.Count(), 1u) << log.All();
    }
    sprite->SetSpriteName(S(""));
    EXPECT_TRUE(Paths().empty());
    // Puts a known name back first, so that the missing atlas is the only reason left for drawing
    // nothing.
    sprite->SetSpriteName(S("white"));
    sprite->SetAtlas(nullptr);
    EXPECT_TRUE(Paths().empty());
}

// The list keeps all three entries in their order, with the repeated name in it. A look-up returns
// the first match, the "a" of width 1 and not the one of width 3, and it tells capitals from small
// letters.
TEST_F(UiKitScene, AtlasSpriteListAndFirstMatch)
{
    uikit::UIAtlas* made = MakeAtlas(
        *white, {SpriteData("a", 0, 0, 1, 1), SpriteData("b", 1, 0, 2, 2), SpriteData("a", 2, 0, 3, 3)});
    auto* names = made->GetSpriteList();
    ASSERT_EQ(names->Count(), 3);
    EXPECT_TRUE(vantor::StringEqualsUtf8(names->At(1).Get(), "b"));
    EXPECT_EQ(made->GetSprite(S("a"))->width, 1);
    EXPECT_EQ(made->GetSprite(S("A")), nullptr);
}

// The entry starts left of the texture, at -4. The widget is still drawn, and the log gets one
// line for it in place of a failure.
TEST_F(UiKitScene, ASpriteOutsideItsTextureIsClampedWithOneLine)
{
    uikit::UIAtlas* bad = MakeAtlas(*white, {SpriteData("big", -4, 4, 100, 100)});
    // Starts after the atlas is made, so the line that is counted comes from using the sprite, not
    // from making the atlas.
    ScopedLogCapture log;
    MakeSprite("S", *panelObject, 0, 0, 4, 4, 0, ColorRGBAf(1, 1, 1, 1), bad, "big");
    EXPECT_EQ(Paths().size(), 1u);
    EXPECT_EQ(log.Count(), 1u) << log.All();
}

TEST_F(UiKitScene, AZeroScaleDrawsNothing)
{
    uikit::UISprite* sprite = MakeSprite("S", *panelObject, 0, 0, 4, 4);
    // One axis at 0 is enough: the widget has no area left, even though its own width and height
    // are still 4.
    NativeOf(sprite).GetGameObject().GetTransform().SetLocalScale(Vector3f(0, 1, 1));
    EXPECT_TRUE(Paths().empty());
}

// Loose has no parent, so it is the top of its own tree. The new panel goes there and not on
// Child, which holds the sprite, and the sprite knows its panel as soon as it is added, before any
// draw list is asked for.
TEST_F(UiKitScene, AWidgetWithoutAPanelMakesOneOnItsRoot)
{
    GameObject& loose = MakeObject("Loose", nullptr, kUiLayer);
    GameObject& child = MakeObject("Child", &loose, kUiLayer);
    uikit::UISprite* sprite = AddKit<uikit::UISprite>(child);
    EXPECT_NE(uikit::FindKit<uikit::UIPanel>(loose), nullptr);
    EXPECT_EQ(sprite->m_Panel.Get(), uikit::FindKit<uikit::UIPanel>(loose));
}

TEST_F(UiKitScene, AClonedPanelDrawsItsOwnCopiesAndBothGoCleanly)
{
    GameObject& menu = MakeObject("Menu", rootObject, kUiLayer);
    uikit::UIPanel* original = AddKit<uikit::UIPanel>(menu);
    original->SetDepth(1);
    uikit::UISprite* sprite = MakeSprite("Row", menu, 0, 0, 8, 8, 3, ColorRGBAf(1, 0, 0, 1));
    sprite->SetType(uikit::SpriteType::Sliced);
    ASSERT_EQ(Paths().size(), 1u);
    // The clone comes back as a general object, so the cast also checks that it is a game object.
    // The original is active and already drawn at this point, so the copy is made from a widget
    // that has its geometry and panel.
    auto* copy = dynamic_cast<GameObject*>(CloneObject(menu));
    ASSERT_NE(copy, nullptr);
    uikit::DrawList list = uikit::GetDrawList(*camera);
    ASSERT_EQ(list.items.size(), 2u);
    // The copy keeps the stored fields (depth, colour, size, type) and has its own geometry and panel.
    EXPECT_EQ(list.items[1].widgetDepth, 3);
    EXPECT_EQ(list.items[1].panelDepth, 1);
    EXPECT_FLOAT_EQ(list.items[1].color.r, 1.0f);
    EXPECT_FLOAT_EQ(list.items[1].color.g, 0.0f);
    // Row is Menu's only child, so its copy is child 0 of the cloned menu.
    uikit::UISprite* copied =
        uikit::FindKit<uikit::UISprite>(copy->GetTransform().GetChild(0).GetGameObject());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, sprite);
    // If the two shared one geometry, destroying the original would take it from the copy as well.
    EXPECT_NE(copied->m_Geometry, sprite->m_Geometry);
    EXPECT_EQ(copied->mType, uikit::SpriteType::Sliced);
    EXPECT_EQ(copied->GetWidth(), 8);
    // The original goes first, while its copy is still in use. One item must be left, and none
    // after the copy has gone too.
    DestroyGameObjectHierarchy(menu);
    EXPECT_EQ(Paths().size(), 1u);
    DestroyGameObjectHierarchy(*copy);
    EXPECT_TRUE(Paths().empty());
}

TEST_F(UiKitScene, EveryFrameAnchorsFollowTheirTargetInLateUpdate)
{
    uikit::UISprite* frame = MakeSprite("Frame", *panelObject, 0, 0, 40, 40);
    uikit::UISprite* bar = MakeSprite("Bar", *panelObject, 0, 0, 10, 10);
    // The bar keeps 4 units inside the frame on both sides: from -20 + 4 to 20 - 4 for a frame 40
    // wide, which gives 32.
    bar->leftAnchor->target = Wrap<kavraengine::Transform>(NativeOf(frame).GetGameObject().GetTransform());
    bar->leftAnchor->absolute = 4;
    bar->rightAnchor->target = bar->leftAnchor->target;
    bar->rightAnchor->relative = 1.0f;
    bar->rightAnchor->absolute = -4;
    bar->updateAnchors = uikit::AnchorUpdate::OnUpdate;
    Send(bar, "LateUpdate");
    EXPECT_EQ(bar->GetWidth(), 32);
    frame->SetWidth(60);
    // A change of the target does not reach the bar by itself. The next late update brings it to
    // 60 - 8 = 52.
    EXPECT_EQ(bar->GetWidth(), 32);
    Send(bar, "LateUpdate");
    EXPECT_EQ(bar->GetWidth(), 52);
    // In the on-enable mode a late update leaves it.
    bar->updateAnchors = uikit::AnchorUpdate::OnEnable;
    frame->SetWidth(20);
    Send(bar, "LateUpdate");
    // Had the bar followed, it would be 20 - 8 = 12 wide.
    EXPECT_EQ(bar->GetWidth(), 52);
}

TEST_F(UiKitScene, AWidgetMovedUnderAnotherPanelDrawsThereAndTakesItsAlpha)
{
    GameObject& other = MakeObject("Other", rootObject, kUiLayer);
    uikit::UIPanel* otherPanel = AddKit<uikit::UIPanel>(other);
    otherPanel->SetDepth(5);
    otherPanel->SetAlpha(0.5f);
    uikit::UISprite* sprite = MakeSprite("Row", *panelObject, 0, 0, 8, 8);
    MakeSprite("Stays", *panelObject, 0, 0, 8, 8);
    // Draws once under the first panel, so that the sprite has already been collected there when
    // it is moved. The new parent has to replace that panel and not merely fill an empty place.
    ASSERT_EQ(Paths(), (std::vector<std::string>{"UI Root/Panel/Row", "UI Root/Panel/Stays"}));
    NativeOf(sprite).GetGameObject().GetTransform().SetParent(&other.GetTransform(), 0);
    uikit::DrawList list = uikit::GetDrawList(*camera);
    // Stays is now first, as its panel has the lower depth, and Row has moved to index 1. Its
    // alpha is its own 1 times the new panel's 0.5, and the reference to its panel is the new one
    // as well.
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[1].path, "UI Root/Other/Row");
    EXPECT_EQ(list.items[1].panelDepth, 5);
    EXPECT_FLOAT_EQ(list.items[1].color.a, 0.5f);
    EXPECT_EQ(sprite->m_Panel.Get(), otherPanel);
}

TEST_F(UiKitScene, AnAnchorOnTheCameraSpansItsView)
{
    uikit::UISprite* cover = MakeSprite("Cover", *panelObject, 0, 0, 10, 10);
    const auto target = Wrap<kavraengine::Transform>(camera->GetGameObject().GetTransform());
    // All four sides point at the camera. Left and bottom keep the relative value they were made
    // with, while right and top are set to 1, the far edges of the view.
    for (uikit::AnchorPoint* anchor : {cover->leftAnchor.Get(), cover->rightAnchor.Get(),
                                       cover->bottomAnchor.Get(), cover->topAnchor.Get()})
        anchor->target = target;
    cover->rightAnchor->relative = 1.0f;
    cover->topAnchor->relative = 1.0f;
    cover->ResetAndUpdateAnchors();
    // The camera's view is 64 x 64 units of the root (manual height 64, square screen).
    EXPECT_EQ(cover->GetWidth(), 64);
    EXPECT_EQ(cover->GetHeight(), 64);
}
TEST_F(UiKitScene, ATextureWidgetDrawsItsTextureAndNothingWithoutOne)
{
    GameObject& object = MakeObject("Picture", panelObject, kUiLayer);
    uikit::UITexture* picture = AddKit<uikit::UITexture>(object);
    picture->SetDimensions(10, 10);
    // A size alone does not make it visible: without a texture the widget adds no item, and that
    // holds again once the texture is taken away at the end.
    EXPECT_TRUE(Paths().empty());
    Texture2D& texture = MakeTexture(32, 16, {ColorRGBAf(1, 1, 1, 1)});
    picture->SetMainTexture(Wrap<kavraengine::Texture>(texture));
    uikit::DrawList list = uikit::GetDrawList(*camera);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].textureID, texture.GetInstanceID());
    // Pixel-perfect: the texture's size times the UV rectangle's.
    picture->SetUVRect({0.0f, 0.0f, 0.5f, 1.0f});
    picture->MakePixelPerfect();
    // 32 x 0.5 in width and 16 x 1 in height, so the part of the texture that is shown comes out
    // at one unit per texel.
    EXPECT_EQ(picture->GetWidth(), 16);
    EXPECT_EQ(picture->GetHeight(), 16);
    picture->SetMainTexture(nullptr);
    EXPECT_TRUE(Paths().empty());
}

TEST_F(UiKitScene, ThePanelsViewIsItsClipOrTheScreenInUIUnits)
{
    screen.screenWidth = 1136;
    screen.screenHeight = 640;
    root->manualHeight = 768;
    // Brings the root's scale in line with the new screen and manual height before the view is
    // read.
    Send(root, "Update");
    kavraengine::Vector2 view = panel->GetViewSize();
    // One pixel is 768 / 640 = 1.2 units, so the width of 1136 pixels is 1363.2 units, and the
    // height is the manual height itself.
    EXPECT_FLOAT_EQ(view.x, 1136.0f * 768.0f / 640.0f);
    EXPECT_FLOAT_EQ(view.y, 768.0f);
    panel->SetClipping(uikit::Clipping::HardClip);
    // The region's centre of (5, 5) plays no part in the size; only the last two values come back.
    panel->SetBaseClipRegion({5, 5, 300, 120});
    view = panel->GetViewSize();
    EXPECT_EQ(view.x, 300.0f);
    EXPECT_EQ(view.y, 120.0f);
}

TEST_F(UiKitScene, AUIAnchorPutsItsObjectOnASideOfTheViewOrOfItsContainer)
{
    struct Case
    {
        uikit::AnchorSide side;
        float pixelX, pixelY; // offsets in screen pixels
        float x, y;           // the expected position in UI units (one per pixel here)
    };
    // The view is 64 units wide and high, so its sides are 32 from the centre. Top right with -4
    // on both axes gives 28, and left with 10 gives -32 + 10 = -22, with y in the middle.
    const Case cases[] = {{uikit::AnchorSide::TopRight, -4, -4, 28, 28},
                          {uikit::AnchorSide::BottomLeft, 0, 0, -32, -32},
                          {uikit::AnchorSide::Left, 10, 0, -22, 0},
                          {uikit::AnchorSide::Center, 0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        GameObject& object = MakeObject("Anchored", panelObject, kUiLayer);
        uikit::UIAnchor* anchor = AddKit<uikit::UIAnchor>(object);
        anchor->side = c.side;
        anchor->pixelOffset = {c.pixelX, c.pixelY};
        // The anchor places its object on this message, so the side and the offset have to be set
        // before it.
        Send(anchor, "Start");
        const Vector3f local = object.GetTransform().GetLocalPosition();
        EXPECT_NEAR(local.x, c.x, 1e-3f) << int(c.side);
        EXPECT_NEAR(local.y, c.y, 1e-3f) << int(c.side);
    }
    // On a container widget: its top side, a quarter of its size further up.
    uikit::UISprite* box = MakeSprite("Box", *panelObject, 10, 0, 20, 8);
    GameObject& object = MakeObject("OnBox", panelObject, kUiLayer);
    uikit::UIAnchor* anchor = AddKit<uikit::UIAnchor>(object);
    anchor->side = uikit::AnchorSide::Top;
    anchor->relativeOffset = {0.0f, 0.25f};
    // With a container the side is taken from the widget's box and not from the view. The box is 8
    // high around y = 0, so its top is at 4, and a quarter of its height adds 2, which gives 6. In
    // x the object sits on the box's centre at 10.
    anchor->container = Wrap<kavraengine::GameObject>(NativeOf(box).GetGameObject());
    Send(anchor, "Start");
    EXPECT_NEAR(object.GetTransform().GetLocalPosition().x, 10.0f, 1e-3f);
    EXPECT_NEAR(object.GetTransform().GetLocalPosition().y, 6.0f, 1e-3f);
}
} // namespace
} // namespace uikittest
