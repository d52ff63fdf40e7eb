/*
 * Builds an image of managed classes in native code: structs without members of their own, small
 * method bodies, and describe blocks that tie a body's address to a script method name.
 * RegisterCacheTestImage hands the table of describe functions to the runtime, and CacheTestClass
 * then finds a class by namespace and name. RegisterEngineClassStandIns supplies two native class
 * IDs through a callback. PointRecordAtCacheTestImage writes the image and the classes it looks up
 * into the shared script manager record, so it has to come after the image is registered and the
 * runtime can answer lookups.
 */
#include "Runtime/Scripting/Tests/ScriptCacheTestImage.h"

#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace cachetest
{
using vantor::Method;
namespace
{
// The struct gets nothing but its base and the runtime's class declaration; managed name, flags
// and methods come from the describe blocks further down. The base is named again there, so
// changing a class's parent means editing both places. The closing semicolon is left to the use of
// the macro.
#define CACHE_TEST_CLASS(NAME, BASE)                                                                         \
    struct NAME : BASE                                                                                       \
    {                                                                                                        \
        VANTOR_DECLARE_CLASS(NAME);                                                                          \
    }

// Engine stand-ins.
CACHE_TEST_CLASS(EngineObject, vantor::Object);
CACHE_TEST_CLASS(Component, EngineObject);
CACHE_TEST_CLASS(Behaviour, Component);
CACHE_TEST_CLASS(ScriptBehaviour, Behaviour);
CACHE_TEST_CLASS(ScriptableObject, EngineObject);
CACHE_TEST_CLASS(Transform, Component);
CACHE_TEST_CLASS(Collider, Component);
CACHE_TEST_CLASS(Texture, EngineObject);
// Deriving from Texture matters for OnRenderImage: a RenderTexture argument also fits a Texture
// parameter, but the two remain distinct classes.
CACHE_TEST_CLASS(RenderTexture, Texture);
CACHE_TEST_CLASS(BitStream, vantor::Object);
CACHE_TEST_CLASS(NetworkMessageInfo, vantor::Object);
CACHE_TEST_CLASS(Collision, vantor::Object);
CACHE_TEST_CLASS(Collision2D, vantor::Object);
CACHE_TEST_CLASS(NetworkPlayer, vantor::Object);
// Derives from the runtime's Attribute class because Car attaches it to Honk and Beep as a method
// attribute; Drive is left without it for contrast.
CACHE_TEST_CLASS(RPC, vantor::Attribute);

// Scripts.
CACHE_TEST_CLASS(VehicleBase, ScriptBehaviour);
// Has VehicleBase between itself and ScriptBehaviour, so Awake can be found only on the parent,
// while Update exists on both levels with different parameters.
CACHE_TEST_CLASS(Car, VehicleBase);
CACHE_TEST_CLASS(BadCar, ScriptBehaviour);
// The describe block gives it the managed name "Transform" in namespace "Game", so the image holds
// two classes of that simple name and only the namespace separates them from each other.
CACHE_TEST_CLASS(Transform2, ScriptBehaviour); // named like nothing; a plain script
// Listed among the scripts, but described in namespace "KavraEngine" and derived from Collider.
// That makes it the narrower parameter type in BadCar's OnTriggerEnter, where Car takes a
// Component.
CACHE_TEST_CLASS(BoxCollider, Collider);
CACHE_TEST_CLASS(Settings, ScriptableObject);
CACHE_TEST_CLASS(AbstractScript, ScriptBehaviour);
// Has an Update method but derives straight from the runtime's Object, which gives a class with a
// message name outside the ScriptBehaviour and ScriptableObject branches.
CACHE_TEST_CLASS(Plain, vantor::Object);
CACHE_TEST_CLASS(CoroutineStart, ScriptBehaviour);
CACHE_TEST_CLASS(NetworkScript, ScriptBehaviour);
#undef CACHE_TEST_CLASS

// Shared bodies for the describe blocks. The first parameter is the instance and the last the
// method; whatever stands between them is the managed parameter list, so TakesTwoInts describes a
// method with two 32-bit integers. The blocks pass only a name and an address, so changing a
// signature here changes every described method that uses it.
void None(void*, const Method*) {}
void TakesInt(void*, int32_t, const Method*) {}
void TakesTwoInts(void*, int32_t, int32_t, const Method*) {}
void TakesBool(void*, bool, const Method*) {}
void TakesObject(void*, vantor::Object*, const Method*) {}
void TakesComponent(void*, Component*, const Method*) {}
void TakesBoxCollider(void*, BoxCollider*, const Method*) {}
void TakesTextureAndRenderTexture(void*, Texture*, RenderTexture*, const Method*) {}
void TakesRenderTexture(void*, RenderTexture*, const Method*) {}
void TakesFloatsAndString(void*, vantor::ArrayOf<float>*, vantor::ManagedString*, const Method*) {}
void TakesFloatsAndInt(void*, vantor::ArrayOf<float>*, int32_t, const Method*) {}
void TakesNetworkPlayer(void*, NetworkPlayer*, const Method*) {}
void TakesBitStream(void*, BitStream*, const Method*) {}
void TakesBitStreamAndInfo(void*, BitStream*, NetworkMessageInfo*, const Method*) {}
void TakesInfoAndInt(void*, NetworkMessageInfo*, int32_t, const Method*) {}
// Serves for its IEnumerator return type; the null result means there is nothing to step through
// if a test were to invoke it.
vantor::IEnumerator* Coroutine(void*, const Method*)
{
    return nullptr;
}
int32_t ReturnsInt(void*, const Method*)
{
    return 1;
}
} // namespace

// The C++ name and the managed name differ here: lookups have to ask for "Object" in
// "KavraEngine". It is a different class from System.Object, which the record takes from the core
// library.
VANTOR_CLASS_BEGIN(EngineObject, "KavraEngine", "Object", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Component, "KavraEngine", "Component", EngineObject, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Behaviour, "KavraEngine", "Behaviour", Component, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ScriptBehaviour, "KavraEngine", "ScriptBehaviour", Behaviour, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(ScriptableObject, "KavraEngine", "ScriptableObject", EngineObject, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Transform, "KavraEngine", "Transform", Component, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Collider, "KavraEngine", "Collider", Component, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Texture, "KavraEngine", "Texture", EngineObject, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(RenderTexture, "KavraEngine", "RenderTexture", Texture, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(BitStream, "KavraEngine", "BitStream", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(NetworkMessageInfo, "KavraEngine", "NetworkMessageInfo", vantor::Object,
                   vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Collision, "KavraEngine", "Collision", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Collision2D, "KavraEngine", "Collision2D", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(NetworkPlayer, "KavraEngine", "NetworkPlayer", vantor::Object, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(RPC, "KavraEngine", "RPC", vantor::Attribute, vantor::kTypePublic)
VANTOR_CLASS_END()

// Awake and Update here; Car's Update hides this one.
VANTOR_CLASS_BEGIN(VehicleBase, "Game", "VehicleBase", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("Awake", &None)
VANTOR_METHOD("Update", &TakesInt)
VANTOR_CLASS_END()

// Every rule passing. The first of two OnGUI overloads wins.
VANTOR_CLASS_BEGIN(Car, "Game", "Car", VehicleBase, vantor::kTypePublic)
VANTOR_METHOD("Update", &None)
VANTOR_METHOD("Start", &ReturnsInt)
VANTOR_METHOD("OnGUI", &None)
VANTOR_METHOD("OnGUI", &TakesInt)
VANTOR_STATIC_METHOD("LateUpdate", &TakesInt)
VANTOR_METHOD("OnRenderImage", &TakesTextureAndRenderTexture)
VANTOR_METHOD("OnAudioFilterRead", &TakesFloatsAndInt)
VANTOR_METHOD("OnSerializeNetworkView", &TakesBitStreamAndInfo)
VANTOR_METHOD("OnTriggerEnter", &TakesComponent)
VANTOR_METHOD("OnCollisionEnter", &TakesObject)
VANTOR_METHOD("OnApplicationPause", &TakesBool)
VANTOR_METHOD("OnPlayerConnected", &TakesNetworkPlayer)
VANTOR_METHOD("OnLevelWasLoaded", &TakesInt)
VANTOR_METHOD("OnBecameVisible", &Coroutine)
VANTOR_METHOD("Honk", &None)
VANTOR_METHOD_ATTRIBUTE(RPC, nullptr)
VANTOR_METHOD("Beep", &None)
VANTOR_METHOD_ATTRIBUTE(RPC, nullptr)
VANTOR_METHOD("Drive", &None)
VANTOR_CLASS_END()

// Every rule failing once.
VANTOR_CLASS_BEGIN(BadCar, "Game", "BadCar", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("Update", &TakesInt)
VANTOR_METHOD("LateUpdate", &Coroutine)
VANTOR_METHOD("OnRenderImage", &TakesRenderTexture)
VANTOR_METHOD("OnAudioFilterRead", &TakesFloatsAndString)
VANTOR_METHOD("OnNetworkInstantiate", &TakesInfoAndInt)
VANTOR_METHOD("OnTriggerEnter", &TakesBoxCollider)
VANTOR_METHOD("OnApplicationQuit", &TakesInt)
VANTOR_METHOD("OnCollisionExit", &TakesTwoInts)
VANTOR_METHOD("OnCollisionEnter", &TakesInt)
VANTOR_METHOD("OnApplicationPause", &TakesInt)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Transform2, "Game", "Transform", ScriptBehaviour, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(BoxCollider, "KavraEngine", "BoxCollider", Collider, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Settings, "Game", "Settings", ScriptableObject, vantor::kTypePublic)
VANTOR_METHOD("Awake", &None)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(AbstractScript, "Game", "AbstractScript", ScriptBehaviour,
                   vantor::kTypePublic | vantor::kTypeAbstract)
VANTOR_METHOD("Update", &None)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Plain, "Game", "Plain", vantor::Object, vantor::kTypePublic)
VANTOR_METHOD("Update", &None)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(CoroutineStart, "Game", "CoroutineStart", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("Start", &Coroutine)
VANTOR_METHOD("Main", &Coroutine)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(NetworkScript, "Game", "NetworkScript", ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD("OnSerializeNetworkView", &TakesBitStream)
VANTOR_CLASS_END()

namespace
{
// A new class needs three things: its struct, its describe block and an entry here. In the present
// order a base that belongs to this image stands before the classes derived from it.
const vantor::DescribeFn kCacheTestImage[] = {
    &EngineObject::VantorDescribe,
    &Component::VantorDescribe,
    &Behaviour::VantorDescribe,
    &ScriptBehaviour::VantorDescribe,
    &ScriptableObject::VantorDescribe,
    &Transform::VantorDescribe,
    &Collider::VantorDescribe,
    &Texture::VantorDescribe,
    &RenderTexture::VantorDescribe,
    &BitStream::VantorDescribe,
    &NetworkMessageInfo::VantorDescribe,
    &Collision::VantorDescribe,
    &Collision2D::VantorDescribe,
    &NetworkPlayer::VantorDescribe,
    &RPC::VantorDescribe,
    &VehicleBase::VantorDescribe,
    &Car::VantorDescribe,
    &BadCar::VantorDescribe,
    &Transform2::VantorDescribe,
    &BoxCollider::VantorDescribe,
    &Settings::VantorDescribe,
    &AbstractScript::VantorDescribe,
    &Plain::VantorDescribe,
    &CoroutineStart::VantorDescribe,
    &NetworkScript::VantorDescribe,
};
} // namespace

void RegisterCacheTestImage()
{
    // Registered with the ".dll" ending, while the lookups below ask for "CacheTestEngine" without
    // it.
    vantor::RegisterImage("CacheTestEngine.dll", kCacheTestImage);
}

ScriptingClassPtr CacheTestClass(const char* nameSpace, const char* name)
{
    // The image is looked up again on each call and not kept, so a call depends on the image being
    // registered at that moment.
    return ScriptingClassFromName(ScriptingFindAssemblyImage("CacheTestEngine"), nameSpace, name);
}

namespace
{
void RegisterStandIns()
{
    // Collider goes first because the next registration names it as its base class.
    Object::RegisterClass(ClassID::Collider, ClassID::Component, "Collider", 0, nullptr, true);
    Object::RegisterClass(ClassID::BoxCollider, ClassID::Collider, "BoxCollider", 0, nullptr, true);
}
} // namespace

void RegisterEngineClassStandIns()
{
    // Hands over the function instead of calling it, so the two classes are entered when the
    // registry runs its callbacks; the other three callback slots stay null.
    RegisterClassCallbacks(ClassID::Collider, &RegisterStandIns, nullptr, nullptr, nullptr);
}

void PointRecordAtCacheTestImage()
{
    // Taken by reference: the assignments below change the shared record itself, not a copy.
    ScriptManagerRecord& record = GetScriptManagerRecord();
    // Replaces the whole list, so this image is the single one left in the record.
    record.images = {ScriptingFindAssemblyImage("CacheTestEngine")};
    CommonScriptingClasses& common = record.commonClasses;
    // The System types come from the core library image, not from the test image, so they need a
    // separate lookup.
    ScriptingImagePtr core = ScriptingGetCoreLibraryImage();
    common.engineObject = CacheTestClass("KavraEngine", "Object");
    common.scriptBehaviour = CacheTestClass("KavraEngine", "ScriptBehaviour");
    common.scriptableObject = CacheTestClass("KavraEngine", "ScriptableObject");
    common.renderTexture = CacheTestClass("KavraEngine", "RenderTexture");
    common.bitStream = CacheTestClass("KavraEngine", "BitStream");
    common.networkMessageInfo = CacheTestClass("KavraEngine", "NetworkMessageInfo");
    common.collision = CacheTestClass("KavraEngine", "Collision");
    common.collision2D = CacheTestClass("KavraEngine", "Collision2D");
    common.rpc = CacheTestClass("KavraEngine", "RPC");
    // The root of managed classes, kept apart from engineObject above, which is the test image's
    // own "Object".
    common.systemObject = ScriptingClassFromName(core, "System", "Object");
    common.systemBoolean = ScriptingClassFromName(core, "System", "Boolean");
    common.int_32 = ScriptingClassFromName(core, "System", "Int32");
    common.floatSingle = ScriptingClassFromName(core, "System", "Single");
    common.iEnumerator = ScriptingClassFromName(core, "System.Collections", "IEnumerator");
    // Built from floatSingle, so that has to be filled first. Rank 1 gives the class of float[],
    // the first parameter of the OnAudioFilterRead bodies.
    common.floatSingleArray = ScriptingClassGetArrayClass(common.floatSingle, 1);
}
} // namespace cachetest
