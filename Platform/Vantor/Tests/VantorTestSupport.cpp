/*
 * Holds the managed test classes, the image that lists them and the start of the runtime that the
 * tests share. Description blocks bind fields and plain functions to managed names; kTestImage
 * gathers the descriptions and RegisterTestImageOnce hands them to the runtime. EnsureRuntime then
 * makes a temporary folder, writes the metadata there and starts the runtime from it. Once-flags
 * let both be called repeatedly. A few helpers turn managed strings, exceptions and class names
 * into std::string for comparison.
 */
#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include "Platform/Vantor/Tests/ReflectTestImage.h"

#include "Platform/Vantor/VantorRuntime.h"

#include <cstdlib>
#include <mutex>

namespace vtest
{
Ref<Object> Car::s_Garage;
int32_t Car::s_InitCount;
Ref<Object> Holder::s_Root;
// Atomic, because finalizers may run on a thread other than the main one.
std::atomic<int> g_Finalized{0};
std::atomic<int> g_FinalizedOffMain{0};

VANTOR_CLASS_BEGIN(SerializeField, "VantorTests", "SerializeField", Attribute, kTypePublic | kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(OtherAttribute, "VantorTests", "OtherAttribute", Attribute, kTypePublic | kTypeSealed)
VANTOR_CLASS_END()

namespace
{
float Wheel_Scale(Wheel* self, float factor, const Method*)
{
    return self->radius * factor;
}
} // namespace

VANTOR_CLASS_BEGIN(Wheel, "VantorTests", "Wheel", ValueType, kTypePublic | kTypeSealed | kTypeSerializable)
VANTOR_FIELD(radius, kFieldPublic)
VANTOR_FIELD(label, kFieldPublic)
VANTOR_METHOD("Scale", &Wheel_Scale)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(IDriveable, "VantorTests", "IDriveable", Object,
                   kTypePublic | kTypeInterface | kTypeAbstract)
VANTOR_ABSTRACT_METHOD("Drive", int32_t (*)(IDriveable*, int32_t, const Method*))
VANTOR_CLASS_END()

namespace
{
int32_t TensComparer_Compare(TensComparer* self, Object* x, Object* y, const Method*)
{
    Ref<TensComparer> comparer(self);
    // The count goes up before the test, so with calls at zero a failAtCall of 3 refuses the third
    // comparison.
    if (++comparer->calls == comparer->failAtCall)
        RaiseFormatException("comparison %d refused", comparer->calls);
    // Whole tens are compared: 12 and 19 are equal, 19 sorts before 20. Such ties let a test see
    // how a sort treats equal elements.
    const int32_t a = UnboxAs<int32_t>(x) / 10;
    const int32_t b = UnboxAs<int32_t>(y) / 10;
    return a < b ? -1 : (a > b ? 1 : 0);
}
} // namespace

VANTOR_CLASS_BEGIN(TensComparer, "VantorTests", "TensComparer", Object, kTypePublic | kTypeSealed)
VANTOR_INTERFACE(IComparer)
VANTOR_FIELD(calls, kFieldPublic)
VANTOR_FIELD(failAtCall, kFieldPublic)
VANTOR_VIRTUAL_METHOD("Compare", &TensComparer_Compare)
VANTOR_CLASS_END()

namespace
{
void Vehicle_Honk(Vehicle*, const Method*) {}
} // namespace

int32_t Vehicle_GetWheels(Vehicle*, const Method*)
{
    return 4;
}

VANTOR_CLASS_BEGIN(Vehicle, "VantorTests", "Vehicle", Object, kTypePublic | kTypeAbstract)
VANTOR_FIELD(speed, kFieldPublic)
VANTOR_METHOD("Honk", &Vehicle_Honk)
VANTOR_VIRTUAL_METHOD("GetWheels", &Vehicle_GetWheels)
VANTOR_CLASS_END()

namespace
{
void Car_cctor(void*, const Method*)
{
    // Counts its runs, so a test can check how often the class initialiser ran.
    ++Car::s_InitCount;
}
void Car_ctor(Car* self, const Method*)
{
    Ref<Car>(self)->speed = 10;
}
// Shares its name with Vehicle's Honk but takes an int, so a lookup has to go by the parameters
// too.
void Car_Honk(Car*, int32_t, const Method*) {}
int32_t Car_Drive(Car* self, int32_t distance, const Method*)
{
    Ref<Car> car(self);
    car->speed += distance;
    return car->speed;
}
Ref<ManagedString> Car_Configure(Car* self, int32_t speed, float factor, Wheel wheel, ManagedString* name,
                                 int32_t* doubled, const Method*)
{
    Ref<Car> car(self);
    // The product is cut toward zero: speed 7 and factor 1.5 store 10, while doubled is taken from
    // the unscaled speed and gives 14.
    car->speed = static_cast<int32_t>(static_cast<float>(speed) * factor);
    car->front = wheel;
    car->name = name;
    *doubled = speed * 2;
    return car->name;
}
Car* Car_Make(void*, ManagedString* name, const Method*)
{
    Car* car = New<Car>();
    car->name = name;
    return car;
}
// Kept out of line so that the crash passes through separate native frames. Each step adds one:
// Car_Crash with 0 calls CrashMiddle with 1 and CrashInner with 2, which raises "crash at depth
// 2".
[[gnu::noinline]] void CrashInner(int32_t depth)
{
    RaiseArgumentException("crash at depth %d", depth);
}
[[gnu::noinline]] void CrashMiddle(int32_t depth)
{
    CrashInner(depth + 1);
}
void Car_Crash(Car*, int32_t depth, const Method*)
{
    CrashMiddle(depth + 1);
}
Gear Car_GetGear(Car* self, const Method*)
{
    return Ref<Car>(self)->gear;
}
} // namespace

int32_t Car_GetWheels(Car*, const Method*)
{
    // Differs from the 4 of Vehicle, so the result of a virtual call shows which body ran.
    return 3;
}

// Yields the numbers below limit, then the label: a limit of 2 gives 0, 1, "counted". With zero
// the label comes at once. The name is set only after the numbers have been taken.
ManagedCoroutine Car_Count(Car* self, int32_t limit, const Method*)
{
    // A managed object made before the first suspension must survive
    // collections while the coroutine waits.
    Ref<ManagedString> label = StringNew("counted");
    // A negative limit yields a single 0 and then raises on the next step, so a failure after a
    // good value can be tested.
    const int32_t end = limit < 0 ? 1 : limit;
    for (int32_t i = 0; i < end; ++i)
        co_yield Box(i);
    if (limit < 0)
        RaiseFormatException("count failed after %d", 1);
    Ref<Car>(self)->name = label;
    co_yield label;
}

VANTOR_CLASS_BEGIN(Car, "VantorTests", "Car", Vehicle, kTypePublic | kTypeSerializable)
VANTOR_INTERFACE(IDriveable)
VANTOR_FIELD(name, kFieldPublic)
VANTOR_FIELD(gear, kFieldPublic)
VANTOR_FIELD(front, kFieldPublic)
VANTOR_FIELD(cargo, kFieldPublic | kFieldNotSerialized)
VANTOR_FIELD(towed, kFieldPublic)
VANTOR_FIELD(secret, kFieldPrivate)
VANTOR_FIELD_ATTRIBUTE(SerializeField, nullptr)
VANTOR_FIELD_ATTRIBUTE(OtherAttribute, "formerSecret")
VANTOR_STATIC_FIELD(s_Garage, kFieldPublic)
VANTOR_STATIC_FIELD(s_InitCount, kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &Car_cctor)
VANTOR_METHOD(".ctor", &Car_ctor)
VANTOR_METHOD("Honk", &Car_Honk)
VANTOR_METHOD("Drive", &Car_Drive)
VANTOR_METHOD("Configure", &Car_Configure)
VANTOR_STATIC_METHOD("Make", &Car_Make)
VANTOR_METHOD("Crash", &Car_Crash)
VANTOR_METHOD("GetGear", &Car_GetGear)
VANTOR_VIRTUAL_METHOD("GetWheels", &Car_GetWheels)
VANTOR_METHOD("Count", &Car_Count)
VANTOR_CLASS_ATTRIBUTE(SerializeField, nullptr)
VANTOR_CLASS_END()

namespace
{
// Start exists as a static and an instance method with the same int parameter; the results 1 and 2
// tell which one a lookup chose.
int32_t SportsCar_StartStatic(void*, int32_t, const Method*)
{
    return 1;
}
int32_t SportsCar_Start(SportsCar*, int32_t, const Method*)
{
    return 2;
}
} // namespace

VANTOR_CLASS_BEGIN(SportsCar, "VantorTests", "SportsCar", Car, kTypePublic | kTypeSealed | kTypeSerializable)
VANTOR_STATIC_METHOD("Start", &SportsCar_StartStatic)
VANTOR_METHOD("Start", &SportsCar_Start)
VANTOR_CLASS_END()

namespace
{
void Tracked_Finalize(Tracked*, const Method*)
{
    ++g_Finalized;
    if (!IsMainThread())
        ++g_FinalizedOffMain;
}
} // namespace

VANTOR_CLASS_BEGIN(Tracked, "VantorTests", "Tracked", Object, kTypePublic)
VANTOR_FIELD(id, kFieldPublic)
VANTOR_VIRTUAL_METHOD("Finalize", &Tracked_Finalize)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TrackedHolder, "VantorTests", "TrackedHolder", Tracked, kTypePublic)
VANTOR_FIELD(payload, kFieldPublic)
VANTOR_CLASS_END()

namespace
{
// Raises whenever it runs, so the class cannot finish its initialisation.
void BrokenInit_cctor(void*, const Method*)
{
    RaiseFormatException("broken class initialiser");
}
} // namespace

VANTOR_CLASS_BEGIN(BrokenInit, "VantorTests", "BrokenInit", Object, kTypePublic)
VANTOR_STATIC_METHOD(".cctor", &BrokenInit_cctor)
VANTOR_CLASS_END()

namespace
{
void IntHandler_ctor(IntHandler* self, Object* target, void* method, const Method*)
{
    // The untyped pointer is a Method record, not the address of native code.
    DelegateInitialize(self, target, static_cast<const Method*>(method));
}
void IntHandler_Invoke(IntHandler* self, int32_t value, const Method*)
{
    DelegateInvoke<void>(self, value);
}
} // namespace

VANTOR_CLASS_BEGIN(IntHandler, "VantorTests", "IntHandler", MulticastDelegate, kTypePublic | kTypeSealed)
VANTOR_METHOD(".ctor", &IntHandler_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &IntHandler_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Asset, "VantorTests", "Asset", Object, kTypePublic)
VANTOR_FIELD(tag, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Holder, "VantorTests", "Holder", Object, kTypePublic)
VANTOR_FIELD(first, kFieldPublic)
VANTOR_FIELD(assets, kFieldPublic)
VANTOR_FIELD(wheels, kFieldPublic)
VANTOR_FIELD(routine, kFieldPublic)
VANTOR_STATIC_FIELD(s_Root, kFieldPublic)
VANTOR_CLASS_END()

namespace
{
// The list given to RegisterImage: a new test class needs its entry here to belong to the image.
const DescribeFn kTestImage[] = {
    &SerializeField::VantorDescribe,
    &OtherAttribute::VantorDescribe,
    &EnumSlot<Gear>::VantorDescribe,
    &Wheel::VantorDescribe,
    &IDriveable::VantorDescribe,
    &TensComparer::VantorDescribe,
    &Vehicle::VantorDescribe,
    &Car::VantorDescribe,
    &SportsCar::VantorDescribe,
    &Tracked::VantorDescribe,
    &TrackedHolder::VantorDescribe,
    &BrokenInit::VantorDescribe,
    &IntHandler::VantorDescribe,
    &Asset::VantorDescribe,
    &Holder::VantorDescribe,
    &Tracer::VantorDescribe,
    &TracerChild::VantorDescribe,
};

std::string g_Folder;
} // namespace

// Empty until EnsureRuntime has made the folder.
std::string TempFolder()
{
    return g_Folder;
}

void RegisterTestImageOnce()
{
    // May be called directly as well as from EnsureRuntime; the flag keeps the collector and the
    // images from being set up twice.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       InitializeCollector();
                       RegisterImage("VantorTests.dll", kTestImage);
                       RegisterReflectTestImage();
                   });
}

void EnsureRuntime()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // The order counts: the classes must be registered before the metadata is
                       // written, and the metadata must be in the folder before the runtime starts
                       // on it.
                       RegisterTestImageOnce();
                       g_Folder = MakeProcessTemporaryFolder("vantor-tests");
                       ASSERT_FALSE(g_Folder.empty());
                       ASSERT_TRUE(WriteGlobalMetadataToFolder(g_Folder.c_str()));
                       ASSERT_TRUE(RuntimeInitialize(g_Folder.c_str(), g_Folder.c_str(), 1, nullptr));
                   });
}

std::string Utf8(const ManagedString* s)
{
    // One byte more than the text leaves room for the terminating zero, which the resize below
    // takes off again.
    std::string text(StringUtf8Length(s) + 1, '\0');
    StringToUtf8(s, text.data(), text.size());
    text.resize(text.size() - 1);
    return text;
}

std::string ExceptionMessage(Object* exception)
{
    char text[kExceptionMessageBufferSize];
    ExceptionGetMessageUtf8(exception, text, sizeof(text));
    return text;
}

std::string ClassName(const Class* klass)
{
    char name[512];
    return ClassGetFullName(klass, name, sizeof(name));
}

} // namespace vtest

VANTOR_ENUM_BEGIN(vtest::Gear, "VantorTests", "Gear")
VANTOR_ENUM_VALUE(vtest::Gear, Reverse)
VANTOR_ENUM_VALUE(vtest::Gear, Neutral)
VANTOR_ENUM_VALUE(vtest::Gear, First)
VANTOR_CLASS_END()

// The collector scans real stacks: objects kept only in AddressSanitizer's
// fake stack frames would look unreachable.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    // The sanitizer's runtime calls this function by its fixed name at start-up; the attributes
    // keep the symbol although nothing here calls it.
    return "detect_stack_use_after_return=0";
}
