// Engine messages, calls by name with one argument, OnGUI, OnRenderObject and the image and audio
// filters of script behaviours.

#include <cmath>
#include <cstdint>
#include <limits>

#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageHandlerTable.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
// ECMA-335 element-type codes of parameters and arguments.
constexpr int kElementBoolean = 2;
// AddArgumentForParameter tests codes 2 to 13 as one block of primitives. Only Int32, Single and
// Double convert into each other there; other primitives must match exactly.
constexpr int kElementInt32 = 8;
constexpr int kElementSingle = 12;
constexpr int kElementDouble = 13;
constexpr int kElementString = 14;
constexpr int kElementValueType = 17;
constexpr int kElementClass = 18;
constexpr int kElementObject = 28;

// The GUI event type of an event that a handler used.
constexpr int kUsedEventType = 12;

// Supported-message mask bits.
constexpr int kSupportsCollisionStay = 1;
// Enter and exit share one bit, so the mask can't tell which of the two the script has. The 2D bit
// below likewise covers enter, exit and stay together.
constexpr int kSupportsCollisionEnterExit = 2;
constexpr int kSupportsWillRenderObject = 16;
constexpr int kSupportsAnimatorMove = 64;
constexpr int kSupportsAnimatorIK = 128;
constexpr int kSupportsCollision2D = 256;

// Compares the declared return type, not the class of the returned object: a method declared to
// return object starts no coroutine even if it hands back an enumerator. The null test keeps a
// missing enumerator class from matching a return type without a class.
bool ReturnsEnumerator(ScriptingMethod method)
{
    ScriptingClassPtr enumerator = GetCommonScriptingClasses().iEnumerator;
    return enumerator != nullptr &&
           ScriptingClassFromType(ScriptingMethodGetReturnType(method)) == enumerator;
}

// Uses the behaviour itself, so after a script call the callers test IsAlive first. Null also
// means that no coroutine service is installed.
void* StartCoroutineOf(ScriptBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethod method)
{
    const ScriptBehaviourServices& services = GetScriptBehaviourServices();
    return services.startCoroutine != nullptr ? services.startCoroutine(behaviour, enumerator, method)
                                              : nullptr;
}

bool EventWasUsed()
{
    const ScriptBehaviourServices& services = GetScriptBehaviourServices();
    return services.currentEventType != nullptr && services.currentEventType() == kUsedEventType;
}

int ClassElementType(ScriptingClassPtr klass)
{
    return ScriptingTypeGetElementType(ScriptingClassGetType(klass));
}

bool HandlesMessageID(const ScriptMethodCache& cache, const MessageIdentifier& message)
{
    // A negative ID counts as not handled and is tested first, so it never reaches the cache
    // lookup.
    return message.messageID >= 0 && !cache.GetMessageMethod(message.messageID).IsNull();
}

// Values converted for a parameter of another primitive type; they live until the call returns.
union ConvertedValue
{
    // At most one member is written per call, the one of the parameter's type, because the called
    // method reads the bytes at this address as its own parameter.
    int32_t asInt;
    float asFloat;
    double asDouble;
};

// Adds the argument for a one-parameter method by the parameter's and the argument's type; false when
// the pair has no conversion here (the managed side then makes the call).
bool AddArgumentForParameter(InvocationArguments& arguments, ScriptingMethod method,
                             ScriptingObjectPtr argument, ConvertedValue& converted)
{
    // Reads parameter 0 and the argument's class straight away, so the caller must already have
    // made sure that the method has one parameter and the argument isn't null.
    ScriptingTypePtr parameterType = ScriptingMethodGetParamType(method, 0);
    ScriptingClassPtr parameterClass = ScriptingClassFromType(parameterType);
    ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
    int parameterCode = ScriptingTypeGetElementType(parameterType);
    int argumentCode = ClassElementType(argumentClass);

    // A primitive parameter is settled inside this block, by an exact match, a conversion or
    // false; it never gets to the switch below.
    if (parameterCode >= kElementBoolean && parameterCode <= kElementDouble)
    {
        if (parameterCode == argumentCode)
        {
            arguments.AddStruct(vantor::Unbox(argument, argumentClass));
            return true;
        }
        // Only a primitive argument is unboxed for conversion. A string or a struct leaves data
        // null, and the pair is refused before anything is read as a number.
        const void* data = argumentCode >= kElementBoolean && argumentCode <= kElementDouble
                               ? vantor::Unbox(argument, argumentClass)
                               : nullptr;
        if (data == nullptr)
            return false;
        // Six pairs among int, float and double convert; others, such as a byte for an int, return
        // false. A float 2.9 for an int parameter gives 2, a double 3e9 gives 2147483647, and an
        // int 16777217 for a float parameter rounds to 16777216.
        if (parameterCode == kElementInt32 && argumentCode == kElementSingle)
            converted.asInt = ScriptingSaturatingIntFromDouble(*static_cast<const float*>(data));
        else if (parameterCode == kElementInt32 && argumentCode == kElementDouble)
            converted.asInt = ScriptingSaturatingIntFromDouble(*static_cast<const double*>(data));
        else if (parameterCode == kElementSingle && argumentCode == kElementInt32)
            converted.asFloat = float(*static_cast<const int32_t*>(data));
        else if (parameterCode == kElementSingle && argumentCode == kElementDouble)
            converted.asFloat = float(*static_cast<const double*>(data));
        else if (parameterCode == kElementDouble && argumentCode == kElementInt32)
            converted.asDouble = double(*static_cast<const int32_t*>(data));
        else if (parameterCode == kElementDouble && argumentCode == kElementSingle)
            converted.asDouble = double(*static_cast<const float*>(data));
        else
            return false;
        arguments.AddStruct(&converted);
        return true;
    }
    switch (parameterCode)
    {
    case kElementString:
        if (argumentCode != kElementString)
            return false;
        arguments.AddObject(argument);
        return true;
    case kElementObject:
        // An object parameter takes any argument as it is; a boxed number stays boxed.
        arguments.AddObject(argument);
        return true;
    case kElementValueType:
        // A struct must be of exactly the parameter's class, since its raw bytes are passed on and
        // a different layout would be misread.
        if (argumentClass != parameterClass)
            return false;
        arguments.AddStruct(vantor::Unbox(argument, argumentClass));
        return true;
    case kElementClass:
        if (!ScriptingClassIsSubclassOf(argumentClass, parameterClass))
            return false;
        arguments.AddObject(argument);
        return true;
    default:
        // Other parameter kinds, arrays and generic instances among them, have codes of their own
        // and are left to the managed side.
        return false;
    }
}
} // namespace

int32_t ScriptingSaturatingIntFromDouble(double value)
{
    // NaN compares false with everything, so it would pass both range tests below and reach the
    // cast, where the result is undefined.
    if (std::isnan(value))
        return 0;
    // Both limits are tested before the cast, because converting an out-of-range double to int is
    // undefined in C++. A double holds both int limits exactly, so 2147483647.5 gives 2147483647
    // and 2147483646.9 still goes to the cast and gives 2147483646.
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // The cast drops the fraction: -2.7 becomes -2, not -3.
    return int32_t(value);
}

// Messages
// ---------------------------------------------------------------------------------------------------------

void ScriptBehaviour::HandleMessage(Object* receiver, int messageID, MessageData& data)
{
    // The cast is unchecked: this handler may only be registered for receivers that are script
    // behaviours.
    ScriptBehaviour& behaviour = *static_cast<ScriptBehaviour*>(receiver);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (instance == nullptr || behaviour.m_ScriptCache == nullptr)
        return;
    ScriptingMethod method = behaviour.m_ScriptCache->GetMessageMethod(messageID);
    if (method.IsNull())
        return;
    // A disabled behaviour still gets messages, except those whose identifier carries
    // kDontSendToDisabled. The table is consulted only in this case, and without a table or with
    // an ID past its end the message is delivered.
    if (!behaviour.GetEnabled())
    {
        const MessageHandlerTable* table = GameObject::GetMessageHandlerTable();
        if (table != nullptr && messageID < table->GetMessageCount() &&
            table->GetMessageIdentifier(messageID).HasOption(MessageIdentifier::kDontSendToDisabled))
            return;
    }

    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    // The type of the message data, not the method's signature, decides which argument is added;
    // there is at most one.
    switch (data.type)
    {
    case kMessageParamNone:
        break;
    case kMessageParamInt:
        invocation.arguments.AddInt(data.GetInt());
        break;
    case kMessageParamBool:
        invocation.arguments.AddBoolean(data.GetBool());
        break;
    case kMessageParamFloat:
        invocation.arguments.AddFloat(data.GetFloat());
        break;
    case kMessageParamControllerColliderHit:
    {
        ScriptingObjectPtr object = ToVantor(data.scriptingObject);
        // A script may declare a parameter of an unrelated class. The mismatch is logged against
        // this behaviour and the call dropped, because the method would otherwise treat the object
        // as something it isn't. A null object or a parameterless method skips the test.
        if (object != nullptr && ScriptingMethodGetParamCount(method) > 0)
        {
            ScriptingClassPtr expected = ScriptingClassFromType(ScriptingMethodGetParamType(method, 0));
            ScriptingClassPtr actual = ScriptingObjectGetClass(object);
            if (expected != nullptr && !ScriptingClassIsSubclassOf(actual, expected))
            {
                LogEngineMessage(
                    FormatString("%s couldn't be called because the expected parameter %s doesn't "
                                 "match %s.",
                                 ScriptingMethodGetName(method), ScriptingClassGetName(expected),
                                 ScriptingClassGetName(actual)),
                    0, "", __LINE__, kLogError, behaviour.GetInstanceID());
                return;
            }
        }
        invocation.arguments.AddObject(object);
        break;
    }
    case kMessageParamCollision:
    {
        // The managed collision object is made here, only once a method is known to want it.
        // Without the physics module the method is still called, with null.
        IPhysics* physics = GetIPhysics();
        invocation.arguments.AddObject(
            physics != nullptr ? ToVantor(physics->CreateScriptCollision(data.GetPointer())) : nullptr);
        break;
    }
    case kMessageParamCollision2D:
    {
        IPhysics2D* physics2D = GetIPhysics2D();
        invocation.arguments.AddObject(
            physics2D != nullptr ? ToVantor(physics2D->Collision2DToManaged(data.GetPointer())) : nullptr);
        break;
    }
    default:
        // Every remaining message type is taken to carry an engine object, which the script
        // receives as its managed wrapper.
        invocation.arguments.AddObject(ScriptingWrapperForObject(data.GetObject()));
        break;
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // The method may have destroyed its behaviour, so IsAlive is asked through the instance kept
    // from before the call, and the behaviour is not touched until it says yes.
    if (exception == nullptr && result != nullptr && ReturnsEnumerator(method) && IsAlive(instance))
        StartCoroutineOf(behaviour, result, method);
}

bool ScriptBehaviour::HandlesMessage(Object* receiver, int messageID, MessageData& /*data*/)
{
    // Makes the same tests as HandleMessage but leaves out the enabled state, so it can answer
    // true for a disabled behaviour to which HandleMessage then doesn't deliver the message.
    const ScriptBehaviour& behaviour = *static_cast<const ScriptBehaviour*>(receiver);
    return behaviour.GetInstance() != nullptr && behaviour.m_ScriptCache != nullptr &&
           !behaviour.m_ScriptCache->GetMessageMethod(messageID).IsNull();
}

int ScriptBehaviour::GetSupportedMessagesMask()
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
        return 0;
    const ScriptMethodCache& cache = *m_ScriptCache;
    // The bits add up over the methods the class has: OnCollisionStay and OnWillRenderObject
    // together give 1 + 16 = 17.
    int mask = 0;
    if (HandlesMessageID(cache, EngineMessages::kOnCollisionStay))
        mask |= kSupportsCollisionStay;
    if (HandlesMessageID(cache, EngineMessages::kOnCollisionEnter) ||
        HandlesMessageID(cache, EngineMessages::kOnCollisionExit))
        mask |= kSupportsCollisionEnterExit;
    if (HandlesMessageID(cache, EngineMessages::kOnWillRenderObject))
        mask |= kSupportsWillRenderObject;
    if (HandlesMessageID(cache, EngineMessages::kAnimatorMove))
        mask |= kSupportsAnimatorMove;
    if (HandlesMessageID(cache, EngineMessages::kAnimatorIK))
        mask |= kSupportsAnimatorIK;
    if (HandlesMessageID(cache, EngineMessages::kOnCollisionEnter2D) ||
        HandlesMessageID(cache, EngineMessages::kOnCollisionExit2D) ||
        HandlesMessageID(cache, EngineMessages::kOnCollisionStay2D))
        mask |= kSupportsCollision2D;
    return mask;
}

// Calls by name
// ---------------------------------------------------------------------------------------------------------

ScriptingMethod ScriptBehaviour::FindInstanceMethod(const char* name) const
{
    if (GetInstance() == nullptr)
        return kNullScriptingMethod;
    return FindScriptingMethodInHierarchy(GetClass(), name, kMethodSearchInstanceOnly);
}

bool ScriptBehaviour::CallMethodByName(const char* name)
{
    ScriptingMethod method = FindScriptingMethodInHierarchy(GetClass(), name, kMethodSearchNoParameters);
    if (method.IsNull())
        return false;
    // The result of CallMethod is dropped: true from here means that the method was found, not
    // that it ran without an exception.
    CallMethod(method);
    return true;
}

ScriptingObjectPtr ScriptBehaviour::CallMethodWithArgument(ScriptingMethod method,
                                                           ScriptingObjectPtr argument,
                                                           ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    // The exception pointer must not be null, as it was already cleared through it. Callers can
    // therefore test it after any return, including those where nothing was invoked.
    ScriptingObjectPtr instance = GetInstance();
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    // Logging is off because the exception goes back to the caller, which reports it; otherwise it
    // would be logged twice.
    invocation.logException = false;

    int parameterCount = ScriptingMethodGetParamCount(method);
    // A parameterless method is called even when an argument was given; the argument is ignored.
    if (parameterCount == 0)
        return invocation.Invoke(exception);
    // One argument can't fill two or more parameters, and a null argument counts as none given.
    // The call is logged and skipped, so the caller sees a null result with no exception. A method
    // with two parameters and one argument reports "with 1 parameter but the function requires 2".
    if (argument == nullptr || parameterCount >= 2)
    {
        const char* methodName = ScriptingMethodGetName(method);
        EngineString text = FormatString("Failed to call function %s of class %s\n", methodName,
                                         GetClassNameForMessages().c_str());
        if (argument == nullptr)
            text += FormatString("Calling function %s with no parameters but the function requires %d.",
                                 methodName, parameterCount);
        else
            text += FormatString("Calling function %s with 1 parameter but the function requires %d.",
                                 methodName, parameterCount);
        LogEngineMessage(text, 0, "", __LINE__, kLogError, GetInstanceID());
        return nullptr;
    }

    // Declared at this level, not inside the helper, because the invocation keeps its address
    // until Invoke has run.
    ConvertedValue converted{};
    if (AddArgumentForParameter(invocation.arguments, method, argument, converted))
        return invocation.Invoke(exception);

    // Pairs the helper refused go to managed code, which gets the instance, the method's name and
    // the unconverted argument. The first invocation is abandoned without having been invoked.
    ScriptingInvocation fallback(GetCommonScriptingClasses().setupCoroutine_InvokeMember);
    fallback.objectInstanceIDContextForException = GetInstanceID();
    fallback.logException = false;
    fallback.arguments.AddObject(instance);
    fallback.arguments.AddString(ScriptingMethodGetName(method));
    fallback.arguments.AddObject(argument);
    return fallback.Invoke(exception);
}

ScriptingObjectPtr ScriptBehaviour::CallMethodOrStartCoroutine(ScriptingMethod method,
                                                               ScriptingObjectPtr argument, void** coroutine)
{
    // Cleared before anything else, so every early return leaves the caller with null instead of
    // an old record.
    if (coroutine != nullptr)
        *coroutine = nullptr;
    // The ID and the instance are read before the call because the method may destroy this
    // behaviour. Until IsAlive has answered, only these copies are used.
    int instanceID = GetInstanceID();
    ScriptingObjectPtr instance = GetInstance();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = CallMethodWithArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, instanceID, "");
        return nullptr;
    }
    // Ordinary return values are dropped here, so null covers a failed call as well as a method
    // that isn't a coroutine.
    if (result == nullptr || !ReturnsEnumerator(method))
        return nullptr;
    if (IsAlive(instance))
    {
        void* started = StartCoroutineOf(*this, result, method);
        if (coroutine != nullptr)
            *coroutine = started;
    }
    // The enumerator is returned even when the behaviour died during the call; then nothing was
    // started and *coroutine is still null.
    return result;
}

ScriptingObjectPtr ScriptBehaviour::CallMethodByNameEntry(const ScriptMethodCache::NamedMethod& entry,
                                                          ScriptingObjectPtr argument)
{
    // Entries not marked for the direct path need the parameter count test and argument conversion
    // of the general path.
    if (!entry.directParameterless)
        return CallMethodOrStartCoroutine(entry.method, argument);
    // A parameterless call ignores the argument; the same call, exception report and coroutine start as
    // above without the invocation record around it.
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return CallMethodOrStartCoroutine(entry.method, argument);
    // Kept for the exception report, since the behaviour may be gone once the method returns.
    const int instanceID = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = vantor::InvokeChecked(entry.method.method, instance, nullptr, &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, instanceID, "");
        return nullptr;
    }
    if (result == nullptr || !ReturnsEnumerator(entry.method))
        return nullptr;
    if (IsAlive(instance))
        StartCoroutineOf(*this, result, entry.method);
    return result;
}

// OnGUI and OnRenderObject
// ---------------------------------------------------------------------------------------------------------

ControlIDList* ScriptBehaviour::GetControlIDList()
{
    const ScriptBehaviourServices& services = GetScriptBehaviourServices();
    // Made once and then kept. If the service isn't there yet, the pointer stays null and the next
    // call tries again.
    if (m_ControlIDList == nullptr && services.createObjectGUIState != nullptr)
        m_ControlIDList = services.createObjectGUIState();
    return m_ControlIDList;
}

bool ScriptBehaviour::CallOnGUI(int first, int second)
{
    // Tested before InstanceAfterStart, so a script without OnGUI isn't forced through Start by
    // this pass.
    ScriptingMethod onGUI = GetMethod(kGUISlot);
    if (GetInstance() == nullptr || onGUI.IsNull())
        return false;
    ScriptingObjectPtr instance = InstanceAfterStart();
    if (instance == nullptr)
        return false;
    // OnGUI may destroy the behaviour, so the ID is copied now and nothing after the call reads a
    // member.
    int instanceID = GetInstanceID();
    const ScriptBehaviourServices& services = GetScriptBehaviourServices();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // Three scopes open from the outside in: the GUI pass, this behaviour's control-ID state, then
    // the managed BeginGUI. The normal path closes them in reverse, so a scope added here needs
    // its counterpart on both exits.
    if (services.beginOnGUI != nullptr)
        services.beginOnGUI();
    ControlIDList* state = GetControlIDList();
    if (state != nullptr && services.beginObjectState != nullptr)
        services.beginObjectState(*state);

    ScriptingInvocation begin(common.guiUtility_BeginGUI);
    // The managed side takes second, the instance ID, then first, which isn't the order of this
    // method's own parameters; EndGUI gets first alone.
    begin.arguments.AddInt(second);
    begin.arguments.AddInt(instanceID);
    begin.arguments.AddInt(first);
    begin.Invoke();

    ScriptingInvocationNoArgs call(onGUI);
    call.object = instance;
    call.objectInstanceIDContextForException = instanceID;
    // Not logged by the invocation, because EndGUIFromException below decides whether the
    // exception is an error at all.
    call.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);

    if (exception == nullptr)
    {
        ScriptingInvocation end(common.guiUtility_EndGUI);
        end.arguments.AddInt(first);
        end.Invoke();
        if (services.endObjectState != nullptr)
            services.endObjectState();
        if (services.endOnGUI != nullptr)
            services.endOnGUI();
        return EventWasUsed();
    }

    // After an exception this call replaces EndGUI. Its boolean tells whether the exception has
    // been dealt with; the native scopes are closed either way, before that answer is used.
    ScriptingInvocation endFromException("KavraEngine.dll", "KavraEngine", "GUIUtility",
                                         "EndGUIFromException");
    endFromException.arguments.AddObject(exception);
    bool handled = endFromException.InvokeForBoolean();
    if (services.endOnGUIThroughException != nullptr)
        services.endOnGUIThroughException();
    if (services.endObjectState != nullptr)
        services.endObjectState();
    if (handled)
        return EventWasUsed();
    // Only an exception the GUI didn't accept is logged, and the event then counts as not used,
    // whatever its type.
    LogManagedException(exception, instanceID, "");
    return false;
}

void ScriptBehaviour::CallOnRenderObject()
{
    ScriptingObjectPtr instance = InstanceAfterStart();
    if (instance == nullptr)
        return;
    // Tested after Start, which may just have disabled the behaviour.
    if (!GetMethod(kRenderObjectSlot).IsNull() && IsActive())
        CallSlot(instance, kRenderObjectSlot);
}

// Image and audio filters
// ---------------------------------------------------------------------------------------------------------

namespace
{
Component* ExactCamera(const Component& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    // Only a component of exactly the Camera class counts. Without a game object or such a camera,
    // adding and removing the filter do nothing.
    return gameObject != nullptr ? gameObject->FindComponentExactClass(ClassID::Camera) : nullptr;
}
} // namespace

void ScriptBehaviour::AddImageFilter()
{
    ScriptingMethod renderImage = GetMethod(kRenderImageSlot);
    const ScriptBehaviourServices& services = GetScriptBehaviourServices();
    if (!renderImage.IsNull() && services.addImageFilter != nullptr)
    {
        if (Component* camera = ExactCamera(*this))
        {
            const CommonScriptingClasses& common = GetCommonScriptingClasses();
            // The behaviour and this callback together identify the filter; RemoveImageFilter
            // passes the same pair, so the two must change together. Both flags come from
            // attributes on the script's method, and an attribute class that wasn't found reads as
            // false.
            ImageFilter filter = {
                this, &ScriptBehaviour::RenderImageFilter,
                common.imageEffectTransformsToLDR != nullptr &&
                    ScriptingMethodHasAttribute(renderImage, common.imageEffectTransformsToLDR),
                common.imageEffectOpaque != nullptr &&
                    ScriptingMethodHasAttribute(renderImage, common.imageEffectOpaque)};
            services.addImageFilter(*camera, filter);
        }
    }
    // Runs even without a camera or an image method, as a behaviour may have only an audio filter.
    // It can also create that filter's DSP.
    SetAudioFilterBypass(false);
}

void ScriptBehaviour::RemoveImageFilter()
{
    const ScriptBehaviourServices& services = GetScriptBehaviourServices();
    if (services.removeImageFilter == nullptr)
        return;
    if (Component* camera = ExactCamera(*this))
        services.removeImageFilter(*camera, this, &ScriptBehaviour::RenderImageFilter);
}

void ScriptBehaviour::RenderImageFilter(Object* behaviourObject, Object* source, Object* destination)
{
    ScriptBehaviour* behaviour = CastToScriptBehaviour(behaviourObject);
    if (behaviour == nullptr)
        return;
    // Start may run here for the first time and destroy the behaviour, so the method and the ID
    // are read from it only after this test.
    ScriptingObjectPtr instance = behaviour->InstanceAfterStart();
    if (instance == nullptr)
        return;
    ScriptingMethod renderImage = behaviour->GetMethod(kRenderImageSlot);
    if (renderImage.IsNull())
        return;
    ScriptingInvocation invocation(renderImage);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
    invocation.arguments.AddObject(ScriptingWrapperForObject(source));
    invocation.arguments.AddObject(ScriptingWrapperForObject(destination));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void* ScriptBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return nullptr;
    // The method and the active state matter only for making the filter. Once it exists it is
    // returned even while the behaviour is inactive, so the bypass can still be set.
    if (m_AudioFilter == nullptr)
    {
        if (GetMethod(kAudioFilterReadSlot).IsNull() || !IsActive())
            return nullptr;
        m_AudioFilter = audio->CreateAudioCustomFilter(*this);
        if (m_AudioFilter == nullptr)
            return nullptr;
    }
    return audio->GetOrCreateFilterDSP(*m_AudioFilter);
}

void* ScriptBehaviour::GetAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    // Unlike GetOrCreateAudioFilterDSP, this asks only about an existing filter and gives null
    // when none was made.
    return audio != nullptr && m_AudioFilter != nullptr ? audio->GetFilterDSP(*m_AudioFilter) : nullptr;
}

void ScriptBehaviour::SetAudioFilterBypass(bool bypass)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
        return;
    // Setting the bypass, on or off, may first create the filter; a script without an audio method
    // or an inactive one that has no filter yet gets null, and nothing happens.
    if (void* dsp = GetOrCreateAudioFilterDSP())
        audio->SetDSPBypass(dsp, bypass);
}
