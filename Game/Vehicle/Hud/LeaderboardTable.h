#pragma once

// The scrolling table of an online leaderboard: up to 25 rows of rank (medal sprites for the first
// three), car picture, car name, player name and score, the player's own row highlighted, a slide-in for
// the first ten rows and the view centred on the player's position. The leaderboard screen hands it the
// entries and calls ShowEntries with the player's position. Main thread only; a missing link raises the
// runtime's null-reference exception in the call that needs it.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct GarageCar;

// One row of a board (a plain record, filled field by field).
struct LeaderboardEntry : vantor::Object
{
    VANTOR_DECLARE_CLASS(LeaderboardEntry);
    int32_t rank; // 1-based
    vantor::Ref<GarageCar> car;
    vantor::Ref<vantor::ManagedString> playerName;
    int32_t score;

    static LeaderboardEntry* New();
};

// The behaviour of the row prefab: one widget per setter.
struct LeaderboardRow : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LeaderboardRow);

    static constexpr float kEntranceOffset = -600.0f;  // [units] the slide-in starts this far left
    static constexpr float kEntranceStagger = 0.14f;   // [s] per row index
    static constexpr float kEntranceDuration = 0.6f;   // [s] of the position tween
    static constexpr float kFadeDuration = 0.8f;       // [s] of the alpha tween

    vantor::Ref<kavraengine::AnimationCurve> entranceCurve;
    vantor::Ref<uikit::UILabel> rankLabel;
    vantor::Ref<uikit::UISprite> medalSprite;
    vantor::Ref<uikit::UITexture> carTexture;
    vantor::Ref<uikit::UILabel> carNameLabel;
    vantor::Ref<uikit::UILabel> playerNameLabel;
    vantor::Ref<uikit::UILabel> scoreLabel;
    int32_t index;

    // The decimal rank; ranks 1-3 show their medal, any other clears the sprite and gives it width 0.
    void SetRank(int32_t rank);
    // Null: no picture.
    void SetCarTexture(kavraengine::Texture* texture);
    void SetCarName(vantor::ManagedString* text);
    void SetPlayerName(vantor::ManagedString* text);
    vantor::ManagedString* GetPlayerName();
    void SetScore(vantor::ManagedString* text);
    void SetIndexAndAnimate(int32_t value);
    int32_t GetIndex() { return index; }
    // The four labels' colour.
    void SetColor(kavraengine::Color colour);
    // Alpha 0, then a slide in from the left and a fade in, both delayed by index x 0.14 s.
    void PlayEntrance();
};

struct LeaderboardTable : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LeaderboardTable);
    using EntryList = vantor::List<vantor::Ref<LeaderboardEntry>>;

    static constexpr int32_t kMaxRows = 25;       // positions beyond it are treated as the last
    static constexpr int32_t kAnimatedRows = 10;  // rows 0-9 slide in
    static constexpr int32_t kCentreAbove = 5;    // positions up to it keep the view at the top

    bool animateFrame; // shows the frame object with the table; initially true
    vantor::Ref<kavraengine::GameObject> frameObject;
    vantor::Ref<kavraengine::GameObject> rowPrefab;
    vantor::Ref<uikit::UIWidget> panelWidget;
    vantor::Ref<uikit::UIGrid> grid;
    vantor::Ref<uikit::UIScrollView> scrollView;
    vantor::Ref<uikit::UITween> openTween;
    vantor::Ref<uikit::TweenWidth> widthTween;
    vantor::Ref<kavraengine::GameObject> busyObject;
    vantor::Ref<uikit::UICenterScrollViewOnChild> centerOnChild;
    vantor::Ref<EntryList> entries;
    bool firstShow; // initially true
    int32_t ownIndex; // the position the screen gave; -1 none

    EntryList* GetEntries() { return entries.Get(); }
    void SetEntries(EntryList* list) { entries = list; }
    // Destroys every row of the grid and starts an empty entry list.
    void ClearRows();
    // Shows the entries with the player's position: deferred a frame while the panel is inactive, the
    // opening animation (then the rows) the first time, the rows at once afterwards.
    void ShowEntries(int32_t position);
    // One row per entry, the own row highlighted, the view centred on the player's position.
    void FillRows();
};
} // namespace game
