#pragma once

// KavraEngine.RectOffset: pixel offsets on the four sides of a rectangle, held natively (four 32-bit
// integers left, right, top, bottom) behind the first field. An offset made on its own owns its native
// memory and frees it when finalised; one handed out by a style points into the style's record, keeps the
// style alive through sourceStyle and frees nothing.

#include <cstdint>

#include "Managed/KavraEngine/Math/Rect.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct GUIStyle;

struct RectOffset : vantor::Object
{
    VANTOR_DECLARE_CLASS(RectOffset);
    void* nativePtr;
    vantor::Ref<GUIStyle> sourceStyle;

    static RectOffset* New();
    static RectOffset* New(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // A wrapper of an offset inside the style's native record.
    static RectOffset* NewInStyle(GUIStyle* sourceStyle, void* source);
    void Construct();
    void Finalize();

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    int32_t get_horizontal();
    int32_t get_vertical();
    // The rectangle grown by the offsets, and shrunk by them.
    Rect Add(Rect rect);
    Rect Remove(Rect rect);
    vantor::ManagedString* ToString();
};
} // namespace kavraengine
