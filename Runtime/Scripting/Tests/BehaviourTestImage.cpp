#include "Runtime/Scripting/Tests/BehaviourTestImage.h"

#include <cstdio>

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorException.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace behaviourtest
{
Script& TestScript()
{
    static Script s_Script;
    return s_Script;
}

std::string JoinLog()
{
    std::string all;
    for (const std::string& entry : TestScript().log)
        all += (all.empty() ? "" : " ") + entry;
    return all;
}

// The image's classes carry the engine's class names: they stay out of the names the tests see.
namespace image
{
namespace
{
using vantor::Method;

#define BEHAVIOUR_TEST_CLASS(NAME, BASE)                                                                     \
    struct NAME : BASE                                                                                       \
    {                                                                                                        \
        VANTOR_DECLARE_CLASS(NAME);                                                                          \
    }

struct EngineObject : vantor::Object
{
    VANTOR_DECLARE_CLASS(EngineObject);
    int32_t m_InstanceID;
    void* m_CachedPtr;
};
BEHAVIOUR_TEST_CLASS(Component, EngineObject);
BEHAVIOUR_TEST_CLASS(Behaviour, Component);
BEHAVIOUR_TEST_CLASS(ScriptBehaviour, Behaviour);
BEHAVIOUR_TEST_CLASS(ScriptableObject, EngineObject);
BEHAVIOUR_TEST_CLASS(GameObject, EngineObject);
BEHAVIOUR_TEST_CLASS(Transform, Component);
BEHAVIOUR_TEST_CLASS(Camera, Behaviour);
BEHAVIOUR_TEST_CLASS(Collider, Component);
BEHAVIOUR_TEST_CLASS(BoxCollider, Collider);
BEHAVIOUR_TEST_CLASS(Texture, EngineObject);
BEHAVIOUR_TEST_CLASS(RenderTexture, Texture);
BEHAVIOUR_TEST_CLASS(Collision, vantor::Object);
BEHAVIOUR_TEST_CLASS(ControllerColliderHit, vantor::Object);
BEHAVIOUR_TEST_CLASS(ImageEffectOpaque, vantor::Attribute);
BEHAVIOUR_TEST_CLASS(ImageEffectTransformsToLDR, vantor::Attribute);
BEHAVIOUR_TEST_CLASS(GUIUtility, vantor::Object);
BEHAVIOUR_TEST_CLASS(SetupCoroutine, vantor::Object);
BEHAVIOUR_TEST_CLASS(AttributeHelperEngine, vantor::Object);

BEHAVIOUR_TEST_CLASS(Recorder, ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(Starter, ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(Settings, ScriptableObject);
BEHAVIOUR_TEST_CLASS(Messenger, ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(Caller, ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(Painter, ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(Filter, ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(NeedsBox, ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(NeedsRecorder, ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(SingleBase, ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(SingleDerived, SingleBase);
BEHAVIOUR_TEST_CLASS(AbstractScript, ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(Plain, vantor::Object);
BEHAVIOUR_TEST_CLASS(Empty, ScriptBehaviour);
BEHAVIOUR_TEST_CLASS(Fragile, ScriptBehaviour);
// Component search and messages by name.
BEHAVIOUR_TEST_CLASS(Animation, Behaviour);
BEHAVIOUR_TEST_CLASS(Outsider, ScriptBehaviour);
#undef BEHAVIOUR_TEST_CLASS

// Stored fields: a value, a text and a reference to another engine object.
struct Tuned : ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(Tuned);
    int32_t gear;
    float grip;
    vantor::Ref<vantor::ManagedString> label;
    vantor::Ref<Transform> target;
};

// A static field, a root of managed reachability.
struct Keeper : vantor::Object
{
    VANTOR_DECLARE_CLASS(Keeper);
    static vantor::Ref<vantor::Object> s_Kept;
};
vantor::Ref<vantor::Object> Keeper::s_Kept;

::ScriptBehaviour* BehaviourOf(void* self)
{
    return static_cast<::ScriptBehaviour*>(ScriptingObjectGetCachedPtr(static_cast<vantor::Object*>(self)));
}

void Log(void* self, const std::string& event, const std::string& argument = std::string())
{
    Script& script = TestScript();
    script.log.push_back(argument.empty() ? event : event + ":" + argument);
    if (script.action)
        script.action(BehaviourOf(self), event);
    if (script.raiseIn == event)
        vantor::RaiseByName("System", "InvalidOperationException", "%s failed", event.c_str());
}

std::string ClassNameOf(vantor::Object* object)
{
    return object != nullptr ? ScriptingClassGetName(ScriptingObjectGetClass(object)) : "null";
}

template <const char* kEvent> void Event(void* self, const Method*)
{
    Log(self, kEvent);
}

constexpr char kAwake[] = "Awake";
constexpr char kStart[] = "Start";
constexpr char kOnEnable[] = "OnEnable";
constexpr char kOnDisable[] = "OnDisable";
constexpr char kOnDisableInternal[] = "OnDisableINTERNAL";
constexpr char kOnDestroy[] = "OnDestroy";
constexpr char kUpdate[] = "Update";
constexpr char kLateUpdate[] = "LateUpdate";
constexpr char kFixedUpdate[] = "FixedUpdate";
constexpr char kOnGUI[] = "OnGUI";
constexpr char kOnRenderObject[] = "OnRenderObject";
constexpr char kOnDidApply[] = "OnDidApplyAnimationProperties";
constexpr char kOnWillRenderObject[] = "OnWillRenderObject";
constexpr char kOnBecameVisible[] = "OnBecameVisible";
constexpr char kNoArgs[] = "NoArgs";
constexpr char kReset[] = "Reset";
constexpr char kConstructor[] = ".ctor";

// The body runs only when the enumerator is stepped.
vantor::ManagedCoroutine Routine(void* self, const Method*)
{
    Log(self, "Routine");
    co_return;
}

vantor::IEnumerator* Drive(void* self, const Method*)
{
    Log(self, "Drive");
    Script& script = TestScript();
    return static_cast<vantor::IEnumerator*>(script.makeEnumerator ? script.makeEnumerator(BehaviourOf(self))
                                                                   : nullptr);
}

void OnTriggerEnter(void* self, Collider* collider, const Method*)
{
    Log(self, "OnTriggerEnter", ClassNameOf(collider));
}
void OnCollisionEnter(void* self, Collision* collision, const Method*)
{
    Log(self, "OnCollisionEnter", ClassNameOf(collision));
}
void OnControllerColliderHit(void* self, Collision* hit, const Method*)
{
    Log(self, "OnControllerColliderHit", ClassNameOf(hit));
}
void OnApplicationPause(void* self, bool paused, const Method*)
{
    Log(self, "OnApplicationPause", paused ? "true" : "false");
}
void OnLevelWasLoaded(void* self, int32_t level, const Method*)
{
    Log(self, "OnLevelWasLoaded", std::to_string(level));
}
std::string FloatText(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}
void OnJointBreak(void* self, float force, const Method*)
{
    Log(self, "OnJointBreak", FloatText(force));
}

void TakesInt(void* self, int32_t value, const Method*)
{
    Log(self, "TakesInt", std::to_string(value));
}
void TakesFloat(void* self, float value, const Method*)
{
    Log(self, "TakesFloat", FloatText(value));
}
void TakesDouble(void* self, double value, const Method*)
{
    Log(self, "TakesDouble", FloatText(value));
}
void TakesBool(void* self, bool value, const Method*)
{
    Log(self, "TakesBool", value ? "true" : "false");
}
void TakesString(void* self, vantor::ManagedString* value, const Method*)
{
    Log(self, "TakesString", ScriptingStringToUtf8(value));
}
void TakesObject(void* self, vantor::Object* value, const Method*)
{
    Log(self, "TakesObject", ClassNameOf(value));
}
void TakesCollider(void* self, Collider* value, const Method*)
{
    Log(self, "TakesCollider", ClassNameOf(value));
}
void TakesTwo(void* self, int32_t, int32_t, const Method*)
{
    Log(self, "TakesTwo");
}
void Raises(void* self, int32_t, const Method*)
{
    Log(self, "Raises");
    vantor::RaiseByName("System", "InvalidOperationException", "Raises failed");
}

void OnRenderImage(void* self, RenderTexture* source, RenderTexture* destination, const Method*)
{
    Log(self, "OnRenderImage", ClassNameOf(source) + "," + ClassNameOf(destination));
}

void OnAudioFilterRead(void* self, vantor::ArrayOf<float>*, int32_t channels, const Method*)
{
    Log(self, "OnAudioFilterRead", std::to_string(channels));
}

void BeginGUI(void*, int32_t second, int32_t instanceID, int32_t first, const Method*)
{
    TestScript().log.push_back("BeginGUI:" + std::to_string(second) + "," + std::to_string(instanceID != 0) +
                               "," + std::to_string(first));
}
void EndGUI(void*, int32_t first, const Method*)
{
    TestScript().log.push_back("EndGUI:" + std::to_string(first));
}
bool EndGUIFromException(void*, vantor::Object* exception, const Method*)
{
    TestScript().log.push_back("EndGUIFromException:" + ClassNameOf(exception));
    return TestScript().endGUIFromExceptionHandles;
}
vantor::Object* InvokeMember(void*, vantor::Object* target, vantor::ManagedString* name,
                             vantor::Object* argument, const Method*)
{
    TestScript().log.push_back("InvokeMember:" + ClassNameOf(target) + "." + ScriptingStringToUtf8(name) +
                               "(" + ClassNameOf(argument) + ")");
    return nullptr;
}

ScriptingClassPtr ClassByFullName(const std::string& name)
{
    size_t dot = name.rfind('.');
    return BehaviourTestClass(name.substr(0, dot).c_str(), name.substr(dot + 1).c_str());
}

vantor::ArrayOf<vantor::Ref<vantor::SystemType>>* GetRequiredComponents(void*, vantor::SystemType* type,
                                                                        const Method*)
{
    std::string name = ScriptingClassGetName(ScriptingClassFromSystemType(type));
    std::vector<std::string> required;
    for (const auto& entry : TestScript().requirements)
        if (entry.first == name)
            required.push_back(entry.second);
    if (required.empty())
        return nullptr;
    auto* array = vantor::ArrayOf<vantor::Ref<vantor::SystemType>>::New(int32_t(required.size()));
    for (size_t i = 0; i < required.size(); ++i)
        if (required[i] != "null")
            ScriptingArraySetElement(array, int(i),
                                     ScriptingClassGetSystemType(ClassByFullName(required[i])));
    return array;
}

vantor::SystemType* GetParentTypeDisallowingMultipleInclusion(void*, vantor::SystemType* type, const Method*)
{
    std::string name = ScriptingClassGetName(ScriptingClassFromSystemType(type));
    for (const auto& entry : TestScript().singleInstanceBases)
        if (entry.first == name)
            return static_cast<vantor::SystemType*>(
                ScriptingClassGetSystemType(ClassByFullName(entry.second)));
    return nullptr;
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
VANTOR_CLASS_BEGIN(ScriptableObject, "KavraEngine", "ScriptableObject", EngineObject, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(GameObject, "KavraEngine", "GameObject", EngineObject, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Transform, "KavraEngine", "Transform", Component, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Camera, "KavraEngine", "Camera", Behaviour, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Collider, "KavraEngine", "Collider", Component, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(BoxCollider, "KavraEngine", "BoxCollider", Collider, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Texture, "KavraEngine", "Texture", EngineObject, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(RenderTexture, "KavraEngine", "RenderTexture", Texture, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Collision, "KavraEngine", "Collision", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ControllerColliderHit, "KavraEngine", "ControllerColliderHit", vantor::Object,
                   vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ImageEffectOpaque, "KavraEngine", "ImageEffectOpaque", vantor::Attribute,
                   vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ImageEffectTransformsToLDR, "KavraEngine", "ImageEffectTransformsToLDR", vantor::Attribute,
                   vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(GUIUtility, "KavraEngine", "GUIUtility", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("BeginGUI", &BeginGUI)
VANTOR_STATIC_METHOD("EndGUI", &EndGUI)
VANTOR_STATIC_METHOD("EndGUIFromException", &EndGUIFromException)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SetupCoroutine, "KavraEngine", "SetupCoroutine", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("InvokeMember", &InvokeMember)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(AttributeHelperEngine, "KavraEngine", "AttributeHelperEngine", vantor::Object,
                   vantor::kTypePublic)
VANTOR_STATIC_METHOD("GetRequiredComponents", &GetRequiredComponents)
VANTOR_STATIC_METHOD("GetParentTypeDisallowingMultipleInclusion", &GetParentTypeDisallowingMultipleInclusion)
VANTOR_CLASS_END()

// Every life-cycle and per-frame method.
VANTOR_CLASS_BEGIN(Recorder, "Game", "Recorder", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("Awake", &Event<kAwake>)
VANTOR_METHOD("Start", &Event<kStart>)
VANTOR_METHOD("OnEnable", &Event<kOnEnable>)
VANTOR_METHOD("OnDisable", &Event<kOnDisable>)
VANTOR_METHOD("OnDisableINTERNAL", &Event<kOnDisableInternal>)
VANTOR_METHOD("OnDestroy", &Event<kOnDestroy>)
VANTOR_METHOD("Update", &Event<kUpdate>)
VANTOR_METHOD("LateUpdate", &Event<kLateUpdate>)
VANTOR_METHOD("FixedUpdate", &Event<kFixedUpdate>)
VANTOR_METHOD("OnRenderObject", &Event<kOnRenderObject>)
VANTOR_METHOD("OnDidApplyAnimationProperties", &Event<kOnDidApply>)
VANTOR_METHOD("Reset", &Event<kReset>)
VANTOR_CLASS_END()
// Start only.
VANTOR_CLASS_BEGIN(Starter, "Game", "Starter", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("Start", &Event<kStart>)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Settings, "Game", "Settings", ScriptableObject, vantor::kTypePublic)
VANTOR_METHOD("Awake", &Event<kAwake>)
VANTOR_METHOD("OnEnable", &Event<kOnEnable>)
VANTOR_METHOD("OnDisable", &Event<kOnDisable>)
VANTOR_METHOD("OnDisableINTERNAL", &Event<kOnDisableInternal>)
VANTOR_METHOD("OnDestroy", &Event<kOnDestroy>)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Messenger, "Game", "Messenger", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("OnTriggerEnter", &OnTriggerEnter)
VANTOR_METHOD("OnCollisionEnter", &OnCollisionEnter)
VANTOR_METHOD("OnControllerColliderHit", &OnControllerColliderHit)
VANTOR_METHOD("OnApplicationPause", &OnApplicationPause)
VANTOR_METHOD("OnLevelWasLoaded", &OnLevelWasLoaded)
VANTOR_METHOD("OnJointBreak", &OnJointBreak)
VANTOR_METHOD("OnWillRenderObject", &Event<kOnWillRenderObject>)
VANTOR_METHOD("OnBecameVisible", &Routine)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Caller, "Game", "Caller", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("TakesInt", &TakesInt)
VANTOR_METHOD("TakesFloat", &TakesFloat)
VANTOR_METHOD("TakesDouble", &TakesDouble)
VANTOR_METHOD("TakesBool", &TakesBool)
VANTOR_METHOD("TakesString", &TakesString)
VANTOR_METHOD("TakesObject", &TakesObject)
VANTOR_METHOD("TakesCollider", &TakesCollider)
VANTOR_METHOD("TakesTwo", &TakesTwo)
VANTOR_METHOD("NoArgs", &Event<kNoArgs>)
VANTOR_METHOD("Raises", &Raises)
VANTOR_METHOD("Routine", &Routine)
VANTOR_METHOD("Drive", &Drive)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Painter, "Game", "Painter", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("Start", &Event<kStart>)
VANTOR_METHOD("OnGUI", &Event<kOnGUI>)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Filter, "Game", "Filter", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("OnRenderImage", &OnRenderImage)
VANTOR_METHOD_ATTRIBUTE(ImageEffectOpaque, nullptr)
VANTOR_METHOD("OnAudioFilterRead", &OnAudioFilterRead)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(NeedsBox, "Game", "NeedsBox", ScriptBehaviour, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(NeedsRecorder, "Game", "NeedsRecorder", ScriptBehaviour, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SingleBase, "Game", "SingleBase", ScriptBehaviour, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SingleDerived, "Game", "SingleDerived", SingleBase, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(AbstractScript, "Game", "AbstractScript", ScriptBehaviour,
                   vantor::kTypePublic | vantor::kTypeAbstract)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Plain, "Game", "Plain", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
// An empty Update, for the per-frame cost.
VANTOR_CLASS_BEGIN(Empty, "Game", "Empty", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("Update", &Event<kUpdate>)
VANTOR_CLASS_END()

// Its constructor raises when told to.
VANTOR_CLASS_BEGIN(Fragile, "Game", "Fragile", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &Event<kConstructor>)
VANTOR_METHOD("Awake", &Event<kAwake>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Tuned, "Game", "Tuned", ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(gear, vantor::kFieldPublic)
VANTOR_FIELD(grip, vantor::kFieldPublic)
VANTOR_FIELD(label, vantor::kFieldPublic)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_CLASS_END()

// Component search and messages by name: an engine class matched only exactly, and a script without a
// namespace.
VANTOR_CLASS_BEGIN(Animation, "KavraEngine", "Animation", Behaviour, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Outsider, "", "Outsider", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("NoArgs", &Event<kNoArgs>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Keeper, "Game", "Keeper", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_FIELD(s_Kept, vantor::kFieldPublic)
VANTOR_CLASS_END()

namespace
{
const vantor::DescribeFn kBehaviourTestImage[] = {
    &EngineObject::VantorDescribe,
    &Component::VantorDescribe,
    &Behaviour::VantorDescribe,
    &ScriptBehaviour::VantorDescribe,
    &ScriptableObject::VantorDescribe,
    &GameObject::VantorDescribe,
    &Transform::VantorDescribe,
    &Camera::VantorDescribe,
    &Collider::VantorDescribe,
    &BoxCollider::VantorDescribe,
    &Texture::VantorDescribe,
    &RenderTexture::VantorDescribe,
    &Collision::VantorDescribe,
    &ControllerColliderHit::VantorDescribe,
    &ImageEffectOpaque::VantorDescribe,
    &ImageEffectTransformsToLDR::VantorDescribe,
    &GUIUtility::VantorDescribe,
    &SetupCoroutine::VantorDescribe,
    &AttributeHelperEngine::VantorDescribe,
    &Recorder::VantorDescribe,
    &Starter::VantorDescribe,
    &Settings::VantorDescribe,
    &Messenger::VantorDescribe,
    &Caller::VantorDescribe,
    &Painter::VantorDescribe,
    &Filter::VantorDescribe,
    &NeedsBox::VantorDescribe,
    &NeedsRecorder::VantorDescribe,
    &SingleBase::VantorDescribe,
    &SingleDerived::VantorDescribe,
    &AbstractScript::VantorDescribe,
    &Plain::VantorDescribe,
    &Empty::VantorDescribe,
    &Fragile::VantorDescribe,
    &Tuned::VantorDescribe,
    &Animation::VantorDescribe,
    &Outsider::VantorDescribe,
    &Keeper::VantorDescribe,
};
} // namespace
} // namespace image

void RegisterBehaviourTestImage()
{
    vantor::RegisterImage("BehaviourTestEngine.dll", image::kBehaviourTestImage);
}

void SetKeptObject(ScriptingObjectPtr object)
{
    image::Keeper::s_Kept = object;
}

ScriptingClassPtr BehaviourTestClass(const char* nameSpace, const char* name)
{
    return ScriptingClassFromName(ScriptingFindAssemblyImage("BehaviourTestEngine"), nameSpace, name);
}
} // namespace behaviourtest
