/*
 * Provides a drop-down list for immediate-mode GUI code and turns two analogue axes into one-shot
 * direction presses. A ComboBox keeps its selection and open state per instance, while two statics
 * let a newly opened box tell another to close; the shorter List overloads all end in the
 * six-argument one. AxisButtons keeps only static state: UpdateAxes has to run first in a frame,
 * and GetButtonDown then reads the flags it left.
 */
#include "Game/Race/Track/InputAids.h"

#include <cmath>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/GUI/GUIUtility.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

bool ComboBox::forceClose;
// Zero until the class constructor stores -1, the value List tests for "no owner yet".
int32_t ComboBox::ownerControlId;
bool AxisButtons::rightPressed;
bool AxisButtons::rightHeld;
bool AxisButtons::leftPressed;
bool AxisButtons::leftHeld;
bool AxisButtons::downPressed;
bool AxisButtons::downHeld;
bool AxisButtons::upPressed;
bool AxisButtons::upHeld;

ComboBox* ComboBox::New()
{
    // The registered constructor is empty, so allocation is all the set-up there is.
    return vantor::New<ComboBox>();
}

int32_t ComboBox::List(ke::Rect rect, ke::GUIContent* buttonContent, Contents* items, ke::GUIStyle* buttonStyle,
                       ke::GUIStyle* boxStyle, ke::GUIStyle* listStyle)
{
    // Runs the class constructor before the statics are used; without it ownerControlId could
    // still be 0 and pass for a real control.
    vantor::EnsureClassInitialized(vantor::ClassOf<ComboBox>());
    if (forceClose)
    {
        forceClose = false;
        listOpen = false;
    }
    // Taken before the early return, so a closed box asks for its control id on every call just as
    // an open one does.
    const int32_t id = ke::GUIUtility::GetControlID(ke::FocusType::Passive);
    // Uses the open state from before the button is handled. The mouse-up that opens the list
    // therefore does not close it again in the same call, while a mouse-up with the list already
    // open closes it at the end.
    const bool done =
        Ref<ke::Event>(ke::Event::get_current())->GetTypeForControl(id) == ke::EventType::MouseUp && listOpen;
    if (ke::GUI::Button(rect, buttonContent, buttonStyle))
    {
        if (ownerControlId == -1)
        {
            ownerControlId = id;
            listOpen = false;
        }
        if (id != ownerControlId)
        {
            // Another box opened last: the shared flag asks for that list to be closed, and this
            // control becomes the owner.
            forceClose = true;
            ownerControlId = id;
        }
        listOpen = true;
    }
    else if (!listOpen)
        return selectedIndex;

    Ref<Contents> list(items);
    Ref<ke::GUIStyle> style(listStyle);
    // The first item's height serves for all rows and also as the offset below rect.y, whatever
    // rect.height is. With a row height of 20, rect.y of 100 and three items, the area starts at
    // 120 and is 60 high.
    const float h = style->CalcHeight(Ref<ke::GUIContent>((*list)[0]).Get(), 1.0f);
    const ke::Rect area{rect.x, rect.y + h, rect.width, h * static_cast<float>(list->Length())};
    // Drawn before the grid so that the box lies behind the entries.
    ke::GUI::Label(area, vantor::StringEmpty(), boxStyle);
    const int32_t chosen = ke::GUI::ButtonGrid(area, selectedIndex, list.Get(), 1, style.Get());
    if (chosen != selectedIndex)
        selectedIndex = chosen;
    // Closing waits until the grid has handled this event; closing earlier would lose the click
    // that picks an entry.
    if (done)
        listOpen = false;
    return selectedIndex;
}

int32_t ComboBox::List(ke::Rect rect, vantor::ManagedString* buttonText, Contents* items, ke::GUIStyle* listStyle)
{
    return List(rect, Ref<ke::GUIContent>(ke::GUIContent::New(buttonText)).Get(), items, listStyle);
}

int32_t ComboBox::List(ke::Rect rect, ke::GUIContent* buttonContent, Contents* items, ke::GUIStyle* listStyle)
{
    // The styles are looked up on each call, so a change of the current skin shows at the next
    // draw.
    Ref<ke::GUISkin> skin(ke::GUI::get_skin());
    return List(rect, buttonContent, items, skin->GetStyle(vantor::StringNew(texts::kComboButtonStyle)),
                skin->GetStyle(vantor::StringNew(texts::kComboBoxStyle)), listStyle);
}

int32_t ComboBox::List(ke::Rect rect, vantor::ManagedString* buttonText, Contents* items, ke::GUIStyle* buttonStyle,
                       ke::GUIStyle* boxStyle, ke::GUIStyle* listStyle)
{
    return List(rect, Ref<ke::GUIContent>(ke::GUIContent::New(buttonText)).Get(), items, buttonStyle, boxStyle,
                listStyle);
}

// A push sets pressed and held together; the next update that gets as far as that direction clears
// pressed, while held blocks a new press until the axis is back at 0. With a horizontal value of
// 0.5, 0.5, 0.1 and the vertical at 0, rightPressed is true, false, false and rightHeld true,
// true, false.
void AxisButtons::UpdateAxes()
{
    float h = ke::Input::GetAxis(vantor::StringNew(texts::kAxisButtonsHorizontal));
    float v = ke::Input::GetAxis(vantor::StringNew(texts::kAxisButtonsVertical));
    // Small values become exactly 0, which the == 0.0f release tests below depend on; 0.18 itself
    // still counts as 0.
    if (std::fabs(h) <= kDeadZone)
        h = 0.0f;
    if (std::fabs(v) <= kDeadZone)
        v = 0.0f;
    if (h > 0.0f && !rightHeld)
    {
        rightPressed = rightHeld = true;
        // Returning here limits an update to one change. On a diagonal push to the upper right,
        // right is reported in the first update and up in the second.
        return;
    }
    rightPressed = false;
    if (h == 0.0f && rightHeld)
    {
        rightPressed = rightHeld = false;
        return;
    }
    if (h < 0.0f && !leftHeld)
    {
        leftPressed = leftHeld = true;
        return;
    }
    leftPressed = false;
    if (h == 0.0f && leftHeld)
    {
        leftPressed = leftHeld = false;
        return;
    }
    if (v < 0.0f && !downHeld)
    {
        downPressed = downHeld = true;
        return;
    }
    downPressed = false;
    if (v == 0.0f && downHeld)
    {
        downPressed = downHeld = false;
        return;
    }
    if (v > 0.0f && !upHeld)
    {
        upPressed = upHeld = true;
        return;
    }
    upPressed = false;
    if (v == 0.0f && upHeld)
        upPressed = upHeld = false;
}

// Reading does not clear the flag, so several callers between two updates get the same answer.
bool AxisButtons::GetButtonDown(vantor::ManagedString* direction)
{
    if (vantor::StringEqualsUtf8(direction, texts::kAxisButtonRight))
        return rightPressed;
    if (vantor::StringEqualsUtf8(direction, texts::kAxisButtonLeft))
        return leftPressed;
    if (vantor::StringEqualsUtf8(direction, texts::kAxisButtonDown))
        return downPressed;
    if (vantor::StringEqualsUtf8(direction, texts::kAxisButtonUp))
        return upPressed;
    return false;
}

namespace
{
void ComboBox_cctor(void*, const Method*)
{
    ComboBox::forceClose = false;
    ComboBox::ownerControlId = -1;
}
void ComboBox_ctor(ComboBox*, const Method*) {}
// The six-argument form is the one List overload entered in the class table.
int32_t ComboBox_List6(ComboBox* self, ke::Rect rect, ke::GUIContent* content, ComboBox::Contents* items,
                       ke::GUIStyle* button, ke::GUIStyle* box, ke::GUIStyle* list, const Method*)
{
    return Ref<ComboBox>(self)->List(rect, content, items, button, box, list);
}
int32_t ComboBox_GetSelectedIndex(ComboBox* self, const Method*)
{
    return Ref<ComboBox>(self)->GetSelectedIndex();
}
void AxisButtons_ctor(AxisButtons* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void AxisButtons_UpdateAxes(void*, const Method*)
{
    AxisButtons::UpdateAxes();
}
bool AxisButtons_GetButtonDown(void*, vantor::ManagedString* direction, const Method*)
{
    return AxisButtons::GetButtonDown(direction);
}
} // namespace

using vantor::kFieldPublic;

VANTOR_CLASS_BEGIN(ComboBox, "", "ComboBox", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(listOpen, kFieldPublic)
VANTOR_FIELD(selectedIndex, kFieldPublic)
VANTOR_STATIC_FIELD(forceClose, kFieldPublic)
VANTOR_STATIC_FIELD(ownerControlId, kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &ComboBox_cctor)
VANTOR_METHOD(".ctor", &ComboBox_ctor)
VANTOR_METHOD("List", &ComboBox_List6)
VANTOR_METHOD("GetSelectedIndex", &ComboBox_GetSelectedIndex)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AxisButtons, "", "AxisButtons", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(rightPressed, kFieldPublic)
VANTOR_STATIC_FIELD(rightHeld, kFieldPublic)
VANTOR_STATIC_FIELD(leftPressed, kFieldPublic)
VANTOR_STATIC_FIELD(leftHeld, kFieldPublic)
VANTOR_STATIC_FIELD(downPressed, kFieldPublic)
VANTOR_STATIC_FIELD(downHeld, kFieldPublic)
VANTOR_STATIC_FIELD(upPressed, kFieldPublic)
VANTOR_STATIC_FIELD(upHeld, kFieldPublic)
VANTOR_METHOD(".ctor", &AxisButtons_ctor)
VANTOR_STATIC_METHOD("UpdateAxes", &AxisButtons_UpdateAxes)
VANTOR_STATIC_METHOD("GetButtonDown", &AxisButtons_GetButtonDown)
VANTOR_CLASS_END()
} // namespace game
