/*
 * Simulates rewarded videos with a timed wait on a worker thread and passes the outcomes back
 * through a queue. Show starts the worker, which waits out the video length and queues a
 * completion; Pump empties the queue, joins the worker and runs the callbacks on its caller's
 * thread. A new video can start only after Pump or Reset has collected the previous one.
 */
#include "Platform/AdClient/AdClient.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace adclient
{
namespace
{
struct Completion
{
    std::function<void(ShowResult)> callback;
    ShowResult result;
};

// Everything the worker touches is under the mutex; the rest is main-thread state.
struct ClientState
{
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Completion> done; // ended videos, waiting for Pump
    bool stopping = false;
    // Kept apart from done because refused Shows queue there too: a Pump that finds only refusals
    // must leave playing set.
    bool videoEnded = false; // the worker queued its result

    std::thread worker;
    bool playing = false; // a video runs (main thread: set by Show, cleared by Pump)
    bool initialized = false;
    bool testMode = false;
    bool available = true;
    std::string gameId;
    std::string lastZone;
    std::optional<ShowResult> scripted;
    double videoSeconds = 2.0;

    ~ClientState()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        // Destroying a joinable std::thread terminates the process. The lock is released by now,
        // since the worker needs it to finish.
        if (worker.joinable())
            worker.join();
    }
};

ClientState& State()
{
    static ClientState state;
    return state;
}

void JoinWorker(ClientState& state)
{
    if (state.worker.joinable())
        state.worker.join();
}

void PlayVideo(ClientState* state, std::function<void(ShowResult)> callback, ShowResult result, double seconds)
{
    std::unique_lock<std::mutex> lock(state->mutex);
    // The wait gives up the mutex; the predicate ignores spurious wakeups and returns at once if
    // stopping was already set.
    state->wake.wait_for(lock, std::chrono::duration<double>(seconds), [state] { return state->stopping; });
    state->done.push_back(Completion{std::move(callback), state->stopping ? kFailed : result});
    state->videoEnded = true;
}
} // namespace

void Initialize(const std::string& gameId, bool testMode)
{
    ClientState& state = State();
    if (state.initialized)
        return;
    state.initialized = true;
    state.gameId = gameId;
    state.testMode = testMode;
}

bool IsInitialized()
{
    return State().initialized;
}

const std::string& GetGameId()
{
    return State().gameId;
}

bool IsTestMode()
{
    return State().testMode;
}

bool IsReady()
{
    const ClientState& state = State();
    return state.initialized && state.available && !state.playing;
}

bool Show(const std::string& zone, ShowOptions options)
{
    ClientState& state = State();
    if (!IsReady())
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.done.push_back(Completion{std::move(options.resultCallback), kFailed});
        return false;
    }
    state.lastZone = zone;
    // Read only past the ready check, so a refused Show leaves the scripted result in place.
    ShowResult result = state.scripted.value_or(kFinished);
    state.scripted.reset();
    state.playing = true;
    state.worker = std::thread(PlayVideo, &state, std::move(options.resultCallback), result, state.videoSeconds);
    return true;
}

const std::string& GetLastZone()
{
    return State().lastZone;
}

void Pump()
{
    ClientState& state = State();
    std::vector<Completion> done;
    bool videoEnded = false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // The swap lets callbacks run unlocked: a Show refused inside one locks this non-recursive
        // mutex, and its result waits for the next Pump.
        done.swap(state.done);
        std::swap(videoEnded, state.videoEnded);
    }
    // The worker has queued its result: the client is free again.
    if (videoEnded)
    {
        JoinWorker(state);
        // Cleared before the callbacks run, so a callback can start the next video.
        state.playing = false;
    }
    for (Completion& completion : done)
        if (completion.callback)
            completion.callback(completion.result);
}

void SetAvailable(bool available)
{
    State().available = available;
}

bool IsAvailable()
{
    return State().available;
}

void SetScriptedResult(ShowResult result)
{
    State().scripted = result;
}

void SetVideoSeconds(double seconds)
{
    // NaN, unequal to itself, becomes 0; -1 gives 0 and 75 gives 60.
    State().videoSeconds = seconds < 0.0 || seconds != seconds ? 0.0 : seconds > 60.0 ? 60.0 : seconds;
}

void Reset()
{
    ClientState& state = State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.stopping = true;
    }
    state.wake.notify_all();
    // Join before clearing: the stopped worker still queues kFailed, which is then discarded
    // unheard. Lowering stopping earlier could let the worker miss it and wait its full length.
    JoinWorker(state);
    std::lock_guard<std::mutex> lock(state.mutex);
    state.done.clear();
    state.videoEnded = false;
    state.stopping = false;
    state.playing = false;
    state.initialized = false;
    state.testMode = false;
    state.available = true;
    state.gameId.clear();
    state.lastZone.clear();
    state.scripted.reset();
    state.videoSeconds = 2.0;
}
} // namespace adclient
