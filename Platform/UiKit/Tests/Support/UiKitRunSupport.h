#pragma once

// Kit runs: the player program in the test process (virtual clock, the null device unless a test names
// an API) on a small bundle whose script manager knows the engine's, the kit's and the probe's images.
// The test's UI is built in code in the frame hook's first frame (root, UI camera, panel, widgets with
// colliders), touches go through the host's TouchSource (the path of the event script's tap, drag and
// touch lines) at the screen centre of a widget found by path, and checks run in the frame hook.
// Journeys are tables of (frame, action, expectation) rows sharing one run.
//
// UiKitProbe is a script that records every kit notification its object receives ("Name OnPress(true)",
// "Name OnClick" …) and offers methods that event delegates name ("Clicked", "ClickedWith"), the tween
// state inside a finished list ("Finished", "FinishedThenReverse") and the change of a progress bar
// ("Changed"), the scroll view's and spring's callbacks ("DragStarted", "DragFinished", "StoppedMoving",
// "SpringFinished", "Centred(<object>)") and, with a scroll view set, whether a click came while its list
// still glided ("OnClick gliding" when its momentum is above 0.01 or it is being dragged, the rule the
// game's lists use to ignore such taps; "OnClick resting" else).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Tests/ShellTestSupport.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Host/EventScript.h"
#include "Platform/Host/TextInput.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/UiKit/Tests/Support/UiKitTestSupport.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiInput.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Scripting/RegisterScriptingClasses.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/iOS/TouchInput.h"

namespace uikittest
{
inline constexpr const char* kProbeImageName = "KavraUiKitProbe.dll";

// Lines the probes heard.
using Heard = std::vector<std::string>;

// What the probes heard, in order.
inline std::vector<std::string>& ProbeLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

struct UiKitProbe : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UiKitProbe);
    // Destroys its own object from the next notification it receives.
    bool destroySelf;
    // For callbacks that change the list they run from: the list, this probe's callback to take out and
    // the callback to put in.
    vantor::Ref<uikit::EventDelegate::List> list;
    vantor::Ref<vantor::Action> selfCallback;
    vantor::Ref<vantor::Action> otherCallback;
    // The scroll view whose momentum a click reads.
    vantor::Ref<uikit::UIScrollView> scrollView;

    std::string Name() const
    {
        ::GameObject* gameObject = uikit::NativeGameObject(const_cast<UiKitProbe*>(this));
        return gameObject != nullptr ? gameObject->GetName() : std::string("?");
    }
    void Hear(const std::string& what)
    {
        ProbeLog().push_back(Name() + " " + what);
        if (destroySelf)
        {
            destroySelf = false;
            kavraengine::Object::Destroy(GetGameObject());
        }
    }

    static void ctor(UiKitProbe*, const vantor::Method*) {}
    static void OnPress(UiKitProbe* self, bool pressed, const vantor::Method*)
    {
        self->Hear(pressed ? "OnPress(true)" : "OnPress(false)");
    }
    static void OnSelect(UiKitProbe* self, bool selected, const vantor::Method*)
    {
        self->Hear(selected ? "OnSelect(true)" : "OnSelect(false)");
    }
    static void OnClick(UiKitProbe* self, const vantor::Method*)
    {
        uikit::UIScrollView* view = self->scrollView.Get();
        if (view == nullptr)
            return self->Hear("OnClick");
        const bool gliding = std::fabs(view->GetCurrentMomentum().y) > 0.01f ||
                             std::fabs(view->GetCurrentMomentum().x) > 0.01f || view->IsDragging();
        self->Hear(gliding ? "OnClick gliding" : "OnClick resting");
    }
    static void DragStarted(UiKitProbe* self, const vantor::Method*) { self->Hear("DragStarted"); }
    static void DragFinished(UiKitProbe* self, const vantor::Method*) { self->Hear("DragFinished"); }
    static void StoppedMoving(UiKitProbe* self, const vantor::Method*) { self->Hear("StoppedMoving"); }
    static void SpringFinished(UiKitProbe* self, const vantor::Method*)
    {
        self->Hear(uikit::SpringPanel::current.ptr != nullptr ? "SpringFinished" : "SpringFinished without current");
    }
    static void Centred(UiKitProbe* self, kavraengine::GameObject* centred, const vantor::Method*)
    {
        ::GameObject* native =
            vantor::EngineObjectIsNull(centred) ? nullptr : static_cast<::GameObject*>(centred->cachedPtr);
        self->Hear("Centred(" + (native != nullptr ? native->GetName() : std::string("null")) + ")");
    }
    // The centring callback on Centred.
    uikit::UICenterScrollViewOnChild::OnCenterCallback* CentredCallback()
    {
        return vantor::DelegateNew<uikit::UICenterScrollViewOnChild::OnCenterCallback>(
            this, vantor::FindMethod(klass, "Centred", 1));
    }
    static void OnDragStart(UiKitProbe* self, const vantor::Method*) { self->Hear("OnDragStart"); }
    static void OnDrag(UiKitProbe* self, kavraengine::Vector2 delta, const vantor::Method*)
    {
        char text[64];
        std::snprintf(text, sizeof(text), "OnDrag(%g,%g)", double(delta.x), double(delta.y));
        self->Hear(text);
    }
    static void OnDragEnd(UiKitProbe* self, const vantor::Method*) { self->Hear("OnDragEnd"); }
    // Targets of event delegates made from a method name.
    // "Clicked", with " button" or " trigger" when UIButton::current or UIEventTrigger::current is set.
    static void Clicked(UiKitProbe* self, const vantor::Method*)
    {
        std::string text = "Clicked";
        if (uikit::UIButton::current.ptr != nullptr)
            text += " button";
        if (uikit::UIEventTrigger::current.ptr != nullptr)
            text += " trigger";
        self->Hear(text);
    }
    static void Other(UiKitProbe* self, const vantor::Method*) { self->Hear("Other"); }
    static void RemoveSelfAndAdd(UiKitProbe* self, const vantor::Method*)
    {
        self->Hear("RemoveSelfAndAdd");
        uikit::EventDelegate::Remove(self->list.ptr, self->selfCallback.ptr);
        uikit::EventDelegate::Add(self->list.ptr, self->otherCallback.ptr);
    }
    // The tween whose finished list runs, as "Finished <class> forward|reverse <factor>".
    static std::string TweenState()
    {
        uikit::UITween* tween = uikit::UITween::current.Get();
        if (tween == nullptr)
            return "none";
        char className[128];
        vantor::ClassGetFullName(tween->klass, className, sizeof(className));
        char text[200];
        std::snprintf(text, sizeof(text), "%s %s %g", className, tween->IsForward() ? "forward" : "reverse",
                      double(tween->GetTweenFactor()));
        return text;
    }
    static void Finished(UiKitProbe* self, const vantor::Method*) { self->Hear("Finished " + TweenState()); }
    // Takes its own callback out of the list, puts the other in and plays the tween in reverse.
    static void FinishedThenReverse(UiKitProbe* self, const vantor::Method*)
    {
        self->Hear("FinishedThenReverse " + TweenState());
        uikit::EventDelegate::Remove(self->list.ptr, self->selfCallback.ptr);
        uikit::EventDelegate::Add(self->list.ptr, self->otherCallback.ptr);
        if (uikit::UITween* tween = uikit::UITween::current.Get())
            tween->PlayReverse();
    }
    // "Changed <value>" of UIProgressBar::current.
    static void Changed(UiKitProbe* self, const vantor::Method*)
    {
        uikit::UIProgressBar* bar = uikit::UIProgressBar::current.Get();
        char text[64];
        std::snprintf(text, sizeof(text), "Changed %.7g", bar != nullptr ? double(bar->GetValue()) : -1.0);
        self->Hear(text);
    }
    // A callback on the probe's method of that name (a parameterless one).
    vantor::Action* Callback(const char* method)
    {
        return vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, method, 0));
    }
    static void ClickedWith(UiKitProbe* self, kavraengine::GameObject* clicked, const vantor::Method*)
    {
        ::GameObject* native =
            vantor::EngineObjectIsNull(clicked) ? nullptr : static_cast<::GameObject*>(clicked->cachedPtr);
        self->Hear("ClickedWith(" + (native != nullptr ? native->GetName() : std::string("null")) + ")");
    }
};

inline void UiKitProbe::VantorDescribe(::vantor::ClassBuilder& vantorBuilder)
{
    using Self [[maybe_unused]] = UiKitProbe;
    vantorBuilder.Begin<UiKitProbe>("", "UiKitProbe", &::vantor::ClassOf<kavraengine::ScriptBehaviour>,
                                    vantor::kTypePublic);
    VANTOR_FIELD(destroySelf, vantor::kFieldPublic)
    VANTOR_FIELD(list, vantor::kFieldPrivate)
    VANTOR_FIELD(selfCallback, vantor::kFieldPrivate)
    VANTOR_FIELD(otherCallback, vantor::kFieldPrivate)
    VANTOR_FIELD(scrollView, vantor::kFieldPrivate)
    VANTOR_METHOD(".ctor", &UiKitProbe::ctor)
    VANTOR_METHOD("OnPress", &UiKitProbe::OnPress)
    VANTOR_METHOD("OnSelect", &UiKitProbe::OnSelect)
    VANTOR_METHOD("OnClick", &UiKitProbe::OnClick)
    VANTOR_METHOD("OnDragStart", &UiKitProbe::OnDragStart)
    VANTOR_METHOD("OnDrag", &UiKitProbe::OnDrag)
    VANTOR_METHOD("OnDragEnd", &UiKitProbe::OnDragEnd)
    VANTOR_METHOD("Clicked", &UiKitProbe::Clicked)
    VANTOR_METHOD("ClickedWith", &UiKitProbe::ClickedWith)
    VANTOR_METHOD("Other", &UiKitProbe::Other)
    VANTOR_METHOD("RemoveSelfAndAdd", &UiKitProbe::RemoveSelfAndAdd)
    VANTOR_METHOD("Finished", &UiKitProbe::Finished)
    VANTOR_METHOD("FinishedThenReverse", &UiKitProbe::FinishedThenReverse)
    VANTOR_METHOD("Changed", &UiKitProbe::Changed)
    VANTOR_METHOD("DragStarted", &UiKitProbe::DragStarted)
    VANTOR_METHOD("DragFinished", &UiKitProbe::DragFinished)
    VANTOR_METHOD("StoppedMoving", &UiKitProbe::StoppedMoving)
    VANTOR_METHOD("SpringFinished", &UiKitProbe::SpringFinished)
    VANTOR_METHOD("Centred", &UiKitProbe::Centred)
}

inline constexpr vantor::DescribeFn kProbeClasses[] = {&UiKitProbe::VantorDescribe};
// Handed over before main, like a game's script image.
inline const bool g_ProbeImageHandedOver =
    kavraengine::AddScriptImage({kProbeImageName, kProbeClasses, std::size(kProbeClasses)});

// One row of a journey: in that frame (from 1) set the time scale when one is given (0 or more), run the
// action, then the expectation (either may be empty).
struct JourneyRow
{
    int frame = 0;
    std::function<void()> action;
    std::function<void()> expect;
    float timeScale = -1.0f;
};

// Widgets of a kit run: the UI camera looks at a root whose manual height is the screen's height, so one
// unit is one pixel and (0, 0) is the screen's centre.
class UiKitRunTest : public shelltest::ShellRunTest
{
protected:
    static constexpr int kUiLayer = 5;

    static void RegisterBundleClasses()
    {
        RegisterCameraClasses();
        RegisterScriptingClasses();
    }

    static void AddScriptManager(SerializedFileWriter& writer, int& nextPathID, std::vector<::Object*>& made)
    {
        auto* manager = static_cast<ScriptManager*>(
            ::Object::CreateByClassID(ClassID::ScriptManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->SetAssemblyNames({"KavraEngine.dll", uikit::kImageName, kProbeImageName});
        writer.AddObject(nextPathID++, *manager);
        made.push_back(manager);
    }

    void SetUp() override
    {
        ASSERT_TRUE(g_ProbeImageHandedOver);
        uikit::HandOverUiKitImage();
        // The metadata is written from the records of every image: they are registered first.
        kavraengine::RegisterManagedImages();
        objectmodeltest::StartObjectModel();
        ResetComponentRequirementTable();
        bundletest::BundleContents contents;
        contents.addObjects = &AddScriptManager;
        bundletest::WriteTestBundle(folder / "Bundle/Data", &RegisterBundleClasses, contents);
        ASSERT_TRUE(WriteScriptingMetadataToFolder(folder / "Bundle/Data/Managed"));
        objectmodeltest::StopObjectModel();
        KavraKeepEngineStaticsAtShutdown(true);
        shelltest::FrameNumber() = 0;
        GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &shelltest::CallFrameHook;
        ProbeLog().clear();
        TouchSource::Shared().Reset();
    }

public:
    // Runs the program for the frames with the rows; build runs in frame 1 after the standard scene.
    shelltest::RunResult RunJourney(const std::function<void()>& build, const std::vector<JourneyRow>& rows,
                                    int frames, std::vector<std::string> arguments = {})
    {
        // A run's end leaves the player paused and the host's touches behind: both are reset per run.
        GetPlayerState().pauseState = 0;
        shelltest::FrameNumber() = 0;
        GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &shelltest::CallFrameHook;
        TouchSource::Shared().Reset();
        scheduledTouches.clear();
        shelltest::FrameHook() = [&](int frame)
        {
            if (collectEveryFrame)
                vantor::CollectGarbage();
            if (frame == 1)
            {
                BuildScene();
                if (!HasFatalFailure() && build)
                    build();
            }
            if (HasFatalFailure())
                return;
            for (const ScheduledTouch& touch : scheduledTouches)
                if (touch.frame == frame)
                    TouchSource::Shared().Queue(touch.update);
            for (const JourneyRow& row : rows)
                if (row.frame == frame)
                {
                    if (row.timeScale >= 0.0f)
                        kavraengine::Time::set_timeScale(row.timeScale);
                    if (row.action)
                        row.action();
                    if (row.expect)
                        row.expect();
                }
        };
        arguments.push_back("--frames");
        arguments.push_back(std::to_string(frames));
        shelltest::RunResult result = Run(arguments);
        shelltest::FrameHook() = nullptr;
        // Failures inside the run were printed to the run's standard output.
        if (HasFailure())
            std::fputs(result.stdoutText.c_str(), stdout);
        return result;
    }

    // A journey in frames of exactly 1/60 s of the virtual clock (the target frame rate 60 and the time
    // scale 1 set before the build in frame 1).
    shelltest::RunResult RunFixedStep(const std::function<void()>& build, const std::vector<JourneyRow>& rows,
                                      int frames, std::vector<std::string> arguments = {})
    {
        const auto fixedStep = [&]
        {
            kavraengine::Application::set_targetFrameRate(60);
            kavraengine::Time::set_timeScale(1.0f);
            if (build)
                build();
        };
        return RunJourney(fixedStep, rows, frames, std::move(arguments));
    }

    // The standard scene: the UI camera (orthographic, size 1, at z -10, culling the UI layer, with a
    // UICamera), the root and a panel of depth 0.
    void BuildScene()
    {
        cameraObject = &MakeObject("UI Camera", nullptr, kUiLayer);
        camera = static_cast<::Camera*>(AddComponent(*cameraObject, ClassID::Camera, nullptr, nullptr));
        ASSERT_NE(camera, nullptr);
        camera->GetGameObject().GetTransform().SetLocalPosition(Vector3f(0, 0, -10));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetCullingMask(1u << kUiLayer);
        uiCamera = AddUICamera(*cameraObject);
        ASSERT_NE(uiCamera, nullptr);
        rootObject = &MakeObject("UI Root", nullptr, kUiLayer);
        root = AddKit<uikit::UIRoot>(*rootObject);
        ASSERT_NE(root, nullptr);
        root->manualHeight = ScreenHeight();
        panelObject = &MakeObject("Panel", rootObject, kUiLayer);
        panel = AddKit<uikit::UIPanel>(*panelObject);
    }

    // A UICamera on the object, its script first in the update order.
    static uikit::UICamera* AddUICamera(GameObject& gameObject)
    {
        ScriptingClassPtr klass = vantor::ClassOf<uikit::UICamera>();
        ScriptAsset* script = FindScriptForClass(klass);
        if (script == nullptr)
            script = CreateScriptAssetForClass(klass);
        script->SetExecutionOrder(uikit::kUICameraExecutionOrder);
        return AddKit<uikit::UICamera>(gameObject);
    }

    static int ScreenWidth()
    {
        IShellServices* shell = GetShellServices();
        return shell != nullptr ? shell->GetScreenWidth() : 0;
    }
    static int ScreenHeight()
    {
        IShellServices* shell = GetShellServices();
        return shell != nullptr ? shell->GetScreenHeight() : 0;
    }

    // A plain widget (a texture widget without a texture draws nothing but has a rectangle) under parent
    // at (x, y) in units, w x h, depth, with a collider fitted to it and a probe.
    GameObject& MakeButton(const char* name, GameObject& parent, float x, float y, int w, int h, int depth,
                           bool probe = true)
    {
        GameObject& object = MakeObject(name, &parent, parent.GetLayer());
        object.GetTransform().SetLocalPosition(Vector3f(x, y, 0));
        uikit::UITexture* widget = AddKit<uikit::UITexture>(object);
        widget->SetDimensions(float(w), float(h));
        widget->SetDepth(depth);
        uikit::NGUITools::AddWidgetCollider(Wrap<kavraengine::GameObject>(object));
        if (probe)
            AddKit<UiKitProbe>(object);
        return object;
    }

    static GameObject* Find(const std::string& path)
    {
        ::Transform* transform = ::Transform::FindRootByPath(path.c_str());
        return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    }

    // The screen pixel of the centre of the object's collider (or of its position without one).
    Vector3f ScreenCentre(const std::string& path)
    {
        GameObject* object = Find(path);
        EXPECT_NE(object, nullptr) << path;
        if (object == nullptr || camera == nullptr)
            return Vector3f(NAN, NAN, 0);
        Vector3f world = object->GetTransform().GetPosition();
        if (auto* box = object->QueryComponent<::BoxCollider>())
            world = object->GetTransform().TransformPoint(box->GetCenter());
        return camera->WorldToScreenPoint(world);
    }

    // The main view's point of a screen pixel (origin bottom left): the view's points map to pixels
    // linearly, the map is found from two points.
    static void PixelToViewPoint(float x, float y, double& px, double& py)
    {
        View* view = TouchSource::Shared().FindView("main");
        float x0, y0, x1, y1;
        TouchPointToScreen(view, 0.0f, 0.0f, x0, y0);
        TouchPointToScreen(view, 100.0f, 100.0f, x1, y1);
        const double sx = (x1 - x0) / 100.0, sy = (y1 - y0) / 100.0;
        px = std::isfinite(x) ? (double(x) - x0) / sx : double(x);
        py = std::isfinite(y) ? (double(y) - y0) / sy : double(y);
    }

    // A touch update at a screen pixel (origin bottom left), through the host's touch source.
    static void TouchAt(int id, int phase, float x, float y)
    {
        HostTouchUpdate update;
        update.id = id;
        update.phase = phase;
        PixelToViewPoint(x, y, update.x, update.y);
        TouchSource::Shared().Queue(update);
    }

    // A scripted flick from now: the host's event-script line "drag ID X0 Y0 X1 Y1 ticks=N" between two
    // screen pixels (the began now, a move in each of the next N frames, the end in the frame after).
    void Flick(int id, float x0, float y0, float x1, float y1, int ticks)
    {
        double from[2], to[2];
        PixelToViewPoint(x0, y0, from[0], from[1]);
        PixelToViewPoint(x1, y1, to[0], to[1]);
        char line[256];
        std::snprintf(line, sizeof(line), "@0 drag %d %.6f %.6f %.6f %.6f ticks=%d\n", id, from[0], from[1], to[0],
                      to[1], ticks);
        EventScript script;
        std::string error;
        ASSERT_TRUE(ParseEventScript(line, "flick", script, error)) << error;
        for (const ScriptEvent& event : script.events)
        {
            ASSERT_EQ(event.kind, ScriptEvent::kTouch);
            HostTouchUpdate update;
            update.id = event.value;
            update.phase = event.phase;
            update.x = event.numbers[0];
            update.y = event.numbers[1];
            if (event.tick == 0)
                TouchSource::Shared().Queue(update);
            else
                scheduledTouches.push_back({shelltest::FrameNumber() + int(event.tick), update});
        }
    }

    // Scroll probes: how far the content was scrolled (the panel's clip offset, the opposite of the
    // content's movement), its momentum and the centred object's name ("" when none).
    static Vector2f ScrollOffset(uikit::UIScrollView* view)
    {
        uikit::UIPanel* panel = view != nullptr ? view->GetPanel() : nullptr;
        return panel != nullptr ? Vector2f(panel->mClipOffset.x, panel->mClipOffset.y) : Vector2f(NAN, NAN);
    }
    static Vector3f Momentum(uikit::UIScrollView* view)
    {
        const kavraengine::Vector3 m = view->GetCurrentMomentum();
        return Vector3f(m.x, m.y, m.z);
    }
    static std::string CentredName(uikit::UICenterScrollViewOnChild* centre)
    {
        kavraengine::GameObject* centred = centre != nullptr ? centre->centeredObject.Get() : nullptr;
        if (vantor::EngineObjectIsNull(centred))
            return "";
        return static_cast<::GameObject*>(centred->cachedPtr)->GetName();
    }
    void Touch(int id, int phase, const std::string& path, float dx = 0.0f, float dy = 0.0f)
    {
        const Vector3f at = ScreenCentre(path);
        TouchAt(id, phase, at.x + dx, at.y + dy);
    }
    // A began and an end in one turn: the engine reports the began in one frame and the end in the next.
    void Tap(int id, const std::string& path)
    {
        Touch(id, kHostTouchBegan, path);
        Touch(id, kHostTouchEnded, path);
    }

    // A keyboard line of the host's event script without its "@turn" ("kb-type \"Ann\"", "kb-done",
    // "kb-cancel" …), delivered now as the script would deliver it.
    static void KeyboardLine(const std::string& line)
    {
        EventScript script;
        std::string error;
        ASSERT_TRUE(ParseEventScript("@1 " + line + "\n", "keyboard", script, error)) << error;
        for (const ScriptEvent& event : script.events)
            DeliverKeyboardScriptEvent(event);
    }

    // The probe lines of one object (name prefix), in order.
    static std::vector<std::string> HeardBy(const std::string& name)
    {
        std::vector<std::string> heard;
        for (const std::string& line : ProbeLog())
            if (line.compare(0, name.size() + 1, name + " ") == 0)
                heard.push_back(line.substr(name.size() + 1));
        return heard;
    }
    // The probe lines without selection lines.
    static std::vector<std::string> PressesAndClicks(const std::string& name)
    {
        std::vector<std::string> heard;
        for (const std::string& line : HeardBy(name))
            if (line.rfind("OnSelect", 0) != 0)
                heard.push_back(line);
        return heard;
    }

    struct ScheduledTouch
    {
        int frame;
        HostTouchUpdate update;
    };
    // Touches queued in the frame hook of their frame (the later steps of flicks).
    std::vector<ScheduledTouch> scheduledTouches;
    bool collectEveryFrame = false;
    GameObject* cameraObject = nullptr;
    ::Camera* camera = nullptr;
    uikit::UICamera* uiCamera = nullptr;
    GameObject* rootObject = nullptr;
    uikit::UIRoot* root = nullptr;
    GameObject* panelObject = nullptr;
    uikit::UIPanel* panel = nullptr;
};
} // namespace uikittest
