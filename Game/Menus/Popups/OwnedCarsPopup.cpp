/*
 * Builds the list of owned cars from the account and turns taps on its rows into a car change or a
 * sale question. GetOrCreate makes the popup, Start fills it, and each row hands its slot index
 * back through the callbacks that Fill gives it. Rows are read back from the grid's children, so a
 * row's place there has to equal the car's slot in the account's list. OnConfirm applies the
 * picked row and closes the popup. SellCarAction carries a sale through the account, the main
 * screen and the save.
 */
#include "Game/Menus/Popups/OwnedCarsPopup.h"

#include <cmath>
#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Screens/MainScreen.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using screenparts::InstantiatePrefab;
using screenparts::LoadPrefab;
using screenparts::SetLabel;
using screenparts::SetPartActive;
using screenparts::Utf8;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// Set by GetOrCreate once the popup is complete and cleared by Close. Exists asks the engine about
// the object instead of only comparing this reference with null.
Ref<OwnedCarsPopup> OwnedCarsPopup::instance;

namespace
{
void LogError(const char* text)
{
    ke::Debug::LogError(vantor::StringNew(text));
}

// A widget that does not exist is skipped, so a row without a swatch or background still gets its
// other parts.
void SetWidgetColour(uikit::UIWidget* widget, ke::Color colour)
{
    if (ke::Object::Exists(widget))
        Ref<uikit::UIWidget>(widget)->SetColor(colour);
}
} // namespace

// ---- OwnedCarRow

void OwnedCarRow::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    normalColour = ke::Color32{41, 41, 41, 255};
    highlightColour = ke::Color32{91, 180, 255, 255};
}

// The field keeps the zero-based slot, which both callbacks pass on; only the label counts from
// one, so slot 0 reads "1".
void OwnedCarRow::SetIndex(int32_t value)
{
    index = value;
    SetLabel(indexLabel.Get(), vantor::StringNew(std::to_string(value + 1).c_str()));
}

void OwnedCarRow::SetColour(ke::Color colour)
{
    SetWidgetColour(colourSwatch.Get(), colour);
}

void OwnedCarRow::SetName(ManagedString* text)
{
    SetLabel(nameLabel.Get(), text);
}

// A null class leaves the badge as the prefab has it.
void OwnedCarRow::SetCarClass(CarClass* carClass)
{
    Ref<CarClass> held(carClass);
    if (ke::Object::Exists(classBadge.Get()) && held)
        Ref<ClassBadge>(classBadge)->SetCarClass(held.Get());
}

void OwnedCarRow::SetPrice(int32_t price)
{
    const std::string text = Utf8(vantor::FormatInt64(price, texts::kOwnedCarsPriceFormat)) +
                             texts::kOwnedCarsPriceSuffix;
    SetLabel(priceLabel.Get(), vantor::StringNew(text.c_str()));
}

// Marks the car the account has selected. It is separate from the highlight, which follows the row
// picked in the list: between a pick and its confirm the two sit on different rows.
void OwnedCarRow::SetCurrent(bool flag)
{
    SetPartActive(currentMarker.Get(), flag);
}

void OwnedCarRow::SetHighlighted(bool flag)
{
    SetWidgetColour(background.Get(), ke::Color32::ToColor(flag ? highlightColour : normalColour));
}

void OwnedCarRow::SetSellable(bool flag)
{
    if (ke::Object::Exists(sellButton.Get()))
        Ref<ke::GameObject>(sellButton)->SetActive(flag);
}

// Passes the row's own slot index to the popup. A row whose callback has not been set ignores the
// tap.
void OwnedCarRow::OnPickTapped()
{
    if (onPick)
        RowIndexCallback::InvokeOn(onPick.Get(), index);
}

void OwnedCarRow::OnSellTapped()
{
    if (onSell)
        RowIndexCallback::InvokeOn(onSell.Get(), index);
}

// ---- OwnedCarsPopup

void OwnedCarsPopup::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // -1 lasts until Fill stores the selected slot; until then GetPickedIndex answers with the
    // account's slot instead.
    pickedIndex = -1;
}

// Returns the popup that is already open, or builds one. The instance is stored only at the very
// end, so a failed build leaves it as it was and the next call tries again.
OwnedCarsPopup* OwnedCarsPopup::GetOrCreate()
{
    if (Exists())
        return instance.Get();
    Ref<ke::GameObject> prefab(LoadPrefab(texts::kOwnedCarsPopupPrefab));
    Ref<ke::GameObject> made(prefab ? InstantiatePrefab(prefab.Get()) : nullptr);
    // The popup opens shown, whatever state its prefab was stored in.
    if (made)
        made->SetActive(true);
    Ref<OwnedCarsPopup> popup(made ? made->GetComponentInSelfOrChildren<OwnedCarsPopup>() : nullptr);
    if (!popup)
    {
        LogError(texts::kOwnedCarsPopupMissingLog);
        // The object was already instantiated, so it is destroyed here; otherwise a prefab without
        // the popup component would leave a stray object behind on each attempt.
        if (made)
            ke::Object::Destroy(made.Get());
        return nullptr;
    }
    Ref<ke::Transform> transform(made->get_transform());
    Ref<ke::GameObject> root(ke::GameObject::Find(vantor::StringNew(texts::kUiRootName)));
    if (root)
        transform->set_parent(root->get_transform());
    // The scale is set after the parent, because a change of parent may alter the local scale.
    transform->set_localScale(Vector3::One());
    instance = popup;
    return popup.Get();
}

bool OwnedCarsPopup::Exists()
{
    return ke::Object::Exists(instance.Get());
}

int32_t OwnedCarsPopup::GetPickedIndex()
{
    return pickedIndex == -1 ? PlayerAccount::SelectedSlot : pickedIndex;
}

void OwnedCarsPopup::Start()
{
    Fill();
    ShowCloseButtons();
}

// Collects the row components of the grid's children. A child without one is skipped, so list
// positions equal slot indices only while each child of the grid is a row. Without a grid the list
// is empty, not null.
vantor::List<Ref<OwnedCarRow>>* OwnedCarsPopup::Rows()
{
    Ref<vantor::List<Ref<OwnedCarRow>>> rows(vantor::List<Ref<OwnedCarRow>>::New());
    if (!ke::Object::Exists(grid.Get()))
        return rows.Get();
    Ref<vantor::List<Ref<ke::Transform>>> children(Ref<uikit::UIGrid>(grid)->GetChildList());
    for (int32_t i = 0; i < children->Count(); ++i)
    {
        Ref<ke::Transform> child(children->At(i));
        if (Ref<OwnedCarRow> row = Ref<ke::GameObject>(child->GetGameObject())->GetComponent<OwnedCarRow>())
            rows->Add(row);
    }
    return rows.Get();
}

// Rebuilds the whole list: removes the old rows, writes the count, makes one row per owned car in
// slot order, then resets the pick, the buttons and the scroll position. Without a grid it does
// nothing.
void OwnedCarsPopup::Fill()
{
    Ref<uikit::UIGrid> rowGrid(grid);
    if (!ke::Object::Exists(rowGrid.Get()))
        return;
    // 1.
    Ref<vantor::List<Ref<ke::Transform>>> children(rowGrid->GetChildList());
    for (int32_t i = 0; i < children->Count(); ++i)
    {
        Ref<ke::Transform> child(children->At(i));
        // The row leaves the grid before its object is destroyed, so the Reposition below lays out
        // a grid without it.
        rowGrid->RemoveChild(child.Get());
        ke::Object::Destroy(child->GetGameObject());
    }
    rowGrid->Reposition();
    // 2.
    Ref<PlayerAccount::CarList> owned(PlayerAccount::GetOwnedItems());
    const int32_t count = owned ? owned->Count() : 0;
    // Owned cars, separator, garage slots: 3 cars in a garage of 10 give "3", the separator text,
    // then "10".
    const std::string countText =
        std::to_string(count) + texts::kOwnedCarsCountSeparator + std::to_string(PlayerAccount::GarageSlots);
    SetLabel(countLabel.Get(), vantor::StringNew(countText.c_str()));
    // 3.
    const int32_t selected = PlayerAccount::SelectedSlot;
    // With no cars the prefab is not loaded, so an empty garage logs no error. A missing prefab is
    // logged once and skips the loop.
    Ref<ke::GameObject> prefab(count > 0 ? LoadPrefab(texts::kOwnedCarsRowPrefab) : nullptr);
    if (count > 0 && !prefab)
        LogError(texts::kOwnedCarsRowMissingLog);
    for (int32_t i = 0; prefab && i < count; ++i)
    {
        Ref<GarageCar> car(owned->At(i));
        // The price shown on the row is worked out from the car's soft price by the garage rules.
        const int32_t salePrice = GarageRules::GetSellPrice(car->GetSoftPrice());
        Ref<ke::GameObject> made(InstantiatePrefab(prefab.Get()));
        if (made)
            made->SetActive(true);
        Ref<OwnedCarRow> row(made ? made->GetComponent<OwnedCarRow>() : nullptr);
        if (!row)
        {
            LogError(texts::kOwnedCarsRowMissingLog);
            if (made)
                ke::Object::Destroy(made.Get());
            // The next rows would come from the same prefab and fail in the same way, so the loop
            // stops after one error line.
            break;
        }
        Ref<ke::Transform> transform(made->get_transform());
        rowGrid->AddChild(transform.Get());
        transform->set_localScale(Vector3::One());
        // The loop index becomes the row's slot. OnRowPicked, OnConfirm and the sale all use it to
        // index the owned list.
        row->SetIndex(i);
        // A car without a body finish shows a white swatch.
        row->SetColour(car->bodyFinish ? CarMaterials::GetFinishSwatchColor(car->bodyFinish.Get())
                                       : ke::Color::White());
        row->SetName(car->GetFullName());
        row->SetCarClass(car->GetCarClass());
        row->SetPrice(salePrice);
        // The method is looked up by name and parameter count, so the text must match the entry in
        // the class table at the end of the file.
        row->onPick = RowIndexCallback::New(this, vantor::FindMethod(klass, "OnRowPicked", 1));
        // OnRowSell is static, hence the null target.
        row->onSell = RowIndexCallback::New(nullptr, vantor::FindMethod(klass, "OnRowSell", 1));
        row->SetCurrent(i == selected);
        row->SetHighlighted(i == selected);
        // The sell button is hidden when a single car is left, so the last car cannot be put up
        // for sale from here.
        row->SetSellable(count != 1);
    }
    // 4.
    pickedIndex = selected;
    ShowCloseButtons();
    rowGrid->RequestReposition(true);
    if (ke::Object::Exists(scrollView.Get()))
        Ref<uikit::UIScrollView>(scrollView)->ResetPosition();
}

void OwnedCarsPopup::ShowCloseButtons()
{
    SetPartActive(closeButton.Get(), true);
    SetPartActive(confirmButton.Get(), false);
    SetPartActive(cancelButton.Get(), false);
}

void OwnedCarsPopup::ShowConfirmButtons()
{
    SetPartActive(closeButton.Get(), false);
    SetPartActive(confirmButton.Get(), true);
    SetPartActive(cancelButton.Get(), true);
}

// Moves the highlight to the tapped row and offers confirm and cancel. A tap on the row already
// picked changes nothing.
void OwnedCarsPopup::OnRowPicked(int32_t index)
{
    if (index == pickedIndex)
        return;
    if (ke::Object::Exists(scrollView.Get()))
    {
        Ref<uikit::UIScrollView> list(scrollView);
        // A touch that stops or drags the list may also arrive as a tap on a row. While the list
        // is dragged, or its vertical momentum is above the limit in either direction, the pick is
        // ignored.
        if (std::fabs(list->GetCurrentMomentum().y) > kGlideLimit || list->IsDragging())
            return;
    }
    pickedIndex = index;
    Ref<vantor::List<Ref<OwnedCarRow>>> rows(Rows());
    for (int32_t i = 0; i < rows->Count(); ++i)
        Ref<OwnedCarRow>(rows->At(i))->SetHighlighted(false);
    // The index comes from the row, so it is checked against the rows found now before it is used.
    if (index >= 0 && index < rows->Count())
        Ref<OwnedCarRow>(rows->At(index))->SetHighlighted(true);
    ShowConfirmButtons();
    // Picking the selected car again leaves nothing to confirm. With slot 2 selected, picking 4
    // shows confirm and cancel, and picking 2 afterwards brings back the close button.
    if (index == PlayerAccount::SelectedSlot)
        ShowCloseButtons();
}

// Switches the main screen to the picked car, if that screen exists, then moves the current marker
// to its row and closes the popup.
void OwnedCarsPopup::OnConfirm()
{
    // Read before ChangeCar, so the car asked for and the row marked below stay the same even if
    // that call changes the selection.
    const int32_t picked = GetPickedIndex();
    if (ke::Object::Exists(MainScreen::instance.Get()))
        Ref<MainScreen>(MainScreen::instance)->ChangeCar(picked);
    Ref<vantor::List<Ref<OwnedCarRow>>> rows(Rows());
    for (int32_t i = 0; i < rows->Count(); ++i)
    {
        Ref<OwnedCarRow> row(rows->At(i));
        row->SetHighlighted(false);
        row->SetCurrent(i == picked);
    }
    ShowCloseButtons();
    Close();
}

// Destroys the popup together with its prefab root. If the parent is the shared UI root, only the
// popup's own object goes, since destroying that root would take the rest of the interface with
// it.
void OwnedCarsPopup::Close()
{
    // The instantiated prefab's root: the popup's parent, unless the popup sits on the root itself.
    Ref<ke::Transform> parent(Ref<ke::Transform>(GetTransform())->get_parent());
    Ref<ke::GameObject> parentObject(parent ? parent->GetGameObject() : nullptr);
    const bool parentIsUiRoot =
        parentObject && Utf8(parentObject->get_name()) == texts::kUiRootName;
    ke::Object::Destroy(parentObject && !parentIsUiRoot ? parentObject.Get() : GetGameObject());
    // Clearing the reference makes Exists false at once. The test keeps another popup's reference
    // from being dropped.
    if (instance.Get() == this)
        instance = nullptr;
    if (Ref<SoundManager> sound = SoundManager::GetInstance())
        sound->PlaySound(0);
}

// Only asks: the car stays owned until the question is confirmed and SellCarAction runs.
void OwnedCarsPopup::OnRowSell(int32_t index)
{
    if (ke::Object::Exists(MainScreen::instance.Get()))
        Ref<MainScreen>(MainScreen::instance)->AskSellCar(index);
}

// ---- SellCarAction

namespace
{
void SellCarAction_Run(SellCarAction* self, const Method*)
{
    Ref<SellCarAction>(self)->Run();
}
} // namespace

// Keeps the slot and the price as they are when the question is asked; Run pays this stored price
// and does not work it out again.
SellCarAction* SellCarAction::New(int32_t index, int32_t salePrice, MainScreen* screen)
{
    Ref<SellCarAction> action(vantor::New<SellCarAction>());
    action->index = index;
    action->salePrice = salePrice;
    action->screen = screen;
    return action.Get();
}

// The delegate targets this action, so the stored slot, price and screen reach Run although the
// callback itself takes no arguments.
vantor::Action* SellCarAction::AsAction()
{
    return vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&SellCarAction_Run>());
}

// Removes the car, corrects the main screen's index, pays the price, saves and marks the profile
// for upload, then hides the question. The payment comes after the removal, and the save after
// both, so the saved profile holds the two together.
void SellCarAction::Run()
{
    Ref<MainScreen> main(screen);
    Ref<PlayerAccount::CarList> owned(PlayerAccount::GetOwnedItems());
    // A question left open while the list changed: its car is gone, nothing is sold.
    if (!owned || index < 0 || index >= owned->Count())
        return;
    // 1.
    PlayerAccount::RemoveOwnedItemAt(index);
    // Read again after the removal: the index tests below need the new length, and they rely on
    // this list being the one the account has just shortened.
    const int32_t count = owned->Count();
    // 2-3.
    if (main && count > 0)
    {
        // A car before the shown one has gone, so the shown car moved down a slot. With slot 3
        // shown, selling slot 1 makes it slot 2, and the same car stays selected.
        if (index < main->currentIndex)
        {
            main->currentIndex -= 1;
            PlayerAccount::SetSelectedCar(owned->At(main->currentIndex).Get());
        }
        else if (index == main->currentIndex && index >= count)
        {
            // The shown car was the last one, so its slot no longer exists. With 5 cars and slot 4
            // shown, selling slot 4 leaves 4 cars and shows slot 3.
            main->currentIndex = count - 1;
            PlayerAccount::SetSelectedCar(owned->At(main->currentIndex).Get());
        }
    }
    // 4.
    PlayerAccount::AddSoftCurrency(salePrice);
    PlayerProfile::Save();
    ProfileSync::UploadNeeded = true;
    // 5.
    Ref<PopupManager>(PopupManager::GetInstance())->Hide();
    if (main)
        main->FadeAfterSale();
}

namespace
{
// From here on, plain functions adapt the methods to the runtime's call form: the object first,
// the method record last. The class tables below register them.
void OwnedCarRow_ctor(OwnedCarRow* self, const Method*)
{
    Ref<OwnedCarRow>(self)->Construct();
}
void OwnedCarRow_OnPickTapped(OwnedCarRow* self, const Method*)
{
    Ref<OwnedCarRow>(self)->OnPickTapped();
}
void OwnedCarRow_OnSellTapped(OwnedCarRow* self, const Method*)
{
    Ref<OwnedCarRow>(self)->OnSellTapped();
}
void OwnedCarsPopup_ctor(OwnedCarsPopup* self, const Method*)
{
    Ref<OwnedCarsPopup>(self)->Construct();
}
void OwnedCarsPopup_Start(OwnedCarsPopup* self, const Method*)
{
    Ref<OwnedCarsPopup>(self)->Start();
}
void OwnedCarsPopup_Close(OwnedCarsPopup* self, const Method*)
{
    Ref<OwnedCarsPopup>(self)->Close();
}
void OwnedCarsPopup_OnConfirm(OwnedCarsPopup* self, const Method*)
{
    Ref<OwnedCarsPopup>(self)->OnConfirm();
}
void OwnedCarsPopup_OnRowPicked(OwnedCarsPopup* self, int32_t index, const Method*)
{
    Ref<OwnedCarsPopup>(self)->OnRowPicked(index);
}
// A static method, so the first argument carries no object and is ignored.
void OwnedCarsPopup_OnRowSell(void*, int32_t index, const Method*)
{
    OwnedCarsPopup::OnRowSell(index);
}
void SellCarAction_ctor(SellCarAction*, const Method*) {}
} // namespace

// The tables give the runtime each class's fields and methods by name. The method names are also
// what FindMethod searches for in Fill, so a rename has to be made in both places.
VANTOR_CLASS_BEGIN(OwnedCarRow, "", "OwnedCarRow", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onPick, vantor::kFieldPublic)
VANTOR_FIELD(onSell, vantor::kFieldPublic)
VANTOR_FIELD(indexLabel, vantor::kFieldPublic)
VANTOR_FIELD(nameLabel, vantor::kFieldPublic)
VANTOR_FIELD(priceLabel, vantor::kFieldPublic)
VANTOR_FIELD(sellButton, vantor::kFieldPublic)
VANTOR_FIELD(classBadge, vantor::kFieldPublic)
VANTOR_FIELD(colourSwatch, vantor::kFieldPublic)
VANTOR_FIELD(currentMarker, vantor::kFieldPublic)
VANTOR_FIELD(background, vantor::kFieldPublic)
VANTOR_FIELD(index, vantor::kFieldPublic)
VANTOR_FIELD(normalColour, vantor::kFieldPrivate)
VANTOR_FIELD(highlightColour, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &OwnedCarRow_ctor)
VANTOR_METHOD("OnPickTapped", &OwnedCarRow_OnPickTapped)
VANTOR_METHOD("OnSellTapped", &OwnedCarRow_OnSellTapped)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(OwnedCarsPopup, "", "OwnedCarsPopup", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPrivate)
VANTOR_FIELD(scrollView, vantor::kFieldPublic)
VANTOR_FIELD(grid, vantor::kFieldPublic)
VANTOR_FIELD(countLabel, vantor::kFieldPublic)
VANTOR_FIELD(cancelButton, vantor::kFieldPublic)
VANTOR_FIELD(closeButton, vantor::kFieldPublic)
VANTOR_FIELD(confirmButton, vantor::kFieldPublic)
VANTOR_FIELD(pickedIndex, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &OwnedCarsPopup_ctor)
VANTOR_METHOD("Start", &OwnedCarsPopup_Start)
VANTOR_METHOD("Close", &OwnedCarsPopup_Close)
VANTOR_METHOD("OnConfirm", &OwnedCarsPopup_OnConfirm)
VANTOR_METHOD("OnRowPicked", &OwnedCarsPopup_OnRowPicked)
VANTOR_STATIC_METHOD("OnRowSell", &OwnedCarsPopup_OnRowSell)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SellCarAction, "", "SellCarAction", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(index, vantor::kFieldPublic)
VANTOR_FIELD(salePrice, vantor::kFieldPublic)
VANTOR_FIELD(screen, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &SellCarAction_ctor)
VANTOR_METHOD("Run", &SellCarAction_Run)
VANTOR_CLASS_END()
} // namespace game
