/*
 * Calls the view layer's helpers directly, with no run of the player: orientation codes and
 * transforms, the bodies of the view controller methods, Info.plist lookups, splash image names
 * and the rendering view itself. Tables of cases hold the inputs and expected answers, and the
 * streamed value names the case that failed. Much of what the helpers read is state that outlives
 * a single test, such as the OS version flags, the screen manager, the bundle path and the view's
 * layer class. Tests therefore put back the flags they change, and the fixtures' TearDown clears
 * what was kept, so the order in which tests run does not matter to them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Classes/KavraShell.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/InfoPlistValues.h"
#include "Classes/UI/KavraView.h"
#include "Classes/UI/KavraViewController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Host/Bundle.h"
#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/Window.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/iOS/PlatformUtilities.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/Tests/ScreenManagerTestSupport.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The same number is read in several scales. Orientation 3, for example, has the autorotation bit
// 1 << 2 = 4 but the mask 1 << 3 = 8, so a bit and a mask must not be exchanged.
TEST(KavraOrientation, CodesMasksAndTheirPlatformValues)
{
    struct Case
    {
        int value, code, bit, toUIKit;
        unsigned mask;
    };
    // Values outside 1 to 4 fall back to portrait in the code, the bit and the platform value, yet
    // their mask is 0. A caller that needs a usable mask cannot count on the portrait fallback
    // there.
    const Case cases[] = {{1, 1, 1, 1, 2}, {2, 2, 2, 2, 4}, {3, 3, 4, 3, 8}, {4, 4, 8, 4, 16},
                          {0, 1, 1, 1, 0}, {5, 1, 1, 1, 0}, {6, 1, 1, 1, 0}, {-1, 1, 1, 1, 0}};
    for (const Case& c : cases)
    {
        KavraOrientation orientation = KavraOrientationFromUIKit(c.value);
        EXPECT_EQ(orientation.code, c.code) << c.value;
        EXPECT_EQ(orientation.autorotationBit, c.bit) << c.value;
        EXPECT_EQ(KavraOrientationToUIKit(c.value), c.toUIKit) << c.value;
        EXPECT_EQ(KavraOrientationMask(c.value), c.mask) << c.value;
    }
}

TEST(KavraOrientation, TransformsAndTheTurnBetweenTwoOrientations)
{
    // Indexed by code - 1: upright, half a turn, then a quarter turn each way for the two
    // landscapes. The sine check is what tells code 3 from code 4, since the cosine of both is 0.
    const double angles[] = {0.0, kPi, kPi / 2.0, -kPi / 2.0};
    for (int code = 1; code <= 4; ++code)
    {
        CGAffineTransform t = KavraOrientationTransform(code);
        EXPECT_NEAR(t.a, std::cos(angles[code - 1]), 1e-12) << code;
        EXPECT_NEAR(t.b, std::sin(angles[code - 1]), 1e-12) << code;
    }
    // Codes without an orientation give the identity, compared exactly because no trigonometry may
    // leave a rounding error in it.
    for (int code : {0, 5, -1})
    {
        CGAffineTransform t = KavraOrientationTransform(code);
        EXPECT_EQ(t.a, 1.0);
        EXPECT_EQ(t.b, 0.0);
    }
    // From landscape left to landscape right is half a turn.
    CGAffineTransform turn = KavraTransformBetweenOrientations(3, 4);
    // The angles are 90 and -90 degrees, so the difference is 180 degrees in size: cosine -1 and
    // sine 0, whichever way the turn goes.
    EXPECT_NEAR(turn.a, -1.0, 1e-12);
    EXPECT_NEAR(turn.b, 0.0, 1e-12);
}

TEST(KavraOrientation, ApplyingATransformTurnsTheBoundsOfTheViewsSize)
{
    // The flag is global and is put back on the last line. The checks between are EXPECTs, which
    // carry on after a failure; an ASSERT here would return early and leave the changed flag to
    // later tests.
    bool saved = gOSVersion80;
    HostResetOrientation();
    // Both settings of the flag must lead to the same bounds. The controller and the view are made
    // anew in each pass, so the second pass does not start from the first one's transform.
    for (bool os80 : {true, false})
    {
        gOSVersion80 = os80;
        ViewController controller;
        View view(CGRect{0, 0, 320, 568});
        KavraApplyOrientationTransform(controller, view, 3);
        // A quarter turn swaps the sides: 320 x 568 becomes 568 x 320.
        EXPECT_NEAR(view.GetBounds().width, 568.0, 1e-9);
        EXPECT_NEAR(view.GetBounds().height, 320.0, 1e-9);
        // Turning on to the other landscape keeps the size; back to portrait restores it.
        KavraApplyOrientationTransform(controller, view, 4);
        EXPECT_NEAR(view.GetBounds().width, 568.0, 1e-9);
        KavraApplyOrientationTransform(controller, view, 1);
        EXPECT_NEAR(view.GetBounds().width, 320.0, 1e-9);
        EXPECT_NEAR(view.GetTransform().a, 1.0, 1e-12);
    }
    gOSVersion80 = saved;
}

// Gives the controller method tests a screen manager and a folder for their own Info.plist. The
// controllers keep values they have read, and the bundle path is shared by the whole process, so
// TearDown has to clear both before the next test.
class OrientationMethodsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        KavraResetViewControllers();
        Bundle::Main().SetPath("");
    }
    // Takes only the entries of the top dictionary and adds the surrounding elements. The file
    // name stays the same, so a second call in one test replaces the first plist.
    void WritePlist(const std::string& body)
    {
        shelltest::WriteFile(folder / "Info.plist", "<plist><dict>" + body + "</dict></plist>");
        Bundle::Main().SetPath(folder.Path());
    }
    ScopedScreenManager screen;
    TemporaryFolder folder;
};

// The allowed mask counts only for request 5, automatic rotation. Requests 2 and 3 are answered
// with their own masks, 4 and 8, although the settings here allow just portrait and landscape
// right.
TEST_F(OrientationMethodsTest, TheDefaultControllersBodiesFollowTheRequestAndTheAllowedMask)
{
    ViewController self;
    GetScreenManager().EnableAutorotation(kAutorotateToPortrait | kAutorotateToLandscapeRight, true);
    struct Case
    {
        int requested;
        int supported;
        int shouldAutorotate[4]; // for interface orientations 1 to 4
    };
    // Request 5 joins the masks of the two allowed orientations, 2 | 16, and so accepts
    // orientations 1 and 4. The last three requests are invalid: the supported mask falls back to
    // portrait, 2, while the per-orientation question is refused for all four.
    const Case cases[] = {
        {5, 2 | 16, {1, 0, 0, 1}}, {1, 2, {1, 0, 0, 0}}, {2, 4, {0, 1, 0, 0}}, {3, 8, {0, 0, 1, 0}},
        {4, 16, {0, 0, 0, 1}},     {0, 2, {0, 0, 0, 0}}, {6, 2, {0, 0, 0, 0}}, {-1, 2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        GetScreenManager().RequestOrientation(c.requested);
        EXPECT_EQ(KavraSupportedOrientationsImpl(self, 0), c.supported) << c.requested;
        for (int o = 1; o <= 4; ++o)
            EXPECT_EQ(KavraShouldAutorotateToOrientationImpl(self, o), c.shouldAutorotate[o - 1])
                << c.requested << " " << o;
    }
    // The last request of the table was -1, so this answer is 1 even when no single orientation
    // was accepted.
    EXPECT_EQ(KavraShouldAutorotateImpl(self, 0), 1);
    // Settings that allow no orientation leave automatic rotation with an empty mask.
    GetScreenManager().EnableAutorotation(kAutorotateToPortrait | kAutorotateToLandscapeRight, false);
    GetScreenManager().RequestOrientation(5);
    // Here the mask is really 0: the portrait fallback of the invalid requests does not apply to
    // automatic rotation.
    EXPECT_EQ(KavraSupportedOrientationsImpl(self, 0), 0);
    EXPECT_EQ(KavraShouldAutorotateToOrientationImpl(self, 1), 0);
}

TEST_F(OrientationMethodsTest, MethodsAreAddedOnlyWhereNoneExistsAndTheFixedControllersKeepTheirMask)
{
    bool saved = gOSVersion60;
    // The pass with true has to come first. With false the same call adds the per-orientation
    // method to this shared class, and the check for its absence would then fail.
    gOSVersion60 = true;
    KavraAddViewControllerMethods(KavraDefaultViewController::StaticClass());
    const ViewControllerClass& cls = KavraDefaultViewController::StaticClass();
    EXPECT_EQ(cls.GetOwnMethod(ViewControllerSelector::kShouldAutorotateToInterfaceOrientation), nullptr);
    EXPECT_STREQ(cls.GetOwnTypes(ViewControllerSelector::kSupportedInterfaceOrientations), "I8@0:4");
    EXPECT_STREQ(cls.GetOwnTypes(ViewControllerSelector::kPreferredStatusBarStyle), "i8@0:4");
    gOSVersion60 = false;
    KavraAddViewControllerMethods(KavraDefaultViewController::StaticClass());
    EXPECT_STREQ(cls.GetOwnTypes(ViewControllerSelector::kShouldAutorotateToInterfaceOrientation),
                 "c12@0:4i8");
    // Put back before the loop below, whose ASSERT can leave the test early.
    gOSVersion60 = saved;

    // A method body that follows the request would give one and the same mask for all four
    // controllers. Getting 2, 4, 8 and 16 in turn shows that adding methods left each controller's
    // own answer in place.
    GetScreenManager().RequestOrientation(5);
    const unsigned masks[] = {2, 4, 8, 16};
    for (int code = 1; code <= 4; ++code)
    {
        std::shared_ptr<KavraViewControllerBase> fixed = KavraCreateFixedOrientationController(code);
        ASSERT_TRUE(fixed);
        KavraAddViewControllerMethods(const_cast<ViewControllerClass&>(fixed->GetClass()));
        EXPECT_EQ(fixed->SupportedInterfaceOrientations(), masks[code - 1]) << code;
    }
    EXPECT_FALSE(KavraCreateFixedOrientationController(0));
    EXPECT_FALSE(KavraCreateFixedOrientationController(5));
}

TEST_F(OrientationMethodsTest, TheStatusBarComesFromInfoPlistReadOnce)
{
    ViewController self;
    struct Case
    {
        const char* body;
        int hidden;
        int style;
        const char* warning; // null: none
    };
    // Without entries the bar is hidden with style 0. Both black styles map to 1, and an integer 0
    // passes as a boolean false without a warning. A value of the wrong type is reported and the
    // default is used.
    const Case cases[] = {
        {"", 1, 0, nullptr},
        {"<key>UIStatusBarHidden</key><false/><key>UIStatusBarStyle</"
         "key><string>UIStatusBarStyleBlackOpaque</string>",
         0, 1, nullptr},
        {"<key>UIStatusBarStyle</key><string>UIStatusBarStyleBlackTranslucent</string>", 1, 1, nullptr},
        {"<key>UIStatusBarStyle</key><string>UIStatusBarStyleDefault</string>", 1, 0, nullptr},
        {"<key>UIStatusBarHidden</key><integer>0</integer>", 0, 0, nullptr},
        {"<key>UIStatusBarHidden</key><string>NO</string>", 1, 0,
         "Info.plist value \"UIStatusBarHidden\" is not a boolean; it is ignored"},
        {"<key>UIStatusBarStyle</key><integer>1</integer>", 1, 0,
         "Info.plist value \"UIStatusBarStyle\" is not a string; it is ignored"},
    };
    for (const Case& c : cases)
    {
        WritePlist(c.body);
        // Drops the values kept from the previous case; otherwise this case would be answered from
        // the earlier plist.
        KavraResetViewControllers();
        // Made inside the loop so that a warning from one case cannot satisfy or spoil the check
        // of the next.
        ScopedLogCapture log;
        EXPECT_EQ(KavraPrefersStatusBarHiddenImpl(self, 0), c.hidden) << c.body;
        EXPECT_EQ(KavraPreferredStatusBarStyleImpl(self, 0), c.style) << c.body;
        if (c.warning != nullptr)
            EXPECT_NE(log.All().find(c.warning), std::string::npos) << log.All();
        else
            EXPECT_EQ(log.All(), "");
        // Kept: a changed file is not read again.
        WritePlist("<key>UIStatusBarHidden</key><false/>");
        // In the cases that expect 1, a fresh read of the rewritten file would answer 0.
        EXPECT_EQ(KavraPrefersStatusBarHiddenImpl(self, 0), c.hidden);
    }
}

// A name is built from the OS part, the orientation word, the height, the scale and the tablet
// suffix. The orientation word appears only when the rotating flag is set, and an interface file
// leaves no image name at all.
TEST(SplashImageName, NamesPerDeviceAndOrientation)
{
    SplashFlags all;
    all.portrait = all.portraitUpsideDown = all.landscapeRight = all.landscapeLeft = true;
    SplashFlags portraitOnly;
    portraitOnly.portrait = true;
    SplashFlags rotatingAll = all;
    rotatingAll.rotating = true;
    SplashFlags rotatingLandscape;
    rotatingLandscape.landscapeLeft = rotatingLandscape.landscapeRight = rotatingLandscape.rotating = true;
    SplashFlags interfaceFile = all;
    interfaceFile.interfaceFile = true;

    struct Case
    {
        const SplashFlags* flags;
        bool tablet;
        double scale, width, height;
        bool os70;
        int code;
        const char* name;
    };
    // The height part comes from the longer side: 736 x 414 and 414 x 736 both give 736h. The
    // scale in the name can differ from the device's: 375 x 667 at scale 3 still takes @2x, a
    // tablet at 3 takes @2x, and a phone at 4 takes @3x.
    const Case cases[] = {
        {&portraitOnly, false, 2, 320, 568, true, 1, "LaunchImage-700-568h@2x"},
        {&portraitOnly, false, 2, 320, 568, false, 1, "LaunchImage-568h@2x"},
        {&portraitOnly, false, 2, 375, 667, true, 1, "LaunchImage-800-667h@2x"},
        {&portraitOnly, false, 3, 375, 667, true, 1, "LaunchImage-800-667h@2x"},
        {&rotatingAll, false, 3, 736, 414, true, 3, "LaunchImage-800-Landscape-736h@3x"},
        {&rotatingAll, false, 3, 414, 736, true, 1, "LaunchImage-800-Portrait-736h@3x"},
        {&rotatingAll, true, 2, 768, 1024, true, 1, "LaunchImage-700-Portrait@2x~ipad"},
        {&rotatingAll, true, 2, 1024, 768, true, 4, "LaunchImage-700-Landscape@2x~ipad"},
        {&rotatingAll, true, 3, 1024, 768, false, 2, "LaunchImage-Portrait@2x~ipad"},
        {&rotatingAll, true, 1, 1024, 768, true, 3, "LaunchImage-700-Landscape~ipad"},
        // Codes outside 1-4 and orientations the plist refuses take the first allowed kind.
        {&rotatingLandscape, true, 2, 1024, 768, true, 1, "LaunchImage-700-Landscape@2x~ipad"},
        {&rotatingAll, true, 2, 1024, 768, true, 0, "LaunchImage-700-Portrait@2x~ipad"},
        {&all, false, 1, 320, 480, false, 1, "LaunchImage"},
        {&all, false, 4, 320, 480, true, 1, "LaunchImage-700@3x"},
        {&interfaceFile, false, 2, 375, 667, true, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KavraSplashImageName(*c.flags, c.tablet, c.scale, c.width, c.height, c.os70, c.code),
                  c.name)
            << c.name;
}

TEST(InfoPlistValues, WrongTypesAreReportedAndAnswerTheDefault)
{
    TemporaryFolder folder;
    shelltest::WriteFile(
        folder / "Info.plist",
        "<plist><dict><key>Style</key><string>2</string><key>List</key><array><string>a</string>"
        "<integer>1</integer><string>b</string></array><key>Flat</key><string>x</string>"
        "<key>Count</key><integer>7</integer></dict></plist>");
    Bundle::Main().SetPath(folder.Path());
    ScopedLogCapture log;
    // The string "2" is not converted to a number: the default comes back with a warning. A
    // missing key also gives the default, but silently.
    EXPECT_EQ(KavraInfoInteger("Style", -1), -1);
    EXPECT_EQ(KavraInfoInteger("Count", -1), 7);
    EXPECT_EQ(KavraInfoInteger("Missing", -1), -1);
    // The integer in the middle is left out and reported, while the strings around it are kept in
    // order.
    EXPECT_EQ(KavraInfoStringArray("List"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(KavraInfoStringArray("Flat").empty());
    std::vector<std::string> messages;
    // Keeps the first line of each message, as further lines may follow it. Without a line break,
    // find returns npos and substr keeps the whole text.
    for (const std::string& text : log.Texts())
        messages.push_back(text.substr(0, text.find('\n')));
    // The whole list is compared, so a warning for "Count" or "Missing" would fail the test as
    // well.
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Info.plist value \"Style\" is not an integer; it is ignored",
                                        "Info.plist value \"List\" is not an array of strings; it is ignored",
                                        "Info.plist value \"Flat\" is not an array; it is ignored"}));
    Bundle::Main().SetPath("");
}
} // namespace

namespace
{
// The layer class is static and the observers sit in the shared notification centre. An observer
// left behind would hold references to locals of a finished test, so TearDown removes them.
class KavraViewTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        KavraRenderingView::ResetLayerClass();
        NotificationCenter::Default().RemoveAllObservers();
    }
    ScopedScreenManager screen;
};

TEST_F(KavraViewTest, TheLayerClassFollowsTheAPIAndTheViewReportsItsPixels)
{
    struct Case
    {
        int api;
        const char* layerClass;
    };
    const Case cases[] = {{0, "CALayer"}, {2, "CAEAGLLayer"}, {3, "CAEAGLLayer"}, {4, "CAMetalLayer"}};
    for (const Case& c : cases)
    {
        // Clears the choice of the previous case before the next API sets its own. The view is
        // constructed after that, since its layer is of the class chosen by then.
        KavraRenderingView::ResetLayerClass();
        KavraRenderingView::InitializeForAPI(c.api);
        KavraView view(CGRect{0, 0, 375, 667}, 2.0);
        EXPECT_EQ(view.layer().className, c.layerClass) << c.api;
        EXPECT_TRUE(view.IsMultipleTouchEnabled());
        EXPECT_TRUE(view.IsExclusiveTouch());
        // Metal: the layer may be read back and its drawable has the pixel size.
        EXPECT_EQ(view.layer().framebufferOnly, c.api != 4);
        EXPECT_EQ(view.layer().drawableWidth, c.api == 4 ? 750.0 : 0.0);
        // The content orientation starts at 0 and is reported as 1.
        EXPECT_EQ(GetScreenState().systemWidth, 750);
        EXPECT_EQ(GetScreenState().systemHeight, 1334);
        EXPECT_EQ(GetScreenState().orientation, 1);
        // The bounds stay in points, while the screen state above holds pixels: 375 x 667 at scale
        // 2 is 750 x 1334.
        EXPECT_EQ(view.GetLayerBoundsSize(), (CGSize{375, 667}));
    }
}

TEST_F(KavraViewTest, ASizeChangeMarksTheSurfaceAndRotationsPostTheirNotifications)
{
    std::vector<std::string> posted;
    // Only its address is used, as the identity of the observer.
    int owner = 0;
    for (const char* name : {kKavraViewWillRotate, kKavraViewDidRotate})
        NotificationCenter::Default().AddObserver(&owner, name,
                                                  [&](const Notification& n) { posted.push_back(n.name); });
    KavraView view(CGRect{0, 0, 375, 667}, 2.0);
    view.LayoutSubviews();
    // A layout that finds the size unchanged must not ask for a new surface.
    EXPECT_FALSE(view.needsRecreate());
    // The content orientation changes at once, before the bounds do, so the layout that follows
    // reports the new size together with orientation 3.
    view.willRotateTo(3);
    EXPECT_EQ(view.contentOrientation(), 3);
    view.SetBounds(CGRect{0, 0, 667, 375});
    view.LayoutSubviews();
    EXPECT_TRUE(view.needsRecreate());
    EXPECT_EQ(GetScreenState().systemWidth, 1334);
    EXPECT_EQ(GetScreenState().orientation, 3);
    // Without graphics the rebuild only clears the mark.
    view.didRotate();
    EXPECT_FALSE(view.needsRecreate());
    EXPECT_EQ(posted, (std::vector<std::string>{kKavraViewWillRotate, kKavraViewDidRotate}));
}
} // namespace
