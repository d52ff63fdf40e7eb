// The car dealer from its scene builder: the brand's roster cars as thumbnails on the paged grid (4 or 5
// columns by aspect, the carousel's lower-34 % touch area kept after the build), the chosen car's prices,
// specification line, class and owned marker; choosing the car on show rebuilds nothing; the purchase
// decision over a table of balances; Buy's account, upgrade, save and upload flags; the continue to the main
// screen with the new car selected; a brand without roster cars; and the spec panel's numbers.

#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Prefabs/CareerDealerPrefabs.h"
#include "Game/Menus/Scenes/CareerDealerScenes.h"
#include "Game/Menus/Screens/BrandSelectScreen.h"
#include "Game/Menus/Screens/CarDealerScreen.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/EchoLocalisation.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Menus/Widgets/CurrencyPurchase.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"

namespace cardealertest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::CarDealerScreen;
using game::DealerSelection;
using game::PlayerAccount;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

// The screen size lives at namespace scope because the lambdas that report it to the engine
// capture nothing. A test writes the size before Build, and TearDown puts 1136 x 640 back so the
// next test doesn't inherit it.
int s_DealerScreenWidth = 1136;
int s_DealerScreenHeight = 640;

// The result is an int because DealerSelection::selectedBrand and RosterNamesOf take one, which
// also lets a test pass a number such as 999 that no roster car carries. The parse result is
// dropped, so a misspelt name isn't reported here.
int BrandOf(const char* name)
{
    game::CarBrand brand = game::CarBrand::Unbranded;
    game::TryParseCarBrand(S(name), brand);
    return static_cast<int>(brand);
}

// Common ground of the dealer tests. SetUp registers the prefabs and resets the statics, Build
// opens the screen for a brand, and the static helpers read back what the screen shows or work out
// from the roster what it should show.
class CarDealerTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        ScreenHostFunctions screen;
        screen.width = [] { return s_DealerScreenWidth; };
        screen.height = [] { return s_DealerScreenHeight; };
        SetScreenHostFunctions(&screen);
        // The builder hands back the managed wrapper while AddResource takes the native object,
        // which is reached through the wrapper's cachedPtr.
        Ref<ke::GameObject> thumbnail(game::CareerDealerPrefabs::BuildDealerThumbnail());
        AddResource(t::kDealerThumbnailPrefab, *static_cast<::GameObject*>(thumbnail->cachedPtr));
        // This static pointer can outlive the objects of an earlier test, so it is cleared before
        // the overlay prefab of this one is registered.
        game::ScreenFader::s_Instance = nullptr;
        AddResource(t::kScreenFaderOverlayPrefab, *MakeFader("Overlay", true, false).object);
        game::LastCarouselPage::page = 0;
        game::ProfileSync::EnsureInitialized();
        // Cleared after the initialisation, so that a raised flag later in a test comes from the
        // purchase and not from start-up.
        game::ProfileSync::UploadNeeded = false;
        game::PopupManager::s_Instance = nullptr;
        AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
        // The popup builder makes its objects and behaviours through these two hooks, which lead
        // back to the fixture's own factories.
        menustest::PopupRigHooks hooks{[](const char* name) -> ::GameObject& { return MakeObject(name); },
                                       [](::GameObject& o, vantor::Class* k) { return AddBehaviourOfClass(o, k); }};
        AddResource(t::kStandardPopupPrefab, *menustest::BuildStandardPopupPrefab(hooks).root);
    }
    void TearDown() override
    {
        game::PopupManager::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        game::ScreenFader::s_Instance = nullptr;
        game::ProfileSync::UploadNeeded = false;
        game::LastCarouselPage::page = 0;
        SetScreenHostFunctions(nullptr);
        s_DealerScreenWidth = 1136;
        s_DealerScreenHeight = 640;
        MenuWidgetTest::TearDown();
    }
    // Order matters here: the brand is stored before the scene is built, and the start index is
    // set between the build and the first frame, because Start runs in that frame and picks the
    // car from it. An index set after RunFrame would come too late for the choice.
    CarDealerScreen* Build(int brand, int startIndex = 0)
    {
        DealerSelection::selectedBrand = brand;
        Ref<ke::GameObject> root(Ref<ke::Transform>(TransformOf(MakeObject(t::kUiRootName)))->GetGameObject());
        CarDealerScreen* screen = game::CareerDealerScenes::BuildCarDealerScene(root.Get());
        screen->startIndex = startIndex;
        RunFrame(); // Start
        return screen;
    }
    // The names come in sibling order, so comparing them with RosterNamesOf checks the order of
    // the thumbnails as well as which cars are there.
    static std::vector<std::string> ThumbnailNames(CarDealerScreen* screen)
    {
        std::vector<std::string> names;
        Ref<ke::Transform> container(screen->thumbnailContainer->get_transform());
        for (int32_t i = 0; i < container->get_childCount(); ++i)
            names.push_back(Utf8(Ref<ke::GameObject>(Ref<ke::Transform>(container->GetChild(i))->GetGameObject())->get_name()));
        return names;
    }
    // Works out the expected cars from the content database, without asking the screen. Roster
    // order is kept, so element 0 is the car chosen with start index 0.
    static std::vector<std::string> RosterNamesOf(int brand)
    {
        std::vector<std::string> names;
        Ref<game::CarEntry::List> roster(game::ContentDatabase::GetRoster());
        for (int32_t i = 0; i < roster->Count(); ++i)
            if (static_cast<int>(roster->At(i)->GetSpec()->brand) == brand)
                names.push_back(Utf8(roster->At(i)->carInfo->GetName()));
        return names;
    }
    // Reads the object's own active flag, so the answer doesn't depend on whether a parent is
    // hidden.
    static bool Shown(ke::Component* part)
    {
        return Ref<ke::GameObject>(Ref<ke::Component>(part)->GetGameObject())->get_activeSelf();
    }
};

TEST_F(CarDealerTest, TheBrandsRosterCarsBecomeThumbnailsOnThePagedGrid)
{
    const int brand = BrandOf("Kazeno");
    const std::vector<std::string> expected = RosterNamesOf(brand);
    // An assertion and not an expectation: with no cars the list comparison would pass without
    // proving anything, and expected[0] would read past the end.
    ASSERT_FALSE(expected.empty());
    CarDealerScreen* screen = Build(brand);
    EXPECT_EQ(ThumbnailNames(screen), expected);
    ASSERT_NE(screen->chosenCar.Get(), nullptr);
    EXPECT_EQ(Utf8(screen->chosenCar->GetModelName()), expected[0]);
    // The area is 993 wide; 1136 x 640 is wider than 1.7 : 1, so 5 columns of (993 - 4 x 10) / 5.
    EXPECT_EQ(screen->pagedGrid->columns, 5);
    // The division is in integers: 993 - 40 = 953, and 953 / 5 gives 190, not 190.6. The float
    // width of the grid is converted after that division, so it is 190.0 too.
    EXPECT_EQ(screen->pagedGrid->GetCellWidth(), (993 - 40) / 5);
    EXPECT_FLOAT_EQ(screen->thumbnailGrid->cellWidth, float((993 - 40) / 5));
    Ref<ke::Transform> first(Ref<ke::Transform>(screen->thumbnailContainer->get_transform())->GetChild(0));
    EXPECT_EQ(Ref<uikit::UITexture>(first->GetComponent<uikit::UITexture>())->GetWidth(), (993 - 40) / 5);
    // The carousel keeps drags in the lower 34 % of the screen after the grid's build.
    ASSERT_NE(screen->carousel->touchArea.Get(), nullptr);
    // With y counted from the bottom, 34 % of 640 is 217.6: the point at 320 lies above the touch
    // area and the point at 100 inside it.
    EXPECT_FALSE(screen->carousel->touchArea->Contains(568.0f, 320.0f)); // the model, mid-screen
    EXPECT_TRUE(screen->carousel->touchArea->Contains(568.0f, 100.0f));  // the thumbnails, near the bottom
    // The logo: prefix + the brand's full name, 100 wide.
    EXPECT_EQ(Utf8(screen->brandLogo->GetSpriteName()), std::string(t::kBrandLogoPrefix) + "Kazeno");
    EXPECT_EQ(screen->brandLogo->GetWidth(), 100);
}

TEST_F(CarDealerTest, TheGridHasFourColumnsUpToAnAspectOfOnePointSeven)
{
    struct Case
    {
        int width, height, columns;
    };
    // The aspects are 1.5, 1.78 and exactly 1.7. The last still gets 4 columns, so the limit
    // belongs to the narrower layout and the screen's comparison has to stay strictly greater.
    for (const Case& c : {Case{1500, 1000, 4}, Case{1780, 1000, 5}, Case{1700, 1000, 4}})
    {
        s_DealerScreenWidth = c.width;
        s_DealerScreenHeight = c.height;
        CarDealerScreen* screen = Build(BrandOf("Kazeno"));
        EXPECT_EQ(screen->pagedGrid->columns, c.columns) << c.width;
        EXPECT_EQ(screen->pagedGrid->spacing, 10);
        EXPECT_EQ(screen->pagedGrid->rows, 1);
    }
}

TEST_F(CarDealerTest, TheChosenCarsPricesSpecificationClassAndOwnedMarker)
{
    CarDealerScreen* screen = Build(BrandOf("Kazeno"));
    Ref<game::GarageCar> car(screen->chosenCar);
    Ref<game::CarSpec> spec(car->spec);
    // Both prices are grouped without decimals, but just the soft one carries a suffix; the hard
    // price is the bare number.
    EXPECT_EQ(Utf8(screen->softPriceLabel->GetText()),
              Utf8(vantor::FormatInt64(car->GetSoftPrice(), "N0")) + t::kDealerPriceSuffix);
    EXPECT_EQ(Utf8(screen->hardPriceLabel->GetText()), Utf8(vantor::FormatInt64(car->GetHardPrice(), "N0")));
    std::string engine = Utf8(spec->engineText.Get());
    // Keeps the engine text up to, but not including, its first 'B'. A text without that letter
    // stays whole, since find then gives npos and substr takes everything. A space in front of the
    // 'B' is kept.
    engine = engine.substr(0, engine.find('B'));
    EXPECT_EQ(Utf8(screen->specLabel->GetText()),
              Utf8(game::AspirationText(spec->aspiration)) + " | " + engine + " " + Utf8(game::Localisation::Get(t::kDealerEngineWordKey)) + " | " +
                  std::to_string(spec->massKg) + " kg");
    EXPECT_EQ(Utf8(screen->classBadge->GetCarClass()->GetName()), Utf8(Ref<game::CarClass>(car->GetCarClass())->GetName()));
    EXPECT_FALSE(Shown(screen->ownedMarker.Get()));
    // Owning a car of the model shows the marker.
    PlayerAccount::AddOwnedItem(game::ContentDatabase::CreateGarageCar(car->GetModelName()));
    screen->UpdateOwnedMarker();
    EXPECT_TRUE(Shown(screen->ownedMarker.Get()));
}

TEST_F(CarDealerTest, ChoosingTheCarOnShowRebuildsNothing)
{
    const int brand = BrandOf("Kazeno");
    const std::vector<std::string> names = RosterNamesOf(brand);
    // The second half of the test clicks child 1 and reads names[1], so the brand needs at least
    // two cars.
    ASSERT_GE(names.size(), 2u);
    CarDealerScreen* screen = Build(brand);
    Ref<game::GarageCar> shown(screen->chosenCar);
    // The rig has no car models, so this may be null before and after a click. Equality alone
    // would then not prove that nothing was rebuilt, which is why the display lines in the log are
    // counted as well.
    Ref<game::CarModel> model(screen->carModel);
    Ref<ke::Transform> container(screen->thumbnailContainer->get_transform());
    Ref<ke::GameObject> first(Ref<ke::Transform>(container->GetChild(0))->GetGameObject());
    // Each display of a car reports once here, where the rig has no car models: the lines count the builds.
    const auto builds = [](const ScopedLogCapture& log)
    {
        int lines = 0;
        for (const std::string& text : log.Texts())
            lines += text.find(t::kDealerDisplayFailedLog) != std::string::npos ? 1 : 0;
        return lines;
    };
    {
        // Each click gets its own capture, opened after Build, so neither the display made at
        // start nor the other click is counted.
        ScopedLogCapture log;
        screen->pagedGrid->OnItemClicked(first.Get());
        EXPECT_EQ(screen->chosenCar.Get(), shown.Get());
        EXPECT_EQ(screen->carModel.Get(), model.Get());
        EXPECT_EQ(builds(log), 0);
    }
    {
        ScopedLogCapture log;
        Ref<ke::GameObject> second(Ref<ke::Transform>(container->GetChild(1))->GetGameObject());
        screen->pagedGrid->OnItemClicked(second.Get());
        EXPECT_NE(screen->chosenCar.Get(), shown.Get());
        EXPECT_EQ(Utf8(screen->chosenCar->GetModelName()), names[1]);
        EXPECT_EQ(builds(log), 1);
    }
}

TEST_F(CarDealerTest, TheAlreadyOwnedPopupOnlyWhenABalanceExceedsItsPriceAndTheModelIsOwned)
{
    struct Case
    {
        int softDelta, hardDelta; // balance - price
        bool owned;
        bool alreadyOwnedPopup;
    };
    // The rows pin both comparisons as strictly greater: at a price P, a balance of P goes on to
    // the purchase flow while P + 1 brings the popup. One currency above its price is enough, but
    // without an owned car even 100 above in both changes nothing.
    const Case cases[] = {
        {0, 0, true, false},    // both at the prices, owned: the purchase flow
        {-5, -1, true, false},  // both below, owned: the purchase flow (its notice tells the shortfall)
        {1, 0, true, true},     // soft above, owned
        {0, 1, true, true},     // hard above, owned
        {100, 100, false, false}, // not owned: always the purchase flow
    };
    for (const Case& c : cases)
    {
        // A fresh profile per row, because the car owned in an earlier row would otherwise still
        // be there in the last one, which needs it not owned.
        FreshProfile();
        CarDealerScreen* screen = Build(BrandOf("Kazeno"));
        Ref<game::GarageCar> car(screen->chosenCar);
        // The balances can be set only after Build, since they are counted from the prices of the
        // car the screen chose.
        PlayerAccount::SetSoftCurrency(car->GetSoftPrice() + c.softDelta);
        PlayerAccount::SetHardCurrency(car->GetHardPrice() + c.hardDelta);
        if (c.owned)
            PlayerAccount::AddOwnedItem(game::ContentDatabase::CreateGarageCar(car->GetModelName()));
        // This static tells the two outcomes apart: it is set when the purchase flow starts and
        // stays null when the popup comes instead. Without the reset, a callback left by the row
        // before would look like a new purchase.
        game::CurrencyPurchase::s_OnBought = nullptr;
        screen->OnBuy();
        EXPECT_EQ(game::CurrencyPurchase::s_OnBought.Get() == nullptr, c.alreadyOwnedPopup)
            << c.softDelta << " " << c.hardDelta << " " << c.owned;
        if (!c.alreadyOwnedPopup)
        {
            EXPECT_EQ(game::CurrencyPurchase::s_ItemKind, game::CurrencyPurchase::kItemCar);
            EXPECT_EQ(Utf8(game::CurrencyPurchase::s_ItemName.Get()),
                      Utf8(game::Localisation::Get(t::kDealerBuyTextKey)) +  " Kazeno " + Utf8(car->spec->modelName.Get()));
        }
        game::PopupManager::GetInstance()->Hide();
    }
}

// Through the purchase flow with the soft currency: the popup it ends in, and the car bought only from the
// confirmation.
TEST_F(CarDealerTest, ThePurchaseFlowOverBalancesAndGarageSpace)
{
    // Gives the two title keys texts that Echo can reproduce, so the title on show tells which
    // popup the flow ended in.
    AddTextResource(t::kLocalisationAsset,
                    menustest::EchoTable({{t::kMsgGarageFullTitle}, {t::kMsgPurchaseTitle}}).c_str());
    struct Case
    {
        int softDelta;   // balance - price
        bool garageFull; // every slot taken
        // Null leaves the title unchecked; the row then asks just that some popup is up and that
        // neither the cars nor the balance change.
        const char* title;
    };
    const Case cases[] = {
        {0, false, t::kMsgPurchaseTitle},  // the exact balance
        {500, false, t::kMsgPurchaseTitle},
        {-1, false, nullptr},              // the not-enough notice
        {500, true, t::kMsgGarageFullTitle},
    };
    for (const Case& c : cases)
    {
        FreshProfile();
        CarDealerScreen* screen = Build(BrandOf("Rendo"));
        Ref<game::GarageCar> car(screen->chosenCar);
        ASSERT_NE(car.Get(), nullptr);
        if (c.garageFull)
            while (PlayerAccount::GetOwnedItems()->Count() < PlayerAccount::GarageSlots)
                PlayerAccount::AddOwnedItem(game::GarageCar::CreateDefaultCar());
        // Counted after the garage is filled, so the expectation below holds for both kinds of
        // row: one more car after a confirmed purchase, the same number otherwise.
        const int owned = PlayerAccount::GetOwnedItems()->Count();
        PlayerAccount::SetSoftCurrency(car->GetSoftPrice() + c.softDelta);
        screen->OnBuy();
        // The currency choice's soft button.
        vantor::DelegateInvoke<void>(
            Ref<vantor::Action>(Ref<game::PurchasePrices>(game::PurchasePrices::New(car->GetSoftPrice(), car->GetHardPrice()))
                                    ->SoftAction())
                .Get());
        RunFrames(2);
        const menustest::VisiblePopup popup = menustest::ProbePopup();
        ASSERT_TRUE(popup.shown) << c.softDelta;
        if (c.title != nullptr)
        {
            EXPECT_EQ(popup.title, menustest::Echo(c.title)) << c.softDelta << " " << c.garageFull;
        }
        // This compares pointers, not texts, so a row that expects the purchase must use the
        // constant itself and not a literal with the same characters.
        const bool confirmed = c.title == t::kMsgPurchaseTitle;
        if (confirmed)
            game::CurrencyPurchase::Pay(); // the confirm button
        EXPECT_EQ(PlayerAccount::GetOwnedItems()->Count(), owned + (confirmed ? 1 : 0));
        // With 500 above the price, a confirmed purchase leaves exactly 500. At 1 below the price,
        // or with a full garage, nothing is paid and the whole balance stays.
        EXPECT_EQ(PlayerAccount::GetSoftCurrency(), car->GetSoftPrice() + c.softDelta - (confirmed ? car->GetSoftPrice() : 0));
        game::PopupManager::GetInstance()->Hide();
        RunFrames(40);
    }
}

TEST_F(CarDealerTest, BuyAddsSelectsUpgradesSavesAndAsksForTheUploadThenContinueSelectsTheNewCar)
{
    // The default car takes slot 0, so the bought car lands in slot 1 and its selection can be
    // told from a selection of the first slot.
    PlayerAccount::AddOwnedItem(game::GarageCar::CreateDefaultCar());
    CarDealerScreen* screen = Build(BrandOf("Kazeno"));
    Ref<game::GarageCar> car(screen->chosenCar);
    // Called directly, without OnBuy, the popups or a balance, so the test covers just what
    // follows an agreed purchase.
    screen->Buy();
    Ref<PlayerAccount::CarList> owned(PlayerAccount::GetOwnedItems());
    ASSERT_EQ(owned->Count(), 2);
    // The account holds the very object that was on show, not a second car of the model.
    EXPECT_EQ(owned->At(1).Get(), car.Get());
    EXPECT_EQ(PlayerAccount::GetSelectedCar(), car.Get());
    EXPECT_TRUE(Shown(screen->ownedMarker.Get()));
    EXPECT_TRUE(game::ProfileSync::UploadNeeded);
    // Whether the upgrade comes with the car depends on its data. Both outcomes are asserted, so
    // the test holds whichever car leads the brand's roster.
    const bool upgraded = car->spec->extraCode > 0;
    EXPECT_EQ(game::PlayerProfile::HasCarUpgrade(car.Get(), S(t::kDealerUpgradeCategoryKey), S(t::kDealerUpgradeKey)),
              upgraded);
    for (int kind : {4, 5, 6})
        EXPECT_EQ(car->GetUpgradeLevel(kind), upgraded ? 1 : 0) << kind;
    ASSERT_NE(game::PopupManager::GetInstance()->LiveWindow(), nullptr);
    // Lowered just before the continue, so that a raised flag can only come from what
    // OnBoughtContinue sets going.
    game::SceneNavigator::HasPendingScene = false;
    screen->OnBoughtContinue();
    EXPECT_EQ(PlayerAccount::SelectedSlot, 1);
    // The main screen, by way of the profile synchronisation the upload flag asks for.
    FramesUntil([] { return game::SceneNavigator::HasPendingScene; }, 60);
    ASSERT_TRUE(game::SceneNavigator::HasPendingScene);
    EXPECT_EQ(static_cast<int>(game::SceneNavigator::PendingScene), 4);
}

TEST_F(CarDealerTest, ABrandWithoutRosterCarsShowsNoCarAndNoPrices)
{
    // The no-brand value has no roster car; a start index past the brand's cars is the same case.
    for (const auto& [brand, start] : {std::pair{999, 0}, std::pair{BrandOf("Kazeno"), 99}})
    {
        // Opened before Build, because the line about the brand without cars is written while the
        // screen starts.
        ScopedLogCapture log;
        CarDealerScreen* screen = Build(brand, start);
        EXPECT_EQ(screen->chosenCar.Get(), nullptr);
        EXPECT_FALSE(Shown(screen->softPriceLabel.Get()));
        EXPECT_FALSE(Shown(screen->hardPriceLabel.Get()));
        EXPECT_FALSE(screen->buyButton->get_activeSelf());
        // In the second case the brand's list is still complete although no car is chosen: index
        // 99 fails the choice, not the gathering of the cars.
        EXPECT_EQ(screen->brandCars->Count(), int32_t(RosterNamesOf(brand).size()));
        screen->OnBuy(); // nothing to sell
        EXPECT_EQ(PlayerAccount::GetOwnedItems()->Count(), 0);
        int lines = 0;
        for (const std::string& text : log.Texts())
            lines += text.find(t::kDealerNoCarsLog) != std::string::npos ? 1 : 0;
        EXPECT_EQ(lines, 1);
    }
}

TEST_F(CarDealerTest, TheSpecPanelFormatsPriceAndDimensions)
{
    EXPECT_EQ(Utf8(game::CarSpecPanel::FormatNumber(12500)), "12,500");
    EXPECT_EQ(Utf8(game::CarSpecPanel::FormatNumber(0)), "0");
    // The sign stands outside the grouping: the seven digits of 1234567 split as 1, 234 and 567,
    // and the minus goes in front without a separator after it.
    EXPECT_EQ(Utf8(game::CarSpecPanel::FormatNumber(-1234567)), "-1,234,567");
    ::GameObject& object = MakeObject("Panel");
    game::CarSpecPanel* panel = AddBehaviour<game::CarSpecPanel>(object);
    panel->priceLabel = AddBehaviour<uikit::UILabel>(Child(object, "Price"));
    panel->lengthLabel = AddBehaviour<uikit::UILabel>(Child(object, "Length"));
    panel->massLabel = AddBehaviour<uikit::UILabel>(Child(object, "Mass"));
    panel->driveLabel = AddBehaviour<uikit::UILabel>(Child(object, "Drive"));
    Ref<game::GarageCar> car(game::GarageCar::CreateDefaultCar());
    panel->Show(car.Get());
    EXPECT_EQ(Utf8(panel->priceLabel->GetText()),
              Utf8(game::CarSpecPanel::FormatNumber(car->GetSoftPrice())) + t::kDealerPriceSuffix);
    EXPECT_EQ(Utf8(panel->lengthLabel->GetText()),
              Utf8(game::CarSpecPanel::FormatNumber(car->spec->lengthMm)) + t::kSpecPanelUnitSuffix);
    EXPECT_EQ(Utf8(panel->massLabel->GetText()),
              Utf8(game::CarSpecPanel::FormatNumber(car->spec->massKg)) + t::kSpecPanelUnitSuffix);
    EXPECT_EQ(Utf8(panel->driveLabel->GetText()),
              Utf8(game::DriveLayoutText(car->spec->driveLayout)) + t::kSpecPanelDriveSeparator +
                  Utf8(game::AspirationText(car->spec->aspiration)));
}
} // namespace
} // namespace cardealertest
