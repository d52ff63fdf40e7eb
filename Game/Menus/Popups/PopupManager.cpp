#include "Game/Menus/Popups/PopupManager.h"

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

Ref<PopupManager> PopupManager::s_Instance;

PopupButton* PopupButton::New(vantor::Action* callback, int32_t kind)
{
    Ref<PopupButton> button(vantor::New<PopupButton>());
    button->Callback = callback;
    button->Kind = kind;
    return button.Get();
}

PopupManager* PopupManager::GetInstance()
{
    if (ke::Object::Exists(s_Instance.Get()))
        return s_Instance.Get();
    Ref<ke::GameObject> holder(vantor::New<ke::GameObject>());
    holder->Construct(vantor::StringNew(texts::kPopupManagerObjectName));
    s_Instance = holder->AddComponent<PopupManager>();
    ke::Object::DontDestroyOnLoad(holder.Get());
    return s_Instance.Get();
}

void PopupManager::Show(ManagedString* title, int32_t flag, ManagedString* message, PopupButton* first,
                        PopupButton* second)
{
    Showing = true;
    ++ShowCount;
    Title = title;
    Flag = flag;
    Message = message;
    FirstButton = first;
    SecondButton = second;
}

void PopupManager::Hide()
{
    Showing = false;
}

void PopupManager::HideThen(vantor::Action* callback)
{
    Hide();
    vantor::DelegateInvoke<void>(callback);
}

namespace
{
void PopupButton_ctor(PopupButton*, const Method*) {}
void PopupManager_ctor(PopupManager* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
PopupManager* PopupManager_GetInstance(void*, const Method*)
{
    return PopupManager::GetInstance();
}
void PopupManager_Show(PopupManager* self, ManagedString* title, int32_t flag, ManagedString* message,
                       PopupButton* first, PopupButton* second, const Method*)
{
    Ref<PopupManager>(self)->Show(title, flag, message, first, second);
}
void PopupManager_Hide(PopupManager* self, const Method*)
{
    Ref<PopupManager>(self)->Hide();
}
void PopupManager_HideThen(PopupManager* self, vantor::Action* callback, const Method*)
{
    Ref<PopupManager>(self)->HideThen(callback);
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

VANTOR_CLASS_BEGIN(PopupButton, "", "PopupButton", vantor::Object, kTypePublic)
VANTOR_FIELD(Callback, kFieldPublic)
VANTOR_FIELD(Kind, kFieldPublic)
VANTOR_METHOD(".ctor", &PopupButton_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PopupManager, "", "PopupManager", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(Showing, kFieldPublic)
VANTOR_FIELD(ShowCount, kFieldPublic)
VANTOR_FIELD(Title, kFieldPublic)
VANTOR_FIELD(Flag, kFieldPublic)
VANTOR_FIELD(Message, kFieldPublic)
VANTOR_FIELD(FirstButton, kFieldPublic)
VANTOR_FIELD(SecondButton, kFieldPublic)
VANTOR_STATIC_FIELD(s_Instance, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &PopupManager_ctor)
VANTOR_STATIC_METHOD("GetInstance", &PopupManager_GetInstance)
VANTOR_METHOD("Show", &PopupManager_Show)
VANTOR_METHOD("Hide", &PopupManager_Hide)
VANTOR_METHOD("HideThen", &PopupManager_HideThen)
VANTOR_CLASS_END()
} // namespace game
