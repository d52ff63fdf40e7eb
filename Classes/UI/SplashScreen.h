#pragma once

// The splash view shown between launch and the first game frame: the bundle's launch image that fits
// the device, screen, scale, system version and orientation, or the "LaunchScreen" interface file, under
// its own controller as the window's root until the game UI replaces it. Main thread only.

#include <memory>
#include <string>

#include "Platform/Host/ViewController.h"

class Window;

// Set once by create: (the orientation flags from Info.plist "UISupportedInterfaceOrientations").
struct SplashFlags
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    // A tablet, or a main screen of 736 points on either side.
    bool rotating = false;
    // The launch storyboard is "LaunchScreen", system 8.0 or later, not a tablet.
    bool interfaceFile = false;
    // An interface-file splash allowing neither portrait orientation.
    bool landscapeOnlyInterfaceFile = false;
};
const SplashFlags& GetSplashFlags();

// The launch image's name (without ".png") for the code under the flags, or empty for an interface-file
// splash. mainScreenWidth/Height are points, scale the main screen's.
std::string KavraSplashImageName(const SplashFlags& flags, bool tablet, double scale, double mainScreenWidth,
                                 double mainScreenHeight, bool osVersion70, int code);

class SplashScreen : public ImageView
{
public:
    explicit SplashScreen(const CGRect& frame) : ImageView(frame) {}
    // The one splash view, or null.
    static SplashScreen* Instance();

    void updateOrientation(int code);
    void LayoutSubviews() override;
    void unloadImage();
    void freeSubviews();
    const std::shared_ptr<ImageView>& imageView() const { return m_ImageView; }
    const std::shared_ptr<View>& xibView() const { return m_XibView; }

private:
    std::shared_ptr<ImageView> m_ImageView;
    std::shared_ptr<View> m_XibView;
};

class SplashScreenController : public ViewController
{
public:
    static ViewControllerClass& StaticClass();
    const ViewControllerClass& GetClass() const override { return StaticClass(); }
    // The one controller, or null.
    static SplashScreenController* Instance();

    void create(Window& window);
    void WillRotateToInterfaceOrientation(int orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int fromOrientation) override;
};

// Orientation bodies: 1 -> portrait flag, 2 -> upside down, 3 -> landscape right, 4 -> landscape left.
int KavraSplashShouldAutorotateImpl(ViewController& self, int interfaceOrientation);

void KavraShowSplashScreen(Window& window);
void KavraHideSplashScreen();
// Forgets the splash, its flags and the added methods (a new run in the same process).
void KavraResetSplashScreen();
