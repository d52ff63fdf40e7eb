#pragma once

// The race scene's tabbed set-up panel for the car about to race: the lap count (game modes 2 and 4), two
// switches of the global settings and the car's own set-up values (tyre types and values, final drive, gear
// ratios and further values). Every row writes its value into the owned car at once and, where the running
// car has a live counterpart (tyres, gearbox, wheel rig), into it too; the done button applies the rest to
// the car, gives the race its lap count, saves the profile and calls the opener back.
//
// Tabs A, B and C are always there; D, E and F come with the car's first, second and third unlock level at
// 2. Rows exist only for the selected tab and are rebuilt from the car's current values on each selection.
//
// A car whose tyre type is not among the offered types shows the first type and keeps its own (its
// selector's callback is not run for it).

#include <cstdint>

#include "Game/Menus/Widgets/Buttons.h"
#include "Game/Menus/Widgets/OptionSelector.h"
#include "Game/Menus/Widgets/StatBar.h"
#include "Game/Menus/Widgets/TabbedListPanel.h"
#include "Game/Vehicle/TrackBanner.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct CarController;
struct GarageCar;

struct CarSetupScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CarSetupScreen);
    using StatBarList = vantor::List<vantor::Ref<StatBar>>;

    static constexpr float kDoneButtonY = -240.0f;
    static constexpr int32_t kSelectorWidth = 240;
    static constexpr int32_t kLapChoices[] = {1, 2, 3, 5, 10};

    // Stored, in this order.
    vantor::Ref<vantor::Action> onClosed;
    vantor::Ref<CarController> car;
    vantor::Ref<TabbedListPanel> listPanel;
    vantor::Ref<TrackBanner> trackBanner;
    vantor::Ref<IntList> tyreTypes;
    vantor::Ref<TextList> tyreTypeNames;
    vantor::Ref<StatBarList> gearBars;

    void Construct();
    void Start();
    void OnTabSelected(TabButton* tab);
    void ApplyAndClose();
    // The chosen set-up onto the car's live parts and the timer's laps, then the profile saved.
    void ApplySetup();

    // Row builders.
    void AddLapsRow();
    void AddFlagRowA();
    void AddFlagRowB();
    void AddFloatRow1();
    void AddTuningRow();
    void BuildTyreTypeLists();
    void AddTyreTypeRowA();
    void AddTyreTypeRowB();
    void AddTyreValueRowA();
    void AddTyreValueRowB();
    void AddFinalDriveRow();
    void AddGearRows();
    void AddFloatRow2();
    void AddFloatRow3();
    void AddTyreScaleRowA();
    void AddTyreScaleRowB();
    void AddFloatRow4();

    // Row callbacks.
    static void OnLapsChanged(int32_t value);
    static void OnFlagAChanged(bool value);
    static void OnFlagBChanged(bool value);
    void OnFloat1Changed(float value);
    void OnTuningChanged(float value);
    void OnTyreTypeAChanged(int32_t index);
    void OnTyreTypeBChanged(int32_t index);
    void OnTyreValueAChanged(float value);
    void OnTyreValueBChanged(float value);
    void OnFinalDriveChanged(float value);
    void OnGearChanged(float value);
    void OnFloat2Changed(float value);
    void OnFloat3Changed(float value);
    void OnTyreScaleAChanged(float value);
    void OnTyreScaleBChanged(float value);
    void OnFloat4Changed(float value);

    void ShowTrackInfo();
    void CreateDoneButton();
    void PadGearRatios();
    void AddTyreTypeName(int32_t type);
    bool MatchesTyreTypeA(int32_t type);
    bool MatchesTyreTypeB(int32_t type);
    // n followed by its ordinal suffix ("1st", "12th", "-1st" …).
    static vantor::ManagedString* OrdinalText(int32_t n);

    // The car's unlock levels that open tabs D, E and F (the second also bounds float set-up value 2).
    static int32_t FirstUnlockLevel(GarageCar* owned);
    static int32_t SecondUnlockLevel(GarageCar* owned);
    static int32_t ThirdUnlockLevel(GarageCar* owned);
    // The game modes whose races have a lap count.
    static bool HasLapCount(int32_t gameMode) { return gameMode == 2 || gameMode == 4; }

private:
    GarageCar* Owned();
    // The row's prefab instantiated, its component of the class found, the row added to the list at unit
    // scale; null (one error line, nothing added) when the prefab or the component is missing.
    template <class T> T* AddRow(const char* prefabPath);
    StatBar* AddStatBar(vantor::ManagedString* title, const char* lowKey, const char* highKey, float min,
                        float max, float reference, float value, FloatCallback* callback);
    void AddTyreTypeRow(const char* titleKey, int32_t carType, IndexCallback* callback);
};
} // namespace game
