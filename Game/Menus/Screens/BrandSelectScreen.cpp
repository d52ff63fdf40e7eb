#include "Game/Menus/Screens/BrandSelectScreen.h"

#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/CarSpec.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/CoreLibrary/Regex.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

int32_t DealerSelection::selectedBrand = 0;

ManagedString* BrandSelectScreen::LogoSpriteName(ManagedString* brandName)
{
    Ref<ManagedString> name(brandName ? brandName : vantor::StringNew(""));
    Ref<vantor::Regex> pattern(vantor::Regex::New(vantor::StringNew(texts::kBrandLogoPattern)));
    Ref<ManagedString> kept(pattern->Replace(name.Get(), vantor::StringNew("")));
    return vantor::StringNew((std::string(texts::kBrandLogoPrefix) + screenparts::Utf8(kept.Get())).c_str());
}

void BrandSelectScreen::Awake()
{
    navigator = SceneNavigator::New();
    header = MenuHeader::New();
}

void BrandSelectScreen::Start()
{
    Ref<uikit::UIGrid> grid(ke::Object::Exists(brandGrid.Get()) ? brandGrid.Get() : nullptr);
    const int32_t aspect = GameGlobals::GetAspectClass();
    for (const EnumValueName& brand : CarBrandValues())
    {
        if (brand.value == static_cast<int32_t>(CarBrand::Unbranded))
            continue;
        Ref<ke::GameObject> prefab(screenparts::LoadPrefab(texts::kBrandButtonPrefab));
        Ref<ke::GameObject> button(prefab ? screenparts::InstantiatePrefab(prefab.Get()) : nullptr);
        if (!button)
        {
            ke::Debug::LogError(vantor::StringNew("Brand selection: the brand button prefab is missing; no buttons"));
            break;
        }
        Ref<ManagedString> name(vantor::StringNew(brand.name));
        Ref<ke::Transform> transform(button->get_transform());
        if (transform->get_childCount() > 0)
        {
            Ref<uikit::UISprite> logo(Ref<ke::Transform>(transform->GetChild(0))->GetComponent<uikit::UISprite>());
            if (ke::Object::Exists(logo.Get()))
            {
                logo->SetSpriteName(LogoSpriteName(name.Get()));
                logo->SetKeepAspectRatio(uikit::AspectRatioSource::Free);
                logo->MakePixelPerfect();
            }
        }
        button->set_name(name.Get());
        if (grid)
            grid->AddChild(transform.Get());
        transform->set_localScale(Vector3::One());
        Ref<uikit::UIButton> kitButton(button->GetComponentInSelfOrChildren<uikit::UIButton>());
        if (ke::Object::Exists(kitButton.Get()))
        {
            Ref<uikit::EventDelegate> click(
                uikit::EventDelegate::EventDelegateFromMethod(this, vantor::StringNew(texts::kBrandClickedMethod)));
            Ref<vantor::ArrayOf<Ref<uikit::EventDelegate::Parameter>>> parameters(click->GetParameters(1));
            (*parameters)[0] = uikit::EventDelegate::Parameter::New(button.Get());
            Ref<uikit::EventDelegate::List> clicks(uikit::EventDelegate::List::New());
            clicks->Add(click.Get());
            kitButton->onClick = clicks.Get();
        }
        if (grid && aspect == 2)
            Ref<ke::Transform>(grid->GetTransform())->set_localScale(Vector3{kScaleAspect2, kScaleAspect2, 1.0f});
        else if (grid && aspect == 1)
            Ref<ke::Transform>(grid->GetTransform())->set_localScale(Vector3{kScaleAspect1, kScaleAspect1, 1.0f});
    }

    Ref<MenuHeader> bars(header ? header.Get() : MenuHeader::New());
    header = bars.Get();
    bars->SetTitle(vantor::StringNew(texts::kSideButtonDefaultSprites[1]),
                   screenparts::UpperCase(Localisation::Get(texts::kBrandSelectTitleKey)));
    Ref<SideMenuBar::NameArray> sprites(SideMenuBar::NameArray::New(1));
    (*sprites)[0] = vantor::StringNew(texts::kMenuBackSprite);
    bars->SetSideButtonSprites(sprites.Get());
    Ref<SideMenuBar::ActionList> actions(SideMenuBar::ActionList::New());
    actions->Add(GameObjectCallback::New(this, vantor::FindMethod(klass, "GoToMainScreen", 1)));
    bars->SetSideButtonActions(actions.Get());
    bars->SetBarsVisible(false);
    bars->ShowSideMenu();
    Ref<SoundManager>(SoundManager::GetInstance())->ChangeMusic(3, 0.6f);
}

void BrandSelectScreen::OnBrandClicked(ke::GameObject* buttonArg)
{
    Ref<ke::GameObject> button(buttonArg);
    CarBrand brand = CarBrand::Unbranded;
    if (!ke::Object::Exists(button.Get()) || !TryParseCarBrand(button->get_name(), brand))
    {
        ke::Debug::LogError(vantor::StringNew(texts::kBrandUnknownLog));
        return;
    }
    DealerSelection::selectedBrand = static_cast<int32_t>(brand);
    if (navigator)
        navigator->GoToScene(SceneId::QuickRace); // 12, the car dealer
}

namespace
{
void BrandSelectScreen_ctor(BrandSelectScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<BrandSelectScreen>(self).Get());
}
void BrandSelectScreen_Awake(BrandSelectScreen* self, const Method*)
{
    Ref<BrandSelectScreen>(self)->Awake();
}
void BrandSelectScreen_Start(BrandSelectScreen* self, const Method*)
{
    Ref<BrandSelectScreen>(self)->Start();
}
void BrandSelectScreen_OnBrandClicked(BrandSelectScreen* self, ke::GameObject* button, const Method*)
{
    Ref<BrandSelectScreen>(self)->OnBrandClicked(button);
}
// The side button's action: the main screen through this screen's navigator.
void BrandSelectScreen_GoToMainScreen(BrandSelectScreen* self, ke::GameObject*, const Method*)
{
    Ref<BrandSelectScreen> screen(self);
    if (screen->navigator)
        screen->navigator->GoToScene(SceneId::MainMenu);
}
} // namespace

VANTOR_CLASS_BEGIN(DealerSelection, "", "DealerSelection", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(selectedBrand, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BrandSelectScreen, "", "BrandSelectScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(brandGrid, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPrivate)
VANTOR_FIELD(header, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &BrandSelectScreen_ctor)
VANTOR_METHOD("Awake", &BrandSelectScreen_Awake)
VANTOR_METHOD("Start", &BrandSelectScreen_Start)
VANTOR_METHOD("OnBrandClicked", &BrandSelectScreen_OnBrandClicked)
VANTOR_METHOD("GoToMainScreen", &BrandSelectScreen_GoToMainScreen)
VANTOR_CLASS_END()
} // namespace game
