#include "Managed/KavraEngine/Math/Quaternion.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
using namespace vantor;

VANTOR_CLASS_BEGIN(Quaternion, "KavraEngine", "Quaternion", ValueType,
                   kTypePublic | kTypeSealed | kTypeSerializable)
VANTOR_FIELD(x, kFieldPublic)
VANTOR_FIELD(y, kFieldPublic)
VANTOR_FIELD(z, kFieldPublic)
VANTOR_FIELD(w, kFieldPublic)
VANTOR_CLASS_END()
} // namespace kavraengine
