#include "Runtime/Scripting/Tests/CoroutineTestImage.h"

#include <map>

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Runtime/Scripting/Bindings/ScriptBehaviourBindings.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace coroutinetest
{
namespace
{
using vantor::Method;

struct HandleStandIn : vantor::Object
{
    VANTOR_DECLARE_CLASS(HandleStandIn);
    void* record;
};
struct SecondsStandIn : vantor::Object
{
    VANTOR_DECLARE_CLASS(SecondsStandIn);
    float seconds;
};
struct FixedUpdateStandIn : vantor::Object
{
    VANTOR_DECLARE_CLASS(FixedUpdateStandIn);
};
struct EndOfFrameStandIn : vantor::Object
{
    VANTOR_DECLARE_CLASS(EndOfFrameStandIn);
};
struct OperationStandIn : vantor::Object
{
    VANTOR_DECLARE_CLASS(OperationStandIn);
    void* operation;
};
struct RequestStandIn : vantor::Object
{
    VANTOR_DECLARE_CLASS(RequestStandIn);
    void* request;
};

// The handle's finaliser: the internal call the managed class makes.
void Coroutine_Finalize(HandleStandIn* self, const Method*)
{
    Coroutine_ReleaseCoroutine_Binding(self);
}

// Steps keep their settings here, by id: a coroutine frame holds numbers and managed references only.
std::map<int32_t, Step>& Steps()
{
    static std::map<int32_t, Step> s_Steps;
    return s_Steps;
}

void Note(int32_t id, const char* event)
{
    const Clock& clock = CurrentPass();
    Trace().push_back(std::to_string(id) + ":" + event + "@" + std::to_string(clock.frame) + "." +
                      clock.pass);
}

vantor::Object* Yielded(int32_t id)
{
    // An id without an entry gets a default Step here, whose handle is 0.
    return static_cast<vantor::Object*>(ScriptingGCHandleGetTarget(Steps()[id].yieldHandle));
}

void RunAction(int32_t id)
{
    // Works on a copy: the action may make a coroutine under the same id, which would overwrite
    // the stored function while it runs.
    std::function<void()> action = Steps()[id].action;
    if (action)
        action();
}

vantor::ManagedCoroutine YieldOnce(int32_t id)
{
    Note(id, "start");
    RunAction(id);
    co_yield Yielded(id);
    Note(id, "resumed");
}

vantor::ManagedCoroutine Loop(int32_t id)
{
    for (;;)
    {
        Note(id, "step");
        RunAction(id);
        co_yield Yielded(id);
    }
}

vantor::ManagedCoroutine Empty(int32_t id)
{
    Note(id, "start");
    co_return;
}
} // namespace

VANTOR_CLASS_BEGIN(HandleStandIn, "KavraEngine", "Coroutine", vantor::Object, vantor::kTypePublic)
VANTOR_VIRTUAL_METHOD("Finalize", &Coroutine_Finalize)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SecondsStandIn, "KavraEngine", "WaitForSeconds", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(seconds, vantor::kFieldPublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(FixedUpdateStandIn, "KavraEngine", "WaitForFixedUpdate", vantor::Object,
                   vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(EndOfFrameStandIn, "KavraEngine", "WaitForEndOfFrame", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(OperationStandIn, "KavraEngine", "AsyncOperation", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(RequestStandIn, "KavraEngine", "WWW", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()

namespace
{
const vantor::DescribeFn kCoroutineTestImage[] = {
    &HandleStandIn::VantorDescribe,      &SecondsStandIn::VantorDescribe,
    &FixedUpdateStandIn::VantorDescribe, &EndOfFrameStandIn::VantorDescribe,
    &OperationStandIn::VantorDescribe,   &RequestStandIn::VantorDescribe,
};

// Takes over the handle in the step: it is freed when the same id is used again, so callers must
// not free it themselves. Two running coroutines under one id would both read the later settings,
// so their ids have to differ.
ScriptingObjectPtr Make(vantor::ManagedCoroutine (*body)(int32_t), int32_t id, const Step& step)
{
    Step& kept = Steps()[id];
    // Freed before the assignment below, which overwrites the only stored copy of the old handle.
    ScriptingGCHandleFree(kept.yieldHandle);
    kept = step;
    return body(id).enumerator;
}
} // namespace

void RegisterCoroutineTestImage()
{
    vantor::RegisterImage("CoroutineTestEngine.dll", kCoroutineTestImage);
}

ScriptingClassPtr CoroutineTestClass(const char* name)
{
    // The lookup name leaves out the ".dll" that the registration carries.
    return ScriptingClassFromName(ScriptingFindAssemblyImage("CoroutineTestEngine"), "KavraEngine", name);
}

Clock& CurrentPass()
{
    static Clock s_Clock;
    return s_Clock;
}

std::vector<std::string>& Trace()
{
    static std::vector<std::string> s_Trace;
    return s_Trace;
}

ScriptingObjectPtr MakeYieldOnce(int32_t id, const Step& step)
{
    return Make(&YieldOnce, id, step);
}

ScriptingObjectPtr MakeLoop(int32_t id, const Step& step)
{
    return Make(&Loop, id, step);
}

ScriptingObjectPtr MakeEmpty(int32_t id)
{
    // The default Step also clears an action or handle left under this id by an earlier coroutine.
    return Make(&Empty, id, Step());
}

ScriptingObjectPtr NewWaitForSeconds(float seconds)
{
    auto* wait = static_cast<SecondsStandIn*>(ScriptingObjectNew(CoroutineTestClass("WaitForSeconds")));
    wait->seconds = seconds;
    return wait;
}

ScriptingObjectPtr NewOfClass(const char* name)
{
    return ScriptingObjectNew(CoroutineTestClass(name));
}

ScriptingObjectPtr NewWrapping(const char* name, void* native)
{
    ScriptingObjectPtr object = NewOfClass(name);
    // The address is stored untyped, so the caller first casts to the type its reader expects,
    // such as WWW*.
    ScriptingObjectSetTrackedRecord(object, native);
    return object;
}

void UseStandIns()
{
    // Replaces entries of the shared script manager record and does not put the old ones back, so
    // a fixture calls this in its own set-up.
    CommonScriptingClasses& common = GetScriptManagerRecord().commonClasses;
    common.coroutine = CoroutineTestClass("Coroutine");
    common.waitForSeconds = CoroutineTestClass("WaitForSeconds");
    common.waitForFixedUpdate = CoroutineTestClass("WaitForFixedUpdate");
    common.waitForEndOfFrame = CoroutineTestClass("WaitForEndOfFrame");
    common.asyncOperation = CoroutineTestClass("AsyncOperation");
    common.www = CoroutineTestClass("WWW");
    ScriptingImagePtr core = ScriptingGetCoreLibraryImage();
    // The interface comes from the core library, not from the test image; 0 is the parameter count
    // of both methods.
    ScriptingClassPtr enumerator = ScriptingClassFromName(core, "System.Collections", "IEnumerator");
    common.iEnumerator = enumerator;
    common.iEnumerator_MoveNext = ScriptingFindMethod(enumerator, "MoveNext", 0);
    common.iEnumerator_get_Current = ScriptingFindMethod(enumerator, "get_Current", 0);
}
} // namespace coroutinetest
