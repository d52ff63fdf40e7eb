#pragma once

// KavraEngine.GUILayoutUtility: the automatic GUI layout's shared state. So far the space style: one style
// made on first use whose entries the layout passes treat as spaces (no margins, no neighbours).

#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct GUILayoutUtility : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUILayoutUtility);

    static vantor::Ref<GUIStyle> spaceStyleCache;

    // Made once; its stretchWidth is cleared on every read.
    static GUIStyle* get_spaceStyle();
    // Whether the style is the space style (by reference; false before it exists).
    static bool IsSpaceStyle(const GUIStyle* style)
    {
        return style != nullptr && style == spaceStyleCache.ptr;
    }
};
} // namespace kavraengine
