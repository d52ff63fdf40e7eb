/*
 * Lets the player try body and rim finishes on the selected car and pay for those not yet owned.
 * Start builds the car model and the strip, then SelectTab fills the shared swatch container with
 * one finish list and points the carousel's callback at the matching preview. A preview reads the
 * carousel's index, paints the model and stores the choice in chosenBody or chosenRim, from which
 * the price and the visible button follow. The car object takes the chosen finishes only in
 * CommitPurchase. A finish's place in the shown list, its swatch's index and the carousel index
 * must be the same number.
 */
#include "Game/Menus/Screens/PaintShopScreen.h"

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Menus/Widgets/ScreenArea.h"
#include "Game/Vehicle/CarVisual.h"
#include "Game/Vehicle/Input/OrbitCameras.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using screenparts::SetLabel;
using screenparts::Utf8;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
ManagedString* Text(const std::string& text)
{
    return vantor::StringNew(text.c_str());
}

// Compares the key text, not the objects, so two separate objects for one finish match. A null
// finish or a null key matches nothing, not even another null.
bool SameKey(FinishOption* a, FinishOption* b)
{
    Ref<FinishOption> first(a), second(b);
    if (!first || !second)
        return false;
    Ref<ManagedString> ka(first->GetKey()), kb(second->GetKey());
    return ka && kb && vantor::StringEquals(ka.Get(), kb.Get());
}

// Accepts null, so a log line can be built without a finish.
ManagedString* KeyOf(FinishOption* finish)
{
    return finish != nullptr ? finish->GetKey() : nullptr;
}

// Gives null for a null or empty list; SameKey then finds no default to match.
template <class List> FinishOption* FirstOf(List* list)
{
    Ref<List> held(list);
    return held && held->Count() > 0 ? held->At(0).Get() : nullptr;
}

// The first stock finish of the car's spec counts as its default: it is listed even when hidden
// and costs nothing. Without a car or a spec there is no default.
FinishOption* DefaultBodyOf(GarageCar* car)
{
    return car && car->spec ? FirstOf(Ref<CarSpec::BodyFinishList>(car->spec->stockBodyFinishes).Get())
                            : nullptr;
}

FinishOption* DefaultRimOf(GarageCar* car)
{
    return car && car->spec ? FirstOf(Ref<CarSpec::RimFinishList>(car->spec->stockRimFinishes).Get())
                            : nullptr;
}

// A missing object is skipped, so callers can pass a button field without checking it first.
void SetShown(ke::GameObject* object, bool shown)
{
    if (Ref<ke::GameObject> held = object; ke::Object::Exists(held.Get()))
        held->SetActive(shown);
}

// The colour goes to the UIWidget on the same object as the given component; without such a widget
// nothing happens.
void SetWidgetColour(ke::Component* part, ke::Color colour)
{
    Ref<ke::Component> held(part);
    if (!ke::Object::Exists(held.Get()))
        return;
    Ref<uikit::UIWidget> widget(held->GetComponent<uikit::UIWidget>());
    if (ke::Object::Exists(widget.Get()))
        widget->SetColor(colour);
}

// Gives the exception's class name, followed by a colon and the message if there is one.
std::string ErrorText(const vantor::ManagedException& error)
{
    std::string message = Ref<vantor::Object>(error.GetObject())->klass->name;
    char detail[512];
    vantor::ExceptionGetMessageUtf8(error.GetObject(), detail, sizeof detail);
    if (detail[0] != '\0')
        message += std::string(": ") + detail;
    return message;
}

// Replaces the material of the renderer that belongs to the part. A part that is missing or has no
// renderer is left alone.
void PaintRenderer(ke::Component* part, ke::Material* material)
{
    Ref<ke::Component> held(part);
    Ref<ke::Material> paint(material);
    if (!ke::Object::Exists(held.Get()))
        return;
    Ref<ke::Renderer> renderer(vantor::As<ke::Renderer>(held->get_renderer()));
    if (ke::Object::Exists(renderer.Get()))
        renderer->set_material(paint.Get());
}
} // namespace

// ---- OrbitAreaGate

void OrbitAreaGate::Update()
{
    // With no finger or several fingers down, orbitEnabled keeps the value the last single touch
    // gave it.
    if (ke::Input::get_touchCount() != 1)
        return;
    const ke::Touch touch = ke::Input::GetTouch(0);
    // Only the start of a touch decides. A drag that begins inside the area keeps its permission
    // after leaving it, and one that begins outside does not gain it by moving in.
    if (touch.m_Phase == 0) // began
        OnTouchBegan(touch.m_Position.x, touch.m_Position.y);
}

void OrbitAreaGate::OnTouchBegan(float x, float y)
{
    Ref<TouchOrbitCamera> orbit(camera);
    Ref<ScreenArea> zone(area);
    if (ke::Object::Exists(orbit.Get()) && zone)
        orbit->orbitEnabled = zone->Contains(x, y);
}

// ---- FinishIndexFinder

FinishIndexFinder* FinishIndexFinder::New(PaintShopScreen* screen)
{
    Ref<FinishIndexFinder> finder(vantor::New<FinishIndexFinder>());
    finder->screen = screen;
    return finder.Get();
}

// Call it once per shown finish, in list order: count is then the place of the finish being
// visited and goes up whether or not it matches. Names are compared, not keys, and a later match
// replaces an earlier one. With count starting at 0, the names Red, Blue, Red and the choice Red
// set foundIndex to 0 and then to 2. Without a match foundIndex keeps its starting value.
void FinishIndexFinder::Visit(FinishOption* finishArg, FinishOption* chosenArg)
{
    Ref<FinishOption> finish(finishArg), chosen(chosenArg);
    Ref<ManagedString> name(finish ? finish->GetDisplayName() : nullptr);
    Ref<ManagedString> wanted(chosen ? chosen->GetDisplayName() : nullptr);
    if (name && wanted && vantor::StringEquals(name.Get(), wanted.Get()))
        foundIndex = count;
    ++count;
}

// ---- PaintShopScreen

void PaintShopScreen::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Both lists exist from construction on, because the previews ask for their size without a
    // null check.
    shownBodyFinishes = BodyList::New();
    shownRimFinishes = RimList::New();
}

// The order of the steps matters: the model needs the car, and the first SelectTab needs the car,
// its model, the environment textures, the carousel and the chosen finishes.
void PaintShopScreen::Start()
{
    // 1.
    navigator = SceneNavigator::New();
    carFactory = CarModelFactory::New();
    header = MenuHeader::New();
    carModel = CarModel::New();
    // 2. 3.
    Ref<MenuHeader> bar(header);
    bar->SetTitle(vantor::StringNew(texts::kPaintShopIcon),
                  screenparts::UpperLocalised(texts::kPaintShopTitleKey));
    // Sprites and actions are listed in the same order: first the home sprite with GoToMainScene,
    // then the kit sprite with GoToKitShop.
    Ref<SideMenuBar::NameArray> sprites(SideMenuBar::NameArray::New(2));
    (*sprites)[0] = vantor::StringNew(texts::kPaintShopHomeSprite);
    (*sprites)[1] = vantor::StringNew(texts::kPaintShopKitSprite);
    bar->SetSideButtonSprites(sprites.Get());
    Ref<SideMenuBar::ActionList> actions(SideMenuBar::ActionList::New());
    // The method is looked up by its registered name and its number of parameters; the 1 stands
    // for the GameObject argument that the wrapper takes.
    actions->Add(GameObjectCallback::New(this, vantor::FindMethod(klass, "GoToMainScene", 1)));
    actions->Add(GameObjectCallback::New(this, vantor::FindMethod(klass, "GoToKitShop", 1)));
    bar->SetSideButtonActions(actions.Get());
    bar->ShowSideMenu();
    // 4.
    EnvironmentMapState::defaultTexture = EnvironmentMaps::LoadAndApply(EnvironmentId::Neutral);
    // Both previews read this shared state when they load a material, so it is filled before the
    // first tab is selected.
    EnvironmentMapState::currentTexture = EnvironmentMaps::LoadVariant(EnvironmentId::Neutral);
    // 5.
    car = PlayerAccount::GetSelectedCar();
    // With no selected car a garage car is created here, because the later steps read the car's
    // finishes without checking it for null.
    if (!car)
        car = ContentDatabase::CreateGarageCarForModel(Ref<CarInfo>(CarInfo::CreateCar5()).Get());
    // 6.
    carModel = Ref<CarModelFactory>(carFactory)
                   ->BuildCarModelWithOptions(car.Get(), false, GameGlobals::DetailLevel, true,
                                              Vector3{0.0f, 125.0f, 0.0f}, Vector3{0.0f, 0.0f, 0.0f});
    // The previews use this root as their guard and do nothing while it does not exist.
    carRoot = Ref<CarModel>(carModel)->root;
    // 7. The camera orbits with drags right of the left 11 % and above the lower 34 %.
    Ref<ke::GameObject> cameraObject(ke::GameObject::Find(vantor::StringNew(texts::kPaintShopCameraName)));
    if (ke::Object::Exists(cameraObject.Get()))
    {
        Ref<ScreenArea> cameraArea(ScreenArea::New(0.11f, 0.0f, 0.0f, 0.34f));
        cameraArea->hitTest = cameraArea->MakeHitTest();
        Ref<OrbitAreaGate> gate(cameraObject->AddComponent<OrbitAreaGate>());
        Ref<TouchOrbitCamera> orbit(cameraObject->AddComponent<TouchOrbitCamera>());
        orbit->pivot = Vector3{0.0f, -0.37f, 0.0f};
        // The gate works only with both references set: it tests each new single touch against the
        // area and writes the result to this camera's orbitEnabled.
        gate->camera = orbit.Get();
        gate->area = cameraArea.Get();
    }
    // 8.
    paintRoot = ke::GameObject::Find(vantor::StringNew(texts::kPaintShopRootName));
    // The scene has to contain the root object with the swatches object under it, and that object
    // carries the SwipeCarousel.
    Ref<ke::Transform> container(Ref<ke::Transform>(Ref<ke::GameObject>(paintRoot)->get_transform())
                                     ->Find(vantor::StringNew(texts::kPaintShopSwatchesName)));
    swatchContainer = container->GetGameObject();
    carousel = Ref<ke::GameObject>(swatchContainer)->GetComponent<SwipeCarousel>();
    Ref<ScreenArea> lower(ScreenArea::New(0.0f, kCarouselTop, 0.0f, 0.0f));
    lower->hitTest = lower->MakeHitTest();
    Ref<SwipeCarousel>(carousel)->touchArea = lower.Get();
    // 9.
    chosenBody = car->bodyFinish;
    // Choices start as the very objects the car wears, so a tab the player never opens counts as
    // unchanged when the buttons are worked out.
    chosenRim = car->rimFinish;
    SetLabel(finishNameLabel.Get(), chosenBody ? chosenBody->GetDisplayName() : nullptr);
    // 10.
    SetShown(applyButton.Get(), false);
    // Comes last because it uses everything set up above. Its preview also paints the car and
    // decides which button is shown.
    SelectTab(bodyTab.Get());
}

// Recognises the tab by the name of its game object, so any component on that object can be passed
// in. The two tab objects need different names, or both blocks below would run for one press.
void PaintShopScreen::SelectTab(ke::Component* pressedArg)
{
    Ref<ke::Component> pressed(pressedArg);
    // 1.
    SetWidgetColour(bodyTab.Get(), kTabColour);
    SetWidgetColour(rimTab.Get(), kTabColour);
    // Comes after both tabs got the idle colour, since the pressed component is normally one of
    // them and would otherwise lose its highlight.
    SetWidgetColour(pressed.Get(), ke::Color::White());
    if (!ke::Object::Exists(pressed.Get()))
        return;
    // 2.
    Ref<FinishIndexFinder> finder(FinishIndexFinder::New(this));
    Ref<ManagedString> name(Ref<ke::GameObject>(pressed->GetGameObject())->get_name());
    const auto nameOf = [](ke::Component* tab) -> ManagedString*
    {
        Ref<ke::Component> held(tab);
        return ke::Object::Exists(held.Get()) ? Ref<ke::GameObject>(held->GetGameObject())->get_name()
                                              : nullptr;
    };
    // 3.
    if (Ref<ManagedString> body(nameOf(bodyTab.Get())); body && vantor::StringEquals(name.Get(), body.Get()))
    {
        activeTab = 0;
        ClearSwatches();
        BuildBodySwatches();
        // Read only after the build, which puts a new list object into shownBodyFinishes; a
        // reference taken earlier would still show the old list.
        Ref<BodyList> shown(shownBodyFinishes);
        for (int32_t i = 0; i < shown->Count(); ++i)
            finder->Visit(shown->At(i).Get(), chosenBody.Get());
        // The jump needs the item count that the build has just given the carousel.
        Ref<SwipeCarousel>(carousel)->JumpTo(finder->foundIndex);
        // Follows the jump because it reads the carousel's index. If the chosen finish is not
        // listed, the finish at the finder's starting index is previewed and becomes the choice.
        PreviewBody();
    }
    // 4.
    if (Ref<ManagedString> rim(nameOf(rimTab.Get())); rim && vantor::StringEquals(name.Get(), rim.Get()))
    {
        activeTab = 1;
        ClearSwatches();
        BuildRimSwatches();
        Ref<RimList> shown(shownRimFinishes);
        for (int32_t i = 0; i < shown->Count(); ++i)
            finder->Visit(shown->At(i).Get(), chosenRim.Get());
        // Same sequence as for the body: build, find, jump, then preview.
        Ref<SwipeCarousel>(carousel)->JumpTo(finder->foundIndex);
        PreviewRims();
    }
}

void PaintShopScreen::ClearSwatches()
{
    if (!ke::Object::Exists(swatchContainer.Get()))
        return;
    Ref<ke::Transform> container(Ref<ke::GameObject>(swatchContainer)->get_transform());
    // Counts down so that removing a child at once does not shift the ones still to be visited.
    // Immediate removal also matters because the new swatches go into the same container right
    // afterwards.
    for (int32_t i = container->get_childCount() - 1; i >= 0; --i)
        ke::Object::DestroyImmediate(Ref<ke::Transform>(container->GetChild(i))->GetGameObject());
}

// Tries the sources in order: the material's own swatch colour, its main colour, then one pixel of
// its swatch texture. The finish serves only to name the failure in the log.
ke::Color PaintShopScreen::SwatchColourOf(ke::Material* materialArg, FinishOption* finish)
{
    Ref<ke::Material> material(materialArg);
    Ref<ManagedString> swatch(vantor::StringNew(texts::kSwatchColorProperty));
    if (material->HasProperty(swatch.Get()))
        return material->GetColor(swatch.Get());
    if (material->HasProperty(vantor::StringNew(texts::kMainColorProperty)))
        return material->GetMainColor();
    Ref<ManagedString> textureName(vantor::StringNew(texts::kSwatchTextureProperty));
    // The cast gives null for a texture of another kind, which then ends in the error below like a
    // missing one.
    Ref<ke::Texture2D> texture(material->HasProperty(textureName.Get())
                                   ? vantor::As<ke::Texture2D>(material->GetTexture(textureName.Get()))
                                   : nullptr);
    // Samples column 5 at nine tenths of the height, with the fraction cut off: a texture 256 high
    // is read at row 230.
    if (ke::Object::Exists(texture.Get()))
        return texture->GetPixel(5, static_cast<int32_t>(static_cast<float>(texture->get_height()) * 0.9f));
    ke::Debug::LogError(Text(texts::kPaintShopNoColourLog + Utf8(KeyOf(finish))));
    return kNoColour;
}

// Returns false only when no object with a PaintColourSwatch can be made from the prefab, which
// tells BuildSwatches to stop.
bool PaintShopScreen::AddSwatch(int32_t n, ke::Color colour)
{
    // A prefab kept inactive outside the scene gives an active swatch.
    Ref<ke::GameObject> prefab(screenparts::LoadPrefab(texts::kPaintShopSwatchPrefab));
    Ref<ke::GameObject> made(prefab ? screenparts::InstantiatePrefab(prefab.Get()) : nullptr);
    if (made)
        made->SetActive(true);
    Ref<PaintColourSwatch> swatch(made ? made->GetComponent<PaintColourSwatch>() : nullptr);
    if (!ke::Object::Exists(swatch.Get()))
    {
        ke::Debug::LogError(vantor::StringNew(texts::kPaintShopSwatchMissingLog));
        // An instance without the swatch component is removed again, so it does not stay behind in
        // the scene.
        if (made)
            ke::Object::Destroy(made.Get());
        return false;
    }
    // OnSwatchClicked passes this number to the carousel, so it has to equal the finish's place in
    // the shown list.
    swatch->index = n;
    swatch->SetColor(colour.r, colour.g, colour.b, colour.a);
    Ref<SwatchCallback> click(SwatchCallback::New(this, vantor::FindMethod(klass, "OnSwatchClicked", 1)));
    // Adds to the handlers the swatch may already have instead of replacing them. The combined
    // delegate comes back under a general type, hence the cast.
    swatch->onClickA =
        swatch->onClickA
            ? vantor::Cast<SwatchCallback>(vantor::DelegateCombine(swatch->onClickA.Get(), click.Get()))
            : click.Get();
    Ref<ke::GameObject> object(swatch->GetGameObject());
    // The swatches stand in one row from x = 0, so number 3 is at three times kSwatchSpacing. The
    // carousel is given the same spacing, and the two must agree.
    screenparts::PlaceUnder(Ref<ke::Transform>(object->get_transform()).Get(),
                            Ref<ke::Transform>(Ref<ke::GameObject>(swatchContainer)->get_transform()).Get(),
                            Vector3{static_cast<float>(n) * kSwatchSpacing, 0.0f, 0.0f});
    return true;
}

namespace
{
// The swatches of one finish list: BuildBodySwatches and BuildRimSwatches differ only in their lists,
// loaders and ownership records.
template <class Finish, class Shown, class Load, class Owned>
int32_t BuildSwatches(PaintShopScreen* screen, vantor::List<Ref<Finish>>* all, Shown* shown,
                      FinishOption* stock, Load load, Owned owned,
                      bool (PaintShopScreen::*add)(int32_t, ke::Color))
{
    Ref<vantor::List<Ref<Finish>>> finishes(all);
    Ref<Shown> list(shown);
    Ref<FinishOption> standard(stock);
    // Counts the swatches made, while i walks the full list. If the second of three finishes is
    // hidden and not owned, the third has i = 2 but gets swatch 1, and the result is 2.
    int32_t n = 0;
    for (int32_t i = 0; finishes && i < finishes->Count(); ++i)
    {
        Ref<Finish> f(finishes->At(i));
        if (!f)
            continue;
        const bool isDefault = SameKey(f.Get(), standard.Get());
        const bool isOwned = owned(f->GetKey());
        // A finish marked as hidden still appears if the player owns it or it is the car's
        // default. Finishes without the mark appear even when not owned, so they can be bought.
        if (!isOwned && !isDefault && f->GetHiddenUnlessOwned() != 0)
            continue;
        ke::Color colour = PaintShopScreen::kNoColour;
        // An exception from one finish costs only that finish its swatch; the loop logs it and
        // goes on.
        try
        {
            // The copy serves only to read the colour: it goes at once, or every tab change would leave
            // a copy of each listed finish's material behind for the scene.
            Ref<ke::Material> material(load(f.Get()));
            colour = PaintShopScreen::SwatchColourOf(material.Get(), f.Get());
            ke::Object::DestroyImmediate(material.Get());
        }
        catch (const vantor::ManagedException& error)
        {
            ke::Debug::LogError(
                Text(texts::kPaintShopMaterialFailedLog + Utf8(f->GetKey()) + " (" + ErrorText(error) + ")"));
            // Skips both the list entry and the count, so the next finish takes this number and no
            // gap appears in the strip.
            continue;
        }
        // Without a usable swatch prefab no swatch can be made: one error line, and the list stays short.
        if (!(screen->*add)(n, colour))
            break;
        // Added only once the swatch exists, which puts the finish at place n. That holds because
        // the callers pass in a new, empty list.
        list->Add(f.Get());
        ++n;
    }
    return n;
}

// The count must be the number of swatches really made, not the length of the full finish list, or
// the carousel's indexes would run past the shown list.
void SetUpCarousel(SwipeCarousel* carouselArg, int32_t count)
{
    Ref<SwipeCarousel> carousel(carouselArg);
    if (!ke::Object::Exists(carousel.Get()))
        return;
    carousel->multiPageSwipe = true;
    carousel->itemSpacing = PaintShopScreen::kSwatchSpacing;
    carousel->pageTurnFraction = 0.5f;
    carousel->itemCount = count;
    carousel->settleSpeed = 20.0f;
}
} // namespace

// The callback is assigned, not combined, so after a tab change the carousel calls only the
// preview of the tab that is open.
void PaintShopScreen::BuildBodySwatches()
{
    // 1.
    if (ke::Object::Exists(carousel.Get()))
        carousel->onIndexChanged =
            vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "PreviewBody", 0));
    // A new list on each build, so its places start at 0 again together with the swatch numbers.
    shownBodyFinishes = BodyList::New();
    // 2.
    const int32_t n = BuildSwatches(
        this, BodyFinishOption::GetAll(), Ref<BodyList>(shownBodyFinishes).Get(), DefaultBodyOf(car.Get()),
        [](FinishOption* f) { return CarMaterials::LoadBodyFinish(f, nullptr, nullptr, 0, true); },
        [](ManagedString* key) { return PlayerProfile::HasFinish(key); }, &PaintShopScreen::AddSwatch);
    // 3.
    SetUpCarousel(carousel.Get(), n);
}

// The rim version of BuildBodySwatches, with the rim list, default, loader and ownership record,
// and PreviewRims as the callback.
void PaintShopScreen::BuildRimSwatches()
{
    if (ke::Object::Exists(carousel.Get()))
        carousel->onIndexChanged =
            vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "PreviewRims", 0));
    shownRimFinishes = RimList::New();
    const int32_t n = BuildSwatches(
        this, RimFinishOption::GetAll(), Ref<RimList>(shownRimFinishes).Get(), DefaultRimOf(car.Get()),
        [](FinishOption* f) { return CarMaterials::LoadRimFinish(nullptr, f, nullptr, nullptr, 0, true); },
        [](ManagedString* key) { return PlayerProfile::HasRimFinish(key); }, &PaintShopScreen::AddSwatch);
    SetUpCarousel(carousel.Get(), n);
}

// A tap only scrolls the strip. The paint and the stored choice follow through the carousel's
// index callback, so taps and swipes end in the same preview method.
void PaintShopScreen::OnSwatchClicked(PaintColourSwatch* swatchArg)
{
    Ref<PaintColourSwatch> swatch(swatchArg);
    Ref<SwipeCarousel> strip(carousel);
    // A tap while the strip is still moving is dropped, not queued.
    if (!ke::Object::Exists(strip.Get()) || !swatch || strip->IsMoving())
        return;
    strip->ScrollTo(swatch->index);
}

void PaintShopScreen::PreviewBody()
{
    if (!ke::Object::Exists(carRoot.Get()))
        return;
    // 1.
    Ref<BodyList> shown(shownBodyFinishes);
    const int32_t index = Ref<SwipeCarousel>(carousel)->GetCurrentIndex();
    // With an empty list even index 0 is out of range; the label, the paint and the earlier choice
    // then stay as they are.
    if (index < 0 || index >= shown->Count())
        return;
    Ref<BodyFinishOption> f(shown->At(index));
    SetLabel(finishNameLabel.Get(), f->GetDisplayName());
    // 2.
    Ref<CarModel> model(carModel);
    PaintRenderer(model->paintPart.Get(),
                  CarMaterials::LoadBodyFinish(f.Get(), EnvironmentMapState::defaultTexture.Get(),
                                               EnvironmentMapState::GetCurrent(), 0, false));
    // The second painted part is optional. It gets a material from a load of its own, not the one
    // given to the first part.
    if (ke::Object::Exists(model->secondPaintPart.Get()))
        PaintRenderer(model->secondPaintPart.Get(),
                      CarMaterials::LoadBodyFinish(f.Get(), EnvironmentMapState::defaultTexture.Get(),
                                                   EnvironmentMapState::GetCurrent(), 0, false));
    // 3.
    chosenBody = f;
    // Must follow the assignment of chosenBody, from which the price is worked out.
    RefreshBuyButtons();
}

void PaintShopScreen::PreviewRims()
{
    if (!ke::Object::Exists(carRoot.Get()))
        return;
    Ref<RimList> shown(shownRimFinishes);
    const int32_t index = Ref<SwipeCarousel>(carousel)->GetCurrentIndex();
    if (index < 0 || index >= shown->Count())
        return;
    Ref<RimFinishOption> r(shown->At(index));
    SetLabel(finishNameLabel.Get(), r->GetDisplayName());
    Ref<CarModel> model(carModel);
    // The four rims are handled separately: one that is missing is skipped and the others are
    // still painted.
    for (ke::Component* each :
         {model->rimFL.Get(), model->rimFR.Get(), model->rimRL.Get(), model->rimRR.Get()})
    {
        Ref<ke::Component> rim(each);
        if (!ke::Object::Exists(rim.Get()))
            continue;
        // Rims are painted through their CarVisual, not directly through a renderer as the body
        // is; a rim without one keeps its material.
        Ref<CarVisual> visual(rim->GetComponent<CarVisual>());
        if (ke::Object::Exists(visual.Get()))
            visual->ApplyPaint(
                Ref<ke::Material>(CarMaterials::LoadRimFinish(nullptr, r.Get(),
                                                              EnvironmentMapState::defaultTexture.Get(),
                                                              EnvironmentMapState::GetCurrent(), 0, false))
                    .Get());
    }
    chosenRim = r;
    // Both choices count here, so a body finish picked on the other tab stays in the price.
    RefreshBuyButtons();
}

// Starts from zero on each call, so repeated previews do not add up. A finish is charged only if
// the car does not wear it, it is not the default and the player does not own it. A body finish at
// 500 and a rim finish at 300, both chargeable, give price 800 and two items; with the rims
// already owned it is 500 and one.
void PaintShopScreen::ComputePrice()
{
    // 1.
    balance = PlayerAccount::GetSoftCurrency();
    price = 0;
    itemsToBuy = 0;
    // 2.
    if (chosenBody && !SameKey(chosenBody.Get(), car->bodyFinish.Get()) &&
        !SameKey(chosenBody.Get(), DefaultBodyOf(car.Get())) &&
        !PlayerProfile::HasFinish(chosenBody->GetKey()))
    {
        price = chosenBody->GetPrice();
        itemsToBuy = 1;
    }
    // 3.
    if (chosenRim && !SameKey(chosenRim.Get(), car->rimFinish.Get()) &&
        !SameKey(chosenRim.Get(), DefaultRimOf(car.Get())) &&
        !PlayerProfile::HasRimFinish(chosenRim->GetKey()))
    {
        price += chosenRim->GetPrice();
        itemsToBuy += 1;
    }
}

// Shows at most one button: none if the car wears both choices, apply if the change is free, buy
// if it costs something.
void PaintShopScreen::RefreshBuyButtons()
{
    // Comes first because the choice between apply and buy depends on a current price.
    ComputePrice();
    // The car's own finish objects: a finish of another object with the same key still counts as a change
    // (it shows the apply button at price 0).
    if (car->bodyFinish.Get() == chosenBody.Get() && car->rimFinish.Get() == chosenRim.Get())
    {
        SetShown(applyButton.Get(), false);
        SetShown(buyButton.Get(), false);
    }
    else if (price <= 0)
    {
        SetShown(buyButton.Get(), false);
        SetShown(applyButton.Get(), true);
    }
    else
    {
        SetShown(buyButton.Get(), true);
        SetShown(applyButton.Get(), false);
    }
}

// Only checks the balance and asks; nothing is taken or changed here. The purchase is
// CommitPurchase, handed to the popup as its action.
void PaintShopScreen::OnBuyPressed()
{
    // 1. 2.
    ComputePrice();
    // The text for two finishes is used only when both are charged, not whenever both were
    // changed.
    Ref<ManagedString> text(
        Localisation::Get(itemsToBuy >= 2 ? texts::kPaintShopTwoFinishKey : texts::kPaintShopOneFinishKey));
    // 3. Widened: a price and balance near the limits do not wrap.
    const int64_t shortfall = static_cast<int64_t>(price) - static_cast<int64_t>(balance);
    // With price 800 and balance 650 the popup reports 150 missing. A balance equal to the price
    // gives 0 and goes on to the confirmation.
    if (shortfall > 0)
    {
        PopupMessages::ShowNotEnoughCurrency(2, CurrencyKind::Credits, static_cast<int32_t>(shortfall));
        return;
    }
    // 4.
    PopupMessages::ShowPaintPurchaseConfirm(
        text.Get(), price,
        vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "CommitPurchase", 0)));
}

// Uses the price left by the last ComputePrice and must spend it before RefreshBuyButtons runs. By
// then the car wears both choices, so a new calculation gives 0.
void PaintShopScreen::CommitPurchase()
{
    // 1.
    car->bodyFinish = chosenBody;
    car->rimFinish = chosenRim;
    // 2.
    ke::Debug::Log(Text(texts::kPaintShopPurchaseLog + std::to_string(price)));
    // 3.
    PlayerAccount::SpendSoftCurrency(price);
    // 4.
    if (chosenBody && !PlayerProfile::HasFinish(chosenBody->GetKey()))
        PlayerProfile::MarkFinishOwnedAndSave(chosenBody->GetKey());
    // Ownership is checked apart from the price, so a default finish that cost nothing is also
    // recorded as owned if it was not yet.
    if (chosenRim && !PlayerProfile::HasRimFinish(chosenRim->GetKey()))
        PlayerProfile::MarkRimFinishOwnedAndSave(chosenRim->GetKey());
    // 5.
    RefreshBuyButtons();
    // Runs even if neither finish was newly marked as owned, so a free change of finish also ends
    // in a save.
    PlayerProfile::Save();
}

namespace
{
// These free functions fit the methods to the class tables below: the object comes first and a
// Method pointer last. They hold no screen logic beyond choosing the tab or the target scene.
void PaintShopScreen_ctor(PaintShopScreen* self, const Method*)
{
    Ref<PaintShopScreen>(self)->Construct();
}
void PaintShopScreen_Start(PaintShopScreen* self, const Method*)
{
    Ref<PaintShopScreen>(self)->Start();
}
void PaintShopScreen_SelectTab(PaintShopScreen* self, ke::Component* pressed, const Method*)
{
    Ref<PaintShopScreen>(self)->SelectTab(pressed);
}
// The tabs' kit buttons name these with no argument: each passes its own tab.
void PaintShopScreen_SelectBodyTab(PaintShopScreen* self, const Method*)
{
    Ref<PaintShopScreen> screen(self);
    screen->SelectTab(screen->bodyTab.Get());
}
void PaintShopScreen_SelectRimTab(PaintShopScreen* self, const Method*)
{
    Ref<PaintShopScreen> screen(self);
    screen->SelectTab(screen->rimTab.Get());
}
void PaintShopScreen_OnBuyPressed(PaintShopScreen* self, const Method*)
{
    Ref<PaintShopScreen>(self)->OnBuyPressed();
}
void PaintShopScreen_OnSwatchClicked(PaintShopScreen* self, PaintColourSwatch* swatch, const Method*)
{
    Ref<PaintShopScreen>(self)->OnSwatchClicked(swatch);
}
void PaintShopScreen_PreviewBody(PaintShopScreen* self, const Method*)
{
    Ref<PaintShopScreen>(self)->PreviewBody();
}
void PaintShopScreen_PreviewRims(PaintShopScreen* self, const Method*)
{
    Ref<PaintShopScreen>(self)->PreviewRims();
}
void PaintShopScreen_CommitPurchase(PaintShopScreen* self, const Method*)
{
    Ref<PaintShopScreen>(self)->CommitPurchase();
}
// The GameObject is not used, but it has to stay in the signature because Start looks this method
// up with one parameter. Without a navigator the press does nothing.
void PaintShopScreen_GoToMainScene(PaintShopScreen* self, ke::GameObject*, const Method*)
{
    if (Ref<PaintShopScreen> screen(self); screen->navigator)
        screen->navigator->GoToScene(SceneId::MainMenu);
}
void PaintShopScreen_GoToKitShop(PaintShopScreen* self, ke::GameObject*, const Method*)
{
    if (Ref<PaintShopScreen> screen(self); screen->navigator)
        screen->navigator->GoToScene(static_cast<SceneId>(14)); // the kit shop
}
void FinishIndexFinder_ctor(FinishIndexFinder*, const Method*) {}
void OrbitAreaGate_ctor(OrbitAreaGate* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<OrbitAreaGate>(self).Get());
}
void OrbitAreaGate_Update(OrbitAreaGate* self, const Method*)
{
    Ref<OrbitAreaGate>(self)->Update();
}
} // namespace

// The method names in these tables are the ones FindMethod searches for at run time, such as
// PreviewBody with no parameter and OnSwatchClicked with one. A name or parameter count changed
// here has to change in those lookups too, as the compiler does not compare them.
VANTOR_CLASS_BEGIN(OrbitAreaGate, "", "OrbitAreaGate", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(camera, vantor::kFieldPublic)
VANTOR_FIELD(area, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &OrbitAreaGate_ctor)
VANTOR_METHOD("Update", &OrbitAreaGate_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(FinishIndexFinder, "", "FinishIndexFinder", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(count, vantor::kFieldPublic)
VANTOR_FIELD(foundIndex, vantor::kFieldPublic)
VANTOR_FIELD(screen, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &FinishIndexFinder_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PaintShopScreen, "", "PaintShopScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(bodyTab, vantor::kFieldPublic)
VANTOR_FIELD(rimTab, vantor::kFieldPublic)
VANTOR_FIELD(applyButton, vantor::kFieldPublic)
VANTOR_FIELD(buyButton, vantor::kFieldPublic)
VANTOR_FIELD(finishNameLabel, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPrivate)
VANTOR_FIELD(carFactory, vantor::kFieldPrivate)
VANTOR_FIELD(header, vantor::kFieldPrivate)
VANTOR_FIELD(carModel, vantor::kFieldPrivate)
VANTOR_FIELD(activeTab, vantor::kFieldPrivate)
VANTOR_FIELD(car, vantor::kFieldPrivate)
VANTOR_FIELD(carousel, vantor::kFieldPrivate)
VANTOR_FIELD(chosenBody, vantor::kFieldPrivate)
VANTOR_FIELD(chosenRim, vantor::kFieldPrivate)
VANTOR_FIELD(paintRoot, vantor::kFieldPrivate)
VANTOR_FIELD(swatchContainer, vantor::kFieldPrivate)
VANTOR_FIELD(carRoot, vantor::kFieldPrivate)
VANTOR_FIELD(shownBodyFinishes, vantor::kFieldPrivate)
VANTOR_FIELD(shownRimFinishes, vantor::kFieldPrivate)
VANTOR_FIELD(balance, vantor::kFieldPrivate)
VANTOR_FIELD(price, vantor::kFieldPrivate)
VANTOR_FIELD(itemsToBuy, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &PaintShopScreen_ctor)
VANTOR_METHOD("Start", &PaintShopScreen_Start)
VANTOR_METHOD("SelectTab", &PaintShopScreen_SelectTab)
VANTOR_METHOD("SelectBodyTab", &PaintShopScreen_SelectBodyTab)
VANTOR_METHOD("SelectRimTab", &PaintShopScreen_SelectRimTab)
VANTOR_METHOD("OnBuyPressed", &PaintShopScreen_OnBuyPressed)
VANTOR_METHOD("OnSwatchClicked", &PaintShopScreen_OnSwatchClicked)
VANTOR_METHOD("PreviewBody", &PaintShopScreen_PreviewBody)
VANTOR_METHOD("PreviewRims", &PaintShopScreen_PreviewRims)
VANTOR_METHOD("CommitPurchase", &PaintShopScreen_CommitPurchase)
VANTOR_METHOD("GoToMainScene", &PaintShopScreen_GoToMainScene)
VANTOR_METHOD("GoToKitShop", &PaintShopScreen_GoToKitShop)
VANTOR_CLASS_END()
} // namespace game
