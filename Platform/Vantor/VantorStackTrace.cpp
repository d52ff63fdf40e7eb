/*
 * Keeps a stack of managed frames for each thread and turns it into trace text or StackTrace
 * objects. Pushes write to a thread-local array that grows on demand, and pops only lower its
 * depth, so frames must be released in the reverse order of their creation. Both kinds of trace
 * read the array through ShadowStackFrame, innermost frame first. StackTrace::New and the managed
 * constructors share CaptureFrames, and the getters then read only the captured objects.
 */
#include "Platform/Vantor/VantorStackTrace.h"

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace vantor
{
namespace detail
{
// Starts with depth equal to capacity, so a thread's first push goes through GrowShadowStack and
// threads without managed frames allocate nothing.
constinit thread_local ShadowStackStore t_ShadowStack = {nullptr, 0, 0};
} // namespace detail

namespace
{
using detail::t_ShadowStack;

// Frees the thread's frames when the thread ends; first touched when the storage is first made.
struct ShadowStackRelease
{
    bool armed = false;
    ~ShadowStackRelease()
    {
        std::free(t_ShadowStack.frames);
        // With everything back at zero, a pop that comes later in the thread's teardown does
        // nothing, and a push allocates anew instead of writing to freed memory.
        t_ShadowStack = {nullptr, 0, 0};
    }
};
thread_local ShadowStackRelease t_ShadowStackRelease;

// Appends one line for the frame. The method's class appears with its namespace, parameter types
// by short name only. A frame without a method or class still gets a line, so the number of lines
// matches the number of frames.
void AppendFrameText(std::string& text, const ShadowFrame& frame)
{
    char name[512];
    text += "  at ";
    const Method* m = frame.method;
    if (m && m->klass)
    {
        text += ClassGetFullName(m->klass, name, sizeof(name));
        text += '.';
        text += m->name;
        text += " (";
        for (uint16_t i = 0; i < m->parameterCount; ++i)
        {
            if (i)
                text += ", ";
            const Type* parameter = m->parameters ? m->parameters[i] : nullptr;
            // A parameter without a type record shows as "?", which keeps the parameter count
            // readable.
            text += parameter && parameter->klass ? parameter->klass->name : "?";
        }
        text += ')';
    }
    else
    {
        text += "<unknown method> ()";
    }
    char location[600];
    if (frame.file && frame.file[0])
        std::snprintf(location, sizeof(location), " [0x00000] in: %s:%d\n", frame.file, frame.line);
    else
        std::snprintf(location, sizeof(location), " [0x00000] in: <unknown>:0\n");
    text += location;
}
} // namespace

void detail::GrowShadowStack()
{
    // This access constructs the thread's release object and thereby registers the destructor that
    // frees the frames; the flag's value itself is not read.
    t_ShadowStackRelease.armed = true;
    // Capacity goes 0, 64, 128, 256 and so on, so growth becomes rarer as the stack deepens.
    const uint32_t capacity = t_ShadowStack.capacity != 0 ? t_ShadowStack.capacity * 2 : 64;
    // Realloc accepts the initial null pointer and keeps the old block when it fails. The store is
    // updated only after success, so the existing frames survive the exception. Success may move
    // the block, which invalidates pointers obtained from ShadowStackFrame.
    void* frames = std::realloc(t_ShadowStack.frames, sizeof(ShadowFrame) * capacity);
    if (frames == nullptr)
        throw std::bad_alloc();
    t_ShadowStack.frames = static_cast<ShadowFrame*>(frames);
    t_ShadowStack.capacity = capacity;
}

// Stores the pointers without copying what they refer to: the method record and the file text must
// outlive the frame.
void PushShadowFrame(const Method* method, const char* file, int32_t line)
{
    if (t_ShadowStack.depth == t_ShadowStack.capacity)
        detail::GrowShadowStack();
    t_ShadowStack.frames[t_ShadowStack.depth++] = ShadowFrame{method, file, line};
}

ScopedShadowFrame::ScopedShadowFrame(const Method* method, const char* file, int32_t line) : m_Adopted(false)
{
    if (t_ShadowStack.depth != 0)
    {
        ShadowFrame& top = t_ShadowStack.frames[t_ShadowStack.depth - 1];
        if (top.method == method && top.file == nullptr && file)
        {
            top.file = file;
            top.line = line;
            m_Adopted = true;
            return;
        }
    }
    PushShadowFrame(method, file, line);
}

// An adopted frame still belongs to the boundary, which pops it later, so only its place is
// cleared here. This relies on all inner frames being gone already, so that the top is again the
// adopted one.
ScopedShadowFrame::~ScopedShadowFrame()
{
    if (!m_Adopted)
    {
        PopShadowFrame();
        return;
    }
    if (t_ShadowStack.depth != 0)
    {
        t_ShadowStack.frames[t_ShadowStack.depth - 1].file = nullptr;
        t_ShadowStack.frames[t_ShadowStack.depth - 1].line = 0;
    }
}

// Does nothing on an empty stack. The storage is kept for the next pushes.
void PopShadowFrame()
{
    if (t_ShadowStack.depth != 0)
        --t_ShadowStack.depth;
}

uint32_t ShadowStackDepth()
{
    return t_ShadowStack.depth;
}

const ShadowFrame* ShadowStackFrame(uint32_t index)
{
    const uint32_t depth = t_ShadowStack.depth;
    // At depth 3, index 0 reads slot 2, index 2 reads slot 0 and index 3 gives null. The test
    // comes before the subtraction, which would otherwise wrap around.
    return index < depth ? &t_ShadowStack.frames[depth - 1 - index] : nullptr;
}

ManagedString* CaptureStackTraceText(uint32_t skip)
{
    std::string text;
    // The loop ends at the null past the outermost frame, so a `skip` at or beyond the depth gives
    // an empty text.
    for (uint32_t i = skip; const ShadowFrame* frame = ShadowStackFrame(i); ++i)
        AppendFrameText(text, *frame);
    return StringNewWithLength(text.data(), text.size());
}

namespace
{
// The frames of a new trace, shared by StackTrace::New and the managed constructors so these fill the
// object being constructed instead of building a second trace to take its frames.
ArrayOf<Ref<StackFrame>>* CaptureFrames(int32_t skip, bool needFileInfo)
{
    // A negative skip counts as 0 here.
    const uint32_t first = skip > 0 ? static_cast<uint32_t>(skip) : 0;
    const uint32_t depth = ShadowStackDepth();
    // Depth 5 with skip 2 gives 3 frames; skip 7 gives 0 instead of wrapping around.
    const int32_t count = depth > first ? static_cast<int32_t>(depth - first) : 0;
    // Copy the records first: allocating managed objects cannot change this
    // thread's stack, but keeps the reading loop simple.
    std::vector<ShadowFrame> frames;
    for (int32_t i = 0; i < count; ++i)
        frames.push_back(*ShadowStackFrame(first + static_cast<uint32_t>(i)));
    Ref<ArrayOf<Ref<StackFrame>>> array = ArrayOf<Ref<StackFrame>>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        StackFrame* frame = vantor::New<StackFrame>();
        frame->_method = MethodGetObject(frames[i].method);
        if (needFileInfo && frames[i].file)
        {
            frame->_fileName = StringNew(frames[i].file);
            frame->_lineNumber = frames[i].line;
        }
        array->Elements()[i] = frame;
    }
    return array.ptr;
}
} // namespace

StackTrace* StackTrace::New(int32_t skip, bool needFileInfo)
{
    Ref<StackTrace> trace = vantor::New<StackTrace>();
    trace->_frames = CaptureFrames(skip, needFileInfo);
    return trace.ptr;
}

namespace
{
void StackTrace_ctor(StackTrace* self, const Method*)
{
    // The constructor's caller is the innermost frame: keep every frame.
    Ref<StackTrace>(self)->_frames = CaptureFrames(0, true);
}
void StackTrace_ctorSkip(StackTrace* self, int32_t skipFrames, bool needFileInfo, const Method*)
{
    // Managed callers get an exception for a negative count, whereas StackTrace::New passes it on
    // and captures every frame.
    if (skipFrames < 0)
        RaiseByClass(ClassOf<ArgumentOutOfRangeException>(),
                     "Specified argument was out of the range of valid values.\nParameter name: skipFrames");
    Ref<StackTrace>(self)->_frames = CaptureFrames(skipFrames, needFileInfo);
}
int32_t StackTrace_get_FrameCount(StackTrace* self, const Method*)
{
    return static_cast<int32_t>(ArrayGetLength(Ref<StackTrace>(self)->_frames.ptr));
}
Ref<StackFrame> StackTrace_GetFrame(StackTrace* self, int32_t index, const Method*)
{
    Ref<StackTrace> trace(self);
    // The cast turns -1 into 4294967295, so one comparison catches negative indexes as well as
    // those past the end. Both give null, not an exception.
    if (static_cast<uint32_t>(index) >= ArrayGetLength(trace->_frames.ptr))
        return nullptr;
    return trace->_frames->Elements()[index];
}
Ref<MethodBase> StackFrame_GetMethod(StackFrame* self, const Method*)
{
    return Ref<StackFrame>(self)->_method;
}
Ref<ManagedString> StackFrame_GetFileName(StackFrame* self, const Method*)
{
    return Ref<StackFrame>(self)->_fileName;
}
int32_t StackFrame_GetFileLineNumber(StackFrame* self, const Method*)
{
    return Ref<StackFrame>(self)->_lineNumber;
}
} // namespace

// These descriptions bind the managed names to the functions above. StackTrace lists ".ctor"
// twice: once without arguments, once with skipFrames and needFileInfo.
VANTOR_CLASS_BEGIN(StackFrame, "System.Diagnostics", "StackFrame", Object, kTypePublic | kTypeSerializable)
VANTOR_FIELD(_method, kFieldPrivate)
VANTOR_FIELD(_fileName, kFieldPrivate)
VANTOR_FIELD(_lineNumber, kFieldPrivate)
VANTOR_METHOD("GetMethod", &StackFrame_GetMethod)
VANTOR_METHOD("GetFileName", &StackFrame_GetFileName)
VANTOR_METHOD("GetFileLineNumber", &StackFrame_GetFileLineNumber)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(StackTrace, "System.Diagnostics", "StackTrace", Object, kTypePublic | kTypeSerializable)
VANTOR_FIELD(_frames, kFieldPrivate)
VANTOR_METHOD(".ctor", &StackTrace_ctor)
VANTOR_METHOD(".ctor", &StackTrace_ctorSkip)
VANTOR_VIRTUAL_METHOD("get_FrameCount", &StackTrace_get_FrameCount)
VANTOR_VIRTUAL_METHOD("GetFrame", &StackTrace_GetFrame)
VANTOR_CLASS_END()

} // namespace vantor
