// The brand selection scene from its scene builder: one button per brand in ascending value order without
// the no-brand value, each bound by method name with its own object; the logo pattern dropping text from
// the sprite name only; the grid's scale per aspect class; the header without its bars, music track 3; a click storing
// the brand and leaving for the dealer, and a button whose name is no brand.

#include <string>
#include <vector>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/CarSpec.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Prefabs/CareerDealerPrefabs.h"
#include "Game/Menus/Scenes/CareerDealerScenes.h"
#include "Game/Menus/Screens/BrandSelectScreen.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Platform/UiKit/UiEvents.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"

namespace brandselecttest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::BrandSelectScreen;
using game::DealerSelection;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

// The host lambdas in SetUp capture nothing and read these two on each call, so a test changes the
// screen size just by assigning them.
int s_BrandScreenWidth = 1136;
int s_BrandScreenHeight = 640;

// The tests share static state: the selected brand, the fader and sound manager instances, the
// screen host functions and the two sizes above. SetUp puts it in a known condition and TearDown
// resets it, so that no test depends on the one before it.
class BrandSelectTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        ScreenHostFunctions screen;
        screen.width = [] { return s_BrandScreenWidth; };
        screen.height = [] { return s_BrandScreenHeight; };
        SetScreenHostFunctions(&screen);
        Ref<ke::GameObject> button(game::CareerDealerPrefabs::BuildBrandButton());
        // Both prefabs are registered under their resource names here, before a test builds the
        // scene that uses them.
        AddResource(t::kBrandButtonPrefab, *static_cast<::GameObject*>(button->cachedPtr));
        DealerSelection::selectedBrand = 0;
        game::ScreenFader::s_Instance = nullptr;
        AddResource(t::kScreenFaderOverlayPrefab, *MakeFader("Overlay", true, false).object);
        sounds = AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
        sounds->MusicPlayer3 = AddBehaviour<game::MusicLoopPlayer>(MakeObject("Music3"));
    }
    void TearDown() override
    {
        game::ScreenFader::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        SetScreenHostFunctions(nullptr);
        s_BrandScreenWidth = 1136;
        s_BrandScreenHeight = 640;
        DealerSelection::selectedBrand = 0;
        MenuWidgetTest::TearDown();
    }
    // The size is assigned before the scene is built and before its first frame, because the
    // grid's scale is settled in that frame. A test that has to change the scene before Start
    // cannot use this helper.
    BrandSelectScreen* Build(int width, int height)
    {
        s_BrandScreenWidth = width;
        s_BrandScreenHeight = height;
        Ref<ke::GameObject> root(Ref<ke::Transform>(TransformOf(MakeObject(t::kUiRootName)))->GetGameObject());
        BrandSelectScreen* screen = game::CareerDealerScenes::BuildBrandSelectScene(root.Get());
        RunFrame(); // Start
        return screen;
    }
    // Takes the order from the grid's own child list, so index i is the i-th button as the grid
    // lays them out.
    static std::vector<Ref<ke::Transform>> Buttons(BrandSelectScreen* screen)
    {
        std::vector<Ref<ke::Transform>> buttons;
        Ref<vantor::List<Ref<ke::Transform>>> children(screen->brandGrid->GetChildList());
        for (int32_t i = 0; i < children->Count(); ++i)
            buttons.push_back(children->At(i));
        return buttons;
    }
    game::SoundManager* sounds = nullptr;
};

TEST_F(BrandSelectTest, OneButtonPerBrandInValueOrderWithoutTheNoBrandValue)
{
    BrandSelectScreen* screen = Build(1136, 640);
    const std::vector<Ref<ke::Transform>> buttons = Buttons(screen);
    std::vector<std::string> expected;
    // The expected names come from the enum table with 999, the no-brand value, skipped. The
    // literal list further down then pins names and order, so a changed table fails here too.
    for (const game::EnumValueName& brand : game::CarBrandValues())
        if (brand.value != 999)
            expected.push_back(brand.name);
    // Stops the test on a mismatch, because the loop below indexes the expected names by button.
    ASSERT_EQ(buttons.size(), expected.size());
    EXPECT_EQ(expected, (std::vector<std::string>{"Kazeno", "Rendo", "Solvik", "Marlen"}));
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        Ref<ke::GameObject> object(buttons[i]->GetGameObject());
        EXPECT_EQ(Utf8(object->get_name()), expected[i]);
        Ref<uikit::UISprite> logo(Ref<ke::Transform>(buttons[i]->GetChild(0))->GetComponent<uikit::UISprite>());
        EXPECT_EQ(Utf8(logo->GetSpriteName()), std::string(t::kBrandLogoPrefix) + expected[i]);
        const ke::Vector3 scale = buttons[i]->get_localScale();
        EXPECT_FLOAT_EQ(scale.x, 1.0f);
        Ref<uikit::UIButton> kit(object->GetComponent<uikit::UIButton>());
        // Exactly one handler may be bound, and the lines below read entry 0.
        ASSERT_EQ(kit->onClick->Count(), 1);
        Ref<uikit::EventDelegate> click(kit->onClick->At(0));
        EXPECT_EQ(click->mTarget.Get(), screen);
        EXPECT_EQ(Utf8(click->mMethodName.Get()), "OnBrandClicked");
        // All buttons share one method on the screen, so the first parameter has to be the
        // button's own object: its name is what tells the brands apart.
        EXPECT_EQ(Ref<uikit::EventDelegate::Parameter>((*click->GetParameters(1))[0])->Get(), object.Get());
    }
}

TEST_F(BrandSelectTest, TheLogoPatternDropsTextFromTheSpriteNameOnly)
{
    // Spaces, dots, hyphens and underscores go, while letters and digits stay. "R.S_X" becomes
    // "RSX", yet the underscore of the prefix survives because only the name is filtered. An empty
    // name leaves the bare prefix.
    const std::pair<const char*, const char*> cases[] = {{"Kazeno", "logo_Kazeno"},
                                                         {"Alfa Romeo", "logo_AlfaRomeo"},
                                                         {"Marlen-2", "logo_Marlen2"},
                                                         {"R.S_X", "logo_RSX"},
                                                         {"", "logo_"}};
    for (const auto& [name, sprite] : cases)
        EXPECT_EQ(Utf8(BrandSelectScreen::LogoSpriteName(S(name))), sprite) << name;
    // A button named with such a text still stores exactly its brand when it names one.
    game::CarBrand brand = game::CarBrand::Unbranded;
    // Parsing takes the exact name only: another case, a number as text and null are all refused.
    // A refused parse leaves the output alone, so it still holds Solvik after the three failures.
    EXPECT_TRUE(game::TryParseCarBrand(S("Solvik"), brand));
    EXPECT_EQ(brand, game::CarBrand::Solvik);
    EXPECT_FALSE(game::TryParseCarBrand(S("solvik"), brand));
    EXPECT_FALSE(game::TryParseCarBrand(S("2"), brand));
    EXPECT_FALSE(game::TryParseCarBrand(nullptr, brand));
    EXPECT_EQ(brand, game::CarBrand::Solvik);
}

TEST_F(BrandSelectTest, TheGridScaleFollowsTheAspectClass)
{
    struct Case
    {
        int width, height;
        float scale;
    };
    // The ratios are 1.33, 1.45, 1.6 and 1.775. The first two share the 0.71 scale, 1.6 gets 0.82,
    // and the widest keeps the 1.5 set below.
    for (const Case& c : {Case{1024, 768, 0.71f}, Case{1160, 800, 0.71f}, Case{1600, 1000, 0.82f},
                          Case{1136, 640, 1.5f}})
    {
        s_BrandScreenWidth = c.width;
        s_BrandScreenHeight = c.height;
        // Built by hand instead of through Build, which would run the first frame before the 1.5
        // scale could be set.
        Ref<ke::GameObject> root(Ref<ke::Transform>(TransformOf(MakeObject(t::kUiRootName)))->GetGameObject());
        Ref<BrandSelectScreen> screen(game::CareerDealerScenes::BuildBrandSelectScene(root.Get()));
        // The scene's own scale, kept by a wide screen.
        Ref<ke::Transform>(screen->brandGrid->GetTransform())->set_localScale(ke::Vector3{1.5f, 1.5f, 1.0f});
        RunFrame();
        const ke::Vector3 scale = Ref<ke::Transform>(screen->brandGrid->GetTransform())->get_localScale();
        EXPECT_FLOAT_EQ(scale.x, c.scale) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(scale.y, c.scale);
        EXPECT_FLOAT_EQ(scale.z, 1.0f);
        ke::Object::Destroy(root.Get());
        // Lets the destroyed root go before the next pass makes another with the same name.
        RunFrame();
    }
}

TEST_F(BrandSelectTest, TheHeaderShowsItsIconWithoutBarsAndTheMusicChanges)
{
    Build(1136, 640);
    Ref<ke::GameObject> header(ke::GameObject::Find(S(t::kHeaderBarObjectName)));
    EXPECT_EQ(Utf8(Ref<game::HeaderBar>(header->GetComponent<game::HeaderBar>())->iconSprite->GetSpriteName()),
              std::string(t::kMenuSpritePrefix) + t::kSideButtonDefaultSprites[1]);
    EXPECT_EQ(sounds->CurrentMusicTrack, 3);
    Ref<ke::Transform> background(Ref<ke::Transform>(header->get_transform())->Find(S(t::kBarBackgroundName)));
    // Reads the background's own active flag, so a hidden parent would not satisfy this check.
    EXPECT_FALSE(Ref<ke::GameObject>(background->GetGameObject())->get_activeSelf());
}

TEST_F(BrandSelectTest, AClickStoresTheBrandAndOpensTheDealer)
{
    BrandSelectScreen* screen = Build(1136, 640);
    const std::vector<Ref<ke::Transform>> buttons = Buttons(screen);
    Ref<uikit::UIButton> kit(Ref<ke::GameObject>(buttons[3]->GetGameObject())->GetComponent<uikit::UIButton>());
    // Cleared after the build and before the click, so the flag can only be raised by what
    // follows.
    game::SceneNavigator::HasCurrentScene = false;
    EXPECT_TRUE(Ref<uikit::EventDelegate>(kit->onClick->At(0))->Execute());
    // Checked before another frame runs: the brand must be stored within the click itself, whereas
    // the scene change may take up to 60 frames.
    EXPECT_EQ(DealerSelection::selectedBrand, static_cast<int32_t>(game::CarBrand::Marlen));
    FramesUntil([] { return game::SceneNavigator::HasCurrentScene; }, 60);
    ASSERT_TRUE(game::SceneNavigator::HasCurrentScene);
    EXPECT_EQ(static_cast<int>(game::SceneNavigator::CurrentScene), 12);
}

TEST_F(BrandSelectTest, AButtonNamedNoBrandChoosesNothing)
{
    BrandSelectScreen* screen = Build(1136, 640);
    // A value other than 0 also reveals a handler that resets the selection instead of leaving it.
    DealerSelection::selectedBrand = 2;
    ::GameObject& stray = MakeObject("Unknown Motors");
    // Capturing starts after the build, so only lines logged by the two calls count.
    ScopedLogCapture log;
    screen->OnBrandClicked(Ref<ke::Transform>(TransformOf(stray))->GetGameObject());
    // Null takes the same path as an unknown name: one log line and no change, which makes two
    // lines in total.
    screen->OnBrandClicked(nullptr);
    EXPECT_EQ(DealerSelection::selectedBrand, 2);
    int lines = 0;
    for (const std::string& text : log.Texts())
        lines += text.find(t::kBrandUnknownLog) != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 2);
}
} // namespace
} // namespace brandselecttest
