// The owned-cars popup over the main screen in the showroom rig: what its rows show, the sell buttons, the
// picking rules (a tap while the list glides or is dragged is ignored), confirm switching the shown car,
// the refill after a sale and the missing prefabs.

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/OwnedCarsPopup.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Tests/MainScreenRig.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace ownedcarspopuptest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::MainScreen;
using game::OwnedCarRow;
using game::OwnedCarsPopup;
using game::PlayerAccount;
using servicestest::Utf8;
using vantor::Ref;

// Opens the owned-cars popup from a started main screen and works it by calling the handlers
// behind its taps. A test first gives the account its cars, with the number of cars and the
// zero-based index of the shown one, then starts the screen and opens the popup. Row contents are
// read through the popup's own list, while the effects of confirming and selling are read from the
// main screen and the account. Car models are swapped over several frames, so those tests wait
// until the screen holds a different object.
class OwnedCarsPopupTest : public mainscreentest::MainScreenRig
{
protected:
    MainScreen* StartScreen()
    {
        MainScreen* screen = MakeScreen();
        RunFrames(41);
        return screen;
    }
    // Goes through the screen's own entry point and gives the popup one frame. The static instance
    // is read afterwards, so the result is null if nothing opened.
    OwnedCarsPopup* Open(MainScreen* screen)
    {
        screen->OpenOwnedCars();
        RunFrame();
        return OwnedCarsPopup::instance.Get();
    }
    // Fetch the row again after a refill: Fill replaces the rows, and a pointer taken earlier
    // would refer to an old one.
    static OwnedCarRow* Row(OwnedCarsPopup* popup, int index)
    {
        return Ref<vantor::List<Ref<OwnedCarRow>>>(popup->Rows())->At(index).Get();
    }
    static int RowCount(OwnedCarsPopup* popup) { return Ref<vantor::List<Ref<OwnedCarRow>>>(popup->Rows())->Count(); }
    static bool Highlighted(OwnedCarRow* row)
    {
        // The colours are compared exactly, with no tolerance. Alpha is left out here but checked
        // in Normal.
        const ke::Color c = row->background->GetColor();
        return c.r == 91.0f / 255.0f && c.g == 180.0f / 255.0f && c.b == 1.0f;
    }
    // Not simply the opposite of Highlighted: a row in some third colour fails both.
    static bool Normal(OwnedCarRow* row)
    {
        const ke::Color c = row->background->GetColor();
        return c.r == 41.0f / 255.0f && c.g == 41.0f / 255.0f && c.b == 41.0f / 255.0f && c.a == 1.0f;
    }
    // close, confirm, cancel shown.
    static std::string Buttons(OwnedCarsPopup* popup)
    {
        // Confirm and cancel bring their own leading space, so the pair without close reads "
        // confirm cancel", starting with a space.
        return std::string(Active(popup->closeButton.Get()) ? "close" : "") +
               (Active(popup->confirmButton.Get()) ? " confirm" : "") +
               (Active(popup->cancelButton.Get()) ? " cancel" : "");
    }
};

TEST_F(OwnedCarsPopupTest, RowsShowEachCarWithTheShownOneMarkedAndHighlighted)
{
    OwnCars(3, 1);
    // More slots than cars, so that the count label shows two different numbers, 3 and 5.
    PlayerAccount::GarageSlots = 5;
    PlayerAccount::GetOwnedItems()->At(2)->bodyFinish = nullptr; // no finish: a white swatch
    MainScreen* screen = StartScreen();
    OwnedCarsPopup* popup = Open(screen);
    ASSERT_NE(popup, nullptr);
    // Under the UI root at unit scale, the count with the capacity.
    Ref<ke::Transform> root(Ref<ke::Transform>(popup->GetTransform())->get_parent());
    EXPECT_EQ(Utf8(Ref<ke::Transform>(root->get_parent())->get_name()), t::kUiRootName);
    EXPECT_EQ(Utf8(popup->countLabel->GetText()), std::string("3") + t::kOwnedCarsCountSeparator + "5");
    ASSERT_EQ(RowCount(popup), 3);
    for (int i = 0; i < 3; ++i)
    {
        OwnedCarRow* row = Row(popup, i);
        Ref<game::GarageCar> car(PlayerAccount::GetOwnedItems()->At(i));
        // The stored index counts from 0, the number the player sees from 1.
        EXPECT_EQ(row->index, i);
        EXPECT_EQ(Utf8(row->indexLabel->GetText()), std::to_string(i + 1));
        EXPECT_EQ(Utf8(row->nameLabel->GetText()), Utf8(car->GetFullName()));
        EXPECT_EQ(Utf8(row->priceLabel->GetText()), std::string("4,500") + t::kOwnedCarsPriceSuffix);
        // Car 1 was made the shown one above, so row 1 alone has the marker and the highlight.
        EXPECT_EQ(Active(row->currentMarker.Get()), i == 1) << i;
        EXPECT_EQ(Highlighted(row), i == 1) << i;
        EXPECT_EQ(Normal(row), i != 1) << i;
        EXPECT_TRUE(row->sellButton->get_activeSelf());
        EXPECT_EQ(Utf8(row->classBadge->label->GetText()), Utf8(row->classBadge->GetCarClass()->GetName()));
    }
    EXPECT_FLOAT_EQ(Row(popup, 0)->colourSwatch->GetColor().r, 0.9f);
    EXPECT_FLOAT_EQ(Row(popup, 0)->colourSwatch->GetColor().g, 0.1f);
    // Green tells white from the first row's finish: 1.0 here against 0.1 there.
    EXPECT_EQ(Row(popup, 2)->colourSwatch->GetColor().g, 1.0f);
    // On opening, the picked car is the shown one, so there is nothing to confirm.
    EXPECT_EQ(Buttons(popup), "close");
    // Filling again replaces the rows.
    popup->Fill();
    RunFrame();
    EXPECT_EQ(RowCount(popup), 3);
}

// Selling the last car would leave the player without one, so its row hides the sell button.
TEST_F(OwnedCarsPopupTest, TheOnlyCarCannotBeSold)
{
    OwnCars(1, 0);
    OwnedCarsPopup* popup = Open(StartScreen());
    ASSERT_EQ(RowCount(popup), 1);
    EXPECT_FALSE(Row(popup, 0)->sellButton->get_activeSelf());
}

// The same tap on row 2 is tried in three states of the list and must count only in the last.
TEST_F(OwnedCarsPopupTest, ATapWhileTheListGlidesOrIsDraggedPicksNothing)
{
    OwnCars(3, 0);
    OwnedCarsPopup* popup = Open(StartScreen());
    Ref<uikit::UIScrollView> list(popup->scrollView);
    // A flick still gliding.
    list->SetCurrentMomentum(ke::Vector3{0.0f, 0.02f, 0.0f});
    Row(popup, 2)->OnPickTapped();
    // The pick stays at 0, the shown car, as do the highlight and the single close button.
    EXPECT_EQ(popup->GetPickedIndex(), 0);
    EXPECT_TRUE(Highlighted(Row(popup, 0)));
    EXPECT_EQ(Buttons(popup), "close");
    // Dragging.
    list->SetCurrentMomentum(ke::Vector3{0.0f, 0.0f, 0.0f});
    // The momentum is back at zero, so it is the drag flag alone that blocks this tap.
    list->m_Dragging = true;
    Row(popup, 2)->OnPickTapped();
    EXPECT_EQ(popup->GetPickedIndex(), 0);
    // At rest (a sideways glide does not count).
    list->m_Dragging = false;
    // Only vertical movement is judged, and with a limit: 0.02 above was still gliding, while 0.01
    // passes as rest even with 0.5 sideways.
    list->SetCurrentMomentum(ke::Vector3{0.5f, 0.01f, 0.0f});
    Row(popup, 2)->OnPickTapped();
    EXPECT_EQ(popup->GetPickedIndex(), 2);
    EXPECT_TRUE(Highlighted(Row(popup, 2)));
    EXPECT_FALSE(Highlighted(Row(popup, 0)));
    EXPECT_EQ(Buttons(popup), " confirm cancel");
    // Back to the shown car: close only.
    Row(popup, 0)->OnPickTapped();
    EXPECT_EQ(Buttons(popup), "close");
    EXPECT_TRUE(Highlighted(Row(popup, 0)));
}

TEST_F(OwnedCarsPopupTest, ConfirmShowsThePickedCarAndCloses)
{
    OwnCars(3, 0);
    MainScreen* screen = StartScreen();
    OwnedCarsPopup* popup = Open(screen);
    // Held before confirming, because the root is the popup's parent and can't be reached through
    // the popup once it has closed.
    Ref<ke::GameObject> popupRoot(Ref<ke::Transform>(Ref<ke::Transform>(popup->GetTransform())->get_parent())
                                      ->GetGameObject());
    Row(popup, 1)->OnPickTapped();
    popup->OnConfirm();
    // The popup counts as closed at once, while its objects are checked a frame later.
    EXPECT_FALSE(OwnedCarsPopup::Exists());
    RunFrame();
    EXPECT_FALSE(ke::Object::Exists(popupRoot.Get()));
    // The model is remembered so that the wait can end when another takes its place, with 120
    // frames as the limit.
    Ref<ke::GameObject> model(screen->carObject);
    FramesUntil([&] { return screen->carObject.Get() != model.Get(); }, 120);
    EXPECT_EQ(screen->currentIndex, 1);
    EXPECT_EQ(ShownTag(screen), 1);
    EXPECT_EQ(PlayerAccount::SelectedSlot, 1);
}

TEST_F(OwnedCarsPopupTest, ASaleFromARowRefillsTheOpenPopup)
{
    // The shown car is the last one and the first is sold, so the shown car's position moves down
    // while the car stays the same.
    OwnCars(3, 2);
    MainScreen* screen = StartScreen();
    OwnedCarsPopup* popup = Open(screen);
    Row(popup, 0)->OnSellTapped();
    // The sell button asks first. The sale happens through the primary button of that question.
    game::PopupWindow* question = game::PopupManager::GetInstance()->LiveWindow();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(menustest::ProbePopup().title, t::kMsgSellCarTitle);
    question->OnPrimaryButton();
    Ref<ke::GameObject> model(screen->carObject);
    FramesUntil([&] { return screen->carObject.Get() != model.Get(); }, 120);
    RunFrame();
    ASSERT_TRUE(OwnedCarsPopup::Exists());
    EXPECT_EQ(RowCount(popup), 2);
    // The tag follows the car and is still 2, but its row is now 1, since the list went from three
    // cars to two.
    EXPECT_EQ(ShownTag(screen), 2);
    EXPECT_TRUE(Active(Row(popup, 1)->currentMarker.Get()));
    EXPECT_EQ(Utf8(popup->countLabel->GetText()), std::string("2") + t::kOwnedCarsCountSeparator + "3");
}

TEST_F(OwnedCarsPopupTest, AMissingPrefabOpensNothingWithOneErrorLine)
{
    OwnCars(2, 0);
    MainScreen* screen = StartScreen();
    // Cleared after the screen has started, so that the popup is the first thing to miss its
    // prefab. The capture starts later still, which keeps the start's own lines out of the count.
    ResetResources();
    ScopedLogCapture log;
    screen->OpenOwnedCars();
    EXPECT_FALSE(OwnedCarsPopup::Exists());
    EXPECT_EQ(log.Count(), 1u) << log.All();
    EXPECT_NE(log.All().find(t::kOwnedCarsPopupMissingLog), std::string::npos);
}

// The popup opens normally and loses its prefabs before the refill, so the three old rows are
// cleared and no new ones can be made.
TEST_F(OwnedCarsPopupTest, AMissingRowPrefabLeavesTheListEmptyWithOneErrorLine)
{
    OwnCars(3, 0);
    MainScreen* screen = StartScreen();
    OwnedCarsPopup* popup = Open(screen);
    ASSERT_NE(popup, nullptr);
    ResetResources();
    ScopedLogCapture log;
    popup->Fill();
    RunFrame();
    EXPECT_EQ(RowCount(popup), 0);
    // One line for the whole refill, not one for each of the three cars.
    EXPECT_EQ(log.Count(), 1u) << log.All();
    EXPECT_NE(log.All().find(t::kOwnedCarsRowMissingLog), std::string::npos);
    // The count comes from the account and not from the rows, so it still reads 3 of 3 over an
    // empty list.
    EXPECT_EQ(Utf8(popup->countLabel->GetText()), std::string("3") + t::kOwnedCarsCountSeparator + "3");
}
} // namespace
} // namespace ownedcarspopuptest
