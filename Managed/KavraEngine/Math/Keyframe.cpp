#include "Managed/KavraEngine/Math/Keyframe.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
VANTOR_CLASS_BEGIN(Keyframe, "KavraEngine", "Keyframe", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(m_Time, vantor::kFieldPrivate)
VANTOR_FIELD(m_Value, vantor::kFieldPrivate)
VANTOR_FIELD(m_InTangent, vantor::kFieldPrivate)
VANTOR_FIELD(m_OutTangent, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace kavraengine
