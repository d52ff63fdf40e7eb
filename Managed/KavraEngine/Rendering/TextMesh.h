#pragma once

// KavraEngine.TextMesh: the text of a 3D text mesh. Setting the text rebuilds the mesh only when the new
// text differs from the old one.

#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
struct TextMesh : Component
{
    VANTOR_DECLARE_CLASS(TextMesh);

    // Null reads as the empty text; a destroyed text mesh raises NullReferenceException.
    void set_text(vantor::ManagedString* value);
};
} // namespace kavraengine
