#pragma once

// What a coroutine yields to tell the engine when to resume it. The engine tells them apart by class and
// reads the first field after the object header directly (WaitForSeconds' seconds, Coroutine's native
// pointer), so those fields stay first.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
struct YieldInstruction : vantor::Object
{
    VANTOR_DECLARE_CLASS(YieldInstruction);
    static YieldInstruction* New();
};

// Resumes after this many seconds of the delayed-call clock; 0 still waits for the next pass of that queue.
struct WaitForSeconds : YieldInstruction
{
    VANTOR_DECLARE_CLASS(WaitForSeconds);
    float m_Seconds;
    static WaitForSeconds* New(float seconds);
};

// Resumes after the next fixed (physics) step.
struct WaitForFixedUpdate : YieldInstruction
{
    VANTOR_DECLARE_CLASS(WaitForFixedUpdate);
    static WaitForFixedUpdate* New();
};

// Resumes once the frame has been rendered.
struct WaitForEndOfFrame : YieldInstruction
{
    VANTOR_DECLARE_CLASS(WaitForEndOfFrame);
    static WaitForEndOfFrame* New();
};

// The handle of a running script coroutine. Only the engine makes one (no constructor runs) and sets the
// pointer; yielding it resumes once that coroutine has finished. The finaliser lets go of the native
// coroutine: freed at once when it has finished, else when it ends.
struct Coroutine : YieldInstruction
{
    VANTOR_DECLARE_CLASS(Coroutine);
    void* m_Ptr;
};
} // namespace kavraengine
