/*
 * Puts together what a main screen needs before a test can run it, and clears the shared state
 * again afterwards. SetUp starts from a fresh profile and empty singletons, registers texts,
 * sounds, popups and prefabs, and ends with the showroom's materials and textures on a recording
 * device. Tests then fill the account with OwnCars, build a screen with MakeScreen and run frames.
 * The account and the singletons are static, so one test's values would reach the next without
 * these resets.
 */
#include "Game/Menus/Tests/MainScreenRig.h"

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/OwnedCarsPopup.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Prefabs/OwnedCarsPrefabs.h"
#include "Game/Menus/Tests/Support/EchoLocalisation.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Game/Menus/Tests/Support/SoundProbe.h"
#include "Game/Menus/Widgets/RatingBridge.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace mainscreentest
{
namespace ke = kavraengine;
namespace t = game::texts;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

namespace
{
// Used both to make the shader and to find it in Paint, so it must stay equal to the name written
// inside the shader source below.
constexpr const char* kPaintShader = "MainScreenTest/Paint";

::Object& Native(ke::Object* object)
{
    // Goes from the scripting object to the engine's own by instance ID. The result is
    // dereferenced without a check, so the object must still have a live engine side.
    return *::Object::LookupInstanceID(Ref<ke::Object>(object)->GetInstanceID());
}

ke::Material* Paint()
{
    Ref<ke::Material> material = vantor::New<ke::Material>();
    material->Construct(ke::Shader::Find(S(kPaintShader)));
    return material.Get();
}
} // namespace

void MainScreenRig::SetUp()
{
    MenuWidgetTest::SetUp();
    FreshProfile();
    // Singletons left from an earlier test would point at that test's objects, so they are emptied
    // before anything below can reach for them.
    game::MainScreen::instance = nullptr;
    game::OwnedCarsPopup::instance = nullptr;
    game::PopupManager::s_Instance = nullptr;
    game::ScreenFader::s_Instance = nullptr;
    game::RatingBridge::instance = nullptr;
    game::ProfileSync::UploadNeeded = false;
    game::SceneNavigator::EnsureInitialized();
    game::GameGlobals::SceneHistory = vantor::List<Ref<vantor::ManagedString>>::New();

    // The echo table gives a key back as its text, which lets tests compare a popup's title or
    // message with the key constant.
    std::vector<menustest::EchoKey> keys = menustest::CaptionEchoKeys();
    for (const char* key : {t::kMainScreenTitleKey, t::kMsgSellCarTitle, t::kMsgWelcomePageKeys[0],
                            t::kMsgWelcomePageKeys[2]})
        keys.push_back({key, 0});
    keys.push_back({t::kMsgSellCarText, 2});
    keys.push_back({t::kMsgWelcomePageKeys[1], 2});
    AddTextResource(t::kLocalisationAsset, menustest::EchoTable(keys).c_str());
    uiRoot = &MakeObject(t::kUiRootName);
    menustest::PopupRigHooks hooks{[](const char* name) -> ::GameObject& { return MakeObject(name); },
                                   [](::GameObject& o, vantor::Class* k) { return AddBehaviourOfClass(o, k); }};
    {
        // The sound manager with its interface sources and music players (live in the scene).
        ::GameObject* sounds = menustest::BuildSoundManagerPrefab(hooks);
        Ref<game::SoundManager> sound(
            static_cast<ke::GameObject*>(ScriptingWrapperForObject(sounds))->GetComponent<game::SoundManager>());
        // Holds the addresses of the fields, so that the loop can assign a player through each of
        // them. MusicPlayer2 is not in the list.
        Ref<game::MusicLoopPlayer>* players[] = {&sound->MusicPlayer1, &sound->MusicPlayer3, &sound->MusicPlayer4,
                                                 &sound->MusicPlayer5, &sound->MusicPlayer6};
        for (Ref<game::MusicLoopPlayer>* player : players)
            *player = AddBehaviour<game::MusicLoopPlayer>(MakeObject("Music"));
        // Published after the players are assigned, so code that reaches the manager through its
        // instance finds them set.
        game::SoundManager::SetInstance(sound.Get());
    }
    AddResource(t::kStandardPopupPrefab, *menustest::BuildStandardPopupPrefab(hooks).root);
    AddResource(t::kPagePopupPrefab, *menustest::BuildPagePopupPrefab(hooks).root);
    AddResource(t::kScreenFaderOverlayPrefab, *MakeFader("Overlay", true, false).object);
    {
        // Prefabs sit outside the scene's life: inactive, so that nothing of theirs starts.
        Ref<ke::GameObject> popup(game::OwnedCarsPrefabs::BuildPopup());
        popup->SetActive(false);
        AddResource(t::kOwnedCarsPopupPrefab, Native(popup.Get()));
        Ref<ke::GameObject> row(Ref<game::OwnedCarRow>(game::OwnedCarsPrefabs::BuildRow())->GetGameObject());
        row->SetActive(false);
        AddResource(t::kOwnedCarsRowPrefab, Native(row.Get()));
    }

    // The showroom.
    gametest::RegisterRaceLayers();
    // The device must be in place before the next call makes its shaders.
    rendered.Begin();
    AddShowroomResources([this](const char* path, ::Object& object) { AddResource(path, object); }, carPrefabs);
}

// Reads the paths from a starter car instead of spelling them out, so the resources follow the
// catalogue's kit, model and finishes. The order matters in two places: the paint shader comes
// before the materials, because Paint finds it by name, and carPrefabs is filled before the loop
// that makes its members inactive and skips null ones.
void MainScreenRig::AddShowroomResources(const AddResourceFn& add, gametest::CarBuildPrefabs& carPrefabs)
{
    gametest::RenderedObjects::MakeShader(
        t::kRimBlurShader,
        "Shader \"Kavra/RimBlur\" { Properties { _MainTex (\"Main\", 2D) = \"white\" {} _BlurTex "
        "(\"Blur\", 2D) = \"white\" {} _Cube (\"Reflection\", Cube) = \"\" {} _Shininess (\"Shininess\", "
        "Float) = 0.5 _ReflectAmount (\"Reflect\", Float) = 0.5 _BlurAmount (\"Blur amount\", Float) = 0 }"
        " SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
        " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }");
    gametest::RenderedObjects::MakeShader(
        kPaintShader, "Shader \"MainScreenTest/Paint\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 1) "
                      "_EnvMap (\"Env\", 2D) = \"white\" {} }"
                      " SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
                      " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }");
    Ref<game::GarageCar> starter(NewCar(0));
    Ref<game::CarBodyKit> kit(starter->bodyKit);
    const std::string kitPath = Utf8(kit->bodyPrefabPath.Get());
    // Each part is registered under its own path, and the rim a second time under the kit's path.
    // The comparison is by text, so a kit path that is itself Rims/TestRim is not added twice.
    gametest::RigCar::AddWheelPartResources(
        [&](const char* path, ::Object& object)
        {
            add(path, object);
            // The test rim also stands for the starter car's own kit.
            if (std::string(path) == "Rims/TestRim" && kitPath != path)
                add(kitPath.c_str(), object);
        });
    carPrefabs.Add(add, Utf8(Ref<game::CarInfo>(starter->carInfo)->GetModelPath()).c_str());
    // The frames of these tests must not run the race car's prefabs.
    for (::GameObject* prefab : {carPrefabs.model, carPrefabs.rig, carPrefabs.fitting, carPrefabs.companion, carPrefabs.extras,
                                 carPrefabs.overlay, carPrefabs.attachment})
        if (prefab != nullptr)
            prefab->SetActive(false);
    // Makes a new material for each path, so one path's colour does not show on another.
    auto addPaint = [&](const std::string& path, ke::Color colour)
    {
        Ref<ke::Material> material(Paint());
        material->SetColor(S("_Color"), colour);
        add(path.c_str(), Native(material.Get()));
    };
    // The key of the car's finish completes the path, so another starter finish would still get
    // its material under the right name.
    addPaint(std::string(t::kBodyFinishPrefix) + Utf8(starter->bodyFinish->GetKey()), ke::Color{0.9f, 0.1f, 0.1f, 1.0f});
    addPaint(std::string(t::kRimFinishPrefix) + Utf8(starter->rimFinish->GetKey()), ke::Color{0.2f, 0.4f, 0.6f, 1.0f});
    for (const char* path : t::kDetailMaterialNames)
        addPaint(path, ke::Color::White());
    for (const char* path : t::kSharedSceneMaterialNames)
        addPaint(path, ke::Color::White());
    const std::string environment = std::string(t::kEnvironmentTexturePrefix) +
                                    Utf8(game::EnvironmentIdText(game::EnvironmentId::Showroom));
    for (const std::string& path : {environment, environment + t::kEnvironmentVariantSuffix})
    {
        Ref<ke::Texture2D> texture = vantor::New<ke::Texture2D>();
        texture->Construct(4, 4);
        add(path.c_str(), Native(texture.Get()));
    }
}

// Also clears what tests switch on for themselves, such as SavingEnabled and RatingOfferShown,
// since these statics outlive the fixture.
void MainScreenRig::TearDown()
{
    game::MainScreen::instance = nullptr;
    game::OwnedCarsPopup::instance = nullptr;
    game::PopupManager::s_Instance = nullptr;
    game::ScreenFader::s_Instance = nullptr;
    game::RatingBridge::instance = nullptr;
    game::RatingBridge::onReviewNow = nullptr;
    game::RatingBridge::onReviewLater = nullptr;
    game::RatingBridge::onNeverRemind = nullptr;
    game::ProfileSync::UploadNeeded = false;
    game::GameGlobals::RatingOfferShown = false;
    game::GameGlobals::SavingEnabled = false;
    game::EnvironmentMapState::defaultTexture = nullptr;
    game::EnvironmentMapState::currentTexture = nullptr;
    game::SoundManager::Instance = nullptr;
    game::PlayerAccount::Reset();
    // The recording device outlasts the base fixture's teardown, in the reverse of the order in
    // SetUp.
    MenuWidgetTest::TearDown();
    rendered.End();
}

// The tag goes into spareNumber, which ShownTag reads. A price equal to the catalogue's leaves the
// shared record in place; another price gives the car a record of its own.
game::GarageCar* MainScreenRig::NewCar(int32_t tag, int32_t softPrice)
{
    Ref<game::GarageCar> car(game::ContentDatabase::CreateGarageCarForModel(game::CarInfo::CreateCar14()));
    car->spareNumber = tag;
    if (softPrice != car->GetSoftPrice())
    {
        // A copy of the catalogue record: the shared one keeps its price.
        Ref<game::CarInfo> info(vantor::Cast<game::CarInfo>(vantor::ObjectClone(car->carInfo.Get())));
        info->softPrice = softPrice;
        car->carInfo = info;
    }
    return car.Get();
}

// Appends to the account without emptying it, so a test that calls it twice resets the account in
// between. The slot is stored as given, while the selected car falls back to the first when the
// slot is out of range: on an empty account, OwnCars(2, 5) stores slot 5 and selects car 0. With n
// at 0 no car is selected.
void MainScreenRig::OwnCars(int n, int selected)
{
    for (int i = 0; i < n; ++i)
        game::PlayerAccount::AddOwnedItem(NewCar(i));
    game::PlayerAccount::SelectedSlot = selected;
    if (n > 0)
        game::PlayerAccount::SetSelectedCar(
            game::PlayerAccount::GetOwnedItems()->At(selected >= 0 && selected < n ? selected : 0).Get());
}

// Fills the screen's parts before a frame runs, because Awake and Start come with the next one.
// The three menus are not set here, so a test that needs them assigns them before its first frame.
game::MainScreen* MainScreenRig::MakeScreen()
{
    ::GameObject& host = MakeObject("MainScreen");
    game::MainScreen* screen = AddBehaviour<game::MainScreen>(host);
    screen->previousArrow = AddBehaviour<uikit::UISprite>(Child(host, "Previous"));
    screen->nextArrow = AddBehaviour<uikit::UISprite>(Child(host, "Next"));
    screen->performanceLabel = AddBehaviour<uikit::UILabel>(Child(host, "Performance"));
    ::GameObject& badgeObject = Child(host, "ClassBadge");
    Ref<game::ClassBadge> badge(AddBehaviour<game::ClassBadge>(badgeObject));
    badge->swatch = AddBehaviour<uikit::UISprite>(badgeObject);
    badge->label = AddBehaviour<uikit::UILabel>(Child(badgeObject, "Name"));
    screen->classBadge = badge;
    screen->cameraMover = AddBehaviour<game::CameraMover>(MakeObject("ShowroomCamera"));
    return screen;
}

int MainScreenRig::ShownTag(game::MainScreen* screen)
{
    Ref<game::GarageCar> car(screen->currentCar);
    // Tags from OwnCars start at 0, so -1 cannot be mistaken for one of its cars.
    return car ? car->spareNumber : -1;
}

bool MainScreenRig::Active(ke::Component* part)
{
    return Ref<ke::GameObject>(Ref<ke::Component>(part)->GetGameObject())->get_activeSelf();
}
} // namespace mainscreentest
