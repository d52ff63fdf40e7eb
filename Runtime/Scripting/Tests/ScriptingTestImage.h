#pragma once

// The test image standing in for "KavraEngine.dll": the engine classes the bridge calls by name, with
// switches that make them raise, and a few classes for method search and field access. The fixture
// registers it, writes the metadata file into a temporary folder and starts the runtime once.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace stest
{
struct KavraException : vantor::Exception
{
    VANTOR_DECLARE_CLASS(KavraException);
};

struct EngineObject : vantor::Object
{
    VANTOR_DECLARE_CLASS(EngineObject);
    int32_t m_InstanceID;
    void* m_CachedPtr;
};

struct StackTraceUtility : vantor::Object
{
    VANTOR_DECLARE_CLASS(StackTraceUtility);
};

// What the managed stack-trace helpers answer and whether they raise.
struct StackTraceBehaviour
{
    std::string stackTrace = "at Game.Update()";
    bool extractStackTraceThrows = false;
    bool extractExceptionThrows = false;
    bool postprocessThrows = false;
    bool setProjectFolderThrows = false;
    int setProjectFolderCalls = 0;
    int extractStackTraceCalls = 0;
    std::string projectFolder;
};
StackTraceBehaviour& Behaviour();

enum class Lights : int64_t
{
    Off = 0,
    On = 1,
};

struct SearchBase : vantor::Object
{
    VANTOR_DECLARE_CLASS(SearchBase);
};

// Honk(int) hides the base's parameterless Honk; a static Tune comes before an instance Tune(int).
struct SearchDerived : SearchBase
{
    VANTOR_DECLARE_CLASS(SearchDerived);
    int32_t calls;
    int32_t lastSum;
};

struct FieldHolder : vantor::Object
{
    VANTOR_DECLARE_CLASS(FieldHolder);
    vantor::Ref<vantor::ArrayOf<int32_t>> numbers;
    vantor::Ref<vantor::List<int32_t>> list;
    Lights lights;
};

// Its class initialiser raises.
struct BrokenInit : vantor::Object
{
    VANTOR_DECLARE_CLASS(BrokenInit);
};

// Its parameterless constructor raises; a field of this type is created on demand.
struct BrokenCtor : vantor::Object
{
    VANTOR_DECLARE_CLASS(BrokenCtor);
};

struct Counter : vantor::Object
{
    VANTOR_DECLARE_CLASS(Counter);
    int32_t value;
};

struct CounterHolder : vantor::Object
{
    VANTOR_DECLARE_CLASS(CounterHolder);
    vantor::Ref<Counter> counter;
};

// Methods of SearchDerived that tests call.
extern std::atomic<int> g_Calls;
extern std::atomic<int> g_LastFirst;

void RegisterTestImageOnce();
void EnsureScriptingRuntime();
// Fills the script manager record with the test image as engine assembly and looks the common table up.
void FillScriptManagerRecord();
std::string TempFolder();

class ScriptingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
} // namespace stest

VANTOR_DECLARE_ENUM(stest::Lights);
