#pragma once

// KavraEngine.Rect: x, y, width, height as 32-bit floats. The right edge is x + width, the bottom edge
// y + height; negative sizes are kept as they are.

#include <cstdint>

#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct Rect
{
    VANTOR_DECLARE_CLASS(Rect);
    float x;
    float y;
    float width;
    float height;

    float GetX() const { return x; }
    void SetX(float v) { x = v; }
    float GetY() const { return y; }
    void SetY(float v) { y = v; }
    float GetWidth() const { return width; }
    void SetWidth(float v) { width = v; }
    float GetHeight() const { return height; }
    void SetHeight(float v) { height = v; }

    Vector2 GetPosition() const { return {x, y}; }
    Vector2 GetSize() const { return {width, height}; }
    Vector2 GetCenter() const { return {x + width * 0.5f, y + height * 0.5f}; }
    void SetCenter(Vector2 point)
    {
        x = point.x - width * 0.5f;
        y = point.y - height * 0.5f;
    }
    float GetMinX() const { return x; }
    float GetMinY() const { return y; }
    float GetMaxX() const { return width + x; }
    float GetMaxY() const { return height + y; }
    // The right (bottom) edge stays where it is.
    void SetMinX(float v)
    {
        width = (width + x) - v;
        x = v;
    }
    void SetMinY(float v)
    {
        height = (height + y) - v;
        y = v;
    }
    void SetMaxX(float v) { width = v - x; }
    void SetMaxY(float v) { height = v - y; }

    // Half open: the left and top edges are inside, the right and bottom edges outside.
    bool ContainsPoint(Vector2 p) const
    {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    bool ContainsPoint(Vector3 p) const { return ContainsPoint(Vector2{p.x, p.y}); }

    // Plain float comparison: NaN never equal.
    static bool EqualsExact(Rect a, Rect b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    static bool NotEqualsExact(Rect a, Rect b)
    {
        return a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height;
    }

    // Combined in the order x, width, y, height.
    int32_t GetHashCode() const
    {
        return math::CombineHash(math::FloatHash(x), math::FloatHash(width), math::FloatHash(y),
                                 math::FloatHash(height));
    }
    // True only for a boxed Rect with equal fields (NaN equal to NaN).
    bool Equals(vantor::Object* other) const;
    vantor::ManagedString* ToString() const;
};
static_assert(sizeof(Rect) == 16);
} // namespace kavraengine
