/*
 * Keeps one shared fader in s_Instance, created by GetInstance on demand, and records each fade
 * request before running its callback.
 */
#include "Game/Menus/Widgets/ScreenFader.h"

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

Ref<ScreenFader> ScreenFader::s_Instance;

ScreenFader* ScreenFader::GetInstance()
{
    // When Exists turns the stored reference down, a new holder object and fader replace it, and
    // their counters start afresh.
    if (ke::Object::Exists(s_Instance.Get()))
        return s_Instance.Get();
    Ref<ke::GameObject> holder(vantor::New<ke::GameObject>());
    holder->Construct(vantor::StringNew(texts::kScreenFaderObjectName));
    s_Instance = holder->AddComponent<ScreenFader>();
    ke::Object::DontDestroyOnLoad(holder.Get());
    return s_Instance.Get();
}

// The callback runs inside this call, before it returns. Length and count are updated first, so a
// callback that reads them, or starts another fade, sees this request already counted; a null
// callback is counted too.
void ScreenFader::FadeOutThen(float seconds, vantor::Action* callback)
{
    LastFadeSeconds = seconds;
    ++FadeCount;
    if (callback != nullptr)
        vantor::DelegateInvoke<void>(callback);
}

namespace
{
void ScreenFader_ctor(ScreenFader* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
ScreenFader* ScreenFader_GetInstance(void*, const Method*)
{
    return ScreenFader::GetInstance();
}
void ScreenFader_FadeOutThen(ScreenFader* self, float seconds, vantor::Action* callback, const Method*)
{
    Ref<ScreenFader>(self)->FadeOutThen(seconds, callback);
}
} // namespace

VANTOR_CLASS_BEGIN(ScreenFader, "", "ScreenFader", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(LastFadeSeconds, vantor::kFieldPublic)
VANTOR_FIELD(FadeCount, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(s_Instance, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &ScreenFader_ctor)
VANTOR_STATIC_METHOD("GetInstance", &ScreenFader_GetInstance)
VANTOR_METHOD("FadeOutThen", &ScreenFader_FadeOutThen)
VANTOR_CLASS_END()
} // namespace game
