/*
 * Builds the fake engine image that the scripting tests run against and brings the managed runtime
 * up around it. Static functions act as managed method bodies, the class blocks bind them to
 * managed names, and a table of describe functions hands the classes to the runtime. Start-up
 * happens once per process, while SetUp refills the script manager record and resets the switches
 * for each test. Tests steer the stack-trace helpers through Behaviour() and read back what was
 * called through its counters and g_Calls.
 */
#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include "Runtime/Scripting/Tests/ScriptingTestImage.h"

#include <cstdlib>
#include <mutex>

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Tests/BehaviourTestImage.h"
#include "Runtime/Scripting/Tests/CoroutineTestImage.h"
#include "Runtime/Scripting/Tests/ScriptCacheTestImage.h"
#include "Runtime/Scripting/Tests/ScriptFieldTestImage.h"
#include "Runtime/Scripting/Tests/WrapperTestImage.h"

namespace stest
{
using vantor::ManagedString;
using vantor::Method;

// SetUp zeroes this counter before each test; g_LastFirst is not reset there and keeps its value
// until First runs again.
std::atomic<int> g_Calls{0};
std::atomic<int> g_LastFirst{0};

// One shared instance that the managed bodies read at the moment they are called, so a test may
// flip a switch at any point before the call. SetUp assigns a fresh value, which restores the
// default trace and turns all raising off.
StackTraceBehaviour& Behaviour()
{
    static StackTraceBehaviour s_Behaviour;
    return s_Behaviour;
}

// Ties a C++ struct to its managed namespace, name, base and visibility. The two names may differ:
// EngineObject below is published as KavraEngine.Object, and lookups by name must use the managed
// one.
VANTOR_CLASS_BEGIN(KavraException, "KavraEngine", "KavraException", vantor::Exception, vantor::kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(EngineObject, "KavraEngine", "Object", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(m_InstanceID, vantor::kFieldPrivate)
VANTOR_FIELD(m_CachedPtr, vantor::kFieldPrivate)
VANTOR_CLASS_END()

namespace
{
// The call is counted before the raise, so a test can tell a helper that failed from one that was
// not reached.
ManagedString* ExtractStackTrace(void*, const Method*)
{
    ++Behaviour().extractStackTraceCalls;
    if (Behaviour().extractStackTraceThrows)
        vantor::RaiseByName("System", "InvalidOperationException", "no trace");
    return vantor::StringNew(Behaviour().stackTrace.c_str());
}

// Raises before either output is written, so a caller gets no message or trace from a failed call.
// The message comes from the exception itself, limited by the buffer, while the trace is a fixed
// text.
void ExtractStringFromExceptionInternal(void*, vantor::Object* exception, ManagedString** message,
                                        ManagedString** stackTrace, const Method*)
{
    if (Behaviour().extractExceptionThrows)
        vantor::RaiseByName("System", "FormatException", "bad trace");
    char text[vantor::kExceptionMessageBufferSize];
    vantor::ExceptionGetMessageUtf8(exception, text, sizeof(text));
    *message = vantor::StringNew(text);
    *stackTrace = vantor::StringNew("at Thrower.Fail()");
}

// Marks its input so that a test can see both that the trace passed through here and which flag
// came with it: "at A" with keepPositions false becomes "processed: at A (no positions)".
ManagedString* PostprocessStacktrace(void*, ManagedString* trace, bool keepPositions, const Method*)
{
    if (Behaviour().postprocessThrows)
        vantor::RaiseByName("System", "InvalidOperationException", "no postprocess");
    std::string text = "processed: " + ScriptingStringToUtf8(trace);
    if (!keepPositions)
        text += " (no positions)";
    return vantor::StringNew(text.c_str());
}

// Stores the count and the folder first and raises last, so both can be checked even when the call
// fails.
void SetProjectFolder(void*, ManagedString* folder, const Method*)
{
    ++Behaviour().setProjectFolderCalls;
    Behaviour().projectFolder = ScriptingStringToUtf8(folder);
    if (Behaviour().setProjectFolderThrows)
        vantor::RaiseByName("System", "InvalidOperationException", "no folder");
}
} // namespace

// These method names are looked up as strings in FillScriptManagerRecord; a rename has to be made
// in both places.
VANTOR_CLASS_BEGIN(StackTraceUtility, "KavraEngine", "StackTraceUtility", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("ExtractStackTrace", &ExtractStackTrace)
VANTOR_STATIC_METHOD("ExtractStringFromExceptionInternal", &ExtractStringFromExceptionInternal)
VANTOR_STATIC_METHOD("PostprocessStacktrace", &PostprocessStacktrace)
VANTOR_STATIC_METHOD("SetProjectFolder", &SetProjectFolder)
VANTOR_CLASS_END()

namespace
{
// Both Honk bodies raise the same counter, so g_Calls shows that one ran but not which.
void Base_Honk(SearchBase*, const Method*)
{
    ++g_Calls;
}
void Derived_Honk(SearchDerived*, int32_t, const Method*)
{
    ++g_Calls;
}
void Derived_StaticTune(void*, const Method*) {}
void Derived_Tune(SearchDerived*, int32_t, const Method*) {}
// Leaves its result in two places: Sum(2, 3) returns 5 and sets lastSum to 5, which also proves
// that the right receiver was passed.
int32_t Derived_Sum(SearchDerived* self, int32_t a, int32_t b, const Method*)
{
    ++g_Calls;
    vantor::Ref<SearchDerived>(self)->lastSum = a + b;
    return a + b;
}
// Keeps the argument in a global so that it can be checked without using the return value.
int32_t Derived_First(SearchDerived*, int32_t a, const Method*)
{
    ++g_Calls;
    g_LastFirst = a;
    return a;
}
// Hands back the very pointer it was given, with no copy made.
ManagedString* Derived_Echo(void*, ManagedString* text, const Method*)
{
    ++g_Calls;
    return text;
}
bool Derived_IsPositive(void*, int32_t value, const Method*)
{
    return value > 0;
}
// Counts first, because nothing after the raise would run.
void Derived_Fail(void*, const Method*)
{
    ++g_Calls;
    vantor::RaiseByName("System", "InvalidOperationException", "it failed");
}
void Derived_Nothing(void*, const Method*)
{
    ++g_Calls;
}
// Takes a float and a bool together, so swapped or badly converted arguments show up: 1.5 with
// twice set gives 3.
float Derived_Scale(void*, float value, bool twice, const Method*)
{
    return twice ? value * 2.0f : value;
}
} // namespace

VANTOR_CLASS_BEGIN(SearchBase, "KavraEngine", "SearchBase", vantor::Object, vantor::kTypePublic)
VANTOR_METHOD("Honk", &Base_Honk)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SearchDerived, "KavraEngine", "SearchDerived", SearchBase, vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_FIELD(lastSum, vantor::kFieldPublic)
VANTOR_METHOD("Honk", &Derived_Honk)
VANTOR_STATIC_METHOD("Tune", &Derived_StaticTune)
VANTOR_METHOD("Tune", &Derived_Tune)
VANTOR_METHOD("Sum", &Derived_Sum)
VANTOR_METHOD("First", &Derived_First)
VANTOR_STATIC_METHOD("Echo", &Derived_Echo)
VANTOR_STATIC_METHOD("IsPositive", &Derived_IsPositive)
VANTOR_STATIC_METHOD("Fail", &Derived_Fail)
VANTOR_STATIC_METHOD("Nothing", &Derived_Nothing)
VANTOR_STATIC_METHOD("Scale", &Derived_Scale)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(FieldHolder, "KavraEngine", "FieldHolder", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(numbers, vantor::kFieldPublic)
VANTOR_FIELD(list, vantor::kFieldPublic)
VANTOR_FIELD(lights, vantor::kFieldPublic)
VANTOR_CLASS_END()

namespace
{
void BrokenInit_cctor(void*, const Method*)
{
    vantor::RaiseByName("System", "FormatException", "broken class initialiser");
}
void BrokenCtor_ctor(BrokenCtor*, const Method*)
{
    vantor::RaiseByName("System", "InvalidOperationException", "broken constructor");
}
// A value of 5 shows that the constructor ran and that the object was not merely allocated.
void Counter_ctor(Counter* self, const Method*)
{
    vantor::Ref<Counter>(self)->value = 5;
}
} // namespace

VANTOR_CLASS_BEGIN(BrokenInit, "KavraEngine", "BrokenInit", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD(".cctor", &BrokenInit_cctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(BrokenCtor, "KavraEngine", "BrokenCtor", vantor::Object, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &BrokenCtor_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Counter, "KavraEngine", "Counter", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(value, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Counter_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CounterHolder, "KavraEngine", "CounterHolder", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(counter, vantor::kFieldPublic)
VANTOR_CLASS_END()

namespace
{
// Only classes listed here become part of KavraEngine.dll; a new class needs its block above and
// an entry in this table.
const vantor::DescribeFn kTestImage[] = {
    &BrokenInit::VantorDescribe,
    &BrokenCtor::VantorDescribe,
    &Counter::VantorDescribe,
    &CounterHolder::VantorDescribe,
    &KavraException::VantorDescribe,
    &EngineObject::VantorDescribe,
    &StackTraceUtility::VantorDescribe,
    &SearchBase::VantorDescribe,
    &SearchDerived::VantorDescribe,
    &FieldHolder::VantorDescribe,
    &vantor::EnumSlot<Lights>::VantorDescribe,
};
// Outlives the start-up lambda, so the c_str() pointers passed to the runtime stay valid after it
// returns.
std::string g_Folder;
} // namespace

std::string TempFolder()
{
    return MakeProcessTemporaryFolder("kavra-scripting");
}

// Guarded so that the fixture and tests can call it freely; the images are registered once per
// process.
void RegisterTestImageOnce()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       vantor::RegisterImage("KavraEngine.dll", kTestImage);
                       cachetest::RegisterCacheTestImage();
                       ftest::RegisterFieldTestImages();
                       wrappertest::RegisterWrapperTestImage();
                       behaviourtest::RegisterBehaviourTestImage();
                       coroutinetest::RegisterCoroutineTestImage();
                   });
}

// The order matters: images are registered before the metadata is written, and the metadata must
// be in the folder before the runtime starts from it. A failing ASSERT returns from the lambda
// only, and call_once then counts as done, so later calls do not try again.
void EnsureScriptingRuntime()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       RegisterTestImageOnce();
                       // The managed engine classes' members (the curve's constructor) call into it.
                       InstallMainInternalCallList();
                       g_Folder = TempFolder();
                       ASSERT_FALSE(g_Folder.empty());
                       ASSERT_TRUE(vantor::WriteGlobalMetadataToFolder(g_Folder.c_str()));
                       ASSERT_TRUE(
                           ScriptingRuntimeInitialize(g_Folder.c_str(), g_Folder.c_str(), 0, nullptr));
                   });
}

void FillScriptManagerRecord()
{
    ScriptManagerRecord& record = GetScriptManagerRecord();
    record.images = {ScriptingFindAssemblyImage("KavraEngine")};
    CommonScriptingClasses& common = record.commonClasses;
    // Starts from an empty table so that an entry set by an earlier test does not carry over.
    common = CommonScriptingClasses();
    ScriptingClassPtr utility = FindScriptingClass("KavraEngine.dll", "KavraEngine", "StackTraceUtility");
    // The same -1 is passed for methods with zero to three parameters, so it does not state a
    // parameter count.
    common.stackTraceUtility_ExtractStackTrace = ScriptingFindMethod(utility, "ExtractStackTrace", -1);
    common.stackTraceUtility_ExtractStringFromExceptionInternal =
        ScriptingFindMethod(utility, "ExtractStringFromExceptionInternal", -1);
    common.stackTraceUtility_PostprocessStacktrace =
        ScriptingFindMethod(utility, "PostprocessStacktrace", -1);
    common.stackTraceUtility_SetProjectFolder = ScriptingFindMethod(utility, "SetProjectFolder", -1);
}

// The runtime has to be up before the record is filled, because filling it looks up classes and
// methods.
void ScriptingTest::SetUp()
{
    EnsureScriptingRuntime();
    FillScriptManagerRecord();
    Behaviour() = StackTraceBehaviour();
    ResetStackTraceProjectFolderFlag();
    g_Calls = 0;
}

// Removes what a test may have left in global state: the log callback and the record's class and
// method pointers.
void ScriptingTest::TearDown()
{
    SetLogPreprocessCallback(nullptr);
    ClearScriptManagerRecord();
}

// The collector scans real stacks: objects kept only in AddressSanitizer's fake stack frames would look
// unreachable.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    // AddressSanitizer calls this function by name at start-up and nothing here does, so the
    // attributes keep the symbol in the binary and visible.
    return "detect_stack_use_after_return=0";
}
} // namespace stest

VANTOR_ENUM_BEGIN(stest::Lights, "KavraEngine", "Lights")
VANTOR_CLASS_END()
