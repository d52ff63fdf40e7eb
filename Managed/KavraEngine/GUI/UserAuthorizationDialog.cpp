#include "Managed/KavraEngine/GUI/UserAuthorizationDialog.h"

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/GUI/BuiltinSkin.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/ScriptableObject.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr const char* kWarningIcon = "GameSkin/DialogWarning.png";
constexpr const char* kScreenTooSmall =
    "The screen is too small to show the authorization dialog; the request is denied.";
constexpr const char* kSkinClass = "GUISkin";
constexpr const char* kRowStyle = "box";
constexpr const char* kTitle = "Permission requested";
constexpr const char* kMessages[] = {
    "This game asks to use your camera.",
    "This game asks to use your microphone.",
    "This game asks to use your camera and your microphone.",
};
constexpr const char* kDeny = "Deny";
constexpr const char* kAlwaysAllow = "Always allow";
constexpr const char* kAllow = "Allow";

ManagedString* S(const char* text)
{
    return vantor::StringNew(text);
}

Texture2D* BuiltinTexture(const char* name)
{
    Ref<Object> found = Resources::GetBuiltinResource(TypeOf<Texture2D>(), S(name));
    return static_cast<Texture2D*>(vantor::IsInst(found.ptr, vantor::ClassOf<Texture2D>()));
}

const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

void UserAuthorizationDialog::Start()
{
    Ref<UserAuthorizationDialog> self(this);
    Ref<Object> icon = Resources::GetBuiltinResource(TypeOf<Texture2D>(), S(kWarningIcon));
    warningIcon = icon.ptr != nullptr && icon->klass == vantor::ClassOf<Texture2D>()
                      ? static_cast<Texture2D*>(icon.ptr)
                      : nullptr;
    const int32_t width = Screen::get_width();
    const int32_t height = Screen::get_height();
    if (width <= 384 || height <= 154)
    {
        Debug::LogError(S(kScreenTooSmall));
        Application::ReplyToUserAuthorizationRequest(false);
    }
    windowRect = Rect{static_cast<float>(width / 2 - 192), static_cast<float>(height / 2 - 77),
                      static_cast<float>(kWidth), static_cast<float>(kHeight)};
}

void UserAuthorizationDialog::OnGUI()
{
    Ref<UserAuthorizationDialog> self(this);
    Ref<GUISkin> previous = GUI::get_skin();
    Ref<ScriptableObject> made = ScriptableObject::CreateInstance(S(kSkinClass));
    if (made.ptr == nullptr || made->klass != vantor::ClassOf<GUISkin>())
        vantor::RaiseNullReference();
    Ref<GUISkin> skin = static_cast<GUISkin*>(made.ptr);
    StyleBuiltinSkin(skin.ptr, &BuiltinTexture);
    GUI::set_skin(skin.ptr);
    static const Method* const dialogMethod =
        vantor::FindMethod(vantor::ClassOf<UserAuthorizationDialog>(), "DoUserAuthorizationDialog", 1);
    Ref<GUI::WindowFunction> function = vantor::DelegateNew<GUI::WindowFunction>(this, dialogMethod);
    windowRect = GUI::Window(0, windowRect, function.ptr, S(kTitle));
    GUI::set_skin(previous.ptr);
}

void UserAuthorizationDialog::DoUserAuthorizationDialog(int32_t)
{
    Ref<UserAuthorizationDialog> self(this);
    const int32_t mode = Application::GetUserAuthorizationRequestMode_Internal();
    GUILayout::FlexibleSpace();
    GUI::set_backgroundColor(Color{0.9f, 0.9f, 0.9f, 0.7f});
    GUILayout::BeginHorizontal(GUISkin::StyleFromCurrentSkin(S(kRowStyle)), nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical(nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::Label(static_cast<Texture*>(warningIcon.ptr), nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::BeginVertical(nullptr);
    GUILayout::FlexibleSpace();
    if (mode < 1 || mode > 3)
        return;
    GUILayout::Label(S(kMessages[mode - 1]), nullptr);
    GUILayout::FlexibleSpace();
    GUILayout::EndVertical();
    GUILayout::FlexibleSpace();
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
    GUI::set_backgroundColor(kWhite);
    GUILayout::BeginHorizontal(nullptr);
    if (GUILayout::Button(S(kDeny), nullptr))
        Application::ReplyToUserAuthorizationRequest(false);
    GUILayout::FlexibleSpace();
    if (GUILayout::Button(S(kAlwaysAllow), nullptr))
        Application::ReplyToUserAuthorizationRequest(true, true);
    GUILayout::Space(5.0f);
    if (GUILayout::Button(S(kAllow), nullptr))
        Application::ReplyToUserAuthorizationRequest(true);
    GUILayout::EndHorizontal();
    GUILayout::FlexibleSpace();
}

namespace
{
void UserAuthorizationDialog_ctor(UserAuthorizationDialog* self, const Method* method)
{
    ScriptBehaviour::Construct(self, method);
}
void UserAuthorizationDialog_Start(UserAuthorizationDialog* self, const Method*)
{
    Ref<UserAuthorizationDialog>(self)->Start();
}
void UserAuthorizationDialog_OnGUI(UserAuthorizationDialog* self, const Method*)
{
    Ref<UserAuthorizationDialog>(self)->OnGUI();
}
void UserAuthorizationDialog_DoUserAuthorizationDialog(UserAuthorizationDialog* self, int32_t windowID,
                                                       const Method*)
{
    Ref<UserAuthorizationDialog>(self)->DoUserAuthorizationDialog(windowID);
}
} // namespace

VANTOR_CLASS_BEGIN(UserAuthorizationDialog, "KavraEngine", "UserAuthorizationDialog", ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_FIELD(windowRect, vantor::kFieldPrivate)
VANTOR_FIELD(warningIcon, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &UserAuthorizationDialog_ctor)
VANTOR_METHOD("Start", &UserAuthorizationDialog_Start)
VANTOR_METHOD("OnGUI", &UserAuthorizationDialog_OnGUI)
VANTOR_METHOD("DoUserAuthorizationDialog", &UserAuthorizationDialog_DoUserAuthorizationDialog)
VANTOR_CLASS_END()
} // namespace kavraengine
