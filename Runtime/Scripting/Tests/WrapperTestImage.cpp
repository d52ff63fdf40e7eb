/*
 * Provides a second test image, WrapperTestEngine.dll, with a small engine class hierarchy and
 * some classes whose names or bases are misleading. Most are empty structs, since their name,
 * namespace and base are what matters; two static methods record their calls in globals for tests
 * to read. RegisterWrapperTestImage must run before WrapperTestClass can find anything.
 */
#include "Runtime/Scripting/Tests/WrapperTestImage.h"

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorException.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace wrappertest
{
// Nothing in this file resets these three globals, so a test that relies on them has to set its
// own starting values.
std::atomic<int> g_CatcherCalls{0};
std::atomic<bool> g_CatcherThrows{false};
std::vector<std::string> g_MouseEvents;

namespace
{
using vantor::Method;

// Declares a class that adds no fields to its base. Classes with fields are written out by hand,
// and each one still needs its class block and table entry below.
#define WRAPPER_TEST_CLASS(NAME, BASE)                                                                       \
    struct NAME : BASE                                                                                       \
    {                                                                                                        \
        VANTOR_DECLARE_CLASS(NAME);                                                                          \
    }

// Separate from the struct of the same name in the stest namespace, though both are published as
// KavraEngine.Object, each in its own image.
struct EngineObject : vantor::Object
{
    VANTOR_DECLARE_CLASS(EngineObject);
    int32_t m_InstanceID;
    void* m_CachedPtr;
};
WRAPPER_TEST_CLASS(Component, EngineObject);
WRAPPER_TEST_CLASS(Behaviour, Component);
WRAPPER_TEST_CLASS(ScriptBehaviour, Behaviour);
WRAPPER_TEST_CLASS(Transform, Component);
// Published as TagManager in the namespace KavraEngine.Audio, so it can be found only by that full
// name.
WRAPPER_TEST_CLASS(AudioTagManager, EngineObject);
WRAPPER_TEST_CLASS(NotAnEngineObject, vantor::Object);
// Published as System.Exception but derived from plain Object and placed outside the core library,
// so a match on name alone would pick the wrong class.
WRAPPER_TEST_CLASS(CoreDecoy, vantor::Object);
WRAPPER_TEST_CLASS(UnhandledExceptionHandler, vantor::Object);
WRAPPER_TEST_CLASS(Car, ScriptBehaviour);
WRAPPER_TEST_CLASS(TooSmall, vantor::Object);
WRAPPER_TEST_CLASS(SendMouseEvents, vantor::Object);
// Unlike TooSmall, which declares no fields, this one has room for a 64-bit record.
struct Tracked : vantor::Object
{
    VANTOR_DECLARE_CLASS(Tracked);
    int64_t record;
};
#undef WRAPPER_TEST_CLASS

// Each call adds one text entry, so order and arguments can be compared together: 1 and 0 become
// "1 0".
void DoSendMouseEvents(void*, int32_t mouseUsed, int32_t flag, const Method*)
{
    g_MouseEvents.push_back(std::to_string(mouseUsed) + " " + std::to_string(flag));
}

// Counts the call before raising, so a failed registration is still seen as attempted.
void RegisterUECatcher(void*, const Method*)
{
    ++g_CatcherCalls;
    if (g_CatcherThrows)
        vantor::RaiseByName("System", "InvalidOperationException", "no catcher");
}
} // namespace

VANTOR_CLASS_BEGIN(EngineObject, "KavraEngine", "Object", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(m_InstanceID, vantor::kFieldPrivate)
VANTOR_FIELD(m_CachedPtr, vantor::kFieldPrivate)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Component, "KavraEngine", "Component", EngineObject, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Behaviour, "KavraEngine", "Behaviour", Component, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ScriptBehaviour, "KavraEngine", "ScriptBehaviour", Behaviour, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Transform, "KavraEngine", "Transform", Component, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(AudioTagManager, "KavraEngine.Audio", "TagManager", EngineObject, vantor::kTypePublic)
VANTOR_CLASS_END()
// Named like the engine's GameObject but outside KavraEngine.Object: never an engine wrapper.
VANTOR_CLASS_BEGIN(NotAnEngineObject, "KavraEngine", "GameObject", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(CoreDecoy, "System", "Exception", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(UnhandledExceptionHandler, "KavraEngine", "UnhandledExceptionHandler", vantor::Object,
                   vantor::kTypePublic)
VANTOR_STATIC_METHOD("RegisterUECatcher", &RegisterUECatcher)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Car, "Game", "Car", ScriptBehaviour, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(TooSmall, "Game", "TooSmall", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SendMouseEvents, "KavraEngine", "SendMouseEvents", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("DoSendMouseEvents", &DoSendMouseEvents)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Tracked, "Game", "Tracked", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(record, vantor::kFieldPrivate)
VANTOR_CLASS_END()

namespace
{
// Registration goes by this table, so a class with a block above but no entry here would not be
// part of the image.
const vantor::DescribeFn kWrapperTestImage[] = {
    &EngineObject::VantorDescribe,
    &Component::VantorDescribe,
    &Behaviour::VantorDescribe,
    &ScriptBehaviour::VantorDescribe,
    &Transform::VantorDescribe,
    &AudioTagManager::VantorDescribe,
    &NotAnEngineObject::VantorDescribe,
    &CoreDecoy::VantorDescribe,
    &UnhandledExceptionHandler::VantorDescribe,
    &Car::VantorDescribe,
    &TooSmall::VantorDescribe,
    &Tracked::VantorDescribe,
    &SendMouseEvents::VantorDescribe,
};
} // namespace

// Has no guard of its own; RegisterTestImageOnce calls it inside its call_once.
void RegisterWrapperTestImage()
{
    vantor::RegisterImage("WrapperTestEngine.dll", kWrapperTestImage);
}

// Searches this image alone, so KavraEngine.Object here is not the one from KavraEngine.dll. The
// image is registered with the .dll ending but looked up without it.
ScriptingClassPtr WrapperTestClass(const char* nameSpace, const char* name)
{
    return ScriptingClassFromName(ScriptingFindAssemblyImage("WrapperTestEngine"), nameSpace, name);
}
} // namespace wrappertest
