/*
 * Turns the text of an event script into a list of ScriptEvents in tick order. LoadEventScript
 * reads a bounded amount from a file or FIFO and hands it to ParseEventScript, which gives
 * ParseLine the lines that are neither blank nor comments. ParseLine reads the time, finds the
 * command in kCommands and passes the argument to the parser for its kind. The parsers return
 * false with a reason, and the first bad line ends the parse, with the source name and line number
 * put in front of that reason. Most commands add one event, but tap and drag add several, and
 * @launch fills the script's launch fields instead.
 */
#include "Platform/Host/EventScript.h"
#include "Platform/Host/DeviceInputEvents.h"
#include "Platform/Host/HostText.h"
#include "Platform/Host/PropertyList.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace
{
// About 1.6 days of turns at 60 per second; later times are refused.
constexpr int64_t kMaxTick = 1ll << 23;

// One row of kCommands. Several names may share a kind, as touch, tap and drag do; the parser then
// looks at the command word again to tell them apart.
struct CommandName
{
    const char* name;
    ScriptEvent::Kind kind;
};

// The order of the rows does not matter, but a name must stand here once only. A new row whose
// kind has no branch in ParseLine is taken as a command without arguments.
const CommandName kCommands[] = {
    {"resign", ScriptEvent::kResign},
    {"activate", ScriptEvent::kActivate},
    {"background", ScriptEvent::kBackground},
    {"foreground", ScriptEvent::kForeground},
    {"memory-warning", ScriptEvent::kMemoryWarning},
    {"significant-time-change", ScriptEvent::kSignificantTimeChange},
    {"terminate", ScriptEvent::kTerminate},
    {"quit", ScriptEvent::kQuit},
    {"open-url", ScriptEvent::kOpenURL},
    {"local-notification", ScriptEvent::kLocalNotification},
    {"remote-notification", ScriptEvent::kRemoteNotification},
    {"device-token", ScriptEvent::kDeviceToken},
    {"register-error", ScriptEvent::kRegisterError},
    {"reachability", ScriptEvent::kReachability},
    {"screen-connect", ScriptEvent::kScreenConnect},
    {"screen-disconnect", ScriptEvent::kScreenDisconnect},
    {"expect-presents", ScriptEvent::kExpectPresents},
    {"rotate", ScriptEvent::kRotate},
    {"touch", ScriptEvent::kTouch},
    {"tap", ScriptEvent::kTouch},
    {"drag", ScriptEvent::kTouch},
    {"stale", ScriptEvent::kStaleTouch},
    {"gravity", ScriptEvent::kSensor},
    {"user-accel", ScriptEvent::kSensor},
    {"rotation-rate", ScriptEvent::kSensor},
    {"rotation-unbiased", ScriptEvent::kSensor},
    {"attitude", ScriptEvent::kSensor},
    {"tilt", ScriptEvent::kSensor},
    {"accel", ScriptEvent::kAccelerometer},
    {"location", ScriptEvent::kLocation},
    {"heading", ScriptEvent::kHeading},
    {"pad-connect", ScriptEvent::kPadConnect},
    {"pad-disconnect", ScriptEvent::kPadDisconnect},
    {"pad", ScriptEvent::kPad},
    {"pad-pause", ScriptEvent::kPadPause},
    {"kb-type", ScriptEvent::kKeyboardType},
    {"kb-done", ScriptEvent::kKeyboardDone},
    {"kb-cancel", ScriptEvent::kKeyboardCancel},
    {"kb-return", ScriptEvent::kKeyboardReturn},
    {"kb-system-hide", ScriptEvent::kKeyboardSystemHide},
    {"kb-frame", ScriptEvent::kKeyboardFrame},
    {"ad", ScriptEvent::kAd},
    {"ad-video", ScriptEvent::kAd},
    {"camera-frame", ScriptEvent::kCameraFrame},
    {"alert-button", ScriptEvent::kAlertButton},
    {"gc-auth", ScriptEvent::kGameCenterAuth},
    {"gc-delay", ScriptEvent::kGameCenterDelay},
    {"gc-view-done", ScriptEvent::kGameCenterViewDone},
    {"video-kit", ScriptEvent::kVideoKit},
    {"capture", ScriptEvent::kCapture},
};

// The most characters of a capture's name; with ".png" it stays a short file name.
constexpr size_t kMaxCaptureNameLength = 100;

// A capture's name becomes a file of the capture folder: only a plain name, never a path (no separator,
// no "." or ".." and no hidden file) nor characters a shell or another system would read otherwise.
bool IsPlainCaptureName(const std::string& name)
{
    // The empty test must come before name[0] is read. Refusing a first dot covers ".", ".." and
    // hidden files at once; a later dot, as in "a..b", is harmless because no separator gets
    // through the loop.
    if (name.empty() || name.size() > kMaxCaptureNameLength || name[0] == '.')
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-'))
            return false;
    return true;
}

// A whole number from min to 2147483647, the whole text.
bool ParseWhole(const std::string& text, long long min, int& value)
{
    // strtoll would skip leading spaces and take a plus sign, so the first character is checked by
    // hand: "+5" is refused. A lone "-" passes here but fails below, where end still points at it.
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '-'))
        return false;
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
    // The range is checked while the number is still a long long, so the cast to int cannot change
    // it. On failure value keeps what it had.
    if (errno != 0 || *end != '\0' || parsed < min || parsed > 2147483647ll)
        return false;
    value = int(parsed);
    return true;
}

// "ID WxH[@S]" with ID >= 1, W and H >= 1 and S > 0 (at most 16).
bool ParseScreenConnect(const std::string& rest, ScriptEvent& event, std::string& reason)
{
    std::istringstream words(rest);
    std::string id;
    std::string size;
    std::string extra;
    const char* usage = "screen-connect needs ID WxH[@S]: an id of 1 or more, a size of at least 1x1 points "
                        "and a scale above 0";
    // Two words must be there and a third must not, so the read into extra is expected to fail.
    if (!(words >> id >> size) || (words >> extra) || !ParseWhole(id, 1, event.screenID))
        return reason = usage, false;
    std::string scale;
    size_t at = size.find('@');
    if (at != std::string::npos)
    {
        // The scale is cut off first because ParseWhole takes only text that is a number
        // throughout. "2 1024x768@2" gives id 2, scale text "2" and size "1024x768", which splits
        // at the x into 1024 and 768.
        scale = size.substr(at + 1);
        size.erase(at);
    }
    size_t x = size.find('x');
    if (x == std::string::npos || !ParseWhole(size.substr(0, x), 1, event.screenWidth) ||
        !ParseWhole(size.substr(x + 1), 1, event.screenHeight))
        return reason = usage, false;
    if (at != std::string::npos)
    {
        errno = 0;
        char* end = nullptr;
        float value = std::strtof(scale.c_str(), &end);
        // An "@" with nothing after it needs the empty test, since strtof would leave end at the
        // terminator as if all had been read. Writing !(value > 0) rather than value <= 0 also
        // refuses "nan". Without an "@" the event keeps its default scale.
        if (scale.empty() || errno != 0 || *end != '\0' || !(value > 0.0f) || value > 16.0f)
            return reason = usage, false;
        event.screenScale = value;
    }
    return true;
}

// "@12" or "@0.5s"; false for anything else.
bool ParseTime(const std::string& word, int64_t& tick)
{
    if (word.size() < 2 || word[0] != '@')
        return false;
    std::string number = word.substr(1);
    bool seconds = number.back() == 's';
    if (seconds)
        number.pop_back();
    // Demanding a digit first keeps out what strtod and strtoll would otherwise take: signs, "inf"
    // and "nan". It also means that half a second is written "0.5s", not ".5s".
    if (number.empty() || !(number[0] >= '0' && number[0] <= '9'))
        return false;
    errno = 0;
    char* end = nullptr;
    if (seconds)
    {
        double value = std::strtod(number.c_str(), &end);
        // The limit is tested on the double, before rounding, so llround gets only values that
        // fit.
        if (errno != 0 || *end != '\0' || !(value >= 0.0) || value * 60.0 > double(kMaxTick))
            return false;
        // Seconds become turns at 60 per second, rounded to the nearest: "@0.5s" is tick 30, and
        // "@0.01s" is 0.6 and so tick 1.
        tick = int64_t(std::llround(value * 60.0));
        return true;
    }
    long long value = std::strtoll(number.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < 0 || value > kMaxTick)
        return false;
    tick = value;
    return true;
}

// Reads the URL as the first word, then optional source= and annotation= parts. A repeated source=
// replaces the earlier one.
bool ParseOpenURL(const std::string& rest, ScriptEvent& event, std::string& reason)
{
    std::istringstream words(rest);
    if (!(words >> event.url))
        return reason = "open-url needs a URL", false;
    std::string word;
    while (words >> word)
    {
        if (word.rfind("source=", 0) == 0)
            event.sourceApplication = word.substr(7);
        else if (word.rfind("annotation=", 0) == 0)
        {
            // The annotation runs to the end of the line and may hold spaces, so it has to be the
            // last part: in "annotation=a source=b" the whole "a source=b" is the annotation.
            std::string tail;
            std::getline(words, tail);
            event.annotation = TrimSpaces(word.substr(11) + tail);
            return true;
        }
        else
            return reason = "unknown open-url part \"" + word + "\"", false;
    }
    return true;
}

// The digit's value from 0 to 15 in either letter case, or -1, which the token loop takes as its
// signal to stop.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The notification, token, error and reachability commands' argument into the event.
bool ParseDeviceEvent(const std::string& command, const std::string& rest, ScriptEvent& event,
                      std::string& reason)
{
    switch (event.kind)
    {
    case ScriptEvent::kLocalNotification:
    case ScriptEvent::kRemoteNotification:
    {
        // The parse only checks the text, and its result is dropped: the payload keeps the JSON as
        // written. A remote notification must be an object, while a local one may be any value
        // that parses.
        PropertyListValue value;
        std::string error;
        if (!ParseJSONValue(rest, value, error))
            return reason = command + " needs its JSON text (" + error + ")", false;
        if (event.kind == ScriptEvent::kRemoteNotification && value.kind != PropertyListValue::kDictionary)
            return reason = "remote-notification needs a JSON object", false;
        event.payload = rest;
        return true;
    }
    case ScriptEvent::kDeviceToken:
    {
        std::string bytes;
        // Takes the digits in pairs and stops at the first bad pair or before a lone last digit.
        // Both show up below as too few bytes: "0aff" gives two bytes and passes, "0af" gives one,
        // and 1 * 2 is not 3.
        for (size_t i = 0; i + 1 < rest.size(); i += 2)
        {
            int high = HexDigit(rest[i]);
            int low = HexDigit(rest[i + 1]);
            if (high < 0 || low < 0)
                break;
            bytes.push_back(char(high * 16 + low));
        }
        if (rest.empty() || bytes.size() * 2 != rest.size())
            return reason = "device-token needs an even count of hexadecimal digits", false;
        // These are the raw bytes, not the digits. They may include zeros, so the payload must be
        // read by its size and not as a C string.
        event.payload = bytes;
        return true;
    }
    case ScriptEvent::kRegisterError:
        // The text is optional; without it the event goes out with its payload untouched.
        if (rest.empty())
            return true;
        // The size test stops a single quote character from counting as both the opening and the
        // closing one.
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
            return reason = "register-error takes a text in double quotes", false;
        // Unlike ParseQuotedText, this takes the inside as it stands: a backslash followed by n
        // stays two characters.
        event.payload = rest.substr(1, rest.size() - 2);
        return true;
    case ScriptEvent::kReachability:
        if (rest != "0" && rest != "1" && rest != "2")
            return reason = "reachability takes 0, 1 or 2", false;
        event.value = rest[0] - '0';
        return true;
    default:
        return false;
    }
}

// A finite number, the whole text.
bool ParseNumber(const std::string& text, double& value)
{
    // strtod on an empty text would leave end at the terminator and look like success, hence the
    // separate test.
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // strtod reads "inf" and "nan" as numbers, so isfinite is what refuses them. By now value has
    // been written, even when the result is false.
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

// The line's words split into plain words and "name=value" options.
struct DeviceLineWords
{
    std::vector<std::string> plain;
    std::vector<std::pair<std::string, std::string>> options;
};

// Splits at spaces only, so an option's value cannot hold one. Options keep their order and their
// duplicates; the callers go through them in turn, so a later duplicate overwrites an earlier one.
DeviceLineWords SplitDeviceLine(const std::string& rest)
{
    DeviceLineWords words;
    std::istringstream in(rest);
    std::string word;
    while (in >> word)
    {
        // Only the first "=" splits, so "view=a=b" is the option view with the value "a=b". A word
        // that begins with "=" has no name and stays a plain word.
        size_t equals = word.find('=');
        if (equals != std::string::npos && equals > 0)
            words.options.emplace_back(word.substr(0, equals), word.substr(equals + 1));
        else
            words.plain.push_back(word);
    }
    return words;
}

// The plain words from the first on as numbers; false unless there are exactly count of them.
bool ParseNumbers(const std::vector<std::string>& words, size_t first, size_t count, double* out)
{
    // The exact count makes the indexing below valid and also refuses surplus words. The caller's
    // array must have room for count numbers.
    if (words.size() != first + count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ParseNumber(words[first + i], out[i]))
            return false;
    return true;
}

// The index in the list is the phase number, and ParseTouchLine writes 0, 1 and 3 directly for
// began, moved and ended, so the order must stay.
int TouchPhaseFromName(const std::string& name)
{
    static const char* const kPhases[] = {"began", "moved", "stationary", "ended", "cancelled"};
    for (int i = 0; i < 5; ++i)
        if (name == kPhases[i])
            return i;
    return -1;
}

// touch, tap and drag: one or more touch events of the finger.
bool ParseTouchLine(const std::string& command, const DeviceLineWords& words, const ScriptEvent& base,
                    EventScript& script, std::string& reason)
{
    // The copy carries over the tick, line and kind that ParseLine has set; each push below stores
    // the state the copy has at that moment.
    ScriptEvent event = base;
    int ticks = 4;
    event.count = 1;
    // An option counts only if its command allows it and its value parses: taps belongs to touch,
    // ticks to drag, view to all three. Anything else, even a known name with a bad value, falls
    // through to the error.
    for (const auto& [name, value] : words.options)
    {
        if (name == "view" && !value.empty())
            event.target = value;
        else if (name == "taps" && command == "touch" && ParseWhole(value, 0, event.count))
            continue;
        else if (name == "ticks" && command == "drag" && ParseWhole(value, 1, ticks) && ticks <= 600)
            continue;
        else
            return reason = command + ": bad option \"" + name + "=" + value + "\"", false;
    }
    if (words.plain.empty() || !ParseWhole(words.plain[0], 0, event.value))
        return reason = command + " needs a touch ID of 0 or more", false;
    if (command == "touch")
    {
        // With no phase word the phase is -1, and the test below fails before the coordinates are
        // looked at. ParseNumbers then insists on exactly four plain words: ID, phase, X and Y.
        event.phase = words.plain.size() > 1 ? TouchPhaseFromName(words.plain[1]) : -1;
        if (event.phase < 0 || !ParseNumbers(words.plain, 2, 2, event.numbers))
            return reason = "touch needs ID PHASE X Y with a phase of began, moved, stationary, ended or "
                            "cancelled",
                   false;
        script.events.push_back(event);
        return true;
    }
    if (command == "tap")
    {
        if (!ParseNumbers(words.plain, 1, 2, event.numbers))
            return reason = "tap needs ID X Y", false;
        // Both halves of a tap have the same tick. They stay in the order began, ended only
        // because ParseEventScript sorts stably.
        event.phase = 0;
        script.events.push_back(event);
        event.phase = 3;
        script.events.push_back(event);
        return true;
    }
    double ends[4];
    if (!ParseNumbers(words.plain, 1, 4, ends))
        return reason = "drag needs ID X0 Y0 X1 Y1", false;
    // Makes ticks + 2 events on successive ticks. With the default of 4 and X going from 0 to 100,
    // began is at 0, the four moves are at 25, 50, 75 and 100, and ended is at 100 again, five
    // ticks after the start.
    for (int step = 0; step <= ticks + 1; ++step)
    {
        // The last step would give a t above 1 and overshoot the end point, so it is held at 1.
        // The division is never by zero, as ticks is at least 1.
        double t = step > ticks ? 1.0 : double(step) / double(ticks);
        event.tick = base.tick + step;
        event.phase = step == 0 ? 0 : step > ticks ? 3 : 1;
        event.numbers[0] = ends[0] + (ends[2] - ends[0]) * t;
        event.numbers[1] = ends[1] + (ends[3] - ends[1]) * t;
        script.events.push_back(event);
    }
    return true;
}

// "TEXT" with \" \\ and \n inside; false for anything else.
bool ParseQuotedText(const std::string& rest, std::string& text)
{
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
        return false;
    // Cleared before the loop, so after a failure text may hold the part read so far; the callers
    // copy it into the event only on success.
    text.clear();
    for (size_t i = 1; i + 1 < rest.size(); ++i)
    {
        char c = rest[i];
        // A bare quote inside would end the text early, so it has to be written with a backslash.
        if (c == '"')
            return false;
        if (c == '\\')
        {
            // The character after the backslash must come before the closing quote. In the four
            // characters "a\" the backslash is at index 2, and 2 + 2 reaches the size: the last
            // quote is escaped and nothing closes the text.
            if (i + 2 >= rest.size())
                return false;
            char next = rest[++i];
            if (next != '"' && next != '\\' && next != 'n')
                return false;
            c = next == 'n' ? '\n' : next;
        }
        text.push_back(c);
    }
    return true;
}

// The touch, sensor and game-controller lines.
bool ParseDeviceInputLine(const std::string& command, const std::string& rest, ScriptEvent& event,
                          EventScript& script, std::string& reason)
{
    // Works in two stages: the switch checks what is special to a kind and sets how many plain
    // numbers and which options it takes, then the shared code below reads them. This method adds
    // the events itself, because one line can make several.
    DeviceLineWords words = SplitDeviceLine(rest);
    if (event.kind == ScriptEvent::kTouch)
        return ParseTouchLine(command, words, event, script, reason);
    // Named numbers of the line and where they go (numbers[] index), per command.
    struct NamedNumber
    {
        // The plain numbers fill numbers[] from index 0, so the named ones of location and heading
        // start at 2, after their two plain numbers.
        const char* name;
        int index;
    };
    std::vector<NamedNumber> named;
    size_t plainCount = 0;
    std::string usage;
    bool padNumber = false;
    switch (event.kind)
    {
    case ScriptEvent::kStaleTouch:
        if (words.plain.size() != 1 || !words.options.empty() || !ParseWhole(words.plain[0], 0, event.value))
            return reason = "stale needs a touch ID", false;
        script.events.push_back(event);
        return true;
    case ScriptEvent::kSensor:
        // The sensor commands share one kind, so the command word is kept as the target to tell
        // them apart later.
        event.target = command;
        plainCount = command == "attitude" ? 4 : command == "tilt" ? 1 : 3;
        usage = command + (command == "attitude" ? " needs X Y Z W"
                           : command == "tilt"   ? " needs DEGREES"
                                                 : " needs X Y Z");
        break;
    case ScriptEvent::kAccelerometer:
        plainCount = 3;
        usage = "accel needs X Y Z [count=N] with N from 1 to 1000";
        break;
    case ScriptEvent::kLocation:
        plainCount = 2;
        named = {{"alt", 2}, {"hacc", 3}, {"vacc", 4}};
        usage = "location needs LATITUDE LONGITUDE [alt=M] [hacc=M] [vacc=M]";
        break;
    case ScriptEvent::kHeading:
        plainCount = 2;
        named = {{"x", 2}, {"y", 3}, {"z", 4}};
        usage = "heading needs MAGNETIC TRUE [x=X] [y=Y] [z=Z]";
        break;
    case ScriptEvent::kPadConnect:
        padNumber = true;
        // The pad cases check the count of plain words themselves, because the shared pad code
        // below reads words.plain[0] without looking.
        if (words.plain.size() != 2 || !words.options.empty() ||
            (words.plain[1] != "extended" && words.plain[1] != "gamepad"))
            return reason = "pad-connect needs N extended|gamepad with N from 1 to 16", false;
        event.target = words.plain[1];
        break;
    case ScriptEvent::kPadDisconnect:
    case ScriptEvent::kPadPause:
        padNumber = true;
        if (words.plain.size() != 1 || !words.options.empty())
            return reason = command + " needs a pad number from 1 to 16", false;
        break;
    case ScriptEvent::kPad:
        padNumber = true;
        if (words.plain.size() != 1)
            return reason = "pad needs N and name=value pairs", false;
        // PadValueKindOf decides by name what is allowed: an axis takes -1 to 1, a button exactly
        // 0 or 1, and a name that is neither is refused. A line with no pairs passes and gives an
        // event with no pad values.
        for (const auto& [name, text] : words.options)
        {
            double value = 0.0;
            PadValueKind kind = PadValueKindOf(name);
            bool axis = kind == PadValueKind::kAxis;
            bool button = kind == PadValueKind::kButton;
            if (!ParseNumber(text, value) || (axis && (value < -1.0 || value > 1.0)) ||
                (button && value != 0.0 && value != 1.0) || (!axis && !button))
                return reason = "pad: bad value \"" + name + "=" + text + "\"", false;
            event.padValues.emplace_back(name, float(value));
        }
        break;
    default:
        return reason = "unknown command", false;
    }
    if (padNumber)
    {
        // Shared by the pad commands, which end here and never reach the plain numbers below.
        if (!ParseWhole(words.plain[0], 1, event.value) || event.value > 16)
            return reason = command + " needs a pad number from 1 to 16", false;
        script.events.push_back(event);
        return true;
    }
    // Exactly plainCount words are needed, so "tilt 10 20" fails with the usage text.
    if (!ParseNumbers(words.plain, 0, plainCount, event.numbers))
        return reason = usage, false;
    for (const auto& [name, text] : words.options)
    {
        // An option must match a name in the list and hold a number. For the sensor kinds the list
        // is empty, so they refuse all options. "heading 90 92 z=3" puts 90, 92 and 3 at indexes
        // 0, 1 and 4, and leaves 2 and 3 at their defaults.
        bool known = false;
        for (const NamedNumber& number : named)
            if (name == number.name)
                known = ParseNumber(text, event.numbers[number.index]);
        // The count is a whole number with its own field, so it is read apart from the named
        // numbers, and for accel alone.
        if (event.kind == ScriptEvent::kAccelerometer && name == "count")
            known = ParseWhole(text, 1, event.count) && event.count <= 1000;
        if (!known)
            return reason = usage, false;
    }
    script.events.push_back(event);
    return true;
}

// The text-input commands and "ad" with their arguments.
bool ParseKeyboardOrAdEvent(const std::string& command, const std::string& rest, ScriptEvent& event,
                            std::string& reason)
{
    struct AdName
    {
        const char* name;
        ScriptEvent::AdEvent event;
    };
    static const AdName kAdEvents[] = {
        {"banner-loaded", ScriptEvent::kBannerLoaded},
        {"banner-action", ScriptEvent::kBannerAction},
        {"banner-finish", ScriptEvent::kBannerFinish},
        {"banner-fail", ScriptEvent::kBannerFail},
        {"interstitial-loaded", ScriptEvent::kInterstitialLoaded},
        {"interstitial-close", ScriptEvent::kInterstitialClose},
    };
    switch (event.kind)
    {
    case ScriptEvent::kKeyboardType:
    {
        std::string text;
        if (!ParseQuotedText(rest, text))
            return reason = "kb-type takes a text in double quotes", false;
        event.payload = text;
        return true;
    }
    case ScriptEvent::kKeyboardFrame:
    {
        // Without arguments the event keeps its default keyboardFrame; that is accepted, not an
        // error.
        if (rest.empty())
            return true;
        std::istringstream words(rest);
        std::vector<double> frame;
        std::string word;
        double value = 0.0;
        // Ends either because the words have run out or because a word is no number.
        while (words >> word && ParseNumber(word, value))
            frame.push_back(value);
        // The state of the stream tells the two endings apart: it has failed if the words ran out,
        // and is still good if a word was read but did not parse. So "0 0 320 216 x" is refused
        // although four numbers were collected.
        if (frame.size() != 4 || words || frame[2] < 0.0 || frame[3] < 0.0)
            return reason = "kb-frame takes no arguments or X Y W H (a width and height of 0 or more)", false;
        event.keyboardFrame = frame;
        return true;
    }
    case ScriptEvent::kAd:
    {
        // ad and ad-video share a kind, and both put an AdEvent in event.value, so whoever handles
        // the event needs only that value and not the command word.
        if (command == "ad-video")
        {
            static const AdName kVideoResults[] = {{"finish", ScriptEvent::kVideoFinish},
                                                   {"skip", ScriptEvent::kVideoSkip},
                                                   {"fail", ScriptEvent::kVideoFail}};
            for (const AdName& candidate : kVideoResults)
                if (rest == candidate.name)
                    return event.value = candidate.event, true;
            return reason = "ad-video takes finish, skip or fail", false;
        }
        std::istringstream words(rest);
        std::string name;
        words >> name;
        std::string tail;
        std::getline(words, tail);
        tail = TrimSpaces(tail);
        for (const AdName& candidate : kAdEvents)
            if (name == candidate.name)
            {
                event.value = candidate.event;
                // Only banner-fail has a message; for the others, text after the name is an error
                // and not ignored.
                if (candidate.event != ScriptEvent::kBannerFail)
                    return tail.empty() ? true : (reason = "ad " + name + " takes no arguments", false);
                std::string message;
                if (!ParseQuotedText(tail, message))
                    return reason = "ad banner-fail takes a message in double quotes", false;
                event.payload = message;
                return true;
            }
        return reason = "ad takes banner-loaded, banner-action, banner-finish, banner-fail \"MESSAGE\", "
                        "interstitial-loaded or interstitial-close",
               false;
    }
    default:
        // The remaining text-input commands are complete in their kind alone.
        if (!rest.empty())
            return reason = command + " takes no arguments", false;
        return true;
    }
}

// Parses one trimmed line that is not blank. On false the reason is set without a place, which
// ParseEventScript adds.
bool ParseLine(const std::string& line, EventScript& script, std::string& reason, int number)
{
    std::istringstream words(line);
    std::string when;
    std::string command;
    words >> when >> command;
    std::string rest;
    std::getline(words, rest);
    rest = TrimSpaces(rest);
    // Has to come before ParseTime, which would refuse "@launch" for having no digit after the
    // "@".
    if (when == "@launch")
    {
        // The first letter picks the field further down, which works because just these two
        // commands get past this test. The JSON is stored without being parsed here, and a second
        // @launch of the same command replaces the first.
        if (command != "local-notification" && command != "remote-notification")
            return reason = "@launch takes local-notification or remote-notification", false;
        if (rest.empty())
            return reason = "@launch " + command + " needs its JSON text", false;
        (command[0] == 'l' ? script.launchLocalNotification : script.launchRemoteNotification) = rest;
        return true;
    }
    ScriptEvent event;
    event.line = number;
    if (!ParseTime(when, event.tick))
        return reason = "\"@TICK\" or \"@SECONDSs\" expected, not \"" + when + "\"", false;
    const CommandName* found = nullptr;
    for (const CommandName& candidate : kCommands)
        if (command == candidate.name)
            found = &candidate;
    if (found == nullptr)
        return reason = command.empty() ? "a command is missing" : "unknown command \"" + command + "\"",
               false;
    event.kind = found->kind;
    // Some branches below test a range of kinds, so the order of ScriptEvent::Kind matters: a kind
    // inserted between kTouch and kPadPause, for example, goes to ParseDeviceInputLine unless an
    // earlier branch takes it.
    if (event.kind == ScriptEvent::kOpenURL)
    {
        if (!ParseOpenURL(rest, event, reason))
            return false;
    }
    else if (event.kind >= ScriptEvent::kLocalNotification && event.kind <= ScriptEvent::kReachability)
    {
        if (!ParseDeviceEvent(command, rest, event, reason))
            return false;
    }
    else if (event.kind == ScriptEvent::kScreenConnect)
    {
        if (!ParseScreenConnect(rest, event, reason))
            return false;
    }
    else if (event.kind == ScriptEvent::kScreenDisconnect || event.kind == ScriptEvent::kExpectPresents ||
             event.kind == ScriptEvent::kAlertButton)
    {
        bool disconnect = event.kind == ScriptEvent::kScreenDisconnect;
        // The reference chooses the field to fill, so one parse serves all three commands: the
        // screen id for screen-disconnect, the plain value for the other two.
        int& value = disconnect ? event.screenID : event.value;
        std::istringstream words(rest);
        std::string number;
        std::string extra;
        if (!(words >> number) || (words >> extra) || !ParseWhole(number, 0, value))
            return reason = disconnect ? "screen-disconnect needs a screen id"
                            : event.kind == ScriptEvent::kAlertButton
                                ? "alert-button needs a button index of 0 or more"
                                : "expect-presents needs a count of 0 or more",
                   false;
    }
    else if (event.kind == ScriptEvent::kGameCenterAuth)
    {
        if (rest != "ok" && rest != "fail")
            return reason = "gc-auth takes ok or fail", false;
        event.value = rest == "ok" ? 1 : 0;
    }
    else if (event.kind == ScriptEvent::kGameCenterDelay)
    {
        char* end = nullptr;
        double seconds = rest.empty() ? -1.0 : std::strtod(rest.c_str(), &end);
        // The range is written as a negated "inside" test so that "nan", which compares false with
        // everything, is refused too.
        if (rest.empty() || end == nullptr || *end != '\0' || !(seconds >= 0.0 && seconds <= 3600.0))
            return reason = "gc-delay needs seconds from 0 to 3600", false;
        event.numbers[0] = seconds;
    }
    else if (event.kind == ScriptEvent::kVideoKit)
    {
        if (rest != "available" && rest != "unavailable")
            return reason = "video-kit takes available or unavailable", false;
        event.value = rest == "available" ? 1 : 0;
    }
    else if (event.kind == ScriptEvent::kGameCenterViewDone)
    {
        if (!rest.empty())
            return reason = "gc-view-done takes no argument", false;
    }
    else if (event.kind == ScriptEvent::kRotate)
    {
        // Exactly one character, so "01" and "+1" are refused and the digit can be turned into a
        // number by subtracting '0'.
        if (rest.size() != 1 || rest[0] < '1' || rest[0] > '4')
            return reason = "rotate takes an orientation from 1 to 4", false;
        event.value = rest[0] - '0';
    }
    else if (event.kind == ScriptEvent::kCapture)
    {
        if (!IsPlainCaptureName(rest))
            return reason = "capture needs a plain file name (1 to 100 letters, digits, '.', '_' or '-', not "
                            "beginning with '.'), not \"" + rest + "\"",
                   false;
        event.target = rest;
    }
    else if (event.kind == ScriptEvent::kCameraFrame)
    {
        if (rest.empty())
            return reason = "camera-frame needs a PNG file", false;
        // The whole rest of the line is the file name, so it may contain spaces. Whether the file
        // exists is not checked here.
        event.url = rest;
    }
    else if (event.kind >= ScriptEvent::kTouch && event.kind <= ScriptEvent::kPadPause)
        return ParseDeviceInputLine(command, rest, event, script, reason);
    else if (event.kind >= ScriptEvent::kKeyboardType && event.kind <= ScriptEvent::kAd)
    {
        if (!ParseKeyboardOrAdEvent(command, rest, event, reason))
            return false;
    }
    else if (!rest.empty())
        return reason = command + " takes no arguments", false;
    // Reached only by kinds that make one event per line; the device input branch has returned by
    // now, having added its own.
    script.events.push_back(event);
    return true;
}
} // namespace

bool ParseEventScript(const std::string& text, const std::string& sourceName, EventScript& script,
                      std::string& error)
{
    // Starts from an empty script, so nothing from an earlier parse remains. After a failure it
    // holds the events of the lines before the bad one, not yet sorted.
    script = EventScript();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the file.
        ++number;
        line = TrimSpaces(line);
        // A "#" starts a comment only at the beginning of a line; further on it belongs to the
        // argument, as in a URL with a fragment.
        if (line.empty() || line[0] == '#')
            continue;
        std::string reason;
        if (!ParseLine(line, script, reason, number))
        {
            error = "script " + sourceName + ":" + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    // Lines may be written in any order of time. The sort must be stable: events of the same tick
    // keep the order of their lines, and a tap keeps began before ended.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.tick < b.tick; });
    return true;
}

// Reads the whole file into memory before parsing, so a read error or an oversized script leaves
// the caller's script untouched.
bool LoadEventScript(const std::string& file, EventScript& script, std::string& error)
{
    // A folder would read as an empty script, a device such as /dev/zero without end: only a regular file
    // or a FIFO (a script piped in) is read, and no more than kMaxEventScriptBytes of it.
    struct stat status;
    // Asked before opening, so that a folder or device is never opened. stat follows symbolic
    // links, so a link to a regular file is accepted.
    if (::stat(file.c_str(), &status) != 0)
    {
        error = "--script " + file + ": the file cannot be read";
        return false;
    }
    if (!S_ISREG(status.st_mode) && !S_ISFIFO(status.st_mode))
    {
        error = "--script " + file + ": not a regular file or a FIFO";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        error = "--script " + file + ": the file cannot be read";
        return false;
    }
    std::string contents;
    char buffer[65536];
    // The last block is usually short, which makes read fail although it delivered bytes; the
    // gcount test keeps them. 70000 bytes arrive as 65536 and then 4464, and the next read
    // delivers 0 and ends the loop.
    while (in.read(buffer, sizeof(buffer)) || in.gcount() > 0)
    {
        contents.append(buffer, static_cast<size_t>(in.gcount()));
        // Counted while reading, because a FIFO has no size to ask for beforehand. A script of
        // exactly the limit passes, and the text in memory exceeds it by at most one buffer.
        if (contents.size() > kMaxEventScriptBytes)
        {
            error = "--script " + file + ": the script is larger than " +
                    std::to_string(kMaxEventScriptBytes >> 20) + " MiB";
            return false;
        }
    }
    // Reaching the end also sets the stream's fail state, so only bad() shows a real read error.
    // Without this test a script cut short would be parsed as if complete.
    if (in.bad())
    {
        error = "--script " + file + ": the file cannot be read";
        return false;
    }
    return ParseEventScript(contents, file, script, error);
}
