/*
 * Builds the managed side of the engine API tests: native functions with the runtime's
 * static-method shape are bound to names in class descriptions, and RegisterEngineTestImage hands
 * those descriptions to the runtime as "EngineTest.dll". Most of the methods are listeners that
 * turn their arguments into a line of text and append it to the list behind Heard(), while Record
 * keeps integers in a second list. Both lists live for the whole process and nothing here empties
 * them, so a test has to account for earlier entries. StartRuntimeOnce registers the image before
 * it writes the metadata and starts the runtime.
 */
#include "Managed/KavraEngine/Tests/EngineTestImage.h"

#include <mutex>

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Managed/KavraEngine/Tests/PersistentEventTestImage.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorStackTrace.h"

namespace enginetest
{
std::vector<int>& RecordedOrder()
{
    static std::vector<int> s_Order;
    return s_Order;
}

namespace
{
void Record(void*, vantor::Object* value, const vantor::Method*)
{
    // The value must be a boxed Int32, since it is unboxed as int32_t and appended in call order.
    RecordedOrder().push_back(vantor::UnboxAs<int32_t>(value));
}
void Fail(void*, vantor::Object*, const vantor::Method*)
{
    vantor::RaiseByName("System", "InvalidOperationException", "on the pool");
}

std::string LoggedText(vantor::ManagedString* text)
{
    // Null gets its own text so that a listener's line tells a null string from an empty one.
    if (text == nullptr)
        return "(null)";
    // The result is an owning std::string, so nothing refers to this stack buffer after the
    // return.
    char buffer[256];
    return vantor::StringToUtf8(text, buffer, sizeof(buffer));
}
void DisplaysUpdated(void*, const vantor::Method*)
{
    Heard().push_back("displays updated");
}
void OnLog(void*, vantor::ManagedString* condition, vantor::ManagedString* stackTrace,
           kavraengine::LogType type, const vantor::Method*)
{
    // A condition "a" with a null stack trace and type 3 is kept as "a|(null)|3".
    Heard().push_back(LoggedText(condition) + "|" + LoggedText(stackTrace) + "|" + std::to_string(int(type)));
}
void SamplesRead(void*, vantor::ArrayOf<float>* samples, const vantor::Method*)
{
    Heard().push_back(samples == nullptr ? std::string("samples (null)")
                                         : "samples " + std::to_string(samples->Length()));
}
void PositionSet(void*, int32_t position, const vantor::Method*)
{
    Heard().push_back("position " + std::to_string(position));
}
// The font texture notifications: the static event's listener and a font's own callback.
void FontRebuilt(void*, vantor::Object* font, const vantor::Method*)
{
    Heard().push_back(font != nullptr ? "font rebuilt" : "font rebuilt (null)");
}
void FontCallback(void*, const vantor::Method*)
{
    Heard().push_back("font callback");
}
void Answered(void*, bool value, const vantor::Method*)
{
    Heard().push_back(value ? "answered true" : "answered false");
}
// Each element's ToString, after the length.
void Delivered(void*, vantor::ManagedArray* items, const vantor::Method*)
{
    // A null array and an empty one stay apart: the first gives "delivered (null)", the second
    // "delivered 0".
    if (items == nullptr)
    {
        Heard().push_back("delivered (null)");
        return;
    }
    std::string line = "delivered " + std::to_string(items->Length());
    // An array holding an object whose ToString gives "x" and then a null becomes "delivered 2 | x
    // | (null)".
    for (uint32_t i = 0; i < items->Length(); ++i)
    {
        vantor::Object* item = vantor::ArrayGetReference(items, int32_t(i));
        line += item == nullptr ? std::string(" | (null)") : " | " + LoggedText(vantor::ObjectToString(item));
    }
    Heard().push_back(line);
}
void CanvasesWillRender(void*, const vantor::Method*)
{
    Heard().push_back("canvases will render");
}
// Takes the base Object because only the name is read, so it serves whatever engine object the
// event passes.
void DrivenReapplied(void*, kavraengine::Object* driven, const vantor::Method*)
{
    Heard().push_back(driven == nullptr ? std::string("reapplied (null)")
                                        : "reapplied " + LoggedText(vantor::Ref<kavraengine::Object>(driven)->get_name()));
}
void RaceSettings_ctor(RaceSettings* self, const vantor::Method*)
{
    self->Construct();
    self->laps = 3;
}
} // namespace

std::vector<std::string>& Heard()
{
    static std::vector<std::string> s_Heard;
    return s_Heard;
}

VANTOR_CLASS_BEGIN(Recorder, "EngineTest", "Recorder", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("Record", &Record)
VANTOR_STATIC_METHOD("Fail", &Fail)
VANTOR_CLASS_END()

const char* ThrowerSourceFile()
{
    // Has to stay in the same source file as Thrower_Fail and Thrower_Trace, because __FILE__
    // names the file in which it is expanded.
    return __FILE__;
}

namespace
{
void Thrower_Fail(void*, int32_t depth, const vantor::Method* method)
{
    // The frame is marked before the raise, so that Fail is already on the managed stack when the
    // exception is made.
    VANTOR_FRAME(method);
    vantor::RaiseArgumentException("failed at %d", depth);
}
vantor::Ref<vantor::ManagedString> Thrower_Trace(void*, const vantor::Method* method)
{
    VANTOR_FRAME(method);
    // Found by name with zero parameters and invoked with neither instance nor arguments, so the
    // call enters managed code through the runtime rather than as a direct C++ call. Trace's own
    // frame is marked first and is therefore on the stack being described.
    const vantor::Method* extract = vantor::FindMethod(
        vantor::ClassFromName("KavraEngine.dll", "KavraEngine", "StackTraceUtility"), "ExtractStackTrace", 0);
    return static_cast<vantor::ManagedString*>(vantor::RuntimeInvokeAndLog(extract, nullptr, nullptr));
}
} // namespace

VANTOR_CLASS_BEGIN(Thrower, "EngineTest", "Thrower", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("Fail", &Thrower_Fail)
VANTOR_STATIC_METHOD("Trace", &Thrower_Trace)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Listener, "EngineTest", "Listener", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("DisplaysUpdated", &DisplaysUpdated)
VANTOR_STATIC_METHOD("OnLog", &OnLog)
VANTOR_STATIC_METHOD("SamplesRead", &SamplesRead)
VANTOR_STATIC_METHOD("PositionSet", &PositionSet)
VANTOR_STATIC_METHOD("Answered", &Answered)
VANTOR_STATIC_METHOD("Delivered", &Delivered)
VANTOR_STATIC_METHOD("CanvasesWillRender", &CanvasesWillRender)
VANTOR_STATIC_METHOD("DrivenReapplied", &DrivenReapplied)
VANTOR_STATIC_METHOD("FontRebuilt", &FontRebuilt)
VANTOR_STATIC_METHOD("FontCallback", &FontCallback)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TexturePair, "EngineTest", "TexturePair", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(first, vantor::kFieldPublic)
VANTOR_FIELD(second, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaceSettings, "Game", "RaceSettings", kavraengine::ScriptableObject, vantor::kTypePublic)
VANTOR_FIELD(laps, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &RaceSettings_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MathFields, "EngineTest", "MathFields", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(v2, vantor::kFieldPublic)
VANTOR_FIELD(v3, vantor::kFieldPublic)
VANTOR_FIELD(v4, vantor::kFieldPublic)
VANTOR_FIELD(rect, vantor::kFieldPublic)
VANTOR_FIELD(bounds, vantor::kFieldPublic)
VANTOR_FIELD(color, vantor::kFieldPublic)
VANTOR_FIELD(c32, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RotationFields, "EngineTest", "RotationFields", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(rotation, vantor::kFieldPublic)
VANTOR_FIELD(matrix, vantor::kFieldPublic)
VANTOR_CLASS_END()

void RegisterEngineTestImage()
{
    // A class described above becomes part of the image only through its entry here, so a new test
    // class needs both. The namespace need not match the image: RaceSettings is in "Game" and
    // still belongs to EngineTest.dll.
    static const vantor::DescribeFn kClasses[] = {
        &Recorder::VantorDescribe,     &Listener::VantorDescribe,   &TexturePair::VantorDescribe,
        &RaceSettings::VantorDescribe, &MathFields::VantorDescribe, &RotationFields::VantorDescribe,
        &Thrower::VantorDescribe};
    vantor::RegisterImage("EngineTest.dll", kClasses);
    RegisterPersistentEventTestClasses();
}

// The collector scans real stacks: objects kept only in AddressSanitizer's fake stack frames would look
// unreachable.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    // AddressSanitizer finds this function by its plain C name while it starts, which is why it
    // has C linkage and is kept and exported even though no code calls it.
    return "detect_stack_use_after_return=0";
}
} // namespace enginetest
