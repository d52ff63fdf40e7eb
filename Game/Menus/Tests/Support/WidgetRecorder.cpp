/*
 * Provides callbacks that write their name and argument to one shared log, so that tests can
 * compare a whole sequence of calls as a single text. Each factory makes a new recorder holding
 * the name and binds it to the handler for its argument type. When a widget invokes the callback,
 * the handler appends an entry, and Take joins and clears them.
 */
#include "Game/Menus/Tests/Support/WidgetRecorder.h"

#include <cstdio>

#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace menustest
{
// Static, so it outlives a test: entries not taken are still there for the next test in the same
// process.
std::vector<std::string> WidgetRecorder::calls;

namespace
{
std::string NameOf(WidgetRecorder* self)
{
    vantor::Ref<vantor::ManagedString> name(vantor::Ref<WidgetRecorder>(self)->name.Get());
    std::string out(vantor::StringUtf8Length(name.Get()) + 1, '\0');
    vantor::StringToUtf8(name.Get(), out.data(), out.size());
    out.pop_back();
    return out;
}
void Recorder_OnAction(WidgetRecorder* self, const vantor::Method*)
{
    WidgetRecorder::calls.push_back(NameOf(self));
}
void Recorder_OnBool(WidgetRecorder* self, bool value, const vantor::Method*)
{
    WidgetRecorder::calls.push_back(NameOf(self) + (value ? " true" : " false"));
}
void Recorder_OnInt(WidgetRecorder* self, int32_t value, const vantor::Method*)
{
    WidgetRecorder::calls.push_back(NameOf(self) + " " + std::to_string(value));
}
// Nine significant digits tell any two floats apart, so expected texts must match them: 0.5 shows
// as 0.5, but 0.1f as 0.100000001.
void Recorder_OnFloat(WidgetRecorder* self, float value, const vantor::Method*)
{
    char text[32];
    std::snprintf(text, sizeof text, " %.9g", static_cast<double>(value));
    WidgetRecorder::calls.push_back(NameOf(self) + text);
}

// Two callbacks made with the same name have separate recorders, but their entries look alike in
// the log.
WidgetRecorder* NewRecorder(const char* name)
{
    WidgetRecorder* recorder = vantor::New<WidgetRecorder>();
    recorder->name = vantor::StringNew(name);
    return recorder;
}
} // namespace

VANTOR_CLASS_BEGIN(WidgetRecorder, "MenuWidgetTests", "WidgetRecorder", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(name, vantor::kFieldPublic)
VANTOR_METHOD("OnAction", &Recorder_OnAction)
VANTOR_METHOD("OnBool", &Recorder_OnBool)
VANTOR_METHOD("OnInt", &Recorder_OnInt)
VANTOR_METHOD("OnFloat", &Recorder_OnFloat)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kWidgetRecorderClasses[] = {&WidgetRecorder::VantorDescribe};
// The variable exists for its initialiser, which hands the class over during static
// initialisation, before any test runs.
const bool s_WidgetRecorderImageHandedOver = kavraengine::AddScriptImage(
    {"KavraMenuWidgetTests.dll", kWidgetRecorderClasses, std::size(kWidgetRecorderClasses)});
} // namespace

vantor::Action* WidgetRecorder::Action(const char* name)
{
    return vantor::DelegateNew<vantor::Action>(NewRecorder(name), vantor::MethodOf<&Recorder_OnAction>());
}

vantor::VoidCallback<bool>* WidgetRecorder::Bool(const char* name)
{
    return vantor::VoidCallback<bool>::New(NewRecorder(name), vantor::MethodOf<&Recorder_OnBool>());
}

vantor::VoidCallback<int32_t>* WidgetRecorder::Int(const char* name)
{
    return vantor::VoidCallback<int32_t>::New(NewRecorder(name), vantor::MethodOf<&Recorder_OnInt>());
}

vantor::VoidCallback<float>* WidgetRecorder::Float(const char* name)
{
    return vantor::VoidCallback<float>::New(NewRecorder(name), vantor::MethodOf<&Recorder_OnFloat>());
}

std::string WidgetRecorder::Take()
{
    std::string out;
    // Entries "a 1" and "b true" give "a 1; b true"; an empty log gives "".
    for (const std::string& call : calls)
        out += (out.empty() ? "" : "; ") + call;
    calls.clear();
    return out;
}
} // namespace menustest
