/*
 * Decides whether two sets of text generation settings would give the same layout, and registers
 * the settings type and the anchor enum with the runtime. Floats are compared with a tolerance and
 * colours by their 8-bit channels, so differences too small to matter do not count as a change.
 */
#include "Managed/KavraEngine/Text/TextGenerationSettings.h"

#include <cstring>

#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
bool TextGenerationSettings::CompareColors(Color left, Color right)
{
    // The same floats give the same bytes (the usual case of a cache check).
    if (std::memcmp(&left, &right, sizeof(Color)) == 0)
        return true;
    // Colours that differ as floats still match when all four channels convert to the same bytes.
    // This also covers 0.0 against -0.0, which are equal numbers with different bytes.
    const Color32 a = Color32::FromColor(left);
    const Color32 b = Color32::FromColor(right);
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool TextGenerationSettings::CompareVector2(Vector2 left, Vector2 right)
{
    // Each component has to match by itself; the distance between the points is not used.
    return Mathf::NearlyEqual(left.x, right.x) && Mathf::NearlyEqual(left.y, right.y);
}

// The out-of-bounds flag takes part as well: a changed flag changes the layout.
bool TextGenerationSettings::EqualFieldByField(const TextGenerationSettings& other) const
{
    // Evaluation stops at the first difference. The font comes last because comparing two wrappers
    // may need the engine, the other tests only local values. A field added to the settings must
    // be added here as well, or a change to it would go unnoticed.
    return CompareColors(color, other.color) && fontSize == other.fontSize &&
           Mathf::NearlyEqual(scaleFactor, other.scaleFactor) &&
           resizeTextMinSize == other.resizeTextMinSize && resizeTextMaxSize == other.resizeTextMaxSize &&
           Mathf::NearlyEqual(lineSpacing, other.lineSpacing) && fontStyle == other.fontStyle &&
           richText == other.richText && textAnchor == other.textAnchor &&
           resizeTextForBestFit == other.resizeTextForBestFit && updateBounds == other.updateBounds &&
           verticalOverflow == other.verticalOverflow && horizontalOverflow == other.horizontalOverflow &&
           CompareVector2(generationExtents, other.generationExtents) && CompareVector2(pivot, other.pivot) &&
           generateOutOfBounds == other.generateOutOfBounds &&
           // One wrapper is always equal to itself; others need the engine's comparison.
           (font.ptr == other.font.ptr || Object::Equal(font.ptr, other.font.ptr));
}

VANTOR_CLASS_BEGIN(TextGenerationSettings, "KavraEngine", "TextGenerationSettings", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(font, vantor::kFieldPublic)
VANTOR_FIELD(color, vantor::kFieldPublic)
VANTOR_FIELD(fontSize, vantor::kFieldPublic)
VANTOR_FIELD(lineSpacing, vantor::kFieldPublic)
VANTOR_FIELD(richText, vantor::kFieldPublic)
VANTOR_FIELD(scaleFactor, vantor::kFieldPublic)
VANTOR_FIELD(fontStyle, vantor::kFieldPublic)
VANTOR_FIELD(textAnchor, vantor::kFieldPublic)
VANTOR_FIELD(resizeTextForBestFit, vantor::kFieldPublic)
VANTOR_FIELD(resizeTextMinSize, vantor::kFieldPublic)
VANTOR_FIELD(resizeTextMaxSize, vantor::kFieldPublic)
VANTOR_FIELD(updateBounds, vantor::kFieldPublic)
VANTOR_FIELD(verticalOverflow, vantor::kFieldPublic)
VANTOR_FIELD(horizontalOverflow, vantor::kFieldPublic)
VANTOR_FIELD(generationExtents, vantor::kFieldPublic)
VANTOR_FIELD(pivot, vantor::kFieldPublic)
VANTOR_FIELD(generateOutOfBounds, vantor::kFieldPublic)
VANTOR_CLASS_END()
} // namespace kavraengine

// Registered under its full name because this part lies outside the namespace.
VANTOR_ENUM_BEGIN(kavraengine::TextAnchor, "KavraEngine", "TextAnchor")
VANTOR_CLASS_END()
