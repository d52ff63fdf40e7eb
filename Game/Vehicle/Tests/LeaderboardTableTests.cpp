// The leaderboard table on a code-built board and row prefab: rows from entries for each screen aspect
// class, medal sprites, car pictures (present and missing), the own row's colour (last match wins), the
// slide-in only for rows 0-9, the view centred on the player's position (above 5, limited to 25 and to
// the rows shown), the first opening animation, the one-frame deferral of an inactive panel, and a row
// prefab without its row behaviour.

#include <optional>
#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/Hud/LeaderboardTable.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/UiKit/UiTweens.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace leaderboardtabletest
{
namespace
{
namespace ke = kavraengine;
namespace texts = game::texts;
using game::LeaderboardEntry;
using game::LeaderboardRow;
using game::LeaderboardTable;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

// The screen host functions are plain function pointers that cannot carry state, so the size lives
// in these variables. A test changes them and the next query sees the new size.
int boardScreenWidth = 1136;
int boardScreenHeight = 640;
int BoardScreenWidth()
{
    return boardScreenWidth;
}
int BoardScreenHeight()
{
    return boardScreenHeight;
}

// Makes a managed object, at the root when the parent is null. The result is a raw pointer, so
// callers put it in a Ref or a managed field straight away.
ke::GameObject* NewObject(ke::GameObject* parent, const char* name)
{
    Ref<ke::GameObject> object(vantor::New<ke::GameObject>());
    object->Construct(vantor::StringNew(name));
    if (parent != nullptr)
        Ref<ke::Transform>(object->get_transform())->set_parent(Ref<ke::Transform>(parent->get_transform()).Get());
    return object.Get();
}

template <class T> T* Part(ke::GameObject* parent, const char* name)
{
    return Ref<ke::GameObject>(NewObject(parent, name))->AddComponent<T>();
}

// Each test gets a fresh table with its panel, scroll view, grid and row prefab, built in code. A
// test usually calls SetEntries, then Fill or ShowEntries, and reads the outcome back through Rows
// and Centred.
class LeaderboardTableTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Capturing starts before the board is built, so a test can search what was logged during
        // its own set-up as well.
        log.emplace();
        ScreenHostFunctions screen;
        screen.width = &BoardScreenWidth;
        screen.height = &BoardScreenHeight;
        SetScreenHostFunctions(&screen);
        // With an empty account name no row counts as the player's own; tests that need one set
        // the name themselves.
        game::PlayerAccount::SetPlayerName(S(""));
        car = game::GarageCar::CreateStockCar();
        BuildBoard();
        rowPrefab = BuildRowPrefab(true);
        table->rowPrefab = rowPrefab;
    }
    void TearDown() override
    {
        SetScreenHostFunctions(nullptr);
        // The size variables and the account name outlive the fixture, so they are put back here;
        // otherwise the next test would start with the last case's screen.
        boardScreenWidth = 1136;
        boardScreenHeight = 640;
        game::PlayerAccount::SetPlayerName(S(""));
        log.reset();
        ServicesTest::TearDown();
    }

    // The board: the table, its panel (600 wide) with the opening tweens, the clipping scroll view with
    // the grid and its centring, the busy and frame objects.
    void BuildBoard()
    {
        Ref<ke::GameObject> root(NewObject(nullptr, "Board"));
        table = root->AddComponent<LeaderboardTable>();
        Ref<uikit::UISprite> panel(Part<uikit::UISprite>(root.Get(), "Panel"));
        panel->SetWidth(600);
        panel->SetHeight(400);
        table->panelWidget = panel.Get();
        Ref<ke::GameObject> panelObject(panel->GetGameObject());
        Ref<uikit::TweenAlpha> open(panelObject->AddComponent<uikit::TweenAlpha>());
        open->duration = 0.5f;
        // Both tweens start disabled so that they do not play by themselves. That is also what
        // lets a test see that ShowEntries started the opening.
        open->set_enabled(false);
        table->openTween = open.Get();
        Ref<uikit::TweenWidth> width(panelObject->AddComponent<uikit::TweenWidth>());
        width->duration = 0.5f;
        width->set_enabled(false);
        table->widthTween = width.Get();

        Ref<ke::GameObject> scroll(NewObject(root.Get(), "Scroll"));
        Ref<uikit::UIPanel> clip(scroll->AddComponent<uikit::UIPanel>());
        clip->SetClipping(uikit::Clipping::HardClip);
        // The visible region has the panel's size, 600 by 400, so twelve rows do not fit and
        // centring matters.
        clip->SetBaseClipRegion(ke::Vector4{0.0f, 0.0f, 600.0f, 400.0f});
        table->scrollView = scroll->AddComponent<uikit::UIScrollView>();
        table->scrollView->movement = uikit::ScrollMovement::Vertical;
        Ref<ke::GameObject> gridObject(NewObject(scroll.Get(), "Grid"));
        table->grid = gridObject->AddComponent<uikit::UIGrid>();
        table->grid->arrangement = uikit::GridArrangement::Vertical;
        table->centerOnChild = gridObject->AddComponent<uikit::UICenterScrollViewOnChild>();
        table->busyObject = NewObject(root.Get(), "Busy");
        table->frameObject = NewObject(root.Get(), "Frame");
    }

    // A row: its widget (the alpha the slide-in fades), the row behaviour and its widgets; inactive, as a
    // prefab waits. Without the behaviour when `withRow` is false.
    static ke::GameObject* BuildRowPrefab(bool withRow)
    {
        Ref<ke::GameObject> object(NewObject(nullptr, "BoardRow"));
        Ref<uikit::UISprite> background(object->AddComponent<uikit::UISprite>());
        background->SetWidth(560);
        background->SetHeight(60);
        if (withRow)
        {
            Ref<LeaderboardRow> row(object->AddComponent<LeaderboardRow>());
            row->rankLabel = Part<uikit::UILabel>(object.Get(), "Rank");
            row->medalSprite = Part<uikit::UISprite>(object.Get(), "Medal");
            // A known starting width: a row with a medal keeps 40, so a change made for a rank
            // without one can be seen.
            row->medalSprite->SetWidth(40);
            row->carTexture = Part<uikit::UITexture>(object.Get(), "Car");
            row->carNameLabel = Part<uikit::UILabel>(object.Get(), "CarName");
            row->playerNameLabel = Part<uikit::UILabel>(object.Get(), "Player");
            row->scoreLabel = Part<uikit::UILabel>(object.Get(), "Score");
        }
        object->SetActive(false);
        return object.Get();
    }

    // `count` entries ranked 1.. with players "p<i>" (or the names given) and scores 1000 x (count - i).
    void SetEntries(int count, const std::vector<std::string>& names = {})
    {
        Ref<LeaderboardTable::EntryList> list(LeaderboardTable::EntryList::New());
        for (int i = 0; i < count; ++i)
        {
            Ref<LeaderboardEntry> entry(LeaderboardEntry::New());
            entry->rank = i + 1;
            // The entries share one car, so a single registered picture serves the whole table.
            entry->car = car;
            // Names beyond the end of the given list fall back to "p<i>". The temporary string
            // behind c_str lives until the end of the statement, long enough for S to read it.
            entry->playerName = S(size_t(i) < names.size() ? names[size_t(i)].c_str() : ("p" + std::to_string(i)).c_str());
            entry->score = 1000 * (count - i);
            list->Add(entry);
        }
        table->SetEntries(list.Get());
    }

    // The rows in grid order.
    std::vector<Ref<LeaderboardRow>> Rows()
    {
        std::vector<Ref<LeaderboardRow>> rows;
        Ref<ke::Transform> grid(table->grid->GetTransform());
        // Reads the grid's children afresh on each call, so rows that ClearRows has detached no
        // longer appear. A child without the row behaviour would give an empty Ref.
        for (int32_t i = 0; i < grid->get_childCount(); ++i)
            rows.emplace_back(Ref<ke::GameObject>(Ref<ke::Transform>(grid->GetChild(i))->GetGameObject())
                                  ->GetComponent<LeaderboardRow>());
        return rows;
    }

    // Fills at once (the opening animation has run) with the position.
    void Fill(int32_t position)
    {
        // Skips the opening animation, so the rows exist as soon as ShowEntries returns.
        table->firstShow = false;
        // Forgets the centring of an earlier fill; Centred then reports what this fill did, or
        // "none".
        table->centerOnChild->centeredObject = nullptr;
        table->ShowEntries(position);
    }

    // Turns the centred object into text by finding it among the grid's children, so a failed
    // check names the row. The number is the child index, which starts at 0, not the rank.
    std::string Centred()
    {
        Ref<ke::GameObject> centred(table->centerOnChild->centeredObject);
        if (centred.Get() == nullptr)
            return "none";
        Ref<ke::Transform> grid(table->grid->GetTransform());
        for (int32_t i = 0; i < grid->get_childCount(); ++i)
            if (Ref<ke::Transform>(grid->GetChild(i))->GetGameObject() == centred.Get())
                return "row " + std::to_string(i);
        return "another object";
    }

    std::optional<ScopedLogCapture> log;
    Ref<LeaderboardTable> table;
    Ref<ke::GameObject> rowPrefab;
    Ref<game::GarageCar> car;
};

// The aspect class decides both the row scale and the cell height, and it is looked up again at
// each fill: the same table gives scale 1 at 1136 x 640 and 0.7 at 1024 x 768.
TEST_F(LeaderboardTableTest, RowsScaleAndGridCellsFollowTheAspectClass)
{
    struct Case
    {
        int width, height;
        float scale, cell;
    };
    // 1.775 → class 0, 1.5 → class 2, 1.333 → class 1.
    const Case cases[] = {{1136, 640, 1.0f, 82.0f}, {960, 640, 0.8f, 70.0f}, {1024, 768, 0.7f, 62.0f}};
    for (const Case& c : cases)
    {
        boardScreenWidth = c.width;
        boardScreenHeight = c.height;
        // Detaches the rows of the previous case at once; without it the grid would hold six rows
        // in the second case instead of three.
        table->ClearRows();
        SetEntries(3);
        Fill(-1);
        const std::vector<Ref<LeaderboardRow>> rows = Rows();
        ASSERT_EQ(rows.size(), 3u) << c.width;
        for (const Ref<LeaderboardRow>& row : rows)
        {
            EXPECT_TRUE(Ref<ke::GameObject>(row->GetGameObject())->get_activeSelf());
            const ke::Vector3 scale = Ref<ke::Transform>(row->GetTransform())->get_localScale();
            EXPECT_EQ(scale.x, c.scale) << c.width;
            EXPECT_EQ(scale.y, c.scale) << c.width;
        }
        EXPECT_EQ(table->grid->cellHeight, c.cell) << c.width;
    }
}

TEST_F(LeaderboardTableTest, RowsShowRankMedalCarPlayerAndScore)
{
    Ref<ke::Texture2D> picture = vantor::New<ke::Texture2D>();
    picture->Construct(4, 4);
    // The picture is looked up by prefix plus model name while the rows are filled, so it has to
    // be registered under that path before Fill.
    const std::string path = std::string(texts::kBoardCarPicturePrefix) + Utf8(car->GetModelName());
    // The resource table takes the engine's own object, so the managed texture is translated
    // through its instance id.
    AddResource(path.c_str(), *::Object::LookupInstanceID(picture->GetInstanceID()));
    SetEntries(4);
    Fill(-1);
    const std::vector<Ref<LeaderboardRow>> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    const char* medals[] = {"medal_gold", "medal_silver", "medal_bronze", ""};
    for (int i = 0; i < 4; ++i)
    {
        const Ref<LeaderboardRow>& row = rows[size_t(i)];
        EXPECT_EQ(Utf8(row->rankLabel->GetText()), std::to_string(i + 1));
        EXPECT_EQ(Utf8(row->medalSprite->GetSpriteName()), medals[i]);
        // A rank without medal asks for width 0, which the kit raises to its least width of 2.
        EXPECT_EQ(row->medalSprite->GetWidth(), i < 3 ? 40 : 2) << "only a rank without medal loses the sprite's width";
        EXPECT_EQ(row->carTexture->GetMainTexture(), picture.Get());
        EXPECT_EQ(Utf8(row->carNameLabel->GetText()), Utf8(car->GetFullName()));
        EXPECT_EQ(Utf8(row->GetPlayerName()), "p" + std::to_string(i));
        // The row's index starts at 0 while the rank it shows starts at 1.
        EXPECT_EQ(row->GetIndex(), i);
    }
    // Scores are shown with a thousands separator: the first of four entries has 1000 x 4.
    EXPECT_EQ(Utf8(rows[0]->scoreLabel->GetText()), "4,000");
    EXPECT_EQ(Utf8(rows[3]->scoreLabel->GetText()), "1,000");
}

// No picture is registered here; the fill goes on without raising and leaves the row's texture
// null.
TEST_F(LeaderboardTableTest, AMissingCarPictureLeavesTheTextureEmpty)
{
    SetEntries(1);
    Fill(-1);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0]->carTexture->GetMainTexture(), nullptr);
}

// Two rows carry the player's name. Both get the own colour on their four labels, but the view can
// centre on one, and the later match at index 8 replaces the earlier one at index 3.
TEST_F(LeaderboardTableTest, TheOwnRowIsColouredAndTheLastMatchIsCentred)
{
    game::PlayerAccount::SetPlayerName(S("Ana"));
    std::vector<std::string> names(12, "other");
    names[3] = "Ana";
    names[8] = "Ana";
    SetEntries(12, names);
    Fill(-1);
    const std::vector<Ref<LeaderboardRow>> rows = Rows();
    ASSERT_EQ(rows.size(), 12u);
    const ke::Color own = ke::Color::Make(1.0f, 0.7f, 0.0f, 1.0f);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const bool mine = i == 3 || i == 8;
        for (uikit::UILabel* label : {rows[i]->rankLabel.Get(), rows[i]->carNameLabel.Get(),
                                      rows[i]->playerNameLabel.Get(), rows[i]->scoreLabel.Get()})
        {
            const ke::Color colour = label->GetColor();
            // Comparing the match with mine checks both directions: own rows must have the colour
            // and other rows must not have it.
            EXPECT_EQ(colour.r == own.r && colour.g == own.g && colour.b == own.b && colour.a == own.a, mine) << i;
        }
    }
    EXPECT_EQ(Centred(), "row 7") << "the player's row 8 is the last match; the view centres on child 8 - 1";
    // The centring behaviour is switched off again after use, so it does not go on pulling the
    // view back.
    EXPECT_FALSE(table->centerOnChild->get_enabled());
}

// Delays grow by 0.14 seconds a row, so row 9 starts after 1.26 seconds. Rows 10 and 11 get no
// tweens and must be opaque from the start, since nothing would fade them in.
TEST_F(LeaderboardTableTest, OnlyTheFirstTenRowsSlideIn)
{
    SetEntries(12);
    Fill(-1);
    const std::vector<Ref<LeaderboardRow>> rows = Rows();
    ASSERT_EQ(rows.size(), 12u);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        Ref<ke::GameObject> object(rows[i]->GetGameObject());
        Ref<uikit::TweenPosition> slide(object->GetComponent<uikit::TweenPosition>());
        Ref<uikit::TweenAlpha> fade(object->GetComponent<uikit::TweenAlpha>());
        if (i >= 10)
        {
            EXPECT_EQ(slide.Get(), nullptr) << i;
            EXPECT_EQ(fade.Get(), nullptr) << i;
            EXPECT_EQ(Ref<uikit::UIRect>(object->GetComponent<uikit::UIRect>())->GetAlpha(), 1.0f) << i;
            continue;
        }
        ASSERT_NE(slide.Get(), nullptr) << i;
        ASSERT_NE(fade.Get(), nullptr) << i;
        EXPECT_FLOAT_EQ(slide->delay, static_cast<float>(i) * 0.14f) << i;
        EXPECT_EQ(slide->duration, 0.6f);
        EXPECT_EQ(slide->to.x, 0.0f);
        EXPECT_EQ(slide->from.x, -600.0f) << "600 left of where the row was made (the origin)";
        EXPECT_EQ(slide->from.y, slide->to.y);
        // Slide and fade start together, though the fade lasts 0.2 seconds longer.
        EXPECT_EQ(fade->delay, slide->delay);
        EXPECT_EQ(fade->duration, 0.8f);
        EXPECT_EQ(fade->from, 0.0f);
        EXPECT_EQ(fade->to, 1.0f);
    }
    // The first row has no delay: once its tweens ran it stands at x 0, opaque.
    RunFrames(60);
    Ref<ke::GameObject> first(rows[0]->GetGameObject());
    EXPECT_EQ(Ref<ke::Transform>(first->get_transform())->get_localPosition().x, 0.0f);
    EXPECT_EQ(Ref<uikit::UIRect>(first->GetComponent<uikit::UIRect>())->GetAlpha(), 1.0f);
}

// A position counts from 1 and centres its own row: 6 gives child 5. Large positions are cut
// twice, first to 25 and then to the number of rows. Without a position the player's index,
// counted from 0, is used and the child before it is centred: "p9" gives child 8.
TEST_F(LeaderboardTableTest, ThePositionCentresAboveFiveLimitedToTheRows)
{
    struct Case
    {
        int entries;
        int32_t position;
        const char* account;
        const char* centred;
    };
    const Case cases[] = {
        {12, 4, "", "none"},      // positions up to 5 keep the view at the top
        {12, 5, "", "none"},
        {12, 6, "", "row 5"},
        {30, 30, "", "row 24"},   // treated as 25
        {12, 30, "", "row 11"},   // 25 is beyond the rows: the last row
        {12, -1, "", "none"},     // no position and no account name: the top, nothing highlighted
        {12, -1, "p9", "row 8"},  // no position: the player's row
    };
    for (const Case& c : cases)
    {
        game::PlayerAccount::SetPlayerName(S(c.account));
        table->ClearRows();
        SetEntries(c.entries);
        Fill(c.position);
        EXPECT_EQ(Centred(), c.centred) << c.entries << " rows, position " << c.position;
        EXPECT_FALSE(table->centerOnChild->get_enabled());
        // The table keeps the position as it was passed in; the limits apply to the centring
        // alone, so 30 stays 30 here.
        EXPECT_EQ(table->ownIndex, c.position);
        // Let the destroyed rows go before the next case.
        RunFrame();
    }
    // Covers the whole run of cases: none of them, including those that stay at the top, may have
    // asked the centring to work without a target.
    EXPECT_EQ(log->All().find("nothing to centre on"), std::string::npos) << log->All();
}

// The first call starts the tweens and returns with an empty grid; the rows follow when the
// opening has finished. firstShow is cleared at once, so it tells that the opening has begun, not
// that the rows are there.
TEST_F(LeaderboardTableTest, TheFirstShowOpensThePanelAndFillsWhenTheTweenFinishes)
{
    SetEntries(3);
    table->ShowEntries(-1);
    EXPECT_FALSE(table->firstShow);
    EXPECT_TRUE(table->openTween->get_enabled()) << "played forward";
    EXPECT_EQ(table->widthTween->from, 0);
    // The end width is the one the panel had when it was built, so the opening leaves it at its
    // own size.
    EXPECT_EQ(table->widthTween->to, 600);
    EXPECT_TRUE(Rows().empty()) << "the rows wait for the opening tween";
    // Forty frames are enough for the 0.5 second tweens and the fill that follows them.
    RunFrames(40);
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(table->panelWidget->GetWidth(), 600);

    // Later shows fill at once (the screen clears the rows first).
    table->ClearRows();
    RunFrame();
    SetEntries(2);
    table->ShowEntries(-1);
    EXPECT_EQ(Rows().size(), 2u);
}

// Showing a hidden panel takes two steps: this call activates the objects, and the actual show
// runs a frame later. firstShow tells the steps apart, staying true until the deferred show has
// begun.
TEST_F(LeaderboardTableTest, AnInactivePanelIsActivatedAndShownAFrameLater)
{
    Ref<ke::GameObject> panel(table->panelWidget->GetGameObject());
    panel->SetActive(false);
    // Hidden as well, so that finding them active below proves the table switched them on.
    table->busyObject->SetActive(false);
    table->frameObject->SetActive(false);
    SetEntries(2);
    table->ShowEntries(-1);
    EXPECT_TRUE(panel->get_activeSelf());
    EXPECT_TRUE(table->busyObject->get_activeSelf());
    EXPECT_TRUE(table->frameObject->get_activeSelf()) << "shown with the table while animateFrame";
    EXPECT_TRUE(table->firstShow) << "deferred to the end of the frame";
    RunFrame();
    EXPECT_FALSE(table->firstShow);
    // The deferred show is still the first one, so the opening tween has to run before there are
    // rows.
    RunFrames(40);
    EXPECT_EQ(Rows().size(), 2u);
}

// New objects start active, so the hidden frame object must be the table's doing when animateFrame
// is off.
TEST_F(LeaderboardTableTest, WithoutTheFrameTheFrameObjectIsHidden)
{
    table->animateFrame = false;
    SetEntries(1);
    Fill(-1);
    EXPECT_FALSE(table->frameObject->get_activeSelf());
}

TEST_F(LeaderboardTableTest, ARowPrefabWithoutItsRowStopsTheFillAtTheFirstRow)
{
    table->rowPrefab = BuildRowPrefab(false);
    SetEntries(3);
    // Makes ShowEntries fill within the call itself, so the exception reaches the lambda instead
    // of being raised later from the opening tween.
    table->firstShow = false;
    EXPECT_EQ(rigcartest::Raised([&] { table->ShowEntries(-1); }), "NullReferenceException");
    // The copy of the prefab is attached to the grid before its row behaviour is used, so one
    // child is left behind when the fill breaks off. The other two entries get no object.
    EXPECT_EQ(Ref<ke::Transform>(table->grid->GetTransform())->get_childCount(), 1) << "the fill stopped at row 0";
}

// The rows leave the grid immediately, without waiting for a frame to pass. The entry list stays a
// valid object with no entries, so its Count can be read without a null check.
TEST_F(LeaderboardTableTest, ClearRowsDestroysTheRowsAndEmptiesTheEntries)
{
    SetEntries(3);
    Fill(-1);
    ASSERT_EQ(Rows().size(), 3u);
    table->ClearRows();
    EXPECT_TRUE(Rows().empty()) << "detached at once";
    EXPECT_EQ(Ref<LeaderboardTable::EntryList>(table->GetEntries())->Count(), 0);
}
} // namespace
} // namespace leaderboardtabletest
