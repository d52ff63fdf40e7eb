/*
 * Keeps one list of the banners that exist and one of the interstitials, and plays scripted ad
 * events on them. Constructors enter an object in its list and destructors take it out, so the
 * lists hold raw pointers and own nothing. DeliverAdScriptEvent picks a delivery function by the
 * event's value; that function updates the state of the listed ads and tells their delegates. The
 * three video values set the advertising client's scripted result instead.
 */
#include "Platform/Host/Ads.h"

#include <algorithm>

#include "Platform/AdClient/AdClient.h"
#include "Platform/Host/EventScript.h"
#include "Platform/Host/ViewController.h"

namespace
{
bool s_AnswersAdType = true;

// The list is built on first use, so a banner constructed during static initialization elsewhere
// still finds it ready.
std::vector<BannerView*>& Banners()
{
    static std::vector<BannerView*> s_Banners;
    return s_Banners;
}

std::vector<InterstitialAd*>& Interstitials()
{
    static std::vector<InterstitialAd*> s_Ads;
    return s_Ads;
}

// Keeps the order of the remaining items; an item that is not in the list changes nothing.
template <typename T> void Forget(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Compares addresses only and never reads through the item, so it may be asked about an ad that
// has already been destroyed.
template <typename T> bool IsLive(const std::vector<T*>& list, T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}
} // namespace

BannerView::BannerView()
{
    Banners().push_back(this);
}

BannerView::BannerView(int adType) : m_AdType(adType)
{
    Banners().push_back(this);
}

BannerView::~BannerView()
{
    Forget(Banners(), this);
}

bool BannerView::InstancesAnswerAdType()
{
    return s_AnswersAdType;
}

void BannerView::SetInstancesAnswerAdType(bool answer)
{
    s_AnswersAdType = answer;
}

CGSize BannerView::SizeThatFits(const CGSize& size) const
{
    // A medium rectangle ignores the offered size. Otherwise the width alone decides: 767 gives a
    // height of 50, 768 gives 66.
    if (m_AdType == kBannerAdTypeMediumRectangle)
        return CGSize{300.0, 250.0};
    return CGSize{size.width, size.width >= 768.0 ? 66.0 : 50.0};
}

std::vector<BannerView*> BannerView::LiveBanners()
{
    return Banners();
}

// Each delivery works on a copy and skips what went meanwhile: a delegate may create or destroy ads.
void BannerView::DeliverLoaded()
{
    for (BannerView* banner : LiveBanners())
    {
        if (!IsLive(Banners(), banner))
            continue;
        // Set before the delegate is called, so the delegate already sees the banner as loaded.
        // The banner is not touched after the call, since the delegate may have destroyed it.
        banner->bannerLoaded = true;
        if (banner->delegate != nullptr)
            banner->delegate->BannerViewDidLoadAd(*banner);
    }
}

void BannerView::DeliverActionBegan()
{
    // A banner whose action is running is not asked again. The delegate's answer becomes the flag,
    // so after a refusal DeliverActionFinished passes the banner over.
    for (BannerView* banner : LiveBanners())
        if (IsLive(Banners(), banner) && banner->delegate != nullptr && !banner->actionInProgress)
            banner->actionInProgress = banner->delegate->BannerViewActionShouldBegin(*banner, false);
}

void BannerView::DeliverActionFinished()
{
    for (BannerView* banner : LiveBanners())
        if (IsLive(Banners(), banner) && banner->actionInProgress)
        {
            // Cleared even without a delegate, and before the callback, so the delegate sees the
            // action as over.
            banner->actionInProgress = false;
            if (banner->delegate != nullptr)
                banner->delegate->BannerViewActionDidFinish(*banner);
        }
}

void BannerView::DeliverFailure(const std::string& description)
{
    for (BannerView* banner : LiveBanners())
    {
        if (!IsLive(Banners(), banner))
            continue;
        // A failure also takes back an earlier load.
        banner->bannerLoaded = false;
        if (banner->delegate != nullptr)
            banner->delegate->BannerViewDidFailToReceiveAd(*banner, description);
    }
}

InterstitialAd::InterstitialAd()
{
    Interstitials().push_back(this);
}

InterstitialAd::~InterstitialAd()
{
    Forget(Interstitials(), this);
}

void InterstitialAd::PresentFromViewController(ViewController* controller)
{
    if (controller == nullptr || m_Presenter != nullptr)
        return;
    // The presenter doubles as the "is presented" mark. It is set before the view callbacks, so
    // presenting again from inside them returns at once.
    m_Presenter = controller;
    controller->ViewWillDisappear(true);
    controller->ViewDidDisappear(true);
}

std::vector<InterstitialAd*> InterstitialAd::LiveAds()
{
    return Interstitials();
}

void InterstitialAd::DeliverLoaded()
{
    for (InterstitialAd* ad : LiveAds())
    {
        if (!IsLive(Interstitials(), ad))
            continue;
        ad->m_Loaded = true;
        if (ad->delegate != nullptr)
            ad->delegate->InterstitialAdDidLoad(*ad);
    }
}

void InterstitialAd::DeliverClosed()
{
    for (InterstitialAd* ad : LiveAds())
    {
        if (!IsLive(Interstitials(), ad))
            continue;
        ViewController* presenter = ad->m_Presenter;
        if (presenter == nullptr)
            continue;
        // Cleared before the view callbacks, so code running in them sees the ad as no longer
        // presented and can present it again; the local copy still names the controller to call.
        ad->m_Presenter = nullptr;
        presenter->ViewWillAppear(true);
        presenter->ViewDidAppear(true);
        // The delegate may release the ad.
        if (IsLive(Interstitials(), ad) && ad->delegate != nullptr)
            ad->delegate->InterstitialAdActionDidFinish(*ad);
    }
}

void DeliverAdScriptEvent(const ScriptEvent& event)
{
    switch (event.value)
    {
    case ScriptEvent::kBannerLoaded:
        BannerView::DeliverLoaded();
        break;
    case ScriptEvent::kBannerAction:
        BannerView::DeliverActionBegan();
        break;
    case ScriptEvent::kBannerFinish:
        BannerView::DeliverActionFinished();
        break;
    case ScriptEvent::kBannerFail:
        // A failure event without a payload reaches the delegates with an empty description.
        BannerView::DeliverFailure(event.payload.value_or(std::string()));
        break;
    case ScriptEvent::kInterstitialLoaded:
        InterstitialAd::DeliverLoaded();
        break;
    case ScriptEvent::kInterstitialClose:
        InterstitialAd::DeliverClosed();
        break;
    // The video results touch no banner or interstitial.
    case ScriptEvent::kVideoFinish:
        adclient::SetScriptedResult(adclient::kFinished);
        break;
    case ScriptEvent::kVideoSkip:
        adclient::SetScriptedResult(adclient::kSkipped);
        break;
    case ScriptEvent::kVideoFail:
        adclient::SetScriptedResult(adclient::kFailed);
        break;
    default:
        break;
    }
}
