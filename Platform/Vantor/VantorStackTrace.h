#pragma once
// Managed stack traces. Every thread keeps a shadow stack of managed frames
// (method record, file, line): RuntimeInvoke pushes one for the method it
// calls at each native-to-managed boundary, and converted methods push their
// own with VANTOR_FRAME. System.Diagnostics.StackTrace and StackFrame read
// it, and every raise stores the trace text in the exception.

#include "Platform/Vantor/CoreLibrary/Reflection.h"

namespace vantor
{
struct ShadowFrame
{
    const Method* method;
    const char* file; // null when unknown
    int32_t line;
};

void PushShadowFrame(const Method* method, const char* file, int32_t line);
void PopShadowFrame();

namespace detail
{
// This thread's shadow stack: a plain record so that the boundary frames below are pushed and popped
// inline, without a call into this file. The storage is released when the thread ends.
struct ShadowStackStore
{
    ShadowFrame* frames;
    uint32_t depth;
    uint32_t capacity;
};
extern constinit thread_local ShadowStackStore t_ShadowStack;
// Makes room for at least one more frame.
void GrowShadowStack();
} // namespace detail

// The frame a native-to-managed boundary pushes for the method it calls (no file yet), and pops again
// when the call returns or unwinds: the same frame ScopedShadowFrame(method, nullptr, 0) keeps.
class BoundaryShadowFrame
{
public:
    explicit BoundaryShadowFrame(const Method* method)
    {
        detail::ShadowStackStore& stack = detail::t_ShadowStack;
        if (stack.depth == stack.capacity)
            detail::GrowShadowStack();
        stack.frames[stack.depth++] = ShadowFrame{method, nullptr, 0};
    }
    ~BoundaryShadowFrame()
    {
        detail::ShadowStackStore& stack = detail::t_ShadowStack;
        if (stack.depth != 0)
            --stack.depth;
    }
    BoundaryShadowFrame(const BoundaryShadowFrame&) = delete;
    BoundaryShadowFrame& operator=(const BoundaryShadowFrame&) = delete;
};
// Frames on this thread's shadow stack.
uint32_t ShadowStackDepth();
// Frame `index` counted from the innermost (0); null past the outermost.
const ShadowFrame* ShadowStackFrame(uint32_t index);

// Adopts the innermost frame when it is the boundary's frame of the same
// method (no file yet): the method then shows once, with the marker's place.
class ScopedShadowFrame
{
public:
    ScopedShadowFrame(const Method* method, const char* file, int32_t line);
    ~ScopedShadowFrame();
    ScopedShadowFrame(const ScopedShadowFrame&) = delete;
    ScopedShadowFrame& operator=(const ScopedShadowFrame&) = delete;

private:
    bool m_Adopted;
};

// Frame marker of a converted method: its record (the trailing method
// parameter) with the marker's file and line. Not for coroutine bodies,
// whose locals outlive each step.
#define VANTOR_FRAME(METHOD) ::vantor::ScopedShadowFrame vantorShadowFrame(METHOD, __FILE__, __LINE__)

// The runtime's trace text of the current thread, innermost frame first,
// `skip` innermost frames left out: one line per frame,
// "  at Namespace.Type.Method (ParameterTypes) [0x00000] in: file:line",
// "in: <unknown>:0" for frames without a file.
ManagedString* CaptureStackTraceText(uint32_t skip);

struct StackFrame : Object
{
    VANTOR_DECLARE_CLASS(StackFrame);
    Ref<MethodBase> _method;
    Ref<ManagedString> _fileName;
    int32_t _lineNumber;
};

struct StackTrace : Object
{
    VANTOR_DECLARE_CLASS(StackTrace);
    Ref<ArrayOf<Ref<StackFrame>>> _frames;

    // The current thread's frames less `skip` innermost ones; without file
    // information the frames carry no file name and line 0.
    static StackTrace* New(int32_t skip, bool needFileInfo);
};

} // namespace vantor
