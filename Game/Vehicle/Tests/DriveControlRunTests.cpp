// The touch controls in runs of the player on a 1136 x 640 screen: touches through the host's touch
// source, the kit's UI camera and the controls' own box colliders. Drive buttons held by two fingers,
// slide-off, release by the recorded finger only, SetVisible; the steering pad's value and return to
// centre; the look slider's accumulation outside its collider; the steering wheel's quarter; the HUD
// button's and the click relay's clicks through the kit.

#include <cmath>
#include <fstream>
#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/GameTexts.h"
#include "Game/Tests/Support/GameRunBundle.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Game/Vehicle/Input/HudButtons.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TouchSteering.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace drivecontrolruntest
{
namespace
{
namespace ke = kavraengine;
using uikittest::AddKit;
using uikittest::JourneyRow;
using uikittest::MakeObject;

constexpr int kControlLayer = 8;

class DriveControlRun : public uikittest::UiKitRunTest
{
protected:
    void SetUp() override
    {
        gametest::WriteGameBundle(folder / "Bundle", &RegisterBundleClasses, bundletest::BundleContents());
        uikittest::ProbeLog().clear();
        TouchSource::Shared().Reset();
        // A landscape phone of 1136 x 640 pixels.
        std::ofstream(folder / "landscape.device") << "base = iphone5s\n";
        std::ofstream(folder / "landscape.script") << "@0 rotate 3\n";
        ResetStatics();
    }

    static void ResetStatics()
    {
        game::AcceleratorButton::pressed = false;
        game::BrakeButton::pressed = false;
        game::SteeringPad::pressed = false;
        game::SteeringPad::steerValue = 0.0f;
        game::LookSlider::lookValue = 0.0f;
        game::LookSlider::lookEnabled = true;
        game::SteeringWheel::wheelValue = 0.0f;
    }

    shelltest::RunResult Journey(const std::function<void()>& build, const std::vector<JourneyRow>& rows,
                                 int frames)
    {
        const auto fixedStep = [&]
        {
            ke::Application::set_targetFrameRate(60);
            ke::Time::set_timeScale(1.0f);
            RegisterDefaultLayer(kControlLayer, game::texts::kTouchControlLayer);
            // The landscape screen's height: one unit is one pixel once the device has turned.
            root->manualHeight = 640;
            if (build)
                build();
        };
        return RunJourney(fixedStep, rows, frames,
                          {"--device", folder / "landscape.device", "--script", folder / "landscape.script"});
    }

    // A control's object under the panel at (x, y) pixels from the screen centre with a w x h box collider
    // (and a sprite when asked).
    GameObject& MakeControl(const char* name, int layer, float x, float y, float w, float h,
                            bool sprite = true)
    {
        GameObject& object = MakeObject(name, panelObject, layer);
        object.GetTransform().SetLocalPosition(Vector3f(x, y, 0));
        if (sprite)
        {
            uikit::UISprite* look = AddKit<uikit::UISprite>(object);
            look->SetDimensions(w, h);
        }
        auto* box = static_cast<::BoxCollider*>(AddComponent(object, ClassID::BoxCollider, nullptr, nullptr));
        box->SetSize(Vector3f(w, h, 1));
        return object;
    }

    template <class T> T* AddDriveControl(GameObject& object)
    {
        T* control = AddKit<T>(object);
        control->boxCollider = uikittest::Wrap<ke::BoxCollider>(*object.QueryComponent<::BoxCollider>());
        return control;
    }
};

TEST_F(DriveControlRun, DriveButtonsHoldPerFingerAndReleaseOnlyForTheRecordedFinger)
{
    game::AcceleratorButton* accelerator = nullptr;
    game::BrakeButton* brake = nullptr;
    const auto build = [&]
    {
        accelerator = AddDriveControl<game::AcceleratorButton>(
            MakeControl("Accelerator", kControlLayer, 400, -200, 150.9f, 150));
        brake = AddDriveControl<game::BrakeButton>(MakeControl("Brake", kControlLayer, -400, -200, 150, 150));
    };
    const char* accel = "UI Root/Panel/Accelerator";
    const char* brk = "UI Root/Panel/Brake";
    const std::vector<JourneyRow> rows = {
        {3,
         {},
         [&]
         {
             ASSERT_EQ(ScreenWidth(), 1136);
             ASSERT_EQ(ScreenHeight(), 640);
             EXPECT_EQ(accelerator->touchLayers, 1 << kControlLayer);
             EXPECT_EQ(accelerator->normalColor.a, game::GameGlobals::TouchButtonShade);
             EXPECT_EQ(accelerator->GetWidth(), 150); // 150.9 truncated
             EXPECT_FALSE(game::AcceleratorButton::pressed);
         }},
        // Two fingers on two buttons.
        {4,
         [&]
         {
             Touch(0, kHostTouchBegan, accel);
             Touch(1, kHostTouchBegan, brk);
         },
         {}},
        {6,
         {},
         [&]
         {
             EXPECT_TRUE(game::AcceleratorButton::pressed);
             EXPECT_TRUE(game::BrakeButton::pressed);
             EXPECT_EQ(accelerator->fingerId, 0);
             EXPECT_EQ(brake->fingerId, 1);
         }},
        // Finger 0 slides off the accelerator: still pressed.
        {6, [&] { Touch(0, kHostTouchMoved, accel, -300, 0); }, {}},
        {8, {}, [&] { EXPECT_TRUE(game::AcceleratorButton::pressed); }},
        // Finger 1 lifts: the brake is released, the accelerator is not.
        {8, [&] { Touch(1, kHostTouchEnded, brk); }, {}},
        {10,
         {},
         [&]
         {
             EXPECT_FALSE(game::BrakeButton::pressed);
             EXPECT_TRUE(game::AcceleratorButton::pressed);
         }},
        {10, [&] { Touch(0, kHostTouchEnded, accel, -300, 0); }, {}},
        {12, {}, [&] { EXPECT_FALSE(game::AcceleratorButton::pressed); }},
        // A second finger on the held button lifts: the recorded finger still holds it.
        {14, [&] { Touch(0, kHostTouchBegan, accel); }, {}},
        {16, [&] { Touch(2, kHostTouchBegan, accel, 20, 0); }, {}},
        {18, [&] { Touch(2, kHostTouchEnded, accel, 20, 0); }, {}},
        {20,
         {},
         [&]
         {
             EXPECT_TRUE(game::AcceleratorButton::pressed);
             EXPECT_EQ(accelerator->fingerId, 0);
         }},
        {20, [&] { Touch(0, kHostTouchEnded, accel); }, {}},
        {22, {}, [&] { EXPECT_FALSE(game::AcceleratorButton::pressed); }},
        // Shown again: pressed until the next update finds the screen empty.
        {26,
         [&]
         {
             accelerator->SetVisible(true);
             EXPECT_TRUE(game::AcceleratorButton::pressed);
         },
         {}},
        {27, {}, [&] { EXPECT_FALSE(game::AcceleratorButton::pressed); }},
        // Hidden: released and inactive.
        {28, [&] { Touch(3, kHostTouchBegan, accel); }, {}},
        {30,
         [&]
         {
             EXPECT_TRUE(game::AcceleratorButton::pressed);
             accelerator->SetVisible(false);
             EXPECT_FALSE(game::AcceleratorButton::pressed);
             EXPECT_FALSE(accelerator->IsVisible());
         },
         {}},
        {32, {}, [&] { EXPECT_FALSE(game::AcceleratorButton::pressed); }},
    };
    const shelltest::RunResult result = Journey(build, rows, 34);
    EXPECT_EQ(result.status, 0) << result.log;
}

TEST_F(DriveControlRun, TheSteeringPadFollowsItsFingerAndReturnsToCentre)
{
    game::SteeringPad* pad = nullptr;
    float released = 0.0f;
    const auto build = [&]
    {
        GameObject& padObject = MakeControl("Pad", kControlLayer, 0, -200, 300, 100);
        pad = AddDriveControl<game::SteeringPad>(padObject);
        GameObject& knob = MakeObject("Knob", panelObject, kControlLayer);
        knob.GetTransform().SetLocalPosition(Vector3f(0, -200, 0));
        pad->knob = uikittest::Wrap<ke::Transform>(knob.GetTransform());
        pad->padCamera = uikittest::Wrap<ke::Camera>(*camera);
    };
    const char* path = "UI Root/Panel/Pad";
    const std::vector<JourneyRow> rows = {
        // Before the HUD sizes it the pad has no width: a touch gives 0.
        {4, [&] { Touch(0, kHostTouchBegan, path, 75, 0); }, {}},
        {6,
         [&]
         {
             EXPECT_TRUE(game::SteeringPad::pressed);
             EXPECT_EQ(pad->value, 0.0f);
             Touch(0, kHostTouchEnded, path, 75, 0);
             pad->SetWidth(300);
             EXPECT_EQ(pad->width, 300.0f);
         },
         {}},
        // Centred under the finger: 0; a quarter of the width to the right: 0.5.
        {10, [&] { Touch(1, kHostTouchBegan, path); }, {}},
        {12,
         [&]
         {
             EXPECT_NEAR(pad->value, 0.0f, 1e-3f);
             Touch(1, kHostTouchMoved, path, 75, 0);
         },
         {}},
        {14,
         [&]
         {
             EXPECT_NEAR(game::SteeringPad::steerValue, 0.5f, 1e-3f);
             // Beyond the pad, still held by the finger: full lock.
             Touch(1, kHostTouchMoved, path, 400, 0);
         },
         {}},
        {16,
         [&]
         {
             EXPECT_EQ(game::SteeringPad::steerValue, 1.0f);
             Touch(1, kHostTouchEnded, path, 400, 0);
         },
         {}},
        {18,
         {},
         [&]
         {
             EXPECT_FALSE(game::SteeringPad::pressed);
             released = pad->value;
         }},
        // Each free frame takes off 5 x frame time of the value.
        {19, {}, [&] { EXPECT_NEAR(pad->value, released * (1.0f - 5.0f / 60.0f), 1e-5f); }},
        {90,
         {},
         [&]
         {
             EXPECT_EQ(pad->value, 0.0f);
             EXPECT_EQ(game::SteeringPad::steerValue, 0.0f);
         }},
    };
    const shelltest::RunResult result = Journey(build, rows, 92);
    EXPECT_EQ(result.status, 0) << result.log;
}

TEST_F(DriveControlRun, TheLookSliderAccumulatesOnlyOutsideItsCollider)
{
    game::LookSlider* slider = nullptr;
    const auto build = [&]
    {
        GameObject& object = MakeControl("Look", kUiLayer, 0, 200, 200, 100);
        slider = AddKit<game::LookSlider>(object);
    };
    const char* path = "UI Root/Panel/Look";
    const float perPixel = (1.0f / 60.0f) * 0.08f;
    const std::vector<JourneyRow> rows = {
        {4, [&] { Touch(0, kHostTouchBegan, path); }, {}},
        {6, [&] { Touch(0, kHostTouchMoved, path, 50, 0); }, {}},
        // Inside the collider the anchor follows the finger: nothing accumulates.
        {8, {}, [&] { EXPECT_NEAR(game::LookSlider::lookValue, 0.0f, 1e-6f); }},
        {8, [&] { Touch(0, kHostTouchMoved, path, 150, 0); }, {}},
        {10, [&] { Touch(0, kHostTouchMoved, path, 250, 0); }, {}},
        {12,
         {},
         [&]
         {
             EXPECT_NEAR(game::LookSlider::lookValue, 200.0f * perPixel, 1e-4f);
             EXPECT_NEAR(slider->accumulated, 200.0f * perPixel, 1e-4f);
         }},
        // Released: the look value is 0 at once, the accumulated value stays for the next drag.
        {12, [&] { Touch(0, kHostTouchEnded, path, 250, 0); }, {}},
        {14,
         {},
         [&]
         {
             EXPECT_EQ(game::LookSlider::lookValue, 0.0f);
             EXPECT_NEAR(slider->accumulated, 200.0f * perPixel, 1e-4f);
         }},
        {16, [&] { Touch(1, kHostTouchBegan, path); }, {}},
        {18, [&] { Touch(1, kHostTouchMoved, path, -200, 0); }, {}},
        {20, {}, [&] { EXPECT_NEAR(game::LookSlider::lookValue, 0.0f, 1e-4f); }},
        // Switched off: the sprite hides and the finger is let go.
        {20, [&] { game::LookSlider::lookEnabled = false; }, {}},
        {22,
         {},
         [&]
         {
             EXPECT_EQ(slider->fingerId, -1);
             EXPECT_EQ(slider->sprite->GetAlpha(), 0.0f);
         }},
    };
    const shelltest::RunResult result = Journey(build, rows, 24);
    EXPECT_EQ(result.status, 0) << result.log;
}

TEST_F(DriveControlRun, TheSteeringWheelTurnsOnlyForTheLowerLeftQuarter)
{
    game::SteeringWheel* wheel = nullptr;
    vantor::Ref<ke::Material> wheelMaterial;
    float lastValue = 0.0f;
    const auto build = [&]
    {
        GameObject& object = MakeObject("Wheel", panelObject, kUiLayer);
        // The wheel's look: a renderer whose material's colour the fades tween.
        AddComponent(object, ClassID::MeshFilter, nullptr, nullptr);
        AddComponent(object, ClassID::MeshRenderer, nullptr, nullptr);
        auto* shader = static_cast<Shader*>(
            ::Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScript(EngineString(
            "Shader \"Game/WheelColour\" { Properties { _Color (\"Main\", Color) = (1, 1, 1, 0) }"
            " SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES\" } }"
            " Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }"));
        Kavra::Material* material = Kavra::Material::CreateMaterial(shader, 0);
        auto* transform = uikittest::Wrap<ke::Transform>(object.GetTransform());
        vantor::Ref<ke::Renderer> renderer(vantor::Cast<ke::Renderer>(transform->get_renderer()));
        renderer->set_material(uikittest::Wrap<ke::Material>(*material));
        wheelMaterial = renderer->get_material();
        wheelMaterial->SetColor(vantor::StringNew(game::texts::kWheelFadeProperty), ke::Color{1, 1, 1, 0});
        wheel = AddKit<game::SteeringWheel>(object);
        wheel->wheelCamera = uikittest::Wrap<ke::Camera>(*camera);
    };
    const auto alpha = [&]
    { return wheelMaterial->GetColor(vantor::StringNew(game::texts::kWheelFadeProperty)).a; };
    const std::vector<JourneyRow> rows = {
        // Lower left: the wheel goes under the finger, fades in and turns with the drag.
        {4, [&] { TouchAt(1, kHostTouchBegan, 200, 100); }, {}},
        {6, [&] { TouchAt(1, kHostTouchMoved, 260, 100); }, {}},
        {7,
         {},
         [&]
         {
             // Placed at the origin of the camera's ray through the finger.
             const Vector3f at = camera->ScreenToWorldPoint(Vector3f(200, 100, 0));
             const Vector3f placed = Find("UI Root/Panel/Wheel")->GetTransform().GetPosition();
             EXPECT_NEAR(placed.x, at.x, 1e-4f);
             EXPECT_NEAR(placed.y, at.y, 1e-4f);
             EXPECT_EQ(placed.z, 0.0f);
         }},
        {8,
         {},
         [&]
         {
             EXPECT_NEAR(wheel->value, 60.0f * (1.0f / 60.0f) * 0.2f, 1e-4f);
             EXPECT_EQ(game::SteeringWheel::wheelValue, wheel->value);
         }},
        {20,
         {},
         [&]
         {
             EXPECT_GT(alpha(), 0.0f);
             EXPECT_LT(alpha(), 1.0f);
         }},
        {40, {}, [&] { EXPECT_NEAR(alpha(), 1.0f, 1e-6f); }},
        {40, [&] { TouchAt(1, kHostTouchEnded, 260, 100); }, {}},
        {76, {}, [&] { EXPECT_NEAR(alpha(), 0.0f, 1e-6f); }},
        // Lower right: nothing moves (the value has decayed meanwhile, the published value has not).
        {80, [&] { TouchAt(0, kHostTouchBegan, 900, 100); }, {}},
        {82,
         [&]
         {
             lastValue = wheel->value;
             TouchAt(0, kHostTouchMoved, 1000, 100);
         },
         {}},
        {84, {}, [&] { EXPECT_EQ(wheel->value, lastValue); }},
        // A second finger in the quarter is not looked at while the first lies outside it.
        {84, [&] { TouchAt(2, kHostTouchBegan, 100, 100); }, {}},
        {86, [&] { TouchAt(2, kHostTouchMoved, 200, 100); }, {}},
        {88, {}, [&] { EXPECT_EQ(wheel->value, lastValue); }},
        {88,
         [&]
         {
             TouchAt(0, kHostTouchEnded, 1000, 100);
             TouchAt(2, kHostTouchEnded, 200, 100);
         },
         {}},
        // Without touches the value decays; the published value keeps the last drag.
        {190,
         {},
         [&]
         {
             EXPECT_EQ(wheel->value, 0.0f);
             EXPECT_NEAR(game::SteeringWheel::wheelValue, 0.2f, 1e-4f);
         }},
    };
    const shelltest::RunResult result = Journey(build, rows, 192);
    EXPECT_EQ(result.status, 0) << result.log;
}

TEST_F(DriveControlRun, HudButtonsAndTheRelayRunTheirCallbacksFromTheKitsClicks)
{
    game::HudTouchButton* gearUp = nullptr;
    game::NguiClickRelay* relay = nullptr;
    uikittest::UiKitProbe* probe = nullptr;
    Vector3f hiddenAt;
    const auto build = [&]
    {
        GameObject& buttonObject = MakeControl("Gear Up", kUiLayer, 400, 200, 100, 100);
        gearUp = AddDriveControl<game::GearUpButton>(buttonObject);
        GameObject& relayObject = MakeControl("Relay", kUiLayer, -400, 200, 100, 100);
        AddKit<uikit::UIButton>(relayObject);
        relay = AddKit<game::NguiClickRelay>(relayObject);
        GameObject& listener = MakeObject("Listener", nullptr, 0);
        probe = AddKit<uikittest::UiKitProbe>(listener);
    };
    const std::vector<JourneyRow> rows = {
        {3,
         {},
         [&]
         {
             EXPECT_EQ(gearUp->color.a, game::GameGlobals::TouchButtonShade);
             ASSERT_NE(relay->button.Get(), nullptr);
             EXPECT_EQ(relay->button->onClick->Count(), 1);
         }},
        // No callback installed: the click does nothing.
        {4, [&] { Tap(0, "UI Root/Panel/Gear Up"); }, {}},
        {8,
         [&]
         {
             EXPECT_TRUE(uikittest::ProbeLog().empty());
             gearUp->onClick = probe->Callback("Clicked");
             relay->onClick = probe->Callback("Other");
         },
         {}},
        {10, [&] { Tap(0, "UI Root/Panel/Gear Up"); }, {}},
        {14, [&] { Tap(1, "UI Root/Panel/Relay"); }, {}},
        {18,
         [&]
         {
             EXPECT_EQ(uikittest::ProbeLog(), (uikittest::Heard{"Listener Clicked", "Listener Other"}));
             hiddenAt = ScreenCentre("UI Root/Panel/Gear Up");
             gearUp->SetVisible(false);
         },
         {}},
        // Hidden: no click reaches it.
        {20,
         [&]
         {
             TouchAt(0, kHostTouchBegan, hiddenAt.x, hiddenAt.y);
             TouchAt(0, kHostTouchEnded, hiddenAt.x, hiddenAt.y);
         },
         {}},
        {24,
         {},
         [&]
         {
             EXPECT_EQ(uikittest::ProbeLog().size(), 2u);
             EXPECT_FALSE(gearUp->IsVisible());
         }},
    };
    const shelltest::RunResult result = Journey(build, rows, 26);
    EXPECT_EQ(result.status, 0) << result.log;
}
// The number of times the text stands in the run's output.
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

TEST_F(DriveControlRun, TheClickHelperRunsItsCallbacksInEitherMode)
{
    game::ClickHelper* helper = nullptr;
    ke::GameObject* helperObject = nullptr;
    const auto build = [&]
    {
        GameObject& object = MakeControl("Helper", kUiLayer, 0, 0, 100, 100, false);
        helper = AddKit<game::ClickHelper>(object);
        helperObject = uikittest::Wrap<ke::GameObject>(object);
        helper->useRaycast = true;
        // Both callbacks log the helper they receive ("Helper (ClickHelper)"), a press as a log line and
        // a release as a warning.
        helper->onPress = game::ClickHelperCallback::New(
            nullptr, vantor::FindMethod(vantor::ClassOf<ke::Debug>(), "Log", 1));
        helper->onRelease = game::ClickHelperCallback::New(
            nullptr, vantor::FindMethod(vantor::ClassOf<ke::Debug>(), "LogWarning", 1));
    };
    const char* path = "UI Root/Panel/Helper";
    const std::vector<JourneyRow> rows = {
        // Ray-test mode: a tap presses and releases; a press released elsewhere only presses.
        {4, [&] { Tap(0, path); }, {}},
        {10, [&] { Touch(0, kHostTouchBegan, path); }, {}},
        {12, [&] { Touch(0, kHostTouchMoved, path, 300, 0); }, {}},
        {14, [&] { Touch(0, kHostTouchEnded, path, 300, 0); }, {}},
        // The engine's mouse notifications are ignored in this mode.
        {18,
         [&] {
             helperObject->SendMessage(vantor::StringNew("OnMouseDown"),
                                       ke::SendMessageOptions::DontRequireReceiver);
         },
         {}},
        // Notification mode: the update's ray test does nothing, the notifications run the callbacks (the
        // engine sends them for the tap).
        {20,
         [&]
         {
             helper->useRaycast = false;
             Tap(0, path);
         },
         {}},
        {26,
         [&]
         {
             helperObject->SendMessage(vantor::StringNew("OnMouseDown"),
                                       ke::SendMessageOptions::DontRequireReceiver);
             helperObject->SendMessage(vantor::StringNew("OnMouseUp"),
                                       ke::SendMessageOptions::DontRequireReceiver);
         },
         {}},
        // Switched off: nothing in either mode.
        {28,
         [&]
         {
             helper->clickEnabled = false;
             helperObject->SendMessage(vantor::StringNew("OnMouseDown"),
                                       ke::SendMessageOptions::DontRequireReceiver);
             helper->useRaycast = true;
             Tap(0, path);
         },
         {}},
    };
    const shelltest::RunResult result = Journey(build, rows, 34);
    EXPECT_EQ(result.status, 0) << result.log;
    const std::string heard = result.stdoutText + result.log;
    // Presses: the ray-test tap, the press released elsewhere, the notification-mode tap (which reaches
    // the helper through the engine's mouse messages) and the sent notification: 4; releases: the
    // ray-test tap, the notification-mode tap and the sent notification: 3.
    EXPECT_EQ(Occurrences(heard, "Helper (ClickHelper)"), 7u) << heard;
}
} // namespace
} // namespace drivecontrolruntest
