/*
 * Stands in for a graphics device by recording calls as text and handing out bookkeeping objects.
 * All of it lives in one state object: contexts, the current context, the name counter, the
 * read-back count and the log. Context creation first asks the host options whether the level is
 * offered, and failed attempts are logged too.
 */
#include "Platform/Host/NullSurface.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "Platform/Host/HostEnvironment.h"

namespace
{
constexpr size_t kMaxLogLines = 4096;

struct NullContext
{
    int apiLevel;
    void* share;
};

struct NullSurfaceState
{
    std::vector<std::string> log;
    // Starts at 1 so that 0 stays free to mean no object.
    uint32_t nextName = 1;
    std::vector<std::unique_ptr<NullContext>> contexts;
    void* current = nullptr;
    int readBacks = 0;
};

NullSurfaceState& State()
{
    static NullSurfaceState s_State;
    return s_State;
}

bool HostOffersLevel(int apiLevel)
{
    // The stand-in contexts of a run without a GPU (--api none) are those a Linux machine offers.
    switch (GetHostEnvironment().options.api)
    {
    case HostRenderingAPI::kGLES2:
        return apiLevel == 2;
    default:
        return apiLevel == 2 || apiLevel == 3;
    }
}
} // namespace

const std::vector<std::string>& NullSurfaceLog()
{
    return State().log;
}

void ClearNullSurfaceLog()
{
    State().log.clear();
}

void NullSurfaceLogCall(const char* format, ...)
{
    // vsnprintf cuts a longer text to 255 characters plus the terminator.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // At 4096 lines the oldest 2048 go in one erase, so the log holds 2049 after this call and the
    // costly shift happens once per 2048 calls.
    std::vector<std::string>& log = State().log;
    // A long run keeps the latest calls only.
    if (log.size() >= kMaxLogLines)
        log.erase(log.begin(), log.begin() + kMaxLogLines / 2);
    log.emplace_back(line);
}

uint32_t NullSurfaceNewName()
{
    return State().nextName++;
}

void* NullSurfaceCreateContext(int apiLevel, void* share)
{
    if (!HostOffersLevel(apiLevel))
    {
        NullSurfaceLogCall("CreateContext api=%d failed", apiLevel);
        return nullptr;
    }
    NullSurfaceState& state = State();
    // Each context has its own allocation, so the pointer returned here stays valid while the
    // vector grows, until that context is destroyed or the surface is reset.
    state.contexts.push_back(std::make_unique<NullContext>(NullContext{apiLevel, share}));
    NullSurfaceLogCall("CreateContext api=%d%s", apiLevel, share != nullptr ? " shared" : "");
    return state.contexts.back().get();
}

void NullSurfaceDestroyContext(void* context)
{
    NullSurfaceState& state = State();
    for (auto it = state.contexts.begin(); it != state.contexts.end(); ++it)
        if (it->get() == context)
        {
            // Cleared before the erase frees the context, so the current pointer never refers to
            // it afterwards; no SetCurrentContext line is logged for this.
            if (state.current == context)
                state.current = nullptr;
            state.contexts.erase(it);
            NullSurfaceLogCall("DestroyContext");
            return;
        }
}

void* NullSurfaceCurrentContext()
{
    return State().current;
}

void NullSurfaceSetCurrentContext(void* context)
{
    NullSurfaceState& state = State();
    if (state.current == context)
        return;
    state.current = context;
    NullSurfaceLogCall("SetCurrentContext %s", context != nullptr ? "context" : "none");
}

void NullSurfaceReadBack(int width, int height)
{
    ++State().readBacks;
    NullSurfaceLogCall("ReadBack %dx%d", width, height);
}

int NullSurfaceReadBackCount()
{
    return State().readBacks;
}

void ResetNullSurface()
{
    // Replacing the state frees the contexts and restarts names at 1, so names from before may be
    // handed out again.
    State() = NullSurfaceState();
}
