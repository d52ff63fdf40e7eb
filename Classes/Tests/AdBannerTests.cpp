/*
 * Tests the banner and interstitial wrappers against the host's ad views: placement, hiding,
 * rotation, actions, failures and reloading. Events come in through the host's static Deliver
 * functions, the notification centre or a direct delegate call, and results are read back from
 * frames, flags and captured standard output. The ad-type switch, the pause and the interstitial
 * state are process-wide, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/KavraADBanner.h"
#include "Classes/KavraShell.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Classes/UI/KavraViewController.h"
#include "Platform/Host/Ads.h"
#include "Platform/Host/ViewController.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
// A parent of 320 x 480 points.
class AdBannerTest : public ::testing::Test
{
protected:
    // Without these resets, the test that turns ad types off would make later medium rectangles
    // come out as standard banners.
    void TearDown() override
    {
        BannerView::SetInstancesAnswerAdType(true);
        KavraSetPausedState(false);
        KavraResetInterstitialPresentingState();
    }
    std::shared_ptr<View> parent = std::make_shared<View>(CGRect{0.0, 0.0, 320.0, 480.0});
};

struct Centre
{
    double x;
    double y;
};

// A frame gives the corner, while the expectations are written as centres: a banner at (0, 0) of
// 320 x 50 has its centre at (160, 25).
Centre CentreOf(const View& view)
{
    CGRect frame = view.GetFrame();
    return Centre{frame.x + frame.width / 2.0, frame.y + frame.height / 2.0};
}

TEST_F(AdBannerTest, LayoutCodesPlaceStandardBannersAndMediumRectangles)
{
    // Medium rectangles use two bits per axis: 0 top or left, 1 bottom or right, 2 centre, 3 the
    // user point. Layout 5 is 1 on both axes, so the centre is (320 - 150, 480 - 125) = (170,
    // 355). For a standard banner 13 counts only as bit 0, giving 480 - 25 = 455. In -1 bit 0 is
    // set as well, yet y is expected at 70, so manual placement has to take precedence over the
    // bits.
    struct Case
    {
        int type;
        int layout;
        double x;
        double y;
    };
    // Standard banners: 320 x 50, always centred, bit 0 only. Medium rectangles: 300 x 250. The user
    // point is (40, 70).
    const Case kCases[] = {
        {0, 0, 160.0, 25.0},   // top
        {0, 1, 160.0, 455.0},  // bottom
        {0, 2, 160.0, 25.0},   // bit 1 does not count
        {0, 13, 160.0, 455.0}, // nor do bits 2-3
        {0, -1, 160.0, 70.0},  // manual: the user point's y, centred
        {1, 5, 170.0, 355.0},  // bottom right
        {1, 0, 150.0, 125.0},  // top left
        {1, 10, 160.0, 240.0}, // centre, centre
        {1, 15, 40.0, 70.0},   // the user point by bits
        {1, -1, 40.0, 70.0},   // manual
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " layout " << c.layout);
        KavraADBanner banner(parent.get(), c.layout, c.type);
        banner.positionForUserLayout(40.0, 70.0);
        banner.showBanner(true);
        EXPECT_EQ(banner.view()->GetSuperview(), parent.get());
        EXPECT_EQ(banner.view()->GetBounds().size(),
                  c.type == 1 ? (CGSize{300.0, 250.0}) : (CGSize{320.0, 50.0}));
        Centre centre = CentreOf(*banner.view());
        EXPECT_EQ(centre.x, c.x);
        EXPECT_EQ(centre.y, c.y);
    }
    // Each banner was destroyed at the end of its pass, so an empty parent shows that the
    // destructor takes the view out.
    EXPECT_TRUE(parent->GetSubviews().empty());
}

// Asks for a medium rectangle at the bottom right and expects a standard banner: layout 5 then
// counts only by bit 0, so x is the centred 160 instead of 170 and y is 455.
TEST_F(AdBannerTest, WithoutAdTypesEveryBannerIsAStandardOne)
{
    BannerView::SetInstancesAnswerAdType(false);
    KavraADBanner banner(parent.get(), 5, 1);
    banner.showBanner(true);
    EXPECT_EQ(banner.view()->GetBounds().size(), (CGSize{320.0, 50.0}));
    EXPECT_EQ(CentreOf(*banner.view()).x, 160.0);
    EXPECT_EQ(CentreOf(*banner.view()).y, 455.0);
}

// The hidden centre is the parent's height plus the banner's, 480 + 50 = 530. The top edge is then
// at 505, clear of the parent.
TEST_F(AdBannerTest, AHiddenBannerSitsBelowTheBottomEdge)
{
    KavraADBanner banner(parent.get(), 0);
    // Created hidden.
    EXPECT_EQ(CentreOf(*banner.view()).y, 530.0);
    banner.showBanner(true);
    EXPECT_EQ(CentreOf(*banner.view()).y, 25.0);
    banner.showBanner(false);
    EXPECT_EQ(CentreOf(*banner.view()).y, 480.0 + 50.0);
    EXPECT_GE(banner.view()->GetFrame().y, 480.0);
    // A new layout must not bring a hidden banner back: shown, layout 1 would put the centre at
    // 455.
    banner.layoutBanner(1);
    EXPECT_EQ(CentreOf(*banner.view()).y, 530.0);
}

TEST_F(AdBannerTest, RotationHidesTheBannerAndShowsItAgainWhenItIsShowing)
{
    KavraADBanner banner(parent.get(), 1);
    banner.showBanner(true);
    NotificationCenter::Default().Post(kKavraViewWillRotate);
    EXPECT_TRUE(banner.view()->IsHidden());
    NotificationCenter::Default().Post(kKavraViewDidRotate);
    EXPECT_FALSE(banner.view()->IsHidden());
    // A banner hidden by its owner has to stay hidden through a rotation; the second notification
    // may only undo what the first one did.
    banner.showBanner(false);
    NotificationCenter::Default().Post(kKavraViewWillRotate);
    NotificationCenter::Default().Post(kKavraViewDidRotate);
    EXPECT_TRUE(banner.view()->IsHidden());
}

// The player's pause around actions and interstitials needs a started engine: the scripted run checks it.
TEST_F(AdBannerTest, ActionsRunUntilTheyFinishAndALoadedAdIsVisible)
{
    // The banner is never shown in this test, so loading alone must make adVisible true.
    KavraADBanner banner(parent.get(), 1);
    EXPECT_FALSE(banner.adVisible());
    BannerView::DeliverActionBegan();
    EXPECT_TRUE(banner.view()->actionInProgress);
    BannerView::DeliverActionFinished();
    EXPECT_FALSE(banner.view()->actionInProgress);
    BannerView::DeliverLoaded();
    EXPECT_TRUE(banner.adVisible());
}

TEST_F(AdBannerTest, ALoadFailureIsPrintedAndMovesTheBannerOffScreen)
{
    TemporaryFolder folder;
    std::string out = folder / "out.txt";
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    KavraADBanner banner(parent.get(), 0);
    banner.showBanner(true);
    {
        // The inner scope ends the redirection before the file is read, and keeps the test's own
        // output out of it.
        shelltest::RedirectedStdout redirect(fd);
        BannerView::DeliverFailure("no inventory");
    }
    ::close(fd);
    EXPECT_EQ(shelltest::ReadFile(out), "ADBannerView error: no inventory\n");
    EXPECT_FALSE(banner.showingBanner());
    // A failure ends in the same place as showBanner(false): 480 + 50.
    EXPECT_EQ(CentreOf(*banner.view()).y, 530.0);
}

// Both passes run the same life, load, show and close, and differ only in what is left afterwards.
// Each pass makes its own controller and interstitial, so nothing carries over but the presenting
// state, which has to be idle again after the close.
TEST_F(AdBannerTest, AnInterstitialCoversTheMainViewUntilClosedAndIsThenReloadedOrUnloaded)
{
    for (bool autoReload : {true, false})
    {
        SCOPED_TRACE(autoReload);
        KavraDefaultViewController controller;
        KavraInterstitialAd interstitial(&controller, autoReload);
        // Used only up to the close, since the wrapper then replaces or drops this ad.
        InterstitialAd* first = interstitial.view();
        ASSERT_NE(first, nullptr);
        InterstitialAd::DeliverLoaded();
        EXPECT_TRUE(first->IsLoaded());
        interstitial.show();
        EXPECT_EQ(KavraInterstitialPresentingState(), kInterstitialCovering);
        InterstitialAd::DeliverClosed();
        EXPECT_EQ(KavraInterstitialPresentingState(), kInterstitialIdle);
        if (autoReload)
        {
            ASSERT_NE(interstitial.view(), nullptr);
            // The first ad was loaded, so an unloaded one here proves that a new ad took its
            // place.
            EXPECT_FALSE(interstitial.view()->IsLoaded());
        }
        else
            EXPECT_EQ(interstitial.view(), nullptr);
    }
}

// Automatic reloading is off, yet a failure still brings a new ad, unlike a close, which leaves
// none.
TEST_F(AdBannerTest, AFailedInterstitialIsPrintedAndReplacedAtOnce)
{
    KavraDefaultViewController controller;
    KavraInterstitialAd interstitial(&controller, false);
    TemporaryFolder folder;
    std::string out = folder / "out.txt";
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    {
        shelltest::RedirectedStdout redirect(fd);
        interstitial.InterstitialAdDidFail(*interstitial.view(), "timed out");
    }
    ::close(fd);
    EXPECT_EQ(shelltest::ReadFile(out), "ADInterstitialAd error: timed out\n");
    ASSERT_NE(interstitial.view(), nullptr);
    // One live ad means the failed one was destroyed and not just replaced in the wrapper.
    EXPECT_EQ(InterstitialAd::LiveAds().size(), 1u);
}
} // namespace
