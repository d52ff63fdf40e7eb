/*
 * Builds the mode selection: one card per game mode, a row on the card for each variant, and the
 * way from a click to the track selection. Start sets up the header and schedules BuildModeList,
 * which counts the player's medals once and has BuildCard and BuildRow fill the cards and rows.
 * Clicks come back through delegates that look their target method up by name, so they depend on
 * the class tables at the end. A choice ends in GoToTrackSelect, which leaves mode and variant in
 * RaceController's statics before it changes the scene.
 */
#include "Game/Menus/Screens/ModeSelectScreen.h"

#include <algorithm>
#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/Achievement.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/Reward.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Menus/Screens/TrackSelectScreen.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// Static, so the position outlives a screen instance: OnCardCentred writes it and the next
// BuildModeList centres the same card again. It starts at 0, the first card.
int32_t ModeSelectScreen::lastCardIndex = 0;

using screenparts::InstantiatePrefab;
using screenparts::LabelText;
using screenparts::LoadPrefab;
using screenparts::SetLabel;
using screenparts::SetPartActive;
using screenparts::UpperCase;
using screenparts::Utf8;

namespace
{
// For this mode OnVariantChosen passes variant 0 on, whatever variantId the clicked row carries.
constexpr int32_t kModeWithoutVariants = 4;

ManagedString* Text(const std::string& text)
{
    return vantor::StringNew(text.c_str());
}

// n, the separator and m ("3 / 4").
ManagedString* CountText(int32_t n, int32_t m)
{
    // Example: n = 3 and m = 4 give "3", the separator and "4". Neither number is limited here;
    // BuildRow caps the first one itself where it needs that.
    return Text(std::to_string(n) + texts::kCountSeparator + std::to_string(m));
}

ManagedString* PercentText(int32_t percent)
{
    return Text(std::to_string(percent) + texts::kPercentSuffix);
}

// The class of a garage car's power-to-weight figure, or null without a car.
CarClass* ClassOf(GarageCar* car)
{
    return car == nullptr ? nullptr : Ref<GarageCar>(car)->GetCarClass();
}

// Compares classes by GetIndex and not by pointer, so two CarClass objects with the same index
// count as equal. A null list, a null class and an empty list all give false, which means that a
// player without a car is refused.
bool ClassAllowed(CarClass::List* allowed, CarClass* carClass)
{
    if (allowed == nullptr || carClass == nullptr)
        return false;
    Ref<CarClass::List> list(allowed);
    const int32_t number = Ref<CarClass>(carClass)->GetIndex();
    for (int32_t i = 0; i < list->Count(); ++i)
        if (Ref<CarClass>(list->At(i))->GetIndex() == number)
            return true;
    return false;
}

// No class gives an empty string and not null, so the popup text can be built for a player without
// a car too.
ManagedString* ClassName(CarClass* carClass)
{
    return carClass == nullptr ? vantor::StringEmpty() : Ref<CarClass>(carClass)->GetName();
}
} // namespace

// ---- RewardIconSlot

void RewardIconSlot::ShowPending(int32_t kind)
{
    // Shows a reward still to be earned. Soft currency and items appear as text; an unknown kind
    // leaves label and sprite as they are.
    switch (kind)
    {
    case Reward::kSoftCurrency:
        SetPartActive(label.Get(), true);
        SetLabel(label.Get(), vantor::StringNew(texts::kRewardSoftText));
        SetPartActive(sprite.Get(), false);
        break;
    case Reward::kHardCurrency:
        // Hard currency looks the same before and after the award, so both states share one path.
        ShowAwarded(kind);
        break;
    case Reward::kCar:
    case Reward::kBodyKit:
    case Reward::kBodyFinish:
    case Reward::kRimFinish:
        SetPartActive(label.Get(), true);
        SetLabel(label.Get(), vantor::StringNew(texts::kRewardItemText));
        SetPartActive(sprite.Get(), false);
        break;
    default:
        break;
    }
}

void RewardIconSlot::ShowAwarded(int32_t kind)
{
    // Stays null only on the paths that return early; each case that reaches the code after the
    // switch has set a name.
    const char* spriteName = nullptr;
    switch (kind)
    {
    case Reward::kSoftCurrency:
        // Soft currency has no sprite of its own here: the label is switched on with the text it
        // already holds.
        SetPartActive(label.Get(), true);
        SetPartActive(sprite.Get(), false);
        return;
    case Reward::kHardCurrency:
        spriteName = texts::kRewardHardSprite;
        break;
    case Reward::kCar:
        spriteName = texts::kRewardCarSprite;
        break;
    case Reward::kBodyKit:
        spriteName = texts::kRewardKitSprite;
        break;
    case Reward::kBodyFinish:
    case Reward::kRimFinish:
        spriteName = texts::kRewardFinishSprite;
        break;
    default:
        // Leaving before label or sprite is touched keeps the slot as it was for an unknown kind,
        // such as the -1 that BuildRow passes for an achievement without a reward.
        return;
    }
    SetPartActive(sprite.Get(), true);
    if (sprite)
        sprite->SetSpriteName(vantor::StringNew(spriteName));
    SetPartActive(label.Get(), false);
}

// ---- RowProgressBar

void RowProgressBar::SetValue(float value)
{
    if (bar)
        bar->SetValue(value);
}

// ---- ModeVariantRow

ModeVariantRow::RowCallback* ModeVariantRow::RowCallback::New(vantor::Object* target, const char* methodName)
{
    // The method is looked up on the target's runtime class by name and by its one parameter, so
    // it has to be registered under exactly that name in the target's class table.
    return vantor::DelegateNew<RowCallback>(target, vantor::FindMethod(target->klass, methodName, 1));
}

void ModeVariantRow::RowCallback::Invoke(ModeVariantRow* row)
{
    vantor::DelegateInvoke<void, ModeVariantRow*>(this, row);
}

void ModeVariantRow::Construct()
{
    // The base part is constructed first. Both lists start empty: AddClassBadge adds to
    // allowedClasses without a null check, and AddRewardIcon reads the number of usable slots from
    // rewardSlots.
    ke::ScriptBehaviour::Construct(this);
    allowedClasses = CarClass::List::New();
    rewardSlots = SlotList::New();
}

void ModeVariantRow::SetTitle(ManagedString* text)
{
    SetLabel(titleLabel.Get(), text);
}
void ModeVariantRow::SetGoldCount(ManagedString* text)
{
    SetLabel(goldCountLabel.Get(), text);
}
void ModeVariantRow::SetSilverCount(ManagedString* text)
{
    SetLabel(silverCountLabel.Get(), text);
}
void ModeVariantRow::SetBronzeCount(ManagedString* text)
{
    SetLabel(bronzeCountLabel.Get(), text);
}
// The three need labels show progress towards unlocking, while the count labels above show the
// medals won in this variant. BuildRow fills the need labels only for a locked row.
void ModeVariantRow::SetBronzeNeed(ManagedString* text)
{
    SetLabel(bronzeNeedLabel.Get(), text);
}
void ModeVariantRow::SetSilverNeed(ManagedString* text)
{
    SetLabel(silverNeedLabel.Get(), text);
}
void ModeVariantRow::SetGoldNeed(ManagedString* text)
{
    SetLabel(goldNeedLabel.Get(), text);
}

// Takes a whole percentage from 0 to 100 and feeds both displays from it: 45 puts "45" with the
// percent suffix on the label and sets the bar to 0.45.
void ModeVariantRow::SetCompletion(int32_t percent)
{
    SetLabel(completionLabel.Get(), PercentText(percent));
    // The division is done in float; with integers every value below 100 would become 0.
    if (progressBar)
        progressBar->SetValue(static_cast<float>(percent) / 100.0f);
}

void ModeVariantRow::SetLocked(bool locked)
{
    if (lockObject)
        lockObject->SetActive(locked);
}

// Does two jobs: it shows the badge and records the class in allowedClasses, the list that
// OnVariantChosen later tests the player's car against.
void ModeVariantRow::AddClassBadge(CarClass* carClass)
{
    Ref<CarClass> held(carClass);
    Ref<ke::GameObject> prefab(LoadPrefab(texts::kClassBadgePrefab));
    if (prefab && classBadgeGrid)
    {
        Ref<ke::GameObject> made(InstantiatePrefab(prefab.Get()));
        Ref<ke::Transform> transform(made->get_transform());
        classBadgeGrid->AddChild(transform.Get());
        // Local position and scale are relative to the parent, so they are set once the grid has
        // taken the badge.
        transform->set_localPosition(Vector3{0.0f, 0.0f, 0.0f});
        transform->set_localScale(Vector3::One());
        Ref<ClassBadge> badge(made->GetComponent<ClassBadge>());
        if (badge)
            badge->SetCarClass(held.Get());
    }
    else
    {
        ke::Debug::LogError(vantor::StringNew(texts::kClassBadgePrefabMissingLog));
    }
    // Outside the branch on purpose of the check: the class is allowed even if its badge could not
    // be made, so a missing prefab costs only the picture and not the access.
    Ref<CarClass::List>(allowedClasses)->Add(held);
}

// Slots are not created here but taken from rewardSlots in order, with usedRewardSlots as the next
// free position. Calls therefore have to come in the order in which the icons should appear.
void ModeVariantRow::AddRewardIcon(int32_t kind, bool awarded)
{
    Ref<SlotList> slots(rewardSlots);
    // With 3 slots the calls at positions 0, 1 and 2 succeed; the fourth finds 3 >= 3, logs and
    // shows nothing, and the counter stays at 3.
    if (!slots || usedRewardSlots >= slots->Count())
    {
        ke::Debug::LogError(vantor::StringNew(texts::kRewardSlotsShortLog));
        return;
    }
    Ref<RewardIconSlot> slot(slots->At(usedRewardSlots));
    Ref<ke::GameObject>(slot->GetGameObject())->SetActive(true);
    if (awarded)
        slot->ShowAwarded(kind);
    else
        slot->ShowPending(kind);
    // Counted for an unknown kind as well, so a reward without a picture still takes up its place.
    usedRewardSlots += 1;
}

// BuildRow sets onLockedClick only on rows whose medal needs are not met; on other rows the
// delegate is null and the click does nothing.
void ModeVariantRow::OnLockedClick()
{
    if (onLockedClick)
        onLockedClick->Invoke(this);
}

void ModeVariantRow::OnPlayClick()
{
    if (onPlayClick)
        onPlayClick->Invoke(this);
}

// The getters read the text back from the labels; the row keeps no copy of its own, so they return
// what is shown at that moment.
ManagedString* ModeVariantRow::GetTitle()
{
    return LabelText(titleLabel.Get());
}
ManagedString* ModeVariantRow::GetGoldCount()
{
    return LabelText(goldCountLabel.Get());
}
ManagedString* ModeVariantRow::GetSilverCount()
{
    return LabelText(silverCountLabel.Get());
}
ManagedString* ModeVariantRow::GetBronzeCount()
{
    return LabelText(bronzeCountLabel.Get());
}
ManagedString* ModeVariantRow::GetBronzeNeed()
{
    return LabelText(bronzeNeedLabel.Get());
}
ManagedString* ModeVariantRow::GetSilverNeed()
{
    return LabelText(silverNeedLabel.Get());
}
ManagedString* ModeVariantRow::GetGoldNeed()
{
    return LabelText(goldNeedLabel.Get());
}
ManagedString* ModeVariantRow::GetCompletion()
{
    return LabelText(completionLabel.Get());
}

// ---- ModeCard

ModeCard::CardCallback* ModeCard::CardCallback::New(vantor::Object* target, const char* methodName)
{
    return vantor::DelegateNew<CardCallback>(target, vantor::FindMethod(target->klass, methodName, 1));
}

void ModeCard::CardCallback::Invoke(ModeCard* card)
{
    vantor::DelegateInvoke<void, ModeCard*>(this, card);
}

void ModeCard::SetTitle(ManagedString* text)
{
    SetLabel(titleLabel.Get(), text);
}

void ModeCard::SetIcon(ke::Texture* texture)
{
    if (icon)
        icon->SetMainTexture(texture);
}

// Can only switch the badge on. False leaves the object in its present state and does not hide it.
void ModeCard::ShowBadge(bool show)
{
    if (show && badge)
        badge->SetActive(true);
}

void ModeCard::HideCompletion()
{
    SetPartActive(completionLabel.Get(), false);
}

void ModeCard::SetCompletion(int32_t percent)
{
    SetLabel(completionLabel.Get(), PercentText(percent));
}

// Asks for the state in the hierarchy, so a badge that is active itself but sits under an inactive
// parent counts as not shown. OnModeCardChosen uses this to ignore clicks.
bool ModeCard::IsBadgeShown()
{
    return badge && badge->get_activeInHierarchy();
}

// The delegate is null on a card with variants, because BuildCard removes it; there the rows take
// the clicks.
void ModeCard::OnClick()
{
    if (onClick)
        onClick->Invoke(this);
}

ManagedString* ModeCard::GetTitle()
{
    return LabelText(titleLabel.Get());
}

ManagedString* ModeCard::GetCompletion()
{
    return LabelText(completionLabel.Get());
}

ke::Texture* ModeCard::GetIcon()
{
    if (!icon)
        return nullptr;
    return vantor::As<ke::Texture2D>(icon->GetMainTexture());
}

// ---- ModeSelectScreen

void ModeSelectScreen::Start()
{
    // Created first because both GoHome and GoToTrackSelect go through it; until Start has run
    // they find no navigator and do not change the scene.
    navigator = SceneNavigator::New();
    header = MenuHeader::New();
    header->SetTitle(vantor::StringNew(texts::kModeSelectIconKey),
                     UpperCase(Localisation::Get(texts::kModeSelectTitleKey)));
    // Sprites and actions are matched by position: the single sprite at 0 belongs to the single
    // action added below. A further side button needs an entry in both.
    Ref<SideMenuBar::NameArray> sprites(SideMenuBar::NameArray::New(1));
    (*sprites)[0] = vantor::StringNew(texts::kModeSelectHomeSprite);
    header->SetSideButtonSprites(sprites.Get());
    Ref<SideMenuBar::ActionList> actions(SideMenuBar::ActionList::New());
    // "GoHome" has no member function; the name leads to Screen_GoHome through the class table.
    actions->Add(GameObjectCallback::New(this, vantor::FindMethod(klass, "GoHome", 1)));
    header->SetSideButtonActions(actions.Get());
    header->ShowSideMenu();
    // The cards are built kBuildDelay after Start, through a method name, so that constant has to
    // agree with a name registered for this class.
    Invoke(vantor::StringNew(texts::kBuildModeListMethod), kBuildDelay);
}

void ModeSelectScreen::BuildModeList()
{
    Ref<GameMode::List> modes(GameMode::BuildList(false));
    if (dotIndicator)
        dotIndicator->Build(modes->Count());
    // Hooked up before CenterOn is called further down, so the callback is already in place for
    // that first centring.
    if (centerOnChild)
        centerOnChild->onCenter = vantor::DelegateNew<uikit::UICenterScrollViewOnChild::OnCenterCallback>(
            this, vantor::FindMethod(klass, "OnCardCentred", 1));
    // Totals over all modes, counted once here and handed down to every row, which compares them
    // with its unlock needs.
    const int32_t gold = PlayerProfile::CountAllMedals(vantor::StringNew(texts::kGoldKey));
    const int32_t silver = PlayerProfile::CountAllMedals(vantor::StringNew(texts::kSilverKey));
    const int32_t bronze = PlayerProfile::CountAllMedals(vantor::StringNew(texts::kBronzeKey));
    // The totals are passed as bronze, silver, gold, the reverse of the order in which they were
    // counted. All three are int32_t, so a mix-up would compile without a word.
    for (int32_t i = 0; i < modes->Count(); ++i)
        BuildCard(modes->At(i).Get(), i, bronze, silver, gold);
    if (scrollView)
        scrollView->ResetPosition();
    // Comes after the reset, which would otherwise undo the centring. The saved index is used as a
    // child position and so relies on the cards standing in the grid in mode order.
    if (centerOnChild && modeGrid)
    {
        Ref<ke::Transform> child(modeGrid->GetChild(lastCardIndex));
        if (child)
            centerOnChild->CenterOn(child.Get());
    }
}

void ModeSelectScreen::BuildCard(GameMode* modeArg, int32_t index, int32_t bronzeTotal, int32_t silverTotal,
                                 int32_t goldTotal)
{
    Ref<GameMode> mode(modeArg);
    Ref<ke::GameObject> prefab(LoadPrefab(texts::kModeCardPrefab));
    if (!prefab)
    {
        ke::Debug::LogError(vantor::StringNew(texts::kModeCardMissingLog));
        return;
    }
    Ref<ke::GameObject> made(InstantiatePrefab(prefab.Get()));
    Ref<ke::Transform> transform(made->get_transform());
    Ref<ModeCard> card(made->GetComponent<ModeCard>());
    if (!card)
    {
        ke::Debug::LogError(vantor::StringNew(texts::kModeCardMissingLog));
        // An instance without a ModeCard component cannot be filled or clicked, so it is removed
        // and not left behind in the scene.
        ke::Object::Destroy(made.Get());
        return;
    }
    if (modeGrid)
        modeGrid->AddChild(transform.Get());
    const int32_t aspect = GameGlobals::GetAspectClass();
    // Shrinks the card by aspect class: class 2 gives 0.86, class 1 gives 0.75 and any other value
    // full size. The scale is set on the card, so the rows attached to it shrink along with it.
    const float scale = aspect == 2 ? 0.86f : aspect == 1 ? 0.75f : 1.0f;
    transform->set_localScale(Vector3{scale, scale, scale});

    // This index drives the page dots and lastCardIndex when the card is centred.
    card->index = index;
    card->SetTitle(mode->GetTitle());
    std::string iconPath = std::string(texts::kModeIconPrefix) + Utf8(mode->GetPictureKey());
    Ref<ke::Object> icon(ke::Resources::Load(Text(iconPath)));
    // A picture that cannot be loaded gives the card a null texture; the card is still built and
    // usable.
    card->SetIcon(ke::Object::Exists(icon.Get()) ? vantor::As<ke::Texture2D>(icon.Get()) : nullptr);
    // Set for every card at first and taken away again at the end if the mode has variants.
    card->onClick = ModeCard::CardCallback::New(this, "OnModeCardChosen");
    card->modeId = mode->GetModeId();
    card->ShowBadge(mode->GetBadge() != 0);
    Ref<GameModeVariant::List> variants(mode->GetVariants());
    const int32_t variantCount = variants ? variants->Count() : 0;
    if (variantCount == 0)
        card->HideCompletion();

    // Loaded once per card and only if there are rows to make. If it is missing, each variant logs
    // the error and is skipped, and the card itself remains.
    Ref<ke::GameObject> rowPrefab(variantCount > 0 ? LoadPrefab(texts::kModeVariantRowPrefab) : nullptr);
    int32_t sum = 0;
    for (int32_t j = 0; j < variantCount; ++j)
    {
        Ref<ModeVariantRow> row;
        if (rowPrefab)
        {
            Ref<ke::GameObject> rowObject(InstantiatePrefab(rowPrefab.Get()));
            row = rowObject->GetComponent<ModeVariantRow>();
            if (!row)
                ke::Object::Destroy(rowObject.Get());
        }
        if (!row)
        {
            ke::Debug::LogError(vantor::StringNew(texts::kVariantRowMissingLog));
            continue;
        }
        Ref<ke::Transform> rowTransform(Ref<ke::GameObject>(row->GetGameObject())->get_transform());
        rowTransform->set_parent(transform.Get());
        rowTransform->set_localScale(Vector3::One());
        // Rows are stacked downwards by their variant number: row 0 sits at kRowTop, row 2 at
        // kRowTop - 2 * kRowPitch. Like the scale, the position is local and so follows
        // set_parent.
        rowTransform->set_localPosition(Vector3{kRowLeft, kRowTop - kRowPitch * static_cast<float>(j), 0.0f});
        sum += BuildRow(row.Get(), variants->At(j).Get(), bronzeTotal, silverTotal, goldTotal);
    }
    if (variantCount > 0)
    {
        // The card shows the mean of its rows' percentages, with halves going to the even number:
        // rows of 40 and 45 make 85 / 2 = 42.5 and show 42.
        card->SetCompletion(
            ke::Mathf::RoundHalfEvenToInt(static_cast<float>(sum) / static_cast<float>(variantCount)));
        // With variants the choice has to come from a row, since the card alone does not say which
        // variant is meant.
        card->onClick = nullptr;
    }
}

// Fills one row and returns its completion in percent, which BuildCard adds up for the card. The
// three totals cover all modes and decide only the lock; the counts shown in the row are taken
// here for this variant.
int32_t ModeSelectScreen::BuildRow(ModeVariantRow* rowArg, GameModeVariant* variantArg, int32_t bronzeTotal,
                                   int32_t silverTotal, int32_t goldTotal)
{
    Ref<ModeVariantRow> row(rowArg);
    Ref<GameModeVariant> variant(variantArg);
    const int32_t modeId = variant->GetModeId();
    const int32_t variantId = variant->GetVariantId();
    Ref<Achievement::List> milestones(Achievement::FindByModeAndVariant(modeId, variantId));
    // CountMedals is asked with key strings and the name of the race option, so the two ids are
    // first turned into their keys.
    Ref<GameMode> mode(GameMode::FindById(modeId));
    Ref<ManagedString> modeKey(mode ? mode->GetKey() : nullptr);
    Ref<GameModeVariant> found(GameMode::FindVariant(modeId, variantId));
    Ref<ManagedString> variantKey(found ? found->GetKey() : nullptr);
    // The option is the one currently held in RaceController, so the same row can show other
    // counts and another percentage under a different option.
    Ref<RaceOption> option(GameMode::GetRaceOption(RaceController::raceOption));
    Ref<ManagedString> optionName(option ? option->GetName() : nullptr);
    auto count = [&](const char* medalKey)
    {
        return PlayerProfile::CountMedals(modeKey.Get(), variantKey.Get(), optionName.Get(),
                                          vantor::StringNew(medalKey));
    };
    const int32_t b = count(texts::kBronzeKey);
    const int32_t s = count(texts::kSilverKey);
    const int32_t g = count(texts::kGoldKey);

    row->modeId = modeId;
    row->variantId = variantId;
    row->SetTitle(variant->GetTitle());
    row->SetGoldCount(CountText(g, kTrackCount));
    row->SetSilverCount(CountText(s, kTrackCount));
    row->SetBronzeCount(CountText(b, kTrackCount));
    Ref<CarClass::List> classes(variant->GetCarClasses());
    for (int32_t k = 0; classes && k < classes->Count(); ++k)
        row->AddClassBadge(classes->At(k).Get());
    for (int32_t k = 0; milestones && k < milestones->Count(); ++k)
    {
        Ref<Achievement> achievement(milestones->At(k));
        Ref<Reward> reward(achievement->GetReward());
        // The achievement's award state chooses between the two looks of the slot. -1 marks an
        // achievement without a reward.
        row->AddRewardIcon(reward ? reward->GetKind() : -1,
                           PlayerProfile::IsAchievementAwarded(achievement->GetKey()));
    }
    // Full completion takes three medals per track. If kTrackCount were 10, then 6 bronze, 4
    // silver and 2 gold would give 12 / 30, or 40 percent. The casts keep the division from being
    // done in integers.
    const float share = static_cast<float>(b + s + g) / static_cast<float>(3 * kTrackCount) * 100.0f;
    const int32_t percent = ke::Mathf::RoundHalfEvenToInt(share);
    row->SetCompletion(percent);
    row->onPlayClick = ModeVariantRow::RowCallback::New(this, "OnVariantChosen");
    const int32_t bronzeNeed = variant->GetRequiredBronzeMedals();
    const int32_t silverNeed = variant->GetRequiredSilverMedals();
    const int32_t goldNeed = variant->GetRequiredGoldMedals();
    // One shortfall is enough to lock the row; a total equal to the need already satisfies it.
    if (bronzeTotal < bronzeNeed || silverTotal < silverNeed || goldTotal < goldNeed)
    {
        row->SetLocked(true);
        row->onLockedClick = ModeVariantRow::RowCallback::New(this, "ShowLockedMessage");
        // The total is capped at the need so that a medal kind already fulfilled does not read as
        // too many: 12 of 10 shows as 10 and 10, while 4 of 10 stays 4 and 10.
        row->SetBronzeNeed(CountText(std::min(bronzeTotal, bronzeNeed), bronzeNeed));
        row->SetSilverNeed(CountText(std::min(silverTotal, silverNeed), silverNeed));
        row->SetGoldNeed(CountText(std::min(goldTotal, goldNeed), goldNeed));
    }
    return percent;
}

void ModeSelectScreen::OnCardCentred(ke::GameObject* centred)
{
    // The callback may report no object, or one that is not a mode card; both leave the dots and
    // the saved index unchanged.
    if (centred == nullptr)
        return;
    Ref<ModeCard> card(Ref<ke::GameObject>(centred)->GetComponent<ModeCard>());
    if (!card)
        return;
    if (dotIndicator)
        dotIndicator->SetCurrent(card->index);
    lastCardIndex = card->index;
}

// Checks the player's car against the row's classes for modes 2 and 1 and goes on to the track
// selection if it fits. A refusal shows a popup and leaves RaceController untouched. Other modes
// have no class check.
void ModeSelectScreen::OnVariantChosen(ModeVariantRow* rowArg)
{
    Ref<ModeVariantRow> row(rowArg);
    Ref<GarageCar> selected(PlayerAccount::GetSelectedCar());
    if (row->modeId == 2)
    {
        // Mode 2 goes by the class of the selected car in its present state.
        Ref<CarClass> current(ClassOf(selected.Get()));
        if (!ClassAllowed(row->GetAllowedClasses(), current.Get()))
        {
            PopupMessages::ShowCarClassNotAllowedMode2(ClassName(current.Get()), row->GetAllowedClasses());
            return;
        }
    }
    else if (row->modeId == 1)
    {
        // Mode 1 goes by the model: a new garage car is created from the car's name and its class
        // is tested, so the state of the player's own car plays no part. Without a selected car
        // the class stays null and the row is refused.
        Ref<CarInfo> info(selected ? selected->carInfo.Get() : nullptr);
        Ref<GarageCar> stock(info ? ContentDatabase::CreateGarageCar(info->GetName()) : nullptr);
        Ref<CarClass> stockClass(ClassOf(stock.Get()));
        if (!ClassAllowed(row->GetAllowedClasses(), stockClass.Get()))
        {
            PopupMessages::ShowCarClassNotAllowedMode1(ClassName(stockClass.Get()), row->GetAllowedClasses());
            return;
        }
    }
    // Has to run before GoToTrackSelect, which overwrites gameMode and would make the two always
    // equal. Another variant of the same mode keeps the last track; a new mode starts at the
    // first.
    if (row->modeId != RaceController::gameMode)
        TrackSelectScreen::lastTrackIndex = 0;
    GoToTrackSelect(row->modeId, row->modeId == kModeWithoutVariants ? 0 : row->variantId);
}

// Reached only from cards without variants, hence the fixed variant 0. A card with its badge
// showing does not react.
void ModeSelectScreen::OnModeCardChosen(ModeCard* cardArg)
{
    Ref<ModeCard> card(cardArg);
    if (card->IsBadgeShown())
        return;
    GoToTrackSelect(card->modeId, 0);
}

void ModeSelectScreen::ShowLockedMessage(ModeVariantRow*)
{
    PopupMessages::ShowModeLocked();
}

void ModeSelectScreen::GoToTrackSelect(int32_t mode, int32_t variant)
{
    // Both statics are written before the scene change, so they are already in place when the next
    // scene starts. They also stay set afterwards, and OnVariantChosen compares against gameMode
    // on a later visit.
    RaceController::gameMode = mode;
    RaceController::modeVariant = variant;
    if (navigator)
        navigator->GoToScene(SceneId::Showroom);
}

namespace
{
// The functions from here on have the form that the class tables register: the object first, then
// the arguments, and last a method descriptor that they ignore. Most simply pass the call on to
// the member function.
void RowCallback_ctor(ModeVariantRow::RowCallback* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<ModeVariantRow::RowCallback>(self).ptr, target,
                               static_cast<const Method*>(method));
}
void RowCallback_Invoke(ModeVariantRow::RowCallback* self, ModeVariantRow* row, const Method*)
{
    Ref<ModeVariantRow::RowCallback>(self)->Invoke(row);
}
void CardCallback_ctor(ModeCard::CardCallback* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<ModeCard::CardCallback>(self).ptr, target, static_cast<const Method*>(method));
}
void CardCallback_Invoke(ModeCard::CardCallback* self, ModeCard* card, const Method*)
{
    Ref<ModeCard::CardCallback>(self)->Invoke(card);
}
// Shared constructor for the classes that need nothing beyond the base part. ModeVariantRow has
// its own because it also creates its lists.
template <class T> void BaseCtor(T* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<T>(self).Get());
}
void Row_ctor(ModeVariantRow* self, const Method*)
{
    Ref<ModeVariantRow>(self)->Construct();
}
void Row_OnLockedClick(ModeVariantRow* self, const Method*)
{
    Ref<ModeVariantRow>(self)->OnLockedClick();
}
void Row_OnPlayClick(ModeVariantRow* self, const Method*)
{
    Ref<ModeVariantRow>(self)->OnPlayClick();
}
void Card_OnClick(ModeCard* self, const Method*)
{
    Ref<ModeCard>(self)->OnClick();
}
void Screen_Start(ModeSelectScreen* self, const Method*)
{
    Ref<ModeSelectScreen>(self)->Start();
}
void Screen_BuildModeList(ModeSelectScreen* self, const Method*)
{
    Ref<ModeSelectScreen>(self)->BuildModeList();
}
void Screen_OnCardCentred(ModeSelectScreen* self, ke::GameObject* centred, const Method*)
{
    Ref<ModeSelectScreen>(self)->OnCardCentred(centred);
}
void Screen_OnVariantChosen(ModeSelectScreen* self, ModeVariantRow* row, const Method*)
{
    Ref<ModeSelectScreen>(self)->OnVariantChosen(row);
}
void Screen_OnModeCardChosen(ModeSelectScreen* self, ModeCard* card, const Method*)
{
    Ref<ModeSelectScreen>(self)->OnModeCardChosen(card);
}
void Screen_ShowLockedMessage(ModeSelectScreen* self, ModeVariantRow* row, const Method*)
{
    Ref<ModeSelectScreen>(self)->ShowLockedMessage(row);
}
// The side button's action: the root scene through this screen's navigator.
void Screen_GoHome(ModeSelectScreen* self, ke::GameObject*, const Method*)
{
    Ref<ModeSelectScreen> screen(self);
    if (screen->navigator)
        screen->navigator->GoToScene(SceneId::MainMenu);
}
} // namespace

// The tables tie the names to the functions above. The method strings are what FindMethod searches
// for, so a method renamed in C++ keeps working only while its string here and the one at the
// place of use still agree.
VANTOR_CLASS_BEGIN(RewardIconSlot, "", "RewardIconSlot", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(sprite, vantor::kFieldPublic)
VANTOR_FIELD(label, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &BaseCtor<RewardIconSlot>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RowProgressBar, "", "RowProgressBar", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(bar, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &BaseCtor<RowProgressBar>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ModeVariantRow::RowCallback, "", "ModeVariantRow/RowCallback", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &RowCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &RowCallback_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ModeVariantRow, "", "ModeVariantRow", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onLockedClick, vantor::kFieldPublic)
VANTOR_FIELD(onPlayClick, vantor::kFieldPublic)
VANTOR_FIELD(modeId, vantor::kFieldPublic)
VANTOR_FIELD(variantId, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(lockObject, vantor::kFieldPublic)
VANTOR_FIELD(bronzeNeedLabel, vantor::kFieldPublic)
VANTOR_FIELD(silverNeedLabel, vantor::kFieldPublic)
VANTOR_FIELD(goldNeedLabel, vantor::kFieldPublic)
VANTOR_FIELD(goldCountLabel, vantor::kFieldPublic)
VANTOR_FIELD(silverCountLabel, vantor::kFieldPublic)
VANTOR_FIELD(bronzeCountLabel, vantor::kFieldPublic)
VANTOR_FIELD(completionLabel, vantor::kFieldPublic)
VANTOR_FIELD(classBadgeGrid, vantor::kFieldPublic)
VANTOR_FIELD(progressBar, vantor::kFieldPublic)
VANTOR_FIELD(rewardSlots, vantor::kFieldPublic)
VANTOR_FIELD(allowedClasses, vantor::kFieldPrivate)
VANTOR_FIELD(usedRewardSlots, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Row_ctor)
VANTOR_METHOD("OnLockedClick", &Row_OnLockedClick)
VANTOR_METHOD("OnPlayClick", &Row_OnPlayClick)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ModeCard::CardCallback, "", "ModeCard/CardCallback", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &CardCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &CardCallback_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ModeCard, "", "ModeCard", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onClick, vantor::kFieldPublic)
VANTOR_FIELD(index, vantor::kFieldPublic)
VANTOR_FIELD(modeId, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(icon, vantor::kFieldPublic)
VANTOR_FIELD(completionLabel, vantor::kFieldPublic)
VANTOR_FIELD(badge, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &BaseCtor<ModeCard>)
VANTOR_METHOD("OnClick", &Card_OnClick)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ModeSelectScreen, "", "ModeSelectScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(modeGrid, vantor::kFieldPublic)
VANTOR_FIELD(scrollView, vantor::kFieldPublic)
VANTOR_FIELD(centerOnChild, vantor::kFieldPublic)
VANTOR_FIELD(dotIndicator, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPrivate)
VANTOR_FIELD(header, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(lastCardIndex, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &BaseCtor<ModeSelectScreen>)
VANTOR_METHOD("Start", &Screen_Start)
VANTOR_METHOD("BuildModeList", &Screen_BuildModeList)
VANTOR_METHOD("OnCardCentred", &Screen_OnCardCentred)
VANTOR_METHOD("OnVariantChosen", &Screen_OnVariantChosen)
VANTOR_METHOD("OnModeCardChosen", &Screen_OnModeCardChosen)
VANTOR_METHOD("ShowLockedMessage", &Screen_ShowLockedMessage)
VANTOR_METHOD("GoHome", &Screen_GoHome)
VANTOR_CLASS_END()
} // namespace game
