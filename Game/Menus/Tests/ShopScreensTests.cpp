// The garage paint shop and the kit shop from their scene builders, on the main screen's showroom rig with
// a material for every body and rim finish and a rim model for every offered kit: the paint shop's swatch
// lists (hidden finishes only when owned or default), its starting swatch, its price table and purchase,
// the glide that ignores clicks, the stand-in car without a selected car and the material without a
// colour; the kit shop's cards and buttons, its purchase with exactly the price, the refit on every card
// change, the tap that a glide ignores, a kit without model, and a car offered no kit; and the touch target
// in both of its modes.

#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Prefabs/ShopPrefabs.h"
#include "Game/Menus/Scenes/ShopScenes.h"
#include "Game/Menus/Tests/MainScreenRig.h"
#include "Game/Menus/Tests/Support/EchoLocalisation.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Game/Vehicle/CarVisual.h"
#include "Game/Vehicle/Input/OrbitCameras.h"
#include "Game/Vehicle/TouchTarget.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace shopscreenstest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::KitShopScreen;
using game::PaintShopScreen;
using game::PlayerAccount;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

// SetUp registers the preview layer under this index and the refit test compares every card's
// layer with it, so both must go on using this one constant.
constexpr uint32_t kPreviewLayerIndex = 13;
// SetUp repeats this name inside the shader's source text and AddPaint looks the shader up by this
// constant, so the two spellings have to stay the same.
constexpr const char* kShopPaintShader = "ShopTest/Paint";

::Object& NativeOf(ke::Object* object)
{
    // Goes from the managed wrapper to the runtime object through the instance id. The result is
    // dereferenced at once, so the object must be non-null and already have its native side.
    return *::Object::LookupInstanceID(Ref<ke::Object>(object)->GetInstanceID());
}

bool Shown(ke::Component* part)
{
    // Reads the object's own active flag, not that of its parents, so a button counts as shown
    // even if something above it is switched off.
    return Ref<ke::GameObject>(Ref<ke::Component>(part)->GetGameObject())->get_activeSelf();
}

bool ShownObject(ke::GameObject* object)
{
    return Ref<ke::GameObject>(object)->get_activeSelf();
}

// The colour a test gives finish i of a list (distinct for every finish of both lists).
ke::Color FinishColour(int list, int32_t i)
{
    // Green tells the lists apart and red the finishes within a list: body finish 0 gets (0.03125,
    // 0.25, 0.5) and rim finish 3 gets (0.125, 0.75, 0.5). Red stays within 1 up to index 31. The
    // rim tab test relies on the green value.
    return ke::Color{static_cast<float>(i + 1) / 32.0f, list == 0 ? 0.25f : 0.75f, 0.5f, 1.0f};
}

// Fixture of both shops. SetUp puts every asset the screens load at its resource path. A test then
// gives the player a car with OwnCars, adds kit models if it needs them, and only after that
// builds a screen with PaintShop or KitShop, because the screens read the selected car and load
// their assets while they start. The two flags at the end change what SetUp registers and have to
// be set before it runs.
class ShopTest : public mainscreentest::MainScreenRig
{
protected:
    // The base rig goes first because the later steps use what it provides: the starter car, its
    // materials and the rim model. The shader has to exist before the first AddPaint.
    void SetUp() override
    {
        MainScreenRig::SetUp();
        std::vector<menustest::EchoKey> keys = menustest::CaptionEchoKeys();
        for (const char* key : {t::kPaintShopTitleKey, t::kKitShopTitleKey, t::kPaintShopOneFinishKey,
                                t::kPaintShopTwoFinishKey, t::kMsgPaintTitle, t::kMsgPurchaseTitle,
                                t::kMsgItemConfirmTitle, t::kKitShopItemKey, t::kMsgItemKindKeys[2]})
            keys.push_back({key, 0});
        // The number is how many arguments the echoed text prints after its key. The priced paint
        // text has 3: the one- or two-finish text, the amount and the currency word, just as the
        // price test passes them to Echo.
        keys.push_back({t::kMsgPaintPricedText, 3});
        keys.push_back({t::kMsgPaintFreeText, 1});
        keys.push_back({t::kMsgPurchaseText, 3});
        keys.push_back({t::kMsgItemConfirmText, 1});
        keys.push_back({t::kMsgNotEnoughTitle, 1});
        // The first of the four arguments is the missing amount, which the tests read as " <1>"
        // straight after the key.
        keys.push_back({t::kMsgNotEnoughText, 4});
        // With this table a text shows its own key and arguments, so the tests can compare popups
        // and labels without depending on the wording of any language.
        game::Localisation::LoadText(S(menustest::EchoTable(keys).c_str()));
        // The _Color property is what AddPaint fills and what a swatch or a painted wheel is later
        // checked by. The passes are empty programs, as no test looks at rendered pixels.
        gametest::RenderedObjects::MakeShader(
            kShopPaintShader,
            "Shader \"ShopTest/Paint\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 1) "
            "_EnvMap (\"Env\", 2D) = \"white\" {} }"
            " SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
            " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }");
        // The swatch prefab, outside the scene's life.
        if (bareSwatchPrefab)
            AddResource(t::kPaintShopSwatchPrefab, MakeObject("Bare swatch"));
        else
        {
            // Built with the prefab hooks, unlike the screens, which SceneHooks builds as scene
            // objects. The screen makes its swatches from the object registered here.
            Ref<game::PaintColourSwatch> swatch(game::BuildPaintSwatchPrefab(game::CodePrefabHooks()));
            Ref<ke::GameObject>(swatch->GetGameObject())->SetActive(false);
            AddResource(t::kPaintShopSwatchPrefab, NativeOf(swatch->GetGameObject()));
        }
        // Every finish's material (the starter car's two are the rig's).
        Ref<game::GarageCar> starter(NewCar(0));
        Ref<game::BodyFinishOption::List> bodies(game::BodyFinishOption::GetAll());
        for (int32_t i = 0; i < bodies->Count(); ++i)
        {
            // The path of this finish is already taken by the rig's material, so it does not carry
            // a FinishColour. A test that compares colours has to pick another finish.
            if (vantor::StringEquals(bodies->At(i)->GetKey(), starter->bodyFinish->GetKey()))
                continue;
            // The check for the starter's finish comes first, so the bare material is only made as
            // long as the finish at kBareFinishIndex is not the one the starter car wears.
            if (i == kBareFinishIndex && bareFinish)
            {
                // Neither colour property nor a swatch texture.
                Ref<ke::Material> material = vantor::New<ke::Material>();
                material->Construct(ke::Shader::Find(S(t::kRimBlurShader)));
                AddResource((std::string(t::kBodyFinishPrefix) + Utf8(bodies->At(i)->GetKey())).c_str(),
                            NativeOf(material.Get()));
                // Skips AddPaint, which would register a coloured material at the same path.
                continue;
            }
            AddPaint(t::kBodyFinishPrefix, bodies->At(i)->GetKey(), FinishColour(0, i));
        }
        Ref<game::RimFinishOption::List> rims(game::RimFinishOption::GetAll());
        for (int32_t i = 0; i < rims->Count(); ++i)
            if (!vantor::StringEquals(rims->At(i)->GetKey(), starter->rimFinish->GetKey()))
                AddPaint(t::kRimFinishPrefix, rims->At(i)->GetKey(), FinishColour(1, i));
        // The preview finish comes from its own factory function, so it gets its material here
        // whatever the loop above has covered.
        AddPaint(t::kRimFinishPrefix,
                 Ref<game::RimFinishOption>(game::RimFinishOption::CreatePreviewFinish())->GetKey(),
                 ke::Color::White());
        // The environments of the two shops.
        for (game::EnvironmentId id : {game::EnvironmentId::Neutral, game::EnvironmentId::Garage})
        {
            // Each environment has two textures, one at the plain path and one at the path with
            // the variant suffix, which makes four resources for the two ids. Their 4 by 4 pixels
            // are never compared.
            const std::string path =
                std::string(t::kEnvironmentTexturePrefix) + Utf8(game::EnvironmentIdText(id));
            for (const std::string& each : {path, path + t::kEnvironmentVariantSuffix})
            {
                Ref<ke::Texture2D> texture = vantor::New<ke::Texture2D>();
                texture->Construct(4, 4);
                AddResource(each.c_str(), NativeOf(texture.Get()));
            }
        }
        // Has to happen before a kit shop is built, since its preview cards are expected on this
        // layer.
        RegisterDefaultLayer(kPreviewLayerIndex, t::kKitShopPreviewLayer);
        // AddKitModels registers this one model again for each kit. A failed assertion here ends
        // SetUp, and the test body is then not run, so the tests can use the model without
        // checking it.
        rim = vantor::As<ke::GameObject>(ke::Resources::Load(S("Rims/TestRim")));
        ASSERT_NE(rim.Get(), nullptr);
    }
    // The fixture's own reference and the kit shop's static delegate are dropped before the base
    // rig is torn down. The static would otherwise live on into the next test.
    void TearDown() override
    {
        rim = nullptr;
        KitShopScreen::s_DoNothing = nullptr;
        MainScreenRig::TearDown();
    }

    // Registers a material at prefix plus key, the path under which the paint shop looks for a
    // finish. The prefix decides whether it is a body or a rim finish.
    void AddPaint(const char* prefix, vantor::ManagedString* key, ke::Color colour)
    {
        Ref<ke::Material> material = vantor::New<ke::Material>();
        material->Construct(ke::Shader::Find(S(kShopPaintShader)));
        material->SetColor(S("_Color"), colour);
        AddResource((std::string(prefix) + Utf8(key)).c_str(), NativeOf(material.Get()));
    }
    // The rim model at the path of each kit (the kits stand for rim designs).
    void AddKitModels(const std::vector<game::CarBodyKit*>& kits)
    {
        // All kits share the same model object, so a test cannot tell from the model which kit is
        // fitted. The refit test compares the visual's rimDesign for that reason. Call this before
        // KitShop, because a kit whose model is not found gets no card.
        for (game::CarBodyKit* kit : kits)
            AddResource(Utf8(kit->GetBodyPrefabPath()).c_str(), NativeOf(rim.Get()));
    }
    // The catalogue kits that the shop offers without owning them, in catalogue order.
    static std::vector<game::CarBodyKit*> MarkedFreeKits()
    {
        // A kit passes if the marker occurs anywhere in its prefab name and it is not hidden
        // unless owned. The price is not looked at, so kits that cost something are in the list
        // too. The pointers are plain ones and rely on the catalogue to keep the kits alive.
        std::vector<game::CarBodyKit*> kits;
        Ref<game::CarBodyKit::List> all(game::CarBodyKit::GetAll());
        for (int32_t i = 0; i < all->Count(); ++i)
            if (Utf8(all->At(i)->GetPrefabName()).find(t::kKitShopMarker) != std::string::npos &&
                all->At(i)->GetHiddenUnlessOwned() == 0)
                kits.push_back(all->At(i).Get());
        return kits;
    }
    game::PrefabHooks SceneHooks()
    {
        // Tells the scene builders how to make objects here: makeObject creates one without a
        // parent, and addBehaviour unwraps the native object from cachedPtr and attaches the class
        // to it.
        game::PrefabHooks hooks;
        hooks.makeObject = [](const char* name) { return game::MenuBarPrefabs::MakeChild(nullptr, name); };
        hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
        { return AddBehaviourOfClass(*static_cast<::GameObject*>(object->cachedPtr), klass); };
        return hooks;
    }
    PaintShopScreen* PaintShop()
    {
        Ref<PaintShopScreen> screen(game::BuildPaintShopScene(SceneHooks()));
        RunFrame();
        return screen.Get();
    }
    // The car must be selected and the kit models registered before this call. The cards are built
    // within these frames, and a model added later would come too late for them.
    KitShopScreen* KitShop()
    {
        Ref<KitShopScreen> screen(game::BuildKitShopScene(SceneHooks()));
        RunFrames(3); // Start, then the previews after the end-of-frame wait
        return screen.Get();
    }
    // The keys are in swatch order, so a position in the result is also a carousel index that can
    // be given to JumpTo.
    static std::vector<std::string> ShownKeys(PaintShopScreen* screen)
    {
        std::vector<std::string> keys;
        for (int32_t i = 0; i < screen->shownBodyFinishes->Count(); ++i)
            keys.push_back(Utf8(screen->shownBodyFinishes->At(i)->GetKey()));
        return keys;
    }
    // Returns -1 for a finish that is not listed, which the tests use both to prove that a finish
    // is hidden and to guard against an index that cannot be used.
    static int IndexOfKey(PaintShopScreen* screen, const std::string& key)
    {
        const std::vector<std::string> keys = ShownKeys(screen);
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                return static_cast<int>(i);
        return -1;
    }
    // Null while no popup is open. A test that expects a popup must have opened it before it
    // presses a button through this.
    static game::PopupWindow* Window() { return game::PopupManager::GetInstance()->LiveWindow(); }

    // Counted from zero in the full catalogue list, not in the list the shop shows, so index 1 is
    // the second body finish.
    static constexpr int32_t kBareFinishIndex = 1;
    bool bareFinish = false;       // body finish 2's material gives no colour
    bool bareSwatchPrefab = false; // the swatch prefab lacks its swatch
    Ref<ke::GameObject> rim;
};

// Googletest runs the constructor before SetUp, and SetUp is where the flag is read. Set in the
// test body, it would come too late to change the registered material.
class ShopBareFinishTest : public ShopTest
{
protected:
    ShopBareFinishTest() { bareFinish = true; }
};

// Sets its flag in the constructor for the same reason: SetUp then registers an empty object in
// place of the real swatch prefab.
class ShopBareSwatchTest : public ShopTest
{
protected:
    ShopBareSwatchTest() { bareSwatchPrefab = true; }
};

// ---- The paint shop

TEST_F(ShopTest, HiddenFinishesAreListedOnlyWhenOwnedOrTheDefaultAndEveryOtherAlways)
{
    OwnCars(1, 0);
    Ref<game::GarageCar> car(PlayerAccount::GetSelectedCar());
    Ref<game::BodyFinishOption::List> all(game::BodyFinishOption::GetAll());
    std::vector<std::string> hidden;
    // Collects the hidden finishes that must be missing at first. The default finish of the car's
    // specification is left out even if it is marked hidden, because the shop lists it anyway.
    for (int32_t i = 0; i < all->Count(); ++i)
        if (all->At(i)->GetHiddenUnlessOwned() != 0 &&
            !vantor::StringEquals(all->At(i)->GetKey(), car->spec->stockBodyFinishes->At(0)->GetKey()))
            hidden.push_back(Utf8(all->At(i)->GetKey()));
    // Two are needed, since the second half makes one of them owned and the other the default.
    ASSERT_GE(hidden.size(), 2u);
    Ref<PaintShopScreen> screen(PaintShop());
    // Everything but the collected ones has to be there: with 20 finishes and 3 hidden, for
    // instance, 17 are listed.
    EXPECT_EQ(screen->shownBodyFinishes->Count(), all->Count() - static_cast<int32_t>(hidden.size()));
    EXPECT_EQ(screen->swatchContainer->get_transform()->get_childCount(), screen->shownBodyFinishes->Count());
    for (const std::string& key : hidden)
        EXPECT_EQ(IndexOfKey(screen.Get(), key), -1) << key;

    // Owned: listed. The default of the specification: listed though not owned.
    game::PlayerProfile::MarkFinishOwned(S(hidden[0].c_str()), false);
    // The specification is cloned and then given a new list before anything is added. The clone
    // alone could still point at the original's list, and the added finish would then show up in
    // the shared specification as well.
    car->spec = vantor::Cast<game::CarSpec>(vantor::ObjectClone(car->spec.Get()));
    car->spec->stockBodyFinishes = game::CarSpec::BodyFinishList::New();
    car->spec->stockBodyFinishes->Add(game::ContentDatabase::FindBodyFinish(S(hidden[1].c_str())));
    // Selecting the tab again makes the screen build its list and swatches anew from the current
    // ownership and defaults. The child count below shows that the old swatches are gone by then.
    screen->SelectTab(screen->bodyTab.Get());
    EXPECT_GE(IndexOfKey(screen.Get(), hidden[0]), 0);
    EXPECT_GE(IndexOfKey(screen.Get(), hidden[1]), 0);
    EXPECT_EQ(screen->swatchContainer->get_transform()->get_childCount(), screen->shownBodyFinishes->Count());
    // The swatches sit 100 apart, each in its finish's colour.
    Ref<ke::Transform> container(screen->swatchContainer->get_transform());
    for (int32_t i = 0; i < container->get_childCount(); ++i)
    {
        Ref<ke::Transform> child(container->GetChild(i));
        Ref<game::PaintColourSwatch> swatch(
            Ref<ke::GameObject>(child->GetGameObject())->GetComponent<game::PaintColourSwatch>());
        // The index is what a clicked swatch stands for, so it has to agree with the swatch's
        // place in the container and in the list. Swatch 3, for example, sits at x = 300.
        EXPECT_EQ(swatch->index, i);
        EXPECT_FLOAT_EQ(child->get_localPosition().x, 100.0f * static_cast<float>(i));
    }
    EXPECT_EQ(screen->carousel->itemCount, container->get_childCount());
    EXPECT_FLOAT_EQ(screen->carousel->itemSpacing, 100.0f);
}

TEST_F(ShopTest, TheCarouselStartsOnTheSwatchOfTheCarsFinish)
{
    OwnCars(1, 0);
    Ref<game::GarageCar> car(PlayerAccount::GetSelectedCar());
    Ref<PaintShopScreen> screen(PaintShop());
    // The position is looked up by key in the shown list instead of being fixed, so the test holds
    // for any catalogue order as long as the car's finish is listed.
    const int index = IndexOfKey(screen.Get(), Utf8(car->bodyFinish->GetKey()));
    ASSERT_GE(index, 0);
    EXPECT_EQ(screen->carousel->GetCurrentIndex(), index);
    EXPECT_EQ(Utf8(screen->finishNameLabel->GetText()), Utf8(car->bodyFinish->GetDisplayName()));
}

TEST_F(ShopTest, WithoutAFinishOfTheCarsNameTheCarouselStartsOnTheFirstAndPreviewsIt)
{
    OwnCars(1, 0);
    Ref<game::GarageCar> car(PlayerAccount::GetSelectedCar());
    // A finish of a name that no listed one has: swatch 0, and the model shows it.
    Ref<game::BodyFinishOption> odd(
        vantor::Cast<game::BodyFinishOption>(vantor::ObjectClone(car->bodyFinish.Get())));
    // Only the display name changes while the clone keeps its key. The start on swatch 0 therefore
    // shows that the screen looks for the car's finish by name.
    odd->displayName = S("No such finish");
    car->bodyFinish = odd;
    Ref<PaintShopScreen> screen(PaintShop());
    EXPECT_EQ(screen->carousel->GetCurrentIndex(), 0);
    // Compares the objects themselves: the choice must be the listed finish, not the odd one the
    // car wears.
    EXPECT_EQ(screen->chosenBody.Get(), screen->shownBodyFinishes->At(0).Get());
    EXPECT_EQ(Utf8(screen->finishNameLabel->GetText()),
              Utf8(screen->shownBodyFinishes->At(0)->GetDisplayName()));
    // The car itself keeps its finish until a purchase.
    EXPECT_EQ(car->bodyFinish.Get(), odd.Get());
}

TEST_F(ShopTest, ThePriceCountsOnlyUnownedFinishesThatAreNeitherTheCarsNorTheDefault)
{
    OwnCars(1, 0);
    Ref<game::GarageCar> car(PlayerAccount::GetSelectedCar());
    Ref<PaintShopScreen> screen(PaintShop());
    Ref<game::BodyFinishOption::List> bodies(game::BodyFinishOption::GetAll());
    Ref<game::RimFinishOption::List> rims(game::RimFinishOption::GetAll());
    // Returns the finish number skip, counted from 0, that costs something and is neither the
    // car's nor the default. The countdown is the last condition, so only fitting finishes use it
    // up: with skip 1 the first fit sees 1 and is passed over, the second sees 0 and is returned.
    const auto priced =
        [&](auto* list, vantor::ManagedString* carKey, vantor::ManagedString* stockKey, int skip)
    {
        for (int32_t i = 0; i < list->Count(); ++i)
            if (list->At(i)->GetPrice() > 0 && !vantor::StringEquals(list->At(i)->GetKey(), carKey) &&
                !vantor::StringEquals(list->At(i)->GetKey(), stockKey) && skip-- == 0)
                return list->At(i).Get();
        // A null of the pointer type the loop returns, which keeps the lambda's return type the
        // same on both paths. The expression inside decltype is not evaluated, so an empty list is
        // no problem.
        return decltype(list->At(0).Get())(nullptr);
    };
    Ref<game::BodyFinishOption> body(
        priced(bodies.Get(), car->bodyFinish->GetKey(), car->spec->stockBodyFinishes->At(0)->GetKey(), 0));
    Ref<game::BodyFinishOption> ownedBody(
        priced(bodies.Get(), car->bodyFinish->GetKey(), car->spec->stockBodyFinishes->At(0)->GetKey(), 1));
    Ref<game::RimFinishOption> rimFinish(
        priced(rims.Get(), car->rimFinish->GetKey(), car->spec->stockRimFinishes->At(0)->GetKey(), 0));
    ASSERT_TRUE(body && ownedBody && rimFinish);
    // Marked while the screen is already open. The price has to follow the profile as it is when
    // ComputePrice runs, not as it was when the shop started.
    game::PlayerProfile::MarkFinishOwned(ownedBody->GetKey(), false);
    Ref<game::BodyFinishOption> stockBody(car->spec->stockBodyFinishes->At(0));
    struct Case
    {
        const char* name;
        game::BodyFinishOption* body;
        game::RimFinishOption* rim;
        int32_t price;
        int32_t items;
    };
    // The owned body has a price of its own, so its 0 comes from ownership alone. The case with
    // both unowned must stay last, because the purchase further down works on the choice this loop
    // leaves behind.
    const Case cases[] = {
        {"the car's own", car->bodyFinish.Get(), car->rimFinish.Get(), 0, 0},
        {"an owned body", ownedBody.Get(), car->rimFinish.Get(), 0, 0},
        {"the default body", stockBody.Get(), car->rimFinish.Get(), 0, 0},
        {"an unowned body", body.Get(), car->rimFinish.Get(), body->GetPrice(), 1},
        {"both unowned", body.Get(), rimFinish.Get(), body->GetPrice() + rimFinish->GetPrice(), 2},
    };
    for (const Case& c : cases)
    {
        // The choice is set directly, without the carousel, so no change handler runs and
        // ComputePrice has to be called by hand. It leaves its results in price and itemsToBuy.
        screen->chosenBody = c.body;
        screen->chosenRim = c.rim;
        screen->ComputePrice();
        EXPECT_EQ(screen->price, c.price) << c.name;
        EXPECT_EQ(screen->itemsToBuy, c.items) << c.name;
    }
    // Both unowned: the two-finish text; the balance equal to the price is enough, one less is short by 1.
    const int32_t total = body->GetPrice() + rimFinish->GetPrice();
    // One below the price, so the missing amount in the popup must be exactly 1. With a total of
    // 500 the balance is 499.
    PlayerAccount::SetSoftCurrency(total - 1);
    screen->OnBuyPressed();
    ASSERT_NE(Window(), nullptr);
    // A search from the end that may only start at position 0 is a test for "begins with". The
    // arguments after the missing amount are left unchecked.
    EXPECT_EQ(menustest::ProbePopup().message.rfind(std::string(t::kMsgNotEnoughText) + " <1>", 0), 0u)
        << menustest::ProbePopup().message;
    game::PopupManager::GetInstance()->Hide();
    // Gives the closed popup time to go away, so that the next probe reads the new window and not
    // the old one.
    RunFrames(30);
    PlayerAccount::SetSoftCurrency(total);
    screen->OnBuyPressed();
    const menustest::VisiblePopup confirm = menustest::ProbePopup();
    EXPECT_EQ(confirm.title, t::kMsgPaintTitle);
    EXPECT_EQ(confirm.message.rfind(menustest::Echo(t::kMsgPaintPricedText,
                                                    {t::kPaintShopTwoFinishKey,
                                                     Utf8(vantor::FormatInt64(total, t::kMsgNumberPattern)),
                                                     t::kMsgSoftCurrencyWord}),
                                    0),
              0u)
        << confirm.message;
    // Confirmed: the car wears both, the balance is spent, both are owned and saved; nothing left to buy.
    game::GameGlobals::SavingEnabled = true;
    // The primary button is the confirmation. The purchase happens here and not in OnBuyPressed,
    // which only opens the popup.
    Window()->OnPrimaryButton();
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), 0);
    EXPECT_EQ(car->bodyFinish.Get(), body.Get());
    EXPECT_EQ(car->rimFinish.Get(), rimFinish.Get());
    EXPECT_TRUE(game::PlayerProfile::HasFinish(body->GetKey()));
    EXPECT_TRUE(game::PlayerProfile::HasRimFinish(rimFinish->GetKey()));
    EXPECT_FALSE(ShownObject(screen->buyButton.Get()));
    EXPECT_FALSE(ShownObject(screen->applyButton.Get()));
    // Clearing the flag makes Load read the stored profile again. Without it the checks below
    // could pass on what is still in memory and would say nothing about saving, which was switched
    // on just before the purchase.
    game::PlayerProfile::loaded = false;
    game::PlayerProfile::Load();
    EXPECT_TRUE(game::PlayerProfile::HasFinish(body->GetKey()));
    EXPECT_TRUE(game::PlayerProfile::HasRimFinish(rimFinish->GetKey()));
}

TEST_F(ShopTest, TheCarsCurrentFinishesHideBothButtonsAndAnOwnedOrDefaultOneShowsApply)
{
    OwnCars(1, 0);
    Ref<game::GarageCar> car(PlayerAccount::GetSelectedCar());
    Ref<PaintShopScreen> screen(PaintShop());
    // The car wears the listed finishes themselves once they are applied.
    car->bodyFinish = screen->chosenBody;
    Ref<game::RimFinishOption> rimFinish(screen->chosenRim);
    // Assigning the car's finish directly tells the screen nothing, so the buttons are refreshed
    // by hand.
    screen->RefreshBuyButtons();
    EXPECT_FALSE(ShownObject(screen->buyButton.Get()));
    EXPECT_FALSE(ShownObject(screen->applyButton.Get()));
    const int stock = IndexOfKey(screen.Get(), Utf8(car->spec->stockBodyFinishes->At(0)->GetKey()));
    const int current = screen->carousel->GetCurrentIndex();
    ASSERT_GE(stock, 0);
    // If the car already wears the default finish there is no second card to look at, and this
    // part is skipped.
    if (stock != current)
    {
        screen->carousel->JumpTo(stock);
        EXPECT_TRUE(ShownObject(screen->applyButton.Get()));
        EXPECT_FALSE(ShownObject(screen->buyButton.Get()));
        // The same handler serves finishes that cost nothing. With a price of 0 it opens the text
        // without an amount, whose one argument is the one-finish text.
        screen->OnBuyPressed();
        EXPECT_EQ(menustest::ProbePopup().message,
                  menustest::Echo(t::kMsgPaintFreeText, {t::kPaintShopOneFinishKey}));
        game::PopupManager::GetInstance()->Hide();
        RunFrames(30);
    }
    // Back on the finish the car wears, so there is again nothing to buy or to apply.
    screen->carousel->JumpTo(current);
    EXPECT_FALSE(ShownObject(screen->buyButton.Get()));
    EXPECT_FALSE(ShownObject(screen->applyButton.Get()));
}

TEST_F(ShopTest, ASwatchClickedWhileTheCarouselGlidesDoesNothing)
{
    OwnCars(1, 0);
    Ref<PaintShopScreen> screen(PaintShop());
    Ref<ke::Transform> container(screen->swatchContainer->get_transform());
    const auto swatchAt = [&](int32_t i)
    {
        return Ref<ke::GameObject>(Ref<ke::Transform>(container->GetChild(i))->GetGameObject())
            ->GetComponent<game::PaintColourSwatch>();
    };
    const int32_t start = screen->carousel->GetCurrentIndex();
    // Picks a swatch that is not the current one, as otherwise no glide would start: from 0 it
    // goes to 3, from 3 to 4. The click on 6 further down needs a list of at least seven finishes.
    const int32_t first = start == 3 ? 4 : 3;
    swatchAt(first)->OnClickA();
    // The current index is the target of the glide and changes at once, before the carousel has
    // moved.
    EXPECT_EQ(screen->carousel->GetCurrentIndex(), first);
    RunFrame();
    ASSERT_TRUE(screen->carousel->IsMoving());
    swatchAt(6)->OnClickA();
    EXPECT_EQ(screen->carousel->GetCurrentIndex(), first) << "ignored while gliding";
    // Waits for the glide to end and fails if that takes more than 600 frames.
    ASSERT_LE(FramesUntil([&] { return !screen->carousel->IsMoving(); }, 600), 600);
    // The very click that was ignored before now works, so it was the glide that held it back and
    // not the swatch.
    swatchAt(6)->OnClickA();
    EXPECT_EQ(screen->carousel->GetCurrentIndex(), 6);
    EXPECT_EQ(screen->chosenBody.Get(), screen->shownBodyFinishes->At(6).Get());
}

TEST_F(ShopTest, TheRimTabListsTheRimsAndPaintsTheFourWheels)
{
    OwnCars(1, 0);
    Ref<PaintShopScreen> screen(PaintShop());
    screen->SelectTab(screen->rimTab.Get());
    EXPECT_EQ(screen->activeTab, 1);
    ASSERT_GT(screen->shownRimFinishes->Count(), 1);
    EXPECT_EQ(screen->swatchContainer->get_transform()->get_childCount(), screen->shownRimFinishes->Count());
    // Swatch 0 or 1, whichever is not current, so that the jump is a real change. The assertion
    // above makes sure that both exist.
    const int32_t other = screen->carousel->GetCurrentIndex() == 0 ? 1 : 0;
    screen->carousel->JumpTo(other);
    Ref<game::RimFinishOption> chosen(screen->shownRimFinishes->At(other));
    EXPECT_EQ(screen->chosenRim.Get(), chosen.Get());
    for (ke::Component* each : {screen->carModel->rimFL.Get(), screen->carModel->rimRR.Get()})
    {
        Ref<game::CarVisual> visual(Ref<ke::Component>(each)->GetComponent<game::CarVisual>());
        Ref<ke::Material> material(visual->GetCurrentMaterial());
        ASSERT_TRUE(material);
        // 0.75 is the green that FinishColour gives to rim finishes. A wheel painted from the body
        // list would show 0.25.
        EXPECT_FLOAT_EQ(material->GetMainColor().g, 0.75f);
    }
}

TEST_F(ShopTest, WithoutASelectedCarTheFifthModelIsPaintedAndThePurchaseStillCounts)
{
    Ref<game::CarInfo> fifth(game::CarInfo::CreateCar5());
    Ref<game::GarageCar> stand(game::ContentDatabase::CreateGarageCarForModel(fifth.Get()));
    AddResource(Utf8(fifth->GetModelPath()).c_str(), *carPrefabs.model);
    AddResource(Utf8(stand->bodyKit->GetBodyPrefabPath()).c_str(), NativeOf(rim.Get()));
    AddPaint(t::kBodyFinishPrefix, stand->bodyFinish->GetKey(), ke::Color::White());
    AddPaint(t::kRimFinishPrefix, stand->rimFinish->GetKey(), ke::Color::White());
    // The case under test: OwnCars is not called, so the account has no selected car.
    ASSERT_EQ(PlayerAccount::GetSelectedCar(), nullptr);
    Ref<PaintShopScreen> screen(PaintShop());
    ASSERT_TRUE(screen->car);
    EXPECT_EQ(Utf8(screen->car->carInfo->GetName()), Utf8(fifth->GetName()));
    ASSERT_TRUE(ke::Object::Exists(screen->carRoot.Get()));
    // A priced body finish, bought.
    int32_t target = -1;
    for (int32_t i = 0; i < screen->shownBodyFinishes->Count() && target < 0; ++i)
    {
        Ref<game::BodyFinishOption> f(screen->shownBodyFinishes->At(i));
        // Leaves out free finishes, the one the car wears and the default. For those the price
        // would be 0 and the balance would show nothing.
        if (f->GetPrice() > 0 && !vantor::StringEquals(f->GetKey(), screen->car->bodyFinish->GetKey()) &&
            !vantor::StringEquals(f->GetKey(), screen->car->spec->stockBodyFinishes->At(0)->GetKey()))
            target = i;
    }
    ASSERT_GE(target, 0);
    screen->carousel->JumpTo(target);
    const int32_t price = screen->shownBodyFinishes->At(target)->GetPrice();
    // Five more than the price, so the 5 left afterwards proves that exactly the price was taken.
    PlayerAccount::SetSoftCurrency(price + 5);
    screen->OnBuyPressed();
    Window()->OnPrimaryButton();
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), 5);
    EXPECT_TRUE(game::PlayerProfile::HasFinish(screen->shownBodyFinishes->At(target)->GetKey()));
    EXPECT_EQ(PlayerAccount::GetSelectedCar(), nullptr) << "the stand-in car is stored nowhere";
    EXPECT_EQ(Ref<PlayerAccount::CarList>(PlayerAccount::GetOwnedItems())->Count(), 0);
}

TEST_F(ShopBareFinishTest, AFinishMaterialWithoutAColourShowsGreyWithOneErrorAndTheRestAreStillBuilt)
{
    OwnCars(1, 0);
    Ref<game::BodyFinishOption> bare(
        Ref<game::BodyFinishOption::List>(game::BodyFinishOption::GetAll())->At(kBareFinishIndex));
    // Starts before the screen is built, because the error is written while the swatches are being
    // made.
    ScopedLogCapture log;
    Ref<PaintShopScreen> screen(PaintShop());
    int lines = 0;
    for (const std::string& text : log.Texts())
        lines += text.find(t::kPaintShopNoColourLog) != std::string::npos ? 1 : 0;
    // Exactly one line: only one material lacks a colour, and its swatch is built once when the
    // shop starts.
    EXPECT_EQ(lines, 1) << log.All();
    const int index = IndexOfKey(screen.Get(), Utf8(bare->GetKey()));
    ASSERT_GE(index, 0);
    // The bare finish must have at least one swatch after it, which shows that the error did not
    // end the loop.
    EXPECT_GT(static_cast<int>(ShownKeys(screen.Get()).size()), index + 1) << "the later swatches are built";
    Ref<ke::Transform> child(Ref<ke::Transform>(screen->swatchContainer->get_transform())->GetChild(index));
    Ref<game::PaintColourSwatch> swatch(
        Ref<ke::GameObject>(child->GetGameObject())->GetComponent<game::PaintColourSwatch>());
    const ke::Color grey = Ref<uikit::UIWidget>(swatch->colourWidget)->GetColor();
    EXPECT_FLOAT_EQ(grey.r, 0.5f);
    EXPECT_FLOAT_EQ(grey.g, 0.5f);
    EXPECT_FLOAT_EQ(grey.b, 0.5f);
}

TEST_F(ShopBareSwatchTest, ASwatchPrefabWithoutItsSwatchGivesOneErrorLineAndNoSwatches)
{
    OwnCars(1, 0);
    ScopedLogCapture log;
    Ref<PaintShopScreen> screen(PaintShop());
    int lines = 0;
    for (const std::string& text : log.Texts())
        lines += text.find(t::kPaintShopSwatchMissingLog) != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
    // The list of shown finishes is empty too, not only the container, so list and carousel agree
    // on zero items.
    EXPECT_EQ(screen->shownBodyFinishes->Count(), 0);
    EXPECT_EQ(screen->carousel->itemCount, 0);
}

TEST_F(ShopTest, TabChangesLeaveNoMaterialCopiesBehind)
{
    OwnCars(1, 0);
    Ref<PaintShopScreen> screen(PaintShop());
    RunFrame();
    // Counts all live materials, whoever made them. That is why the two counts are compared with
    // each other and not with a fixed number.
    const auto materials = []
    {
        return vantor::ArrayGetLength(
            Ref<vantor::ManagedArray>(ke::Object::FindObjectsOfType(ke::TypeOf<ke::Material>())).Get());
    };
    const uint32_t before = materials();
    // (The body tab's preview puts shared materials on the model; the rim tab's paints the wheels through
    // their own copies, which this does not count.)
    for (int i = 0; i < 3; ++i)
        screen->SelectTab(screen->bodyTab.Get());
    // Gives objects whose destruction waits for the end of the frame the chance to go, so that
    // swatches of the earlier tab selections are not counted as left behind.
    RunFrame();
    EXPECT_EQ(materials(), before);
}

// The scripted touches of the orbit camera's tests (screen pixels, origin bottom left).
std::vector<HostTouchRecord>& ScriptedTouches()
{
    // The touch callbacks are lambdas without captures, so they reach the script through this
    // static list. It outlives a single test, and the drag helper empties it after each drag.
    static std::vector<HostTouchRecord> s_Touches;
    return s_Touches;
}

TEST_F(ShopTest, TheCameraOrbitsOnlyWithDragsThatBeginInItsArea)
{
    OwnCars(1, 0);
    ScreenHostFunctions screenSize;
    screenSize.width = [] { return 1000; };
    screenSize.height = [] { return 500; };
    SetScreenHostFunctions(&screenSize);
    static InputHostFunctions input;
    input.touchCount = [] { return static_cast<unsigned>(ScriptedTouches().size()); };
    input.touchByIndex = [](unsigned index, HostTouchRecord& out)
    {
        // An index past the script reports no touch, which covers the frames between drags when
        // the list is empty.
        if (index >= ScriptedTouches().size())
            return false;
        out = ScriptedTouches()[index];
        return true;
    };
    SetInputHostFunctions(&input);
    Ref<PaintShopScreen> screen(PaintShop());
    Ref<ke::GameObject> cameraObject(ke::GameObject::Find(S(t::kPaintShopCameraName)));
    Ref<game::TouchOrbitCamera> orbit(cameraObject->GetComponent<game::TouchOrbitCamera>());
    ASSERT_TRUE(orbit);
    EXPECT_FLOAT_EQ(orbit->pivot.y, -0.37f);
    const auto drag = [&](float x, float y)
    {
        // One touch per frame over four frames, each 40 px further right. A drag from x = 50 thus
        // passes 50, 90, 130 and 170: it crosses the border at 110 px but began outside, so it
        // must not orbit.
        for (int phase : {0, 1, 1, 3})
        {
            HostTouchRecord touch{};
            touch.position[0] = x;
            touch.position[1] = y;
            touch.phase = phase;
            ScriptedTouches() = {touch};
            RunFrame();
            x += 40.0f;
        }
        ScriptedTouches().clear();
    };
    struct Case
    {
        const char* where;
        float x, y;
        bool orbits;
    };
    // The area: right of the left 11 % (110 px) and above the lower 34 % (170 px).
    const Case cases[] = {{"inside", 500.0f, 300.0f, true},
                          {"in the left strip", 50.0f, 300.0f, false},
                          {"over the swatches", 500.0f, 100.0f, false},
                          {"inside again", 300.0f, 400.0f, true}};
    for (const Case& c : cases)
    {
        drag(c.x, c.y);
        EXPECT_EQ(orbit->orbitEnabled, c.orbits) << c.where;
    }
    // The host functions are global. They are taken out again so that later tests do not run on
    // the scripted touches and the 1000 by 500 screen.
    SetInputHostFunctions(nullptr);
    SetScreenHostFunctions(nullptr);
}

// ---- The kit shop

TEST_F(ShopTest, TheKitCardsTheirButtonsAndAPurchaseWithExactlyThePrice)
{
    OwnCars(1, 0);
    Ref<game::GarageCar> car(PlayerAccount::GetSelectedCar());
    std::vector<game::CarBodyKit*> offered = MarkedFreeKits();
    AddKitModels(offered);
    Ref<KitShopScreen> screen(KitShop());
    // One card for the stock kit plus one for each marked kit, so with 5 offered kits there are 6
    // cards and the offered ones start at card 1.
    ASSERT_EQ(screen->kits->Count(), 1 + static_cast<int32_t>(offered.size()));
    EXPECT_TRUE(vantor::StringEquals(screen->kits->At(0)->GetPrefabName(), car->bodyKit->GetPrefabName()))
        << "the stock kit first";
    EXPECT_EQ(screen->carousel->itemCount, screen->kits->Count());
    EXPECT_EQ(screen->carouselHolder->get_transform()->get_childCount(), screen->kits->Count());
    // The car's kit: neither button.
    EXPECT_EQ(screen->carousel->GetCurrentIndex(), 0);
    EXPECT_FALSE(Shown(screen->buyButton.Get()));
    EXPECT_FALSE(Shown(screen->fitButton.Get()));
    // An unowned kit past the stock one: buy (at its price, 0 included); the stock kit: fit.
    int32_t pricedCard = -1;
    // Looks for a kit that really costs something, since the "one too little" and "exactly enough"
    // checks below say nothing with a price of 0.
    for (int32_t i = 1; i < screen->kits->Count() && pricedCard < 0; ++i)
        if (screen->kits->At(i)->GetPrice() > 0)
            pricedCard = i;
    ASSERT_GT(pricedCard, 0);
    screen->carousel->JumpTo(1);
    EXPECT_TRUE(Shown(screen->buyButton.Get()));
    EXPECT_FALSE(Shown(screen->fitButton.Get()));
    screen->carousel->JumpTo(pricedCard);
    EXPECT_TRUE(Shown(screen->buyButton.Get()));
    EXPECT_FALSE(Shown(screen->fitButton.Get()));

    Ref<game::CarBodyKit> bought(screen->kits->At(pricedCard));
    const int32_t price = bought->GetPrice();
    // One unit short, so the popup must name 1 as the missing amount.
    PlayerAccount::SetSoftCurrency(price - 1);
    screen->OnBuy();
    EXPECT_EQ(menustest::ProbePopup().message.rfind(std::string(t::kMsgNotEnoughText) + " <1>", 0), 0u)
        << menustest::ProbePopup().message;
    game::PopupManager::GetInstance()->Hide();
    RunFrames(30);
    PlayerAccount::SetSoftCurrency(price);
    game::GameGlobals::SavingEnabled = true;
    screen->OnBuy();
    EXPECT_EQ(menustest::ProbePopup().title, t::kMsgPurchaseTitle);
    Window()->OnPrimaryButton();
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), 0);
    // The car must hold the very kit object from the card. Ownership is recorded separately, under
    // the prefab name, as the next line checks.
    EXPECT_EQ(car->bodyKit.Get(), bought.Get());
    EXPECT_TRUE(game::PlayerProfile::IsHubEntryMarked(bought->GetPrefabName()));
    // The card is still the current one, but its kit is now the car's own, so the purchase itself
    // has to refresh the buttons and hide both.
    EXPECT_FALSE(Shown(screen->buyButton.Get()));
    EXPECT_FALSE(Shown(screen->fitButton.Get()));
    RunFrames(30);
    // The stock kit is fitted back without buying.
    screen->carousel->JumpTo(0);
    EXPECT_TRUE(Shown(screen->fitButton.Get()));
    EXPECT_FALSE(Shown(screen->buyButton.Get()));
    // Fitting has its own popup title and also waits for the confirmation. The car changes only
    // with the button press after it.
    screen->OnFit();
    EXPECT_EQ(menustest::ProbePopup().title, t::kMsgItemConfirmTitle);
    Window()->OnPrimaryButton();
    EXPECT_EQ(car->bodyKit.Get(), screen->kits->At(0).Get());
    RunFrames(30);

    // A later visit: the bought kit is owned, so its card offers the fit.
    Ref<ke::GameObject>(screen->GetGameObject())->SetActive(false);
    // The second screen builds its list from scratch. It has to take the ownership from the
    // profile, because the first screen's state is not shared with it.
    Ref<KitShopScreen> again(KitShop());
    int32_t card = -1;
    for (int32_t i = 0; i < again->kits->Count(); ++i)
        if (again->kits->At(i).Get() == bought.Get())
            card = i;
    // Card 0 belongs to the stock kit, which the car wears again by now. The bought kit must
    // therefore be on a later card, where the fit button makes sense.
    ASSERT_GT(card, 0);
    again->carousel->JumpTo(card);
    EXPECT_TRUE(Shown(again->fitButton.Get()));
    EXPECT_FALSE(Shown(again->buyButton.Get()));
}

TEST_F(ShopTest, EveryCardChangeRefitsTheShownCarsWheels)
{
    OwnCars(1, 0);
    std::vector<game::CarBodyKit*> offered = MarkedFreeKits();
    AddKitModels(offered);
    Ref<KitShopScreen> screen(KitShop());
    ASSERT_GE(screen->kits->Count(), 3);
    Ref<ke::Transform> body(screen->carBody->get_transform());
    // The carousel starts on card 0, so both jumps are real changes. Card 2 needs the three cards
    // asserted above.
    for (int32_t card : {2, 1})
    {
        screen->carousel->JumpTo(card);
        for (const char* name : t::kDisplayWheelNames)
        {
            // The wheels are found by name below the car's body, so renaming them in the builder
            // without kDisplayWheelNames breaks this lookup.
            Ref<ke::Transform> wheel(body->Find(S(name)));
            ASSERT_TRUE(wheel) << name;
            Ref<game::CarAssembler> assembler(
                Ref<ke::GameObject>(wheel->GetGameObject())->GetComponent<game::CarAssembler>());
            Ref<game::CarVisual> visual(Ref<ke::GameObject>(assembler->rim)->GetComponent<game::CarVisual>());
            // All kits use the same rim model here, so the design noted on the visual is the only
            // thing that tells which card was fitted.
            EXPECT_EQ(visual->rimDesign.Get(), screen->kits->At(card).Get()) << name << " card " << card;
        }
    }
    // The previews: 256 apart, on the preview layer, each a ray-mode target of its card's id.
    Ref<ke::Transform> holder(screen->carouselHolder->get_transform());
    for (int32_t i = 0; i < holder->get_childCount(); ++i)
    {
        Ref<ke::Transform> preview(holder->GetChild(i));
        Ref<game::TouchTarget> target(
            Ref<ke::GameObject>(preview->GetGameObject())->GetComponent<game::TouchTarget>());
        ASSERT_TRUE(target);
        // The id is how a tapped target names its card, so it must equal the position among the
        // holder's children.
        EXPECT_EQ(target->id, i);
        EXPECT_TRUE(target->cameraRay);
        EXPECT_FLOAT_EQ(preview->get_localPosition().x, 256.0f * static_cast<float>(i));
        EXPECT_EQ(Ref<ke::GameObject>(preview->GetGameObject())->get_layer(),
                  static_cast<int32_t>(kPreviewLayerIndex));
    }
}

TEST_F(ShopTest, APreviewTappedWhileTheCarouselGlidesOrOnItsOwnCardDoesNothing)
{
    OwnCars(1, 0);
    AddKitModels(MarkedFreeKits());
    Ref<KitShopScreen> screen(KitShop());
    Ref<ke::Transform> holder(screen->carouselHolder->get_transform());
    const auto target = [&](int32_t i)
    {
        return Ref<ke::GameObject>(Ref<ke::Transform>(holder->GetChild(i))->GetGameObject())
            ->GetComponent<game::TouchTarget>();
    };
    // Card 0 is already current, so the tap must neither change the index nor start a glide.
    screen->OnPreviewTapped(target(0));
    EXPECT_EQ(screen->carousel->GetCurrentIndex(), 0);
    EXPECT_FALSE(screen->carousel->IsMoving());
    screen->OnPreviewTapped(target(2));
    EXPECT_EQ(screen->carousel->GetCurrentIndex(), 2);
    // The carousel has to run a frame before it reports that it is moving. The test after it taps
    // card 3, so it needs at least four cards.
    RunFrame();
    ASSERT_TRUE(screen->carousel->IsMoving());
    screen->OnPreviewTapped(target(3));
    EXPECT_EQ(screen->carousel->GetCurrentIndex(), 2) << "ignored while gliding";
}

TEST_F(ShopTest, AKitWithoutModelHasNoCardAndTheIdsStayConsecutive)
{
    OwnCars(1, 0);
    std::vector<game::CarBodyKit*> offered = MarkedFreeKits();
    // With three kits the one taken out at index 1 has a neighbour on either side, so a gap in the
    // ids would be noticed.
    ASSERT_GE(offered.size(), 3u);
    game::CarBodyKit* missing = offered[1];
    // Taking the kit out before AddKitModels is what leaves its path without a model. The
    // catalogue still offers it, so the screen does try to load it.
    offered.erase(offered.begin() + 1);
    AddKitModels(offered);
    ScopedLogCapture log;
    Ref<KitShopScreen> screen(KitShop());
    int lines = 0;
    for (const std::string& text : log.Texts())
        lines += text.find(t::kKitShopModelMissingLog) != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1) << log.All();
    EXPECT_EQ(screen->kits->Count(), 1 + static_cast<int32_t>(offered.size()));
    for (int32_t i = 0; i < screen->kits->Count(); ++i)
        EXPECT_NE(screen->kits->At(i).Get(), missing);
    Ref<ke::Transform> holder(screen->carouselHolder->get_transform());
    // Ids have to count cards, not kits: with A, B and C offered and B without a model, the stock
    // kit is 0, A is 1 and C is 2.
    for (int32_t i = 0; i < holder->get_childCount(); ++i)
        EXPECT_EQ(Ref<ke::GameObject>(Ref<ke::Transform>(holder->GetChild(i))->GetGameObject())
                      ->GetComponent<game::TouchTarget>()
                      ->id,
                  i);
}

TEST_F(ShopTest, WithNoKitToShowBothButtonsStayHiddenAndNothingBreaks)
{
    OwnCars(1, 0);
    AddKitModels(MarkedFreeKits());
    Ref<KitShopScreen> screen(KitShop());
    // A car offered no kit at all (no roster entry and no marked kit that passes): the cards are built
    // again from an empty list.
    Ref<ke::Transform> holder(screen->carouselHolder->get_transform());
    // Runs backwards because each removal shifts the later children down. The immediate form takes
    // them out of the holder at once, so BuildPreviewCards below starts from an empty one.
    for (int32_t i = holder->get_childCount() - 1; i >= 0; --i)
        ke::Object::DestroyImmediate(Ref<ke::Transform>(holder->GetChild(i))->GetGameObject());
    screen->kits = KitShopScreen::KitList::New();
    screen->BuildPreviewCards();
    screen->RefreshButtons();
    EXPECT_EQ(screen->carousel->itemCount, 0);
    EXPECT_EQ(screen->carouselHolder->get_transform()->get_childCount(), 0);
    EXPECT_FALSE(Shown(screen->buyButton.Get()));
    EXPECT_FALSE(Shown(screen->fitButton.Get()));
    // These three handlers work on the current card. With an empty list there is none, and they
    // must return without reading the list or opening a popup.
    screen->OnCardChanged();
    screen->OnBuy();
    screen->OnFit();
    EXPECT_EQ(game::PopupManager::GetInstance()->LiveWindow(), nullptr);
    EXPECT_FALSE(Shown(screen->buyButton.Get()));
    EXPECT_FALSE(Shown(screen->fitButton.Get()));
}

// ---- The touch target

constexpr int kTargetMouseButton0 = 323;
constexpr int kErrorLevel = 0; // what the log hands its listeners for an error
// Width and height match the window rectangle in the fixture's SetUp. Their halves, 512 and 256,
// are the default mouse position, so the three places belong together.
int TargetScreenWidth()
{
    return 1024;
}
int TargetScreenHeight()
{
    return 512;
}

// Puts one box with a collider and a touch target in front of a UI camera and drives it in two
// ways: by mouse input over two frames, which the camera ray picks up, and by mouse messages sent
// straight to the box. The calls of its two lists are read back from the log.
class TouchTargetTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        ScreenHostFunctions screen;
        screen.width = &TargetScreenWidth;
        screen.height = &TargetScreenHeight;
        SetScreenHostFunctions(&screen);
        // The window rectangle is global state, so it is kept here and put back in TearDown.
        savedWindow = GetRenderManager()->GetWindowRect();
        GetRenderManager()->SetWindowRect(Rectf{0.0f, 0.0f, 1024.0f, 512.0f});
        // One frame with the button up, so that the first press in a test is seen as a change and
        // not as a button already held.
        Mouse(false);
        RunFrame();
        // The UI kit's camera at z -10 looking along +z at a unit box on the origin.
        ::GameObject& cameraObject = MakeObject("Target camera");
        cameraObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        AddComponent(cameraObject, ClassID::Camera, nullptr, nullptr);
        AddBehaviour<uikit::UICamera>(cameraObject);
        boxObject = &MakeObject("Box");
        boxWrapper = static_cast<ke::GameObject*>(ScriptingWrapperForObject(boxObject));
        boxWrapper->AddComponent<ke::BoxCollider>();
        target = AddBehaviour<game::TouchTarget>(*boxObject);
        // Both lists log the target they are given ("Box (TouchTarget)"): a press as a log line, a release
        // as an error line.
        target->onPress->Add(game::TouchTargetCallback::New(
            nullptr, vantor::FindMethod(vantor::ClassOf<ke::Debug>(), "Log", 1)));
        // The callbacks are static methods with one argument, so they need no target object.
        // Adding LogError here and Log above gives the two lists different log levels, by which
        // Calls tells them apart.
        target->onRelease->Add(game::TouchTargetCallback::New(
            nullptr, vantor::FindMethod(vantor::ClassOf<ke::Debug>(), "LogError", 1)));
    }
    void TearDown() override
    {
        // Lets go of the button before the base is torn down, in case a test ended with it held.
        Mouse(false);
        GetRenderManager()->SetWindowRect(savedWindow);
        SetScreenHostFunctions(nullptr);
        MenuWidgetTest::TearDown();
    }
    // The default position is the middle of the screen, where the camera on the z axis sees the
    // box at the origin. A tap without coordinates therefore hits the collider.
    void Mouse(bool held, float x = 512.0f, float y = 256.0f)
    {
        Input().SetMousePosition(x, y);
        Input().SetKeyState(kTargetMouseButton0, held);
    }
    // The press and release lines of the target in the log.
    static std::pair<int, int> Calls(const ScopedLogCapture& log)
    {
        // Returns presses first and releases second. Lines without the object's name are skipped,
        // so other output during the capture does not count.
        std::pair<int, int> calls{0, 0};
        for (const ScopedLogCapture::Entry& entry : log.Entries())
            if (entry.text.find("Box") != std::string::npos)
                (entry.level == kErrorLevel ? calls.second : calls.first) += 1;
        return calls;
    }
    // Press and release each get a frame of their own. If both happened before a single frame, the
    // button would never be seen as held.
    void Tap(float x = 512.0f, float y = 256.0f)
    {
        Mouse(true, x, y);
        RunFrame();
        Mouse(false, x, y);
        RunFrame();
    }

    ::GameObject* boxObject = nullptr;
    ke::GameObject* boxWrapper = nullptr;
    game::TouchTarget* target = nullptr;
    Rectf savedWindow;
};

TEST_F(TouchTargetTest, InRayModeATapOnItsColliderPressesAndReleasesAndTheMouseMessagesAreIgnored)
{
    EXPECT_TRUE(target->targetEnabled) << "enabled by default";
    // In this mode only the camera's ray may run the lists. If the mouse messages did so as well,
    // one touch could count twice.
    target->cameraRay = true;
    {
        ScopedLogCapture log;
        Tap();
        EXPECT_EQ(Calls(log), (std::pair<int, int>{1, 1}));
    }
    {
        ScopedLogCapture log;
        Tap(20.0f, 20.0f); // beside the box
        // The messages go to the box directly, wherever the mouse is, and the option keeps a
        // message without a receiver from being an error.
        boxWrapper->SendMessage(S("OnMouseDown"), ke::SendMessageOptions::DontRequireReceiver);
        boxWrapper->SendMessage(S("OnMouseUp"), ke::SendMessageOptions::DontRequireReceiver);
        EXPECT_EQ(Calls(log), (std::pair<int, int>{0, 0}));
    }
    {
        ScopedLogCapture log;
        // Ray mode stays on and the tap hits the box, so only the enabled flag can be what stops
        // the calls.
        target->targetEnabled = false;
        Tap();
        EXPECT_EQ(Calls(log), (std::pair<int, int>{0, 0}));
    }
}

TEST_F(TouchTargetTest, WithoutRayModeTheMouseMessagesRunTheListsUnlessDisabled)
{
    // The messages arrive within the SendMessage call, so this test runs no frames and needs no
    // mouse position.
    target->cameraRay = false;
    {
        ScopedLogCapture log;
        boxWrapper->SendMessage(S("OnMouseDown"), ke::SendMessageOptions::DontRequireReceiver);
        boxWrapper->SendMessage(S("OnMouseUp"), ke::SendMessageOptions::DontRequireReceiver);
        EXPECT_EQ(Calls(log), (std::pair<int, int>{1, 1}));
    }
    {
        ScopedLogCapture log;
        // Disabling has to work for the message path too, independently of the check in ray mode.
        target->targetEnabled = false;
        boxWrapper->SendMessage(S("OnMouseDown"), ke::SendMessageOptions::DontRequireReceiver);
        boxWrapper->SendMessage(S("OnMouseUp"), ke::SendMessageOptions::DontRequireReceiver);
        EXPECT_EQ(Calls(log), (std::pair<int, int>{0, 0}));
    }
}
} // namespace
} // namespace shopscreenstest
