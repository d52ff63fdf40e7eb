/*
 * Passes a new text for a 3D text mesh straight to the engine and registers the class.
 */
#include "Managed/KavraEngine/Rendering/TextMesh.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
void TextMesh::set_text(vantor::ManagedString* value)
{
    icall::Get_TextMesh_set_text()(this, value);
}

VANTOR_CLASS_BEGIN(TextMesh, "KavraEngine", "TextMesh", Component, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine
