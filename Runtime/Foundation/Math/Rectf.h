#pragma once

// A rectangle of floats: origin x, y and size width, height (pixels or normalised units by use).
struct Rectf
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool operator==(const Rectf& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const Rectf& other) const { return !(*this == other); }
};
