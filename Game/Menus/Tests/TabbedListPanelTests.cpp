// The tabbed list panel on objects built in code with a tab prefab in the resources: tab widths rounded
// half to even, the grid's cells and place, icons from the last atlas that has them, the reveal after
// exactly three end-of-frame waits, an empty revealed list, one more drag component per reveal, rows with
// their own drag component, and no names at all.

#include "Game/GameTexts.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/TabbedListPanel.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace tabbedlisttest
{
namespace
{
namespace ke = kavraengine;
using game::TabbedListPanel;
using game::TabButton;
using servicestest::S;
using servicestest::Utf8;

// The screen's side of the panel: counts the selections it is told of and adds `rows` rows to the list,
// each a row object with a box collider on a child.
struct TabListScreen : vantor::Object
{
    // Managed class made just for these tests, so that the panel's callback has a real object to
    // be bound to.
    VANTOR_DECLARE_CLASS(TabListScreen);
    vantor::Ref<TabbedListPanel> panel;
    int32_t rows;
    int32_t selections;
    int32_t lastIndex;
};

// Stands in for a screen's tab handler. It runs inside the selection itself, so the rows are
// already under the grid when SelectTabAt or CreateTabs returns, and the tests can count them
// without running a frame.
void TabListScreen_OnTab(TabListScreen* self, TabButton* tab, const vantor::Method*)
{
    // The handler gets a bare pointer; this reference holds the screen while the loop below
    // allocates more managed objects.
    vantor::Ref<TabListScreen> screen(self);
    ++screen->selections;
    screen->lastIndex = tab->GetIndex();
    for (int32_t i = 0; i < screen->rows; ++i)
    {
        vantor::Ref<ke::GameObject> row(vantor::New<ke::GameObject>());
        row->Construct(S("Row"));
        // The collider sits on a child and not on the row's root, so that a test can tell which of
        // the two objects received a drag component.
        vantor::Ref<ke::GameObject> hit(vantor::New<ke::GameObject>());
        hit->Construct(S("Hit"));
        hit->AddComponent<ke::BoxCollider>();
        vantor::Ref<ke::Transform>(hit->get_transform())->set_parent(row->get_transform());
        // The row is handed over last, with its child and collider in place, so that whatever the
        // panel looks for below the row is already there.
        screen->panel->AddListItem(row->get_transform());
    }
}
} // namespace

// The description repeats the struct's fields and publishes the handler as OnTab; a change to the
// struct has to be made here too.
VANTOR_CLASS_BEGIN(TabListScreen, "TabbedListTests", "TabListScreen", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(panel, vantor::kFieldPublic)
VANTOR_FIELD(rows, vantor::kFieldPublic)
VANTOR_FIELD(selections, vantor::kFieldPublic)
VANTOR_FIELD(lastIndex, vantor::kFieldPublic)
VANTOR_METHOD("OnTab", &TabListScreen_OnTab)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kTabListTestClasses[] = {&TabListScreen::VantorDescribe};
// The bool exists for the sake of its initialiser, which hands the class table over during static
// initialisation, before a test creates a TabListScreen.
const bool s_TabListTestImageHandedOver = kavraengine::AddScriptImage(
    {"KavraTabbedListTests.dll", kTabListTestClasses, std::size(kTabListTestClasses)});

// Builds a panel with its bar, tab grid, clipped scroll view and list area, plus a screen that
// stays unconnected until a test calls Listen.
class TabbedListPanelTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        // The prefab is registered before the panel exists, so it can be found by the time
        // CreateTabs needs a tab to build from.
        AddTabPrefab();
        ::GameObject& root = MakeObject("Panel");
        panel = AddBehaviour<TabbedListPanel>(root);
        ::GameObject& bar = Child(root, "Bar");
        panel->tabBar = AddBehaviour<uikit::UISprite>(bar);
        panel->tabGrid = AddBehaviour<uikit::UIGrid>(Child(bar, "Tabs"));
        ::GameObject& view = Child(root, "View");
        AddBehaviour<uikit::UIPanel>(view)->SetClipping(uikit::Clipping::SoftClip);
        panel->scrollView = AddBehaviour<uikit::UIScrollView>(view);
        listGridObject = &Child(view, "List");
        panel->listGrid = AddBehaviour<uikit::UIGrid>(*listGridObject);
        // The list area is a sibling of the view, not a parent of the rows. Its alpha is what
        // ListAlpha reads to tell a hidden list from a revealed one.
        panel->listRect = AddBehaviour<uikit::UISprite>(Child(root, "ListArea"));
        screen = vantor::New<TabListScreen>();
        screen->panel = panel;
        // One frame lets the panel's Start run, so each test begins with a started panel.
        RunFrame();
    }
    void TearDown() override
    {
        // A member would otherwise outlive the base class's TearDown, because members are
        // destroyed later, with the fixture object.
        screen = nullptr;
        MenuWidgetTest::TearDown();
    }
    // The tab prefab: an icon, a body and a highlight under the tab.
    void AddTabPrefab()
    {
        ::GameObject& tabObject = MakeObject("Tab");
        TabButton* tab = AddBehaviour<TabButton>(tabObject);
        tab->icon = AddBehaviour<uikit::UISprite>(Child(tabObject, "Icon"));
        tab->background = AddBehaviour<uikit::UISprite>(Child(tabObject, "Body"));
        tab->highlight = AddBehaviour<uikit::UISprite>(Child(tabObject, "Highlight"));
        // The template is itself an object in the scene, so it is switched off before it is handed
        // out as the resource.
        tabObject.Deactivate();
        AddResource(game::texts::kTabPrefabPath, tabObject);
    }
    // Makes an atlas whose entries carry just a name and an 8 by 8 size; the icon lookup is tested
    // by name alone.
    uikit::UIAtlas* MakeAtlas(const char* name, std::initializer_list<const char*> sprites)
    {
        uikit::UIAtlas* atlas = AddBehaviour<uikit::UIAtlas>(MakeObject(name));
        atlas->sprites = vantor::List<vantor::Ref<uikit::UISpriteData>>::New();
        for (const char* sprite : sprites)
        {
            vantor::Ref<uikit::UISpriteData> data(vantor::New<uikit::UISpriteData>());
            data->name = S(sprite);
            data->width = data->height = 8;
            atlas->sprites->Add(data);
        }
        return atlas;
    }
    static vantor::Ref<TabbedListPanel::NameList> Names(std::initializer_list<const char*> names)
    {
        vantor::Ref<TabbedListPanel::NameList> list(TabbedListPanel::NameList::New());
        for (const char* name : names)
            list->Add(S(name));
        return list;
    }
    // Where a test calls this matters: before CreateTabs the automatic selection of tab 0 is
    // counted, after it that selection goes unheard.
    void Listen()
    {
        panel->onTabSelected =
            game::TabCallback::New(screen.Get(), vantor::MethodOf<&TabListScreen_OnTab>());
    }
    // Counts the drag components on the grid's own object, not on the rows. The nested references
    // are temporaries that last to the end of the full expression, so each object is held while
    // the next call uses it.
    int DragComponentsOnTheGrid()
    {
        return int(vantor::Ref<vantor::ArrayOf<vantor::Ref<uikit::UIDragScrollView>>>(
                       vantor::Ref<ke::GameObject>(panel->listGrid->GetGameObject())
                           ->GetComponent<ke::Transform>()
                           ->GetComponents<uikit::UIDragScrollView>())
                       ->Count());
    }
    float ListAlpha() { return panel->listRect->GetAlpha(); }

    TabbedListPanel* panel = nullptr;
    ::GameObject* listGridObject = nullptr;
    vantor::Ref<TabListScreen> screen;
};

TEST_F(TabbedListPanelTest, StartSetsTheRowHeightAndTheListsBottomInset)
{
    // No further frame is run here: the values come from the Start that SetUp's frame has already
    // run.
    EXPECT_EQ(panel->listGrid->cellHeight, 80.0f);
    ASSERT_NE(panel->listRect->bottomAnchor.Get(), nullptr);
    // With a relative part of 0, the fixed offset of 110 is all that sets the bottom edge.
    EXPECT_EQ(panel->listRect->bottomAnchor->relative, 0.0f);
    EXPECT_EQ(panel->listRect->bottomAnchor->absolute, 110);
}

TEST_F(TabbedListPanelTest, TabWidthsRoundHalfToEven)
{
    // The expected widths fit gaps of 10 between tabs: (500 - 2 * 10) / 3 = 160. With four tabs,
    // 400 gives 92.5 and rounds down to 92, while 404 gives 93.5 and rounds up to 94, so both
    // halves land on the even number. 407 gives 94.25, an ordinary rounding, and a single tab has
    // no gap and takes the whole bar.
    struct Case
    {
        int32_t bar;
        int32_t count;
        int32_t width;
    } const cases[] = {{500, 3, 160}, {400, 4, 92}, {402, 4, 93}, {404, 4, 94}, {407, 4, 94}, {100, 1, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(TabbedListPanel::TabWidth(c.bar, c.count), c.width) << c.bar << " / " << c.count;
}

TEST_F(TabbedListPanelTest, CreateTabsBuildsSizesAndPlacesTheTabs)
{
    // The bar width has to be set before CreateTabs, which sizes the tabs from it.
    panel->SetTabBarWidth(500);
    EXPECT_EQ(panel->GetTabBarWidth(), 500);
    panel->CreateTabs(Names({"A", "B", "C"}).Get());
    ASSERT_EQ(panel->tabs->Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        TabButton* tab = panel->tabs->At(i).Get();
        EXPECT_EQ(tab->GetIndex(), i);
        EXPECT_EQ(tab->background->GetWidth(), 160) << i;
        // CreateTabs has already selected tab 0, so that one is opaque and the others are dimmed
        // to half.
        EXPECT_EQ(tab->GetAlpha(), i == 0 ? 1.0f : 0.5f) << i;
        EXPECT_EQ(vantor::Ref<ke::Transform>(tab->GetTransform())->get_localScale().x, 1.0f);
    }
    EXPECT_EQ(Utf8(panel->tabs->At(1)->GetIconName()), std::string(game::texts::kTabIconPrefix) + "B");
    // The cell is the tab's width plus the gap, 160 + 10.
    EXPECT_EQ(panel->tabGrid->cellWidth, 170.0f);
    const ke::Vector3 place = vantor::Ref<ke::Transform>(panel->tabGrid->GetTransform())->get_localPosition();
    // Half of the two cells between the first and the last tab, 2 * 170 / 2, moved left so that
    // the row is centred on the bar.
    EXPECT_EQ(place.x, -170.0f);
    EXPECT_EQ(panel->selectedIndex, 0);
    // A click on a tab selects it.
    Listen();
    // The handler is called directly, without a tap, which shows that the tab itself passes its
    // index on to the panel.
    panel->tabs->At(2)->OnClick();
    EXPECT_EQ(panel->selectedIndex, 2);
    EXPECT_EQ(screen->lastIndex, 2);
    EXPECT_EQ(panel->tabs->At(2)->GetAlpha(), 1.0f);
    EXPECT_EQ(panel->tabs->At(0)->GetAlpha(), 0.5f);
}

TEST_F(TabbedListPanelTest, TheLastAtlasHoldingTheIconWins)
{
    const std::string icon = std::string(game::texts::kTabIconPrefix) + "B";
    uikit::UIAtlas* first = MakeAtlas("First", {icon.c_str()});
    uikit::UIAtlas* other = MakeAtlas("Other", {"tab_Z"});
    uikit::UIAtlas* last = MakeAtlas("Last", {"x", icon.c_str()});
    // The order is what the test is about: the matching atlas that should win stands in the
    // middle, with an earlier match before it and an atlas without the icon after it. Neither
    // taking the first match nor taking the final entry would pass.
    panel->iconAtlases->Add(first);
    panel->iconAtlases->Add(last);
    panel->iconAtlases->Add(other);
    panel->SetTabBarWidth(300);
    panel->CreateTabs(Names({"A", "B"}).Get());
    ASSERT_EQ(panel->tabs->Count(), 2);
    EXPECT_EQ(panel->tabs->At(1)->icon->mAtlas.Get(), last);
    // No atlas has the first tab's icon: the name is set all the same.
    EXPECT_EQ(panel->tabs->At(0)->icon->mAtlas.Get(), nullptr);
    EXPECT_EQ(Utf8(panel->tabs->At(0)->GetIconName()), std::string(game::texts::kTabIconPrefix) + "A");
}

TEST_F(TabbedListPanelTest, TheListIsRevealedAfterExactlyThreeEndOfFrameWaits)
{
    panel->SetTabBarWidth(400);
    screen->rows = 2;
    panel->CreateTabs(Names({"A", "B"}).Get());
    // The screen sets its callback after CreateTabs: the first selection reaches nobody.
    Listen();
    EXPECT_EQ(screen->selections, 0);
    // Lets the reveal begun by CreateTabs finish, so that the frames counted below belong to the
    // next selection alone. It also leaves the first drag component on the grid.
    RunFrames(3);
    EXPECT_EQ(ListAlpha(), 1.0f);
    panel->SelectTabAt(1);
    EXPECT_EQ(screen->selections, 1);
    EXPECT_EQ(ListAlpha(), 0.0f);
    EXPECT_EQ(listGridObject->GetTransform().GetChildrenCount(), 2u);
    // Two frames are checked as well as the third, so a reveal that came too early would fail too.
    RunFrames(2);
    EXPECT_EQ(ListAlpha(), 0.0f);
    RunFrame();
    EXPECT_EQ(ListAlpha(), 1.0f);
    // Rows got no drag component of their own; the grid one more per reveal.
    EXPECT_EQ(DragComponentsOnTheGrid(), 2);
    panel->SelectTabAt(0);
    RunFrames(3);
    EXPECT_EQ(DragComponentsOnTheGrid(), 3);
    // Still two and not four: the rows of the earlier selection are gone before the handler adds
    // its own.
    EXPECT_EQ(listGridObject->GetTransform().GetChildrenCount(), 2u);
}

TEST_F(TabbedListPanelTest, ACallbackAddingNothingLeavesAnEmptyRevealedList)
{
    panel->SetTabBarWidth(400);
    screen->rows = 3;
    Listen();
    panel->CreateTabs(Names({"A", "B"}).Get());
    EXPECT_EQ(listGridObject->GetTransform().GetChildrenCount(), 3u);
    RunFrames(3);
    screen->rows = 0;
    panel->SelectTabAt(1);
    // Checked with no frame in between, so the old rows have to leave the grid at once and not at
    // the end of the frame.
    EXPECT_EQ(listGridObject->GetTransform().GetChildrenCount(), 0u);
    RunFrames(3);
    EXPECT_EQ(ListAlpha(), 1.0f);
    // One selection by CreateTabs, heard because Listen came first, and one by SelectTabAt.
    EXPECT_EQ(screen->selections, 2);
}

TEST_F(TabbedListPanelTest, RowsTakeTheirOwnDragComponentWhenTheGridDoesNot)
{
    // Set before CreateTabs, because the selection made there already adds rows.
    panel->dragOnListGrid = false;
    panel->SetTabBarWidth(400);
    screen->rows = 2;
    Listen();
    panel->CreateTabs(Names({"A"}).Get());
    RunFrames(3);
    EXPECT_EQ(DragComponentsOnTheGrid(), 0);
    Transform& list = listGridObject->GetTransform();
    ASSERT_EQ(list.GetChildrenCount(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        ::GameObject& hit = list.GetChild(i).GetChild(0).GetGameObject();
        // The scene tree gives the native object, and the component lookup is on its managed
        // wrapper. The object examined is the row's child, the one that carries the collider.
        auto* managed = static_cast<ke::GameObject*>(ScriptingWrapperForObject(&hit));
        EXPECT_NE(managed->GetComponent<uikit::UIDragScrollView>(), nullptr) << i;
        EXPECT_EQ(list.GetChild(i).GetLocalScale(), Vector3f(1.0f, 1.0f, 1.0f)) << i;
    }
}

TEST_F(TabbedListPanelTest, NoNamesBuildNothing)
{
    // The capture has to start before the calls whose message it should hold.
    ScopedLogCapture log;
    Listen();
    panel->CreateTabs(Names({}).Get());
    // A null list is taken the same way as an empty one: no tabs, no selection and no crash.
    panel->CreateTabs(nullptr);
    EXPECT_EQ(panel->tabs->Count(), 0);
    EXPECT_EQ(screen->selections, 0);
    EXPECT_NE(log.All().find(game::texts::kTabsWithoutNamesLog), std::string::npos);
    // Selecting a tab that does not exist does nothing.
    panel->SelectTabAt(0);
    EXPECT_EQ(screen->selections, 0);
}
} // namespace
} // namespace tabbedlisttest
