#pragma once

// The shell's holders for the platform's own advertisements. KavraADBanner places a banner view inside a
// parent view by a layout code and keeps it placed across rotations; KavraInterstitialAd shows an
// interstitial full screen. The player is paused while an ad's action runs or an interstitial covers the
// game. Their events reach scripts through the engine's platform-event flags. Main thread only.
//
// Layout code: -1 manual (the user point); otherwise bits 0-1 the vertical place (0 top, 1 bottom,
// 2 centre, 3 the user point's y) and bits 2-3 the horizontal one (0 left, 1 right, 2 centre, 3 the user
// point's x). A standard banner reads only bit 0 and is always centred horizontally.

#include <memory>

#include "Classes/KavraShell.h"
#include "Platform/Host/Ads.h"

class ViewController;

class KavraADBanner : public BannerViewDelegate
{
public:
    // initWithParent:layout:type: (initWithParent:layout: is type 0). Starts hidden below the parent.
    KavraADBanner(View* parent, int layout, int type = kBannerAdTypeBanner);
    ~KavraADBanner() override;
    KavraADBanner(const KavraADBanner&) = delete;
    KavraADBanner& operator=(const KavraADBanner&) = delete;

    void layoutBanner(int layout);
    void positionForUserLayout(double x, double y);
    // Hiding moves the banner below the parent's bottom edge.
    void showBanner(bool show);
    BannerView* view() const { return m_View.get(); }
    // Whether the banner view holds a loaded ad.
    bool adVisible() const { return m_View->bannerLoaded; }
    int bannerLayout() const { return m_BannerLayout; }
    bool showingBanner() const { return m_ShowingBanner; }

    double layoutXImpl(const View& parent) const;
    double layoutYImpl(const View& parent) const;
    void layoutBannerImpl();
    // Nothing turns with the interface on this platform's banners.
    void orientBannerImpl(int orientation) { (void)orientation; }
    void orientationWillChange(const Notification& notification);
    void orientationDidChange(const Notification& notification);

    bool BannerViewActionShouldBegin(BannerView& banner, bool willLeave) override;
    void BannerViewActionDidFinish(BannerView& banner) override;
    void BannerViewDidLoadAd(BannerView& banner) override;
    void BannerViewDidFailToReceiveAd(BannerView& banner, const std::string& description) override;

private:
    bool IsMedium() const;

    std::shared_ptr<BannerView> m_View;
    double m_UserLayoutCenterX = 0.0;
    double m_UserLayoutCenterY = 0.0;
    int m_BannerLayout = 0;
    bool m_ShowingBanner = false;
};

// Presenting states.
enum
{
    kInterstitialIdle = 0,
    kInterstitialPresenting = 1,
    kInterstitialCovering = 2,
};

class KavraInterstitialAd : public InterstitialAdDelegate
{
public:
    // controller: presents the ad (not retained). autoReload: a fresh ad after one finished or unloaded.
    KavraInterstitialAd(ViewController* controller, bool autoReload);
    ~KavraInterstitialAd() override;
    KavraInterstitialAd(const KavraInterstitialAd&) = delete;
    KavraInterstitialAd& operator=(const KavraInterstitialAd&) = delete;

    void show();
    void unloadAD();
    void reloadAD();
    // Null after unloadAD.
    InterstitialAd* view() const { return m_View.get(); }

    void InterstitialAdDidLoad(InterstitialAd& ad) override;
    bool InterstitialAdActionShouldBegin(InterstitialAd& ad, bool willLeave) override;
    void InterstitialAdDidFail(InterstitialAd& ad, const std::string& description) override;
    void InterstitialAdDidUnload(InterstitialAd& ad) override;
    void InterstitialAdActionDidFinish(InterstitialAd& ad) override;

    // The main view's appearance: the player pauses while the ad covers it.
    void viewDidDisappear(const Notification& notification);
    void viewWillAppear(const Notification& notification);

private:
    void Finished();

    std::unique_ptr<InterstitialAd> m_View;
    ViewController* m_PresentController;
    bool m_AutoReload;
    KavraViewObserver m_Observer;
};

// The process-wide presenting state (a new run in the same process resets it with Reset).
int KavraInterstitialPresentingState();
void KavraResetInterstitialPresentingState();
