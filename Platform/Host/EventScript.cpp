#include "Platform/Host/EventScript.h"
#include "Platform/Host/HostText.h"
#include "Platform/Host/PropertyList.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
// About 1.6 days of turns at 60 per second; later times are refused.
constexpr int64_t kMaxTick = 1ll << 23;

struct CommandName
{
    const char* name;
    ScriptEvent::Kind kind;
};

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
    {"kb-type", ScriptEvent::kKeyboardType},
    {"kb-done", ScriptEvent::kKeyboardDone},
    {"kb-cancel", ScriptEvent::kKeyboardCancel},
    {"kb-return", ScriptEvent::kKeyboardReturn},
    {"kb-system-hide", ScriptEvent::kKeyboardSystemHide},
    {"kb-frame", ScriptEvent::kKeyboardFrame},
    {"ad", ScriptEvent::kAd},
};

// A whole number from min to 2147483647, the whole text.
bool ParseWhole(const std::string& text, long long min, int& value)
{
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '-'))
        return false;
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text.c_str(), &end, 10);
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
    if (!(words >> id >> size) || (words >> extra) || !ParseWhole(id, 1, event.screenID))
        return reason = usage, false;
    std::string scale;
    size_t at = size.find('@');
    if (at != std::string::npos)
    {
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
    if (number.empty() || !(number[0] >= '0' && number[0] <= '9'))
        return false;
    errno = 0;
    char* end = nullptr;
    if (seconds)
    {
        double value = std::strtod(number.c_str(), &end);
        if (errno != 0 || *end != '\0' || !(value >= 0.0) || value * 60.0 > double(kMaxTick))
            return false;
        tick = int64_t(std::llround(value * 60.0));
        return true;
    }
    long long value = std::strtoll(number.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < 0 || value > kMaxTick)
        return false;
    tick = value;
    return true;
}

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
        event.payload = bytes;
        return true;
    }
    case ScriptEvent::kRegisterError:
        if (rest.empty())
            return true;
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
            return reason = "register-error takes a text in double quotes", false;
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

// "TEXT" with \" \\ and \n inside; false for anything else.
bool ParseQuotedText(const std::string& rest, std::string& text)
{
    if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"')
        return false;
    text.clear();
    for (size_t i = 1; i + 1 < rest.size(); ++i)
    {
        char c = rest[i];
        if (c == '"')
            return false;
        if (c == '\\')
        {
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
        if (rest.empty())
            return true;
        std::istringstream words(rest);
        std::vector<double> frame;
        std::string word;
        while (words >> word)
        {
            errno = 0;
            char* end = nullptr;
            double value = std::strtod(word.c_str(), &end);
            if (errno != 0 || *end != '\0' || !std::isfinite(value))
                break;
            frame.push_back(value);
        }
        if (frame.size() != 4 || words || frame[2] < 0.0 || frame[3] < 0.0)
            return reason = "kb-frame takes no arguments or X Y W H (a width and height of 0 or more)", false;
        event.keyboardFrame = frame;
        return true;
    }
    case ScriptEvent::kAd:
    {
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
        if (!rest.empty())
            return reason = command + " takes no arguments", false;
        return true;
    }
}

bool ParseLine(const std::string& line, EventScript& script, std::string& reason, int number)
{
    std::istringstream words(line);
    std::string when;
    std::string command;
    words >> when >> command;
    std::string rest;
    std::getline(words, rest);
    rest = TrimSpaces(rest);
    if (when == "@launch")
    {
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
    else if (event.kind == ScriptEvent::kScreenDisconnect || event.kind == ScriptEvent::kExpectPresents)
    {
        bool disconnect = event.kind == ScriptEvent::kScreenDisconnect;
        int& value = disconnect ? event.screenID : event.value;
        std::istringstream words(rest);
        std::string number;
        std::string extra;
        if (!(words >> number) || (words >> extra) || !ParseWhole(number, 0, value))
            return reason = disconnect ? "screen-disconnect needs a screen id"
                                       : "expect-presents needs a count of 0 or more",
                   false;
    }
    else if (event.kind == ScriptEvent::kRotate)
    {
        if (rest.size() != 1 || rest[0] < '1' || rest[0] > '4')
            return reason = "rotate takes an orientation from 1 to 4", false;
        event.value = rest[0] - '0';
    }
    else if (event.kind >= ScriptEvent::kKeyboardType && event.kind <= ScriptEvent::kAd)
    {
        if (!ParseKeyboardOrAdEvent(command, rest, event, reason))
            return false;
    }
    else if (!rest.empty())
        return reason = command + " takes no arguments", false;
    script.events.push_back(event);
    return true;
}
} // namespace

bool ParseEventScript(const std::string& text, const std::string& sourceName, EventScript& script,
                      std::string& error)
{
    script = EventScript();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        line = TrimSpaces(line);
        if (line.empty() || line[0] == '#')
            continue;
        std::string reason;
        if (!ParseLine(line, script, reason, number))
        {
            error = "script " + sourceName + ":" + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.tick < b.tick; });
    return true;
}

bool LoadEventScript(const std::string& file, EventScript& script, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        error = "--script " + file + ": the file cannot be read";
        return false;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    return ParseEventScript(contents.str(), file, script, error);
}
