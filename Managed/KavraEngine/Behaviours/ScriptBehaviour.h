#pragma once

// The bases of a game's scripts: ScriptBehaviour (a component with script messages) and ScriptableObject
// (an asset of script data), and the SerializeField attribute that stores a private field.

#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/Object.h"

namespace kavraengine
{
struct ScriptBehaviour : Behaviour
{
    VANTOR_DECLARE_CLASS(ScriptBehaviour);
};

struct ScriptableObject : Object
{
    VANTOR_DECLARE_CLASS(ScriptableObject);
};

struct SerializeField : vantor::Attribute
{
    VANTOR_DECLARE_CLASS(SerializeField);
};
} // namespace kavraengine
