/*
 * Creates the objects a coroutine yields and releases the native side of a coroutine handle.
 * Native code makes an instruction through its New, while the constructors registered at the end
 * serve managed code; for WaitForSeconds both run the same constructor body. The other waits carry
 * no data, so their class alone tells the engine what to wait for.
 */
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
namespace
{
using vantor::Method;

// Shared by the three classes without data: self is never touched, so it can be registered for the
// derived classes as well.
void YieldInstruction_ctor(YieldInstruction*, const Method*) {}

void WaitForSeconds_ctor(WaitForSeconds* self, float seconds, const Method*)
{
    self->m_Seconds = seconds;
}

void Coroutine_Finalize(Coroutine* self, const Method*)
{
    // A raised exception leaves through the runtime's finaliser call, which logs it.
    icall::Get_Coroutine_ReleaseCoroutine()(self);
}
} // namespace

YieldInstruction* YieldInstruction::New()
{
    return vantor::New<YieldInstruction>();
}

WaitForSeconds* WaitForSeconds::New(float seconds)
{
    WaitForSeconds* wait = vantor::New<WaitForSeconds>();
    // The allocation takes no seconds, so the constructor body is called by hand; New(2.5f) leaves
    // 2.5 in m_Seconds.
    WaitForSeconds_ctor(wait, seconds, nullptr);
    return wait;
}

WaitForFixedUpdate* WaitForFixedUpdate::New()
{
    return vantor::New<WaitForFixedUpdate>();
}

WaitForEndOfFrame* WaitForEndOfFrame::New()
{
    return vantor::New<WaitForEndOfFrame>();
}

VANTOR_CLASS_BEGIN(YieldInstruction, "KavraEngine", "YieldInstruction", vantor::Object, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &YieldInstruction_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(WaitForSeconds, "KavraEngine", "WaitForSeconds", YieldInstruction,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Seconds, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &WaitForSeconds_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(WaitForFixedUpdate, "KavraEngine", "WaitForFixedUpdate", YieldInstruction,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &YieldInstruction_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(WaitForEndOfFrame, "KavraEngine", "WaitForEndOfFrame", YieldInstruction,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &YieldInstruction_ctor)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(Coroutine, "KavraEngine", "Coroutine", YieldInstruction,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("Finalize", &Coroutine_Finalize)
VANTOR_CLASS_END()
} // namespace kavraengine
