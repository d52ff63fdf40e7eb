#include "Classes/UI/SplashScreen.h"

#include <algorithm>
#include <cstdio>

#include "Classes/KavraShell.h"
#include "Classes/UI/InfoPlistValues.h"
#include "Classes/UI/KavraViewController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Host/Bundle.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/Window.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
SplashFlags s_Flags;
std::shared_ptr<SplashScreen> s_Splash;
std::shared_ptr<SplashScreenController> s_Controller;
bool s_MethodsAdded = false;

bool Contains(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

int SplashSupportedOrientations(ViewController&, int)
{
    return (s_Flags.portrait ? 2 : 0) | (s_Flags.portraitUpsideDown ? 4 : 0) |
           (s_Flags.landscapeRight ? 8 : 0) | (s_Flags.landscapeLeft ? 16 : 0);
}

int SplashShouldAutorotate(ViewController&, int)
{
    return 1;
}

ViewControllerClass& MakeSplashClass()
{
    static ViewControllerClass s_Class("SplashScreenController", &ViewController::StaticClass());
    s_Class.AddMethod(ViewControllerSelector::kShouldAutorotate, "c8@0:4", &SplashShouldAutorotate);
    s_Class.AddMethod(ViewControllerSelector::kSupportedInterfaceOrientations, "I8@0:4",
                      &SplashSupportedOrientations);
    s_Class.SealOwnMethods();
    return s_Class;
}

// The interface file: a placeholder view when the bundle holds "LaunchScreen.nib", else null.
std::shared_ptr<View> LoadLaunchScreenInterfaceFile()
{
    if (Bundle::Main().PathForResource("LaunchScreen", "nib").empty())
        return nullptr;
    return std::make_shared<View>();
}
} // namespace

const SplashFlags& GetSplashFlags()
{
    return s_Flags;
}

std::string KavraSplashImageName(const SplashFlags& flags, bool tablet, double scale, double mainScreenWidth,
                                 double mainScreenHeight, bool osVersion70, int code)
{
    if (flags.interfaceFile)
        return std::string();
    const char* o = "";
    if (flags.rotating)
    {
        bool anyPortrait = flags.portrait || flags.portraitUpsideDown;
        bool anyLandscape = flags.landscapeRight || flags.landscapeLeft;
        if ((code == 1 || code == 2) && anyPortrait)
            o = "-Portrait";
        else if ((code == 3 || code == 4) && anyLandscape)
            o = "-Landscape";
        else
            o = anyPortrait ? "-Portrait" : "-Landscape";
    }
    char name[96];
    if (tablet)
    {
        const char* v = osVersion70 ? "-700" : "";
        double s = std::min(scale, 2.0);
        const char* suffix = s > 1.0 ? "@2x" : "";
        std::snprintf(name, sizeof(name), "LaunchImage%s%s%s~ipad", v, o, suffix);
        return name;
    }
    double s = std::min(scale, 3.0);
    const char* suffix = s > 2.0 ? "@3x" : s > 1.0 ? "@2x" : "";
    const char* v = osVersion70 ? "-700" : "";
    const char* h = "";
    auto either = [&](double side) { return mainScreenWidth == side || mainScreenHeight == side; };
    if (either(568.0))
        h = "-568h";
    else if (either(667.0))
    {
        h = "-667h";
        v = "-800";
        // A zoomed larger phone shows the 667-point screen at scale 3: the image is the @2x one.
        if (scale > 2.0)
            suffix = "@2x";
    }
    else if (either(736.0))
    {
        h = "-736h";
        v = "-800";
    }
    std::snprintf(name, sizeof(name), "LaunchImage%s%s%s%s", v, o, h, suffix);
    return name;
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash.get();
}

void SplashScreen::updateOrientation(int code)
{
    if (s_Flags.interfaceFile)
    {
        if (m_XibView)
            return;
        m_XibView = LoadLaunchScreenInterfaceFile();
        if (m_XibView)
            AddSubview(m_XibView);
        return;
    }
    CGRect bounds = HostMainScreenBounds(StatusBar::Shared().orientation);
    std::string name = KavraSplashImageName(s_Flags, HostUserInterfaceIdiom() != 0, HostMainScreenScale(),
                                            bounds.width, bounds.height, gOSVersion70, code);
    std::shared_ptr<HostImage> image =
        HostImageWithContentsOfFile(Bundle::Main().PathForResource(name, "png"));
    if (m_ImageView)
    {
        unloadImage();
        m_ImageView->SetImage(std::move(image));
    }
    else
    {
        m_ImageView = std::make_shared<ImageView>(std::move(image));
        AddSubview(m_ImageView);
    }
}

void SplashScreen::LayoutSubviews()
{
    if (m_XibView)
        m_XibView->SetFrame(GetBounds());
    else if (m_ImageView)
        m_ImageView->SetFrame(GetBounds());
}

void SplashScreen::unloadImage()
{
    if (m_ImageView && m_ImageView->GetImage())
        m_ImageView->SetImage(nullptr);
}

void SplashScreen::freeSubviews()
{
    if (m_ImageView)
    {
        m_ImageView->RemoveFromSuperview();
        unloadImage();
        m_ImageView.reset();
    }
    if (m_XibView)
    {
        m_XibView->RemoveFromSuperview();
        m_XibView.reset();
    }
}

ViewControllerClass& SplashScreenController::StaticClass()
{
    static ViewControllerClass& s_Class = MakeSplashClass();
    return s_Class;
}

SplashScreenController* SplashScreenController::Instance()
{
    return s_Controller.get();
}

void SplashScreenController::create(Window& window)
{
    std::vector<std::string> orientations = KavraInfoStringArray("UISupportedInterfaceOrientations");
    s_Flags = SplashFlags();
    s_Flags.portrait = Contains(orientations, "UIInterfaceOrientationPortrait");
    s_Flags.portraitUpsideDown = Contains(orientations, "UIInterfaceOrientationPortraitUpsideDown");
    s_Flags.landscapeRight = Contains(orientations, "UIInterfaceOrientationLandscapeRight");
    s_Flags.landscapeLeft = Contains(orientations, "UIInterfaceOrientationLandscapeLeft");

    CGRect bounds = HostMainScreenBounds(StatusBar::Shared().orientation);
    bool tablet = HostUserInterfaceIdiom() != 0;
    s_Flags.rotating = tablet || bounds.height == 736.0 || bounds.width == 736.0;
    const char* storyboard = KavraLaunchStoryboardName();
    s_Flags.interfaceFile =
        storyboard != nullptr && std::string(storyboard) == "LaunchScreen" && gOSVersion80 && !tablet;
    s_Flags.landscapeOnlyInterfaceFile =
        s_Flags.interfaceFile && !s_Flags.portrait && !s_Flags.portraitUpsideDown;

    s_Splash = std::make_shared<SplashScreen>(bounds);
    s_Splash->SetContentScaleFactor(HostMainScreenScale());
    if (s_Flags.rotating)
    {
        s_Splash->SetAutoresizingMask(kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight);
        s_Splash->SetAutoresizesSubviews(true);
    }
    else if (s_Flags.portrait || s_Flags.portraitUpsideDown)
        s_Flags.landscapeRight = s_Flags.landscapeLeft = false;
    if (s_Flags.interfaceFile && s_Flags.landscapeRight)
        s_Flags.landscapeLeft = false;

    SetView(s_Splash);
    SetWantsFullScreenLayout(true);
    window.AddSubview(s_Splash);
    window.SetRootViewController(s_Controller);
    window.BringSubviewToFront(s_Splash.get());

    int code = KavraOrientationFromUIKit(GetInterfaceOrientation()).code;
    s_Splash->updateOrientation(code);
    KavraApplyOrientationTransform(*this, *s_Splash,
                                   s_Flags.rotating                     ? code
                                   : s_Flags.landscapeOnlyInterfaceFile ? 3
                                                                        : 1);
}

void SplashScreenController::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    if (s_Flags.rotating && s_Splash)
        s_Splash->updateOrientation(KavraOrientationFromUIKit(orientation).code);
    ViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void SplashScreenController::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    if (!s_Flags.rotating && s_Splash)
        KavraApplyOrientationTransform(*this, *s_Splash, s_Flags.landscapeOnlyInterfaceFile ? 3 : 1);
    ViewController::DidRotateFromInterfaceOrientation(fromOrientation);
}

int KavraSplashShouldAutorotateImpl(ViewController&, int interfaceOrientation)
{
    switch (interfaceOrientation)
    {
    case 1:
        return s_Flags.portrait;
    case 2:
        return s_Flags.portraitUpsideDown;
    case 3:
        return s_Flags.landscapeRight;
    case 4:
        return s_Flags.landscapeLeft;
    default:
        return 0;
    }
}

void KavraShowSplashScreen(Window& window)
{
    if (!s_MethodsAdded)
    {
        s_MethodsAdded = true;
        ViewControllerClass& cls = SplashScreenController::StaticClass();
        if (!gOSVersion60)
            cls.AddMethod(ViewControllerSelector::kShouldAutorotateToInterfaceOrientation, "c12@0:4i8",
                          &KavraSplashShouldAutorotateImpl);
        KavraAddStatusBarMethods(cls);
    }
    s_Controller = std::make_shared<SplashScreenController>();
    s_Controller->create(window);
}

void KavraHideSplashScreen()
{
    if (s_Splash)
    {
        s_Splash->RemoveFromSuperview();
        s_Splash->freeSubviews();
        s_Splash.reset();
    }
    if (s_Controller)
    {
        s_Controller->SetView(nullptr);
        s_Controller.reset();
    }
}

void KavraResetSplashScreen()
{
    KavraHideSplashScreen();
    s_Flags = SplashFlags();
    s_MethodsAdded = false;
    SplashScreenController::StaticClass().ResetAddedMethods();
}
