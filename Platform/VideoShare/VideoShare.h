#pragma once

// The gameplay-video recording and sharing client of this host. The phone's kit records the screen and
// hands the video to a sharing screen; here the client keeps what a caller can observe of that: whether
// recording is supported and ready, the session's state (idle, recording, paused, stopped), its clock
// (recorded seconds, pauses excluded, limited by the maximum length), the metadata by key, and a sharing
// screen that writes the session's manifest into the application's temporary folder and completes its
// callback on a worker thread, as the kit's own screen does.
//
// Every operation is a no-op (false, 0 or empty for queries) until Initialize has run. One client per
// process; all entry points may be called from any thread (one lock guards the state), and the sharing
// callback runs on the client's worker, never under the lock.
//
// The manifest ("<temporary folder>/gameplay-video-<n>.json", n counting from 1 in a run):
//   {"started": 0.0, "pauses": [{"paused": 2.0, "resumed": 3.5}], "stopped": 10.0,
//    "length": 8.5, "maximumMinutes": 8, "metadata": {"key": "text", ...}}
// Times are seconds on the client's clock; an open pause at the stop has "resumed": null. Keys are
// written in sorted order; texts are JSON-escaped.

#include <functional>
#include <map>
#include <string>

namespace videoshare
{
// What the kit answers to the support and readiness queries (the failure paths switch it).
enum class Availability
{
    kReady,        // supported and ready
    kNotSupported, // the device cannot record
    kNotReady,     // supported, but not ready (another recording, no permission yet)
};

enum class SessionState
{
    kIdle,
    kRecording,
    kPaused,
    kStopped,
};

// Seconds, increasing; the default reads the steady clock.
using Clock = std::function<double()>;

struct ShareResult
{
    // Empty when the screen had nothing to share or the manifest could not be written.
    std::string manifestPath;
    // Empty on success.
    std::string error;
};
using ShareHandler = std::function<void(const ShareResult& result)>;

// Starts the client with the folder its manifests go to (created when missing). A second call
// re-initialises: the session and metadata are cleared, a pending share is waited for.
void Initialize(const std::string& temporaryFolder);
// Waits for a pending share and returns the client to its uninitialised state (the switch and clock too).
void Shutdown();
bool IsInitialized();

// Switch for the failure paths; kept across Initialize.
void SetAvailability(Availability availability);
// Replaces the clock (null: the steady clock); kept across Initialize.
void SetClock(Clock clock);

bool IsRecordingSupported();
bool IsReadyForRecording();
// [Limit: >= 1; smaller values are raised to 1] Default 5 minutes.
void SetMaximumRecordingLength(int minutes);
int GetMaximumRecordingLength();

// From idle or stopped: a new session (earlier pauses and stop cleared; metadata kept). Ignored while a
// session is recording or paused, or when the kit is not ready.
void StartRecording();
// From recording or paused: the session stops; the length is kept for the manifest.
void StopRecording();
// From recording: paused. Otherwise ignored.
void PauseRecording();
// From paused: recording again. Otherwise ignored.
void ResumeRecording();
bool IsRecording();
bool IsPaused();
SessionState GetSessionState();
// Recorded seconds (pauses excluded), at most the maximum length.
double GetRecordedSeconds();

void SetMetadata(const std::string& key, const std::string& value);
// Empty for a key never set.
std::string GetMetadata(const std::string& key);
std::map<std::string, std::string> GetAllMetadata();

// Shows the sharing screen for the stopped session: writes its manifest, then calls the handler (when
// given) on the worker with the manifest's path. Without a stopped session the handler gets the error
// "No recording to share" and no file is written. Before Initialize nothing happens.
void ShowSharingScreen(ShareHandler handler);
// Blocks until the worker has called the pending handler (none pending: returns at once).
void WaitForSharing();
// Completed sharing screens since Initialize.
int GetSharedCount();
} // namespace videoshare
