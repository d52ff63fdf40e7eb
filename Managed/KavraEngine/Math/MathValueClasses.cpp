#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Vector3.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
using namespace vantor;

VANTOR_CLASS_BEGIN(Vector3, "KavraEngine", "Vector3", ValueType,
                   kTypePublic | kTypeSealed | kTypeSerializable)
VANTOR_FIELD(x, kFieldPublic)
VANTOR_FIELD(y, kFieldPublic)
VANTOR_FIELD(z, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Quaternion, "KavraEngine", "Quaternion", ValueType,
                   kTypePublic | kTypeSealed | kTypeSerializable)
VANTOR_FIELD(x, kFieldPublic)
VANTOR_FIELD(y, kFieldPublic)
VANTOR_FIELD(z, kFieldPublic)
VANTOR_FIELD(w, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Color, "KavraEngine", "Color", ValueType, kTypePublic | kTypeSealed | kTypeSerializable)
VANTOR_FIELD(r, kFieldPublic)
VANTOR_FIELD(g, kFieldPublic)
VANTOR_FIELD(b, kFieldPublic)
VANTOR_FIELD(a, kFieldPublic)
VANTOR_CLASS_END()
} // namespace kavraengine
