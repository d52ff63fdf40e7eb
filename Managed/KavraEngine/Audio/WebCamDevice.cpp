/*
 * Registers WebCamDevice as a value type with its two private fields, and two thunks that call its
 * inline getters.
 */
#include "Managed/KavraEngine/Audio/WebCamDevice.h"

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
namespace
{
// WebCamDevice has no object base, so self points at the bare struct and is used without a Ref.
vantor::ManagedString* WebCamDevice_GetName(WebCamDevice* self, const vantor::Method*)
{
    return self->GetName();
}
// Flags of 3 give true (3 & 1 is 1); flags of 2 give false.
bool WebCamDevice_IsFrontFacing(WebCamDevice* self, const vantor::Method*)
{
    return self->IsFrontFacing();
}
} // namespace

VANTOR_CLASS_BEGIN(WebCamDevice, "KavraEngine", "WebCamDevice", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Name, vantor::kFieldPrivate)
VANTOR_FIELD(m_Flags, vantor::kFieldPrivate)
VANTOR_METHOD("GetName", &WebCamDevice_GetName)
VANTOR_METHOD("IsFrontFacing", &WebCamDevice_IsFrontFacing)
VANTOR_CLASS_END()
} // namespace kavraengine
