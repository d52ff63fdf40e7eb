/*
 * Runs three kinds of on-screen control, pads, sticks and swipe areas, from touches or the mouse.
 * In play, a set's Update matches pointers to its items, works out their state and output, sends
 * the configured messages and publishes a copy of its item list in the class-wide current, where
 * the static queries look items up by name. OnGUI draws the items and also stores the pixel
 * rectangles that the next update tests presses against, so input depends on drawing having run.
 * Outside play, Update only calls Layout. Sticks and swipe areas can also push their output into
 * the yaw and pitch offsets of TiltInput.
 */
#include "Game/Vehicle/Input/TouchSets.h"

#include <algorithm>
#include <cmath>

#include "Game/GameTexts.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TiltInput.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Keyframe.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Rect;
using ke::Vector2;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr float kDegreesToRadians = 0.0174532924f;

// Drops the fraction so rectangles sit on whole pixels: 102.9 becomes 102.
float Whole(float v)
{
    return std::trunc(v);
}

// The smoothing step towards a target reached in `seconds`.
float SmoothingStep(float seconds)
{
    const float frame = ke::Time::get_deltaTime();
    // With 0.1 s and a frame of 0.025 s the step is 0.25, so each frame closes a quarter of the
    // gap that is left. A time of 0, or one no longer than the frame, gives 1 and the value jumps
    // to its target.
    return seconds > frame ? frame / seconds : 1.0f;
}

// A GUI-pixel rectangle of the given size centred on a normalised point (y from the bottom).
Rect CentredRect(float width, float height, Vector2 centre, float screenWidth, float screenHeight)
{
    Rect r{0.0f, 0.0f, width, height};
    // The y is flipped because GUI pixels count from the top: on a 1000 by 500 screen the point
    // (0.5, 0.25) becomes the centre (500, 375).
    r.SetCenter(Vector2{Whole(screenWidth * centre.x), Whole(screenHeight * (1.0f - centre.y))});
    return r;
}

// withValue separates a call without an argument from a call whose argument is null. The count is
// read once before the loop, so a receiver must not shorten the list while it is being called.
void SendAll(TouchMessageList* list, vantor::Object* value, bool withValue)
{
    Ref<TouchMessageList> messages(list);
    const int32_t count = messages->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TouchMessage> message(messages->At(i));
        Ref<ke::GameObject> receiver(message->receiver);
        // Entries whose receiver does not exist are skipped, and the rest of the list is still
        // served.
        if (!ke::Object::Exists(receiver.Get()))
            continue;
        if (withValue)
            receiver->SendMessage(message->methodName.Get(), value,
                                  ke::SendMessageOptions::DontRequireReceiver);
        else
            receiver->SendMessage(message->methodName.Get(), ke::SendMessageOptions::DontRequireReceiver);
    }
}

// The copy is a new list holding the same item objects. Queries therefore see an item's live
// state, while items added to or removed from the source show up only after the next copy.
template <class List> List* CopyOf(List* source)
{
    Ref<List> from(source);
    Ref<List> copy(List::New());
    const int32_t count = from->Count();
    for (int32_t i = 0; i < count; ++i)
        copy->Add(from->At(i));
    return copy.Get();
}

// The first item of the class-wide list with the name (ordinal), or null.
template <class Item> Item* FindItem(vantor::List<Ref<Item>>* list, vantor::ManagedString* name)
{
    Ref<vantor::List<Ref<Item>>> items(list);
    const int32_t count = items->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<Item> item(items->At(i));
        if (vantor::StringEquals(item->name.Get(), name))
            return item.Get();
    }
    return nullptr;
}

void ReadScreen(float& width, float& height)
{
    width = static_cast<float>(ke::Screen::get_width());
    height = static_cast<float>(ke::Screen::get_height());
}
} // namespace

// Gives the same point in two systems: GUI pixels from the top left and fractions from the bottom
// left. On an 800 by 600 screen the point (200, 150) becomes (200, 450) and (0.25, 0.25). Both
// screen sizes must be non-zero, so a set reads the screen before it calls this.
TouchPoints TouchPointsOf(Vector2 screen, float screenWidth, float screenHeight)
{
    TouchPoints points;
    points.gui = Vector2{screen.x, screenHeight - screen.y};
    points.normalised = Vector2{points.gui.x / screenWidth, 1.0f - points.gui.y / screenHeight};
    return points;
}

// In the editor the mouse is read in addition to touches; the sets run their touch loops whatever
// this returns.
bool TouchSetsUseMouse()
{
    return ke::Application::get_isEditor() || !ke::Input::IsTouchSupported();
}

TouchMessage* TouchMessage::New(ke::GameObject* receiver, vantor::ManagedString* methodName)
{
    Ref<TouchMessage> message(vantor::New<TouchMessage>());
    message->receiver = receiver;
    message->methodName = methodName;
    return message.Get();
}

// Set A -------------------------------------------------------------------------------------------------

Ref<TouchPadSet::ItemList> TouchPadSet::current;

void TouchPad::Construct()
{
    name = vantor::StringNew(texts::kTouchPadDefaultName);
    restValue = value = targetValue = Vector2{0.5f, 0.5f};
    size = Vector2{0.1f, 0.1f};
    rect = Rect{1.0f, 1.0f, 10.0f, 10.0f};
    square = true;
    heldMessages = TouchMessageList::New();
    pressedMessages = TouchMessageList::New();
    releasedMessages = TouchMessageList::New();
    upMessages = TouchMessageList::New();
    // -1 means that no pointer holds the pad.
    fingerId = -1;
    smoothingTime = 0.1f;
}

TouchPad* TouchPad::New()
{
    Ref<TouchPad> pad(vantor::New<TouchPad>());
    pad->Construct();
    return pad.Get();
}

void TouchPadSet::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    items = ItemList::New();
}

void TouchPadSet::Start()
{
    Layout();
}

// Puts each pad at rest without smoothing, since value and target are set together, and lets go of
// any finger.
void TouchPadSet::Layout()
{
    ReadScreen(screenWidth, screenHeight);
    Ref<ItemList> list(items);
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TouchPad> pad(list->At(i));
        pad->value = pad->targetValue = pad->restValue;
        pad->fingerId = -1;
    }
}

// Outside play the pads are laid out again on each call, so an edited restValue shows at once.
void TouchPadSet::Update()
{
    if (ke::Application::get_isPlaying())
        UpdateItems();
    else
        Layout();
}

namespace
{
// An analog pad takes the pointer's position as its target and, because it is drawn centred on
// value, moves along with the finger. Other pads stay at their rest point.
void PadFollow(TouchPad* pad, const TouchPoints& at)
{
    pad->targetValue = pad->analog ? at.normalised : pad->restValue;
}

// Takes over without asking who held the pad before: a second finger that lands on it becomes the
// owner, and lifting the first one then has no effect.
void PadTrack(TouchPad* pad, int32_t finger, const TouchPoints& at)
{
    pad->fingerId = finger;
    pad->pressed = true;
    PadFollow(pad, at);
}

void PadRelease(TouchPad* pad)
{
    pad->pressed = false;
    pad->fingerId = -1;
    pad->targetValue = pad->restValue;
}

// Turns the pressed flag into a four-step state in which kPressed and kReleased last a single
// update. For a finger down during three updates and lifted in the fourth, the states are pressed,
// held, held, released and then up. A press and release that both arrive in one update leave no
// trace, since the flag is clear again by the time this runs.
void PadState(TouchPad* pad)
{
    // The short-lived states move on first, so that one entered further down survives until the
    // next update and can be seen by queries and messages.
    if (pad->state == TouchPad::kPressed)
        pad->state = TouchPad::kHeld;
    else if (pad->state == TouchPad::kReleased)
        pad->state = TouchPad::kUp;
    // A toggle pad changes on presses alone: one press takes it from up to pressed and on to held,
    // where it stays after the finger has gone, and the next press releases it.
    if (pad->toggle)
    {
        if (!pad->pressed)
            return;
        if (pad->state == TouchPad::kHeld)
            pad->state = TouchPad::kReleased;
        else if (pad->state == TouchPad::kUp)
            pad->state = TouchPad::kPressed;
        // Uses up the press, so a finger left resting on the pad does not flip it again in the
        // next update.
        pad->pressed = false;
        return;
    }
    if (pad->pressed && pad->state == TouchPad::kUp)
        pad->state = TouchPad::kPressed;
    else if (!pad->pressed && pad->state == TouchPad::kHeld)
        pad->state = TouchPad::kReleased;
}
} // namespace

void TouchPadSet::UpdateItems()
{
    ReadScreen(screenWidth, screenHeight);
    const bool useMouse = TouchSetsUseMouse();
    Ref<ItemList> list(items);
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TouchPad> pad(list->At(i));
        // All touches are checked anew for each pad, so one touch can start several overlapping
        // pads.
        const int32_t touches = ke::Input::get_touchCount();
        for (int32_t t = 0; t < touches; ++t)
        {
            const ke::Touch touch = ke::Input::GetTouch(t);
            const TouchPoints at = TouchPointsOf(touch.m_Position, screenWidth, screenHeight);
            // The rectangle is the one stored by the latest OnGUI, in GUI pixels, hence the test
            // with the GUI point.
            if (touch.m_Phase == kTouchBegan && pad->rect.ContainsPoint(at.gui))
                PadTrack(pad.Get(), touch.m_FingerId, at);
            // Once a pad is held, the finger is followed by its id and not by its position, so
            // sliding off the rectangle keeps the pad pressed until the touch ends or is
            // cancelled.
            if (touch.m_FingerId == pad->fingerId)
            {
                if (touch.m_Phase == kTouchEnded || touch.m_Phase == kTouchCanceled)
                    PadRelease(pad.Get());
                else
                    PadFollow(pad.Get(), at);
            }
        }
        if (useMouse)
        {
            const ke::Vector3 mouse = ke::Input::get_mousePosition();
            const TouchPoints at = TouchPointsOf(Vector2{mouse.x, mouse.y}, screenWidth, screenHeight);
            // The mouse may only take a pad that no finger holds, and it does so under its own
            // finger id, which keeps the touch loop's finger and the mouse apart.
            if (pad->fingerId == -1)
            {
                if (ke::Input::GetMouseButtonDown(0) && pad->rect.ContainsPoint(at.gui))
                    PadTrack(pad.Get(), kTouchSetMouseFinger, at);
            }
            else if (pad->fingerId == kTouchSetMouseFinger)
            {
                if (ke::Input::GetMouseButtonUp(0))
                    PadRelease(pad.Get());
                else
                    PadFollow(pad.Get(), at);
            }
        }
        // Smoothing comes after all pointers have been handled, so it moves towards this update's
        // target.
        pad->value = Vector2::Lerp(pad->value, pad->targetValue, SmoothingStep(pad->smoothingTime));
        PadState(pad.Get());
        if (pad->sendMessages)
        {
            // One list is sent per update, chosen by the new state. The lists for up and held
            // therefore go out in each update while that state lasts, those for pressed and
            // released once per change.
            TouchMessageList* messages = pad->upMessages.Get();
            if (pad->state == TouchPad::kHeld)
                messages = pad->heldMessages.Get();
            else if (pad->state == TouchPad::kPressed)
                messages = pad->pressedMessages.Get();
            else if (pad->state == TouchPad::kReleased)
                messages = pad->releasedMessages.Get();
            SendAll(messages, nullptr, false);
        }
    }
    // Published after the loop, so the list refers to items that are all up to date. With several
    // pad sets alive, the one that updated last is the one queries see.
    current = CopyOf(list.Get());
}

void TouchPadSet::OnGUI()
{
    ke::GUI::set_depth(kGuiDepth);
    Ref<ItemList> list(items);
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TouchPad> pad(list->At(i));
        const float width = Whole(pad->size.x * screenWidth);
        // A square pad takes its height from its width in pixels and ignores size.y. With size
        // (0.1, 0.1) on a 1000 by 500 screen it is 100 by 100, and 100 by 50 otherwise.
        const float height = pad->square ? width : Whole(pad->size.y * screenHeight);
        // Stored even when there is no texture to draw, because UpdateItems needs it to detect
        // presses.
        pad->rect = CentredRect(width, height, pad->value, screenWidth, screenHeight);
        const bool down = pad->state == TouchPad::kHeld || pad->state == TouchPad::kPressed;
        Ref<ke::Texture> texture(down ? pad->pressedTexture : pad->normalTexture);
        if (ke::Object::Exists(texture.Get()))
            ke::GUI::DrawTexture(pad->rect, texture.Get(), ke::ScaleMode::StretchToFill, true);
    }
}

// Counts the first update of a press as held too. A name that matches no pad gives false, just
// like a pad that is up.
bool TouchPadSet::IsHeld(vantor::ManagedString* name)
{
    TouchPad* pad = FindItem<TouchPad>(current.Get(), name);
    return pad && (pad->state == TouchPad::kHeld || pad->state == TouchPad::kPressed);
}

// True during one update per press, so a caller that does not ask in each frame can miss it.
bool TouchPadSet::WasPressed(vantor::ManagedString* name)
{
    TouchPad* pad = FindItem<TouchPad>(current.Get(), name);
    return pad && pad->state == TouchPad::kPressed;
}

bool TouchPadSet::WasReleased(vantor::ManagedString* name)
{
    TouchPad* pad = FindItem<TouchPad>(current.Get(), name);
    return pad && pad->state == TouchPad::kReleased;
}

// Set B -------------------------------------------------------------------------------------------------

Ref<TouchStickSet::ItemList> TouchStickSet::current;

void TouchStick::Construct()
{
    name = vantor::StringNew(texts::kTouchStickDefaultName);
    size = 0.1f;
    knobScale = 0.25f;
    home = centre = centreTarget = knob = knobTarget = Vector2{0.5f, 0.5f};
    curveFloor = 0.1f;
    smoothingTime = 0.1f;
    outputScale = Vector2{1.0f, 1.0f};
    alwaysVisible = true;
    valueMessages = TouchMessageList::New();
    doubleTapMessages = TouchMessageList::New();
    doubleTapHeldMessages = TouchMessageList::New();
    fingerId = -1;
    // Has to come after curveFloor is set, since that value becomes the curve's middle key.
    BuildResponse();
}

// Makes a valley-shaped curve with curveFloor at 0 and 1 at either end, which damps small
// deflections. The floor must be above 0: Pointer evaluates the curve at the previous magnitude,
// and from a magnitude of 0 a floor of 0 would hold the output at 0 for good.
void TouchStick::BuildResponse()
{
    Ref<vantor::ArrayOf<ke::Keyframe>> keys = vantor::ArrayOf<ke::Keyframe>::New(3);
    (*keys)[0] = ke::Keyframe(-1.0f, 1.0f);
    (*keys)[1] = ke::Keyframe(0.0f, curveFloor);
    (*keys)[2] = ke::Keyframe(1.0f, 1.0f);
    response = ke::AnimationCurve::New(keys.Get());
}

TouchStick* TouchStick::New()
{
    Ref<TouchStick> stick(vantor::New<TouchStick>());
    stick->Construct();
    return stick.Get();
}

void TouchStickSet::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    items = ItemList::New();
    doubleTapWindow = 0.5f;
}

void TouchStickSet::Start()
{
    Layout();
}

void TouchStickSet::Layout()
{
    ReadScreen(screenWidth, screenHeight);
    Ref<ItemList> list(items);
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TouchStick> stick(list->At(i));
        // Current and target positions are set together, so the stick is home at once with nothing
        // left to smooth.
        stick->centre = stick->centreTarget = stick->knob = stick->knobTarget = stick->home;
        // Picks up an edited curveFloor. In play this happens in Start, so a later change needs
        // its own call to BuildResponse.
        stick->BuildResponse();
        stick->fingerId = -1;
    }
}

void TouchStickSet::Update()
{
    if (ke::Application::get_isPlaying())
        UpdateItems();
    else
        Layout();
}

namespace
{
// Only the targets go home; centre and knob are left alone and glide back through the smoothing in
// UpdateItems. lastTapTime is kept as well, or the next press could not count as a second tap.
void StickRest(TouchStick* stick)
{
    stick->pressed = false;
    stick->fingerId = -1;
    stick->centreTarget = stick->knobTarget = stick->home;
    stick->output = Vector2::Zero();
    stick->angle = stick->magnitude = 0.0f;
    stick->doubleTapped = stick->doubleTapHeld = false;
}
} // namespace

// Handles one pointer for one stick in one update: a press inside the base claims the stick, the
// end of the owning pointer puts it to rest, and anything else from the owner is a drag. Pointers
// that do not own the stick drop out at the id test.
void TouchStickSet::Pointer(TouchStick* stick, int32_t finger, bool began, bool over, Vector2 screen)
{
    const TouchPoints at = TouchPointsOf(screen, screenWidth, screenHeight);
    if (began && stick->baseRect.ContainsPoint(at.gui))
    {
        stick->pressed = true;
        stick->fingerId = finger;
        // The base moves to where the finger landed, so deflection is measured from that point and
        // starts at 0 wherever in the base the press was.
        stick->centreTarget = stick->knobTarget = at.normalised;
        stick->output = Vector2::Zero();
        stick->angle = stick->magnitude = 0.0f;
        const float now = ke::Time::get_time();
        stick->tapInterval = now - stick->lastTapTime;
        stick->lastTapTime = now;
        // With a window of 0.5 s, presses at 2.0 s and 2.3 s make a double tap. The time is stored
        // on each press, so a third press at 2.6 s counts as another one.
        if (now > 0.0f && stick->tapInterval < doubleTapWindow)
            stick->doubleTapped = stick->doubleTapHeld = true;
    }
    if (finger != stick->fingerId)
        return;
    if (over)
    {
        StickRest(stick);
        return;
    }
    if (!stick->pressed)
        return;
    // Half the base less half the knob, as a share of the screen width, which keeps the knob
    // inside the base. The defaults give 0.1 x 0.5 x 0.75 = 0.0375. A knobScale of 1 would make
    // this 0, and it is used as a divisor.
    const float radius = stick->size * 0.5f * (1.0f - stick->knobScale);
    const Vector2 d = Vector2::Subtract(at.normalised, stick->centreTarget);
    // The y difference is a share of the screen height and is converted to a share of the width
    // before dividing. On a 1000 by 500 screen a d.y of 0.075 becomes 0.0375, which is full
    // deflection.
    Vector2 output{d.x / radius, d.y * screenHeight / screenWidth / radius};
    // Limits the deflection to a circle, so a diagonal drag is no stronger than a straight one.
    if (output.GetLengthSquared() > 1.0f)
        output = output.GetNormalized();
    // Turns the limited deflection back into screen fractions, undoing the aspect conversion for
    // y. It is done before the shaping below, so the knob shows where the finger is and not the
    // damped output.
    stick->knobTarget = Vector2{stick->centreTarget.x + radius * output.x,
                                stick->centreTarget.y + radius * output.y * screenWidth / screenHeight};
    // Measured from straight down: down is 0, right 90, up 180 and left -90.
    stick->angle = Vector2::AngleDegrees(Vector2{0.0f, -1.0f}, output) * (d.x < 0.0f ? -1.0f : 1.0f);
    // Shaped by the magnitude of the previous update.
    const float shape = Ref<ke::AnimationCurve>(stick->response)->Evaluate(stick->magnitude);
    // Right after a press the magnitude is 0, so the first real drag is scaled by curveFloor: with
    // the defaults a full deflection gives an output of length 0.1.
    output.x *= shape * stick->outputScale.x;
    output.y *= shape * stick->outputScale.y;
    stick->output = output;
    // Taken after shaping and scaling, so outputScale also affects where the curve is evaluated in
    // the next update.
    stick->magnitude = output.GetLength();
}

void TouchStickSet::UpdateItems()
{
    ReadScreen(screenWidth, screenHeight);
    const bool useMouse = TouchSetsUseMouse();
    Ref<ItemList> list(items);
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TouchStick> stick(list->At(i));
        // Lasts one update, whereas doubleTapHeld stays set until StickRest clears it.
        stick->doubleTapped = false;
        const int32_t touches = ke::Input::get_touchCount();
        for (int32_t t = 0; t < touches; ++t)
        {
            const ke::Touch touch = ke::Input::GetTouch(t);
            Pointer(stick.Get(), touch.m_FingerId, touch.m_Phase == kTouchBegan,
                    touch.m_Phase == kTouchEnded || touch.m_Phase == kTouchCanceled, touch.m_Position);
        }
        // While a finger owns the stick the mouse is left out altogether. The press counts only
        // for a free stick and the release only for one the mouse holds.
        if (useMouse && (stick->fingerId == -1 || stick->fingerId == kTouchSetMouseFinger))
        {
            const ke::Vector3 mouse = ke::Input::get_mousePosition();
            const bool began = stick->fingerId == -1 && ke::Input::GetMouseButtonDown(0);
            const bool over = stick->fingerId == kTouchSetMouseFinger && ke::Input::GetMouseButtonUp(0);
            Pointer(stick.Get(), kTouchSetMouseFinger, began, over, Vector2{mouse.x, mouse.y});
        }
        const float step = SmoothingStep(stick->smoothingTime);
        // The base and the knob glide separately towards their targets, on a press as well as on
        // the way home.
        stick->centre = Vector2::Lerp(stick->centre, stick->centreTarget, step);
        stick->knob = Vector2::Lerp(stick->knob, stick->knobTarget, step);
        if (stick->sendMessages)
        {
            // Runs only inside the sendMessages branch. The output is added to the offsets again
            // in each update while the stick is deflected, so a steady deflection keeps turning
            // the view.
            if (stick->publishToTilt)
            {
                TiltInput::AddYawOffset(stick->output.x);
                TiltInput::AddPitchOffset(stick->output.y);
            }
            // Sent in each update, also at rest, when receivers get a zero vector.
            SendAll(stick->valueMessages.Get(), vantor::Box(stick->output), true);
            if (stick->doubleTapped)
                SendAll(stick->doubleTapMessages.Get(), nullptr, false);
            if (stick->doubleTapHeld)
                SendAll(stick->doubleTapHeldMessages.Get(), nullptr, false);
        }
    }
    current = CopyOf(list.Get());
}

void TouchStickSet::OnGUI()
{
    ke::GUI::set_depth(kGuiDepth);
    const bool playing = ke::Application::get_isPlaying();
    Ref<ItemList> list(items);
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TouchStick> stick(list->At(i));
        // A hidden stick keeps the baseRect of its last pass through here, and presses are still
        // tested against that rectangle. In the editor outside play the stick is always shown.
        if (playing && !stick->pressed && !stick->alwaysVisible)
            continue;
        // Base and knob are both squares measured by the screen width: with size 0.1 and knobScale
        // 0.25 on a 1000-pixel-wide screen they are 100 and 25 pixels.
        const float base = Whole(stick->size * screenWidth);
        stick->baseRect = CentredRect(base, base, stick->centre, screenWidth, screenHeight);
        Ref<ke::Texture> baseTexture(stick->baseTexture);
        if (ke::Object::Exists(baseTexture.Get()))
            ke::GUI::DrawTexture(stick->baseRect, baseTexture.Get(), ke::ScaleMode::StretchToFill, true);
        const float knob = Whole(stick->size * stick->knobScale * screenWidth);
        stick->knobRect = CentredRect(knob, knob, stick->knob, screenWidth, screenHeight);
        Ref<ke::Texture> knobTexture(stick->knobTexture);
        if (ke::Object::Exists(knobTexture.Get()))
            ke::GUI::DrawTexture(stick->knobRect, knobTexture.Get(), ke::ScaleMode::StretchToFill, true);
    }
}

// An unknown name gives zero, which a caller cannot tell from a stick at rest.
Vector2 TouchStickSet::GetOutput(vantor::ManagedString* name)
{
    TouchStick* stick = FindItem<TouchStick>(current.Get(), name);
    return stick ? stick->output : Vector2::Zero();
}

// An unknown name leaves both arguments as they were, so callers should initialise them before the
// call.
void TouchStickSet::GetAngleAndMagnitude(vantor::ManagedString* name, float& angle, float& magnitude)
{
    if (TouchStick* stick = FindItem<TouchStick>(current.Get(), name))
    {
        angle = stick->angle;
        magnitude = stick->magnitude;
    }
}

bool TouchStickSet::WasDoubleTapped(vantor::ManagedString* name)
{
    TouchStick* stick = FindItem<TouchStick>(current.Get(), name);
    return stick && stick->doubleTapped;
}

bool TouchStickSet::IsDoubleTapHeld(vantor::ManagedString* name)
{
    TouchStick* stick = FindItem<TouchStick>(current.Get(), name);
    return stick && stick->doubleTapHeld;
}

// Set C -------------------------------------------------------------------------------------------------

Ref<TouchSwipeSet::ItemList> TouchSwipeSet::current;

void TouchSwipeArea::Construct()
{
    name = vantor::StringNew(texts::kTouchSwipeDefaultName);
    // pixelRect starts with the same fractions as area; OnGUI replaces it with pixels, and until
    // then hardly any touch falls inside it.
    area = pixelRect = Rect{0.4f, 0.4f, 0.2f, 0.2f};
    scale = Vector2{1.0f, 1.0f};
    followDeviceRoll = true;
    valueMessages = TouchMessageList::New();
    doubleTapMessages = TouchMessageList::New();
    doubleTapHeldMessages = TouchMessageList::New();
    // Set only by a finger that makes a second tap. Ordinary swipes are recognised by position and
    // need no owner.
    fingerId = -1;
}

TouchSwipeArea* TouchSwipeArea::New()
{
    Ref<TouchSwipeArea> swipe(vantor::New<TouchSwipeArea>());
    swipe->Construct();
    return swipe.Get();
}

void TouchSwipeSet::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    items = ItemList::New();
}

Vector2 TouchSwipeSet::MouseGuiPosition()
{
    const ke::Vector3 mouse = ke::Input::get_mousePosition();
    return TouchPointsOf(Vector2{mouse.x, mouse.y}, screenWidth, screenHeight).gui;
}

void TouchSwipeSet::Start()
{
    // Layout comes first because it reads the screen size that MouseGuiPosition uses. Storing the
    // position then gives the first mouse movement a real starting point.
    Layout();
    lastMousePosition = MouseGuiPosition();
}

void TouchSwipeSet::Layout()
{
    ReadScreen(screenWidth, screenHeight);
    Ref<ItemList> list(items);
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TouchSwipeArea> swipe(list->At(i));
        Rect& a = swipe->area;
        // Position is limited before size, because the room left for the size depends on it: an x
        // of 0.8 with a width of 0.5 is cut to a width of 0.2. The reference makes the change
        // stick in the item itself.
        a.x = std::clamp(a.x, 0.0f, 1.0f);
        a.y = std::clamp(a.y, 0.0f, 1.0f);
        a.width = std::clamp(a.width, 0.0f, 1.0f - a.x);
        a.height = std::clamp(a.height, 0.0f, 1.0f - a.y);
    }
}

void TouchSwipeSet::Update()
{
    if (ke::Application::get_isPlaying())
        UpdateItems();
    else
        Layout();
}

namespace
{
// The double-tap test of a press inside a swipe area; true when this press is the second tap.
bool SwipeTap(TouchSwipeArea* swipe)
{
    const float now = ke::Time::get_time();
    const bool second = now - swipe->lastTapTime < TouchSwipeSet::kDoubleTapWindow && now > 0.0f;
    if (second)
        swipe->doubleTapped = true;
    // Stored on each tap, so a quick third tap again counts as a second one.
    swipe->lastTapTime = now;
    return second;
}
} // namespace

// For each area, sums up this update's pointers in m (movement) and active (a double tap still
// held) and writes them to the item once touches and mouse have been handled. doubleTapHeld keeps
// last update's value during the loop, which is how a hold carries over.
void TouchSwipeSet::UpdateItems()
{
    ReadScreen(screenWidth, screenHeight);
    const bool useMouse = TouchSetsUseMouse();
    Ref<ItemList> list(items);
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TouchSwipeArea> swipe(list->At(i));
        swipe->touching = false;
        swipe->doubleTapped = false;
        Vector2 m = Vector2::Zero();
        bool active = false;
        const int32_t touches = ke::Input::get_touchCount();
        for (int32_t t = 0; t < touches; ++t)
        {
            const ke::Touch touch = ke::Input::GetTouch(t);
            const TouchPoints at = TouchPointsOf(touch.m_Position, screenWidth, screenHeight);
            // Tested by position in each update, so a finger that slides in from outside starts to
            // count and one that slides out stops.
            if (swipe->pixelRect.ContainsPoint(at.gui))
            {
                swipe->touching = true;
                // A hold goes on only while a pointer is inside the area. Once it leaves, active
                // stays false, and coming back does not revive the hold without a new double tap.
                active |= swipe->doubleTapHeld;
                // The doubleTapped test comes before SwipeTap, so after one double tap further
                // touches in the same update do not alter the tap time.
                if (touch.m_Phase == kTouchBegan && !swipe->doubleTapped && SwipeTap(swipe.Get()))
                {
                    swipe->fingerId = touch.m_FingerId;
                    active = true;
                }
                const float dx = touch.m_PositionDelta.x / screenWidth;
                const float dy = touch.m_PositionDelta.y / screenHeight;
                // Turns the movement by the device's roll so that a swipe keeps its direction
                // relative to the horizon: at a roll of 90 degrees a movement of (0.1, 0) becomes
                // (0, 0.1). With several touches inside, the last one read supplies the movement.
                if (swipe->followDeviceRoll)
                {
                    const float roll = TiltInput::GetRoll() * kDegreesToRadians;
                    const float c = std::cos(roll), s = std::sin(roll);
                    m = Vector2{c * dx - s * dy, s * dx + c * dy};
                }
                else
                {
                    m = Vector2{dx, dy};
                }
            }
            const bool over = touch.m_Phase == kTouchEnded || touch.m_Phase == kTouchCanceled;
            // Only the finger that made the second tap ends the hold by lifting. doubleTapHeld is
            // cleared here too, so that touches read later in this loop do not switch active on
            // again.
            if (over && touch.m_FingerId == swipe->fingerId)
            {
                active = false;
                swipe->fingerId = -1;
                swipe->doubleTapped = swipe->doubleTapHeld = false;
            }
        }
        // Skipped when a touch is inside the area, so one gesture is not counted twice where both
        // inputs are present.
        if (useMouse && !swipe->touching)
        {
            const Vector2 mouse = MouseGuiPosition();
            if (ke::Input::GetMouseButton(0) && swipe->pixelRect.ContainsPoint(mouse))
            {
                swipe->touching = true;
                active |= swipe->doubleTapHeld;
                if (ke::Input::GetMouseButtonDown(0) && SwipeTap(swipe.Get()))
                    active = true;
                m.x += (mouse.x - lastMousePosition.x) / screenWidth;
                m.y += (mouse.y - lastMousePosition.y) / screenHeight;
            }
            else
            {
                swipe->doubleTapped = false;
                active = false;
            }
            lastMousePosition = mouse;
        }
        // Scales the movement by the area's own size: a swipe over 0.05 of the screen width in an
        // area 0.2 wide gives 0.05 x 0.2 x 100 = 1 at scale 1. A wider area therefore yields more
        // for the same swipe.
        swipe->output = Vector2{m.x * swipe->scale.x * swipe->area.width * 100.0f,
                                m.y * swipe->scale.y * swipe->area.height * 100.0f};
        // Written after both input sources, because the code above still reads the previous value.
        swipe->doubleTapHeld = active;
        if (swipe->sendMessages)
        {
            // As with the sticks, this needs sendMessages. The output is the movement of this
            // update alone, so the offsets stop changing when the finger stops.
            if (swipe->publishToTilt)
            {
                TiltInput::AddYawOffset(swipe->output.x);
                TiltInput::AddPitchOffset(swipe->output.y);
            }
            SendAll(swipe->valueMessages.Get(), vantor::Box(swipe->output), true);
            if (swipe->doubleTapped)
                SendAll(swipe->doubleTapMessages.Get(), nullptr, false);
            if (swipe->doubleTapHeld)
                SendAll(swipe->doubleTapHeldMessages.Get(), nullptr, false);
        }
    }
    current = CopyOf(list.Get());
}

void TouchSwipeSet::OnGUI()
{
    ke::GUI::set_depth(kGuiDepth);
    const bool playing = ke::Application::get_isPlaying();
    Ref<ItemList> list(items);
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TouchSwipeArea> swipe(list->At(i));
        const Rect& a = swipe->area;
        // Here y counts from the top, unlike the centres of pads and sticks. The default area on a
        // 1000 by 500 screen becomes x 400, y 200, width 200 and height 100.
        swipe->pixelRect = Rect{Whole(a.x * screenWidth), Whole(a.y * screenHeight),
                                Whole(a.width * screenWidth), Whole(a.height * screenHeight)};
        Ref<ke::Texture> texture(swipe->texture);
        // hideWhilePlaying only stops the drawing; the rectangle is already stored, so the area
        // keeps reacting to touches.
        if (ke::Object::Exists(texture.Get()) && !(swipe->hideWhilePlaying && playing))
            ke::GUI::DrawTexture(swipe->pixelRect, texture.Get(), ke::ScaleMode::StretchToFill, true);
    }
}

// Zero for an unknown name as well as for an area without movement in the latest update.
Vector2 TouchSwipeSet::GetOutput(vantor::ManagedString* name)
{
    TouchSwipeArea* swipe = FindItem<TouchSwipeArea>(current.Get(), name);
    return swipe ? swipe->output : Vector2::Zero();
}

bool TouchSwipeSet::WasDoubleTapped(vantor::ManagedString* name)
{
    TouchSwipeArea* swipe = FindItem<TouchSwipeArea>(current.Get(), name);
    return swipe && swipe->doubleTapped;
}

bool TouchSwipeSet::IsDoubleTapHeld(vantor::ManagedString* name)
{
    TouchSwipeArea* swipe = FindItem<TouchSwipeArea>(current.Get(), name);
    return swipe && swipe->doubleTapHeld;
}

namespace
{
// These functions give each registered method a plain signature ending in a Method pointer that
// none of them reads. Those for static methods take an unread first pointer where the others take
// the object.
void TouchMessage_ctor(TouchMessage*, const Method*) {}
void TouchPad_ctor(TouchPad* self, const Method*)
{
    Ref<TouchPad>(self)->Construct();
}
void TouchPadSet_ctor(TouchPadSet* self, const Method*)
{
    Ref<TouchPadSet>(self)->Construct();
}
// Starts current as an empty list, so a query made before the first update finds no item instead
// of meeting a null list.
void TouchPadSet_cctor(void*, const Method*)
{
    TouchPadSet::current = TouchPadSet::ItemList::New();
}
void TouchPadSet_Start(TouchPadSet* self, const Method*)
{
    Ref<TouchPadSet>(self)->Start();
}
void TouchPadSet_Update(TouchPadSet* self, const Method*)
{
    Ref<TouchPadSet>(self)->Update();
}
void TouchPadSet_OnGUI(TouchPadSet* self, const Method*)
{
    Ref<TouchPadSet>(self)->OnGUI();
}
bool TouchPadSet_IsHeld(void*, vantor::ManagedString* name, const Method*)
{
    return TouchPadSet::IsHeld(name);
}
bool TouchPadSet_WasPressed(void*, vantor::ManagedString* name, const Method*)
{
    return TouchPadSet::WasPressed(name);
}
bool TouchPadSet_WasReleased(void*, vantor::ManagedString* name, const Method*)
{
    return TouchPadSet::WasReleased(name);
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

VANTOR_CLASS_BEGIN(TouchMessage, "", "TouchMessage", vantor::Object, kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(receiver, kFieldPublic)
VANTOR_FIELD(methodName, kFieldPublic)
VANTOR_METHOD(".ctor", &TouchMessage_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TouchPad, "", "TouchPad", vantor::Object, kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(name, kFieldPublic)
VANTOR_FIELD(normalTexture, kFieldPublic)
VANTOR_FIELD(pressedTexture, kFieldPublic)
VANTOR_FIELD(restValue, kFieldPublic)
VANTOR_FIELD(value, kFieldPublic)
VANTOR_FIELD(targetValue, kFieldPublic)
VANTOR_FIELD(size, kFieldPublic)
VANTOR_FIELD(rect, kFieldPublic)
VANTOR_FIELD(square, kFieldPublic)
VANTOR_FIELD(toggle, kFieldPublic)
VANTOR_FIELD(analog, kFieldPublic)
VANTOR_FIELD(sendMessages, kFieldPublic)
VANTOR_FIELD(heldMessages, kFieldPublic)
VANTOR_FIELD(pressedMessages, kFieldPublic)
VANTOR_FIELD(releasedMessages, kFieldPublic)
VANTOR_FIELD(upMessages, kFieldPublic)
VANTOR_FIELD(pressed, kFieldPublic)
VANTOR_FIELD(state, kFieldPublic)
VANTOR_FIELD(fingerId, kFieldPublic)
VANTOR_FIELD(smoothingTime, kFieldPublic)
VANTOR_METHOD(".ctor", &TouchPad_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TouchPadSet, "", "TouchPadSet", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(items, kFieldPublic)
VANTOR_FIELD(screenWidth, kFieldPublic)
VANTOR_FIELD(screenHeight, kFieldPublic)
VANTOR_STATIC_FIELD(current, kFieldPublic)
VANTOR_METHOD(".ctor", &TouchPadSet_ctor)
VANTOR_STATIC_METHOD(".cctor", &TouchPadSet_cctor)
VANTOR_METHOD("Start", &TouchPadSet_Start)
VANTOR_METHOD("Update", &TouchPadSet_Update)
VANTOR_METHOD("OnGUI", &TouchPadSet_OnGUI)
VANTOR_STATIC_METHOD("IsHeld", &TouchPadSet_IsHeld)
VANTOR_STATIC_METHOD("WasPressed", &TouchPadSet_WasPressed)
VANTOR_STATIC_METHOD("WasReleased", &TouchPadSet_WasReleased)
VANTOR_CLASS_END()
namespace
{
void TouchStick_ctor(TouchStick* self, const Method*)
{
    Ref<TouchStick>(self)->Construct();
}
void TouchStickSet_ctor(TouchStickSet* self, const Method*)
{
    Ref<TouchStickSet>(self)->Construct();
}
// The same empty start as for the pads: until a stick set updates, the queries report zero or
// false.
void TouchStickSet_cctor(void*, const Method*)
{
    TouchStickSet::current = TouchStickSet::ItemList::New();
}
void TouchStickSet_Start(TouchStickSet* self, const Method*)
{
    Ref<TouchStickSet>(self)->Start();
}
void TouchStickSet_Update(TouchStickSet* self, const Method*)
{
    Ref<TouchStickSet>(self)->Update();
}
void TouchStickSet_OnGUI(TouchStickSet* self, const Method*)
{
    Ref<TouchStickSet>(self)->OnGUI();
}
Vector2 TouchStickSet_GetOutput(void*, vantor::ManagedString* name, const Method*)
{
    return TouchStickSet::GetOutput(name);
}
// The two results arrive as pointers and are dereferenced at once, so both must be valid even when
// the name is unknown.
void TouchStickSet_GetAngleAndMagnitude(void*, vantor::ManagedString* name, float* angle, float* magnitude,
                                        const Method*)
{
    TouchStickSet::GetAngleAndMagnitude(name, *angle, *magnitude);
}
bool TouchStickSet_WasDoubleTapped(void*, vantor::ManagedString* name, const Method*)
{
    return TouchStickSet::WasDoubleTapped(name);
}
bool TouchStickSet_IsDoubleTapHeld(void*, vantor::ManagedString* name, const Method*)
{
    return TouchStickSet::IsDoubleTapHeld(name);
}
} // namespace

VANTOR_CLASS_BEGIN(TouchStick, "", "TouchStick", vantor::Object, kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(name, kFieldPublic)
VANTOR_FIELD(baseTexture, kFieldPublic)
VANTOR_FIELD(knobTexture, kFieldPublic)
VANTOR_FIELD(size, kFieldPublic)
VANTOR_FIELD(knobScale, kFieldPublic)
VANTOR_FIELD(home, kFieldPublic)
VANTOR_FIELD(centre, kFieldPublic)
VANTOR_FIELD(centreTarget, kFieldPublic)
VANTOR_FIELD(knob, kFieldPublic)
VANTOR_FIELD(knobTarget, kFieldPublic)
VANTOR_FIELD(baseRect, kFieldPublic)
VANTOR_FIELD(knobRect, kFieldPublic)
VANTOR_FIELD(curveFloor, kFieldPublic)
VANTOR_FIELD(smoothingTime, kFieldPublic)
VANTOR_FIELD(outputScale, kFieldPublic)
VANTOR_FIELD(alwaysVisible, kFieldPublic)
VANTOR_FIELD(sendMessages, kFieldPublic)
VANTOR_FIELD(publishToTilt, kFieldPublic)
VANTOR_FIELD(valueMessages, kFieldPublic)
VANTOR_FIELD(doubleTapMessages, kFieldPublic)
VANTOR_FIELD(doubleTapHeldMessages, kFieldPublic)
VANTOR_FIELD(pressed, kFieldPublic)
VANTOR_FIELD(output, kFieldPublic)
VANTOR_FIELD(angle, kFieldPublic)
VANTOR_FIELD(magnitude, kFieldPublic)
VANTOR_FIELD(fingerId, kFieldPublic)
VANTOR_FIELD(response, kFieldPublic)
VANTOR_FIELD(lastTapTime, kFieldPublic)
VANTOR_FIELD(tapInterval, kFieldPublic)
VANTOR_FIELD(doubleTapped, kFieldPublic)
VANTOR_FIELD(doubleTapHeld, kFieldPublic)
VANTOR_METHOD(".ctor", &TouchStick_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TouchStickSet, "", "TouchStickSet", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(items, kFieldPublic)
VANTOR_FIELD(screenWidth, kFieldPublic)
VANTOR_FIELD(screenHeight, kFieldPublic)
VANTOR_FIELD(doubleTapWindow, kFieldPublic)
VANTOR_STATIC_FIELD(current, kFieldPublic)
VANTOR_METHOD(".ctor", &TouchStickSet_ctor)
VANTOR_STATIC_METHOD(".cctor", &TouchStickSet_cctor)
VANTOR_METHOD("Start", &TouchStickSet_Start)
VANTOR_METHOD("Update", &TouchStickSet_Update)
VANTOR_METHOD("OnGUI", &TouchStickSet_OnGUI)
VANTOR_STATIC_METHOD("GetOutput", &TouchStickSet_GetOutput)
VANTOR_STATIC_METHOD("GetAngleAndMagnitude", &TouchStickSet_GetAngleAndMagnitude)
VANTOR_STATIC_METHOD("WasDoubleTapped", &TouchStickSet_WasDoubleTapped)
VANTOR_STATIC_METHOD("IsDoubleTapHeld", &TouchStickSet_IsDoubleTapHeld)
VANTOR_CLASS_END()
namespace
{
void TouchSwipeArea_ctor(TouchSwipeArea* self, const Method*)
{
    Ref<TouchSwipeArea>(self)->Construct();
}
void TouchSwipeSet_ctor(TouchSwipeSet* self, const Method*)
{
    Ref<TouchSwipeSet>(self)->Construct();
}
// Gives the swipe queries an empty list to search until the first update publishes one.
void TouchSwipeSet_cctor(void*, const Method*)
{
    TouchSwipeSet::current = TouchSwipeSet::ItemList::New();
}
void TouchSwipeSet_Start(TouchSwipeSet* self, const Method*)
{
    Ref<TouchSwipeSet>(self)->Start();
}
void TouchSwipeSet_Update(TouchSwipeSet* self, const Method*)
{
    Ref<TouchSwipeSet>(self)->Update();
}
void TouchSwipeSet_OnGUI(TouchSwipeSet* self, const Method*)
{
    Ref<TouchSwipeSet>(self)->OnGUI();
}
Vector2 TouchSwipeSet_GetOutput(void*, vantor::ManagedString* name, const Method*)
{
    return TouchSwipeSet::GetOutput(name);
}
bool TouchSwipeSet_WasDoubleTapped(void*, vantor::ManagedString* name, const Method*)
{
    return TouchSwipeSet::WasDoubleTapped(name);
}
bool TouchSwipeSet_IsDoubleTapHeld(void*, vantor::ManagedString* name, const Method*)
{
    return TouchSwipeSet::IsDoubleTapHeld(name);
}
} // namespace

VANTOR_CLASS_BEGIN(TouchSwipeArea, "", "TouchSwipeArea", vantor::Object,
                   kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(name, kFieldPublic)
VANTOR_FIELD(texture, kFieldPublic)
VANTOR_FIELD(area, kFieldPublic)
VANTOR_FIELD(pixelRect, kFieldPublic)
VANTOR_FIELD(scale, kFieldPublic)
VANTOR_FIELD(followDeviceRoll, kFieldPublic)
VANTOR_FIELD(hideWhilePlaying, kFieldPublic)
VANTOR_FIELD(sendMessages, kFieldPublic)
VANTOR_FIELD(publishToTilt, kFieldPublic)
VANTOR_FIELD(valueMessages, kFieldPublic)
VANTOR_FIELD(doubleTapMessages, kFieldPublic)
VANTOR_FIELD(doubleTapHeldMessages, kFieldPublic)
VANTOR_FIELD(touching, kFieldPublic)
VANTOR_FIELD(fingerId, kFieldPublic)
VANTOR_FIELD(output, kFieldPublic)
VANTOR_FIELD(lastTapTime, kFieldPublic)
VANTOR_FIELD(doubleTapped, kFieldPublic)
VANTOR_FIELD(doubleTapHeld, kFieldPublic)
VANTOR_METHOD(".ctor", &TouchSwipeArea_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TouchSwipeSet, "", "TouchSwipeSet", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(items, kFieldPublic)
VANTOR_FIELD(screenWidth, kFieldPublic)
VANTOR_FIELD(screenHeight, kFieldPublic)
VANTOR_FIELD(lastMousePosition, kFieldPublic)
VANTOR_STATIC_FIELD(current, kFieldPublic)
VANTOR_METHOD(".ctor", &TouchSwipeSet_ctor)
VANTOR_STATIC_METHOD(".cctor", &TouchSwipeSet_cctor)
VANTOR_METHOD("Start", &TouchSwipeSet_Start)
VANTOR_METHOD("Update", &TouchSwipeSet_Update)
VANTOR_METHOD("OnGUI", &TouchSwipeSet_OnGUI)
VANTOR_STATIC_METHOD("GetOutput", &TouchSwipeSet_GetOutput)
VANTOR_STATIC_METHOD("WasDoubleTapped", &TouchSwipeSet_WasDoubleTapped)
VANTOR_STATIC_METHOD("IsDoubleTapHeld", &TouchSwipeSet_IsDoubleTapHeld)
VANTOR_CLASS_END()
} // namespace game
