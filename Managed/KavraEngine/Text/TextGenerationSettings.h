#pragma once

// KavraEngine.TextGenerationSettings and TextAnchor: how a text generator lays a text out. The fields
// travel one by one to the engine in this order; bools sit in 32-bit slots, generateOutOfBounds is one
// byte padded to the record's 96.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Text/Font.h"

namespace kavraengine
{
// Rows from the top: left, centre and right of the upper, middle and lower row.
enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

struct TextGenerationSettings
{
    VANTOR_DECLARE_CLASS(TextGenerationSettings);
    vantor::Ref<Font> font;
    Color color;
    int32_t fontSize;
    float lineSpacing;
    bool richText;
    float scaleFactor;
    FontStyle fontStyle;
    TextAnchor textAnchor;
    bool resizeTextForBestFit;
    int32_t resizeTextMinSize;
    int32_t resizeTextMaxSize;
    bool updateBounds;
    int32_t verticalOverflow;   // 1: no vertical limit
    int32_t horizontalOverflow; // 1: no wrapping
    Vector2 generationExtents;
    Vector2 pivot;
    bool generateOutOfBounds;

    // Colours equal in 8 bits a channel, sizes, flags and modes equal, the scale, spacing, extents and
    // pivot nearly equal, the fonts the same engine object, and the out-of-bounds flag equal.
    // A caller that keeps its settings passes the same bytes again: equal without the field compare
    // (identical settings lay out identically, also where a field is not a number).
    bool Equals(const TextGenerationSettings& other) const
    {
        return std::memcmp(static_cast<const void*>(this), static_cast<const void*>(&other), sizeof(*this)) ==
                   0 ||
               EqualFieldByField(other);
    }

private:
    bool EqualFieldByField(const TextGenerationSettings& other) const;
    static bool CompareColors(Color left, Color right);
    static bool CompareVector2(Vector2 left, Vector2 right);
};
static_assert(sizeof(TextGenerationSettings) == 96);
static_assert(offsetof(TextGenerationSettings, color) == 8 &&
              offsetof(TextGenerationSettings, fontSize) == 24 &&
              offsetof(TextGenerationSettings, richText) == 32 &&
              offsetof(TextGenerationSettings, scaleFactor) == 36 &&
              offsetof(TextGenerationSettings, resizeTextForBestFit) == 48 &&
              offsetof(TextGenerationSettings, updateBounds) == 60 &&
              offsetof(TextGenerationSettings, generationExtents) == 72 &&
              offsetof(TextGenerationSettings, pivot) == 80 &&
              offsetof(TextGenerationSettings, generateOutOfBounds) == 88);
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::TextAnchor);
