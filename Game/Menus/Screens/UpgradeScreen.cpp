/*
 * Runs a panel that lists the levels of one upgrade category for one car and lets the player
 * preview, buy and install them. Setup loads the levels, builds a row for each the car may take,
 * and refreshes row states, buttons and figures; it must run before the handlers have rows to work
 * on. The rows, the two buttons and the preview all turn on selectedIndex, which a row click or an
 * install moves. Buying and installing both pass through a popup and end in InstallSelected. Open
 * and Close keep a callback that runs once the alpha tween has finished.
 */
#include "Game/Menus/Screens/UpgradeScreen.h"

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Screens/MainScreen.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using screenparts::SetLabel;
using screenparts::SetPartActive;
using screenparts::UpperCase;
using screenparts::Utf8;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr ke::Color kForSaleColour{0.0f, 0.0f, 0.0f, 1.0f};
// Serves the installed state as well as the owned one: SetState picks the black colour only for
// kForSale.
constexpr ke::Color kOwnedColour{0.0f, 0.6f, 1.0f, 1.0f};

ManagedString* Text(const std::string& text)
{
    return vantor::StringNew(text.c_str());
}

// Prices on the rows and in the buy question both go through this pattern, so the same amount
// reads the same in both places.
ManagedString* Number(int32_t value)
{
    return vantor::FormatInt64(value, texts::kUpgradeNumberPattern);
}

// Rewinds before playing, so a row selected again starts its animation from the beginning instead
// of from where it was stopped. A missing tween is skipped.
void RestartTween(uikit::UITween* each)
{
    if (Ref<uikit::UITween> tween = each; ke::Object::Exists(tween.Get()))
    {
        tween->ResetToBeginning();
        tween->PlayForward();
    }
}

// Only disables the tween; the animated value stays where it was, which is why SetSelected puts
// the alpha back afterwards.
void StopTween(uikit::UITween* each)
{
    if (Ref<uikit::UITween> tween = each; ke::Object::Exists(tween.Get()))
        tween->set_enabled(false);
}

void SetWidgetAlpha(uikit::UIWidget* each, float alpha)
{
    if (Ref<uikit::UIWidget> widget = each; ke::Object::Exists(widget.Get()))
        widget->SetAlpha(alpha);
}

// With no car class the badge is left as it was, not cleared; hiding it is the job of
// SetBadgeShown.
void ShowBadge(ClassBadge* each, CarClass* carClass)
{
    Ref<ClassBadge> badge(each);
    Ref<CarClass> held(carClass);
    if (ke::Object::Exists(badge.Get()) && held)
        badge->SetCarClass(held.Get());
}

void SetBadgeShown(ClassBadge* each, bool shown)
{
    if (Ref<ClassBadge> badge = each; ke::Object::Exists(badge.Get()))
        Ref<ke::GameObject>(badge->GetGameObject())->SetActive(shown);
}

// This group adapts methods to the plain function form that MethodOf takes, with a trailing Method
// pointer that goes unused. They stand ahead of the class code because Start, BuildRows and the
// popup code build delegates from them; the method tables at the end use the same functions again.
void UpgradeScreen_OnRowClicked(UpgradeScreen* self, UpgradeRow* row, const Method*)
{
    Ref<UpgradeScreen>(self)->OnRowClicked(row);
}
void UpgradeScreen_OnTransitionEnd(UpgradeScreen* self, const Method*)
{
    Ref<UpgradeScreen>(self)->OnTransitionEnd();
}
void UpgradeScreen_ApplyInstall(UpgradeScreen* self, const Method*)
{
    Ref<UpgradeScreen>(self)->ApplyInstall();
}
void UpgradePurchase_Apply(UpgradePurchase* self, const Method*)
{
    Ref<UpgradePurchase>(self)->Apply();
}
} // namespace

// ---- UpgradeRow

void UpgradeRow::SetName(ManagedString* name)
{
    SetLabel(nameLabel.Get(), name);
}

ManagedString* UpgradeRow::GetName()
{
    return screenparts::LabelText(nameLabel.Get());
}

// The level has to be assigned before a row is put up for sale, since the price is read from it
// here; without a level the label shows a price of 0. The row's later look also depends on this
// call, because SetSelected reads the state stored here.
void UpgradeRow::SetState(int32_t value)
{
    state = value;
    Ref<ManagedString> text;
    if (value == kForSale)
        text = Text(Utf8(Ref<ManagedString>(Number(level ? level->GetPrice() : 0)).Get()) +
                    texts::kUpgradeCurrencySuffix);
    else
        text = Localisation::Get(value == kOwned ? texts::kUpgradeOwnedKey : texts::kUpgradeInstalledKey);
    SetLabel(stateLabel.Get(), text.Get());
    if (ke::Object::Exists(installedMark.Get()))
        Ref<ke::GameObject>(installedMark)->SetActive(value == kInstalled);
    // Three states but two colours: what tells installed from owned is the label text and the mark
    // switched above.
    if (Ref<uikit::UIWidget> widget = secondWidget; ke::Object::Exists(widget.Get()))
        widget->SetColor(value == kForSale ? kForSaleColour : kOwnedColour);
}

// Call SetState first: the pulse on the first widget is started or stopped only while the row is
// for sale, whereas the selection tween runs in every state.
void UpgradeRow::SetSelected(bool value)
{
    selected = value;
    if (value)
    {
        if (state == kForSale)
        {
            RestartTween(pulseTween.Get());
            SetWidgetAlpha(firstWidget.Get(), 1.0f);
        }
        RestartTween(selectionTween.Get());
    }
    else
    {
        if (state == kForSale)
        {
            StopTween(pulseTween.Get());
            // The pulse may have been halted halfway through a fade, so the alpha is forced back
            // to full.
            SetWidgetAlpha(firstWidget.Get(), 1.0f);
        }
        StopTween(selectionTween.Get());
    }
    // Done on both paths, after the selection tween was restarted or stopped, so the second widget
    // is left fully opaque either way.
    SetWidgetAlpha(secondWidget.Get(), 1.0f);
}

void UpgradeRow::OnClick()
{
    // The local reference keeps the callback held for the whole call, even if the handler replaces
    // onClick on this row.
    if (Ref<UpgradeRowCallback> held = onClick; held.Get() != nullptr)
        UpgradeRowCallback::InvokeOn(held.Get(), this);
}

// ---- UpgradeScreen

void UpgradeScreen::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    category = 0;
    // A minimum of 0 means the prerequisite test in OnBuyPressed applies from row 1 upwards.
    minimumIndex = 0;
    selectedIndex = 0;
}

// Prepares the transition once: the alpha tween reports its end to OnTransitionEnd, which serves
// both opening and closing, and the other two tweens get their start delays. If the main screen
// object is not found, mainScreen stays unset and InstallSelected skips the updates there.
void UpgradeScreen::Start()
{
    if (Ref<ke::GameObject> holder = ke::GameObject::Find(vantor::StringNew(texts::kMainScreenObjectName)))
        mainScreen = holder->GetComponent<MainScreen>();
    if (Ref<uikit::TweenAlpha> tween = alphaTween; ke::Object::Exists(tween.Get()))
    {
        tween->SetOnFinished(
            vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&UpgradeScreen_OnTransitionEnd>()));
        tween->from = 0.0f;
        tween->to = 1.0f;
        tween->duration = kShowSeconds;
    }
    const float delays[] = {kFollowDelay, kThirdDelay};
    int32_t n = 0;
    for (uikit::UITween* each : {secondTween.Get(), thirdTween.Get()})
    {
        // The delay is taken before the tween is tested, so a missing second tween does not shift
        // its delay onto the third.
        const float delay = delays[n++];
        if (Ref<uikit::UITween> tween = each; ke::Object::Exists(tween.Get()))
            tween->delay = delay;
    }
    // The panel starts out fully transparent, matching the tween's starting value of 0.
    if (Ref<uikit::TweenAlpha> tween = alphaTween; ke::Object::Exists(tween.Get()))
        tween->SetValue(0.0f);
}

// Gives the highest level index the car may take in the current category, inclusive: a value of 3
// allows rows 0 to 3. With no car or no spec, or an unknown category, it is 0, which leaves just
// the first row.
int32_t UpgradeScreen::HighestLevel()
{
    Ref<GarageCar> held(car);
    Ref<CarSpec> spec(held ? held->spec.Get() : nullptr);
    if (!spec)
        return 0;
    switch (category)
    {
    case 0:
        return spec->maxLevelKind0;
    case 1:
        return spec->maxLevelKind1;
    case 2:
        return spec->maxLevelKind2;
    case 3:
        return spec->maxLevelKind3;
    case 4:
        return spec->maxLevelKind4;
    case 5:
        return spec->maxLevelKind5;
    case 6:
        // This category has no limit in the spec. The count is one more than the last index, so
        // BuildRows leaves no level out.
        return levels ? levels->Count() : 0;
    case 7:
        return spec->maxLevelKind7;
    case 8:
        return spec->maxLevelKind8;
    default:
        return 0;
    }
}

// Can be called again for another car or category. Buttons, preview text and old rows are cleared
// before the early return, so nothing of the previous category remains usable when the new one is
// empty.
void UpgradeScreen::Setup(GarageCar* carArg, int32_t categoryArg)
{
    car = carArg;
    category = categoryArg;
    SetPartActive(buyButton.Get(), false);
    SetPartActive(installButton.Get(), false);
    SetLabel(previewLabel.Get(), vantor::StringNew(""));
    levels = UpgradeCatalog::GetLevels(category);
    ClearRows();
    // An empty category shows no rows and no buttons.
    if (!levels || levels->Count() == 0 || !car)
        return;
    // The index may be left over from a longer category: 4 kept from a list of five is out of
    // range in a list of three and falls back to 0. RefreshHeader reads the level at this index
    // straight after, so the check has to come first.
    if (selectedIndex < 0 || selectedIndex >= levels->Count())
        selectedIndex = 0;
    RefreshHeader();
    BuildRows();
    // The order matters: the states need the rows, and the buttons need the selectedIndex that
    // RefreshRowStates moves to the installed row.
    RefreshRowStates();
    RefreshButtons();
    RefreshFigures();
    // The height goes by the number of levels in the category, not by the number of rows built.
    if (Ref<uikit::UIWidget> widget = background; ke::Object::Exists(widget.Get()))
        widget->SetHeight(levels->Count() > kShortListLevels ? kTallBackground : kShortBackground);
}

void UpgradeScreen::RefreshHeader()
{
    Ref<UpgradeLevel> level(levels->At(selectedIndex));
    SetLabel(titleLabel.Get(), UpperCase(level->GetCategoryName()));
    const int32_t kind = level->GetKind();
    // The range check keeps a kind outside the name table, including a negative one, from reading
    // beyond the array.
    const char* kindName = kind >= 0 && kind < static_cast<int32_t>(std::size(texts::kUpgradeKindNames))
                               ? texts::kUpgradeKindNames[kind]
                               : "";
    if (Ref<uikit::UISprite> icon = categoryIcon; ke::Object::Exists(icon.Get()))
        icon->SetSpriteName(Text(std::string(texts::kUpgradeIconPrefix) + kindName));
}

void UpgradeScreen::ClearRows()
{
    if (Ref<uikit::UIGrid> holder = grid; ke::Object::Exists(holder.Get()))
    {
        Ref<ke::Transform> parent(holder->GetTransform());
        // Counts down so that removing a child cannot shift one that is still to be visited.
        for (int32_t i = parent->get_childCount() - 1; i >= 0; --i)
            ke::Object::Destroy(Ref<ke::Transform>(parent->GetChild(i))->GetGameObject());
    }
    // Made even when there is no grid, so the loops over rows always have a list after this call.
    rows = RowList::New();
}

// Builds rows from the front of the level list without gaps, so a row's index in rows equals its
// level's index in levels. InstallSelected relies on this when it stores selectedIndex as the
// car's upgrade level.
void UpgradeScreen::BuildRows()
{
    const int32_t highest = HighestLevel();
    // One callback serves all the rows; each passes itself when clicked, and that is how
    // OnRowClicked knows which one it was.
    Ref<UpgradeRowCallback> clicked(
        UpgradeRowCallback::New(this, vantor::MethodOf<&UpgradeScreen_OnRowClicked>()));
    Ref<uikit::UIGrid> holder(grid);
    for (int32_t i = 0; i < levels->Count(); ++i)
    {
        // The first level gets a row whatever the limit. With a limit of 2 and five levels, rows
        // 0, 1 and 2 are made while 3 and 4 are passed over.
        if (i > highest && i != 0)
            continue;
        Ref<ke::GameObject> prefab(screenparts::LoadPrefab(texts::kUpgradeRowPrefab));
        Ref<ke::GameObject> made(prefab ? screenparts::InstantiatePrefab(prefab.Get()) : nullptr);
        if (made)
            made->SetActive(true);
        Ref<UpgradeRow> row(made ? made->GetComponent<UpgradeRow>() : nullptr);
        // Without the row component the loop ends, as the same prefab would be loaded for the next
        // level. The half-made object is destroyed, and the rows already built stay in use.
        if (!row)
        {
            ke::Debug::LogError(vantor::StringNew(texts::kUpgradeRowMissingLog));
            if (made)
                ke::Object::Destroy(made.Get());
            break;
        }
        rows->Add(row);
        Ref<ke::Transform> transform(row->GetTransform());
        transform->set_localPosition(ke::Vector3::Zero());
        if (ke::Object::Exists(holder.Get()))
            holder->AddChild(transform.Get());
        // Set after the row joined the grid, so it overrides any scale the row was left with by
        // then.
        transform->set_localScale(ke::Vector3::One());
        row->index = rows->Count() - 1;
        Ref<UpgradeLevel> level(levels->At(i));
        row->SetName(UpperCase(level->GetTitle()));
        row->level = level;
        row->onClick = clicked;
    }
    // Asked for once after the loop, when all the children are in place, rather than for every
    // row.
    if (ke::Object::Exists(holder.Get()))
        holder->RequestReposition();
}

// Derives each row's state from the car and the profile, and moves the selection to the installed
// row. With level 2 installed and only level 1 bought, rows 0 and 1 become owned, 2 installed and
// 3 for sale. If no row matches the installed level, selectedIndex keeps its value.
void UpgradeScreen::RefreshRowStates()
{
    Ref<GarageCar> held(car);
    const int32_t installed = held->GetUpgradeLevel(category);
    for (int32_t c = 0; c < rows->Count(); ++c)
    {
        Ref<UpgradeRow> row(rows->At(c));
        Ref<UpgradeLevel> level(row->level);
        const bool owned =
            PlayerProfile::HasCarUpgrade(held.Get(), level->GetCategoryKey(), level->GetTitleKey());
        // Tested before ownership, so the fitted level shows as installed even when the profile
        // does not list it yet. UpgradePurchase::Apply depends on this, as it installs first and
        // records the upgrade afterwards.
        if (c == installed)
        {
            row->SetState(UpgradeRow::kInstalled);
            SetLabel(levelNameLabel.Get(), UpperCase(level->GetTitle()));
            SetLabel(descriptionLabel.Get(), level->GetDescription());
            selectedIndex = row->index;
            row->SetSelected(true);
        }
        else
            row->SetState(owned || c == 0 ? UpgradeRow::kOwned : UpgradeRow::kForSale);
    }
}

// Null before the first Setup and whenever the index lies outside the rows, so callers have to
// test the result.
UpgradeRow* UpgradeScreen::SelectedRow()
{
    if (!rows || selectedIndex < 0 || selectedIndex >= rows->Count())
        return nullptr;
    return rows->At(selectedIndex).Get();
}

// At most one button shows. With level 1 installed, selecting row 0 or another owned row offers
// install, selecting an unowned row offers buy, and selecting row 1 offers neither.
void UpgradeScreen::RefreshButtons()
{
    Ref<UpgradeRow> row(SelectedRow());
    Ref<GarageCar> held(car);
    if (!row || !held)
    {
        SetPartActive(buyButton.Get(), false);
        SetPartActive(installButton.Get(), false);
        return;
    }
    Ref<UpgradeLevel> level(row->level);
    const bool owned =
        PlayerProfile::HasCarUpgrade(held.Get(), level->GetCategoryKey(), level->GetTitleKey());
    // The first level needs no purchase, so it counts as owned without an entry in the profile.
    // RefreshRowStates applies the same rule, and the two must stay in step.
    const bool installable = owned || selectedIndex == 0;
    const bool installed = selectedIndex == held->GetUpgradeLevel(category);
    SetPartActive(installButton.Get(), installable && !installed);
    SetPartActive(buyButton.Get(), !installable && !installed);
}

// Shows the car as it is now and drops any preview, so it has to run again after each install.
void UpgradeScreen::RefreshFigures()
{
    Ref<GarageCar> held(car);
    SetLabel(figuresLabel.Get(),
             Text(std::to_string(held->GetPower()) + texts::kPerformancePowerSuffix +
                  std::to_string(held->GetEffectiveMass()) + texts::kPerformanceWeightSuffix));
    SetLabel(previewLabel.Get(), vantor::StringNew(""));
    ShowBadge(currentBadge.Get(), held->GetCarClass());
    SetBadgeShown(previewBadge.Get(), false);
}

void UpgradeScreen::OnRowClicked(UpgradeRow* rowArg)
{
    Ref<UpgradeRow> row(rowArg);
    // A click on the row already selected is ignored, which keeps its tweens from restarting.
    if (!row || row->index == selectedIndex)
        return;
    for (int32_t i = 0; i < rows->Count(); ++i)
        rows->At(i)->Deselect();
    row->SetSelected(true);
    Ref<UpgradeLevel> level(row->level);
    SetLabel(levelNameLabel.Get(), UpperCase(level->GetTitle()));
    SetLabel(descriptionLabel.Get(), level->GetDescription());
    // Must be set before RefreshButtons, which finds the row through this index.
    selectedIndex = row->index;
    RefreshButtons();
    ShowPreview(level.Get());
}

// Compares the car as it stands with the car after swapping the installed level for the candidate.
// The installed level is found by row state, so RefreshRowStates must have run. If no row is
// installed, the error is logged and the first row stands in; this needs at least one row.
void UpgradeScreen::ShowPreview(UpgradeLevel* candidateArg)
{
    Ref<UpgradeLevel> candidate(candidateArg);
    Ref<GarageCar> held(car);
    Ref<UpgradeLevel> installed;
    for (int32_t i = 0; i < rows->Count() && !installed; ++i)
        if (rows->At(i)->GetState() == UpgradeRow::kInstalled)
            installed = rows->At(i)->level;
    if (!installed)
    {
        ke::Debug::LogError(vantor::StringNew(texts::kUpgradeNoInstalledRowLog));
        installed = rows->At(0)->level;
    }
    const int32_t power = held->GetPower();
    const int32_t newPower = held->PreviewPower(installed.Get(), candidate.Get());
    const int32_t newTorque = held->PreviewTorque(installed.Get(), candidate.Get());
    const int32_t weight = held->GetEffectiveMass();
    const int32_t newWeight = held->PreviewMass(candidate.Get());
    // Only power and weight decide whether there is something to show; torque goes into the class
    // badge alone.
    if (newPower == power && newWeight == weight)
    {
        SetLabel(previewLabel.Get(), vantor::StringNew(""));
        SetBadgeShown(previewBadge.Get(), false);
        return;
    }
    std::string powerLine;
    // Power is shown as a difference: going from 300 to 320 prints 20 after the better prefix, and
    // going to 280 prints -20, sign included, after the worse one.
    if (newPower != power)
        powerLine = std::string(newPower > power ? texts::kUpgradeBetterPrefix : texts::kUpgradeWorsePrefix) +
                    std::to_string(newPower - power) + texts::kUpgradePowerUnit;
    std::string weightLine;
    // Weight is shown as the new total, not as a difference: going from 1200 to 1150 prints 1150.
    // Here the smaller value is the better one.
    if (newWeight != weight)
        weightLine =
            std::string(newWeight < weight ? texts::kUpgradeLighterPrefix : texts::kUpgradeWorsePrefix) +
            std::to_string(newWeight) + texts::kUpgradeWeightUnit;
    SetLabel(previewLabel.Get(), Text(powerLine + texts::kUpgradeLineSeparator + weightLine));
    SetBadgeShown(previewBadge.Get(), true);
    ShowBadge(currentBadge.Get(), held->GetCarClass());
    // The casts make this a floating-point division. A torque of 400 with an output scale of 1.5
    // and a weight of 1200 gives 0.5, from which the preview badge's class is found.
    const float ratio =
        static_cast<float>(newTorque) * held->spec->outputScale / static_cast<float>(newWeight);
    ShowBadge(previewBadge.Get(), CarClass::FromPerformanceRatio(ratio));
}

// Runs its checks in a fixed order, balance and then prerequisite, and stops at the first that
// fails, so one popup appears per press. Nothing is charged here; that waits for
// UpgradePurchase::Apply.
void UpgradeScreen::OnBuyPressed()
{
    Ref<UpgradeRow> row(SelectedRow());
    Ref<GarageCar> held(car);
    if (!row || !held)
        return;
    Ref<UpgradeLevel> level(row->level);
    const int32_t price = level->GetPrice();
    const int32_t balance = PlayerAccount::GetSoftCurrency();
    // A balance equal to the price is enough. With a price of 500 and a balance of 320, the popup
    // is given the missing 180.
    if (balance < price)
    {
        PopupMessages::ShowNotEnoughCurrency(kNotEnoughItemKind, CurrencyKind::Credits, price - balance);
        return;
    }
    Ref<UpgradeLevel> prerequisite(level->GetPreviousLevel());
    // A level that names itself as its prerequisite asks for nothing more.
    if (prerequisite && prerequisite.Get() != level.Get() &&
        !PlayerProfile::HasCarUpgrade(held.Get(), prerequisite->GetCategoryKey(),
                                      prerequisite->GetTitleKey()) &&
        minimumIndex < selectedIndex)
    {
        ShowPrerequisiteNotice(prerequisite.Get());
        return;
    }
    // The level and price are fixed at this point, so the player is charged the amount named in
    // the question.
    Ref<UpgradePurchase> purchase(UpgradePurchase::New(this, level.Get(), price));
    Ref<ManagedString> title(Localisation::Get(texts::kUpgradeBuyTitleKey));
    Ref<ManagedString> message(screenparts::FormatKey(
        texts::kUpgradeBuyMessageKey, {level->GetTitle(), Ref<ManagedString>(Number(price)).Get()}));
    Ref<PopupButton> yes(PopupButton::New(
        vantor::DelegateNew<vantor::Action>(purchase.Get(), vantor::MethodOf<&UpgradePurchase_Apply>()), 2));
    Ref<PopupButton> no(PopupButton::New(PopupMessages::CloseAction(0), 1));
    PopupManager::GetInstance()->Show(title.Get(), 0, message.Get(), yes.Get(), no.Get());
}

void UpgradeScreen::ShowPrerequisiteNotice(UpgradeLevel* prerequisiteArg)
{
    Ref<UpgradeLevel> prerequisite(prerequisiteArg);
    Ref<ManagedString> title(Localisation::Get(texts::kUpgradePrerequisiteTitleKey));
    Ref<ManagedString> message(screenparts::FormatKey(
        texts::kUpgradePrerequisiteMessageKey, {prerequisite->GetCategoryName(), prerequisite->GetTitle()}));
    Ref<PopupButton> close(PopupButton::New(PopupMessages::CloseAction(0), 0));
    PopupManager::GetInstance()->ShowSingle(title.Get(), 0, message.Get(), close.Get());
}

// The shared last step of buying and installing. It checks neither ownership nor price, and it
// needs a car to be set. The level is stored first because each refresh after it, on this panel
// and on the main screen, reads the car again.
void UpgradeScreen::InstallSelected()
{
    Ref<GarageCar> held(car);
    held->SetUpgradeLevel(category, selectedIndex);
    RefreshRowStates();
    RefreshButtons();
    RefreshFigures();
    if (Ref<MainScreen> screen = mainScreen; ke::Object::Exists(screen.Get()))
    {
        screen->UpdatePerformanceLabel();
        screen->ShowCarClass(held->GetCarClass());
        screen->ReseatCarModel();
    }
}

// Makes no ownership test of its own: RefreshButtons offers the install button only for an owned
// level or the first one.
void UpgradeScreen::OnInstallPressed()
{
    Ref<UpgradeRow> row(SelectedRow());
    if (!row)
        return;
    Ref<ManagedString> title(Localisation::Get(texts::kUpgradeInstallTitleKey));
    Ref<ManagedString> message(screenparts::FormatKey(texts::kUpgradeInstallMessageKey,
                                                      {Ref<UpgradeLevel>(row->level)->GetTitle()}));
    Ref<PopupButton> yes(PopupButton::New(
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&UpgradeScreen_ApplyInstall>()), 2));
    Ref<PopupButton> no(PopupButton::New(PopupMessages::CloseAction(0), 1));
    PopupManager::GetInstance()->Show(title.Get(), 0, message.Get(), yes.Get(), no.Get());
}

// Runs when the player confirms the install popup. The save follows the install so that it
// includes the new level.
void UpgradeScreen::ApplyInstall()
{
    InstallSelected();
    PlayerProfile::Save();
    PopupManager::GetInstance()->Hide();
}

void UpgradeScreen::Open(vantor::Action* callback)
{
    Ref<vantor::Action> held(callback);
    Ref<ke::GameObject> panel(GetGameObject());
    // The panel is switched on before its tweens are started, since OnHidden switches the whole
    // object off after a close.
    if (!panel->get_activeInHierarchy())
        panel->SetActive(true);
    screenparts::PlayTweens({secondTween.Get(), thirdTween.Get()}, true);
    // Stored before the alpha tween starts, because the end of that tween is what runs it.
    keptCallback = held;
    screenparts::PlayTweens({alphaTween.Get()}, true);
}

// Replaces the callback given to Open, so the one that runs when the fade ends is this one. The
// selection goes back to the first row for the next Setup.
void UpgradeScreen::Close(vantor::Action* callback)
{
    keptCallback = callback;
    selectedIndex = 0;
    screenparts::PlayTweens({alphaTween.Get(), secondTween.Get(), thirdTween.Get()}, false);
}

void UpgradeScreen::OnBack()
{
    screenparts::RunIfSet(onBack.Get());
}

// Switches the second tween together with the colliders collected from the grid's object, which
// stops or restores row input. With no grid, only the tween is changed.
void UpgradeScreen::SetInteractive(bool value)
{
    if (Ref<uikit::UITween> tween = secondTween; ke::Object::Exists(tween.Get()))
        tween->set_enabled(value);
    Ref<uikit::UIGrid> holder(grid);
    if (!ke::Object::Exists(holder.Get()))
        return;
    Ref<ke::GameObject> root(holder->GetGameObject());
    Ref<vantor::List<Ref<ke::Collider>>> colliders(vantor::List<Ref<ke::Collider>>::New());
    root->AppendComponents<ke::Collider>(colliders.Get());
    for (int32_t i = 0; i < colliders->Count(); ++i)
        colliders->At(i)->set_enabled(value);
}

void UpgradeScreen::OnDestroy()
{
    // The rows' click callbacks hold the panel: the list goes with it.
    rows = nullptr;
    keptCallback = nullptr;
}

void UpgradeScreen::OnShown()
{
    screenparts::RunIfSet(keptCallback.Get());
}

void UpgradeScreen::OnHidden()
{
    // Switched off before the callback runs, so a callback that opens the panel again is not
    // undone.
    Ref<ke::GameObject>(GetGameObject())->SetActive(false);
    screenparts::RunIfSet(keptCallback.Get());
}

// Both directions end here, and the tween's direction tells them apart: not forward means the
// panel has closed. Without an alpha tween the end is treated as an opening.
void UpgradeScreen::OnTransitionEnd()
{
    Ref<uikit::TweenAlpha> tween(alphaTween);
    if (ke::Object::Exists(tween.Get()) && !tween->IsForward())
        OnHidden();
    else
        OnShown();
}

// ---- UpgradePurchase

UpgradePurchase* UpgradePurchase::New(UpgradeScreen* screen, UpgradeLevel* level, int32_t price)
{
    Ref<UpgradePurchase> made(vantor::New<UpgradePurchase>());
    made->screen = screen;
    made->level = level;
    made->price = price;
    return made.Get();
}

// InstallSelected fits whatever row the panel has selected, while the profile entry is written for
// the level held here. The two agree as long as the selection has not moved since the buy button
// was pressed.
void UpgradePurchase::Apply()
{
    Ref<UpgradeScreen> panel(screen);
    Ref<UpgradeLevel> bought(level);
    panel->InstallSelected();
    PlayerAccount::SpendSoftCurrency(price);
    PlayerProfile::SetCarUpgrade(Ref<GarageCar>(panel->car).Get(), bought->GetCategoryKey(),
                                 bought->GetTitleKey());
    PopupManager::GetInstance()->Hide();
}

namespace
{
// From here on come the entry functions for the method tables below. Each wraps self in a Ref that
// lasts for the whole call and forwards to the method of the same name.
void UpgradeRow_ctor(UpgradeRow* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<UpgradeRow>(self).Get());
}
void UpgradeRow_SetName(UpgradeRow* self, ManagedString* name, const Method*)
{
    Ref<UpgradeRow>(self)->SetName(name);
}
ManagedString* UpgradeRow_GetName(UpgradeRow* self, const Method*)
{
    return Ref<UpgradeRow>(self)->GetName();
}
void UpgradeRow_SetState(UpgradeRow* self, int32_t value, const Method*)
{
    Ref<UpgradeRow>(self)->SetState(value);
}
int32_t UpgradeRow_GetState(UpgradeRow* self, const Method*)
{
    return Ref<UpgradeRow>(self)->GetState();
}
void UpgradeRow_SetSelected(UpgradeRow* self, bool value, const Method*)
{
    Ref<UpgradeRow>(self)->SetSelected(value);
}
bool UpgradeRow_IsSelected(UpgradeRow* self, const Method*)
{
    return Ref<UpgradeRow>(self)->IsSelected();
}
void UpgradeRow_OnClick(UpgradeRow* self, const Method*)
{
    Ref<UpgradeRow>(self)->OnClick();
}
void UpgradeRow_Deselect(UpgradeRow* self, const Method*)
{
    Ref<UpgradeRow>(self)->Deselect();
}

// Covers methods without parameters; those that take arguments are written out below. ApplyInstall
// and OnTransitionEnd already have their functions near the top, so listing them here would define
// them twice.
#define KAVRA_UPGRADE_ENTRY(Name)                                                                            \
    void UpgradeScreen_##Name(UpgradeScreen* self, const Method*)                                            \
    {                                                                                                        \
        Ref<UpgradeScreen>(self)->Name();                                                                    \
    }
KAVRA_UPGRADE_ENTRY(Start)
KAVRA_UPGRADE_ENTRY(OnBack)
KAVRA_UPGRADE_ENTRY(OnBuyPressed)
KAVRA_UPGRADE_ENTRY(OnInstallPressed)
KAVRA_UPGRADE_ENTRY(OnShown)
KAVRA_UPGRADE_ENTRY(OnHidden)
KAVRA_UPGRADE_ENTRY(OnDestroy)
#undef KAVRA_UPGRADE_ENTRY
void UpgradeScreen_ctor(UpgradeScreen* self, const Method*)
{
    Ref<UpgradeScreen>(self)->Construct();
}
void UpgradeScreen_Setup(UpgradeScreen* self, GarageCar* car, int32_t category, const Method*)
{
    Ref<UpgradeScreen>(self)->Setup(car, category);
}
void UpgradeScreen_Open(UpgradeScreen* self, vantor::Action* callback, const Method*)
{
    Ref<UpgradeScreen>(self)->Open(callback);
}
void UpgradeScreen_Close(UpgradeScreen* self, vantor::Action* callback, const Method*)
{
    Ref<UpgradeScreen>(self)->Close(callback);
}
void UpgradeScreen_SetInteractive(UpgradeScreen* self, bool value, const Method*)
{
    Ref<UpgradeScreen>(self)->SetInteractive(value);
}
} // namespace

// The tables tie each registered name to its field or entry function, so a renamed member has to
// be changed here too. Internal steps such as BuildRows, ShowPreview and InstallSelected have no
// entry and are reached only from C++.
VANTOR_CLASS_BEGIN(UpgradeRow, "", "UpgradeRow", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onClick, vantor::kFieldPublic)
VANTOR_FIELD(level, vantor::kFieldPublic)
VANTOR_FIELD(index, vantor::kFieldPublic)
VANTOR_FIELD(nameLabel, vantor::kFieldPublic)
VANTOR_FIELD(stateLabel, vantor::kFieldPublic)
VANTOR_FIELD(installedMark, vantor::kFieldPublic)
VANTOR_FIELD(firstWidget, vantor::kFieldPublic)
VANTOR_FIELD(pulseTween, vantor::kFieldPublic)
VANTOR_FIELD(secondWidget, vantor::kFieldPublic)
VANTOR_FIELD(selectionTween, vantor::kFieldPublic)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_FIELD(selected, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &UpgradeRow_ctor)
VANTOR_METHOD("SetName", &UpgradeRow_SetName)
VANTOR_METHOD("GetName", &UpgradeRow_GetName)
VANTOR_METHOD("SetState", &UpgradeRow_SetState)
VANTOR_METHOD("GetState", &UpgradeRow_GetState)
VANTOR_METHOD("SetSelected", &UpgradeRow_SetSelected)
VANTOR_METHOD("IsSelected", &UpgradeRow_IsSelected)
VANTOR_METHOD("OnClick", &UpgradeRow_OnClick)
VANTOR_METHOD("Deselect", &UpgradeRow_Deselect)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UpgradeScreen, "", "UpgradeScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onBack, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(categoryIcon, vantor::kFieldPublic)
VANTOR_FIELD(levelNameLabel, vantor::kFieldPublic)
VANTOR_FIELD(descriptionLabel, vantor::kFieldPublic)
VANTOR_FIELD(background, vantor::kFieldPublic)
VANTOR_FIELD(grid, vantor::kFieldPublic)
VANTOR_FIELD(buyButton, vantor::kFieldPublic)
VANTOR_FIELD(installButton, vantor::kFieldPublic)
VANTOR_FIELD(alphaTween, vantor::kFieldPublic)
VANTOR_FIELD(secondTween, vantor::kFieldPublic)
VANTOR_FIELD(thirdTween, vantor::kFieldPublic)
VANTOR_FIELD(figuresLabel, vantor::kFieldPublic)
VANTOR_FIELD(previewLabel, vantor::kFieldPublic)
VANTOR_FIELD(currentBadge, vantor::kFieldPublic)
VANTOR_FIELD(previewBadge, vantor::kFieldPublic)
VANTOR_FIELD(mainScreen, vantor::kFieldPrivate)
VANTOR_FIELD(category, vantor::kFieldPrivate)
VANTOR_FIELD(rows, vantor::kFieldPrivate)
VANTOR_FIELD(levels, vantor::kFieldPrivate)
VANTOR_FIELD(keptCallback, vantor::kFieldPrivate)
VANTOR_FIELD(minimumIndex, vantor::kFieldPublic)
VANTOR_FIELD(selectedIndex, vantor::kFieldPrivate)
VANTOR_FIELD(car, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &UpgradeScreen_ctor)
VANTOR_METHOD("Start", &UpgradeScreen_Start)
VANTOR_METHOD("Setup", &UpgradeScreen_Setup)
VANTOR_METHOD("Open", &UpgradeScreen_Open)
VANTOR_METHOD("Close", &UpgradeScreen_Close)
VANTOR_METHOD("OnBack", &UpgradeScreen_OnBack)
VANTOR_METHOD("OnBuyPressed", &UpgradeScreen_OnBuyPressed)
VANTOR_METHOD("OnInstallPressed", &UpgradeScreen_OnInstallPressed)
VANTOR_METHOD("ApplyInstall", &UpgradeScreen_ApplyInstall)
VANTOR_METHOD("SetInteractive", &UpgradeScreen_SetInteractive)
VANTOR_METHOD("OnShown", &UpgradeScreen_OnShown)
VANTOR_METHOD("OnHidden", &UpgradeScreen_OnHidden)
VANTOR_METHOD("OnDestroy", &UpgradeScreen_OnDestroy)
VANTOR_METHOD("OnTransitionEnd", &UpgradeScreen_OnTransitionEnd)
VANTOR_METHOD("OnRowClicked", &UpgradeScreen_OnRowClicked)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UpgradePurchase, "", "UpgradePurchase", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(screen, vantor::kFieldPublic)
VANTOR_FIELD(level, vantor::kFieldPublic)
VANTOR_FIELD(price, vantor::kFieldPublic)
VANTOR_METHOD("Apply", &UpgradePurchase_Apply)
VANTOR_CLASS_END()
} // namespace game
