/*
 * Reads the brand held in DealerSelection, turns that brand's roster cars into a row of thumbnails
 * and keeps one car, chosenCar, from which both the display and the sale work. Start comes first:
 * it creates the helpers, fills brandCars, chooses the car at startIndex and builds the grid,
 * whose item callback leads to OnCarChosen. That method swaps chosenCar and its model, then
 * redraws the car's details. A sale passes from OnBuy to Buy to OnBoughtContinue, the last two
 * handed on as delegates. CarSpecPanel stands apart and shares no state with the screen.
 */
#include "Game/Menus/Screens/CarDealerScreen.h"

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Screens/BrandSelectScreen.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Menus/Widgets/CurrencyPurchase.h"
#include "Game/Menus/Widgets/ScreenArea.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

using screenparts::SetLabel;
using screenparts::Utf8;

namespace
{
// Bridges the std::string texts assembled here to the managed strings that labels, sprites and
// resource loading take.
ManagedString* Text(const std::string& text)
{
    return vantor::StringNew(text.c_str());
}

// Returns a std::string rather than a managed one so that callers can append a suffix before the
// label text is made.
std::string Formatted(int32_t value)
{
    return Utf8(Ref<ManagedString>(vantor::FormatInt64(value, texts::kDealerNumberFormat)).Get());
}

// Passes over a part that does not exist, so callers can switch optional scene parts without a
// check of their own.
void SetActive(ke::Component* part, bool active)
{
    if (ke::Object::Exists(part))
        screenparts::SetPartActive(part, active);
}

// Runs a step of the car's display; a failure of the game's resources (a missing model, material or
// environment texture) is reported on one line and leaves the screen usable without the model.
template <class Step> void Guarded(Step step)
{
    // Only managed exceptions are caught; a C++ exception of another type still leaves the caller.
    // An assignment inside the step does not happen when its right-hand side throws, so the target
    // keeps its former value.
    try
    {
        step();
    }
    catch (const vantor::ManagedException& error)
    {
        // The line is the fixed text, then the exception's class name, then ": " and the message;
        // the last part is left out when the message is empty.
        std::string message = texts::kDealerDisplayFailedLog;
        message += Ref<vantor::Object>(error.GetObject())->klass->name;
        char detail[512];
        vantor::ExceptionGetMessageUtf8(error.GetObject(), detail, sizeof detail);
        if (detail[0] != '\0')
            message += std::string(": ") + detail;
        ke::Debug::LogError(Text(message));
    }
}

// Compares model names, not objects: the cars on show are created separately from the ones in the
// garage, so two objects can stand for the same model. A missing list or name counts as not owned,
// and entries without a car or a name are skipped.
bool OwnsModel(ManagedString* modelName)
{
    Ref<ManagedString> name(modelName);
    Ref<PlayerAccount::CarList> owned(PlayerAccount::GetOwnedItems());
    if (!owned || !name)
        return false;
    for (int32_t i = 0; i < owned->Count(); ++i)
    {
        Ref<GarageCar> car(owned->At(i));
        Ref<ManagedString> ownedName(car ? car->GetModelName() : nullptr);
        if (ownedName && vantor::StringEquals(ownedName.Get(), name.Get()))
            return true;
    }
    return false;
}
} // namespace

// ---- CarDealerScreen

CarDealerScreen::CarList* CarDealerScreen::BrandCarsOf(int32_t brand)
{
    // Starts from an empty list, so a missing roster or a brand without cars yields a list of
    // count 0 and not null. Start depends on that when it calls Count().
    Ref<CarList> cars(CarList::New());
    Ref<CarEntry::List> roster(ContentDatabase::GetRoster());
    for (int32_t i = 0; roster && i < roster->Count(); ++i)
    {
        Ref<CarEntry> entry(roster->At(i));
        Ref<CarSpec> spec(entry ? entry->GetSpec() : nullptr);
        // An entry without a specification has no brand to compare, so it is skipped along with
        // the cars of other brands.
        if (!spec || static_cast<int32_t>(spec->brand) != brand)
            continue;
        // The name for the new garage car comes from the entry's CarInfo when there is one,
        // otherwise from the entry itself.
        Ref<CarInfo> info(entry->carInfo);
        cars->Add(ContentDatabase::CreateGarageCar(info ? info->GetName() : entry->GetName()));
    }
    return cars.Get();
}

void CarDealerScreen::Start()
{
    // 1.
    navigator = SceneNavigator::New();
    // The helpers and an empty car list are put in place before the steps that may fail, so
    // carModel and brandCars hold usable objects even if no model is ever built.
    carFactory = CarModelFactory::New();
    header = MenuHeader::New();
    carModel = CarModel::New();
    pagedGrid = PagedGrid::New();
    brandCars = CarList::New();
    // The brand is read once for the title and the car list; ShowBrandLogo and OnBuy read the
    // static again, so it should stay unchanged while this scene is open.
    const int32_t brand = DealerSelection::selectedBrand;
    Ref<ManagedString> brandName(CarBrandText(static_cast<CarBrand>(brand)));
    // 2.
    header->SetTitle(vantor::StringNew(texts::kDealerIconName), screenparts::UpperCase(brandName.Get()));
    Ref<SideMenuBar::NameArray> sprites(SideMenuBar::NameArray::New(1));
    (*sprites)[0] = vantor::StringNew(texts::kMenuBackSprite);
    header->SetSideButtonSprites(sprites.Get());
    // The one action belongs to the one sprite above. FindMethod looks the handler up by name and
    // argument count, so "GoToBrandSelection" with 1 must agree with the method table at the end
    // of the file.
    Ref<SideMenuBar::ActionList> actions(SideMenuBar::ActionList::New());
    actions->Add(GameObjectCallback::New(this, vantor::FindMethod(klass, "GoToBrandSelection", 1)));
    header->SetSideButtonActions(actions.Get());
    header->ShowSideMenu();
    // 3. 4.
    ShowBrandLogo();
    // Guarded because a texture that fails to load should not stop the rest of Start;
    // defaultTexture then keeps the value it had.
    Guarded([] { EnvironmentMapState::defaultTexture = EnvironmentMaps::LoadAndApply(EnvironmentId::Garage); });
    // 5.
    brandCars = BrandCarsOf(brand);
    // 6. 7. A start index outside the brand's cars (a brand of no roster car) shows no car.
    if (startIndex >= 0 && startIndex < brandCars->Count())
    {
        // chosenCar has to be set before the next two calls, since BuildModel and the display
        // methods all read it.
        chosenCar = brandCars->At(startIndex);
        BuildModel();
        ShowChosenCar();
    }
    else
    {
        // Start does not return here: the grid below is still set up, with no items in it when the
        // brand has no cars.
        ke::Debug::LogError(vantor::StringNew(texts::kDealerNoCarsLog));
        SetActive(softPriceLabel.Get(), false);
        SetActive(hardPriceLabel.Get(), false);
        if (ke::Object::Exists(buyButton.Get()))
            Ref<ke::GameObject>(buyButton)->SetActive(false);
    }
    // 9.
    Ref<PagedGrid> grid(pagedGrid);
    grid->carousel = carousel;
    // The thumbnail area's widget gives the size the grid has to fill. Without the object or its
    // widget both measures are 0.
    Ref<uikit::UIWidget> area(ke::Object::Exists(thumbnailArea.Get())
                                  ? Ref<ke::GameObject>(thumbnailArea)->GetComponent<uikit::UIWidget>()
                                  : nullptr);
    grid->areaWidth = ke::Object::Exists(area.Get()) ? area->GetWidth() : 0;
    grid->areaHeight = ke::Object::Exists(area.Get()) ? area->GetHeight() : 0;
    grid->columns = GameGlobals::GetColumnCount();
    // One row turns the paged grid into a horizontal strip; the column count sets how many cars a
    // page holds.
    grid->rows = 1;
    grid->spacing = GameGlobals::GetRowCount();
    grid->onItemClicked = RowObjectCallback::New(this, vantor::FindMethod(klass, "OnCarChosen", 1));
    // Comes after the area, columns, rows and spacing are set and before the cell size is read,
    // first for the thumbnails and then for thumbnailGrid.
    grid->ComputeCellSize();
    // 10.
    Ref<PagedGrid::ItemList> items(PagedGrid::ItemList::New());
    Ref<ke::GameObject> prefab(screenparts::LoadPrefab(texts::kDealerThumbnailPrefab));
    // Without the prefab the loop does not run and the grid is built from an empty list. A single
    // thumbnail that cannot be instantiated is left out and the others still appear.
    for (int32_t i = 0; prefab && i < brandCars->Count(); ++i)
    {
        Ref<ke::GameObject> thumbnail(screenparts::InstantiatePrefab(prefab.Get()));
        if (!thumbnail)
            continue;
        Ref<ManagedString> model(Ref<GarageCar>(brandCars->At(i))->GetModelName());
        Ref<uikit::UITexture> picture(thumbnail->GetComponent<uikit::UITexture>());
        // The picture is found by the car's model name behind a fixed prefix, so a new car needs a
        // texture resource named to match.
        Ref<ke::Object> texture(
            ke::Resources::Load(Text(texts::kDealerThumbnailTexturePrefix + Utf8(model.Get()))));
        // A model without its picture keeps the prefab's texture.
        if (ke::Object::Exists(texture.Get()) && ke::Object::Exists(picture.Get()) &&
            vantor::As<ke::Texture>(texture.Get()) != nullptr)
            picture->SetMainTexture(vantor::As<ke::Texture>(texture.Get()));
        // The object's name carries the model to OnCarChosen, which receives nothing but the
        // tapped object. Renaming thumbnails would break the choice of a car.
        thumbnail->set_name(model.Get());
        if (ke::Object::Exists(picture.Get()))
        {
            picture->SetWidth(grid->GetCellWidth());
            picture->SetHeight(grid->GetCellHeight());
        }
        items->Add(thumbnail.Get());
    }
    // 11.
    if (ke::Object::Exists(thumbnailGrid.Get()))
    {
        // The layout grid gets the same cell size as the pictures, so neighbouring thumbnails
        // neither overlap nor drift apart.
        thumbnailGrid->cellWidth = static_cast<float>(grid->GetCellWidth());
        thumbnailGrid->cellHeight = static_cast<float>(grid->GetCellHeight());
    }
    grid->Build(items.Get(), thumbnailContainer.Get());
    // 8. The carousel takes drags in the lower 34 % only, in place of the grid's whole-screen area.
    if (ke::Object::Exists(carousel.Get()))
    {
        // Has to follow Build, which puts its own area on the carousel; set any earlier, this one
        // would be replaced.
        Ref<ScreenArea> lower(ScreenArea::New(0.0f, kTouchAreaTop, 0.0f, 0.0f));
        lower->hitTest = lower->MakeHitTest();
        carousel->touchArea = lower.Get();
    }
}

// Builds the model for chosenCar. If the build throws, carModel keeps the previous object, whose
// roots OnCarChosen may already have destroyed; that is why the roots are tested with Exists
// before use.
void CarDealerScreen::BuildModel()
{
    Ref<CarModelFactory> factory(carFactory);
    Guarded(
        [&]
        {
            carModel = factory->BuildCarModelWithOptions(chosenCar.Get(), false, GameGlobals::DetailLevel, true,
                                                         Vector3{0.0f, 125.0f, 0.0f}, Vector3{0.0f, 0.0f, 0.0f});
        });
}

// Redraws everything that depends on the car. The brand logo is not among it, because the brand
// stays the same for the whole visit and Start draws it once.
void CarDealerScreen::ShowChosenCar()
{
    ShowModelBadge();
    ShowPrices();
    ShowSpecText();
    UpdateOwnedMarker();
    ShowCarClass();
}

void CarDealerScreen::ShowBrandLogo()
{
    if (!ke::Object::Exists(brandLogo.Get()))
        return;
    Ref<uikit::UISprite> logo(brandLogo);
    Ref<ManagedString> name(CarBrandText(static_cast<CarBrand>(DealerSelection::selectedBrand)));
    logo->SetSpriteName(Text(texts::kBrandLogoPrefix + Utf8(name.Get())));
    // The order matters: with the ratio free the sprite first takes its natural size, then the
    // ratio is tied to the width, and setting the width scales the height along. A 200 by 120 logo
    // ends up 100 by 60.
    logo->SetKeepAspectRatio(uikit::AspectRatioSource::Free);
    logo->MakePixelPerfect();
    logo->SetKeepAspectRatio(uikit::AspectRatioSource::BasedOnWidth);
    logo->SetWidth(kLogoWidth);
}

void CarDealerScreen::ShowModelBadge()
{
    if (!ke::Object::Exists(modelBadge.Get()) || !chosenCar)
        return;
    Ref<CarSpec> spec(chosenCar->spec);
    // The badge is a sprite named by the specification's secondName; a car without one hides the
    // badge.
    Ref<ManagedString> badge(spec ? spec->secondName.Get() : nullptr);
    if (badge && vantor::StringLength(badge.Get()) > 0)
    {
        // Switched on again each time, since the car shown before may have had no badge and left
        // it hidden.
        SetActive(modelBadge.Get(), true);
        modelBadge->SetSpriteName(badge.Get());
        modelBadge->MakePixelPerfect();
    }
    else
    {
        SetActive(modelBadge.Get(), false);
    }
}

void CarDealerScreen::ShowPrices()
{
    if (!chosenCar)
        return;
    // Only the soft price carries the suffix; the hard price is the bare formatted number.
    SetLabel(softPriceLabel.Get(), Text(Formatted(chosenCar->GetSoftPrice()) + texts::kDealerPriceSuffix));
    SetLabel(hardPriceLabel.Get(), Text(Formatted(chosenCar->GetHardPrice())));
}

void CarDealerScreen::ShowSpecText()
{
    if (!chosenCar || !chosenCar->spec)
        return;
    Ref<CarSpec> spec(chosenCar->spec);
    std::string engine = Utf8(spec->engineText.Get());
    // Keeps what stands before the first 'B', so "150 BHP" would become "150 " and the localised
    // word added below takes the place of the unit. A text without a 'B' stays whole, because find
    // then returns npos and substr runs to the end.
    engine = engine.substr(0, engine.find('B'));
    const std::string word = Utf8(Ref<ManagedString>(Localisation::Get(texts::kDealerEngineWordKey)).Get());
    SetLabel(specLabel.Get(), Text(Utf8(Ref<ManagedString>(AspirationText(spec->aspiration)).Get()) +
                                   texts::kDealerSpecSeparator + engine + texts::kDealerEngineSeparator + word +
                                   texts::kDealerSpecSeparator + std::to_string(spec->massKg) +
                                   texts::kDealerMassSuffix));
}

// Asks the account afresh on each call, so Buy can call it right after adding the car and the
// marker appears at once.
void CarDealerScreen::UpdateOwnedMarker()
{
    if (!ke::Object::Exists(ownedMarker.Get()))
        return;
    SetActive(ownedMarker.Get(), chosenCar && OwnsModel(chosenCar->GetModelName()));
}

void CarDealerScreen::ShowCarClass()
{
    if (ke::Object::Exists(classBadge.Get()) && chosenCar)
        Ref<ClassBadge>(classBadge)->SetCarClass(Ref<CarClass>(chosenCar->GetCarClass()).Get());
}

void CarDealerScreen::OnCarChosen(ke::GameObject* thumbnailArg)
{
    Ref<ke::GameObject> thumbnail(thumbnailArg);
    if (!ke::Object::Exists(thumbnail.Get()))
        return;
    Ref<ManagedString> name(thumbnail->get_name());
    Ref<ManagedString> shown(chosenCar ? chosenCar->GetModelName() : nullptr);
    // Tapping the car already on show ends here and spares a needless rebuild of its model.
    if (shown && vantor::StringEquals(name.Get(), shown.Get()))
        return;
    if (carModel)
    {
        // A model has two separate roots, the car and its reflection. Both must go before the next
        // model is built, or the old car would stay in the scene beside the new one.
        if (ke::Object::Exists(carModel->root.Get()))
            ke::Object::Destroy(carModel->root.Get());
        if (ke::Object::Exists(carModel->reflectionRoot.Get()))
            ke::Object::Destroy(carModel->reflectionRoot.Get());
    }
    // Makes a new garage car from the thumbnail's name instead of looking it up in brandCars, so
    // the screen does not need the thumbnail's position.
    chosenCar = ContentDatabase::CreateGarageCar(name.Get());
    if (!chosenCar)
        return;
    BuildModel();
    ShowChosenCar();
}

void CarDealerScreen::OnBuy()
{
    if (!chosenCar)
        return;
    Ref<GarageCar> car(chosenCar);
    // Both prices are read once, so the ownership test and the offer work with the same figures.
    const int32_t soft = car->GetSoftPrice();
    const int32_t hard = car->GetHardPrice();
    Ref<CarSpec> spec(car->spec);
    // The full name is the brand's text, a separator and the model name; the already-owned popup
    // and the offer text share it.
    const std::string name =
        Utf8(Ref<ManagedString>(CarBrandText(static_cast<CarBrand>(DealerSelection::selectedBrand))).Get()) +
        texts::kDealerNameSeparator + Utf8(spec ? spec->modelName.Get() : nullptr);
    if ((soft < PlayerAccount::GetSoftCurrency() || hard < PlayerAccount::GetHardCurrency()) &&
        OwnsModel(car->GetModelName()))
    {
        PopupMessages::ShowAlreadyOwned(Text(name));
        return;
    }
    const std::string text =
        Utf8(Ref<ManagedString>(Localisation::Get(texts::kDealerBuyTextKey)).Get()) + texts::kDealerNameSeparator + name;
    // Nothing is charged or added here. The purchase flow receives the text, both prices and a
    // delegate to Buy, which does the booking.
    CurrencyPurchase::Offer(CurrencyPurchase::kItemCar, Text(text), soft, hard,
                            vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "Buy", 0)));
}

void CarDealerScreen::Buy()
{
    // Takes the car from chosenCar, not from the delegate, so the car sold is the one on show when
    // the delegate runs.
    Ref<GarageCar> car(chosenCar);
    if (!car)
        return;
    // The car joins the owned list before it is selected and before the marker is refreshed, as
    // the marker searches that list.
    PlayerAccount::AddOwnedItem(car.Get());
    PlayerAccount::SetSelectedCar(car.Get());
    UpdateOwnedMarker();
    Ref<GarageCar> selected(PlayerAccount::GetSelectedCar());
    // Cars whose specification has a positive extraCode start with an upgrade entry in the profile
    // and with level 1 in three upgrade kinds.
    if (selected && selected->spec && selected->spec->extraCode > 0)
    {
        PlayerProfile::SetCarUpgrade(selected.Get(), vantor::StringNew(texts::kDealerUpgradeCategoryKey),
                                     vantor::StringNew(texts::kDealerUpgradeKey));
        // The base levels of gearbox, suspension and tyres.
        for (int32_t kind : {4, 5, 6})
            selected->SetUpgradeLevel(kind, 1);
    }
    PopupMessages::ShowCarBought(car.Get(),
                                 vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "OnBoughtContinue", 0)));
    // Saved after the ownership, selection and upgrade changes so that one save covers them all.
    // The flag then marks the profile for upload.
    PlayerProfile::Save();
    ProfileSync::EnsureInitialized();
    ProfileSync::UploadNeeded = true;
}

void CarDealerScreen::OnBoughtContinue()
{
    if (navigator)
        navigator->GoToScene(SceneId::MainMenu);
    Ref<PlayerAccount::CarList> owned(PlayerAccount::GetOwnedItems());
    // The last index of the owned list: with four cars the slot is 3. A missing list gives -1.
    PlayerAccount::SelectedSlot = (owned ? owned->Count() : 0) - 1;
    PopupManager::GetInstance()->Hide();
}

// ---- CarSpecPanel

ManagedString* CarSpecPanel::FormatNumber(int32_t value)
{
    return vantor::FormatInt64(value, texts::kDealerNumberFormat);
}

// Fills the panel from the car passed in and keeps no reference to it, so it has to be called
// again when the car changes. A car without a specification leaves the labels as they were.
void CarSpecPanel::Show(GarageCar* carArg)
{
    Ref<GarageCar> car(carArg);
    if (!car || !car->spec)
        return;
    Ref<CarSpec> spec(car->spec);
    // Joins the grouped number and its unit, so the price and the four measures below share one
    // formatting path.
    const auto number = [](int32_t value, const char* suffix)
    { return Text(Utf8(Ref<ManagedString>(FormatNumber(value)).Get()) + suffix); };
    SetLabel(priceLabel.Get(), number(car->GetSoftPrice(), texts::kDealerPriceSuffix));
    SetLabel(lengthLabel.Get(), number(spec->lengthMm, texts::kSpecPanelUnitSuffix));
    SetLabel(widthLabel.Get(), number(spec->widthMm, texts::kSpecPanelUnitSuffix));
    SetLabel(heightLabel.Get(), number(spec->heightMm, texts::kSpecPanelUnitSuffix));
    SetLabel(massLabel.Get(), number(spec->massKg, texts::kSpecPanelUnitSuffix));
    // The engine and drive lines are ready-made texts, so they bypass the number formatting.
    SetLabel(engineLabel.Get(), spec->torqueText.Get());
    SetLabel(driveLabel.Get(), Text(Utf8(Ref<ManagedString>(DriveLayoutText(spec->driveLayout)).Get()) +
                                    texts::kSpecPanelDriveSeparator +
                                    Utf8(Ref<ManagedString>(AspirationText(spec->aspiration)).Get())));
}

namespace
{
// The functions from here on are the entry points named in the method tables. They take the object
// as an explicit first argument plus a Method pointer they ignore, hold the object in a Ref for
// the length of the call and forward to the member.
void CarDealerScreen_ctor(CarDealerScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<CarDealerScreen>(self).Get());
}
void CarDealerScreen_Start(CarDealerScreen* self, const Method*)
{
    Ref<CarDealerScreen>(self)->Start();
}
void CarDealerScreen_OnCarChosen(CarDealerScreen* self, ke::GameObject* thumbnail, const Method*)
{
    Ref<CarDealerScreen>(self)->OnCarChosen(thumbnail);
}
void CarDealerScreen_OnBuy(CarDealerScreen* self, const Method*)
{
    Ref<CarDealerScreen>(self)->OnBuy();
}
void CarDealerScreen_Buy(CarDealerScreen* self, const Method*)
{
    Ref<CarDealerScreen>(self)->Buy();
}
void CarDealerScreen_OnBoughtContinue(CarDealerScreen* self, const Method*)
{
    Ref<CarDealerScreen>(self)->OnBoughtContinue();
}
// The side button's action: back to the brand selection.
void CarDealerScreen_GoToBrandSelection(CarDealerScreen* self, ke::GameObject*, const Method*)
{
    Ref<CarDealerScreen> screen(self);
    if (screen->navigator)
        screen->navigator->GoToScene(SceneId::CareerSeries); // 11, the brand selection
}
void CarSpecPanel_ctor(CarSpecPanel* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<CarSpecPanel>(self).Get());
}
void CarSpecPanel_Show(CarSpecPanel* self, GarageCar* car, const Method*)
{
    Ref<CarSpecPanel>(self)->Show(car);
}
// FormatNumber is static, so the first argument carries no object and is ignored.
ManagedString* CarSpecPanel_FormatNumber(void*, int32_t value, const Method*)
{
    return CarSpecPanel::FormatNumber(value);
}
} // namespace

// Makes fields and methods known to the runtime by name. The names given to FindMethod above
// ("OnCarChosen", "Buy", "OnBoughtContinue", "GoToBrandSelection") are matched against this table,
// so a rename has to be made in both places.
VANTOR_CLASS_BEGIN(CarDealerScreen, "", "CarDealerScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(thumbnailContainer, vantor::kFieldPublic)
VANTOR_FIELD(thumbnailArea, vantor::kFieldPublic)
VANTOR_FIELD(thumbnailGrid, vantor::kFieldPublic)
VANTOR_FIELD(brandLogo, vantor::kFieldPublic)
VANTOR_FIELD(modelBadge, vantor::kFieldPublic)
VANTOR_FIELD(softPriceLabel, vantor::kFieldPublic)
VANTOR_FIELD(hardPriceLabel, vantor::kFieldPublic)
VANTOR_FIELD(specLabel, vantor::kFieldPublic)
VANTOR_FIELD(classBadge, vantor::kFieldPublic)
VANTOR_FIELD(ownedMarker, vantor::kFieldPublic)
VANTOR_FIELD(carousel, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPrivate)
VANTOR_FIELD(carFactory, vantor::kFieldPrivate)
VANTOR_FIELD(header, vantor::kFieldPrivate)
VANTOR_FIELD(pagedGrid, vantor::kFieldPrivate)
VANTOR_FIELD(startIndex, vantor::kFieldPublic)
VANTOR_FIELD(chosenCar, vantor::kFieldPrivate)
VANTOR_FIELD(carModel, vantor::kFieldPrivate)
VANTOR_FIELD(brandCars, vantor::kFieldPrivate)
VANTOR_FIELD(buyButton, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CarDealerScreen_ctor)
VANTOR_METHOD("Start", &CarDealerScreen_Start)
VANTOR_METHOD("OnCarChosen", &CarDealerScreen_OnCarChosen)
VANTOR_METHOD("OnBuy", &CarDealerScreen_OnBuy)
VANTOR_METHOD("Buy", &CarDealerScreen_Buy)
VANTOR_METHOD("OnBoughtContinue", &CarDealerScreen_OnBoughtContinue)
VANTOR_METHOD("GoToBrandSelection", &CarDealerScreen_GoToBrandSelection)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CarSpecPanel, "", "CarSpecPanel", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(priceLabel, vantor::kFieldPublic)
VANTOR_FIELD(lengthLabel, vantor::kFieldPublic)
VANTOR_FIELD(widthLabel, vantor::kFieldPublic)
VANTOR_FIELD(heightLabel, vantor::kFieldPublic)
VANTOR_FIELD(massLabel, vantor::kFieldPublic)
VANTOR_FIELD(engineLabel, vantor::kFieldPublic)
VANTOR_FIELD(driveLabel, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CarSpecPanel_ctor)
VANTOR_METHOD("Show", &CarSpecPanel_Show)
VANTOR_STATIC_METHOD("FormatNumber", &CarSpecPanel_FormatNumber)
VANTOR_CLASS_END()
} // namespace game
