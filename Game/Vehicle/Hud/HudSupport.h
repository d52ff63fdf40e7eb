#pragma once

// Small behaviours around the race HUD and the menus: the camera tour of the race intro, the race message
// label, a widget proxy, the probe that measures the UI root into the control-layout metrics, the UI root
// reference, a scrolling grid with its clip region, and two label-logging helpers. A missing scene
// reference raises the runtime's null-reference exception. Main thread only.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiScrollView.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CameraMotionBase;

// The intro's camera tour: the current track's camera motion added to the first intro camera, and a cycle
// that moves it to its next shot every `interval` seconds of game time. A track without a motion leaves
// `motion` unset, and the first cycle raises null reference.
struct CameraMotionCycler : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(CameraMotionCycler);
    using MotionTable = vantor::Dictionary<vantor::Ref<vantor::ManagedString>, int32_t>;

    float interval; // [s] default 8
    vantor::Ref<CameraMotionBase> motion;

    // Track id -> motion 0-5, made on first use.
    static vantor::Ref<MotionTable> trackMotionIndex;

    void Construct();
    void Start();
    static MotionTable* GetMotionTable();
};

// One wait of the cycle: `interval` seconds, then the next shot and a new cycle. Reset raises
// System.NotSupportedException.
struct CameraCycleIterator : vantor::Object
{
    VANTOR_DECLARE_CLASS(CameraCycleIterator);

    vantor::Ref<CameraMotionCycler> owner;
    vantor::Ref<vantor::Object> current;
    int32_t state;

    static CameraCycleIterator* New(CameraMotionCycler* owner);
    bool MoveNext();
    vantor::Object* GetCurrent() { return current.Get(); }
    void Reset();
};

// The race's message line: a text in a two-colour gradient, brought in by the label's own alpha and
// position tweens.
struct HudMessageLabel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(HudMessageLabel);

    static vantor::Ref<HudMessageLabel> instance; // set in Awake

    vantor::Ref<uikit::UILabel> label;

    void Awake();
    // The text and gradient, then every alpha tween and every position tween of the label's object reset
    // and played forward.
    void Show(vantor::ManagedString* text, kavraengine::Color top, kavraengine::Color bottom);
};

// What menu screens reach of a row: one widget's width, one sprite's name, one label's text.
struct HudWidgetProxy : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(HudWidgetProxy);

    vantor::Ref<uikit::UIWidget> widget;
    vantor::Ref<uikit::UISprite> sprite;
    vantor::Ref<uikit::UILabel> label;

    int32_t GetWidth();
    void SetWidth(int32_t width);
    vantor::ManagedString* GetSpriteName();
    void SetSpriteName(vantor::ManagedString* name);
    vantor::ManagedString* GetText();
    void SetText(vantor::ManagedString* text);
    void DestroySelf();
};

// The scene's UI root widget, for the probe's later refreshes.
struct UiRootReference : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UiRootReference);

    static vantor::Ref<UiRootReference> instance; // set in Awake

    vantor::Ref<uikit::UIWidget> widget;

    void Awake();
};

// Measures its own widget once, in its first update, into the control-layout metrics
// (ControlLayoutDefaults): the size and its 5-40 % and half figures, halves to the even neighbour.
struct UiMetricsProbe : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UiMetricsProbe);

    vantor::Ref<uikit::UIWidget> widget;
    bool done;

    void Start();
    void Update();
    // The same table again from the UI root reference's widget.
    static void Refresh();
    static void MeasureWidget(uikit::UIWidget* widget);
};

// A grid inside a scroll view whose panel clips to the size of a reference widget; it notes whether the
// list is being dragged.
struct ClippedScrollGrid : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ClippedScrollGrid);

    bool dragging;
    vantor::Ref<uikit::UIWidget> sizeWidget;
    vantor::Ref<uikit::UIPanel> panel;
    vantor::Ref<uikit::UIScrollView> scrollView;
    vantor::Ref<uikit::UIGrid> grid;
    int32_t width;
    int32_t height;

    int32_t GetWidth();
    uikit::UIScrollView* GetScrollView() { return scrollView.Get(); }
    void Setup(float cellHeight);
    // The item joins the grid at unit scale; the list scrolls back to its start.
    void AddItem(kavraengine::Transform* item);
    void OnDragStarted() { dragging = true; }
    void OnStoppedMoving() { dragging = false; }
};

// Logs the text of the first label on a component's object or below it, with one of two fixed endings.
struct LabelLog : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LabelLog);

    vantor::Ref<vantor::ManagedString> text; // empty; kept for the scenes that carry it

    void Construct();
    static void LogFirst(kavraengine::Component* component);
    static void LogSecond(kavraengine::Component* component);
};
} // namespace game
