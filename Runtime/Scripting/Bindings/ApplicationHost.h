#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Scripting/ScriptingTypes.h"

// The platform answers behind the application, system-information and display calls of scripts. They
// live in the shell boundary and the shell, above the bindings, so those layers hand them in at start-up
// (Runtime/iOS its device and network questions, the shell its displays). An absent entry answers the
// empty text, 0 or false and does nothing. Main thread only.

struct ApplicationHostFunctions
{
    const char* (*operatingSystemName)() = nullptr;
    const char* (*operatingSystemVersion)() = nullptr;
    const char* (*deviceName)() = nullptr;
    const char* (*deviceModel)() = nullptr;
    bool (*gyroAvailable)() = nullptr;
    // 0 not reachable, 1 carrier data network, 2 Wi-Fi or local network.
    int (*internetReachability)() = nullptr;
    void (*openURL)(const char* url) = nullptr;
    void (*quit)() = nullptr;
};

struct DisplayHostFunctions
{
    // display: the platform's display handle (a Screen*).
    void (*renderingSize)(void* display, int* width, int* height) = nullptr;
    void (*renderBuffers)(void* display, void** colorBuffer, void** depthBuffer) = nullptr;
    void (*setRenderingResolution)(void* display, int width, int height) = nullptr;
};

// The screen manager's answers behind KavraEngine.Screen.
struct ScreenHostFunctions
{
    void (*showCursor)(bool shown) = nullptr;
    void (*lockCursor)(bool locked) = nullptr;
    // Rendering size in pixels.
    int (*width)() = nullptr;
    int (*height)() = nullptr;
    float (*dpi)() = nullptr;
    // The screen manager's orientation codes.
    int (*orientation)() = nullptr;
    void (*requestOrientation)(int orientation) = nullptr;
    // Seconds; -1 keeps the screen awake (the idle timer off), anything else lets it sleep.
    void (*setSleepTimeout)(int seconds) = nullptr;
};

// One touch of the current input frame as scripts receive it (the managed Touch, byte for byte).
struct HostTouchRecord
{
    int32_t fingerId;
    float position[2];      // screen pixels
    float rawPosition[2];   // as the platform reported it
    float deltaPosition[2]; // screen pixels since the previous input frame
    float deltaTime;        // [s]
    int32_t tapCount;
    int32_t phase; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
};
static_assert(sizeof(HostTouchRecord) == 40, "the managed Touch is 40 bytes");

struct InputHostFunctions
{
    // Touches of the current input frame.
    unsigned (*touchCount)() = nullptr;
    // False when there is no such touch.
    bool (*touchByIndex)(unsigned index, HostTouchRecord& out) = nullptr;
    // Whether the device has a touch screen; absent: it has one.
    bool (*touchSupported)() = nullptr;
    void (*setCompensateSensors)(bool compensate) = nullptr;
    // The sensor values the platform layer stored this frame: x, y, z (and w for the attitude).
    void (*gyroRotationRateUnbiased)(float out[3]) = nullptr;
    void (*gyroGravity)(float out[3]) = nullptr;
    void (*gyroAttitude)(float out[4]) = nullptr;
    void (*setGyroEnabled)(bool enabled) = nullptr;
    // [s]; the platform clamps it to 1/60-1.
    void (*setGyroUpdateInterval)(float seconds) = nullptr;
    // The on-screen keyboard. keyboardOpen makes the platform's keyboard record for one script keyboard,
    // shows the keyboard with the text (null: none) and returns the record; keyboardRelease frees it and
    // leaves the keyboard as it is. type: the script's keyboard type (the shell maps unknown ones to 0).
    void* (*keyboardOpen)(const char* text, int type, bool autocorrection, bool multiline, bool secure,
                          bool alert, const char* placeholder) = nullptr;
    void (*keyboardRelease)(void* keyboard) = nullptr;
    // true: shown again with the record's type, flags and placeholder and no text; false: hidden.
    void (*keyboardSetActive)(void* keyboard, bool active) = nullptr;
    void (*keyboardGetText)(std::string& text) = nullptr;
    void (*keyboardSetText)(const char* text) = nullptr;
    bool (*keyboardIsActive)() = nullptr;
    bool (*keyboardIsDone)() = nullptr;
    bool (*keyboardWasCanceled)() = nullptr;
    void (*keyboardSetInputHidden)(bool hidden) = nullptr;
};

// The social service behind KavraEngine.SocialPlatforms.GameCenter, handed in by the iOS layer. Results
// reach scripts later through the platform's managed entry points, which the layer calls by name. An
// absent entry answers as the service unavailable: false, the empty text, null; an absent authenticate
// answers "AuthenticateCallbackWrapper" with 0 at once and an absent board load "LeaderboardCallbackWrapper"
// with 0.
struct GameCenterHostFunctions
{
    void (*authenticate)() = nullptr;
    bool (*authenticated)() = nullptr;
    // UTF-8.
    std::string (*userName)() = nullptr;
    std::string (*userID)() = nullptr;
    bool (*underage)() = nullptr;
    // The managed Texture2D wrapper of the player's photo.
    ScriptingObjectPtr (*userImage)() = nullptr;
    void (*loadFriends)() = nullptr;
    void (*loadAchievementDescriptions)() = nullptr;
    void (*loadAchievements)() = nullptr;
    void (*reportProgress)(const char* identifier, double percent) = nullptr;
    void (*reportScore)(int64_t score, const char* leaderboardID) = nullptr;
    void (*loadScores)(const char* leaderboardID) = nullptr;
    void (*showAchievementsUI)() = nullptr;
    // leaderboardID null: the service's default board.
    void (*showLeaderboardUI)(const char* leaderboardID, int32_t timeScope) = nullptr;
    // The managed array of player-ID strings.
    void (*loadUsers)(ScriptingArrayPtr playerIDs) = nullptr;
    void (*resetAllAchievements)() = nullptr;
    void (*showDefaultAchievementBanner)(bool show) = nullptr;
    // The native record of one managed board load: made for the managed GcLeaderboard (playerIDs null: a
    // plain board, else one for those players), loaded, asked, and released with its record.
    void* (*leaderboardCreate)(ScriptingObjectPtr managed, ScriptingArrayPtr playerIDs) = nullptr;
    void (*leaderboardLoad)(void* record, const char* leaderboardID, int32_t rangeStart, int32_t rangeLength,
                            int32_t playerScope, int32_t timeScope) = nullptr;
    bool (*leaderboardIsLoading)(void* record) = nullptr;
    void (*leaderboardRelease)(void* record) = nullptr;
};

// Copied; null restores the empty table.
void SetApplicationHostFunctions(const ApplicationHostFunctions* functions);
const ApplicationHostFunctions& GetApplicationHostFunctions();
void SetDisplayHostFunctions(const DisplayHostFunctions* functions);
const DisplayHostFunctions& GetDisplayHostFunctions();
void SetScreenHostFunctions(const ScreenHostFunctions* functions);
const ScreenHostFunctions& GetScreenHostFunctions();
void SetInputHostFunctions(const InputHostFunctions* functions);
const InputHostFunctions& GetInputHostFunctions();
void SetGameCenterHostFunctions(const GameCenterHostFunctions* functions);
const GameCenterHostFunctions& GetGameCenterHostFunctions();

// The hook that ends the process for an unhandled managed exception on the main thread; tests replace it.
// Null restores the default, which aborts.
using AbortProcessHook = void (*)();
void SetAbortProcessHook(AbortProcessHook hook);
// The replacement, or null for the default.
AbortProcessHook GetAbortProcessHook();
