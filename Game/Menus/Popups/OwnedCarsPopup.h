#pragma once

// The owned-cars list opened from the main screen: one row per owned car (slot number, body colour, full
// name, class and sale price), the shown car's row marked and highlighted. Tapping another row picks it
// (confirm then switches the main screen to it); a row's sell button asks the main screen to sell that car
// (SellCarAction is the question's confirm step). At most one popup is open (the static instance); it stays
// open across car changes and sales, which refill it.

#include <cstdint>

#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarClass;
struct MainScreen;

struct OwnedCarRow : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(OwnedCarRow);

    vantor::Ref<RowIndexCallback> onPick;
    vantor::Ref<RowIndexCallback> onSell;
    vantor::Ref<uikit::UILabel> indexLabel;
    vantor::Ref<uikit::UILabel> nameLabel;
    vantor::Ref<uikit::UILabel> priceLabel;
    vantor::Ref<kavraengine::GameObject> sellButton;
    vantor::Ref<ClassBadge> classBadge;
    vantor::Ref<uikit::UIWidget> colourSwatch;
    vantor::Ref<uikit::UIWidget> currentMarker;
    vantor::Ref<uikit::UIWidget> background;
    int32_t index;
    kavraengine::Color32 normalColour;    // (41, 41, 41, 255)
    kavraengine::Color32 highlightColour; // (91, 180, 255, 255)

    void Construct();
    // The index label shows index + 1.
    void SetIndex(int32_t value);
    void SetColour(kavraengine::Color colour);
    void SetName(vantor::ManagedString* text);
    void SetCarClass(CarClass* carClass);
    // The price in the game's number pattern with the price suffix.
    void SetPrice(int32_t price);
    void SetCurrent(bool flag);
    void SetHighlighted(bool flag);
    void SetSellable(bool flag);
    void OnPickTapped();
    void OnSellTapped();
};

struct OwnedCarsPopup : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(OwnedCarsPopup);

    // A list still gliding faster than this (vertical momentum) ignores taps on its rows.
    static constexpr float kGlideLimit = 0.01f;

    static vantor::Ref<OwnedCarsPopup> instance;

    vantor::Ref<uikit::UIScrollView> scrollView;
    vantor::Ref<uikit::UIGrid> grid;
    vantor::Ref<uikit::UILabel> countLabel;
    vantor::Ref<uikit::UIWidget> cancelButton;
    vantor::Ref<uikit::UIWidget> closeButton;
    vantor::Ref<uikit::UIWidget> confirmButton;
    int32_t pickedIndex; // -1: none

    void Construct();
    // The open popup, made from its prefab under the UI root when none is open; null (with one error line)
    // when the prefab is missing or holds no popup.
    static OwnedCarsPopup* GetOrCreate();
    static bool Exists();
    // pickedIndex, or the account's selected-car index while none is picked.
    int32_t GetPickedIndex();
    void Start();
    void Fill();
    void ShowCloseButtons();
    void ShowConfirmButtons();
    void Close();
    void OnConfirm();
    void OnRowPicked(int32_t index);
    static void OnRowSell(int32_t index);
    // The rows in grid order.
    vantor::List<vantor::Ref<OwnedCarRow>>* Rows();
};

// The sell question's confirm step.
struct SellCarAction : vantor::Object
{
    VANTOR_DECLARE_CLASS(SellCarAction);
    int32_t index;
    int32_t salePrice;
    vantor::Ref<MainScreen> screen;

    static SellCarAction* New(int32_t index, int32_t salePrice, MainScreen* screen);
    vantor::Action* AsAction();
    void Run();
};
} // namespace game
