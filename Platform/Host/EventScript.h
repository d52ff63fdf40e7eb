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
// Touches (points in the view, origin top left; IDs from 0; a turn's touch lines form one callback per
// phase and view, in the order began, moved, ended, cancelled): touch ID began|moved|stationary|ended|
// cancelled X Y [taps=N] [view=NAME] (the view only for began; default the main view), tap ID X Y
// [view=NAME] (began and ended in the turn), drag ID X0 Y0 X1 Y1 [ticks=N] [view=NAME] (began, N moves
// over the next N turns, ended the turn after; N 1-600, default 4), stale ID (the system forgets the
// touch without an end). Sensors: gravity X Y Z, user-accel X Y Z, rotation-rate X Y Z,
// rotation-unbiased X Y Z, attitude X Y Z W, tilt DEGREES (gravity and attitude of the device tilted
// about its long axis), accel X Y Z [count=N] (N accelerometer samples, 1-1000, default 1, from the
// sample queue's thread), location LATITUDE LONGITUDE [alt=M] [hacc=M] [vacc=M], heading MAGNETIC TRUE
// [x=X] [y=Y] [z=Z]. Game controllers (numbers 1-16): pad-connect N extended|gamepad, pad-disconnect N,
// pad N [lx= ly= rx= ry= dx= dy= (-1 to 1)] [a= b= x= y= l1= r1= l2= r2= (0 or 1)], pad-pause N.
// Text input (each needs a text input that is first responder, else it is logged and skipped):
// kb-type "TEXT" (typed at the end; \" \\ and \n escape), kb-done and kb-cancel (the toolbar's buttons),
// kb-return (the Return key), kb-system-hide (the system takes the keyboard away; the input stays first
// responder), kb-frame [X Y W H] (the keyboard moves to that frame in window points; none: its usual
// place). Advertisements, to every live banner or interstitial: ad banner-loaded | banner-action |
// banner-finish | banner-fail "MESSAGE" | interstitial-loaded | interstitial-close; the advertising
// client's next rewarded video: ad-video finish|skip|fail. Cameras: camera-frame
// PNG (the PNG file, the rest of the line, relative to the working folder, becomes a frame of every
// running capture session at once; a file that is not a PNG of the session's frame size is reported).
// Alerts: alert-button I (button I of the topmost shown alert is pressed; with no alert shown, or no
// button I, the press is reported and ignored). The social service's kit: gc-auth ok|fail (answers the
// shown sign-in view), gc-delay SECONDS (the delay before each later completion), gc-view-done (finishes
// the kit view shown last). The gameplay-video kit: video-kit available|unavailable (the kit announces that
// recording became available or unavailable: its availability event, through the handler the shell sets).
// Captures: capture NAME (the next presented frame of the main display not taken by an earlier capture line
// is written as NAME.png into the capture folder, --capture-dir; NAME is a plain file name of 1 to 100
// letters, digits, '.', '_' and '-' that does not begin with '.').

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
        kTouch,
        kStaleTouch,
        kSensor, // gravity, user-accel, rotation-rate, rotation-unbiased, attitude, tilt (in target)
        kAccelerometer,
        kLocation,
        kHeading,
        kPadConnect,
        kPadDisconnect,
        kPad,
        kPadPause,
        kKeyboardType,
        kKeyboardDone,
        kKeyboardCancel,
        kKeyboardReturn,
        kKeyboardSystemHide,
        kKeyboardFrame,
        kAd,
        kCameraFrame, // the PNG file in url
        kAlertButton, // the button index in value
        kGameCenterAuth,     // value 1 ok, 0 fail
        kGameCenterDelay,    // the seconds in numbers[0]
        kGameCenterViewDone,
        kVideoKit, // value 1 available, 0 unavailable
        kCapture,  // the file name (without ".png") in target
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
        // ad-video: the result of the advertising client's next rewarded video.
        kVideoFinish,
        kVideoSkip,
        kVideoFail,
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
    // Touch, sensor and game-controller lines: the touch ID or pad number is value; the touch phase; the
    // line's numbers in order, then its named numbers (alt, hacc, vacc; x, y, z); the tap or sample
    // count; the view name, sensor name or pad profile; the pad's named values in line order.
    int phase = 0;
    double numbers[6] = {};
    int count = 1;
    std::string target;
    std::vector<std::pair<std::string, float>> padValues;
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
// The most bytes a script file may hold; scripts are a few kilobytes of events.
constexpr size_t kMaxEventScriptBytes = size_t(4) << 20;
// Reads and parses a script file (a regular file or a FIFO, at most kMaxEventScriptBytes). False with
// "--script FILE: reason" for a file that cannot be read, is neither, or is larger; parse errors as above.
bool LoadEventScript(const std::string& file, EventScript& script, std::string& error);
