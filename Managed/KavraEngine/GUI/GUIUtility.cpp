/*
 * Passes reads and writes of the engine's copy buffer straight to its internal calls and registers
 * both as static script methods; no copy of the text is held on this side.
 */
#include "Managed/KavraEngine/GUI/GUIUtility.h"

#include "Managed/KavraEngine/InternalCalls.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;

ManagedString* GUIUtility::get_systemCopyBuffer()
{
    return icall::Get_GUIUtility_get_systemCopyBuffer()();
}

void GUIUtility::set_systemCopyBuffer(ManagedString* value)
{
    icall::Get_GUIUtility_set_systemCopyBuffer()(value);
}

namespace
{
// A static method has no instance, so the leading pointer is unnamed and ignored, as is the
// trailing method record.
ManagedString* GUIUtility_get_systemCopyBuffer(void*, const Method*)
{
    return GUIUtility::get_systemCopyBuffer();
}
void GUIUtility_set_systemCopyBuffer(void*, ManagedString* value, const Method*)
{
    GUIUtility::set_systemCopyBuffer(value);
}
} // namespace

VANTOR_CLASS_BEGIN(GUIUtility, "KavraEngine", "GUIUtility", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("get_systemCopyBuffer", &GUIUtility_get_systemCopyBuffer)
VANTOR_STATIC_METHOD("set_systemCopyBuffer", &GUIUtility_set_systemCopyBuffer)
VANTOR_CLASS_END()
} // namespace kavraengine
