#pragma once

// KavraEngine.LayerMask: 32 layer bits (bit n: layer n) with the look-ups between layer numbers and names.

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct LayerMask
{
    VANTOR_DECLARE_CLASS(LayerMask);
    int32_t m_Mask;

    int32_t GetValue() const { return m_Mask; }
    void SetValue(int32_t value) { m_Mask = value; }
    // The implicit conversions: bits unchanged, so every layer is -1.
    static int32_t ToInt(LayerMask mask) { return mask.m_Mask; }
    static LayerMask FromInt(int32_t value) { return LayerMask{value}; }

    // Empty, with the error logged, for a layer outside 0-31.
    static vantor::ManagedString* LayerToName(int32_t layer);
    // -1 for a name that is no layer.
    static int32_t NameToLayer(vantor::ManagedString* layerName);
    // The bits of the named layers; names that are no layer add nothing. A null array raises the
    // null-reference exception.
    static int32_t MaskFromNames(vantor::ManagedArray* layerNames);
};
static_assert(sizeof(LayerMask) == 4);
} // namespace kavraengine
