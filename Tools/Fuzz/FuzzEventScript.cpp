// The host's event script (--script): the input is the script text. A parse either fails with a
// "script NAME:LINE: reason" message or gives events in tick order whose numbers are finite and whose
// values stay inside the ranges the format states; a capture's name is a plain file name.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/Host/EventScript.h"
#include "Platform/Host/PropertyList.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
[[noreturn]] void Fail(const char* what, const ScriptEvent* event)
{
    std::fprintf(stderr, "fuzz: event script %s (line %d)\n", what, event != nullptr ? event->line : 0);
    std::abort();
}

void CheckEvent(const ScriptEvent& event)
{
    // The latest time a script can name, plus the longest drag.
    if (event.tick < 0 || event.tick > (int64_t(1) << 23) + 602)
        Fail("event tick out of range", &event);
    for (double number : event.numbers)
        if (!std::isfinite(number))
            Fail("event number not finite", &event);
    if (event.keyboardFrame.has_value())
        for (double number : *event.keyboardFrame)
            if (!std::isfinite(number))
                Fail("keyboard frame not finite", &event);
    if (!std::isfinite(event.screenScale) || event.screenScale <= 0.0f || event.screenScale > 16.0f)
        Fail("screen scale out of range", &event);
    for (const auto& [name, value] : event.padValues)
        if (!std::isfinite(value))
            Fail("pad value not finite", &event);
    if (event.kind == ScriptEvent::kScreenConnect &&
        (event.screenID < 1 || event.screenWidth < 1 || event.screenHeight < 1))
        Fail("screen-connect out of range", &event);
    // A capture's name becomes a file of the capture folder: never a path nor a hidden file.
    if (event.kind == ScriptEvent::kCapture &&
        (event.target.empty() || event.target.size() > 100 || event.target[0] == '.' ||
         event.target.find_first_of("/\\") != std::string::npos))
        Fail("capture name is no plain file name", &event);
    if (event.kind == ScriptEvent::kRemoteNotification)
    {
        // What the parser took as a JSON object must stay one for the shell that hands it on.
        PropertyListValue value;
        std::string error;
        if (!event.payload.has_value() || !ParseJSONValue(*event.payload, value, error) ||
            value.kind != PropertyListValue::kDictionary)
            Fail("remote-notification payload is no JSON object", &event);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    EventScript script;
    std::string error;
    if (!ParseEventScript(text, "fuzz", script, error))
    {
        if (error.rfind("script fuzz:", 0) != 0)
            Fail("error without its script name", nullptr);
        return 0;
    }
    int64_t last = 0;
    for (const ScriptEvent& event : script.events)
    {
        if (event.tick < last)
            Fail("events out of tick order", &event);
        last = event.tick;
        CheckEvent(event);
    }
    return 0;
}
