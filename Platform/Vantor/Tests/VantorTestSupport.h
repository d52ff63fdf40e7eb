#pragma once
// Classes of the test image "VantorTests.dll" and the fixture that starts the
// runtime once from a temporary managed folder.

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

namespace vtest
{
using namespace vantor;

struct SerializeField : Attribute
{
    VANTOR_DECLARE_CLASS(SerializeField);
};
struct OtherAttribute : Attribute
{
    VANTOR_DECLARE_CLASS(OtherAttribute);
};

enum class Gear : int32_t
{
    Reverse = -1,
    Neutral = 0,
    First = 1,
};

// A value type holding a reference (nested inside other records).
struct Wheel
{
    VANTOR_DECLARE_CLASS(Wheel);
    float radius;
    Ref<ManagedString> label;
};

struct IDriveable : Object
{
    VANTOR_DECLARE_CLASS(IDriveable);
};

// Orders boxed ints by their tens only, so 12 and 15 tie; raises System.FormatException on the call
// numbered failAtCall (0: never) and counts its calls.
struct TensComparer : Object
{
    VANTOR_DECLARE_CLASS(TensComparer);
    int32_t calls;
    int32_t failAtCall;
};

struct Vehicle : Object
{
    VANTOR_DECLARE_CLASS(Vehicle);
    int32_t speed;
};

struct Car : Vehicle
{
    VANTOR_DECLARE_CLASS(Car);
    Ref<ManagedString> name;
    Gear gear;
    Wheel front;
    Ref<ArrayOf<Ref<Object>>> cargo;
    Ref<Car> towed;
    int32_t secret;
    static Ref<Object> s_Garage;
    static int32_t s_InitCount;
};

// Declares a parameterless "Honk" and a one-parameter "Honk", plus statics
// and instance overloads in a fixed order for the method search rules.
struct SportsCar : Car
{
    VANTOR_DECLARE_CLASS(SportsCar);
};

// Counts finaliser runs and where they ran.
struct Tracked : Object
{
    VANTOR_DECLARE_CLASS(Tracked);
    int32_t id;
};

// A finaliser and a reference: the collector must scan it and run its finaliser.
struct TrackedHolder : Tracked
{
    VANTOR_DECLARE_CLASS(TrackedHolder);
    Ref<Object> payload;
};

struct BrokenInit : Object
{
    VANTOR_DECLARE_CLASS(BrokenInit);
};

// Test delegate type: void(int32).
struct IntHandler : MulticastDelegate
{
    VANTOR_DECLARE_CLASS(IntHandler);
};

// Liveness targets.
struct Asset : Object
{
    VANTOR_DECLARE_CLASS(Asset);
    int32_t tag;
};
struct Holder : Object
{
    VANTOR_DECLARE_CLASS(Holder);
    Ref<Object> first;
    Ref<ArrayOf<Ref<Asset>>> assets;
    Ref<ArrayOf<Wheel>> wheels;
    Ref<Object> routine;
    static Ref<Object> s_Root;
};

// Stack-trace and reflection subject: converted methods with frame markers.
struct Tracer : Object
{
    VANTOR_DECLARE_CLASS(Tracer);
    int32_t value;
    static int32_t s_Noted;
    static Ref<Object> s_LastSender;
    static Ref<Object> s_LastArgs;
};
struct TracerChild : Tracer
{
    VANTOR_DECLARE_CLASS(TracerChild);
};

// Converted functions used by tests.
int32_t Vehicle_GetWheels(Vehicle* self, const Method*);
int32_t Car_GetWheels(Car* self, const Method*);
ManagedCoroutine Car_Count(Car* self, int32_t limit, const Method*);

// Finaliser bookkeeping.
extern std::atomic<int> g_Finalized;
extern std::atomic<int> g_FinalizedOffMain;

void RegisterTestImageOnce();
void EnsureRuntime();
std::string TempFolder();
std::string Utf8(const ManagedString* s);

// Message of a managed exception caught from `body`, and its class.
template <class Body> inline Object* CatchManaged(Body body)
{
    try
    {
        body();
    }
    catch (const ManagedException& e)
    {
        return e.GetObject();
    }
    return nullptr;
}

std::string ExceptionMessage(Object* exception);
std::string ClassName(const Class* klass);

// Overwrites the stack below the caller so no stale pointer of the helpers survives.
[[gnu::noinline]] inline void ClearStack()
{
    volatile char area[32768];
    std::memset(const_cast<char*>(area), 0, sizeof(area));
}

class VantorTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureRuntime(); }
};

} // namespace vtest

VANTOR_DECLARE_ENUM(vtest::Gear);
