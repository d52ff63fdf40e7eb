#pragma once

// Managed classes of the engine API tests ("EngineTest.dll").

#include <vector>

#include "Managed/KavraEngine/Objects/Component.h"
#include "Platform/Vantor/VantorClasses.h"

namespace enginetest
{
// Static Record(object) appends the boxed number it is given; static Fail(object) raises
// System.InvalidOperationException "on the pool".
struct Recorder : vantor::Object
{
    VANTOR_DECLARE_CLASS(Recorder);
};
// "KavraEngine.Rigidbody" until the physics API brings its own: a second engine component class that
// scripts can add by type.
struct RigidbodyStandIn : kavraengine::Component
{
    VANTOR_DECLARE_CLASS(RigidbodyStandIn);
};

// Frame-marked converted methods: static Fail(int) raises System.ArgumentException "failed at <n>";
// static Trace() returns StackTraceUtility.ExtractStackTrace reached through a native-to-managed boundary.
struct Thrower : vantor::Object
{
    VANTOR_DECLARE_CLASS(Thrower);
};

// Written from the pool thread too; each test reads it after EndInvoke.
std::vector<int>& RecordedOrder();
} // namespace enginetest
