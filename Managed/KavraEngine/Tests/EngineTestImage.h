#pragma once

// Managed classes of the engine API tests ("EngineTest.dll").

#include <string>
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

// Static DisplaysUpdated() and OnLog(condition, stackTrace, type) append a line to Heard().
struct Listener : vantor::Object
{
    VANTOR_DECLARE_CLASS(Listener);
};
std::vector<std::string>& Heard();
// "KavraEngine.TextAsset" until the text-asset API brings its own: an engine asset class that the
// resource look-ups can be asked for by type.
struct TextAssetStandIn : kavraengine::Object
{
    VANTOR_DECLARE_CLASS(TextAssetStandIn);
};
} // namespace enginetest
