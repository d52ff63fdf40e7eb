#pragma once

// KavraEngine.Application (quit, level loading, paths, version, frame rate, reachability, URLs, the
// user-authorisation reply and the log hook the engine calls) and KavraEngine.Debug (log lines at three
// levels, exceptions, debug lines, the debug-build flag).

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

struct Application : vantor::Object
{
    VANTOR_DECLARE_CLASS(Application);

    // (condition, stackTrace, type); a combined callback runs its earlier members first.
    struct LogCallback : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(LogCallback);
        void Invoke(vantor::ManagedString* condition, vantor::ManagedString* stackTrace, LogType type);
    };

    // The registered log hook; nothing in this API sets it.
    static vantor::Ref<LogCallback> s_LogCallback;

    static void Quit();
    static vantor::ManagedString* get_loadedLevelName();
    // Loads by name (index -1) to complete by the next frame; the operation is dropped.
    static void LoadLevelByName(vantor::ManagedString* name);
    // By build index, to complete by the next frame, in place of the loaded level or added to it; the
    // operation is dropped.
    static void LoadLevel(int32_t index);
    static void LoadLevelAdditive(int32_t index);
    // The operation, or null when the level is not in the build.
    static vantor::Object* LoadLevelAsync(vantor::ManagedString* name, int32_t index, bool additive,
                                          bool mustCompleteNextFrame);
    static bool get_isPlaying();
    static bool get_isEditor();
    static int32_t get_platform();
    static vantor::ManagedString* get_dataPath();
    static vantor::ManagedString* get_persistentDataPath();
    static vantor::ManagedString* get_kavraVersion();
    static void OpenURL(vantor::ManagedString* url);
    static int32_t get_targetFrameRate();
    static void set_targetFrameRate(int32_t value);
    // 0 not reachable, 1 carrier data network, 2 Wi-Fi or local network.
    static int32_t get_internetReachability();
    static void ReplyToUserAuthorizationRequest(bool reply, bool remember = false);
    static int32_t GetUserAuthorizationRequestMode_Internal();
    static int32_t get_userAuthorizationRequestMode();
    // The engine's log hook: forwards to the registered callback when there is one.
    static void CallLogCallback(vantor::ManagedString* logString, vantor::ManagedString* stackTrace,
                                LogType type);
};

// Levels: 0 log, 1 warning, 2 error.
struct Debug : vantor::Object
{
    VANTOR_DECLARE_CLASS(Debug);

    // A null message logs the null literal.
    static void Log(vantor::Object* message);
    // A null message raises the null-reference exception before anything is logged.
    static void LogWarning(vantor::Object* message);
    static void LogWarning(vantor::Object* message, kavraengine::Object* context);
    // A null message logs the null literal.
    static void LogError(vantor::Object* message);
    // A null message raises the null-reference exception.
    static void LogError(vantor::Object* message, kavraengine::Object* context);
    static void LogException(vantor::Object* exception);
    static void LogException(vantor::Object* exception, kavraengine::Object* context);
    static void DrawLine(Vector3 start, Vector3 end, Color color);
    static bool get_isDebugBuild();
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::LogType);
