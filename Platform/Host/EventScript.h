#pragma once

// The host's event script (--script): what the user and the system do to the application, by time.
//
//   # comment
//   @TICK command...        at that turn of the run loop (60 turns per second)
//   @SECONDSs command...    at round(SECONDS * 60)
//   @launch local-notification JSON | remote-notification JSON    launch options
//
// Commands: resign, activate, background, foreground, memory-warning, significant-time-change,
// terminate, quit (the engine's quit flag), open-url URL [source=APP] [annotation=TEXT] (the annotation
// takes the rest of the line), local-notification JSON, remote-notification JSON (a JSON object),
// device-token HEX (an even count of hexadecimal digits), register-error ["TEXT"] (no text: an error
// without description), reachability 0|1|2, screen-connect ID WxH[@S] (an external screen of W x H
// points at scale S, default 1; ID 1 or more), screen-disconnect ID, expect-presents N (the run ends
// with status 2 unless exactly N frames were presented so far), rotate ORIENTATION (the device turns to
// interface orientation 1 portrait, 2 upside down, 3 landscape right, 4 landscape left). Events of one
// turn run in file order,
// before that turn's frame.
//
// Text input (each needs a text input that is first responder, else it is logged and skipped):
// kb-type "TEXT" (typed at the end; \" \\ and \n escape), kb-done and kb-cancel (the toolbar's buttons),
// kb-return (the Return key), kb-system-hide (the system takes the keyboard away; the input stays first
// responder), kb-frame [X Y W H] (the keyboard moves to that frame in window points; none: its usual
// place). Advertisements, to every live banner or interstitial: ad banner-loaded | banner-action |
// banner-finish | banner-fail "MESSAGE" | interstitial-loaded | interstitial-close.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ScriptEvent
{
    enum Kind
    {
        kResign,
        kActivate,
        kBackground,
        kForeground,
        kMemoryWarning,
        kSignificantTimeChange,
        kTerminate,
        kQuit,
        kOpenURL,
        kLocalNotification,
        kRemoteNotification,
        kDeviceToken,
        kRegisterError,
        kReachability,
        kScreenConnect,
        kScreenDisconnect,
        kExpectPresents,
        kRotate,
        kKeyboardType,
        kKeyboardDone,
        kKeyboardCancel,
        kKeyboardReturn,
        kKeyboardSystemHide,
        kKeyboardFrame,
        kAd,
    };
    // kAd's event, in value.
    enum AdEvent
    {
        kBannerLoaded,
        kBannerAction,
        kBannerFinish,
        kBannerFail,
        kInterstitialLoaded,
        kInterstitialClose,
    };
    int64_t tick = 0;
    Kind kind = kActivate;
    std::string url;
    std::optional<std::string> sourceApplication;
    std::optional<std::string> annotation;
    // The notification's JSON text, the token's bytes or the error text (none: no description).
    std::optional<std::string> payload;
    // reachability's state, rotate's orientation, expect-presents' count.
    int value = 0;
    // screen-connect and screen-disconnect.
    int screenID = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    float screenScale = 1.0f;
    // kb-type's text and banner-fail's message are in payload; kb-frame's frame (X Y W H), when given.
    std::optional<std::vector<double>> keyboardFrame;
    int line = 0;
};

struct EventScript
{
    // In tick order; equal ticks keep file order.
    std::vector<ScriptEvent> events;
    std::optional<std::string> launchLocalNotification;
    std::optional<std::string> launchRemoteNotification;
};

// False with "script NAME:LINE: reason" in error.
bool ParseEventScript(const std::string& text, const std::string& sourceName, EventScript& script,
                      std::string& error);
bool LoadEventScript(const std::string& file, EventScript& script, std::string& error);
