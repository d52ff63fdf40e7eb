#pragma once

// The base of a game's script components, ScriptBehaviour (a component with script messages), and the
// SerializeField attribute that stores a private field.

#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Objects/ScriptableObject.h"

namespace kavraengine
{
struct ScriptBehaviour : Behaviour
{
    VANTOR_DECLARE_CLASS(ScriptBehaviour);
};

struct SerializeField : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(SerializeField);
};
} // namespace kavraengine
