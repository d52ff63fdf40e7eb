/*
 * Keeps one pointer to the installed service table; the all-null kNoServices stands in for null,
 * so the getter can dereference without a test.
 */
#include "Runtime/Scripting/ScriptBehaviourServices.h"

namespace
{
const ScriptBehaviourServices kNoServices = {};
const ScriptBehaviourServices* s_Services = &kNoServices;
} // namespace

void SetScriptBehaviourServices(const ScriptBehaviourServices* services)
{
    s_Services = services != nullptr ? services : &kNoServices;
}

const ScriptBehaviourServices& GetScriptBehaviourServices()
{
    return *s_Services;
}
