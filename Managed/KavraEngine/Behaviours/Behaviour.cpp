/*
 * Reads and writes a behaviour's enabled state through internal calls, converting each bool at the
 * boundary and keeping no copy on this side.
 */
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
bool Behaviour::get_enabled()
{
    return icall::BoolResult(icall::Get_Behaviour_get_enabled()(this));
}

void Behaviour::set_enabled(bool value)
{
    icall::Get_Behaviour_set_enabled()(this, icall::BoolArg(value));
}

bool Behaviour::get_isActiveAndEnabled()
{
    return icall::BoolResult(icall::Get_Behaviour_get_isActiveAndEnabled()(this));
}
} // namespace kavraengine
