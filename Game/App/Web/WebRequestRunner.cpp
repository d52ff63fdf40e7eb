#include "Game/App/Web/WebRequestRunner.h"

#include <string>

#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Web/LoadingOverlay.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/WWW.h"
#include "Managed/KavraEngine/Application/WebForm.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

Ref<WebRequestRunner> WebRequestRunner::Instance;

namespace
{
const char* RoutineName(int32_t kind)
{
    return kind == WebRequestRunner::kFormPost ? "PostRoutine" : "GetRoutine";
}

std::string Utf8(const ManagedString* text)
{
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.pop_back();
    return out;
}

void PendingWebRequest_Invoke(PendingWebRequest* self, const Method*)
{
    Ref<PendingWebRequest>(self)->Invoke();
}

// The request has finished: the time-out is cancelled, the reply handled, and the native request
// released at once (also when a callback raised).
void FinishRequest(WebRequestRunner* runner, ke::WWW* request)
{
    Ref<WebRequestRunner> held(runner);
    Ref<ke::WWW> finished(request);
    held->CancelInvoke(vantor::StringNew("OnTimeout"));
    try
    {
        held->HandleResponse(finished.Get());
    }
    catch (...)
    {
        finished->Dispose();
        throw;
    }
    finished->Dispose();
}

vantor::ManagedCoroutine WebRequestRunner_GetRoutine(WebRequestRunner* self, ManagedString* url, const Method*)
{
    Ref<WebRequestRunner> runner(self);
    Ref<ke::WWW> request(ke::WWW::New(url));
    co_yield request;
    FinishRequest(runner.Get(), request.Get());
}

vantor::ManagedCoroutine WebRequestRunner_PostRoutine(WebRequestRunner* self, ManagedString* url, const Method*)
{
    Ref<WebRequestRunner> runner(self);
    Ref<ke::WebForm> form(ke::WebForm::New());
    Ref<WebFormFields> fields = runner->LastForm;
    if (fields.Get() != nullptr)
        for (int32_t slot = 0; slot < fields->_count; ++slot)
            if (fields->_hashes->Elements()[slot] >= 0)
                form->AddTextField(fields->_keys->Elements()[slot].Get(), fields->_values->Elements()[slot].Get());
    Ref<ke::WWW> request(ke::WWW::New(url, form.Get()));
    co_yield request;
    FinishRequest(runner.Get(), request.Get());
}
} // namespace

TextCallback* TextCallback::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<TextCallback>(target, method);
}

void TextCallback::Invoke(ManagedString* text)
{
    vantor::DelegateInvoke<void>(this, text);
}

void PendingWebRequest::Invoke()
{
    Ref<WebRequestRunner>(Runner)->StartRoutine(Kind, Url.Get());
}

WebRequestRunner* WebRequestRunner::GetInstance()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<WebRequestRunner>());
    if (ke::Object::Exists(Instance.Get()))
        return Instance.Get();
    Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(texts::kWebRunnerPrefab)));
    Ref<ke::GameObject> made(vantor::Cast<ke::GameObject>(ke::Object::Instantiate(prefab.Get())));
    return made->GetComponent<WebRequestRunner>();
}

void WebRequestRunner::SetInstance(WebRequestRunner* runner)
{
    Instance = runner;
}

void WebRequestRunner::Awake()
{
    SetInstance(this);
    ke::Object::DontDestroyOnLoad(GetGameObject());
}

void WebRequestRunner::StartRoutine(int32_t kind, ManagedString* url)
{
    StartCoroutine(vantor::StringNew(RoutineName(kind)), url);
}

namespace
{
void SendRequest(WebRequestRunner* runner, int32_t kind, ManagedString* url, bool showOverlay)
{
    Ref<WebRequestRunner> held(runner);
    Ref<ManagedString> address(url);
    Ref<vantor::StringBuilder> line(vantor::StringBuilder::New());
    line->AppendUtf8(texts::kWebRequestLog)->Append(address.Get());
    ke::Debug::Log(line->ToManagedString());
    if (showOverlay)
    {
        Ref<PendingWebRequest> pending(vantor::New<PendingWebRequest>());
        pending->Runner = held;
        pending->Kind = kind;
        pending->Url = address;
        LoadingOverlay::GetInstance()->ShowThen(
            vantor::DelegateNew<vantor::Action>(pending.Get(), vantor::MethodOf<&PendingWebRequest_Invoke>()));
    }
    else
        held->StartRoutine(kind, address.Get());
    held->Invoke(vantor::StringNew("OnTimeout"), WebRequestRunner::kTimeoutSeconds);
}
} // namespace

void WebRequestRunner::GetWithOptions(ManagedString* url, TextCallback* success, TextCallback* failure,
                                      bool showOverlay)
{
    LastKind = kPlainRequest;
    LastUrl = url;
    OnSuccess = success;
    OnFailure = failure;
    SendRequest(this, kPlainRequest, url, showOverlay);
}

void WebRequestRunner::PostWithOptions(ManagedString* url, WebFormFields* form, TextCallback* success,
                                       TextCallback* failure, bool showOverlay)
{
    LastKind = kFormPost;
    LastUrl = url;
    LastForm = form;
    OnSuccess = success;
    OnFailure = failure;
    SendRequest(this, kFormPost, url, showOverlay);
}

void WebRequestRunner::Retry()
{
    if (LastKind == kFormPost)
        PostWithOptions(LastUrl.Get(), LastForm.Get(), OnSuccess.Get(), OnFailure.Get(), true);
    else if (LastKind == kPlainRequest)
        GetWithOptions(LastUrl.Get(), OnSuccess.Get(), OnFailure.Get(), true);
}

void WebRequestRunner::OnTimeout()
{
    Ref<TextCallback> failure = OnFailure;
    if (failure.Get() != nullptr)
        failure->Invoke(vantor::StringNew(texts::kWebTimeoutText));
}

ManagedString* WebRequestRunner::FailureTextOf(ManagedString* error)
{
    const std::string text = Utf8(error);
    for (int marker = 1; marker < 4; ++marker)
        if (text.find(texts::kWebFailureMarkers[marker]) != std::string::npos)
            return Localisation::Get(texts::kWebConnectionKey);
    if (text.find(texts::kWebFailureMarkers[0]) != std::string::npos)
        return vantor::StringNew(texts::kWebTimeoutText);
    return error;
}

void WebRequestRunner::HandleResponse(ke::WWW* request)
{
    Ref<ke::WWW> held(request);
    LoadingOverlay::HideIfAlive();
    Ref<ManagedString> error(held->get_error());
    if (error.Get() == nullptr)
    {
        Ref<TextCallback> success = OnSuccess;
        if (success.Get() != nullptr)
            success->Invoke(Ref<ManagedString>(held->GetText()).Get());
        return;
    }
    Ref<ManagedString> failureText(FailureTextOf(error.Get()));
    Ref<TextCallback> failure = OnFailure;
    if (failure.Get() != nullptr)
        failure->Invoke(failureText.Get());
}

namespace
{
void TextCallback_ctor(TextCallback*, const Method*) {}
void TextCallback_Invoke(TextCallback* self, ManagedString* text, const Method*)
{
    Ref<TextCallback>(self)->Invoke(text);
}
void PendingWebRequest_ctor(PendingWebRequest*, const Method*) {}
void WebRequestRunner_ctor(WebRequestRunner* self, const Method*)
{
    Ref<WebRequestRunner> runner(self);
    ke::ScriptBehaviour::Construct(runner.Get());
    runner->LastUrl = vantor::StringEmpty();
}
WebRequestRunner* WebRequestRunner_GetInstance(void*, const Method*)
{
    return WebRequestRunner::GetInstance();
}
void WebRequestRunner_SetInstance(void*, WebRequestRunner* runner, const Method*)
{
    WebRequestRunner::SetInstance(runner);
}
void WebRequestRunner_Awake(WebRequestRunner* self, const Method*)
{
    Ref<WebRequestRunner>(self)->Awake();
}
void WebRequestRunner_GetWithOptions(WebRequestRunner* self, ManagedString* url, TextCallback* success,
                                     TextCallback* failure, bool showOverlay, const Method*)
{
    Ref<WebRequestRunner>(self)->GetWithOptions(url, success, failure, showOverlay);
}
void WebRequestRunner_PostWithOptions(WebRequestRunner* self, ManagedString* url, WebFormFields* form,
                                      TextCallback* success, TextCallback* failure, bool showOverlay, const Method*)
{
    Ref<WebRequestRunner>(self)->PostWithOptions(url, form, success, failure, showOverlay);
}
void WebRequestRunner_Get(WebRequestRunner* self, ManagedString* url, TextCallback* success,
                          TextCallback* failure, const Method*)
{
    Ref<WebRequestRunner>(self)->Get(url, success, failure);
}
void WebRequestRunner_Post(WebRequestRunner* self, ManagedString* url, WebFormFields* form, TextCallback* success,
                           TextCallback* failure, const Method*)
{
    Ref<WebRequestRunner>(self)->Post(url, form, success, failure);
}
void WebRequestRunner_Retry(WebRequestRunner* self, const Method*)
{
    Ref<WebRequestRunner>(self)->Retry();
}
void WebRequestRunner_OnTimeout(WebRequestRunner* self, const Method*)
{
    Ref<WebRequestRunner>(self)->OnTimeout();
}
void WebRequestRunner_HandleResponse(WebRequestRunner* self, ke::WWW* request, const Method*)
{
    Ref<WebRequestRunner>(self)->HandleResponse(request);
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

VANTOR_CLASS_BEGIN(TextCallback, "", "TextCallback", vantor::MulticastDelegate,
                   kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &TextCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &TextCallback_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PendingWebRequest, "", "PendingWebRequest", vantor::Object, kTypePublic)
VANTOR_FIELD(Runner, kFieldPublic)
VANTOR_FIELD(Kind, kFieldPublic)
VANTOR_FIELD(Url, kFieldPublic)
VANTOR_METHOD(".ctor", &PendingWebRequest_ctor)
VANTOR_METHOD("Invoke", &PendingWebRequest_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(WebRequestRunner, "", "WebRequestRunner", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(LastKind, kFieldPublic)
VANTOR_FIELD(OnSuccess, kFieldPublic)
VANTOR_FIELD(OnFailure, kFieldPublic)
VANTOR_FIELD(LastForm, kFieldPublic)
VANTOR_FIELD(LastUrl, kFieldPublic)
VANTOR_STATIC_FIELD(Instance, kFieldPublic)
VANTOR_METHOD(".ctor", &WebRequestRunner_ctor)
VANTOR_STATIC_METHOD("GetInstance", &WebRequestRunner_GetInstance)
VANTOR_STATIC_METHOD("SetInstance", &WebRequestRunner_SetInstance)
VANTOR_METHOD("Awake", &WebRequestRunner_Awake)
VANTOR_METHOD("GetWithOptions", &WebRequestRunner_GetWithOptions)
VANTOR_METHOD("PostWithOptions", &WebRequestRunner_PostWithOptions)
VANTOR_METHOD("Get", &WebRequestRunner_Get)
VANTOR_METHOD("Post", &WebRequestRunner_Post)
VANTOR_METHOD("Retry", &WebRequestRunner_Retry)
VANTOR_METHOD("OnTimeout", &WebRequestRunner_OnTimeout)
VANTOR_METHOD("HandleResponse", &WebRequestRunner_HandleResponse)
VANTOR_METHOD("GetRoutine", &WebRequestRunner_GetRoutine)
VANTOR_METHOD("PostRoutine", &WebRequestRunner_PostRoutine)
VANTOR_CLASS_END()
} // namespace game
