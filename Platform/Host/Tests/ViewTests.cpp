/*
 * Drives views, controller classes, windows and device rotation, and checks results mostly through
 * a log of calls. The recording view and controller append to one shared list, so the order
 * between different objects can be compared as well as the calls themselves. A rotation request is
 * tested against the mask; if it passes, the controller hears will-rotate, the view is laid out at
 * its new size, and the controller hears did-rotate. Orientation and device profile outlive a
 * single test, so tests that change them put them back, and those that read the log clear it
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Host/Application.h"
#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/EventScript.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/View.h"
#include "Platform/Host/ViewController.h"
#include "Platform/Host/Window.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

namespace
{
std::vector<std::string> s_ViewCalls;

// Uses the bounds, not the frame, so a transform does not alter the text. %g drops the decimals of
// whole numbers: 375.0 by 667.0 gives "375x667".
std::string Size(const View& view)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%gx%g", view.GetBounds().width, view.GetBounds().height);
    return text;
}

// Records the size at the moment of layout, which shows whether the new bounds were already set by
// then.
class LayoutRecordingView : public View
{
public:
    void LayoutSubviews() override { s_ViewCalls.push_back("layout " + Size(*this)); }
};

// The rotation entries hold sizes and orientations, so a test can tell what had changed at each
// step. A view must be set before a rotation, because will-rotate reads its size.
class RecordingController : public ViewController
{
public:
    void WillRotateToInterfaceOrientation(int orientation, double) override
    {
        s_ViewCalls.push_back("will-rotate " + std::to_string(orientation) + " " + Size(*GetView()));
    }
    void DidRotateFromInterfaceOrientation(int from) override
    {
        // Logs both the orientation passed in and the current one, to show that the controller
        // already reports the new one here.
        s_ViewCalls.push_back("did-rotate from " + std::to_string(from) + " now " +
                              std::to_string(GetInterfaceOrientation()));
    }
    void ViewWillAppear(bool) override { s_ViewCalls.push_back(m_Name + " will-appear"); }
    void ViewDidAppear(bool) override { s_ViewCalls.push_back(m_Name + " did-appear"); }
    void ViewWillDisappear(bool) override { s_ViewCalls.push_back(m_Name + " will-disappear"); }
    void ViewDidDisappear(bool) override { s_ViewCalls.push_back(m_Name + " did-disappear"); }
    // Tells two controllers apart in the appearance entries; the rotation entries leave it out.
    std::string m_Name = "root";
};

TEST(HostView, TransformsFramesAndTheLayerSize)
{
    CGAffineTransform quarter = CGAffineTransform::Rotation(M_PI / 2.0);
    // A turn followed by its inverse must give the identity. The comparison allows a small error
    // because pi / 2 is not exact in a double.
    CGAffineTransform back = quarter.Concat(quarter.Invert());
    EXPECT_NEAR(back.a, 1.0, 1e-12);
    EXPECT_NEAR(back.b, 0.0, 1e-12);
    // Two quarter turns make a half turn, whose a is cos(180 degrees) = -1.
    CGAffineTransform half = quarter.Concat(quarter);
    EXPECT_NEAR(half.a, -1.0, 1e-12);

    View view(CGRect{0, 0, 320, 568});
    // The layer is measured in pixels: 320 * 2 = 640 and 568 * 2 = 1136.
    view.SetContentScaleFactor(2.0);
    EXPECT_EQ(view.layer().GetPixelWidth(), 640);
    EXPECT_EQ(view.layer().GetPixelHeight(), 1136);
    // Turned by a quarter, the frame is the bounds' box on its side around the same centre.
    view.SetTransform(quarter);
    // The centre stays at x = 160 while the box becomes 568 wide, so the frame's x is 160 - 284 =
    // -124.
    CGRect frame = view.GetFrame();
    EXPECT_NEAR(frame.width, 568.0, 1e-9);
    EXPECT_NEAR(frame.height, 320.0, 1e-9);
    EXPECT_NEAR(frame.x + frame.width / 2.0, 160.0, 1e-9);
}

TEST(HostView, SubviewsAreHeldAndFollowTheirSuperviewsSize)
{
    auto parent = std::make_shared<View>(CGRect{0, 0, 100, 200});
    auto flexible = std::make_shared<View>(CGRect{0, 0, 100, 200});
    flexible->SetAutoresizingMask(kViewAutoresizingFlexibleWidth | kViewAutoresizingFlexibleHeight);
    auto fixed = std::make_shared<View>(CGRect{0, 0, 10, 10});
    parent->AddSubview(flexible);
    parent->AddSubview(fixed);
    // Width grows by 100 and height shrinks by 100. The flexible view takes on both changes, 100 +
    // 100 and 200 - 100, while the one without a mask keeps its size.
    parent->SetBounds(CGRect{0, 0, 200, 100});
    EXPECT_EQ(Size(*flexible), "200x100");
    EXPECT_EQ(Size(*fixed), "10x10");

    // The end of the list is the front, so this leaves the fixed view at index 0, where the
    // removal below finds it.
    parent->BringSubviewToFront(flexible.get());
    EXPECT_EQ(parent->GetSubviews().back(), flexible);
    std::weak_ptr<View> gone = fixed;
    // The parent now holds the last reference, so removing the view from it must destroy the view.
    fixed.reset();
    parent->GetSubviews().front()->RemoveFromSuperview();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(parent->GetSubviews().size(), 1u);
    // The test still holds the flexible view, which outlives its parent and must not keep a
    // pointer to it.
    parent.reset();
    EXPECT_EQ(flexible->GetSuperview(), nullptr);
}

// This and Yes share a signature but have different addresses, so the test can tell by pointer
// which one a lookup found. Neither is called here.
int AlwaysLandscapeRight(ViewController&, int)
{
    return 8;
}
int Yes(ViewController&, int)
{
    return 1;
}

// Adding fails where the class itself already has the method, while one that is merely inherited
// may be overridden.
TEST(HostViewController, AddedMethodsKeepTheClassesOwnAndAreFoundThroughSuperclasses)
{
    ViewControllerClass base("Base", &ViewController::StaticClass());
    ViewControllerClass derived("Derived", &base);
    EXPECT_TRUE(base.AddMethod(ViewControllerSelector::kSupportedInterfaceOrientations, "I8@0:4",
                               &AlwaysLandscapeRight));
    // Sealing makes the methods added so far the class's own: the next add is refused, and
    // ResetAddedMethods later leaves them in place.
    base.SealOwnMethods();
    EXPECT_FALSE(base.AddMethod(ViewControllerSelector::kSupportedInterfaceOrientations, "I8@0:4", &Yes));
    EXPECT_EQ(derived.FindMethod(ViewControllerSelector::kSupportedInterfaceOrientations),
              &AlwaysLandscapeRight);
    // The derived class may override what it only inherits.
    EXPECT_TRUE(derived.AddMethod(ViewControllerSelector::kSupportedInterfaceOrientations, "I8@0:4", &Yes));
    EXPECT_STREQ(derived.GetOwnTypes(ViewControllerSelector::kSupportedInterfaceOrientations), "I8@0:4");
    EXPECT_EQ(derived.FindMethod(ViewControllerSelector::kSupportedInterfaceOrientations), &Yes);
    // Drops the override added to the derived class. The base's method was sealed and survives its
    // own reset, so the lookup from the derived class climbs to it again.
    derived.ResetAddedMethods();
    base.ResetAddedMethods();
    EXPECT_EQ(derived.FindMethod(ViewControllerSelector::kSupportedInterfaceOrientations),
              &AlwaysLandscapeRight);
    // No class along the chain has this method, so the lookup ends with null.
    EXPECT_EQ(derived.FindMethod(ViewControllerSelector::kShouldAutorotate), nullptr);
    EXPECT_STREQ(ViewControllerSelectorName(ViewControllerSelector::kShouldAutorotateToInterfaceOrientation),
                 "shouldAutorotateToInterfaceOrientation:");
}

TEST(HostWindow, TheRootControllerBringsItsViewAndTheAppearanceCallbacks)
{
    HostResetOrientation();
    s_ViewCalls.clear();
    Window window(HostMainScreenBounds(1));
    auto first = std::make_shared<RecordingController>();
    first->m_Name = "first";
    // The view is created without a size; the window gives it its own, 375x667, as checked below.
    first->SetView(std::make_shared<View>());
    window.SetRootViewController(first);
    EXPECT_TRUE(s_ViewCalls.empty()); // hidden: no appearance callbacks
    // Adds no entries for the first controller either: the list compared below starts with its
    // disappearance, and nothing clears it in between.
    window.MakeKeyAndVisible();
    EXPECT_EQ(Window::GetKeyWindow(), &window);
    EXPECT_EQ(Size(*first->GetView()), "375x667");

    auto second = std::make_shared<RecordingController>();
    second->m_Name = "second";
    second->SetView(std::make_shared<View>());
    window.SetRootViewController(second);
    // The two controllers' callbacks interleave: both "will" calls come before both "did" calls,
    // with the outgoing controller first in each pair.
    EXPECT_EQ(s_ViewCalls, (std::vector<std::string>{"first will-disappear", "second will-appear",
                                                     "first did-disappear", "second did-appear"}));
    // The outgoing controller's view must have left the window, or there would be two subviews.
    ASSERT_EQ(window.GetSubviews().size(), 1u);
    EXPECT_EQ(window.GetSubviews()[0], second->GetView());
    window.SetRootViewController(nullptr);
    HostResetOrientation();
}

// Builds its window during launch, so the window exists before the scripted rotations arrive.
struct RotationDelegate : ApplicationDelegate
{
    bool DidFinishLaunching(const LaunchOptions&) override
    {
        window = std::make_unique<Window>(HostMainScreenBounds(1));
        controller = std::make_shared<RecordingController>();
        controller->SetView(std::make_shared<LayoutRecordingView>());
        window->SetRootViewController(controller);
        window->MakeKeyAndVisible();
        return true;
    }
    std::unique_ptr<Window> window;
    std::shared_ptr<RecordingController> controller;
};

// Application::Run gets the delegate by name, so the test registers this function under the same
// name it passes to Run.
std::unique_ptr<ApplicationDelegate> MakeRotationDelegate()
{
    return std::make_unique<RotationDelegate>();
}

TEST(HostRotation, ScriptedRotationsTestTheMaskThenTurnTheInterface)
{
    HostResetOrientation();
    s_ViewCalls.clear();
    TemporaryFolder folder;
    {
        // The inner block closes the stream, which writes the script to disk before the host reads
        // it.
        std::ofstream out(folder / "script.txt");
        // 2 is refused by a phone's default mask; 3 then 4 keep the landscape size; 1 turns back.
        out << "@1 rotate 3\n@2 rotate 2\n@3 rotate 4\n@4 rotate 1\n@5 rotate 1\n";
    }
    // Both strings must stay alive and unchanged while argv is in use, because argv keeps pointers
    // into them.
    std::string home = folder / "Home";
    std::string script = folder / "script.txt";
    // Six ticks are enough to reach the last script line, at tick 5.
    std::vector<const char*> argv = {"p", "--home", home.c_str(), "--script", script.c_str(), "--ticks", "6"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(int(argv.size()), argv.data(), options, error)) << error;
    ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
    RegisterApplicationDelegateClass("RotationDelegate", &MakeRotationDelegate);
    EXPECT_EQ(Application::Run(int(argv.size()), argv.data(), "RotationDelegate"), 0);
    TeardownHostEnvironment();
    // Five rotate lines give three turns of three entries each. Rotating to 2 is refused, and the
    // second rotate to 1 changes nothing. will-rotate still sees the old size and layout the new
    // one; going from 3 to 4 keeps 667x375 but is laid out all the same.
    EXPECT_EQ(s_ViewCalls, (std::vector<std::string>{
                               "will-rotate 3 375x667", "layout 667x375", "did-rotate from 1 now 3",
                               "will-rotate 4 667x375", "layout 667x375", "did-rotate from 3 now 4",
                               "will-rotate 1 667x375", "layout 375x667", "did-rotate from 4 now 1"}));
    EXPECT_EQ(HostGetDeviceOrientation(), 1);
    HostResetOrientation();
}

TEST(HostRotation, ARefusedOrientationIsTakenWhenTheControllerLaterAllowsIt)
{
    HostResetOrientation();
    s_ViewCalls.clear();
    Window window(HostMainScreenBounds(1));
    auto controller = std::make_shared<RecordingController>();
    controller->SetView(std::make_shared<LayoutRecordingView>());
    window.SetRootViewController(controller);
    window.MakeKeyAndVisible();
    // Drops whatever showing the window recorded, so that the next check sees just the rotation.
    s_ViewCalls.clear();
    // The phone's mask refuses 2, so the interface stays at 1, but the device orientation is
    // remembered as 2 for a later attempt.
    HostRotateDevice(2);
    EXPECT_TRUE(s_ViewCalls.empty());
    EXPECT_EQ(StatusBar::Shared().orientation, 1);
    // 0 and 5 lie outside 1 to 4 and leave the remembered 2 as it was.
    HostRotateDevice(0);
    HostRotateDevice(5);
    EXPECT_EQ(HostGetDeviceOrientation(), 2);

    DeviceProfile pad;
    ASSERT_TRUE(GetBuiltinDeviceProfile("ipad-air2", pad));
    SetDeviceProfile(pad);
    // Turning the device again is not needed: with the tablet profile in place the mask allows 2,
    // and this call tries the remembered orientation once more.
    ViewController::AttemptRotationToDeviceOrientation();
    EXPECT_EQ(StatusBar::Shared().orientation, 2);
    EXPECT_EQ(s_ViewCalls.front(), "will-rotate 2 375x667");
    // Puts the default profile back, since later tests count on the phone's size and mask.
    SetDeviceProfile(DeviceProfile());
    window.SetRootViewController(nullptr);
    HostResetOrientation();
}

TEST(EventScript, RotateTakesOneOrientationFromOneToFour)
{
    EventScript script;
    std::string error;
    ASSERT_TRUE(ParseEventScript("@3 rotate 4\n", "s", script, error)) << error;
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].kind, ScriptEvent::kRotate);
    EXPECT_EQ(script.events[0].value, 4);
    // The bad lines cover a missing value, both neighbours of the range, and a word. 12 shows that
    // the whole number is judged, not just its first digit, which would pass as 1.
    for (const char* bad : {"@1 rotate", "@1 rotate 0", "@1 rotate 5", "@1 rotate 12", "@1 rotate x"})
    {
        EXPECT_FALSE(ParseEventScript(bad, "s", script, error)) << bad;
        EXPECT_EQ(error, "script s:1: rotate takes an orientation from 1 to 4");
    }
}
} // namespace
