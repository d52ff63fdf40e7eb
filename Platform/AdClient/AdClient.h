#pragma once

// The advertising client of this host, in place of a published rewarded-video client. The game
// initialises it once per start with its identifier and a test-mode flag; once initialised it is ready
// (unless the host runs with --ads unavailable); Show plays a "video" of a zone: the video runs on the
// client's own worker thread for the video length (2 s by default), as a real client's download and
// playback would, and its result reaches the show options' callback on the main thread, in the next
// Pump after it ended (the host's run loop pumps once per turn).
//
// The result is kFinished unless the event script's "ad-video finish|skip|fail" said otherwise; a
// scripted result serves the next video only. Showing while not ready, or while a video runs, fails at
// once (the callback hears kFailed at the next Pump).

#include <functional>
#include <string>

namespace adclient
{
enum ShowResult
{
    kFailed = 0,
    kSkipped = 1,
    kFinished = 2,
};

struct ShowOptions
{
    std::function<void(ShowResult)> resultCallback;
};

// Main thread. A second call keeps the first identifier.
void Initialize(const std::string& gameId, bool testMode);
bool IsInitialized();
const std::string& GetGameId();
bool IsTestMode();
// True when a rewarded video can be shown now: initialised, available, and no video running.
bool IsReady();
// Shows a video of the zone; false (and kFailed at the next Pump) when not ready.
bool Show(const std::string& zone, ShowOptions options);
// The zone of the last video shown.
const std::string& GetLastZone();
// Runs the results of the videos that ended, on the calling (main) thread, in the order they ended.
void Pump();

// The host's side: --ads available|unavailable, the script's ad-video lines and the video length.
void SetAvailable(bool available);
bool IsAvailable();
void SetScriptedResult(ShowResult result);
// [Limit: 0 to 60 s; others are clamped]
void SetVideoSeconds(double seconds);
// Waits for a running video's worker and forgets everything (a new run in the same process; tests).
void Reset();
} // namespace adclient
