#pragma once

// The one way to the account server: a persistent behaviour (made on first use from its prefab) that sends
// a plain request or a form post as a coroutine on the engine's web request, behind the busy overlay,
// and hands the reply text or a failure text to the caller's callbacks. It keeps only the last request:
// a newer one takes over the callbacks, so an older request's reply reaches the newer callbacks. After
// 15 s of scaled time without a finished request the failure callback hears the time-out text; the
// request goes on, and a late reply is handled as usual (so the callbacks may run twice). Retry sends the
// last request again: the same kind, address, form and callbacks.
//
// Only addresses reach the log, never a field (no token, password digest or profile). Certificate
// checks are the web layer's and stay on. Main thread only.

#include <cstdint>

#include "Game/App/Web/ServerConfig.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
struct WWW;
} // namespace kavraengine

namespace game
{
// A callback of one text (the reply or the failure).
struct TextCallback : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(TextCallback);
    static TextCallback* New(vantor::Object* target, const vantor::Method* method);
    void Invoke(vantor::ManagedString* text);
};

struct WebRequestRunner : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(WebRequestRunner);

    static constexpr float kTimeoutSeconds = 15.0f;
    enum : int32_t
    {
        kPlainRequest = 0,
        kFormPost = 1,
    };

    int32_t LastKind;
    vantor::Ref<TextCallback> OnSuccess;
    vantor::Ref<TextCallback> OnFailure;
    vantor::Ref<WebFormFields> LastForm;
    vantor::Ref<vantor::ManagedString> LastUrl; // the empty text until a request

    static vantor::Ref<WebRequestRunner> Instance;

    // Instance when alive, else the prefab's copy (its Awake sets Instance and keeps it across scenes).
    static WebRequestRunner* GetInstance();
    static void SetInstance(WebRequestRunner* runner);

    void Awake();
    void GetWithOptions(vantor::ManagedString* url, TextCallback* success, TextCallback* failure,
                        bool showOverlay);
    void PostWithOptions(vantor::ManagedString* url, WebFormFields* form, TextCallback* success,
                         TextCallback* failure, bool showOverlay);
    void Get(vantor::ManagedString* url, TextCallback* success, TextCallback* failure)
    {
        GetWithOptions(url, success, failure, true);
    }
    void Post(vantor::ManagedString* url, WebFormFields* form, TextCallback* success, TextCallback* failure)
    {
        PostWithOptions(url, form, success, failure, true);
    }
    void Retry();
    void OnTimeout();
    // Hides the overlay; the reply text to OnSuccess, or the failure text to OnFailure.
    void HandleResponse(kavraengine::WWW* request);
    // The failure text of the web layer's error text: the localised connection failure, the time-out text
    // or the error text itself.
    static vantor::ManagedString* FailureTextOf(vantor::ManagedString* error);

    // Starts the request coroutine of a kind for an address (what the overlay's shown callback runs).
    void StartRoutine(int32_t kind, vantor::ManagedString* url);
};

// The overlay's shown callback: the request it starts, fixed when the request was made.
struct PendingWebRequest : vantor::Object
{
    VANTOR_DECLARE_CLASS(PendingWebRequest);
    vantor::Ref<WebRequestRunner> Runner;
    int32_t Kind;
    vantor::Ref<vantor::ManagedString> Url;

    void Invoke();
};
} // namespace game
