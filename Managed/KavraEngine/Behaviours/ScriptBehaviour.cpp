#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace kavraengine
{
VANTOR_CLASS_BEGIN(ScriptBehaviour, "KavraEngine", "ScriptBehaviour", Behaviour, vantor::kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(SerializeField, "KavraEngine", "SerializeField", vantor::Attribute,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine
