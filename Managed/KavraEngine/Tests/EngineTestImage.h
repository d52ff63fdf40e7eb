#pragma once

// Managed classes of the engine API tests ("EngineTest.dll").

#include <string>
#include <vector>

#include "Managed/KavraEngine/Math/Bounds.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/ScriptableObject.h"
#include "Platform/Vantor/VantorClasses.h"

namespace enginetest
{
// Static Record(object) appends the boxed number it is given; static Fail(object) raises
// System.InvalidOperationException "on the pool".
struct Recorder : vantor::Object
{
    VANTOR_DECLARE_CLASS(Recorder);
};

// A script-field holder with one public field of each engine value class, for the stored-form round trip.
struct MathFields : vantor::Object
{
    VANTOR_DECLARE_CLASS(MathFields);
    kavraengine::Vector2 v2;
    kavraengine::Vector3 v3;
    kavraengine::Vector4 v4;
    kavraengine::Rect rect;
    kavraengine::Bounds bounds;
    kavraengine::Color color;
    kavraengine::Color32 c32;
};

// A script-field holder with a Quaternion and a Matrix4x4, for the stored-form round trip.
struct RotationFields : vantor::Object
{
    VANTOR_DECLARE_CLASS(RotationFields);
    kavraengine::Quaternion rotation;
    kavraengine::Matrix4x4 matrix;
};

// Frame-marked converted methods: static Fail(int) raises System.ArgumentException "failed at <n>";
// static Trace() returns StackTraceUtility.ExtractStackTrace reached through a native-to-managed boundary.
struct Thrower : vantor::Object
{
    VANTOR_DECLARE_CLASS(Thrower);
};
// The path under which the compiler named the file of Thrower's methods (the frames' places): relative or
// absolute as that file was compiled, which need not match a test file's own.
const char* ThrowerSourceFile();

// Written from the pool thread too; each test reads it after EndInvoke.
std::vector<int>& RecordedOrder();

// Static DisplaysUpdated(), OnLog(condition, stackTrace, type), SamplesRead(float[]) ("samples <length>")
// PositionSet(int) ("position <n>"), Answered(bool) ("answered true|false") and Delivered(object[])
// ("delivered <length> | <each element's ToString>"), CanvasesWillRender() ("canvases will render"),
// DrivenReapplied(RectTransform) ("reapplied <name>"), FontRebuilt(Font) ("font rebuilt", "font rebuilt
// (null)") and FontCallback() ("font callback") append a line to Heard().
struct Listener : vantor::Object
{
    VANTOR_DECLARE_CLASS(Listener);
};
std::vector<std::string>& Heard();
// A plain class of two reference fields, as records of native lists cross (the lightmap records).
struct TexturePair : vantor::Object
{
    VANTOR_DECLARE_CLASS(TexturePair);
    vantor::Object* first;
    vantor::Object* second;
};
// "Game.RaceSettings": a script's data asset; its constructor sets laps to 3 after the base's.
struct RaceSettings : kavraengine::ScriptableObject
{
    VANTOR_DECLARE_CLASS(RaceSettings);
    int32_t laps;
};
} // namespace enginetest
