#pragma once

// Screen-space touch controls drawn with the immediate-mode GUI. A set holds a list of items laid out in
// fractions of the screen, tracks one finger per item (the mouse stands in as finger 100 in the editor or
// where touch is not supported), sends each item's configured messages by name without requiring a
// receiver, and publishes its items in a class-wide list that the static queries search by name.
// TouchPadSet holds buttons and draggable pads with the states 0 up, 3 pressed this frame, 1 held and
// 2 released this frame; TouchStickSet floating sticks whose centre jumps to where the finger lands,
// shaped by a response curve, with double taps; TouchSwipeSet swipe areas whose output is the finger's
// movement per frame, optionally turned by the device roll.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// One configured message: the method named is sent to every behaviour of the receiver that has it.
struct TouchMessage : vantor::Object
{
    VANTOR_DECLARE_CLASS(TouchMessage);
    vantor::Ref<kavraengine::GameObject> receiver;
    vantor::Ref<vantor::ManagedString> methodName;

    static TouchMessage* New(kavraengine::GameObject* receiver, vantor::ManagedString* methodName);
};

using TouchMessageList = vantor::List<vantor::Ref<TouchMessage>>;

// Where a finger lies, worked out once per touch from its screen position (origin bottom left).
struct TouchPoints
{
    kavraengine::Vector2 gui;        // GUI pixels, origin top left: the hit tests' coordinates
    kavraengine::Vector2 normalised; // 0..1, x from the left, y from the bottom
};
TouchPoints TouchPointsOf(kavraengine::Vector2 screen, float screenWidth, float screenHeight);

// Set A's item: a button, or with `analog` a pad whose value follows the finger.
struct TouchPad : vantor::Object
{
    VANTOR_DECLARE_CLASS(TouchPad);
    vantor::Ref<vantor::ManagedString> name;
    vantor::Ref<kavraengine::Texture> normalTexture;
    vantor::Ref<kavraengine::Texture> pressedTexture;
    kavraengine::Vector2 restValue; // also the pad's home position
    kavraengine::Vector2 value;     // smoothed; centre of the drawn rectangle, normalised
    kavraengine::Vector2 targetValue;
    kavraengine::Vector2 size; // fractions of the screen width and height
    kavraengine::Rect rect;    // GUI pixels, recomputed by every draw; the hit area
    bool square;
    bool toggle;
    bool analog;
    bool sendMessages;
    vantor::Ref<TouchMessageList> heldMessages;     // sent in state 1
    vantor::Ref<TouchMessageList> pressedMessages;  // 3
    vantor::Ref<TouchMessageList> releasedMessages; // 2
    vantor::Ref<TouchMessageList> upMessages;       // 0
    bool pressed;
    int32_t state;
    int32_t fingerId;    // -1 none, 100 the mouse
    float smoothingTime; // [s]

    static constexpr int32_t kUp = 0;
    static constexpr int32_t kHeld = 1;
    static constexpr int32_t kReleased = 2;
    static constexpr int32_t kPressed = 3;

    void Construct();
    static TouchPad* New();
};

struct TouchPadSet : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TouchPadSet);
    using ItemList = vantor::List<vantor::Ref<TouchPad>>;

    vantor::Ref<ItemList> items;
    float screenWidth;
    float screenHeight;

    static vantor::Ref<ItemList> current; // the items of the last update, copied

    static constexpr int32_t kGuiDepth = 0;

    void Construct();
    void Start();
    void Update();
    void OnGUI();
    void Layout();
    void UpdateItems();

    static bool IsHeld(vantor::ManagedString* name);
    static bool WasPressed(vantor::ManagedString* name);
    static bool WasReleased(vantor::ManagedString* name);
};

// Set B's item: a floating stick. The output is the deflection, -1..1 per axis, shaped and scaled.
struct TouchStick : vantor::Object
{
    VANTOR_DECLARE_CLASS(TouchStick);
    vantor::Ref<vantor::ManagedString> name;
    vantor::Ref<kavraengine::Texture> baseTexture;
    vantor::Ref<kavraengine::Texture> knobTexture;
    float size;                // base diameter, fraction of the screen width
    float knobScale;           // knob diameter, fraction of the base diameter
    kavraengine::Vector2 home; // normalised, y from the bottom
    kavraengine::Vector2 centre;
    kavraengine::Vector2 centreTarget;
    kavraengine::Vector2 knob;
    kavraengine::Vector2 knobTarget;
    kavraengine::Rect baseRect; // GUI pixels of the last draw; the hit area
    kavraengine::Rect knobRect;
    float curveFloor;    // the response at magnitude 0
    float smoothingTime; // [s]
    kavraengine::Vector2 outputScale;
    bool alwaysVisible;
    bool sendMessages;
    bool publishToTilt;
    vantor::Ref<TouchMessageList> valueMessages;
    vantor::Ref<TouchMessageList> doubleTapMessages;
    vantor::Ref<TouchMessageList> doubleTapHeldMessages;
    bool pressed;
    kavraengine::Vector2 output;
    float angle; // [degrees] from straight down, signed by the x deflection
    float magnitude;
    int32_t fingerId;
    vantor::Ref<kavraengine::AnimationCurve> response;
    float lastTapTime;
    float tapInterval;
    bool doubleTapped;  // only in the update of the double tap
    bool doubleTapHeld; // from a double tap until the release

    void Construct();
    void BuildResponse();
    static TouchStick* New();
};

struct TouchStickSet : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TouchStickSet);
    using ItemList = vantor::List<vantor::Ref<TouchStick>>;

    vantor::Ref<ItemList> items;
    float screenWidth;
    float screenHeight;
    float doubleTapWindow; // [s]

    static vantor::Ref<ItemList> current;

    static constexpr int32_t kGuiDepth = 10;

    void Construct();
    void Start();
    void Update();
    void OnGUI();
    void Layout();
    void UpdateItems();

    static kavraengine::Vector2 GetOutput(vantor::ManagedString* name);
    // The out values stay as they are when no item has the name.
    static void GetAngleAndMagnitude(vantor::ManagedString* name, float& angle, float& magnitude);
    static bool WasDoubleTapped(vantor::ManagedString* name);
    static bool IsDoubleTapHeld(vantor::ManagedString* name);

private:
    void Pointer(TouchStick* stick, int32_t finger, bool began, bool over, kavraengine::Vector2 screen);
};

// Set C's item: a swipe area.
struct TouchSwipeArea : vantor::Object
{
    VANTOR_DECLARE_CLASS(TouchSwipeArea);
    vantor::Ref<vantor::ManagedString> name;
    vantor::Ref<kavraengine::Texture> texture;
    kavraengine::Rect area;      // normalised: x, y from the top left, width, height
    kavraengine::Rect pixelRect; // GUI pixels of the last draw; the hit area
    kavraengine::Vector2 scale;
    bool followDeviceRoll;
    bool hideWhilePlaying;
    bool sendMessages;
    bool publishToTilt;
    vantor::Ref<TouchMessageList> valueMessages;
    vantor::Ref<TouchMessageList> doubleTapMessages;
    vantor::Ref<TouchMessageList> doubleTapHeldMessages;
    bool touching;    // a touch lies inside in this update
    int32_t fingerId; // the finger of the last double tap
    kavraengine::Vector2 output;
    float lastTapTime;
    bool doubleTapped;
    bool doubleTapHeld;

    void Construct();
    static TouchSwipeArea* New();
};

struct TouchSwipeSet : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TouchSwipeSet);
    using ItemList = vantor::List<vantor::Ref<TouchSwipeArea>>;

    vantor::Ref<ItemList> items;
    float screenWidth;
    float screenHeight;
    kavraengine::Vector2 lastMousePosition; // GUI pixels

    static vantor::Ref<ItemList> current;

    static constexpr int32_t kGuiDepth = 20;
    static constexpr float kDoubleTapWindow = 0.5f; // [s]

    void Construct();
    void Start();
    void Update();
    void OnGUI();
    void Layout();
    void UpdateItems();

    static kavraengine::Vector2 GetOutput(vantor::ManagedString* name);
    static bool WasDoubleTapped(vantor::ManagedString* name);
    static bool IsDoubleTapHeld(vantor::ManagedString* name);

private:
    kavraengine::Vector2 MouseGuiPosition();
};

// The mouse stands in for touches in the editor and where the device has no touch screen.
bool TouchSetsUseMouse();
// The finger number the mouse tracks as.
inline constexpr int32_t kTouchSetMouseFinger = 100;
} // namespace game
