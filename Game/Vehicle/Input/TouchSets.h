#pragma once

// Screen-space touch controls drawn with the immediate-mode GUI. A set holds a list of items laid out in
// fractions of the screen, tracks one finger per item (the mouse stands in as finger 100 in the editor or
// where touch is not supported), sends each item's configured messages by name without requiring a
// receiver, and publishes its items in a class-wide list that the static queries search by name.
// TouchPadSet holds buttons and draggable pads with the states 0 up, 3 pressed this frame, 1 held and
// 2 released this frame.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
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
    kavraengine::Vector2 restValue;   // also the pad's home position
    kavraengine::Vector2 value;       // smoothed; centre of the drawn rectangle, normalised
    kavraengine::Vector2 targetValue;
    kavraengine::Vector2 size;        // fractions of the screen width and height
    kavraengine::Rect rect;           // GUI pixels, recomputed by every draw; the hit area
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
    int32_t fingerId; // -1 none, 100 the mouse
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

// The mouse stands in for touches in the editor and where the device has no touch screen.
bool TouchSetsUseMouse();
// The finger number the mouse tracks as.
inline constexpr int32_t kTouchSetMouseFinger = 100;
} // namespace game
