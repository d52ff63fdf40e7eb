#pragma once

// Small behaviours that screens and race scenes put on their objects: a four-text information panel, a
// drop-down list of fixed options, a text-and-tint item, the list of the owned cars, the paint shop's
// colour swatch, a press/release forwarder, the size of the reference widget, a clip player that runs a
// car part's animation forward above 100 km/h and back below it, and the clickable row of built lists.

#include <cstdint>

#include "Managed/KavraEngine/Animation/Animation.h"
#include "Managed/KavraEngine/Animation/AnimationState.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/VoidCallback.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct PaintColourSwatch;
struct Drivetrain;

using RowObjectCallback = vantor::VoidCallback<kavraengine::GameObject*>;
using RowIndexCallback = vantor::VoidCallback<int32_t>;
using SwatchCallback = vantor::VoidCallback<PaintColourSwatch*>;

struct EventInfoPanel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(EventInfoPanel);
    vantor::Ref<uikit::UILabel> label1;
    vantor::Ref<uikit::UILabel> label2;
    vantor::Ref<uikit::UILabel> label3;
    vantor::Ref<uikit::UILabel> label4;
    vantor::Ref<vantor::ManagedString> text1;
    vantor::Ref<vantor::ManagedString> text2;
    vantor::Ref<vantor::ManagedString> text3;
    vantor::Ref<vantor::ManagedString> text4;

    vantor::ManagedString* GetText1() { return text1.Get(); }
    vantor::ManagedString* GetText2() { return text2.Get(); }
    vantor::ManagedString* GetText3() { return text3.Get(); }
    vantor::ManagedString* GetText4() { return text4.Get(); }
    void SetText1(vantor::ManagedString* text);
    void SetText2(vantor::ManagedString* text);
    void SetText3(vantor::ManagedString* text);
    void SetText4(vantor::ManagedString* text);
};

struct DropDownList : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(DropDownList);
    using ObjectList = vantor::List<vantor::Ref<kavraengine::GameObject>>;
    using TextList = vantor::List<vantor::Ref<vantor::ManagedString>>;
    static constexpr float kRowX = -36.0f;
    static constexpr float kRowStep = -34.0f;

    vantor::Ref<kavraengine::GameObject> headerRow;
    vantor::Ref<ObjectList> rows;
    vantor::Ref<TextList> options;
    bool expanded;
    vantor::Ref<kavraengine::GameObject> toggleObject;
    vantor::Ref<uikit::UIEventTrigger> trigger;

    void Construct();
    void Start();
    // Rows -1 (the header) to count - 1 below this object, collapsed; a missing row prefab builds no row
    // and writes one error line.
    void SetOptions(TextList* list);
    // An index outside the options writes one error line and changes nothing.
    void Select(int32_t index);
    void ApplyExpanded();
    void Toggle();
};

struct LabelledItem : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LabelledItem);
    vantor::Ref<uikit::UILabel> label;
    vantor::Ref<uikit::UIWidget> tintWidget;
    vantor::Ref<vantor::ManagedString> text;
    kavraengine::Color colour;

    vantor::ManagedString* GetText() { return text.Get(); }
    void SetText(vantor::ManagedString* value);
    kavraengine::Color GetColour() { return colour; }
    void SetColour(float r, float g, float b, float a);
};

// The row component of built lists: its index and the callback run with the row object on a kit click.
struct ListRowButton : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ListRowButton);
    int32_t index;
    vantor::Ref<RowObjectCallback> onClick;

    void OnClick();
};

struct OwnedCarList : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(OwnedCarList);
    vantor::Ref<RowIndexCallback> onRowClicked;
    int32_t rowHeight;
    int32_t rowWidth;

    void Construct();
    // A missing row prefab builds no further rows and writes one error line.
    void Start();
    void OnRowClicked(kavraengine::GameObject* row);
};

// The paint shop's colour swatch (the vehicle's pickable colour chip is ColourSwatch).
struct PaintColourSwatch : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PaintColourSwatch);
    vantor::Ref<SwatchCallback> onClickA;
    vantor::Ref<SwatchCallback> onClickB;
    int32_t index;
    vantor::Ref<uikit::UIWidget> colourWidget;
    vantor::Ref<kavraengine::Behaviour> highlight;
    vantor::Ref<kavraengine::Component> selectionMark;

    void SetColor(float r, float g, float b, float a);
    void SetHighlightEnabled(bool enabled);
    void SetSelected(bool selected);
    void OnClickA();
    void OnClickB();
};

struct PressReleaseEvents : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(PressReleaseEvents);
    vantor::Ref<RowObjectCallback> onPressed;
    vantor::Ref<RowObjectCallback> onReleased;
    vantor::Ref<uikit::UIEventTrigger> trigger;

    void Start();
    void OnPressed();
    void OnReleased();
};

struct ReferenceWidgetSize : vantor::Object
{
    VANTOR_DECLARE_CLASS(ReferenceWidgetSize);
    // Without the reference object or its widget: 0 and one error line.
    static int32_t GetWidth();
    static int32_t GetHeight();
};

struct SpeedClipPlayer : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SpeedClipPlayer);
    static constexpr float kOutPosition = 0.95f;
    static constexpr int32_t kKmhThreshold = 100;
    enum : int32_t
    {
        kIdle = 0,
        kRewinding = 1,
        kPlaying = 2,
    };

    float position;
    float speed;
    bool frozen;
    vantor::Ref<kavraengine::Animation> animation;
    vantor::Ref<Drivetrain> drivetrain;
    int32_t direction;
    // Run time: the fixed clip's state, or null when the animation or the clip is missing.
    vantor::Ref<kavraengine::AnimationState> m_State;

    void Construct();
    void Start();
    void Update();

    // One frame on the clip's position from the speed [km/h] (floored) and the frame time [s]; the
    // state's speed is read and written through stateSpeed. Steps 3 to 5 of Update.
    struct Step
    {
        float position;
        int32_t direction;
        float stateSpeed;
    };
    static Step Advance(Step step, float kmh, float rate, float dt);
};
} // namespace game
