#pragma once

// ScriptableObject: the base of a game's script data assets.

#include "Managed/KavraEngine/Objects/Object.h"

namespace kavraengine
{
struct ScriptableObject : Object
{
    VANTOR_DECLARE_CLASS(ScriptableObject);
};
} // namespace kavraengine
