#pragma once

// Where each on-screen driving control sits and how large it is, for the three touch control sets: set A
// (tilt steering, scheme 0), set B (the touch steering control, scheme 1), set C (two steer buttons,
// scheme 2). One static JSON tree, which the saved profile carries by reference:
//
//   { touchControls: { <set>: { <control>: { x, y, width, height } } } }
//
// every value a text; a control emptied by a reset is the empty text instead of a record. A value that is
// not stored takes the standard arrangement computed from ControlLayoutDefaults; a stored value that does
// not parse reads 0 (x and y through the float parse, width and height through the integer parse, so
// "205.5" reads 0). A text or a list on the path where an object belongs reads as absent and is replaced
// by a new object when stored into. Main thread only. The static fields start zero (no initialiser).

#include <cstdint>

#include "Managed/KavraEngine/Math/Vector4.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct JsonNode;

// The measured control area and the figures derived from it: all 0 until the area's probe has measured.
struct ControlLayoutDefaults : vantor::Object
{
    VANTOR_DECLARE_CLASS(ControlLayoutDefaults);

    static int32_t AreaWidth;
    static int32_t AreaHeight;
    static int32_t HalfWidth;
    static int32_t HalfHeight;
    static int32_t Width5Pct;
    static int32_t Width10Pct;
    static int32_t Width20Pct;
    static int32_t Width25Pct;
    static int32_t Width30Pct;
    static int32_t Width40Pct;

    // Fills every field from the area's size, in the probe's order: the products in single precision,
    // rounded to the nearest integer with halves to even.
    static void Measure(int32_t width, int32_t height);
    // Every field back to 0.
    static void Clear();
};

struct ControlLayout : vantor::Object
{
    VANTOR_DECLARE_CLASS(ControlLayout);

    static vantor::Ref<JsonNode> Node; // absent until the first read or store, or the profile's load

    // (x, y, width, height) of one control; the node is made from the blank document first when absent.
    static kavraengine::Vector4 GetSetAControl1();
    static kavraengine::Vector4 GetSetAControl2();
    static kavraengine::Vector4 GetSetAControl3();
    static kavraengine::Vector4 GetSetAControl4();
    static kavraengine::Vector4 GetSetAControl5();
    static kavraengine::Vector4 GetSetBControl0();
    static kavraengine::Vector4 GetSetBControl1();
    static kavraengine::Vector4 GetSetBControl2();
    static kavraengine::Vector4 GetSetBControl3();
    static kavraengine::Vector4 GetSetBControl4();
    static kavraengine::Vector4 GetSetBControl5();
    static kavraengine::Vector4 GetSetCControl6();
    static kavraengine::Vector4 GetSetCControl7();
    static kavraengine::Vector4 GetSetCControl1();
    static kavraengine::Vector4 GetSetCControl2();
    static kavraengine::Vector4 GetSetCControl3();
    static kavraengine::Vector4 GetSetCControl4();
    static kavraengine::Vector4 GetSetCControl5();

    static void SetSetAControl1(float x, float y, float width, float height);
    static void SetSetAControl2(float x, float y, float width, float height);
    static void SetSetAControl3(float x, float y, float width, float height);
    static void SetSetAControl4(float x, float y, float width, float height);
    static void SetSetAControl5(float x, float y, float width, float height);
    static void SetSetBControl0(float x, float y, float width, float height);
    static void SetSetBControl1(float x, float y, float width, float height);
    static void SetSetBControl2(float x, float y, float width, float height);
    static void SetSetBControl3(float x, float y, float width, float height);
    static void SetSetBControl4(float x, float y, float width, float height);
    static void SetSetBControl5(float x, float y, float width, float height);
    static void SetSetCControl6(float x, float y, float width, float height);
    static void SetSetCControl7(float x, float y, float width, float height);
    static void SetSetCControl1(float x, float y, float width, float height);
    static void SetSetCControl2(float x, float y, float width, float height);
    static void SetSetCControl3(float x, float y, float width, float height);
    static void SetSetCControl4(float x, float y, float width, float height);
    static void SetSetCControl5(float x, float y, float width, float height);

    // Each value as float text (seven significant digits), walking the path from the node again; a control
    // entry that is not a record is replaced by one.
    static void StoreControl(vantor::ManagedString* setKey, vantor::ManagedString* controlKey, float x,
                             float y, float width, float height);
    // Every control of the set becomes the empty text; without a node nothing happens.
    static void ResetSetA();
    static void ResetSetB();
    static void ResetSetC();
};
} // namespace game
