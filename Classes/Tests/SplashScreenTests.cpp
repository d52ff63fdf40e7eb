/*
 * Shows the splash screen on a simulated device and checks which launch image or interface file it
 * uses, which orientations its controller allows and what happens when the device turns. A test
 * first puts its launch files into a temporary folder, then calls Start, which writes the
 * Info.plist, makes the folder the main bundle and shows the splash at once. Results are read from
 * the splash flags, the status bar and the singletons for the splash, its controller and the
 * activity indicator. Device profile, screens and bundle path are process-wide, so TearDown sets
 * them back.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/KavraShell.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Host/Bundle.h"
#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/Screen.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/Window.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/iOS/PlatformUtilities.h"

namespace
{
// Only the elements; Start supplies the array around them.
const char kAllFour[] = "<string>UIInterfaceOrientationPortrait</string>"
                        "<string>UIInterfaceOrientationPortraitUpsideDown</string>"
                        "<string>UIInterfaceOrientationLandscapeRight</string>"
                        "<string>UIInterfaceOrientationLandscapeLeft</string>";

// A bundle with an Info.plist and launch files, a device profile, and a visible window of the main
// screen's size; everything forgotten afterwards.
class SplashScreenTest : public ::testing::Test
{
protected:
    // Launch files have to be in the folder before this call, since it ends by showing the splash.
    // Both strings go into the plist unescaped: orientations inside the array, extra after it as
    // further key and value pairs. A fatal assertion leaves only this function, so an unknown
    // profile name would let the test go on with a null window.
    void Start(const char* profileName, const std::string& orientations, const std::string& extra = "")
    {
        DeviceProfile profile;
        ASSERT_TRUE(GetBuiltinDeviceProfile(profileName, profile));
        // Comes before the screens are reset and the window is sized, so that both follow the
        // chosen device, such as 320 points of width for iphone5s.
        SetDeviceProfile(profile);
        Screen::ResetScreens();
        KavraComputeOSVersionFlags(profile.systemVersion->c_str());
        // Set after the flags are computed, so it holds whichever system version the profile
        // names.
        gOSVersion60 = true;
        KavraResetViewLayer();
        ResetPlatformUtilities();
        shelltest::WriteFile(folder / "Info.plist",
                             "<plist><dict><key>UISupportedInterfaceOrientations</key><array>" +
                                 orientations + "</array>" + extra + "</dict></plist>");
        Bundle::Main().SetPath(folder.Path());
        window = std::make_unique<Window>(HostMainScreenBounds(1));
        window->MakeKeyAndVisible();
        KavraShowSplashScreen(*window);
    }
    void TearDown() override
    {
        // The indicator is a subview of the splash, which sits in the window, so it is taken down
        // before the window goes.
        KavraHideActivityIndicator();
        window.reset();
        KavraResetViewLayer();
        ResetPlatformUtilities();
        Bundle::Main().SetPath("");
        SetDeviceProfile(DeviceProfile());
        Screen::ResetScreens();
        KavraComputeOSVersionFlags(nullptr);
    }
    void AddImage(const std::string& name) { shelltest::WriteFile(folder / (name + ".png"), "png"); }
    // The file the splash's image came from, without the folder; empty without an image.
    std::string ImageName() const
    {
        // Any missing link, be it splash, image view or image, gives the empty string, so a test
        // that expects a file name also proves that all three exist.
        SplashScreen* splash = SplashScreen::Instance();
        if (splash == nullptr || !splash->imageView() || !splash->imageView()->GetImage())
            return std::string();
        std::string path = splash->imageView()->GetImage()->path;
        // The extra 1 skips the slash: with the folder "/t/x", the path "/t/x/A.png" gives
        // "A.png".
        return path.substr(folder.Path().size() + 1);
    }

    TemporaryFolder folder;
    std::unique_ptr<Window> window;
};

TEST_F(SplashScreenTest, APortraitOnlyPhoneClearsTheLandscapeFlagsAndNeverTurns)
{
    AddImage("LaunchImage-700-568h@2x");
    // Landscape left is listed on purpose: on this phone, portrait in the list wins and the
    // landscape flag must come out cleared.
    Start("iphone5s", "<string>UIInterfaceOrientationPortrait</string>"
                      "<string>UIInterfaceOrientationLandscapeLeft</string>");
    const SplashFlags& flags = GetSplashFlags();
    EXPECT_TRUE(flags.portrait);
    EXPECT_FALSE(flags.landscapeLeft);
    EXPECT_FALSE(flags.rotating);
    EXPECT_EQ(ImageName(), "LaunchImage-700-568h@2x.png");
    EXPECT_EQ(window->GetRootViewController().get(), SplashScreenController::Instance());
    ASSERT_FALSE(window->GetSubviews().empty());
    EXPECT_EQ(window->GetSubviews().back().get(), SplashScreen::Instance());
    // The mask has one bit per orientation, 1 shifted left by its number, so portrait alone (1)
    // gives 2.
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 2u);
    // The device turns to 3, but the interface stays at orientation 1 and the splash keeps its
    // upright width.
    HostRotateDevice(3);
    EXPECT_EQ(StatusBar::Shared().orientation, 1);
    EXPECT_EQ(SplashScreen::Instance()->GetBounds().width, 320.0);
}

TEST_F(SplashScreenTest, ATabletAllowingAllFourSwitchesBetweenPortraitAndLandscapeImages)
{
    AddImage("LaunchImage-700-Portrait@2x~ipad");
    AddImage("LaunchImage-700-Landscape@2x~ipad");
    Start("ipad-air2", kAllFour);
    EXPECT_TRUE(GetSplashFlags().rotating);
    EXPECT_EQ(ImageName(), "LaunchImage-700-Portrait@2x~ipad.png");
    HostRotateDevice(4);
    EXPECT_EQ(ImageName(), "LaunchImage-700-Landscape@2x~ipad.png");
    // The long side of the tablet's screen is now the width, so the view turned together with the
    // image.
    EXPECT_EQ(SplashScreen::Instance()->GetBounds().width, 1024.0);
    // Upside down is still a portrait orientation and brings back the portrait image.
    HostRotateDevice(2);
    EXPECT_EQ(ImageName(), "LaunchImage-700-Portrait@2x~ipad.png");
}

TEST_F(SplashScreenTest, ALandscapeOnlyInterfaceFileIsTurnedToLandscapeLeft)
{
    shelltest::WriteFile(folder / "LaunchScreen.nib", "nib");
    Start("iphone6",
          "<string>UIInterfaceOrientationLandscapeRight</string><string>UIInterfaceOrientationLandscapeLeft</"
          "string>",
          "<key>UILaunchStoryboardName</key><string>LaunchScreen</string>");
    const SplashFlags& flags = GetSplashFlags();
    EXPECT_TRUE(flags.interfaceFile);
    EXPECT_TRUE(flags.landscapeOnlyInterfaceFile);
    // Both landscape orientations are in the list, but only landscape right is kept for an
    // interface file without portrait.
    EXPECT_TRUE(flags.landscapeRight);
    EXPECT_FALSE(flags.landscapeLeft);
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->xibView());
    EXPECT_FALSE(splash->imageView());
    // The controller allows only landscape right: the interface turned to it and the view is landscape.
    EXPECT_EQ(StatusBar::Shared().orientation, 3);
    // The phone's 375 by 667 points with the sides exchanged.
    EXPECT_NEAR(splash->GetBounds().width, 667.0, 1e-9);
    EXPECT_NEAR(splash->GetBounds().height, 375.0, 1e-9);
    // The interface file's view takes on the splash's bounds during layout, which is run by hand
    // here.
    splash->LayoutSubviews();
    EXPECT_NEAR(splash->xibView()->GetBounds().width, 667.0, 1e-9);
}

TEST_F(SplashScreenTest, AMissingImageOrInterfaceFileLeavesTheSplashEmpty)
{
    // The plist names an interface file that is not in the folder. The splash then falls back to
    // an image view, which stays without an image because there is no launch image either.
    Start("iphone6plus", kAllFour, "<key>UILaunchStoryboardName</key><string>Other</string>");
    EXPECT_TRUE(GetSplashFlags().rotating); // 736 points
    EXPECT_FALSE(GetSplashFlags().interfaceFile);
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    ASSERT_TRUE(SplashScreen::Instance()->imageView());
    EXPECT_EQ(ImageName(), "");
    // Hiding removes the view from the window and clears both singletons, so pointers to them must
    // not be kept across this call.
    KavraHideSplashScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
    EXPECT_TRUE(window->GetSubviews().empty());
}

TEST_F(SplashScreenTest, AnEmptyOrientationListAllowsNothingAndTheSplashStaysUpright)
{
    AddImage("LaunchImage-800-667h@2x");
    // With nothing allowed the mask is 0, yet a portrait image is still chosen and a turn of the
    // device changes nothing.
    Start("iphone6", "");
    const SplashFlags& flags = GetSplashFlags();
    EXPECT_FALSE(flags.portrait || flags.portraitUpsideDown || flags.landscapeRight || flags.landscapeLeft);
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 0u);
    EXPECT_EQ(ImageName(), "LaunchImage-800-667h@2x.png");
    HostRotateDevice(3);
    EXPECT_EQ(StatusBar::Shared().orientation, 1);
    EXPECT_EQ(SplashScreen::Instance()->GetBounds().width, 375.0);
}

TEST_F(SplashScreenTest, AnOrientationListOfTheWrongTypeIsReportedAndReadAsEmpty)
{
    // Must exist before Start, which is where the list is read and the message logged.
    ScopedLogCapture log;
    // One integer among the strings is enough for the message, while the portrait flag is still
    // set.
    Start("iphone6", "<string>UIInterfaceOrientationPortrait</string><integer>3</integer>");
    EXPECT_TRUE(GetSplashFlags().portrait);
    EXPECT_NE(
        log.All().find("Info.plist value \"UISupportedInterfaceOrientations\" is not an array of strings; "
                       "it is ignored"),
        std::string::npos)
        << log.All();
}

TEST_F(SplashScreenTest, TheIndicatorFollowsItsStyleAndIsShownOnce)
{
    Start("iphone6", kAllFour);
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash, nullptr);
    // A negative style means no indicator, so no instance is created.
    KavraShowActivityIndicator(*splash, -1);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    KavraShowActivityIndicator(*splash, 2);
    ASSERT_NE(ActivityIndicator::Instance(), nullptr);
    ActivityIndicator* first = ActivityIndicator::Instance();
    // While an indicator exists, another call changes nothing: the instance stays the same and
    // keeps style 2, not 0.
    KavraShowActivityIndicator(*splash, 0);
    EXPECT_EQ(ActivityIndicator::Instance(), first);
    EXPECT_EQ(first->style(), 2);
    EXPECT_TRUE(first->isAnimating());
    EXPECT_EQ(first->GetSuperview(), splash);
    first->LayoutSubviews();
    // Layout centers the indicator on the splash: its middle lies at 187.5 of 375 points.
    EXPECT_NEAR(first->GetFrame().x + first->GetFrame().width / 2.0, 375.0 / 2.0, 1e-9);
    KavraHideActivityIndicator();
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
}
} // namespace
