// The achievements screen on its built scene with the grid and cell prefabs in the resources: the three
// layouts by aspect class, a short group completed by invisible fillers and a full line without any, the
// real groups, tabs switched back and forth, a tab index past the groups, and the header's way home.

#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/Achievement.h"
#include "Game/Data/Reward.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Scenes/AchievementsScene.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"

namespace achievementstest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::Achievement;
using game::AchievementGrid;
using game::AchievementRow;
using game::AchievementsScreen;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

// The host functions set in SetUp read these two on each call, so a test changes the size by
// writing them through UseScreen. SetUp puts them back to 1920 by 1080, so a size left by one test
// does not reach the next.
int s_Width = 1920;
int s_Height = 1080;

class AchievementsTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        ScreenHostFunctions screen;
        screen.width = [] { return s_Width; };
        screen.height = [] { return s_Height; };
        SetScreenHostFunctions(&screen);
        UseScreen(1920, 1080);
        MakeObject(t::kUiRootName);
        // The builders make objects and behaviours through these hooks, so both are filled in
        // before the first prefab is built. An object is made without a parent, and a behaviour
        // goes on the native object behind the managed one's cachedPtr.
        hooks.makeObject = [](const char* name) { return game::MenuBarPrefabs::MakeChild(nullptr, name); };
        hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
        { return AddBehaviourOfClass(*static_cast<::GameObject*>(object->cachedPtr), klass); };
        AddPrefab(t::kAchievementGridPrefab, game::BuildAchievementGridPrefab(hooks));
        AddPrefab(t::kAchievementCellPrefab, game::BuildAchievementCellPrefab(hooks));
        ::GameObject& tabObject = MakeObject("Tab");
        game::TabButton* tab = AddBehaviour<game::TabButton>(tabObject);
        tab->icon = AddBehaviour<uikit::UISprite>(Child(tabObject, "Icon"));
        tab->background = AddBehaviour<uikit::UISprite>(Child(tabObject, "Body"));
        tab->highlight = AddBehaviour<uikit::UISprite>(Child(tabObject, "Highlight"));
        // The template is switched off before it is registered, so it does not run in the scene as
        // an active tab of its own.
        tabObject.Deactivate();
        AddResource(t::kTabPrefabPath, tabObject);
    }
    void TearDown() override
    {
        // Takes the size functions back before the base class tears down, so that a later suite
        // does not read this suite's sizes.
        SetScreenHostFunctions(nullptr);
        MenuWidgetTest::TearDown();
    }
    static void UseScreen(int width, int height)
    {
        s_Width = width;
        s_Height = height;
    }
    void AddPrefab(const char* path, ke::GameObject* prefab)
    {
        Ref<ke::GameObject> held(prefab);
        AddResource(path, *static_cast<::GameObject*>(held->cachedPtr));
    }
    // A fresh grid from its prefab.
    AchievementGrid* MakeGrid()
    {
        Ref<ke::GameObject> made(game::BuildAchievementGridPrefab(hooks));
        return made->GetComponent<AchievementGrid>();
    }
    // Makes "Feat 0", "Feat 1" and so on. Each one has a reward object: even numbers name "Chrome
    // rims" and odd ones an empty text, which is a different case from an achievement without any
    // reward.
    static Achievement::List* Fixture(int count)
    {
        Ref<Achievement::List> list(Achievement::List::New());
        for (int i = 0; i < count; ++i)
        {
            Ref<Achievement> a(Achievement::New());
            a->SetText(S(("Feat " + std::to_string(i)).c_str()));
            Ref<game::Reward> reward(game::Reward::New());
            reward->SetItemName(S(i % 2 == 0 ? "Chrome rims" : ""));
            a->SetReward(reward.Get());
            list->Add(a);
        }
        return list.Get();
    }
    struct Cell
    {
        std::string text;
        std::string reward;
        float alpha;
        float scale;
    };
    // Reads the cells back from the grid's children in child order, fillers included. A filler is
    // told from a real cell only by its widget's alpha of 0.
    static std::vector<Cell> Cells(AchievementGrid* gridArg)
    {
        Ref<AchievementGrid> grid(gridArg);
        Ref<ke::Transform> parent(grid->grid->GetTransform());
        std::vector<Cell> cells;
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
        {
            Ref<ke::Transform> child(parent->GetChild(i));
            Ref<AchievementRow> row(
                Ref<ke::GameObject>(child->GetGameObject())->GetComponent<AchievementRow>());
            Ref<uikit::UIWidget> widget(row->GetComponent<uikit::UIWidget>());
            cells.push_back({Utf8(row->textLabel->GetText()), Utf8(row->rewardLabel->GetText()),
                             widget->GetAlpha(), child->get_localScale().x});
        }
        return cells;
    }
    // The texts of the current grid's visible cells.
    static std::vector<std::string> Shown(AchievementsScreen* screen)
    {
        std::vector<std::string> texts;
        for (const Cell& cell : Cells(screen->currentGrid.Get()))
            if (cell.alpha > 0.0f)
                texts.push_back(cell.text);
        return texts;
    }
    // The expected texts come from the game's own data in list order, so a comparison with Shown
    // checks the order of the cells as well as their content.
    static std::vector<std::string> GroupTexts(int group)
    {
        Ref<Achievement::List> list(Achievement::FindByKind(group));
        std::vector<std::string> texts;
        for (int32_t i = 0; i < list->Count(); ++i)
            texts.push_back(Utf8(list->At(i)->GetText()));
        return texts;
    }
    // Counts the grids under the panel's list: a grid left over from the tab before would make it
    // 2.
    static int32_t ListGridChildren(AchievementsScreen* screen)
    {
        return Ref<ke::Transform>(screen->tabPanel->listGrid->GetTransform())->get_childCount();
    }

    // Kept for the whole test, because MakeGrid and the scene builder use the hooks again after
    // SetUp.
    game::PrefabHooks hooks;
};

TEST_F(AchievementsTest, AShortGroupGetsInvisibleFillersAndAFullLineNone)
{
    Ref<AchievementGrid> grid(MakeGrid());
    // At 1920 by 1080 a line holds five, so four achievements leave one place for a filler.
    grid->Fill(Fixture(4));
    std::vector<Cell> cells = Cells(grid.Get());
    ASSERT_EQ(cells.size(), 5u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(cells[i].text, "Feat " + std::to_string(i));
        EXPECT_EQ(cells[i].reward, i % 2 == 0 ? "Chrome rims" : "");
        EXPECT_EQ(cells[i].alpha, 1.0f);
    }
    EXPECT_EQ(cells[4].alpha, 0.0f) << "the filler";
    EXPECT_TRUE(grid->grid->m_Reposition);
    // The same grid is filled again. Five achievements complete the line exactly, and cells left
    // from the first fill would bring the count to ten. The count is 5 both times, so the alphas
    // have to show that no filler is among them.
    grid->Fill(Fixture(5));
    cells = Cells(grid.Get());
    ASSERT_EQ(cells.size(), 5u) << "the earlier cells are gone";
    for (const Cell& cell : cells)
        EXPECT_EQ(cell.alpha, 1.0f);
    grid->Fill(Fixture(0));
    EXPECT_TRUE(Cells(grid.Get()).empty()) << "no fillers for an empty list";
    // A group without a reward keeps the prefab's reward text.
    Ref<Achievement::List> plain(Achievement::List::New());
    // No SetReward here, unlike the fixture's odd entries, which have a reward with an empty name.
    Ref<Achievement> bare(Achievement::New());
    bare->SetText(S("Plain"));
    plain->Add(bare);
    grid->Fill(plain.Get());
    EXPECT_EQ(Cells(grid.Get())[0].reward, "");
}

TEST_F(AchievementsTest, TheLayoutFollowsTheAspectClass)
{
    struct Case
    {
        int width, height;
        int32_t perLine;
        float cellWidth, cellHeight, scale;
    };
    // The ratios are about 1.78, 1.6 and 1.33. The middle one keeps the wide cell size and scale
    // and loses only one place per line; the last one also gets smaller cells, scaled to 0.89.
    for (const Case& c :
         {Case{1920, 1080, 5, 185.0f, 170.0f, 1.0f}, Case{1600, 1000, 4, 185.0f, 170.0f, 1.0f},
          Case{1024, 768, 4, 160.0f, 150.0f, 0.89f}})
    {
        // The size has to be set before the grid is made and filled, so a new grid is used for
        // each case.
        UseScreen(c.width, c.height);
        Ref<AchievementGrid> grid(MakeGrid());
        grid->Fill(Fixture(2));
        EXPECT_EQ(grid->grid->maxPerLine, c.perLine) << c.width;
        EXPECT_EQ(grid->grid->cellWidth, c.cellWidth) << c.width;
        EXPECT_EQ(grid->grid->cellHeight, c.cellHeight) << c.width;
        const std::vector<Cell> cells = Cells(grid.Get());
        // Two achievements are completed to one line: three fillers at five per line, two at four
        // per line. The fillers are in the loop below too, so they must have the same scale as the
        // real cells.
        ASSERT_EQ(cells.size(), size_t(c.perLine)) << c.width;
        for (const Cell& cell : cells)
            EXPECT_EQ(cell.scale, c.scale) << c.width;
    }
}

TEST_F(AchievementsTest, TheSceneShowsEachGroupOnEveryVisitOfItsTabAndNothingForAnotherIndex)
{
    Ref<AchievementsScreen> screen(game::BuildAchievementsScene(hooks));
    RunFrames(10);
    ASSERT_NE(screen->header.Get(), nullptr);
    ASSERT_EQ(screen->tabPanel->tabs->Count(), 3);
    EXPECT_EQ(Utf8(Ref<game::TabButton>(screen->tabPanel->tabs->At(1))->GetIconName()),
              std::string(t::kTabIconPrefix) + t::kAchievementTabLabels[1]);
    const std::vector<std::string> group0 = GroupTexts(0);
    // The checks below need a group longer than one line of five; with a shorter one the cell
    // count would include fillers.
    ASSERT_GT(group0.size(), 5u);
    EXPECT_EQ(Shown(screen.Get()), group0);
    EXPECT_EQ(Cells(screen->currentGrid.Get()).size(), group0.size()) << "a long group gets no filler";
    // The scene opens on group 0. This order visits tabs 1 and 2 twice and returns to 0 once, with
    // a real change of tab at each step, so both a first visit and a repeated one are covered.
    for (int tab : {1, 2, 0, 2, 1})
    {
        screen->tabPanel->SelectTabAt(tab);
        RunFrames(5);
        EXPECT_EQ(Shown(screen.Get()), GroupTexts(tab)) << tab;
        EXPECT_EQ(ListGridChildren(screen.Get()), 1) << tab << ": one grid in the list";
    }
    // An index past the groups: the panel's cleared list stays empty.
    Ref<game::TabButton> third(screen->tabPanel->tabs->At(2));
    // The groups are 0 to 2, so 3 is the first index without one. Tab 1 was selected last, so its
    // grid is still in the list and the selection has to clear it.
    third->SetIndex(3);
    screen->tabPanel->SelectTab(third.Get());
    RunFrames(5);
    EXPECT_EQ(ListGridChildren(screen.Get()), 0);
}
} // namespace
} // namespace achievementstest
