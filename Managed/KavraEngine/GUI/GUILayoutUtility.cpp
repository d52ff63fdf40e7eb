/*
 * Creates the layout's one space style on demand and hands out that same object on later reads,
 * which lets IsSpaceStyle recognise it by address alone.
 */
#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"

namespace kavraengine
{
using vantor::Method;
using vantor::Ref;

Ref<GUIStyle> GUILayoutUtility::spaceStyleCache;

GUIStyle* GUILayoutUtility::get_spaceStyle()
{
    if (spaceStyleCache.ptr == nullptr)
        spaceStyleCache = GUIStyle::New();
    // The style is shared and can be changed by whoever receives it, so a stretchWidth set by one
    // caller would otherwise last into the next read.
    spaceStyleCache->set_stretchWidth(false);
    return spaceStyleCache.ptr;
}

namespace
{
GUIStyle* GUILayoutUtility_get_spaceStyle(void*, const Method*)
{
    return GUILayoutUtility::get_spaceStyle();
}
} // namespace

VANTOR_CLASS_BEGIN(GUILayoutUtility, "KavraEngine", "GUILayoutUtility", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_FIELD(spaceStyleCache, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD("get_spaceStyle", &GUILayoutUtility_get_spaceStyle)
VANTOR_CLASS_END()
} // namespace kavraengine
