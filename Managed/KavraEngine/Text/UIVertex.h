#pragma once

// KavraEngine.UIVertex, UICharInfo and UILineInfo: the records of a text layout. The engine writes them
// straight into managed arrays and lists and the canvas renderer reads UIVertex arrays in place, so their
// layouts are fixed: UIVertex 60 bytes, UICharInfo 12, UILineInfo 8.

#include <cstddef>
#include <cstdint>

#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Math/Vector4.h"

namespace kavraengine
{
struct UIVertex
{
    VANTOR_DECLARE_CLASS(UIVertex);
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;

    // Set by the class initialiser: opaque white, the tangent (1, 0, 0, -1), and a vertex at the origin
    // facing -z with both texture coordinates 0 and those two.
    static Color32 defaultColor;
    static Vector4 defaultTangent;
    static UIVertex defaultVertex;
    // Runs the class initialiser when it has not run yet.
    static void EnsureStatics();
};
static_assert(sizeof(UIVertex) == 60);
static_assert(offsetof(UIVertex, normal) == 12 && offsetof(UIVertex, color) == 24 &&
              offsetof(UIVertex, uv0) == 28 && offsetof(UIVertex, uv1) == 36 &&
              offsetof(UIVertex, tangent) == 44);

// A character of a layout: its cursor position and its advance.
struct UICharInfo
{
    VANTOR_DECLARE_CLASS(UICharInfo);
    Vector2 cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12);

// A line of a layout: the index of its first character and its height.
struct UILineInfo
{
    VANTOR_DECLARE_CLASS(UILineInfo);
    int32_t startCharIdx;
    int32_t height;
};
static_assert(sizeof(UILineInfo) == 8);
} // namespace kavraengine
