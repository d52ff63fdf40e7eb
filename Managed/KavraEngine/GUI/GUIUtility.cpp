#include "Managed/KavraEngine/GUI/GUIUtility.h"

#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr const char* kNotInsideOnGUI = "GUI functions can only be called from inside OnGUI.";
constexpr const char* kExitGUIMessage = "The rest of the GUI callback was abandoned.";
} // namespace

int32_t GUIUtility::s_SkinMode = 0;
int32_t GUIUtility::s_OriginalID = 0;
Vector2 GUIUtility::s_EditorScreenPointOffset{0.0f, 0.0f};
bool GUIUtility::s_HasKeyboardFocus = false;

ExitGUIException* ExitGUIException::New()
{
    Ref<ExitGUIException> e = vantor::New<ExitGUIException>();
    e->_message = vantor::StringNew(kExitGUIMessage);
    return e.Get();
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus)
{
    return icall::Get_GUIUtility_GetControlID()(hint, static_cast<int32_t>(focus));
}

int32_t GUIUtility::GetControlID(FocusType focus)
{
    return GetControlID(0, focus);
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect position)
{
    return icall::Get_GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2()(hint, static_cast<int32_t>(focus),
                                                                            &position);
}

int32_t GUIUtility::get_hotControl()
{
    return icall::Get_GUIUtility_Internal_GetHotControl()();
}

void GUIUtility::set_hotControl(int32_t value)
{
    icall::Get_GUIUtility_Internal_SetHotControl()(value);
}

bool GUIUtility::get_mouseUsed()
{
    return icall::Get_GUIUtility_get_mouseUsed()() != 0;
}

void GUIUtility::set_mouseUsed(bool value)
{
    icall::Get_GUIUtility_set_mouseUsed()(value ? 1 : 0);
}

int32_t GUIUtility::Internal_GetGUIDepth()
{
    return icall::Get_GUIUtility_Internal_GetGUIDepth()();
}

void GUIUtility::CheckOnGUI()
{
    if (Internal_GetGUIDepth() > 0)
        return;
    vantor::RaiseArgumentException("%s", kNotInsideOnGUI);
}

GUISkin* GUIUtility::GetDefaultSkin()
{
    return static_cast<GUISkin*>(icall::Get_GUIUtility_Internal_GetDefaultSkin()(s_SkinMode));
}

void GUIUtility::Internal_ExitGUI()
{
    icall::Get_GUIUtility_Internal_ExitGUI()();
}

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout)
{
    s_SkinMode = skinMode;
    s_OriginalID = instanceID;
    GUI::set_skin(nullptr);
    if (useGUILayout != 0)
    {
        GUILayoutUtility::SelectIDList(instanceID, false);
        GUILayoutUtility::Begin(instanceID);
    }
    GUI::set_changed(false);
}

void GUIUtility::EndGUI(int32_t layoutType)
{
    struct ExitAlways
    {
        ~ExitAlways() { GUIUtility::Internal_ExitGUI(); }
    } exitAlways;
    Event* current = Event::get_current();
    if (current == nullptr)
        vantor::RaiseNullReference();
    if (Ref<Event>(current)->get_type() == EventType::Layout)
    {
        if (layoutType == 1)
            GUILayoutUtility::Layout();
        else if (layoutType == 2)
            GUILayoutUtility::LayoutFromEditorWindow();
    }
    GUILayoutUtility::SelectIDList(s_OriginalID, false);
    GUIContent::ClearStaticCache();
}

bool GUIUtility::EndGUIFromException(vantor::Exception* exception)
{
    if (exception == nullptr)
        return false;
    vantor::Class* exitClass = vantor::ClassOf<ExitGUIException>();
    vantor::Exception* inner = exception->_innerException.ptr;
    if (exception->klass != exitClass && (inner == nullptr || inner->klass != exitClass))
        return false;
    Internal_ExitGUI();
    return true;
}

ManagedString* GUIUtility::get_systemCopyBuffer()
{
    return icall::Get_GUIUtility_get_systemCopyBuffer()();
}

void GUIUtility::set_systemCopyBuffer(ManagedString* value)
{
    icall::Get_GUIUtility_set_systemCopyBuffer()(value);
}

void GUIClip::Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    icall::Get_GUIClip_INTERNAL_CALL_Push()(&screenRect, &scrollOffset, &renderOffset, resetOffset ? 1 : 0);
}

void GUIClip::Pop()
{
    icall::Get_GUIClip_Pop()();
}

void GUIClip::SetMatrix(Matrix4x4 m)
{
    icall::Get_GUIClip_INTERNAL_CALL_SetMatrix()(&m);
}

namespace
{
void ExitGUIException_ctor(ExitGUIException* self, const Method*)
{
    Ref<ExitGUIException>(self)->_message = vantor::StringNew(kExitGUIMessage);
}
void GUIUtility_cctor(void*, const Method*)
{
    GUIUtility::s_EditorScreenPointOffset = Vector2{0.0f, 0.0f};
    GUIUtility::s_HasKeyboardFocus = false;
}
int32_t GUIUtility_GetControlID(void*, int32_t hint, FocusType focus, const Method*)
{
    return GUIUtility::GetControlID(hint, focus);
}
int32_t GUIUtility_GetControlID_focus(void*, FocusType focus, const Method*)
{
    return GUIUtility::GetControlID(focus);
}
int32_t GUIUtility_GetControlID_rect(void*, int32_t hint, FocusType focus, Rect position, const Method*)
{
    return GUIUtility::GetControlID(hint, focus, position);
}
int32_t GUIUtility_get_hotControl(void*, const Method*)
{
    return GUIUtility::get_hotControl();
}
void GUIUtility_set_hotControl(void*, int32_t value, const Method*)
{
    GUIUtility::set_hotControl(value);
}
bool GUIUtility_get_mouseUsed(void*, const Method*)
{
    return GUIUtility::get_mouseUsed();
}
void GUIUtility_set_mouseUsed(void*, bool value, const Method*)
{
    GUIUtility::set_mouseUsed(value);
}
int32_t GUIUtility_Internal_GetGUIDepth(void*, const Method*)
{
    return GUIUtility::Internal_GetGUIDepth();
}
void GUIUtility_CheckOnGUI(void*, const Method*)
{
    GUIUtility::CheckOnGUI();
}
GUISkin* GUIUtility_GetDefaultSkin(void*, const Method*)
{
    return GUIUtility::GetDefaultSkin();
}
void GUIUtility_Internal_ExitGUI(void*, const Method*)
{
    GUIUtility::Internal_ExitGUI();
}
void GUIUtility_BeginGUI(void*, int32_t skinMode, int32_t instanceID, int32_t useGUILayout, const Method*)
{
    GUIUtility::BeginGUI(skinMode, instanceID, useGUILayout);
}
void GUIUtility_EndGUI(void*, int32_t layoutType, const Method*)
{
    GUIUtility::EndGUI(layoutType);
}
bool GUIUtility_EndGUIFromException(void*, vantor::Exception* exception, const Method*)
{
    return GUIUtility::EndGUIFromException(exception);
}
ManagedString* GUIUtility_get_systemCopyBuffer(void*, const Method*)
{
    return GUIUtility::get_systemCopyBuffer();
}
void GUIUtility_set_systemCopyBuffer(void*, ManagedString* value, const Method*)
{
    GUIUtility::set_systemCopyBuffer(value);
}
void GUIClip_Push(void*, Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset,
                  const Method*)
{
    GUIClip::Push(screenRect, scrollOffset, renderOffset, resetOffset);
}
void GUIClip_Pop(void*, const Method*)
{
    GUIClip::Pop();
}
void GUIClip_SetMatrix(void*, Matrix4x4 m, const Method*)
{
    GUIClip::SetMatrix(m);
}
} // namespace

VANTOR_CLASS_BEGIN(ExitGUIException, "KavraEngine", "ExitGUIException", vantor::Exception,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &ExitGUIException_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GUIUtility, "KavraEngine", "GUIUtility", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_FIELD(s_SkinMode, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_OriginalID, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_EditorScreenPointOffset, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_HasKeyboardFocus, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &GUIUtility_cctor)
VANTOR_STATIC_METHOD("GetControlID", &GUIUtility_GetControlID)
VANTOR_STATIC_METHOD("GetControlID", &GUIUtility_GetControlID_focus)
VANTOR_STATIC_METHOD("GetControlID", &GUIUtility_GetControlID_rect)
VANTOR_STATIC_METHOD("get_hotControl", &GUIUtility_get_hotControl)
VANTOR_STATIC_METHOD("set_hotControl", &GUIUtility_set_hotControl)
VANTOR_STATIC_METHOD("get_mouseUsed", &GUIUtility_get_mouseUsed)
VANTOR_STATIC_METHOD("set_mouseUsed", &GUIUtility_set_mouseUsed)
VANTOR_STATIC_METHOD("Internal_GetGUIDepth", &GUIUtility_Internal_GetGUIDepth)
VANTOR_STATIC_METHOD("CheckOnGUI", &GUIUtility_CheckOnGUI)
VANTOR_STATIC_METHOD("GetDefaultSkin", &GUIUtility_GetDefaultSkin)
VANTOR_STATIC_METHOD("Internal_ExitGUI", &GUIUtility_Internal_ExitGUI)
VANTOR_STATIC_METHOD("BeginGUI", &GUIUtility_BeginGUI)
VANTOR_STATIC_METHOD("EndGUI", &GUIUtility_EndGUI)
VANTOR_STATIC_METHOD("EndGUIFromException", &GUIUtility_EndGUIFromException)
VANTOR_STATIC_METHOD("get_systemCopyBuffer", &GUIUtility_get_systemCopyBuffer)
VANTOR_STATIC_METHOD("set_systemCopyBuffer", &GUIUtility_set_systemCopyBuffer)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GUIClip, "KavraEngine", "GUIClip", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("Push", &GUIClip_Push)
VANTOR_STATIC_METHOD("Pop", &GUIClip_Pop)
VANTOR_STATIC_METHOD("SetMatrix", &GUIClip_SetMatrix)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::FocusType, "KavraEngine", "FocusType")
VANTOR_ENUM_VALUE(kavraengine::FocusType, Native)
VANTOR_ENUM_VALUE(kavraengine::FocusType, Keyboard)
VANTOR_ENUM_VALUE(kavraengine::FocusType, Passive)
VANTOR_CLASS_END()
