/*
 * Builds a scrolling ranking from a list of entries, one prefab copy per entry. A caller clears
 * the old rows, then supplies entries, then calls ShowEntries with the player's position, or -1 if
 * it is unknown; the order matters because clearing also replaces the list, and filling only adds
 * rows. An inactive panel is first switched on by a coroutine that returns to ShowEntries after
 * the end of the frame. The first showing plays an opening tween whose end triggers FillRows, and
 * later ones fill at once. The table keeps the position and the first-show flag between these
 * steps.
 */
#include "Game/Vehicle/Hud/LeaderboardTable.h"

#include <algorithm>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
// Row scale and grid cell height of an aspect class (0 the widest screens, 1 the narrowest).
struct RowLayout
{
    float scale;
    float cellHeight;
};
// The cell heights are not the scale times 82, which would give 57.4 for class 1 and 65.6 for
// class 2, so scale and height have to be changed as a pair. Class 0 and any unlisted value get
// the full size.
RowLayout RowLayoutOf(int32_t aspectClass)
{
    switch (aspectClass)
    {
    case 1: return {0.7f, 62.0f};
    case 2: return {0.8f, 70.0f};
    default: return {1.0f, 82.0f};
    }
}

// Only rows that carry the account's name are tinted with this; the others keep the prefab's label
// colours.
const ke::Color kOwnRowColour = ke::Color::Make(1.0f, 0.7f, 0.0f, 1.0f);
} // namespace

LeaderboardEntry* LeaderboardEntry::New()
{
    // The caller fills the fields. FillRows asks the car for its names without a check, so an
    // entry needs its car before the table is filled.
    return vantor::New<LeaderboardEntry>();
}

void LeaderboardRow::SetRank(int32_t rank)
{
    Ref<vantor::StringBuilder> text = vantor::StringBuilder::New();
    text->AppendInt32(rank);
    rankLabel->SetText(text->ToManagedString());
    // Ranks 1, 2 and 3 take medal sprites 0, 1 and 2. The lower bound keeps a rank of 0 or less
    // from indexing in front of the array; such a rank still shows its number.
    if (rank >= 1 && rank <= 3)
    {
        medalSprite->SetSpriteName(vantor::StringNew(texts::kBoardMedalSprites[rank - 1]));
        return;
    }
    medalSprite->SetSpriteName(vantor::StringEmpty());
    // Width 0 leaves no room for a medal that is not there. The medal branch sets no width, so the
    // method expects a freshly made row, which is what FillRows gives it.
    medalSprite->SetWidth(0);
}

void LeaderboardRow::SetCarTexture(ke::Texture* texture)
{
    carTexture->SetMainTexture(texture);
}

void LeaderboardRow::SetCarName(vantor::ManagedString* text)
{
    carNameLabel->SetText(text);
}

void LeaderboardRow::SetPlayerName(vantor::ManagedString* text)
{
    playerNameLabel->SetText(text);
}

vantor::ManagedString* LeaderboardRow::GetPlayerName()
{
    // Reads the text back from the label, so FillRows compares the account name with what the row
    // holds.
    return playerNameLabel->GetText();
}

void LeaderboardRow::SetScore(vantor::ManagedString* text)
{
    scoreLabel->SetText(text);
}

void LeaderboardRow::SetIndexAndAnimate(int32_t value)
{
    // Stored first, because PlayEntrance works out its delay from the index.
    index = value;
    PlayEntrance();
}

void LeaderboardRow::SetColor(ke::Color colour)
{
    // Tints the four labels only; the medal and the car picture keep their own colours.
    rankLabel->SetColor(colour);
    carNameLabel->SetColor(colour);
    playerNameLabel->SetColor(colour);
    scoreLabel->SetColor(colour);
}

// Expects the row to be in the grid already, because the slide is worked out from its current
// local position. A call adds two new tween components, so it is meant to run once per row.
void LeaderboardRow::PlayEntrance()
{
    Ref<ke::GameObject> row(GetGameObject());
    Ref<uikit::UIRect> widget(row->GetComponent<uikit::UIRect>());
    // Hidden at once, because the fade starts only after the delay; a waiting row would otherwise
    // stand in view before it slides in.
    widget->SetAlpha(0.0f);
    // The rows come in one after another: row 0 without delay, row 1 after one stagger, row 4
    // after four.
    const float delay = static_cast<float>(index) * kEntranceStagger;
    const Vector3 at = Ref<ke::Transform>(GetTransform())->get_localPosition();

    Ref<uikit::TweenPosition> slide(row->AddComponent<uikit::TweenPosition>());
    slide->from = Vector3{at.x + kEntranceOffset, at.y, at.z};
    // The slide ends at x 0, whatever x the row had, while y and z stay. A row found at x 0 starts
    // at kEntranceOffset.
    slide->to = Vector3{0.0f, at.y, at.z};
    slide->delay = delay;
    slide->animationCurve = entranceCurve;
    slide->duration = kEntranceDuration;
    slide->PlayForward();

    Ref<uikit::TweenAlpha> fade(row->AddComponent<uikit::TweenAlpha>());
    // The same delay as the slide, so both begin together although their durations are set
    // separately.
    fade->delay = delay;
    fade->from = 0.0f;
    fade->to = 1.0f;
    fade->duration = kFadeDuration;
    fade->PlayForward();
}

void LeaderboardTable::ClearRows()
{
    Ref<ke::Transform> rows(grid->GetTransform());
    // The kit detaches a destroyed object at once, so the count falls with each row.
    while (rows->get_childCount() > 0)
        uikit::NGUITools::Destroy(Ref<ke::Transform>(rows->GetChild(0))->GetGameObject());
    // A new list instead of emptying the old one, so a caller that still holds the old list keeps
    // its contents.
    entries = EntryList::New();
}

void LeaderboardTable::ShowEntries(int32_t position)
{
    // Stored first, because the waiting coroutine and FillRows both take the position from the
    // field.
    ownIndex = position;
    if (!animateFrame)
        frameObject->SetActive(false);
    // If the panel is still inactive when the coroutine calls back, for instance under an inactive
    // parent, this branch starts another wait.
    if (!panelWidget->get_isActiveAndEnabled())
    {
        StartCoroutine(vantor::StringNew(texts::kBoardWaitAndShowRoutine));
        return;
    }
    if (!firstShow)
    {
        FillRows();
        return;
    }
    // Cleared before the tween starts, so this path is taken once and FillRows is hooked to the
    // tween's end only once.
    firstShow = false;
    openTween->PlayForward();
    widthTween->from = 0;
    // The present width is the target, so it has to be read before PlayForward begins to change
    // the width from 0.
    widthTween->to = panelWidget->GetWidth();
    widthTween->PlayForward();
    // The rows wait for the end of the opening tween alone; the width tween's end is not awaited.
    openTween->AddOnFinished(uikit::EventDelegate::New(this, vantor::StringNew(texts::kBoardFillRowsMethod)));
}

void LeaderboardTable::FillRows()
{
    Ref<vantor::ManagedString> account(PlayerAccount::GetPlayerName());
    // Without an account name no row is marked; an empty one would otherwise match an entry whose
    // name is empty too.
    const bool named = vantor::StringLength(account.Get()) > 0;
    const RowLayout layout = RowLayoutOf(GameGlobals::GetAspectClass());
    int32_t playerRow = -1;
    Ref<EntryList> list(entries);
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<LeaderboardEntry> entry(list->At(i));
        Ref<ke::GameObject> row(vantor::As<ke::GameObject>(ke::Object::Instantiate(rowPrefab.Get())));
        row->SetActive(true);
        Ref<ke::Transform> transform(row->get_transform());
        grid->AddChild(transform.Get());
        // Overwrites the prefab's own scale and, coming after AddChild, any scale left by the
        // change of parent.
        transform->set_localScale(Vector3{layout.scale, layout.scale, layout.scale});
        grid->cellHeight = layout.cellHeight;

        Ref<LeaderboardRow> cells(row->GetComponent<LeaderboardRow>());
        cells->SetRank(entry->rank);
        Ref<GarageCar> car(entry->car);
        Ref<vantor::StringBuilder> picture = vantor::StringBuilder::New();
        // The picture's resource path is the prefix followed by the model name, whereas the label
        // gets the full name.
        picture->AppendUtf8(texts::kBoardCarPicturePrefix)->Append(car->GetModelName());
        cells->SetCarTexture(vantor::As<ke::Texture>(ke::Resources::Load(picture->ToManagedString())));
        cells->SetCarName(car->GetFullName());
        cells->SetPlayerName(entry->playerName.Get());
        cells->SetScore(vantor::FormatInt64(entry->score, texts::kBoardScoreFormat));
        cells->index = i;
        // Only the first kAnimatedRows rows slide in. The rest are in view at once, since a delay
        // that grows with the index would keep far rows hidden for long.
        if (i < kAnimatedRows)
            cells->PlayEntrance();

        // If several rows carry the account's name, all of them are coloured and the last one is
        // remembered.
        if (named && vantor::StringEquals(account.Get(), cells->GetPlayerName()))
        {
            cells->SetColor(kOwnRowColour);
            playerRow = i;
        }
    }

    // Goes back to the start before centring, so no earlier scroll position carries over.
    scrollView->ResetPosition();
    // A given position wins; the row found by name counts only when the position is -1. Given
    // positions count from 1, so position 12 means child 11 below.
    int32_t centre = ownIndex != -1 ? std::min(ownIndex, kMaxRows) : playerRow;
    // A position past the rows shown centres on the last row (the grid has no child beyond it).
    const int32_t rows = Ref<vantor::List<Ref<ke::Transform>>>(grid->GetChildList())->Count();
    // With 25 children a centre of 40 becomes 25, and child 24, the last, is picked.
    centre = std::min(centre, rows);
    // Low positions leave the list at its start, where ResetPosition has put it.
    if (centre > kCentreAbove)
        centerOnChild->CenterOn(grid->GetChild(centre - 1));
    // Switched off after the jump, so the component does not recentre the list after the player's
    // own drags.
    centerOnChild->set_enabled(false);
}

namespace
{
void LeaderboardEntry_ctor(LeaderboardEntry*, const Method*) {}
void LeaderboardRow_ctor(LeaderboardRow* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void LeaderboardRow_SetRank(LeaderboardRow* self, int32_t rank, const Method*)
{
    Ref<LeaderboardRow>(self)->SetRank(rank);
}
void LeaderboardRow_SetCarTexture(LeaderboardRow* self, ke::Texture* texture, const Method*)
{
    Ref<LeaderboardRow>(self)->SetCarTexture(texture);
}
void LeaderboardRow_SetCarName(LeaderboardRow* self, vantor::ManagedString* text, const Method*)
{
    Ref<LeaderboardRow>(self)->SetCarName(text);
}
void LeaderboardRow_SetPlayerName(LeaderboardRow* self, vantor::ManagedString* text, const Method*)
{
    Ref<LeaderboardRow>(self)->SetPlayerName(text);
}
vantor::ManagedString* LeaderboardRow_GetPlayerName(LeaderboardRow* self, const Method*)
{
    return Ref<LeaderboardRow>(self)->GetPlayerName();
}
void LeaderboardRow_SetScore(LeaderboardRow* self, vantor::ManagedString* text, const Method*)
{
    Ref<LeaderboardRow>(self)->SetScore(text);
}
void LeaderboardRow_SetIndexAndAnimate(LeaderboardRow* self, int32_t value, const Method*)
{
    Ref<LeaderboardRow>(self)->SetIndexAndAnimate(value);
}
int32_t LeaderboardRow_GetIndex(LeaderboardRow* self, const Method*)
{
    return Ref<LeaderboardRow>(self)->GetIndex();
}
void LeaderboardRow_SetColor(LeaderboardRow* self, ke::Color colour, const Method*)
{
    Ref<LeaderboardRow>(self)->SetColor(colour);
}
void LeaderboardRow_PlayEntrance(LeaderboardRow* self, const Method*)
{
    Ref<LeaderboardRow>(self)->PlayEntrance();
}

void LeaderboardTable_ctor(LeaderboardTable* self, const Method*)
{
    Ref<LeaderboardTable> table(self);
    ke::ScriptBehaviour::Construct(table.Get());
    table->animateFrame = true;
    // Makes the first ShowEntries with an active panel play the opening.
    table->firstShow = true;
    // Stands for no known position; FillRows then relies on the row with the account's name.
    table->ownIndex = -1;
}
LeaderboardTable::EntryList* LeaderboardTable_GetEntries(LeaderboardTable* self, const Method*)
{
    return Ref<LeaderboardTable>(self)->GetEntries();
}
void LeaderboardTable_SetEntries(LeaderboardTable* self, LeaderboardTable::EntryList* list, const Method*)
{
    Ref<LeaderboardTable>(self)->SetEntries(list);
}
void LeaderboardTable_ClearRows(LeaderboardTable* self, const Method*)
{
    Ref<LeaderboardTable>(self)->ClearRows();
}
void LeaderboardTable_ShowEntries(LeaderboardTable* self, int32_t position, const Method*)
{
    Ref<LeaderboardTable>(self)->ShowEntries(position);
}
void LeaderboardTable_FillRows(LeaderboardTable* self, const Method*)
{
    Ref<LeaderboardTable>(self)->FillRows();
}
vantor::ManagedCoroutine LeaderboardTable_WaitAndShow(LeaderboardTable* self, const Method*)
{
    // Lives in the coroutine's own frame, so the table stays held across the wait.
    Ref<LeaderboardTable> table(self);
    Ref<ke::GameObject>(table->panelWidget->GetGameObject())->SetActive(true);
    Ref<ke::GameObject>(table->scrollView->GetGameObject())->SetActive(true);
    table->busyObject->SetActive(true);
    if (table->animateFrame)
        table->frameObject->SetActive(true);
    co_yield Ref<ke::WaitForEndOfFrame>(ke::WaitForEndOfFrame::New());
    // The position is read after the wait, so a ShowEntries call made in the meantime decides it.
    table->ShowEntries(table->ownIndex);
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

// ShowEntries reaches the waiting coroutine and the fill by name, through two strings in texts, so
// renaming either method here needs its string changed as well.
VANTOR_CLASS_BEGIN(LeaderboardEntry, "", "LeaderboardEntry", vantor::Object, kTypePublic)
VANTOR_FIELD(rank, kFieldPublic)
VANTOR_FIELD(car, kFieldPublic)
VANTOR_FIELD(playerName, kFieldPublic)
VANTOR_FIELD(score, kFieldPublic)
VANTOR_METHOD(".ctor", &LeaderboardEntry_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LeaderboardRow, "", "LeaderboardRow", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(entranceCurve, kFieldPublic)
VANTOR_FIELD(rankLabel, kFieldPublic)
VANTOR_FIELD(medalSprite, kFieldPublic)
VANTOR_FIELD(carTexture, kFieldPublic)
VANTOR_FIELD(carNameLabel, kFieldPublic)
VANTOR_FIELD(playerNameLabel, kFieldPublic)
VANTOR_FIELD(scoreLabel, kFieldPublic)
VANTOR_FIELD(index, kFieldPublic)
VANTOR_METHOD(".ctor", &LeaderboardRow_ctor)
VANTOR_METHOD("SetRank", &LeaderboardRow_SetRank)
VANTOR_METHOD("SetCarTexture", &LeaderboardRow_SetCarTexture)
VANTOR_METHOD("SetCarName", &LeaderboardRow_SetCarName)
VANTOR_METHOD("SetPlayerName", &LeaderboardRow_SetPlayerName)
VANTOR_METHOD("GetPlayerName", &LeaderboardRow_GetPlayerName)
VANTOR_METHOD("SetScore", &LeaderboardRow_SetScore)
VANTOR_METHOD("SetIndexAndAnimate", &LeaderboardRow_SetIndexAndAnimate)
VANTOR_METHOD("GetIndex", &LeaderboardRow_GetIndex)
VANTOR_METHOD("SetColor", &LeaderboardRow_SetColor)
VANTOR_METHOD("PlayEntrance", &LeaderboardRow_PlayEntrance)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LeaderboardTable, "", "LeaderboardTable", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(animateFrame, kFieldPublic)
VANTOR_FIELD(frameObject, kFieldPublic)
VANTOR_FIELD(rowPrefab, kFieldPublic)
VANTOR_FIELD(panelWidget, kFieldPublic)
VANTOR_FIELD(grid, kFieldPublic)
VANTOR_FIELD(scrollView, kFieldPublic)
VANTOR_FIELD(openTween, kFieldPublic)
VANTOR_FIELD(widthTween, kFieldPublic)
VANTOR_FIELD(busyObject, kFieldPublic)
VANTOR_FIELD(centerOnChild, kFieldPublic)
VANTOR_FIELD(entries, kFieldPublic)
VANTOR_FIELD(firstShow, kFieldPublic)
VANTOR_FIELD(ownIndex, kFieldPublic)
VANTOR_METHOD(".ctor", &LeaderboardTable_ctor)
VANTOR_METHOD("GetEntries", &LeaderboardTable_GetEntries)
VANTOR_METHOD("SetEntries", &LeaderboardTable_SetEntries)
VANTOR_METHOD("ClearRows", &LeaderboardTable_ClearRows)
VANTOR_METHOD("ShowEntries", &LeaderboardTable_ShowEntries)
VANTOR_METHOD("FillRows", &LeaderboardTable_FillRows)
VANTOR_METHOD("WaitAndShow", &LeaderboardTable_WaitAndShow)
VANTOR_CLASS_END()
} // namespace game
