#pragma once

// The platform's own advertisements in place of the phone's: a banner view and a full-screen
// interstitial, each reporting to its delegate. Nothing is fetched: the event script's "ad" commands
// say when every live banner or interstitial loaded, failed, ran its action or was closed. Main thread
// only.

#include <string>
#include <vector>

#include "Platform/Host/View.h"

class BannerView;
class InterstitialAd;
class ViewController;

class BannerViewDelegate
{
public:
    virtual ~BannerViewDelegate() = default;
    // willLeave: the action leaves the application. Answering NO cancels the action.
    virtual bool BannerViewActionShouldBegin(BannerView& banner, bool willLeave) = 0;
    virtual void BannerViewActionDidFinish(BannerView& banner) = 0;
    virtual void BannerViewDidLoadAd(BannerView& banner) = 0;
    virtual void BannerViewDidFailToReceiveAd(BannerView& banner, const std::string& description) = 0;
};

// Ad types.
enum
{
    kBannerAdTypeBanner = 0,
    kBannerAdTypeMediumRectangle = 1,
};

class BannerView : public View
{
public:
    // init: a standard banner.
    BannerView();
    // initWithAdType:.
    explicit BannerView(int adType);
    ~BannerView() override;

    // Whether instances answer initWithAdType: and adType (true on this host; tests turn it off).
    static bool InstancesAnswerAdType();
    static void SetInstancesAnswerAdType(bool answer);

    int GetAdType() const { return m_AdType; }
    // A standard banner is as wide as the size and 50 points high (66 from a width of 768 on); a medium
    // rectangle is 300 x 250.
    CGSize SizeThatFits(const CGSize& size) const;

    BannerViewDelegate* delegate = nullptr;
    bool bannerLoaded = false;
    bool actionInProgress = false;

    // The script's events, to every live banner.
    static std::vector<BannerView*> LiveBanners();
    static void DeliverLoaded();
    // A banner whose delegate lets the action begin runs it until DeliverActionFinished.
    static void DeliverActionBegan();
    static void DeliverActionFinished();
    static void DeliverFailure(const std::string& description);

private:
    int m_AdType = kBannerAdTypeBanner;
};

class InterstitialAdDelegate
{
public:
    virtual ~InterstitialAdDelegate() = default;
    virtual void InterstitialAdDidLoad(InterstitialAd& ad) = 0;
    virtual bool InterstitialAdActionShouldBegin(InterstitialAd& ad, bool willLeave) = 0;
    virtual void InterstitialAdDidFail(InterstitialAd& ad, const std::string& description) = 0;
    virtual void InterstitialAdDidUnload(InterstitialAd& ad) = 0;
    virtual void InterstitialAdActionDidFinish(InterstitialAd& ad) = 0;
};

class InterstitialAd
{
public:
    InterstitialAd();
    ~InterstitialAd();
    InterstitialAd(const InterstitialAd&) = delete;
    InterstitialAd& operator=(const InterstitialAd&) = delete;

    InterstitialAdDelegate* delegate = nullptr;
    bool IsLoaded() const { return m_Loaded; }
    // Covers the controller's view: the controller's view disappears (will, then did).
    void PresentFromViewController(ViewController* controller);
    ViewController* GetPresentingController() const { return m_Presenter; }

    static std::vector<InterstitialAd*> LiveAds();
    static void DeliverLoaded();
    // The player closes the presented ad: the presenting controller's view appears again (will, then did)
    // and the delegate hears that the action finished.
    static void DeliverClosed();

private:
    ViewController* m_Presenter = nullptr;
    bool m_Loaded = false;
};

struct ScriptEvent;
// The event script's ad commands.
void DeliverAdScriptEvent(const ScriptEvent& event);
