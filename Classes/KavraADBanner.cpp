/*
 * Turns a layout code and the parent's size into a banner frame, and pauses the player around ads.
 * A new layout, user point or visibility and the end of a rotation all lead to layoutBannerImpl,
 * which works the whole frame out again from the stored fields, so nothing depends on the previous
 * position. Interstitials follow a process-wide state instead: show() arms it, and the main view's
 * disappear and appear notifications then pause and resume the player. Ad events go on to the
 * engine as flags, or lead to a relayout or a fresh ad.
 */
#include "Classes/KavraADBanner.h"

#include <cstdio>

#include "Classes/KavraAppController.h"
#include "Classes/UI/KavraView.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/Window.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/ViewController.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
// Shared by all interstitials. It goes from idle to presenting in show(), to covering once the
// main view has gone (player paused), and back to idle when that view returns.
int s_InterstitialState = kInterstitialIdle;

void UpdateOrientationFromRootController()
{
    if (KavraAppController* controller = KavraAppController::Current())
        controller->updateOrientationFromController(controller->rootViewController());
}
} // namespace

KavraADBanner::KavraADBanner(View* parent, int layout, int type)
{
    m_View = BannerView::InstancesAnswerAdType() ? std::make_shared<BannerView>(type)
                                                 : std::make_shared<BannerView>();
    m_View->SetContentScaleFactor(HostMainScreenScale());
    if (parent != nullptr)
        m_View->SetBounds(parent->GetBounds());
    m_View->SetAutoresizingMask(kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight);
    m_View->delegate = this;

    // layoutBannerImpl reads both fields, so they are set before its first run below. Without a
    // parent that run returns at once.
    m_BannerLayout = layout;
    m_ShowingBanner = false;
    if (parent != nullptr)
        parent->AddSubview(m_View);

    orientBannerImpl(StatusBar::Shared().orientation);
    layoutBannerImpl();

    NotificationCenter& center = NotificationCenter::Default();
    center.AddObserver(this, kKavraViewWillRotate,
                       [this](const Notification& n) { orientationWillChange(n); });
    center.AddObserver(this, kKavraViewDidRotate, [this](const Notification& n) { orientationDidChange(n); });
    // Touches on the banner reach the engine in the main view's coordinates.
    KavraSetViewTouchMode(m_View.get(), 1);
}

KavraADBanner::~KavraADBanner()
{
    // The observers' lambdas hold a raw this and the view a raw delegate pointer, so both links
    // are cut before the members go. The view is shared and could otherwise live on in its
    // superview.
    NotificationCenter::Default().RemoveObserver(this);
    KavraClearViewTouchMode(m_View.get());
    m_View->delegate = nullptr;
    m_View->RemoveFromSuperview();
}

bool KavraADBanner::IsMedium() const
{
    // The ad type is asked only where instances answer it; elsewhere a banner counts as standard.
    return BannerView::InstancesAnswerAdType() && m_View->GetAdType() == kBannerAdTypeMediumRectangle;
}

double KavraADBanner::layoutXImpl(const View& parent) const
{
    const double parentWidth = parent.GetBounds().width;
    const double width = m_View->GetBounds().width;
    const bool medium = IsMedium();
    // In manual layout only a medium rectangle takes the user point's x.
    if (m_BannerLayout == -1)
        return medium ? m_UserLayoutCenterX : parentWidth / 2.0;
    if (!medium)
        return parentWidth / 2.0;
    // Layout 9 is binary 1001: 9 >> 2 is 2, so the ad is centred. Layout 5 gives 1: a 300 wide ad
    // in a 320 wide parent has its centre at 170 and touches the right edge.
    switch ((m_BannerLayout >> 2) & 3)
    {
    case 0:
        return width / 2.0;
    case 1:
        return parentWidth - width / 2.0;
    case 2:
        return parentWidth / 2.0;
    default:
        return m_UserLayoutCenterX;
    }
}

double KavraADBanner::layoutYImpl(const View& parent) const
{
    const double parentHeight = parent.GetBounds().height;
    const double height = m_View->GetBounds().height;
    // Being out of sight wins over every layout code, manual included. A 50 high banner in a 480
    // high parent gets its centre at 530, so its top edge lies at 505.
    if (!m_ShowingBanner)
        return parentHeight + height;
    if (m_BannerLayout == -1)
        return m_UserLayoutCenterY;
    // The mask 1 folds codes 2 and 3 to top and bottom for a standard banner (2 & 1 is 0, 3 & 1 is
    // 1); only a medium rectangle reaches the last two cases.
    switch (m_BannerLayout & (IsMedium() ? 3 : 1))
    {
    case 0:
        return height / 2.0;
    case 1:
        return parentHeight - height / 2.0;
    case 2:
        return parentHeight / 2.0;
    default:
        return m_UserLayoutCenterY;
    }
}

// The view takes its fitted size before the centre is worked out from it, so that the first layout
// (when the view still has the parent's size) places it like every later one.
void KavraADBanner::layoutBannerImpl()
{
    View* parent = m_View->GetSuperview();
    if (parent == nullptr)
        return;
    CGSize size = m_View->SizeThatFits(parent->GetBounds().size());
    CGRect bounds = m_View->GetBounds();
    m_View->SetBounds(CGRect{bounds.x, bounds.y, size.width, size.height});
    const auto x = float(layoutXImpl(*parent));
    const auto y = float(layoutYImpl(*parent));
    // The centre becomes a top-left origin. A 320 by 50 banner with layout 1 in a 320 by 480
    // parent has its centre at (160, 455), so the frame starts at (0, 430).
    m_View->SetFrame(CGRect{x - size.width / 2.0, y - size.height / 2.0, size.width, size.height});
    parent->SetNeedsLayout();
    parent->LayoutIfNeeded();
}

void KavraADBanner::layoutBanner(int layout)
{
    m_BannerLayout = layout;
    layoutBannerImpl();
}

// The point is the banner's centre in the parent's coordinates. It is kept under any layout, but
// moves the banner only where the layout code reads it.
void KavraADBanner::positionForUserLayout(double x, double y)
{
    m_UserLayoutCenterX = x;
    m_UserLayoutCenterY = y;
    layoutBannerImpl();
}

void KavraADBanner::showBanner(bool show)
{
    // Cleared even when show is false, because hiding works by position; the flag itself is for
    // the time of a rotation.
    m_View->SetHidden(false);
    m_ShowingBanner = show;
    layoutBannerImpl();
}

void KavraADBanner::orientationWillChange(const Notification&)
{
    m_View->SetHidden(true);
}

void KavraADBanner::orientationDidChange(const Notification& notification)
{
    // A banner that is not on show stays hidden after the turn, until the next showBanner.
    if (m_ShowingBanner)
        m_View->SetHidden(false);
    int orientation = 1;
    // A notification without a view, or a value outside 1 to 4, counts as orientation 1.
    if (const auto* view = static_cast<const KavraView*>(notification.object))
        orientation = view->contentOrientation();
    if (orientation < 1 || orientation > 4)
        orientation = 1;
    orientBannerImpl(orientation);
    layoutBannerImpl();
}

bool KavraADBanner::BannerViewActionShouldBegin(BannerView&, bool willLeave)
{
    // An action that leaves the application does not pause the player here;
    // BannerViewActionDidFinish clears the pause in either case.
    if (!willLeave)
        KavraSetPausedState(true);
    return true;
}

void KavraADBanner::BannerViewActionDidFinish(BannerView&)
{
    UpdateOrientationFromRootController();
    KavraSetPausedState(false);
    KavraSetBannerActionFinished();
}

void KavraADBanner::BannerViewDidLoadAd(BannerView&)
{
    KavraSetBannerLoaded();
}

void KavraADBanner::BannerViewDidFailToReceiveAd(BannerView&, const std::string& description)
{
    std::printf("ADBannerView error: %s\n", description.c_str());
    // A later load does not bring the banner back: BannerViewDidLoadAd only tells the engine, so
    // showBanner(true) has to be called again.
    m_ShowingBanner = false;
    layoutBannerImpl();
}

KavraInterstitialAd::KavraInterstitialAd(ViewController* controller, bool autoReload)
    : m_PresentController(controller), m_AutoReload(autoReload)
{
    // m_Observer is registered by address and its lambdas hold this, so the registration must end
    // before the object does.
    m_Observer.viewDidDisappear = [this](const Notification& n) { viewDidDisappear(n); };
    m_Observer.viewWillAppear = [this](const Notification& n) { viewWillAppear(n); };
    KavraAddViewNotificationObserver(&m_Observer);
    reloadAD();
}

KavraInterstitialAd::~KavraInterstitialAd()
{
    KavraRemoveViewNotificationObserver(&m_Observer);
    unloadAD();
}

void KavraInterstitialAd::show()
{
    // Set before the ad is presented, so that a viewDidDisappear arriving during that call already
    // finds the state.
    s_InterstitialState = kInterstitialPresenting;
    if (m_View)
        m_View->PresentFromViewController(m_PresentController);
}

void KavraInterstitialAd::unloadAD()
{
    if (m_View)
        m_View->delegate = nullptr;
    m_View.reset();
}

void KavraInterstitialAd::reloadAD()
{
    unloadAD();
    m_View = std::make_unique<InterstitialAd>();
    m_View->delegate = this;
}

void KavraInterstitialAd::viewDidDisappear(const Notification&)
{
    // The main view can disappear for other reasons; only a disappearance that follows show()
    // pauses the player.
    if (s_InterstitialState != kInterstitialPresenting)
        return;
    KavraSetPausedState(true);
    s_InterstitialState = kInterstitialCovering;
}

void KavraInterstitialAd::viewWillAppear(const Notification&)
{
    // Resumes only from the pause made by viewDidDisappear, so other appearances leave the paused
    // state alone.
    if (s_InterstitialState != kInterstitialCovering)
        return;
    KavraSetPausedState(false);
    s_InterstitialState = kInterstitialIdle;
}

void KavraInterstitialAd::InterstitialAdDidLoad(InterstitialAd&)
{
    KavraSetInterstitialLoaded();
}

bool KavraInterstitialAd::InterstitialAdActionShouldBegin(InterstitialAd&, bool)
{
    return true;
}

void KavraInterstitialAd::InterstitialAdDidFail(InterstitialAd&, const std::string& description)
{
    std::printf("ADInterstitialAd error: %s\n", description.c_str());
    // A failed ad is replaced whatever m_AutoReload says; that flag counts only in Finished.
    reloadAD();
}

void KavraInterstitialAd::InterstitialAdDidUnload(InterstitialAd&)
{
    Finished();
}

void KavraInterstitialAd::InterstitialAdActionDidFinish(InterstitialAd&)
{
    Finished();
}

void KavraInterstitialAd::Finished()
{
    UpdateOrientationFromRootController();
    if (m_AutoReload)
        reloadAD();
    else
        unloadAD();
}

int KavraInterstitialPresentingState()
{
    return s_InterstitialState;
}

void KavraResetInterstitialPresentingState()
{
    s_InterstitialState = kInterstitialIdle;
}
