#pragma once

// The medal colours, and ColourPalette: a grid of 22 columns by 9 rows of colours from hue and lightness
// (column 0 a grey scale, columns 1-21 full saturation at hues 17 degrees apart), with conversions between
// colours and hexadecimal text.

#include <cstdint>

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct MedalColours : vantor::Object
{
    VANTOR_DECLARE_CLASS(MedalColours);
    static kavraengine::Color32 Gold() { return {208, 177, 0, 255}; }
    static kavraengine::Color32 Silver() { return {189, 189, 189, 255}; }
    static kavraengine::Color32 Bronze() { return {142, 83, 0, 255}; }
};

struct ColourPalette : vantor::Object
{
    VANTOR_DECLARE_CLASS(ColourPalette);
    int32_t columnCount;
    int32_t rowCount;
    // [column, row], stored column by column (the runtime has one-dimensional arrays only).
    vantor::Ref<vantor::ArrayOf<kavraengine::Color32>> cells;

    // A complete palette (the constructor fills every cell).
    static ColourPalette* New();
    void Construct();

    // [Limit: 0 <= column < 22, 0 <= row < 9, else System.IndexOutOfRangeException]
    kavraengine::Color32 GetColour(int32_t column, int32_t row) const;

    // Packed ARGB (alpha in bits 24-31) of hue [degrees], saturation and lightness [0, 1]; alpha counts as
    // 0 or 1 (limited) and becomes 0 or 255.
    static int32_t HslToRgb(int32_t alpha, float hue, float saturation, float lightness);
    // Characters 0-1, 2-3 and 4-5 as hexadecimal red, green and blue (white space around a pair allowed),
    // alpha 1. Fewer than six characters raise System.ArgumentOutOfRangeException, a pair that is no
    // hexadecimal number System.FormatException.
    static kavraengine::Color HexToColour(vantor::ManagedString* text);
    // Six upper-case hexadecimal digits of red, green and blue.
    static vantor::ManagedString* ColourToHex(kavraengine::Color32 colour);

    static constexpr int32_t kColumns = 22;
    static constexpr int32_t kRows = 9;
};
} // namespace game
