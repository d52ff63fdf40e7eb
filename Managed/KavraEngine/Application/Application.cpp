#include "Managed/KavraEngine/Application/Application.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;

namespace
{
// What Log and LogError write for a null message.
constexpr const char* kNullMessage = "Null";

constexpr int32_t kLevelLog = 0;
constexpr int32_t kLevelWarning = 1;
constexpr int32_t kLevelError = 2;

void WriteLog(int32_t level, ManagedString* text, Object* context)
{
    icall::Get_Debug_Internal_Log()(level, text, context);
}

// The message's text, raising the null-reference exception for null.
ManagedString* TextOf(vantor::Object* message)
{
    if (message == nullptr)
        vantor::RaiseNullReference();
    return vantor::ObjectToString(message);
}

ManagedString* TextOrNullLiteral(vantor::Object* message)
{
    return message != nullptr ? vantor::ObjectToString(message) : vantor::StringNew(kNullMessage);
}
} // namespace

vantor::Ref<Application::LogCallback> Application::s_LogCallback;

void Application::LogCallback::Invoke(ManagedString* condition, ManagedString* stackTrace, LogType type)
{
    vantor::DelegateInvoke<void>(this, condition, stackTrace, type);
}

void Application::Quit()
{
    icall::Get_Application_Quit()();
}

ManagedString* Application::get_loadedLevelName()
{
    return icall::Get_Application_get_loadedLevelName()();
}

void Application::LoadLevelByName(ManagedString* name)
{
    LoadLevelAsync(name, -1, false, true);
}

void Application::LoadLevel(int32_t index)
{
    LoadLevelAsync(nullptr, index, false, true);
}

void Application::LoadLevelAdditive(int32_t index)
{
    LoadLevelAsync(nullptr, index, true, true);
}

vantor::Object* Application::LoadLevelAsync(ManagedString* name, int32_t index, bool additive,
                                            bool mustCompleteNextFrame)
{
    return icall::Get_Application_LoadLevelAsync()(name, index, icall::BoolArg(additive),
                                                   icall::BoolArg(mustCompleteNextFrame));
}

bool Application::get_isPlaying()
{
    return icall::BoolResult(icall::Get_Application_get_isPlaying()());
}

bool Application::get_isEditor()
{
    return icall::BoolResult(icall::Get_Application_get_isEditor()());
}

int32_t Application::get_platform()
{
    return icall::Get_Application_get_platform()();
}

ManagedString* Application::get_dataPath()
{
    return icall::Get_Application_get_dataPath()();
}

ManagedString* Application::get_persistentDataPath()
{
    return icall::Get_Application_get_persistentDataPath()();
}

ManagedString* Application::get_kavraVersion()
{
    return icall::Get_Application_get_kavraVersion()();
}

void Application::OpenURL(ManagedString* url)
{
    icall::Get_Application_OpenURL()(url);
}

int32_t Application::get_targetFrameRate()
{
    return icall::Get_Application_get_targetFrameRate()();
}

void Application::set_targetFrameRate(int32_t value)
{
    icall::Get_Application_set_targetFrameRate()(value);
}

int32_t Application::get_internetReachability()
{
    return icall::Get_Application_get_internetReachability()();
}

void Application::ReplyToUserAuthorizationRequest(bool reply, bool remember)
{
    icall::Get_Application_ReplyToUserAuthorizationRequest()(icall::BoolArg(reply), icall::BoolArg(remember));
}

int32_t Application::GetUserAuthorizationRequestMode_Internal()
{
    return icall::Get_Application_GetUserAuthorizationRequestMode_Internal()();
}

int32_t Application::get_userAuthorizationRequestMode()
{
    return GetUserAuthorizationRequestMode_Internal();
}

void Application::CallLogCallback(ManagedString* logString, ManagedString* stackTrace, LogType type)
{
    // Read once: a callback may replace the field while it runs.
    vantor::Ref<LogCallback> callback = s_LogCallback;
    if (callback.ptr != nullptr)
        callback->Invoke(logString, stackTrace, type);
}

void Debug::Log(vantor::Object* message)
{
    WriteLog(kLevelLog, TextOrNullLiteral(message), nullptr);
}

void Debug::LogWarning(vantor::Object* message)
{
    WriteLog(kLevelWarning, TextOf(message), nullptr);
}

void Debug::LogWarning(vantor::Object* message, kavraengine::Object* context)
{
    WriteLog(kLevelWarning, TextOf(message), context);
}

void Debug::LogError(vantor::Object* message)
{
    WriteLog(kLevelError, TextOrNullLiteral(message), nullptr);
}

void Debug::LogError(vantor::Object* message, kavraengine::Object* context)
{
    WriteLog(kLevelError, TextOf(message), context);
}

void Debug::LogException(vantor::Object* exception)
{
    icall::Get_Debug_Internal_LogException()(exception, nullptr);
}

void Debug::LogException(vantor::Object* exception, kavraengine::Object* context)
{
    icall::Get_Debug_Internal_LogException()(exception, context);
}

void Debug::DrawLine(Vector3 start, Vector3 end, Color color)
{
    icall::Get_Debug_INTERNAL_CALL_DrawLine()(&start, &end, &color, 0.0f, icall::BoolArg(true));
}

bool Debug::get_isDebugBuild()
{
    return icall::BoolResult(icall::Get_Debug_get_isDebugBuild()());
}

namespace
{
// Converted-convention entries: a null leading argument for the static methods, the record last.
void LogCallback_ctor(Application::LogCallback* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(vantor::Ref<Application::LogCallback>(self).ptr, target,
                               static_cast<const Method*>(method));
}
void LogCallback_Invoke(Application::LogCallback* self, ManagedString* condition, ManagedString* stackTrace,
                        LogType type, const Method*)
{
    vantor::Ref<Application::LogCallback>(self)->Invoke(condition, stackTrace, type);
}

void Application_Quit(void*, const Method*)
{
    Application::Quit();
}
ManagedString* Application_get_loadedLevelName(void*, const Method*)
{
    return Application::get_loadedLevelName();
}
void Application_LoadLevelByName(void*, ManagedString* name, const Method*)
{
    Application::LoadLevelByName(name);
}
void Application_LoadLevel(void*, int32_t index, const Method*)
{
    Application::LoadLevel(index);
}
void Application_LoadLevelAdditive(void*, int32_t index, const Method*)
{
    Application::LoadLevelAdditive(index);
}
vantor::Object* Application_LoadLevelAsync(void*, ManagedString* name, int32_t index, bool additive,
                                           bool mustCompleteNextFrame, const Method*)
{
    return Application::LoadLevelAsync(name, index, additive, mustCompleteNextFrame);
}
bool Application_get_isPlaying(void*, const Method*)
{
    return Application::get_isPlaying();
}
bool Application_get_isEditor(void*, const Method*)
{
    return Application::get_isEditor();
}
int32_t Application_get_platform(void*, const Method*)
{
    return Application::get_platform();
}
ManagedString* Application_get_dataPath(void*, const Method*)
{
    return Application::get_dataPath();
}
ManagedString* Application_get_persistentDataPath(void*, const Method*)
{
    return Application::get_persistentDataPath();
}
ManagedString* Application_get_kavraVersion(void*, const Method*)
{
    return Application::get_kavraVersion();
}
void Application_OpenURL(void*, ManagedString* url, const Method*)
{
    Application::OpenURL(url);
}
int32_t Application_get_targetFrameRate(void*, const Method*)
{
    return Application::get_targetFrameRate();
}
void Application_set_targetFrameRate(void*, int32_t value, const Method*)
{
    Application::set_targetFrameRate(value);
}
int32_t Application_get_internetReachability(void*, const Method*)
{
    return Application::get_internetReachability();
}
void Application_Reply2(void*, bool reply, bool remember, const Method*)
{
    Application::ReplyToUserAuthorizationRequest(reply, remember);
}
void Application_Reply1(void*, bool reply, const Method*)
{
    Application::ReplyToUserAuthorizationRequest(reply);
}
int32_t Application_GetUserAuthorizationRequestMode_Internal(void*, const Method*)
{
    return Application::GetUserAuthorizationRequestMode_Internal();
}
int32_t Application_get_userAuthorizationRequestMode(void*, const Method*)
{
    return Application::get_userAuthorizationRequestMode();
}
void Application_CallLogCallback(void*, ManagedString* logString, ManagedString* stackTrace, LogType type,
                                 const Method*)
{
    Application::CallLogCallback(logString, stackTrace, type);
}

void Debug_Log1(void*, vantor::Object* message, const Method*)
{
    Debug::Log(message);
}
void Debug_LogWarning1(void*, vantor::Object* message, const Method*)
{
    Debug::LogWarning(message);
}
void Debug_LogWarning2(void*, vantor::Object* message, kavraengine::Object* context, const Method*)
{
    Debug::LogWarning(message, context);
}
void Debug_LogError1(void*, vantor::Object* message, const Method*)
{
    Debug::LogError(message);
}
void Debug_LogError2(void*, vantor::Object* message, kavraengine::Object* context, const Method*)
{
    Debug::LogError(message, context);
}
void Debug_LogException1(void*, vantor::Object* exception, const Method*)
{
    Debug::LogException(exception);
}
void Debug_LogException2(void*, vantor::Object* exception, kavraengine::Object* context, const Method*)
{
    Debug::LogException(exception, context);
}
void Debug_DrawLine(void*, Vector3 start, Vector3 end, Color color, const Method*)
{
    Debug::DrawLine(start, end, color);
}
bool Debug_get_isDebugBuild(void*, const Method*)
{
    return Debug::get_isDebugBuild();
}
} // namespace

VANTOR_CLASS_BEGIN(Application, "KavraEngine", "Application", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(s_LogCallback, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD("Quit", &Application_Quit)
VANTOR_STATIC_METHOD("get_loadedLevelName", &Application_get_loadedLevelName)
VANTOR_STATIC_METHOD("LoadLevelByName", &Application_LoadLevelByName)
VANTOR_STATIC_METHOD("LoadLevel", &Application_LoadLevel)
VANTOR_STATIC_METHOD("LoadLevelAdditive", &Application_LoadLevelAdditive)
VANTOR_STATIC_METHOD("LoadLevelAsync", &Application_LoadLevelAsync)
VANTOR_STATIC_METHOD("get_isPlaying", &Application_get_isPlaying)
VANTOR_STATIC_METHOD("get_isEditor", &Application_get_isEditor)
VANTOR_STATIC_METHOD("get_platform", &Application_get_platform)
VANTOR_STATIC_METHOD("get_dataPath", &Application_get_dataPath)
VANTOR_STATIC_METHOD("get_persistentDataPath", &Application_get_persistentDataPath)
VANTOR_STATIC_METHOD("get_kavraVersion", &Application_get_kavraVersion)
VANTOR_STATIC_METHOD("OpenURL", &Application_OpenURL)
VANTOR_STATIC_METHOD("get_targetFrameRate", &Application_get_targetFrameRate)
VANTOR_STATIC_METHOD("set_targetFrameRate", &Application_set_targetFrameRate)
VANTOR_STATIC_METHOD("get_internetReachability", &Application_get_internetReachability)
VANTOR_STATIC_METHOD("ReplyToUserAuthorizationRequest", &Application_Reply2)
VANTOR_STATIC_METHOD("ReplyToUserAuthorizationRequest", &Application_Reply1)
VANTOR_STATIC_METHOD("GetUserAuthorizationRequestMode_Internal",
                     &Application_GetUserAuthorizationRequestMode_Internal)
VANTOR_STATIC_METHOD("get_userAuthorizationRequestMode", &Application_get_userAuthorizationRequestMode)
VANTOR_STATIC_METHOD("CallLogCallback", &Application_CallLogCallback)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Application::LogCallback, "KavraEngine", "Application/LogCallback",
                   vantor::MulticastDelegate, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &LogCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &LogCallback_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Debug, "KavraEngine", "Debug", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("Log", &Debug_Log1)
VANTOR_STATIC_METHOD("LogWarning", &Debug_LogWarning1)
VANTOR_STATIC_METHOD("LogWarning", &Debug_LogWarning2)
VANTOR_STATIC_METHOD("LogError", &Debug_LogError1)
VANTOR_STATIC_METHOD("LogError", &Debug_LogError2)
VANTOR_STATIC_METHOD("LogException", &Debug_LogException1)
VANTOR_STATIC_METHOD("LogException", &Debug_LogException2)
VANTOR_STATIC_METHOD("DrawLine", &Debug_DrawLine)
VANTOR_STATIC_METHOD("get_isDebugBuild", &Debug_get_isDebugBuild)
VANTOR_CLASS_END()
} // namespace kavraengine

VANTOR_ENUM_BEGIN(kavraengine::LogType, "KavraEngine", "LogType")
VANTOR_CLASS_END()
