// The callbacks of KavraEngine.TextAsset: its content as text and as bytes.

#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/TextAsset.h"

// Up to the content's first zero byte, read as UTF-8.
ScriptingStringPtr TextAsset_get_text(ScriptingObjectPtr self)
{
    return TextAssetContentAsString(*WrapperToNativeObjectOrThrow<TextAsset>(self));
}

// Every byte of the content, zero bytes included; an empty array for empty content.
ScriptingArrayPtr TextAsset_get_bytes(ScriptingObjectPtr self)
{
    return TextAssetContentAsBytes(*WrapperToNativeObjectOrThrow<TextAsset>(self));
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/TextAssetBindings.def"
#undef KAVRA_BINDING
