/*
 * Polls the Back key every frame and runs the quit prompt as a chain of callbacks. Update saves
 * the running state, slows and mutes the game and shows the popup. One button leads through
 * OnQuitChosen and the screen fade to QuitApplication, the other through OnResumeChosen and the
 * hiding of the popup to Resume. The two saved fields are the link between Update and Resume, so
 * the constructor has to mark them empty before the first key press.
 */
#include "Game/App/Globals/AppManager.h"

#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

Ref<vantor::Action> AppManager::s_QuitCallback;

namespace
{
// Delegate entries for the static callbacks: the first argument is the delegate's target, null
// here and so ignored.
void AppManager_OnQuitChosen(void*, const Method*)
{
    AppManager::OnQuitChosen();
}
void AppManager_QuitApplication(void*, const Method*)
{
    AppManager::QuitApplication();
}
void AppManager_OnResumeChosen(AppManager* self, const Method*)
{
    Ref<AppManager>(self)->OnResumeChosen();
}
void AppManager_Resume(AppManager* self, const Method*)
{
    Ref<AppManager>(self)->Resume();
}
} // namespace

void AppManager::Awake()
{
    // Keeps the object across scene loads, so the key goes on being polled after a scene change.
    ke::Object::DontDestroyOnLoad(GetGameObject());
}

void AppManager::Update()
{
    if (!ke::Input::GetKeyDown(ke::KeyCode(kBackKey)))
        return;
    // Saved only while empty. With a scale of 1, the first press stores 1; a second press would
    // read 0.0001, but the field no longer holds -1 and keeps its 1.
    if (SavedTimeScale == kNothingSaved)
        SavedTimeScale = ke::Time::get_timeScale();
    // A muted game stores 0, which differs from -1 and so still counts as saved.
    if (SavedSoundVolume == kNothingSaved)
        SavedSoundVolume = Ref<SoundManager>(SoundManager::GetInstance())->GetSoundVolume();
    ke::Time::set_timeScale(kPromptTimeScale);
    Ref<SoundManager>(SoundManager::GetInstance())->SetSoundVolume(0.0f);
    vantor::EnsureClassInitialized(vantor::ClassOf<AppManager>());
    // The quit callback has no target, so one delegate serves every prompt. The resume delegate
    // below carries this and is made anew each time.
    if (s_QuitCallback.Get() == nullptr)
        s_QuitCallback =
            vantor::DelegateNew<vantor::Action>(nullptr, vantor::MethodOf<&AppManager_OnQuitChosen>());
    Ref<PopupButton> quit(PopupButton::New(s_QuitCallback.Get(), 2));
    Ref<PopupButton> resume(PopupButton::New(
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&AppManager_OnResumeChosen>()), 1));
    Ref<vantor::ManagedString> title(Localisation::Get(texts::kQuitTitleKey));
    Ref<vantor::ManagedString> message(Localisation::Get(texts::kQuitMessageKey));
    Ref<PopupManager>(PopupManager::GetInstance())
        ->Show(title.Get(), 0, message.Get(), quit.Get(), resume.Get());
}

void AppManager::OnQuitChosen()
{
    Ref<PopupManager>(PopupManager::GetInstance())->Hide();
    Ref<ScreenFader>(ScreenFader::GetInstance())
        ->FadeOutThen(
            vantor::DelegateNew<vantor::Action>(nullptr, vantor::MethodOf<&AppManager_QuitApplication>()),
            kQuitFadeSeconds);
}

void AppManager::QuitApplication()
{
    ke::Application::Quit();
}

void AppManager::OnResumeChosen()
{
    Ref<PopupManager>(PopupManager::GetInstance())
        ->HideThen(vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&AppManager_Resume>()));
}

void AppManager::Resume()
{
    // Both values must be used before the fields are reset below, or -1 would be passed on as
    // scale and volume.
    ke::Time::set_timeScale(SavedTimeScale);
    Ref<SoundManager>(SoundManager::GetInstance())->SetSoundVolume(SavedSoundVolume);
    SavedTimeScale = kNothingSaved;
    SavedSoundVolume = kNothingSaved;
}

namespace
{
void AppManager_ctor(AppManager* self, const Method*)
{
    Ref<AppManager> manager(self);
    ke::ScriptBehaviour::Construct(manager.Get());
    // Zeroed fields would count as a saved 0, and Resume would then stop time, so both start at
    // -1.
    manager->SavedTimeScale = AppManager::kNothingSaved;
    manager->SavedSoundVolume = AppManager::kNothingSaved;
}
void AppManager_Awake(AppManager* self, const Method*)
{
    Ref<AppManager>(self)->Awake();
}
void AppManager_Update(AppManager* self, const Method*)
{
    Ref<AppManager>(self)->Update();
}
} // namespace

VANTOR_CLASS_BEGIN(AppManager, "", "AppManager", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(SavedTimeScale, vantor::kFieldPublic)
VANTOR_FIELD(SavedSoundVolume, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(s_QuitCallback, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &AppManager_ctor)
VANTOR_METHOD("Awake", &AppManager_Awake)
VANTOR_METHOD("Update", &AppManager_Update)
VANTOR_STATIC_METHOD("OnQuitChosen", &AppManager_OnQuitChosen)
VANTOR_STATIC_METHOD("QuitApplication", &AppManager_QuitApplication)
VANTOR_METHOD("OnResumeChosen", &AppManager_OnResumeChosen)
VANTOR_METHOD("Resume", &AppManager_Resume)
VANTOR_CLASS_END()
} // namespace game
