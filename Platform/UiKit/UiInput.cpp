// The kit's text input over the on-screen keyboard, and the popup list.

#include "Platform/UiKit/UiInput.h"

#include <string>

#include "Platform/UiKit/UiKitInternal.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/iOS/ScreenKeyboard.h"

namespace uikit
{
using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace ke = kavraengine;

// SetSelected writes selection; current is handed to ExecuteAsCurrent together with each callback
// list that an input runs.
Ref<UIInput> UIInput::current;
Ref<UIInput> UIInput::selection;
Ref<UIPopupList> UIPopupList::current;

namespace
{
// Lets callers read length or compare strings without a null test; GetValue of both classes relies
// on it.
ManagedString* OrEmpty(ManagedString* text)
{
    return text != nullptr ? text : vantor::StringEmpty();
}

// Characters beyond U+FFFF take two UTF-16 units, a high half followed by a low half: U+1F600 is
// D83D DE00.
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The text cut to limit units (0: none), never between the halves of a surrogate pair.
ManagedString* CutToLimit(ManagedString* text, int32_t limit)
{
    text = OrEmpty(text);
    // Past this return the text is longer than limit, so reading Chars()[keep] below stays inside
    // it.
    if (limit <= 0 || text->length <= limit)
        return text;
    int32_t keep = limit;
    // With limit 3 and "ab" followed by a pair (4 units), unit 2 is a high half and unit 3 its low
    // half, so 2 units are kept. A limit of 1 on a text that starts with a pair gives an empty
    // string.
    if (IsHighSurrogate(text->Chars()[keep - 1]) && IsLowSurrogate(text->Chars()[keep]))
        --keep;
    return vantor::StringNewUtf16(text->Chars(), keep);
}

// One "*" per character (a surrogate pair is one character).
ManagedString* Stars(ManagedString* text)
{
    std::string stars;
    const int32_t length = vantor::StringLength(text);
    for (int32_t i = 0; i < length; ++i)
    {
        // Skips a low half only when its high half came just before, so an unpaired half still
        // gets a star. "a" plus a pair is 3 units and gives "**".
        if (IsLowSurrogate(text->Chars()[i]) && i > 0 && IsHighSurrogate(text->Chars()[i - 1]))
            continue;
        stars += '*';
    }
    return vantor::StringNew(stars.c_str());
}

ManagedString* KeyboardText()
{
    const std::string text = ScreenKeyboardGetText();
    return vantor::StringNewWithLength(text.data(), text.size());
}

::Transform* TopOf(::Transform* transform)
{
    // The walk stops after 256 parents, so it ends even on a cyclic chain; a deeper hierarchy
    // yields the ancestor 256 levels up. Null in gives null out.
    for (int walked = 0; transform != nullptr && transform->GetParent() != nullptr && walked < 256; ++walked)
        transform = transform->GetParent();
    return transform;
}
} // namespace

// UIInput ----------------------------------------------------------------------------------------------------

ManagedString* UIInput::GetValue()
{
    return OrEmpty(mValue.ptr);
}

// Stores the text cut to characterLimit and runs onChange only if the stored value really changes.
// With limit 5 and value "hello", typing "hello!" is cut back to "hello" and fires nothing. Poll
// calls this every frame while the keyboard is active, so the equality test also keeps onChange
// from running each frame.
void UIInput::SetValue(ManagedString* value)
{
    ManagedString* cut = CutToLimit(value, characterLimit);
    if (vantor::StringEquals(cut, GetValue()))
    {
        UpdateLabel();
        return;
    }
    // Stored before the callbacks run, so a handler reads the new value, and a handler that sets
    // the same text again returns at the test above instead of recursing.
    mValue = cut;
    UpdateLabel();
    ExecuteAsCurrent(current, static_cast<UIInput*>(this), onChange.ptr);
}

void UIInput::UpdateLabel()
{
    UILabel* shown = vantor::EngineObjectIsNull(label.ptr) ? nullptr : label.ptr;
    if (shown == nullptr)
        return;
    // The default text appears only while the input is empty and not selected, and it is shown
    // unmasked even for a password input. Selecting an empty input therefore blanks the label.
    ManagedString* value = GetValue();
    if (value->length == 0 && !m_Selected)
        shown->SetText(OrEmpty(defaultText.ptr));
    else if (inputType == InputType::Password)
        shown->SetText(Stars(value));
    else
        shown->SetText(value);
}

// Moves the input in or out of the selected state, with its keyboard and the shared selection. The
// guard makes repeated calls harmless, such as OnDisable after Poll has already deselected.
// Leaving the state neither restores the old value nor runs onSubmit; Poll does those before it
// calls here.
void UIInput::SetSelected(bool selected)
{
    if (selected == m_Selected)
        return;
    m_Selected = selected;
    if (selected)
    {
        selection = this;
        // Kept so that Poll can put this text back when the keyboard is cancelled.
        m_ValueOnSelect = GetValue();
        // Flags already set belong to an earlier keyboard.
        m_LastDone = ScreenKeyboardIsDone();
        m_LastCanceled = ScreenKeyboardWasCanceled();
        if (openKeyboardOnSelect && !ScreenKeyboardIsActive())
        {
            m_Keyboard = ke::TouchScreenKeyboard::Open(GetValue(), ke::TouchScreenKeyboardType(keyboardType), false,
                                                       false, inputType == InputType::Password, false);
            // The keyboard just opened starts with both flags down. If an old "done" stayed
            // remembered as true, Poll could miss this keyboard's own completion, since it acts
            // only on a change from false to true.
            m_LastDone = m_LastCanceled = false;
        }
    }
    else
    {
        // Another input may have been selected in the meantime and overwritten selection; its
        // claim must survive this deselection.
        if (selection.ptr == this)
            selection = nullptr;
        // The keyboard it opened goes with the selection.
        if (ke::TouchScreenKeyboard* keyboard = m_Keyboard.Get())
        {
            if (keyboard->get_active())
                keyboard->set_active(false);
            keyboard->Destroy();
            m_Keyboard = nullptr;
        }
        ::GameObject* gameObject = NativeGameObject(this);
        // Clears the camera's selected object only if it is still this one, so a selection that
        // has already moved on is not lost.
        if (gameObject != nullptr && !vantor::EngineObjectIsNull(UICamera::selectedObject.ptr) &&
            UICamera::selectedObject.ptr->cachedPtr == gameObject)
            UICamera::selectedObject = nullptr;
    }
    // Needed on both paths, because the choice between default text and value depends on
    // m_Selected.
    UpdateLabel();
}

// Run once per Update; turns the keyboard's lasting done and cancelled states into single events
// by comparing them with the previous frame's.
void UIInput::Poll()
{
    if (!m_Selected)
        return;
    const bool canceled = ScreenKeyboardWasCanceled();
    const bool done = ScreenKeyboardIsDone();
    const bool canceledNow = canceled && !m_LastCanceled;
    const bool doneNow = done && !m_LastDone;
    // Saved before any callback runs: a handler that reselects this input makes SetSelected write
    // these fields, and a later store here would overwrite them.
    m_LastCanceled = canceled;
    m_LastDone = done;
    // Cancel is tested first, so it wins if both flags rise in one frame, and onSubmit does not
    // run. Restoring the text still runs onChange if the value had changed.
    if (canceledNow)
    {
        SetValue(m_ValueOnSelect.ptr);
        SetSelected(false);
        return;
    }
    // doneNow is included because the keyboard may already be inactive in the frame it finishes;
    // without it the last edits would be dropped.
    if (ScreenKeyboardIsActive() || doneNow)
        SetValue(KeyboardText());
    if (doneNow)
    {
        // Runs after SetValue, so handlers see the final text, and before deselection, so the
        // input still counts as selected during the callbacks.
        ExecuteAsCurrent(current, static_cast<UIInput*>(this), onSubmit.ptr);
        SetSelected(false);
    }
}

// UIPopupList -------------------------------------------------------------------------------------------------

ManagedString* UIPopupList::GetValue()
{
    return OrEmpty(mSelectedItem.ptr);
}

// Null is stored as the empty string. Choosing the item that is already selected does nothing: no
// label update and no onChange.
void UIPopupList::SetValue(ManagedString* value)
{
    value = OrEmpty(value);
    if (vantor::StringEquals(value, GetValue()))
        return;
    mSelectedItem = value;
    if (UILabel* shown = vantor::EngineObjectIsNull(textLabel.ptr) ? nullptr : textLabel.ptr)
        shown->SetText(value);
    ExecuteAsCurrent(current, static_cast<UIPopupList*>(this), onChange.ptr);
}

bool UIPopupList::IsOpen()
{
    // Asks about the popup object rather than a separate flag, so a popup destroyed from elsewhere
    // counts as closed.
    return !vantor::EngineObjectIsNull(m_Popup.ptr);
}

// Builds the list as new objects: a popup root with its own panel, and under it one row per item
// holding a background, a label, a row component and a collider. The items are read once here, so
// later changes to them do not alter an open list.
void UIPopupList::Open()
{
    if (IsOpen() || items.ptr == nullptr || items.ptr->Count() == 0)
        return;
    ::Transform* own = NativeTransform(this);
    ::Transform* top = TopOf(own);
    // TopOf(nullptr) returns null, so both are tested here before own is dereferenced.
    if (own == nullptr || top == nullptr)
        return;
    ::GameObject* popup = CreateGameObjectWithHideFlags("Drop-down List", true, 0, "Transform", nullptr);
    popup->SetLayer(own->GetGameObject().GetLayer());
    ::Transform& transform = popup->GetTransform();
    // The popup hangs from the top of the hierarchy, not from this widget. Parenting comes first
    // because the local scale and rotation set below are relative to the parent.
    transform.SetParent(top, 0);
    transform.SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    // Just below the popup itself, in its world position.
    transform.SetPosition(own->GetPosition());
    transform.SetLocalRotation(Quaternionf::identity());
    m_Popup = static_cast<ke::GameObject*>(ScriptingWrapperForObject(popup));
    if (UIPanel* panel = AddKit<UIPanel>(*popup))
        panel->SetDepth(kPopupPanelDepth);

    // Without a widget on this object the rows are 200 wide and start at its origin.
    UIWidget* ownWidget = FindKit<UIWidget>(own->GetGameObject());
    const int32_t width = ownWidget != nullptr ? ownWidget->mWidth : 200;
    const int32_t height = rowHeight > 0 ? rowHeight : 30;
    const float top0 = ownWidget != nullptr ? -0.5f * float(ownWidget->mHeight) : 0.0f;
    // The rows keep the popup's scale: their sizes are in its units.
    const Vector3f scale = own->GetLocalScale();
    const int32_t count = items.ptr->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const std::string rowName = "Row " + std::to_string(i);
        ::GameObject* row = CreateGameObjectWithHideFlags(rowName.c_str(), true, 0, "Transform", nullptr);
        row->SetLayer(popup->GetLayer());
        ::Transform& rowTransform = row->GetTransform();
        rowTransform.SetParent(&transform, 0);
        rowTransform.SetLocalScale(scale);
        rowTransform.SetLocalRotation(Quaternionf::identity());
        // Rows stack downwards, each centred half a row below its upper edge. With a widget 40
        // high, rows of 30 and scale 1, top0 is -20 and the centres lie at -35, -65 and so on. The
        // offset is multiplied by scale.y because it is measured in the popup's space, while the
        // row's size is scaled by the row's own transform; at 0.5 the first centre is -17.5.
        rowTransform.SetLocalPosition(Vector3f(0.0f, (top0 - (float(i) + 0.5f) * float(height)) * scale.y, 0.0f));
        if (UISprite* background = AddKit<UISprite>(*row))
        {
            background->SetAtlas(atlas.Get());
            background->SetSpriteName(backgroundSprite.Get());
            background->SetType(SpriteType::Sliced);
            background->SetDimensions(float(width), float(height));
            background->SetDepth(0);
        }
        ::GameObject* text = CreateGameObjectWithHideFlags("Label", true, 0, "Transform", nullptr);
        text->SetLayer(popup->GetLayer());
        // As a child of the row the label inherits the row's scale, so its own stays 1 and it
        // takes the same dimensions as the background.
        text->GetTransform().SetParent(&rowTransform, 0);
        text->GetTransform().SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
        text->GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
        if (UILabel* label = AddKit<UILabel>(*text))
        {
            label->SetBitmapFont(bitmapFont.Get());
            label->SetDimensions(float(width), float(height));
            label->SetColor(textColor);
            label->SetDepth(1);
            label->SetText(items.ptr->_items->Elements()[i].ptr);
        }
        if (UIPopupListRow* rowComponent = AddKit<UIPopupListRow>(*row))
        {
            // The link back: a click on the row calls Pick on this list with this index, and
            // Update uses list to recognise its own rows.
            rowComponent->list = this;
            rowComponent->index = i;
        }
        NGUITools::AddWidgetCollider(static_cast<ke::GameObject*>(ScriptingWrapperForObject(row)));
    }
}

void UIPopupList::Close()
{
    if (!IsOpen())
    {
        // Drops a reference to a popup that is already gone.
        m_Popup = nullptr;
        return;
    }
    ke::GameObject* popup = m_Popup.ptr;
    // Cleared before the destruction, so IsOpen is already false while the popup is being torn
    // down.
    m_Popup = nullptr;
    NGUITools::Destroy(popup);
}

void UIPopupList::Pick(int32_t index)
{
    // The range is checked again because items may have shrunk since the rows were built. An index
    // out of range changes nothing but still closes the list. onChange runs inside SetValue, while
    // the list is still open.
    if (items.ptr != nullptr && index >= 0 && index < items.ptr->Count())
        SetValue(items.ptr->_items->Elements()[index].ptr);
    Close();
}

// Managed members ---------------------------------------------------------------------------------------------

namespace
{
void UIInput_ctor(UIInput* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
    // The delegate lists are created here so that script code can add handlers to a new input at
    // once.
    self->openKeyboardOnSelect = true;
    self->onSubmit = EventDelegate::List::New();
    self->onChange = EventDelegate::List::New();
}
void UIInput_Start(UIInput* self, const Method*)
{
    // Shows the preset value or the default text before any input arrives.
    self->UpdateLabel();
}
void UIInput_Update(UIInput* self, const Method*)
{
    self->Poll();
}
void UIInput_OnSelect(UIInput* self, bool selected, const Method*)
{
    if (IsActiveAndEnabled(self))
        self->SetSelected(selected);
}
void UIInput_OnDisable(UIInput* self, const Method*)
{
    // Closes the keyboard this input opened and gives up the selection; text typed so far stays as
    // the value.
    self->SetSelected(false);
}
ManagedString* UIInput_GetValue(UIInput* self, const Method*)
{
    return self->GetValue();
}
void UIInput_SetValue(UIInput* self, ManagedString* value, const Method*)
{
    self->SetValue(value);
}
bool UIInput_GetIsSelected(UIInput* self, const Method*)
{
    return self->IsSelected();
}
void UIInput_SetIsSelected(UIInput* self, bool selected, const Method*)
{
    self->SetSelected(selected);
}

void UIPopupList_ctor(UIPopupList* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
    self->items = vantor::List<Ref<ManagedString>>::New();
    self->onChange = EventDelegate::List::New();
    self->textColor = ke::Color{1, 1, 1, 1};
    // The same height that Open falls back to when rowHeight is zero or negative.
    self->rowHeight = 30;
}
void UIPopupList_OnClick(UIPopupList* self, const Method*)
{
    if (!IsActiveAndEnabled(self))
        return;
    if (self->IsOpen())
        self->Close();
    else
        self->Open();
}
// A press on anything but the popup or one of its rows closes the open list.
void UIPopupList_Update(UIPopupList* self, const Method*)
{
    if (!self->IsOpen())
        return;
    ke::GameObject* selected = UICamera::selectedObject.ptr;
    ::GameObject* own = NativeGameObject(self);
    ::GameObject* chosen = vantor::EngineObjectIsNull(selected) ? nullptr : static_cast<::GameObject*>(selected->cachedPtr);
    // A press on the list's own object is left to OnClick, which toggles. Closing here as well
    // could let that click find the list closed and open it again.
    if (chosen == own)
        return;
    // A press on one of this list's rows must leave the popup alive until the row's OnClick
    // reaches Pick. Rows of another list do not match and close this one, as does an empty
    // selection.
    if (chosen != nullptr)
        if (UIPopupListRow* row = FindKit<UIPopupListRow>(*chosen))
            if (row->list.ptr == self)
                return;
    self->Close();
}
void UIPopupList_OnDisable(UIPopupList* self, const Method*)
{
    // The popup is parented to the top of the hierarchy, so it would not vanish with this object
    // and has to be destroyed explicitly.
    self->Close();
}
ManagedString* UIPopupList_GetValue(UIPopupList* self, const Method*)
{
    return self->GetValue();
}
void UIPopupList_SetValue(UIPopupList* self, ManagedString* value, const Method*)
{
    self->SetValue(value);
}
bool UIPopupList_GetIsOpen(UIPopupList* self, const Method*)
{
    return self->IsOpen();
}
void UIPopupList_Close(UIPopupList* self, const Method*)
{
    self->Close();
}

void UIPopupListRow_ctor(UIPopupListRow* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
void UIPopupListRow_OnClick(UIPopupListRow* self, const Method*)
{
    // Pick ends by destroying the popup this row belongs to, so nothing on self is used after the
    // call. A click does nothing once the list is gone.
    if (UIPopupList* list = vantor::EngineObjectIsNull(self->list.ptr) ? nullptr : self->list.ptr)
        list->Pick(self->index);
}
} // namespace

VANTOR_CLASS_BEGIN(UIInput, "", "UIInput", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_STATIC_FIELD(current, kFieldPublic)
VANTOR_STATIC_FIELD(selection, kFieldPublic)
VANTOR_FIELD(label, kFieldPublic)
VANTOR_FIELD(mValue, kFieldPublic)
VANTOR_FIELD(defaultText, kFieldPublic)
VANTOR_FIELD(inputType, kFieldPublic)
VANTOR_FIELD(characterLimit, kFieldPublic)
VANTOR_FIELD(openKeyboardOnSelect, kFieldPublic)
VANTOR_FIELD(keyboardType, kFieldPublic)
VANTOR_FIELD(onSubmit, kFieldPublic)
VANTOR_FIELD(onChange, kFieldPublic)
VANTOR_FIELD(m_Selected, kFieldPrivate)
VANTOR_FIELD(m_LastDone, kFieldPrivate)
VANTOR_FIELD(m_LastCanceled, kFieldPrivate)
VANTOR_FIELD(m_ValueOnSelect, kFieldPrivate)
VANTOR_FIELD(m_Keyboard, kFieldPrivate)
VANTOR_METHOD(".ctor", &UIInput_ctor)
VANTOR_METHOD("Start", &UIInput_Start)
VANTOR_METHOD("Update", &UIInput_Update)
VANTOR_METHOD("OnSelect", &UIInput_OnSelect)
VANTOR_METHOD("OnDisable", &UIInput_OnDisable)
VANTOR_METHOD("get_value", &UIInput_GetValue)
VANTOR_METHOD("set_value", &UIInput_SetValue)
VANTOR_METHOD("get_isSelected", &UIInput_GetIsSelected)
VANTOR_METHOD("set_isSelected", &UIInput_SetIsSelected)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIPopupList, "", "UIPopupList", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_STATIC_FIELD(current, kFieldPublic)
VANTOR_FIELD(items, kFieldPublic)
VANTOR_FIELD(mSelectedItem, kFieldPublic)
VANTOR_FIELD(atlas, kFieldPublic)
VANTOR_FIELD(backgroundSprite, kFieldPublic)
VANTOR_FIELD(bitmapFont, kFieldPublic)
VANTOR_FIELD(textLabel, kFieldPublic)
VANTOR_FIELD(textColor, kFieldPublic)
VANTOR_FIELD(rowHeight, kFieldPublic)
VANTOR_FIELD(onChange, kFieldPublic)
VANTOR_FIELD(m_Popup, kFieldPrivate)
VANTOR_METHOD(".ctor", &UIPopupList_ctor)
VANTOR_METHOD("OnClick", &UIPopupList_OnClick)
VANTOR_METHOD("Update", &UIPopupList_Update)
VANTOR_METHOD("OnDisable", &UIPopupList_OnDisable)
VANTOR_METHOD("GetValue", &UIPopupList_GetValue)
VANTOR_METHOD("SetValue", &UIPopupList_SetValue)
VANTOR_METHOD("get_value", &UIPopupList_GetValue)
VANTOR_METHOD("set_value", &UIPopupList_SetValue)
VANTOR_METHOD("get_isOpen", &UIPopupList_GetIsOpen)
VANTOR_METHOD("Close", &UIPopupList_Close)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIPopupListRow, "", "UIPopupListRow", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(list, kFieldPublic)
VANTOR_FIELD(index, kFieldPublic)
VANTOR_METHOD(".ctor", &UIPopupListRow_ctor)
VANTOR_METHOD("OnClick", &UIPopupListRow_OnClick)
VANTOR_CLASS_END()
} // namespace uikit

VANTOR_ENUM_BEGIN(uikit::InputType, "", "InputType")
VANTOR_CLASS_END()
