/*
 * Lets the player browse body kits on a swipe strip, see the current one on the display car's
 * wheels, and buy or fit it. Start picks the car and collects the kits, and a coroutine then
 * builds one preview card per kit. From then on the carousel's index selects an entry of kits,
 * which CardKit looks up for the other steps. OnBuy and OnFit only open popups; ConfirmBuy and
 * ConfirmFit are where the car's kit is changed and saved. KitPurchase carries the price from the
 * question to the confirmation.
 */
#include "Game/Menus/Screens/KitShopScreen.h"

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Menus/Widgets/ScreenArea.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Game/Vehicle/CarVisual.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using screenparts::Utf8;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// One delegate shared by all instances of the screen; null until DoNothingAction is first called.
vantor::Ref<vantor::Action> KitShopScreen::s_DoNothing;

namespace
{
ManagedString* Text(const std::string& text)
{
    return vantor::StringNew(text.c_str());
}

// A missing part is skipped, so callers can pass the prefab's buttons without testing them.
void SetShown(ke::Component* part, bool shown)
{
    if (ke::Object::Exists(part))
        screenparts::SetPartActive(part, shown);
}

// Two kits count as the same when they are one object or share a prefab name, because separate
// objects can describe the same kit. A null kit matches nothing, not even another null.
bool SameKit(CarBodyKit* a, CarBodyKit* b)
{
    Ref<CarBodyKit> first(a), second(b);
    if (!first || !second)
        return false;
    if (first.Get() == second.Get())
        return true;
    Ref<ManagedString> ka(first->GetPrefabName()), kb(second->GetPrefabName());
    return ka && kb && vantor::StringEquals(ka.Get(), kb.Get());
}

// Ownership is a mark in the profile under the kit's prefab name, the same key that ConfirmBuy
// marks after a purchase.
bool Owns(CarBodyKit* kit)
{
    return kit != nullptr && PlayerProfile::IsHubEntryMarked(kit->GetPrefabName());
}
} // namespace

void KitShopScreen::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Gives the screen an empty list from the beginning, so code that counts the kits before Start
    // finds none instead of null.
    kits = KitList::New();
}

// Makes the delegate on first use and returns the same one afterwards. The target is null because
// the registered DoNothing is a static method.
vantor::Action* KitShopScreen::DoNothingAction()
{
    if (!s_DoNothing)
        s_DoNothing = vantor::DelegateNew<vantor::Action>(
            nullptr, vantor::FindMethod(vantor::ClassOf<KitShopScreen>(), "DoNothing", 0));
    return s_DoNothing.Get();
}

void KitShopScreen::Start()
{
    // 1.
    navigator = SceneNavigator::New();
    carFactory = CarModelFactory::New();
    car = PlayerAccount::GetSelectedCar();
    // From here on car is set; later steps read its spec and rim finish without testing it.
    if (!car)
        car = GarageCar::CreateDefaultCar();
    // 2.
    Ref<ke::GameObject> headerObject(ke::GameObject::Find(vantor::StringNew(texts::kHeaderBarObjectName)));
    // The header bar and the side bar are scene objects found by name. If one is missing, its
    // setup is skipped and the shop still works without it.
    headerBar = ke::Object::Exists(headerObject.Get()) ? headerObject->GetComponent<HeaderBar>() : nullptr;
    if (ke::Object::Exists(headerBar.Get()))
        Ref<HeaderBar>(headerBar)->SetTitle(vantor::StringNew(texts::kKitShopIcon),
                                            screenparts::UpperLocalised(texts::kKitShopTitleKey));
    Ref<ke::GameObject> sideObject(ke::GameObject::Find(vantor::StringNew(texts::kSideBarObjectName)));
    sideMenuBar = ke::Object::Exists(sideObject.Get()) ? sideObject->GetComponent<SideMenuBar>() : nullptr;
    if (ke::Object::Exists(sideMenuBar.Get()))
    {
        Ref<SideMenuBar> side(sideMenuBar);
        // Sprites and actions pair up by position: 0 leads to the main scene and 1 to the paint
        // shop, so both lists have to change together.
        Ref<SideMenuBar::NameArray> sprites(SideMenuBar::NameArray::New(2));
        (*sprites)[0] = vantor::StringNew(texts::kKitShopHomeSprite);
        (*sprites)[1] = vantor::StringNew(texts::kKitShopPaintSprite);
        side->SetButtonSprites(sprites.Get());
        Ref<SideMenuBar::ActionList> actions(SideMenuBar::ActionList::New());
        actions->Add(GameObjectCallback::New(this, vantor::FindMethod(klass, "GoToMainScene", 1)));
        actions->Add(GameObjectCallback::New(this, vantor::FindMethod(klass, "GoToPaintShop", 1)));
        side->SetButtonActions(actions.Get());
        side->SlideIn();
    }
    // 3.
    EnvironmentMapState::defaultTexture = EnvironmentMaps::LoadAndApply(EnvironmentId::Garage);
    // Both textures are set before any preview is built, because BuildPreviewCards and
    // OnCardChanged pass them on when they load materials.
    EnvironmentMapState::SetCurrent(EnvironmentMaps::LoadAndApply(EnvironmentId::Garage));
    // 4.
    Ref<CarModel> model(Ref<CarModelFactory>(carFactory)
                            ->BuildCarModelWithOptions(car.Get(), false, GameGlobals::DetailLevel, true,
                                                       Vector3{0.0f, 130.0f, 0.0f},
                                                       Vector3{0.0f, -32.0f, 0.0f}));
    // Kept because OnCardChanged searches this object's transform for the four wheels it rebuilds.
    carBody = model->root;
    // 5. The stock kit first, then the marked catalogue kits offered to this player.
    kits = KitList::New();
    // The stock kit has to come before the catalogue kits because RefreshButtons offers card 0 for
    // fitting without asking whether it is owned. A null roster counts as empty, and so does a
    // null catalogue.
    Ref<CarEntry::List> roster(ContentDatabase::GetRoster());
    for (int32_t i = 0; roster && i < roster->Count(); ++i)
        AddStockKit(roster->At(i).Get());
    Ref<CarBodyKit::List> catalogue(CarBodyKit::GetAll());
    for (int32_t i = 0; catalogue && i < catalogue->Count(); ++i)
    {
        Ref<CarBodyKit> kit(catalogue->At(i));
        Ref<ManagedString> key(kit ? kit->GetPrefabName() : nullptr);
        // Drops null kits, kits without a prefab name and kits whose name lacks the marker.
        if (!key || !vantor::StringContains(key.Get(), vantor::StringNew(texts::kKitShopMarker)))
            continue;
        // A kit with a nonzero GetHiddenUnlessOwned is listed only for a player who owns it; with
        // 0 it is listed for everyone.
        if (Owns(kit.Get()) || kit->GetHiddenUnlessOwned() == 0)
            kits->Add(kit.Get());
    }
    // 6.
    savedRimFinish = car->rimFinish;
    // No card exists yet, so neither button may show. RefreshButtons decides once there is a
    // current card.
    SetShown(buyButton.Get(), false);
    SetShown(fitButton.Get(), false);
    // An empty list is logged but does not stop the screen: the coroutine still runs, builds no
    // card, and CardKit then finds no kit.
    if (kits->Count() == 0)
        ke::Debug::LogError(vantor::StringNew(texts::kKitShopNoKitsLog));
    StartCoroutine(vantor::StringNew(texts::kKitShopPreviewsRoutine));
}

// Called once per roster entry, but adds something only for an entry whose kit is the very object
// found under the selected car's name. Entries of other cars therefore pass without effect.
void KitShopScreen::AddStockKit(CarEntry* entryArg)
{
    Ref<CarEntry> entry(entryArg);
    Ref<CarInfo> info(car ? car->carInfo.Get() : nullptr);
    if (!entry || !info || !entry->bodyKit)
        return;
    Ref<CarBodyKit> stock(ContentDatabase::FindBodyKit(info->GetName()));
    if (stock && stock.Get() == entry->bodyKit.Get())
        kits->Add(stock.Get());
}

// Runs from the coroutine once Start has returned, so the car, the kit list and the environment
// textures are ready. The carousel holder must be wired and must carry a SwipeCarousel, as neither
// is tested here.
void KitShopScreen::BuildPreviewCards()
{
    // 2.
    carousel = Ref<ke::GameObject>(carouselHolder)->GetComponent<SwipeCarousel>();
    Ref<SwipeCarousel> strip(carousel);
    Ref<ScreenArea> area(ScreenArea::New(0.0f, kCarouselTop, 0.0f, 0.0f));
    area->hitTest = area->MakeHitTest();
    strip->touchArea = area.Get();
    strip->onIndexChanged =
        vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "OnCardChanged", 0));
    // 3. 5.
    Ref<KitList> offered(kits);
    Ref<KitList> shown(KitList::New());
    Ref<ke::Transform> holder(Ref<ke::GameObject>(carouselHolder)->get_transform());
    // Counts only the cards that were really built. With kits A, B and C and no prefab for B, A
    // gets 0 and C gets 1, C stands one spacing from the start, and shown is A, C. Using i instead
    // would leave a gap and shift the ids against the list.
    int32_t runningId = 0;
    int32_t currentCard = 0;
    for (int32_t i = 0; i < offered->Count(); ++i)
    {
        Ref<CarBodyKit> kit(offered->At(i));
        Ref<ke::GameObject> prefab(screenparts::LoadPrefab(Utf8(kit->GetBodyPrefabPath()).c_str()));
        Ref<ke::GameObject> preview(prefab ? screenparts::InstantiatePrefab(prefab.Get()) : nullptr);
        if (!preview)
        {
            ke::Debug::LogError(Text(texts::kKitShopModelMissingLog + Utf8(kit->GetBodyPrefabPath())));
            continue;
        }
        // The touch target works with a camera ray, which needs a collider to hit, so a model that
        // brings none gets a box.
        if (!ke::Object::Exists(preview->GetComponentInSelfOrChildren<ke::Collider>()))
            preview->AddComponent<ke::BoxCollider>();
        Ref<TouchTarget> target(preview->AddComponent<TouchTarget>());
        // The id is the card's index on the strip; OnPreviewTapped compares it with the current
        // index and scrolls to it.
        target->id = runningId;
        target->cameraRay = true;
        Ref<TouchTarget::CallbackList>(target->onRelease)
            ->Add(TouchTargetCallback::New(this, vantor::FindMethod(klass, "OnPreviewTapped", 1)));
        Ref<ke::Transform> transform(preview->get_transform());
        // Attached before the scale and position are set: those are local values, and changing the
        // parent afterwards could recompute them.
        transform->set_parent(holder.Get());
        transform->set_localScale(Vector3{kPreviewScale, kPreviewScale, kPreviewScale});
        transform->SetEulerAngles(Vector3{90.0f, 0.0f, 0.0f});
        // Uses the same spacing that the strip receives below as itemSpacing, so card 2 stands at
        // exactly two steps and a settled strip lines up with it.
        transform->set_localPosition(Vector3{static_cast<float>(runningId) * kCardSpacing, 0.0f, 0.0f});
        // The cards are shown in a common preview finish, not in the car's own; the car's finish
        // appears on the display model's wheels in OnCardChanged.
        Ref<RimFinishOption> standard(RimFinishOption::CreatePreviewFinish());
        Ref<ke::Material> material(CarMaterials::LoadRimFinish(kit.Get(), standard.Get(),
                                                               EnvironmentMapState::defaultTexture.Get(),
                                                               EnvironmentMapState::GetCurrent(), 0, true));
        // A renderer on the preview itself takes the material directly. Otherwise a CarVisual on
        // it or below it applies the material, and a model with neither keeps the look of its
        // prefab.
        Ref<ke::Renderer> renderer(vantor::As<ke::Renderer>(preview->get_renderer()));
        if (ke::Object::Exists(renderer.Get()))
            renderer->set_material(material.Get());
        else if (Ref<CarVisual> visual(preview->GetComponentInSelfOrChildren<CarVisual>());
                 ke::Object::Exists(visual.Get()))
            visual->ApplyPaint(material.Get());
        LayerUtil::SetLayerRecursively(transform.Get(), vantor::StringNew(texts::kKitShopPreviewLayer));
        // If no card matches the car's kit, the strip opens on card 0; if several match, the last
        // one wins.
        if (IsCarKit(kit.Get()))
            currentCard = runningId;
        shown->Add(kit.Get());
        ++runningId;
    }
    // The cards are the kits that have a preview, so that a card's index is its kit's.
    kits = shown;
    // 4.
    strip->multiPageSwipe = true;
    strip->itemSpacing = kCardSpacing;
    strip->pageTurnFraction = 0.5f;
    strip->settleSpeed = 15.0f;
    strip->itemCount = shown->Count();
    // Comes last because the index it selects is read against the new kits list and relies on the
    // spacing and count just set. An empty strip has no card to jump to.
    if (shown->Count() > 0)
        strip->JumpTo(currentCard);
}

CarBodyKit* KitShopScreen::CardKit()
{
    // Before the previews are built there is no card.
    Ref<KitList> offered(kits);
    if (!offered || !ke::Object::Exists(carousel.Get()))
        return nullptr;
    // The strip's index is checked against the list, as an empty list has no entry even for index
    // 0. Callers must be ready for null.
    const int32_t index = Ref<SwipeCarousel>(carousel)->GetCurrentIndex();
    return index >= 0 && index < offered->Count() ? offered->At(index).Get() : nullptr;
}

bool KitShopScreen::IsCarKit(CarBodyKit* kit)
{
    return car && SameKit(kit, car->bodyKit.Get());
}

// The buttons come first because they must follow the card even when there is no display model.
// The wheels then show the card's kit as a preview only; the car's own bodyKit changes in the
// confirmations.
void KitShopScreen::OnCardChanged()
{
    RefreshButtons();
    Ref<CarBodyKit> kit(CardKit());
    if (!kit || !ke::Object::Exists(carBody.Get()))
        return;
    Ref<ke::Material> material(CarMaterials::LoadRimFinishShared(kit.Get(), car->rimFinish.Get(),
                                                                 EnvironmentMapState::defaultTexture.Get(),
                                                                 EnvironmentMapState::GetCurrent(), 0));
    Ref<CarSpec> spec(car->spec);
    Ref<ke::Transform> body(Ref<ke::GameObject>(carBody)->get_transform());
    // The display model's four wheels: the front pair takes the first part size, the rear pair the second.
    for (int32_t i = 0; i < 4; ++i)
    {
        Ref<ke::Transform> wheel(body->Find(vantor::StringNew(texts::kDisplayWheelNames[i])));
        Ref<CarAssembler> assembler(
            ke::Object::Exists(wheel.Get())
                ? Ref<ke::GameObject>(wheel->GetGameObject())->GetComponent<CarAssembler>()
                : nullptr);
        // A wheel that is missing or has no assembler is skipped, and the other wheels are still
        // rebuilt.
        if (!ke::Object::Exists(assembler.Get()))
            continue;
        // The order of the names in kDisplayWheelNames matters: entries 0 and 1 are treated as
        // front wheels, 2 and 3 as rear wheels.
        const bool front = i < 2;
        assembler->Rebuild(front ? spec->frontTyreSize.Get() : spec->rearTyreSize.Get(), kit.Get(),
                           material.Get(), front ? spec->frontWheelAngle : spec->rearWheelAngle);
    }
}

// Shows at most one of the two buttons. The kit already on the car needs neither, a kit still to
// be bought gets the buy button, and an owned kit or card 0 gets the fit button.
void KitShopScreen::RefreshButtons()
{
    Ref<CarBodyKit> kit(CardKit());
    if (!kit || IsCarKit(kit.Get()))
    {
        SetShown(buyButton.Get(), false);
        SetShown(fitButton.Get(), false);
        return;
    }
    const int32_t index = Ref<SwipeCarousel>(carousel)->GetCurrentIndex();
    if (index != 0 && !Owns(kit.Get()))
    {
        SetShown(fitButton.Get(), false);
        SetShown(buyButton.Get(), true);
    }
    else
    {
        SetShown(fitButton.Get(), true);
        SetShown(buyButton.Get(), false);
    }
}

void KitShopScreen::OnPreviewTapped(TouchTarget* targetArg)
{
    Ref<TouchTarget> target(targetArg);
    Ref<SwipeCarousel> strip(carousel);
    // While the strip moves, its current index is still changing, so a tap is dropped instead of
    // being compared with it.
    if (!target || !ke::Object::Exists(strip.Get()) || strip->IsMoving())
        return;
    if (target->id == strip->GetCurrentIndex())
        return;
    strip->ScrollTo(target->id);
}

// Takes no money: it either reports what is missing or asks for confirmation. The payment happens
// in ConfirmBuy.
void KitShopScreen::OnBuy()
{
    Ref<CarBodyKit> kit(CardKit());
    if (!kit)
        return;
    const int32_t price = kit->GetPrice();
    const int32_t balance = PlayerAccount::GetSoftCurrency();
    Ref<ManagedString> word(Localisation::Get(texts::kKitShopItemKey));
    // With a price of 500 and a balance of 380 the popup is given 120 as the missing amount. A
    // balance equal to the price is enough and goes on to the question.
    if (balance < price)
    {
        PopupMessages::ShowNotEnoughCurrency(2, CurrencyKind::Credits,
                                             static_cast<int32_t>(static_cast<int64_t>(price) - balance));
        return;
    }
    // The price is stored with the delegate, so the amount charged later is the one shown in the
    // question.
    PopupMessages::ShowPurchaseConfirm(word.Get(), CurrencyKind::Credits, price,
                                       KitPurchase::For(this, price));
}

void KitShopScreen::ConfirmBuy(int32_t price)
{
    Ref<CarBodyKit> kit(CardKit());
    if (!kit)
        return;
    car->bodyKit = kit;
    car->rimFinish = savedRimFinish;
    // The car now carries the card's kit, so this call hides both buttons.
    RefreshButtons();
    PlayerAccount::SpendSoftCurrency(price);
    // Marks the kit as owned under its prefab name. Later visits then offer it for fitting, and
    // list it even if it is hidden from players who do not own it.
    if (!Owns(kit.Get()))
        PlayerProfile::MarkHubEntryAndSave(kit->GetPrefabName());
    // Runs whether or not the branch above was taken, so a save follows the change of kit even for
    // an entry that was already marked.
    PlayerProfile::Save();
    PopupManager::GetInstance()->Hide();
}

// Reads no price and no balance, so its delegate can call ConfirmFit directly without an object
// that carries an amount.
void KitShopScreen::OnFit()
{
    if (!CardKit())
        return;
    Ref<ManagedString> word(Localisation::Get(texts::kKitShopItemKey));
    PopupMessages::ShowItemConfirm(
        word.Get(), vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "ConfirmFit", 0)));
}

// Takes the same steps as ConfirmBuy without payment and without marking the kit as owned. A stock
// kit on card 0 needs no mark, because its place on the strip already makes it fittable.
void KitShopScreen::ConfirmFit()
{
    Ref<CarBodyKit> kit(CardKit());
    if (!kit)
        return;
    car->bodyKit = kit;
    car->rimFinish = savedRimFinish;
    RefreshButtons();
    PlayerProfile::Save();
    PopupManager::GetInstance()->Hide();
}

// ---- KitPurchase

vantor::Action* KitPurchase::For(KitShopScreen* screen, int32_t price)
{
    // The popup's action takes no arguments, so the screen and the price travel in this small
    // object, which the delegate keeps as its target.
    Ref<KitPurchase> purchase(vantor::New<KitPurchase>());
    purchase->screen = screen;
    purchase->price = price;
    return vantor::DelegateNew<vantor::Action>(purchase.Get(),
                                               vantor::FindMethod(purchase->klass, "Confirm", 0));
}

void KitPurchase::Confirm()
{
    if (screen)
        Ref<KitShopScreen>(screen)->ConfirmBuy(price);
}

namespace
{
void KitShopScreen_ctor(KitShopScreen* self, const Method*)
{
    Ref<KitShopScreen>(self)->Construct();
}
void KitShopScreen_Start(KitShopScreen* self, const Method*)
{
    Ref<KitShopScreen>(self)->Start();
}
vantor::ManagedCoroutine KitShopScreen_BuildPreviews(KitShopScreen* self, const Method*)
{
    // This reference lives in the coroutine's frame and holds the screen across the wait.
    Ref<KitShopScreen> screen(self);
    // Puts off the building to the end of the frame, so Start has finished before the first card
    // is made.
    co_yield Ref<ke::WaitForEndOfFrame>(ke::WaitForEndOfFrame::New());
    screen->BuildPreviewCards();
}
void KitShopScreen_OnCardChanged(KitShopScreen* self, const Method*)
{
    Ref<KitShopScreen>(self)->OnCardChanged();
}
void KitShopScreen_OnPreviewTapped(KitShopScreen* self, TouchTarget* target, const Method*)
{
    Ref<KitShopScreen>(self)->OnPreviewTapped(target);
}
void KitShopScreen_AddStockKit(KitShopScreen* self, CarEntry* entry, const Method*)
{
    Ref<KitShopScreen>(self)->AddStockKit(entry);
}
void KitShopScreen_RefreshButtons(KitShopScreen* self, const Method*)
{
    Ref<KitShopScreen>(self)->RefreshButtons();
}
void KitShopScreen_OnBuy(KitShopScreen* self, const Method*)
{
    Ref<KitShopScreen>(self)->OnBuy();
}
void KitShopScreen_OnFit(KitShopScreen* self, const Method*)
{
    Ref<KitShopScreen>(self)->OnFit();
}
void KitShopScreen_ConfirmBuy(KitShopScreen* self, int32_t price, const Method*)
{
    Ref<KitShopScreen>(self)->ConfirmBuy(price);
}
void KitShopScreen_ConfirmFit(KitShopScreen* self, const Method*)
{
    Ref<KitShopScreen>(self)->ConfirmFit();
}
void KitShopScreen_DoNothing(void*, const Method*) {}
// Reached from the side bar, which passes the clicked object; it is not used. The test makes a
// call before Start has created the navigator do nothing.
void KitShopScreen_GoToMainScene(KitShopScreen* self, ke::GameObject*, const Method*)
{
    if (Ref<KitShopScreen> screen(self); screen->navigator)
        screen->navigator->GoToScene(SceneId::MainMenu);
}
void KitShopScreen_GoToPaintShop(KitShopScreen* self, ke::GameObject*, const Method*)
{
    if (Ref<KitShopScreen> screen(self); screen->navigator)
        screen->navigator->GoToScene(static_cast<SceneId>(13)); // the paint shop
}
// Empty because KitPurchase::For fills both fields right after creating the object.
void KitPurchase_ctor(KitPurchase*, const Method*) {}
void KitPurchase_Confirm(KitPurchase* self, const Method*)
{
    Ref<KitPurchase>(self)->Confirm();
}
} // namespace

// The side bar, the strip, the touch targets and the popups find their methods by these names and
// argument counts, so a name changed here has to change in its FindMethod call as well.
VANTOR_CLASS_BEGIN(KitShopScreen, "", "KitShopScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(buyButton, vantor::kFieldPublic)
VANTOR_FIELD(fitButton, vantor::kFieldPublic)
VANTOR_FIELD(carouselHolder, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPrivate)
VANTOR_FIELD(carFactory, vantor::kFieldPrivate)
VANTOR_FIELD(car, vantor::kFieldPrivate)
VANTOR_FIELD(carBody, vantor::kFieldPrivate)
VANTOR_FIELD(headerBar, vantor::kFieldPrivate)
VANTOR_FIELD(sideMenuBar, vantor::kFieldPrivate)
VANTOR_FIELD(carousel, vantor::kFieldPrivate)
VANTOR_FIELD(kits, vantor::kFieldPrivate)
VANTOR_FIELD(savedRimFinish, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_DoNothing, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &KitShopScreen_ctor)
VANTOR_METHOD("Start", &KitShopScreen_Start)
VANTOR_METHOD("BuildPreviews", &KitShopScreen_BuildPreviews)
VANTOR_METHOD("OnCardChanged", &KitShopScreen_OnCardChanged)
VANTOR_METHOD("OnPreviewTapped", &KitShopScreen_OnPreviewTapped)
VANTOR_METHOD("AddStockKit", &KitShopScreen_AddStockKit)
VANTOR_METHOD("RefreshButtons", &KitShopScreen_RefreshButtons)
VANTOR_METHOD("OnBuy", &KitShopScreen_OnBuy)
VANTOR_METHOD("OnFit", &KitShopScreen_OnFit)
VANTOR_METHOD("ConfirmBuy", &KitShopScreen_ConfirmBuy)
VANTOR_METHOD("ConfirmFit", &KitShopScreen_ConfirmFit)
VANTOR_STATIC_METHOD("DoNothing", &KitShopScreen_DoNothing)
VANTOR_METHOD("GoToMainScene", &KitShopScreen_GoToMainScene)
VANTOR_METHOD("GoToPaintShop", &KitShopScreen_GoToPaintShop)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(KitPurchase, "", "KitPurchase", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(screen, vantor::kFieldPublic)
VANTOR_FIELD(price, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &KitPurchase_ctor)
VANTOR_METHOD("Confirm", &KitPurchase_Confirm)
VANTOR_CLASS_END()
} // namespace game
