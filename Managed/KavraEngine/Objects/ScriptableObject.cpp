#include "Managed/KavraEngine/Objects/ScriptableObject.h"

namespace kavraengine
{
VANTOR_CLASS_BEGIN(ScriptableObject, "KavraEngine", "ScriptableObject", Object, vantor::kTypePublic)
VANTOR_CLASS_END()
} // namespace kavraengine
