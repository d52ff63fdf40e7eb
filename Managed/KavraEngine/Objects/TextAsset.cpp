/*
 * Fetches the text or bytes from the engine on each call, keeping no copy in the wrapper.
 */
#include "Managed/KavraEngine/Objects/TextAsset.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
using vantor::Method;

vantor::ManagedString* TextAsset::get_text()
{
    return icall::Get_TextAsset_get_text()(this);
}

vantor::ManagedArray* TextAsset::get_bytes()
{
    return icall::Get_TextAsset_get_bytes()(this);
}

// Replaces the ToString of Object, so a script that prints the asset gets its content.
vantor::ManagedString* TextAsset::ToString()
{
    return icall::Get_TextAsset_get_text()(this);
}

namespace
{
vantor::ManagedString* TextAsset_ToString(TextAsset* self, const Method*)
{
    return vantor::Ref<TextAsset>(self)->ToString();
}
} // namespace

VANTOR_CLASS_BEGIN(TextAsset, "KavraEngine", "TextAsset", Object, vantor::kTypePublic)
VANTOR_VIRTUAL_METHOD("ToString", &TextAsset_ToString)
VANTOR_CLASS_END()
} // namespace kavraengine
