#pragma once

// KavraEngine.TextAsset: a text or data file of the project, as text and as its bytes.

#include "Managed/KavraEngine/Objects/Object.h"

namespace kavraengine
{
struct TextAsset : Object
{
    VANTOR_DECLARE_CLASS(TextAsset);

    // The content read as UTF-8 up to its first zero byte. A null or destroyed asset raises
    // System.NullReferenceException on the native side.
    vantor::ManagedString* get_text();
    // Every byte of the content (zero bytes included); empty, never null.
    vantor::ManagedArray* get_bytes();
    // The text, as get_text.
    vantor::ManagedString* ToString();
};
} // namespace kavraengine
