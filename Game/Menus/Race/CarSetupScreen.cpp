/*
 * Runs the car setup screen before a race. Start takes the car and the closing callback from the
 * pre-race panel, makes the tabs the car's upgrades allow and adds the done button; choosing a tab
 * then adds that tab's rows. A row starts from the garage car's stored value or a game global, and
 * its handler writes changes back there, in many cases also to the live tyres, gearbox or
 * suspension. The done button pushes the stored values to the race car, saves the profile and
 * calls the closing callback. Apart from the track banner and the done button, nearly everything
 * needs a car.
 */
#include "Game/Menus/Race/CarSetupScreen.h"

#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Race/PreRacePanel.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/SuspensionRig.h"
#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
// Must match the tab names in the text table and the cases in OnTabSelected, where the last tab
// falls under default.
constexpr int32_t kTabCount = 6;
constexpr int32_t kTyreTypeCount = 4;

using screenparts::UpperLocalised;

ManagedString* Concat(const std::string& head, ManagedString* tail)
{
    Ref<ManagedString> heldTail(tail);
    return vantor::StringNew((head + screenparts::Utf8(heldTail.Get())).c_str());
}

void SetUnitScale(ke::Transform* transform)
{
    Ref<ke::Transform>(transform)->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
}

// The car's four tyre models in the order the car holds them (wheels 1 to 4).
TyreModel* Wheel(CarController* car, int32_t wheel)
{
    // Numbers other than 1, 2 and 3 all give the rear right tyre, so a wrong wheel number is not
    // reported.
    Ref<CarController> held(car);
    switch (wheel)
    {
    case 1:
        return held->tyreFL.Get();
    case 2:
        return held->tyreFR.Get();
    case 3:
        return held->tyreRL.Get();
    default:
        return held->tyreRR.Get();
    }
}

// Runs the action on two wheels, 1 and 2 for the front axle or 3 and 4 for the rear. A tyre that
// does not exist is skipped, so the handlers also work on a car with wheels missing.
template <class F> void OnWheels(CarController* car, int32_t first, int32_t second, F&& apply)
{
    for (int32_t wheel : {first, second})
    {
        Ref<TyreModel> tyre(Wheel(car, wheel));
        if (ke::Object::Exists(tyre.Get()))
            apply(tyre.Get());
    }
}

// The index is not checked here; callers keep it below SpecGearCount.
float SpecRatio(CarSpec* spec, int32_t index)
{
    return Ref<CarSpec::FloatList>(Ref<CarSpec>(spec)->gearRatios.Get())->At(index);
}

int32_t SpecGearCount(CarSpec* spec)
{
    Ref<CarSpec::FloatList> ratios(Ref<CarSpec>(spec)->gearRatios.Get());
    // A spec without a ratio list counts as zero gears, so the loops over gears do nothing.
    return ratios.Get() == nullptr ? 0 : ratios->Count();
}

// The method-record trampolines of the rows' callbacks.
#define KAVRA_SETUP_FLOAT_CALLBACK(Name)                                                                     \
    void CarSetupScreen_##Name(CarSetupScreen* self, float value, const Method*)                             \
    {                                                                                                        \
        Ref<CarSetupScreen>(self)->Name(value);                                                              \
    }
// These functions serve twice: the rows' callbacks are made from them through FloatHandler, and
// the class record at the end lists them by name. A new float row needs an entry in both places.
KAVRA_SETUP_FLOAT_CALLBACK(OnFloat1Changed)
KAVRA_SETUP_FLOAT_CALLBACK(OnTuningChanged)
KAVRA_SETUP_FLOAT_CALLBACK(OnTyreValueAChanged)
KAVRA_SETUP_FLOAT_CALLBACK(OnTyreValueBChanged)
KAVRA_SETUP_FLOAT_CALLBACK(OnFinalDriveChanged)
KAVRA_SETUP_FLOAT_CALLBACK(OnGearChanged)
KAVRA_SETUP_FLOAT_CALLBACK(OnFloat2Changed)
KAVRA_SETUP_FLOAT_CALLBACK(OnFloat3Changed)
KAVRA_SETUP_FLOAT_CALLBACK(OnTyreScaleAChanged)
KAVRA_SETUP_FLOAT_CALLBACK(OnTyreScaleBChanged)
KAVRA_SETUP_FLOAT_CALLBACK(OnFloat4Changed)
#undef KAVRA_SETUP_FLOAT_CALLBACK

void CarSetupScreen_OnTyreTypeAChanged(CarSetupScreen* self, int32_t index, const Method*)
{
    Ref<CarSetupScreen>(self)->OnTyreTypeAChanged(index);
}
void CarSetupScreen_OnTyreTypeBChanged(CarSetupScreen* self, int32_t index, const Method*)
{
    Ref<CarSetupScreen>(self)->OnTyreTypeBChanged(index);
}
// The lap and flag handlers change only globals, so their delegates are made without a target and
// the first argument goes unused.
void CarSetupScreen_OnLapsChanged(void*, int32_t value, const Method*)
{
    CarSetupScreen::OnLapsChanged(value);
}
void CarSetupScreen_OnFlagAChanged(void*, bool value, const Method*)
{
    CarSetupScreen::OnFlagAChanged(value);
}
void CarSetupScreen_OnFlagBChanged(void*, bool value, const Method*)
{
    CarSetupScreen::OnFlagBChanged(value);
}
void CarSetupScreen_OnTabSelected(CarSetupScreen* self, TabButton* tab, const Method*)
{
    Ref<CarSetupScreen>(self)->OnTabSelected(tab);
}
void CarSetupScreen_ApplyAndClose(CarSetupScreen* self, const Method*)
{
    Ref<CarSetupScreen>(self)->ApplyAndClose();
}

// The function is a template argument because MethodOf needs it at compile time.
template <void (*F)(CarSetupScreen*, float, const Method*)> FloatCallback* FloatHandler(CarSetupScreen* self)
{
    return FloatCallback::New(self, vantor::MethodOf<F>());
}
} // namespace

void CarSetupScreen::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Empty lists from the start mean that the handlers can ask for a count before any tab has
    // filled them.
    tyreTypes = IntList::New();
    tyreTypeNames = TextList::New();
    gearBars = StatBarList::New();
}

// Needs a car; Start leaves before making tabs or rows when there is none, and ApplyAndClose tests
// for it first.
GarageCar* CarSetupScreen::Owned()
{
    return car->garageCar.Get();
}

// This and the next two methods each read one upgrade slot; Start shows the matching extra tab
// only when the level is exactly 2.
int32_t CarSetupScreen::FirstUnlockLevel(GarageCar* owned)
{
    return Ref<GarageCar>(owned)->GetUpgradeLevel(4);
}

int32_t CarSetupScreen::SecondUnlockLevel(GarageCar* owned)
{
    return Ref<GarageCar>(owned)->GetUpgradeLevel(5);
}

int32_t CarSetupScreen::ThirdUnlockLevel(GarageCar* owned)
{
    return Ref<GarageCar>(owned)->GetUpgradeLevel(1);
}

void CarSetupScreen::Start()
{
    // The pre-race panel above hands over what its opener stored in it.
    Ref<PreRacePanel> panel(GetComponentInSelfOrParents<PreRacePanel>());
    if (ke::Object::Exists(panel.Get()))
    {
        // Only what the panel really holds is taken over, so a callback or car set directly on
        // this screen survives an empty panel field.
        if (panel->onDone.Get() != nullptr)
            onClosed = panel->onDone;
        if (panel->car.Get() != nullptr)
            car = panel->car;
    }

    int32_t width = 960;
    switch (GameGlobals::GetAspectClass())
    {
    case 1:
        width = 860;
        // This class also shrinks the whole screen, so its 860 wide bar covers 860 x 0.8 = 688
        // units of the parent.
        Ref<ke::Transform>(GetTransform())->set_localScale(ke::Vector3{0.8f, 0.8f, 0.8f});
        break;
    case 2:
        width = 860;
        break;
    default:
        break;
    }
    // The tab bar and the banner get the same width so that their edges line up.
    listPanel->SetTabBarWidth(width);
    if (ke::Object::Exists(trackBanner.Get()))
        trackBanner->SetWidth(width);

    // Without a car (the pre-race scene outside a race builds none) there is nothing to set up: the track
    // and the done button only, which closes without applying anything.
    if (!car)
    {
        ke::Debug::Log(vantor::StringNew(texts::kSetupNoCarLog));
        ShowTrackInfo();
        CreateDoneButton();
        return;
    }

    Ref<GarageCar> owned(Owned());
    Ref<TabbedListPanel::NameList> names(TabbedListPanel::NameList::New());
    // The first three tabs are there for any car. The others are appended only when unlocked, so a
    // tab's position does not tell which one it is: with just the last unlocked, name 5 stands at
    // position 3. OnTabSelected therefore goes by name.
    for (int32_t i = 0; i < 3; ++i)
        names->Add(vantor::StringNew(texts::kSetupTabNames[i]));
    if (FirstUnlockLevel(owned.Get()) == 2)
        names->Add(vantor::StringNew(texts::kSetupTabNames[3]));
    if (SecondUnlockLevel(owned.Get()) == 2)
        names->Add(vantor::StringNew(texts::kSetupTabNames[4]));
    if (ThirdUnlockLevel(owned.Get()) == 2)
        names->Add(vantor::StringNew(texts::kSetupTabNames[5]));
    listPanel->CreateTabs(names.Get());
    // Set after the tabs are made, so a selection made during CreateTabs does not reach this
    // screen through it; the first tab's lap row is added directly at the end of Start.
    listPanel->onTabSelected = TabCallback::New(this, vantor::MethodOf<&CarSetupScreen_OnTabSelected>());

    ShowTrackInfo();
    CreateDoneButton();
    // Fills up the garage car's ratio list before a gear row or handler reads it.
    PadGearRatios();
    if (HasLapCount(RaceController::gameMode))
        AddLapsRow();
}

// Turns the chosen tab into its rows. The tab is recognised by a tab name contained in its icon
// name, and the loop goes on after a match, so no tab name may be part of another tab's icon name
// or both sets of rows would appear. The method only adds rows; it does not remove those of the
// tab before.
void CarSetupScreen::OnTabSelected(TabButton* tabArg)
{
    Ref<TabButton> tab(tabArg);
    const std::string icon = screenparts::Utf8(tab.Get() != nullptr ? tab->GetIconName() : nullptr);
    for (int32_t i = 0; i < kTabCount; ++i)
    {
        if (icon.find(texts::kSetupTabNames[i]) == std::string::npos)
            continue;
        switch (i)
        {
        case 0:
            // The same test as in Start: a mode without a lap count leaves this tab empty.
            if (HasLapCount(RaceController::gameMode))
                AddLapsRow();
            break;
        case 1:
            AddFlagRowA();
            AddFlagRowB();
            AddFloatRow1();
            AddTuningRow();
            break;
        case 2:
            // Has to come before the two type rows, which take their texts and positions from
            // these lists.
            BuildTyreTypeLists();
            AddTyreTypeRowA();
            AddTyreTypeRowB();
            AddTyreValueRowA();
            AddTyreValueRowB();
            break;
        case 3:
            AddFinalDriveRow();
            AddGearRows();
            break;
        case 4:
            AddFloatRow2();
            AddFloatRow3();
            AddTyreScaleRowA();
            AddTyreScaleRowB();
            break;
        default:
            AddFloatRow4();
            break;
        }
    }
}

// Creates a row from its prefab and puts it in the list. A prefab that cannot be made gives null,
// and the callers then leave that row out and carry on.
template <class T> T* CarSetupScreen::AddRow(const char* prefabPath)
{
    Ref<T> component(screenparts::InstantiateWith<T>(prefabPath, texts::kSetupRowMissingLog));
    if (component.Get() == nullptr)
        return nullptr;
    Ref<ke::Transform> transform(Ref<ke::GameObject>(component->GetGameObject())->get_transform());
    listPanel->AddListItem(transform.Get());
    // Reset after the row has its parent, because attaching that keeps the world size would change
    // the local scale: under the 0.8 screen, 1 would become 1.25.
    SetUnitScale(transform.Get());
    return component.Get();
}

void CarSetupScreen::AddLapsRow()
{
    Ref<OptionSelector> selector(AddRow<OptionSelector>(texts::kOptionRowPrefabPath));
    if (selector.Get() == nullptr)
        return;
    selector->width = kSelectorWidth;
    selector->SetTitle(UpperLocalised(texts::kSetupLapsKey));
    Ref<TextList> choices(TextList::New());
    Ref<IntList> values(IntList::New());
    for (size_t i = 0; i < std::size(kLapChoices); ++i)
    {
        // Texts and values are filled side by side, so a position means the same choice in both.
        // Only the first choice takes the singular word.
        choices->Add(Concat(texts::kSetupLapChoiceTexts[i],
                            Localisation::Get(i == 0 ? texts::kSetupLapKey : texts::kSetupLapsWordKey)));
        values->Add(kLapChoices[i]);
    }
    selector->SetTexts(choices.Get());
    selector->SetValues(values.Get());
    // The stored lap count is shown before the callback is attached, so showing it is not taken
    // for a change by the player.
    selector->SetByValue(GameGlobals::LastRaceSetting);
    selector->onValueChanged = IndexCallback::New(nullptr, vantor::MethodOf<&CarSetupScreen_OnLapsChanged>());
}

void CarSetupScreen::AddFlagRowA()
{
    Ref<CheckBox> box(AddRow<CheckBox>(texts::kSetupCheckBoxPrefab));
    if (box.Get() == nullptr)
        return;
    box->SetLabel(UpperLocalised(texts::kSetupFlagAKey));
    // The box gets its stored state first and its callback after that, as in the other rows.
    box->SetChecked(GameGlobals::GarageToggleA);
    box->onChanged = BoolCallback::New(nullptr, vantor::MethodOf<&CarSetupScreen_OnFlagAChanged>());
}

void CarSetupScreen::AddFlagRowB()
{
    Ref<CheckBox> box(AddRow<CheckBox>(texts::kSetupCheckBoxPrefab));
    if (box.Get() == nullptr)
        return;
    box->SetLabel(UpperLocalised(texts::kSetupFlagBKey));
    box->SetChecked(GameGlobals::GarageToggleB);
    box->onChanged = BoolCallback::New(nullptr, vantor::MethodOf<&CarSetupScreen_OnFlagBChanged>());
}

// Builds a slider row in one go: texts, range, reference mark, current value, callback. Returns
// null when the row could not be made, so callers that go on to adjust the bar must test it.
StatBar* CarSetupScreen::AddStatBar(ManagedString* titleArg, const char* lowKey, const char* highKey,
                                    float min, float max, float reference, float value,
                                    FloatCallback* callbackArg)
{
    Ref<ManagedString> title(titleArg);
    Ref<FloatCallback> callback(callbackArg);
    Ref<StatBar> bar(AddRow<StatBar>(texts::kSetupStatBarPrefab));
    if (bar.Get() == nullptr)
        return nullptr;
    // The bar reports its changes to the row (the prefab binds it too; a second binding is not added).
    if (bar->bar.Get() != nullptr)
        uikit::EventDelegate::Add(
            bar->bar->onChange.Get(),
            uikit::EventDelegate::New(bar.Get(), vantor::StringNew("RefreshValueText")));
    bar->SetTitle(title.Get());
    bar->SetMinLabel(UpperLocalised(lowKey));
    bar->SetMaxLabel(UpperLocalised(highKey));
    // The range is set before the reference and the value, since both are positions within it.
    bar->SetMin(min);
    bar->SetMax(max);
    bar->SetReferenceValue(reference);
    bar->SetValue(value);
    // Attached last, so that setting up the range and value does not call the handler and write to
    // the car.
    bar->onValueChanged = callback;
    return bar.Get();
}

void CarSetupScreen::AddFloatRow1()
{
    Ref<StatBar> bar(AddStatBar(UpperLocalised(texts::kSetupFloat1Key), texts::kSetupLowKey,
                                texts::kSetupHighKey, 0.0f, 1.0f, 1.0f, Owned()->setupFactor,
                                FloatHandler<&CarSetupScreen_OnFloat1Changed>(this)));
    if (bar.Get() != nullptr)
        bar->displayKind = 3;
}

void CarSetupScreen::AddTuningRow()
{
    // The reference mark shows the spec's default, while the bar starts at the value stored for
    // this garage car.
    Ref<StatBar> bar(AddStatBar(UpperLocalised(texts::kSetupTuningKey), texts::kSetupLowKey,
                                texts::kSetupHighKey, 0.0f, 1.0f, car->spec->defaultTuning,
                                Owned()->GetTuningValue(),
                                FloatHandler<&CarSetupScreen_OnTuningChanged>(this)));
    if (bar.Get() != nullptr)
        bar->displayKind = 3;
}

// Lists the tyre types this car may use. Type 0 is always offered and types 1 to 3 only when the
// profile has their upgrade. With upgrades for 1 and 3 the list is 0, 1, 3, so selector position 2
// means type 3; the names follow the same order.
void CarSetupScreen::BuildTyreTypeLists()
{
    tyreTypes = IntList::New();
    tyreTypes->Add(0);
    Ref<ManagedString> category(vantor::StringNew(texts::kSetupTabNames[2]));
    for (int32_t type = 1; type < kTyreTypeCount; ++type)
        if (PlayerProfile::HasCarUpgrade(Owned(), category.Get(),
                                         vantor::StringNew(texts::kSetupTyreTypeKeys[type])))
            tyreTypes->Add(type);
    tyreTypeNames = TextList::New();
    for (int32_t i = 0; i < tyreTypes->Count(); ++i)
        AddTyreTypeName(tyreTypes->At(i));
}

// A type outside 0 to 3 is shown as its number, so 7 becomes the text "7", instead of reading past
// the name table.
void CarSetupScreen::AddTyreTypeName(int32_t type)
{
    tyreTypeNames->Add(type >= 0 && type < kTyreTypeCount
                           ? vantor::StringNew(texts::kSetupTyreTypeNames[type])
                           : vantor::StringNew(std::to_string(type).c_str()));
}

bool CarSetupScreen::MatchesTyreTypeA(int32_t type)
{
    return type == Owned()->frontTyreType;
}

bool CarSetupScreen::MatchesTyreTypeB(int32_t type)
{
    return type == Owned()->rearTyreType;
}

// Adds one axle's tyre selector; which is 0 for the front and anything else for the rear. Texts
// must have been built by BuildTyreTypeLists.
void CarSetupScreen::AddTyreTypeRow(const char* titleKey, int32_t which, IndexCallback* callbackArg)
{
    Ref<IndexCallback> callback(callbackArg);
    Ref<OptionSelector> selector(AddRow<OptionSelector>(texts::kOptionRowPrefabPath));
    if (selector.Get() == nullptr)
        return;
    selector->width = kSelectorWidth;
    selector->SetTitle(UpperLocalised(titleKey));
    selector->SetTexts(tyreTypeNames.Get());
    // Looks for the position of the car's type in the offered list and stops at the first match:
    // with types 0, 1, 3 and a stored type of 3 it ends at 2. It stays -1 when the type is not
    // offered.
    int32_t position = -1;
    for (int32_t i = 0; i < tyreTypes->Count() && position < 0; ++i)
        if (which == 0 ? MatchesTyreTypeA(tyreTypes->At(i)) : MatchesTyreTypeB(tyreTypes->At(i)))
            position = i;
    if (position < 0)
    {
        // Not offered: the selector shows the first type and the car keeps its own.
        ke::Debug::LogWarning(vantor::StringNew(texts::kSetupTyreTypeNotOfferedLog));
        selector->SetIndex(0);
        selector->onIndexChanged = callback;
        return;
    }
    selector->SetIndex(position);
    selector->onIndexChanged = callback;
    // The index was set before the callback was attached, so the handler is called once by hand;
    // that puts the stored type on the live wheels as soon as the row appears.
    vantor::DelegateInvoke<void, int32_t>(callback.Get(), selector->GetIndex());
}

void CarSetupScreen::AddTyreTypeRowA()
{
    AddTyreTypeRow(texts::kSetupTyreTypeAKey, 0,
                   IndexCallback::New(this, vantor::MethodOf<&CarSetupScreen_OnTyreTypeAChanged>()));
}

void CarSetupScreen::AddTyreTypeRowB()
{
    AddTyreTypeRow(texts::kSetupTyreTypeBKey, 1,
                   IndexCallback::New(this, vantor::MethodOf<&CarSetupScreen_OnTyreTypeBChanged>()));
}

void CarSetupScreen::AddTyreValueRowA()
{
    // The slider runs from 10 to 45 with its mark at 22, the same as for the rear row.
    AddStatBar(UpperLocalised(texts::kSetupTyreValueAKey), texts::kSetupLowKey, texts::kSetupHighKey, 10.0f,
               45.0f, 22.0f, Owned()->frontGripPenalty,
               FloatHandler<&CarSetupScreen_OnTyreValueAChanged>(this));
}

void CarSetupScreen::AddTyreValueRowB()
{
    AddStatBar(UpperLocalised(texts::kSetupTyreValueBKey), texts::kSetupLowKey, texts::kSetupHighKey, 10.0f,
               45.0f, 22.0f, Owned()->rearGripPenalty,
               FloatHandler<&CarSetupScreen_OnTyreValueBChanged>(this));
}

void CarSetupScreen::AddFinalDriveRow()
{
    Ref<StatBar> bar(AddStatBar(UpperLocalised(texts::kSetupFinalDriveKey), texts::kSetupLowKey,
                                texts::kSetupHighKey, 2.2f, 6.1f, car->spec->finalDrive,
                                Owned()->GetFinalDriveRatio(),
                                FloatHandler<&CarSetupScreen_OnFinalDriveChanged>(this)));
    if (bar.Get() != nullptr)
        bar->displayKind = 1;
}

// Makes one slider for each forward gear. Ratio entries 0 and 1 get none, so entry 2 is titled as
// gear 1: a spec with 8 ratios gives six rows, 1 to 6. The mark shows the spec's ratio and the
// slider the garage car's own.
void CarSetupScreen::AddGearRows()
{
    // A fresh list on each visit to the tab, so OnGearChanged never reads bars from an earlier
    // visit.
    gearBars = StatBarList::New();
    Ref<CarSpec> spec(car->spec.Get());
    Ref<GarageCar> owned(Owned());
    const int32_t count = SpecGearCount(spec.Get());
    for (int32_t d = 2; d < count; ++d)
    {
        Ref<GarageCar::FloatList> ratios(owned->GetGearRatios());
        float value;
        if (d < ratios->Count())
            value = ratios->At(d);
        else
        {
            // A ratio missing from the garage car is taken from the spec and appended, so the list
            // grows with the loop and entry d exists before its slider is shown.
            value = SpecRatio(spec.Get(), d);
            owned->gearRatios->Add(value);
        }
        const std::string key = std::to_string(d) + texts::kSetupGearSuffix;
        Ref<ManagedString> title(Concat(std::to_string(d - 1), UpperLocalised(key.c_str())));
        Ref<StatBar> bar(AddStatBar(title.Get(), texts::kSetupLowKey, texts::kSetupHighKey, 0.5f, 6.0f,
                                    SpecRatio(spec.Get(), d), value,
                                    FloatHandler<&CarSetupScreen_OnGearChanged>(this)));
        if (bar.Get() == nullptr)
            continue;
        bar->displayKind = 1;
        // The order matters: OnGearChanged reads bar 0 for ratio 2, bar 1 for ratio 3 and so on.
        gearBars->Add(bar);
    }
}

void CarSetupScreen::AddFloatRow2()
{
    // The upper end of the range depends on the car's upgrade level, while the lower end stays 20
    // and the mark 40.
    AddStatBar(UpperLocalised(texts::kSetupFloat2Key), texts::kSetupLowKey, texts::kSetupHighKey, 20.0f,
               GarageRules::GetSetupValueLimit(SecondUnlockLevel(Owned())), 40.0f, Owned()->setupValue,
               FloatHandler<&CarSetupScreen_OnFloat2Changed>(this));
}

void CarSetupScreen::AddFloatRow3()
{
    AddStatBar(UpperLocalised(texts::kSetupFloat3Key), texts::kSetupLowKey, texts::kSetupHighKey, 0.0f, 1.0f,
               0.5f, Owned()->reserveValue1, FloatHandler<&CarSetupScreen_OnFloat3Changed>(this));
}

void CarSetupScreen::AddTyreScaleRowA()
{
    // The mark at 0 is also the top of the range, so the player can only go down from it, to -5 at
    // most.
    Ref<StatBar> bar(AddStatBar(UpperLocalised(texts::kSetupTyreScaleAKey), texts::kSetupLowKey,
                                texts::kSetupHighKey, -5.0f, 0.0f, 0.0f, Owned()->frontGripScale,
                                FloatHandler<&CarSetupScreen_OnTyreScaleAChanged>(this)));
    if (bar.Get() != nullptr)
        bar->SetFillMode(0);
}

void CarSetupScreen::AddTyreScaleRowB()
{
    Ref<StatBar> bar(AddStatBar(UpperLocalised(texts::kSetupTyreScaleBKey), texts::kSetupLowKey,
                                texts::kSetupHighKey, -5.0f, 0.0f, 0.0f, Owned()->rearGripScale,
                                FloatHandler<&CarSetupScreen_OnTyreScaleBChanged>(this)));
    if (bar.Get() != nullptr)
        bar->SetFillMode(0);
}

void CarSetupScreen::AddFloatRow4()
{
    // Runs from -1 to 1 with the mark in the middle, and its ends are labelled front and rear
    // instead of low and high.
    AddStatBar(UpperLocalised(texts::kSetupFloat4Key), texts::kSetupFrontKey, texts::kSetupRearKey, -1.0f,
               1.0f, 0.0f, Owned()->reserveValue2, FloatHandler<&CarSetupScreen_OnFloat4Changed>(this));
}

void CarSetupScreen::OnLapsChanged(int32_t value)
{
    // Changes the global only; the race timer gets the count in ApplySetup.
    GameGlobals::LastRaceSetting = value;
}

void CarSetupScreen::OnFlagAChanged(bool value)
{
    GameGlobals::GarageToggleA = value;
}

void CarSetupScreen::OnFlagBChanged(bool value)
{
    GameGlobals::GarageToggleB = value;
}

void CarSetupScreen::OnFloat1Changed(float value)
{
    // Stored only; the suspension gets it as its third value in ApplySetup.
    Owned()->setupFactor = value;
}

void CarSetupScreen::OnTuningChanged(float value)
{
    Owned()->SetTuningValue(value);
}

// The index is a position in the offered list, not a type: with types 0, 1, 3, index 2 stores type
// 3. An index outside the list is ignored. The type goes to the garage car and to both front
// tyres.
void CarSetupScreen::OnTyreTypeAChanged(int32_t index)
{
    if (index < 0 || index >= tyreTypes->Count())
        return;
    const int32_t type = tyreTypes->At(index);
    Owned()->frontTyreType = type;
    OnWheels(car.Get(), 1, 2, [type](TyreModel* tyre) { tyre->SetTypeIndex(type); });
}

void CarSetupScreen::OnTyreTypeBChanged(int32_t index)
{
    if (index < 0 || index >= tyreTypes->Count())
        return;
    const int32_t type = tyreTypes->At(index);
    Owned()->rearTyreType = type;
    OnWheels(car.Get(), 3, 4, [type](TyreModel* tyre) { tyre->SetTypeIndex(type); });
}

void CarSetupScreen::OnTyreValueAChanged(float value)
{
    // Stored for the garage car and given to the front tyres at once, so the change can be felt
    // without closing the screen.
    Owned()->frontGripPenalty = value;
    OnWheels(car.Get(), 1, 2, [value](TyreModel* tyre) { tyre->SetGripPenalty(value); });
}

void CarSetupScreen::OnTyreValueBChanged(float value)
{
    Owned()->rearGripPenalty = value;
    OnWheels(car.Get(), 3, 4, [value](TyreModel* tyre) { tyre->SetGripPenalty(value); });
}

void CarSetupScreen::OnFinalDriveChanged(float value)
{
    // The garage car keeps the ratio even when there is no gearbox to give it to; ApplySetup sends
    // it again on closing.
    Owned()->SetFinalDriveRatio(value);
    if (ke::Object::Exists(car->gearbox.Get()))
        car->gearbox->finalDrive = value;
}

// Ignores which gear moved and rebuilds the whole ratio list from the sliders, so one handler
// serves all gear rows.
void CarSetupScreen::OnGearChanged(float)
{
    Ref<CarSpec> spec(car->spec.Get());
    Ref<GarageCar::FloatList> ratios(Owned()->GetGearRatios());
    const int32_t specCount = SpecGearCount(spec.Get());
    for (int32_t i = 0; i < ratios->Count(); ++i)
    {
        if (i < 2)
        {
            // Entries 0 and 1 have no slider and go back to the spec's ratios, as far as the spec
            // has them. From entry 2 on the value comes from bar i - 2; entries without a bar keep
            // what they had.
            if (i < specCount)
                GarageCar::FloatList::set_Item(ratios.Get(), i, SpecRatio(spec.Get(), i), nullptr);
        }
        else if (i - 2 < gearBars->Count())
            GarageCar::FloatList::set_Item(ratios.Get(), i,
                                           Ref<StatBar>(gearBars->At(i - 2).Get())->GetValue(), nullptr);
    }
    if (ke::Object::Exists(car->gearbox.Get()))
        car->gearbox->ratios = ratios;
}

void CarSetupScreen::OnFloat2Changed(float value)
{
    Owned()->setupValue = value;
    if (ke::Object::Exists(car->rig.Get()))
        car->rig->firstValue = value;
}

void CarSetupScreen::OnFloat3Changed(float value)
{
    Owned()->reserveValue1 = value;
    if (ke::Object::Exists(car->rig.Get()))
        car->rig->secondValue = value;
}

void CarSetupScreen::OnTyreScaleAChanged(float value)
{
    // The tyres take the value here as a grip scale; in ApplySetup the same stored number goes to
    // the suspension as its first angle.
    Owned()->frontGripScale = value;
    OnWheels(car.Get(), 1, 2, [value](TyreModel* tyre) { tyre->SetGripScale(value); });
}

void CarSetupScreen::OnTyreScaleBChanged(float value)
{
    Owned()->rearGripScale = value;
    OnWheels(car.Get(), 3, 4, [value](TyreModel* tyre) { tyre->SetGripScale(value); });
}

void CarSetupScreen::OnFloat4Changed(float value)
{
    // Stored only; ApplySetup copies it into the car's setup settings.
    Owned()->reserveValue2 = value;
}

// Without a current track or a banner nothing is touched and the banner keeps what it showed.
void CarSetupScreen::ShowTrackInfo()
{
    Ref<TrackDefinition> track(GameGlobals::CurrentTrack.Get());
    if (track.Get() == nullptr || !ke::Object::Exists(trackBanner.Get()))
        return;
    trackBanner->SetTitle(vantor::StringToUpperInvariant(track->GetDisplayName()));
    // The picture's name is the prefix followed by the track's id, so a track's picture must be
    // named after its id.
    trackBanner->SetPicture(Concat(texts::kTrackPicturePrefix, track->GetId()));
}

void CarSetupScreen::CreateDoneButton()
{
    Ref<PressReleaseButton> button(screenparts::InstantiateWith<PressReleaseButton>(
        texts::kMenuButtonPrefabPath, texts::kSetupDoneButtonMissingLog));
    if (button.Get() == nullptr)
        return;
    button->SetLabel(UpperLocalised(texts::kSetupDoneKey));
    button->onRelease =
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&CarSetupScreen_ApplyAndClose>());
    // Hung under the list panel itself and not added as a list item, so it is not one of the
    // scrolling rows.
    screenparts::PlaceUnder(Ref<ke::GameObject>(button->GetGameObject())->get_transform(),
                            listPanel->GetTransform(), ke::Vector3{0.0f, kDoneButtonY, 0.0f});
}

// Extends the garage car's ratios to the spec's length with the spec's own values: a list of 5
// against a spec of 8 gains entries 5, 6 and 7, and entries already there stay as tuned. It relies
// on entries 0 and 1 being present, since it starts at 2 and only appends.
void CarSetupScreen::PadGearRatios()
{
    Ref<CarSpec> spec(car->spec.Get());
    Ref<GarageCar> owned(Owned());
    const int32_t count = SpecGearCount(spec.Get());
    for (int32_t i = 2; i < count; ++i)
        if (i >= Ref<GarageCar::FloatList>(owned->GetGearRatios())->Count())
            owned->gearRatios->Add(SpecRatio(spec.Get(), i));
}

// Applies and saves before telling the listener, so whoever closes the screen or starts the race
// already finds the new setup. Without a car only the listener is called, and without a listener
// the setup is still applied.
void CarSetupScreen::ApplyAndClose()
{
    if (car)
        ApplySetup();
    Ref<vantor::Action> closed(onClosed.Get());
    if (closed.Get() != nullptr)
        vantor::DelegateInvoke<void>(closed.Get());
}

// Sends the stored values to the race car whether or not their tabs were opened, because handlers
// run only for rows that were shown. The suspension, gearbox and race timer are each skipped when
// they do not exist.
void CarSetupScreen::ApplySetup()
{
    Ref<GarageCar> owned(Owned());
    const int32_t first = owned->frontTyreType;
    const int32_t second = owned->rearTyreType;
    OnWheels(car.Get(), 2, 1, [first](TyreModel* tyre) { tyre->SetTypeIndex(first); });
    OnWheels(car.Get(), 3, 4, [second](TyreModel* tyre) { tyre->SetTypeIndex(second); });

    Ref<CarSetupSettings> settings(car->GetSetupSettings());
    // The flags cross over: row B's toggle feeds the first flag and row A's the second.
    settings->firstFlag = GameGlobals::GarageToggleB;
    settings->secondFlag = GameGlobals::GarageToggleA;
    settings->value = owned->reserveValue2;

    Ref<SuspensionRig> rig(car->rig.Get());
    if (ke::Object::Exists(rig.Get()))
    {
        rig->firstValue = owned->setupValue;
        rig->secondValue = owned->reserveValue1;
        // The two angles come from the tyre scale rows, with values from -5 to 0.
        rig->SetFirstAngle(owned->frontGripScale);
        rig->SetSecondAngle(owned->rearGripScale);
        rig->thirdValue = owned->setupFactor;
    }

    if (ke::Object::Exists(car->gearbox.Get()))
        car->gearbox->finalDrive = owned->GetFinalDriveRatio();

    Ref<RaceTimer> timer(RaceTimer::instance.Get());
    if (ke::Object::Exists(timer.Get()))
        timer->SetLapCount(GameGlobals::LastRaceSetting);

    // Last, after everything is in place; the row handlers do not call it, so changes are saved
    // when the done button is pressed.
    PlayerProfile::Save();
}

// Appends an English ordinal ending chosen by the last digits. The suffix indices 0, 1 and 2
// belong to numbers ending in 1, 2 and 3, and 3 is for the rest, zero included.
ManagedString* CarSetupScreen::OrdinalText(int32_t n)
{
    // The remainders of the magnitude, so that negative numbers and the most negative one read as their
    // positive counterparts do.
    const uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    const uint32_t lastTwo = magnitude % 100u;
    const uint32_t last = magnitude % 10u;
    int32_t suffix = 3;
    // Numbers ending in 11 to 13 keep the general ending although their last digit is 1 to 3: 112
    // has lastTwo 12 and stays at suffix 3, while 22 gets suffix 1.
    if (lastTwo < 11u || lastTwo > 13u)
    {
        if (last == 1u)
            suffix = 0;
        else if (last == 2u)
            suffix = 1;
        else if (last == 3u)
            suffix = 2;
    }
    return vantor::StringNew((std::to_string(n) + texts::kOrdinalSuffixes[suffix]).c_str());
}

namespace
{
void CarSetupScreen_ctor(CarSetupScreen* self, const Method*)
{
    Ref<CarSetupScreen>(self)->Construct();
}
void CarSetupScreen_Start(CarSetupScreen* self, const Method*)
{
    Ref<CarSetupScreen>(self)->Start();
}
ManagedString* CarSetupScreen_OrdinalText(void*, int32_t n, const Method*)
{
    return CarSetupScreen::OrdinalText(n);
}
} // namespace

// Lists the fields and methods the runtime can find by name. The handlers without an instance are
// entered as static methods, which matches their delegates being made with a null target.
VANTOR_CLASS_BEGIN(CarSetupScreen, "", "CarSetupScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onClosed, vantor::kFieldPublic)
VANTOR_FIELD(car, vantor::kFieldPublic)
VANTOR_FIELD(listPanel, vantor::kFieldPublic)
VANTOR_FIELD(trackBanner, vantor::kFieldPublic)
VANTOR_FIELD(tyreTypes, vantor::kFieldPublic)
VANTOR_FIELD(tyreTypeNames, vantor::kFieldPublic)
VANTOR_FIELD(gearBars, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CarSetupScreen_ctor)
VANTOR_METHOD("Start", &CarSetupScreen_Start)
VANTOR_METHOD("OnTabSelected", &CarSetupScreen_OnTabSelected)
VANTOR_METHOD("ApplyAndClose", &CarSetupScreen_ApplyAndClose)
VANTOR_METHOD("OnFloat1Changed", &CarSetupScreen_OnFloat1Changed)
VANTOR_METHOD("OnTuningChanged", &CarSetupScreen_OnTuningChanged)
VANTOR_METHOD("OnTyreTypeAChanged", &CarSetupScreen_OnTyreTypeAChanged)
VANTOR_METHOD("OnTyreTypeBChanged", &CarSetupScreen_OnTyreTypeBChanged)
VANTOR_METHOD("OnTyreValueAChanged", &CarSetupScreen_OnTyreValueAChanged)
VANTOR_METHOD("OnTyreValueBChanged", &CarSetupScreen_OnTyreValueBChanged)
VANTOR_METHOD("OnFinalDriveChanged", &CarSetupScreen_OnFinalDriveChanged)
VANTOR_METHOD("OnGearChanged", &CarSetupScreen_OnGearChanged)
VANTOR_METHOD("OnFloat2Changed", &CarSetupScreen_OnFloat2Changed)
VANTOR_METHOD("OnFloat3Changed", &CarSetupScreen_OnFloat3Changed)
VANTOR_METHOD("OnTyreScaleAChanged", &CarSetupScreen_OnTyreScaleAChanged)
VANTOR_METHOD("OnTyreScaleBChanged", &CarSetupScreen_OnTyreScaleBChanged)
VANTOR_METHOD("OnFloat4Changed", &CarSetupScreen_OnFloat4Changed)
VANTOR_STATIC_METHOD("OnLapsChanged", &CarSetupScreen_OnLapsChanged)
VANTOR_STATIC_METHOD("OnFlagAChanged", &CarSetupScreen_OnFlagAChanged)
VANTOR_STATIC_METHOD("OnFlagBChanged", &CarSetupScreen_OnFlagBChanged)
VANTOR_STATIC_METHOD("OrdinalText", &CarSetupScreen_OrdinalText)
VANTOR_CLASS_END()
} // namespace game
