// The purchase flow with the game's two currencies, by taps on the popups it shows (the standard popup of
// the popups' rig, an echo localisation: the not-enough notice shows its shortfall in angle brackets): a
// balance of exactly the price, a short soft balance beside an ample hard one, a full garage for a car and
// for a track, the confirmation's cancel, and the balance read when the currency is chosen.

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Game/Menus/Widgets/CurrencyPurchase.h"

namespace currencypurchasetest
{
namespace
{
namespace t = game::texts;
using game::CurrencyPurchase;
using game::PlayerAccount;
using game::PopupManager;

// Key and text are pasted in unescaped, so neither may hold a quote or a backslash, or the table
// stops being valid JSON.
std::string PurchaseRow(const char* key, const std::string& text)
{
    return std::string("{\"key\": \"") + key + "\", \"en\": \"" + text + "\"}";
}

// Builds the table as one JSON array. Captions and titles are their own translation, so a popup's
// title can be compared directly with its key constant.
std::string PurchaseTable()
{
    std::string table = "[";
    for (const char* key : t::kPopupCaptionKeys)
        table += PurchaseRow(key, key) + ",";
    const char* plain[] = {t::kMsgCurrencyChoiceTitle, t::kMsgGarageFullTitle, t::kMsgGarageFullText,
                           t::kMsgPurchaseTitle,       t::kMsgNotEnoughTitle,  t::kMsgHardSingularKey,
                           t::kMsgHardPluralKey,       t::kMsgItemKindKeys[0], t::kMsgItemKindKeys[1]};
    for (const char* key : plain)
        table += PurchaseRow(key, key) + ",";
    table += PurchaseRow(t::kMsgNotEnoughText, "short <{0}>") + ",";
    // This last row goes in without a trailing comma. A row added later belongs above it, or the
    // array breaks.
    table += PurchaseRow(t::kMsgPurchaseText, "buy <{0}> for <{1}>");
    return table + "]";
}

enum class Pick
{
    Soft,
    Hard,
};

class CurrencyPurchaseTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        // The manager's instance is static and would carry a popup from an earlier test into this
        // one.
        PopupManager::s_Instance = nullptr;
        AddTextResource(t::kLocalisationAsset, PurchaseTable().c_str());
        AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
        MakeObject(t::kUiRootName);
        menustest::PopupRigHooks hooks{[](const char* name) -> ::GameObject& { return MakeObject(name); },
                                       [](::GameObject& o, vantor::Class* k)
                                       { return AddBehaviourOfClass(o, k); }};
        // The rig builds the popup with the fixture's own object helpers, and the asset name
        // registered here lets the code under test load it like the game's prefab.
        AddResource(t::kStandardPopupPrefab, *menustest::BuildStandardPopupPrefab(hooks).root);
        PlayerAccount::EnsureInitialized();
        PlayerAccount::Reset();
        // The fixture holds the counter in a Ref because the purchase's completion action points
        // at it for as long as a popup is up.
        bought = servicestest::NewCounter();
    }
    void TearDown() override
    {
        PopupManager::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        PlayerAccount::Reset();
        MenuWidgetTest::TearDown();
    }
    static game::PopupWindow* Window() { return PopupManager::GetInstance()->LiveWindow(); }
    // Adds distinct blank cars to fill garage slots; a count of 0 leaves the garage empty.
    static void OwnCars(int count)
    {
        for (int i = 0; i < count; ++i)
            PlayerAccount::AddOwnedItem(game::GarageCar::New());
    }
    // Opens the currency choice and runs 30 frames so that the popup is up before a test probes
    // it. The completion action only counts its calls and closes nothing.
    void Offer(int itemKind, int softPrice, int hardPrice)
    {
        CurrencyPurchase::Offer(itemKind, servicestest::S("Coupe"), softPrice, hardPrice,
                                servicestest::CountingAction(bought.Get()));
        RunFrames(30);
    }
    // A tap on one of the currency choice's buttons; the title of the popup shown next.
    std::string Choose(Pick pick)
    {
        // An EXPECT, because a gtest ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_EQ(menustest::ProbePopup().title, t::kMsgCurrencyChoiceTitle);
        vantor::Ref<game::PopupAmountPanel> panel(Window()->amountPanel);
        // Soft currency sits on the panel's primary button and hard currency on its secondary one.
        if (pick == Pick::Soft)
            panel->OnPrimary();
        else
            panel->OnSecondary();
        RunFrames(30);
        return menustest::ProbePopup().title;
    }

    vantor::Ref<servicestest::CallCounter> bought;
};

// Each row sets balances and garage, offers one item, picks a currency and compares the title that
// follows. Balances and completion calls are compared at the end of every row, so a notice that
// spent something would fail too.
TEST_F(CurrencyPurchaseTest, EachBalanceAndGarageLeadsToItsPopupAndOnlyTheConfirmationSpends)
{
    struct Case
    {
        const char* name;
        int soft, hard;      // balances
        int owned, capacity; // garage
        int itemKind;        // 0 car, 1 track
        int softPrice, hardPrice;
        Pick pick;
        const char* shown; // title after the pick
        bool confirm;      // tap the confirmation's confirm button (else its cancel)
        int softAfter, hardAfter, boughtCalls;
    };
    // In the third row soft 100 is short of 300, yet picking hard still works and leaves 50 - 40 =
    // 10. The two full-garage rows differ in the item kind: a car is refused and keeps the 900,
    // while a track is sold and leaves 900 - 100 = 800.
    const Case cases[] = {
        {"exactly the soft price", 500, 0, 0, 3, 0, 500, 9, Pick::Soft, t::kMsgPurchaseTitle, true, 0, 0, 1},
        {"soft short, hard ample: soft", 100, 50, 0, 3, 0, 300, 40, Pick::Soft, t::kMsgNotEnoughTitle, false,
         100, 50, 0},
        {"soft short, hard ample: hard", 100, 50, 0, 3, 0, 300, 40, Pick::Hard, t::kMsgPurchaseTitle, true,
         100, 10, 1},
        {"a car into a full garage", 900, 0, 3, 3, 0, 100, 1, Pick::Soft, t::kMsgGarageFullTitle, false, 900,
         0, 0},
        {"a track with a full garage", 900, 0, 3, 3, 1, 100, 1, Pick::Soft, t::kMsgPurchaseTitle, true, 800,
         0, 1},
        {"the confirmation cancelled", 900, 20, 0, 3, 0, 100, 5, Pick::Hard, t::kMsgPurchaseTitle, false, 900,
         20, 0},
    };
    for (const Case& c : cases)
    {
        // Reset comes before the balances and cars are set, since it would wipe them. Without it
        // cars would pile up from row to row, and the track row would start with six cars instead
        // of three.
        PlayerAccount::Reset();
        // A row may end with its popup still up, so the next row starts with no manager instance.
        PopupManager::s_Instance = nullptr;
        // One counter serves all the rows, so it goes back to zero to keep each expected count at
        // 0 or 1.
        bought->calls = 0;
        PlayerAccount::SetSoftCurrency(c.soft);
        PlayerAccount::SetHardCurrency(c.hard);
        OwnCars(c.owned);
        PlayerAccount::GarageSlots = c.capacity;
        Offer(c.itemKind, c.softPrice, c.hardPrice);
        EXPECT_EQ(Choose(c.pick), c.shown) << c.name;
        // Only the confirmation has a further tap to make. Rows that end in a notice go straight
        // to the checks that nothing was spent.
        if (std::string(c.shown) == t::kMsgPurchaseTitle)
        {
            if (c.confirm)
                Window()->OnPrimaryButton();
            else
                Window()->OnSecondaryButton();
            RunFrames(30);
        }
        EXPECT_EQ(PlayerAccount::GetSoftCurrency(), c.softAfter) << c.name;
        EXPECT_EQ(PlayerAccount::GetHardCurrency(), c.hardAfter) << c.name;
        EXPECT_EQ(bought->calls, c.boughtCalls) << c.name;
    }
}

// Both prices are out of reach: 300 - 100 = 200 soft and 40 - 3 = 37 hard. The different figures
// show that the notice uses the balance and price of the currency picked.
TEST_F(CurrencyPurchaseTest, TheNoticeShowsTheShortfallOfTheChosenCurrency)
{
    PlayerAccount::SetSoftCurrency(100);
    PlayerAccount::SetHardCurrency(3);
    Offer(0, 300, 40);
    ASSERT_EQ(Choose(Pick::Soft), t::kMsgNotEnoughTitle);
    EXPECT_EQ(menustest::ProbePopup().message, "short <200>");
    // The first notice is still up, and the second offer needs a fresh manager to show its choice.
    PopupManager::s_Instance = nullptr;
    Offer(0, 300, 40);
    ASSERT_EQ(Choose(Pick::Hard), t::kMsgNotEnoughTitle);
    EXPECT_EQ(menustest::ProbePopup().message, "short <37>");
}

// The offer is made with 10 against a price of 250, and 10 + 240 = 250 is reached before the pick.
// A balance remembered from the offer would lead to the not-enough notice instead.
TEST_F(CurrencyPurchaseTest, TheBalanceIsReadWhenTheCurrencyIsChosenAndTheConfirmationStaysUp)
{
    PlayerAccount::SetSoftCurrency(10);
    Offer(1, 250, 5);
    PlayerAccount::AddSoftCurrency(240); // earned while the choice is up
    ASSERT_EQ(Choose(Pick::Soft), t::kMsgPurchaseTitle);
    vantor::Ref<servicestest::CallCounter> changed(servicestest::NewCounter());
    // Subscribed after the 240 were added, so the count covers the spend alone.
    PlayerAccount::SoftCurrencyChanged = servicestest::CountingAction(changed.Get());
    Window()->OnPrimaryButton();
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), 0);
    EXPECT_EQ(changed->calls, 1); // the spend raised the balance event (the header follows it)
    EXPECT_EQ(bought->calls, 1);
    EXPECT_FALSE(Window()->leaving); // closing it is the completion action's part
    // The event is static and would otherwise go on pointing at this test's counter after the test
    // has ended.
    PlayerAccount::SoftCurrencyChanged = nullptr;
}
} // namespace
} // namespace currencypurchasetest
