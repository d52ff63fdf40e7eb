/*
 * Keeps one process-wide recording session and turns it, once stopped, into a JSON manifest
 * written on a worker thread. The public functions take the client's lock, check that it is
 * initialised where that matters, and change or read the shared state. Start, pause, resume and
 * stop move the session through its states and bank recorded time at each pause or stop. Sharing
 * copies the stopped session into a record, so the worker needs no lock while it writes. Two
 * counters and a condition variable let callers, even handlers on a worker, wait for shares to
 * finish.
 */
#include "Platform/VideoShare/VideoShare.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace videoshare
{
namespace
{
constexpr int kDefaultMaximumMinutes = 5;
constexpr const char* kNothingToShare = "No recording to share";

// One interruption of a session. `resumed` stays empty while the pause is open, and still is if
// the session stops during it; the manifest then shows null.
struct Pause
{
    double paused = 0.0;
    std::optional<double> resumed;
};

// What the manifest shows of a stopped session.
struct SessionRecord
{
    double started = 0.0;
    double stopped = 0.0;
    double length = 0.0;
    int maximumMinutes = kDefaultMaximumMinutes;
    std::vector<Pause> pauses;
    std::map<std::string, std::string> metadata;
};

// All state of the client, guarded by `lock`. The helpers below that take a Client expect the
// caller to hold the lock, except JoinWorkers, which takes it itself and so must be called without
// it.
struct Client
{
    std::mutex lock;
    bool initialized = false;
    Availability availability = Availability::kReady;
    Clock clock;
    std::string folder;
    int maximumMinutes = kDefaultMaximumMinutes;
    SessionState state = SessionState::kIdle;
    double started = 0.0;
    double stopped = 0.0;
    // Recorded seconds up to the last pause or stop; the open stretch is added while recording.
    double closedSeconds = 0.0;
    // Counts only in kRecording; start and resume set it anew.
    double stretchStart = 0.0;
    std::vector<Pause> pauses;
    std::map<std::string, std::string> metadata;
    // Rises only when a stopped session is shared, whereas sharedCount also counts shares that
    // ended in an error.
    int manifestCount = 0;
    int sharedCount = 0;
    // Finished threads stay here until a JoinWorkers call off the workers takes them.
    std::vector<std::thread> workers;
    // Workers whose sharing has not finished, and those of them waiting in WaitForSharing for the others.
    int outstanding = 0;
    int waitingWorkers = 0;
    // Notified when `outstanding` falls or `waitingWorkers` rises, the two changes that can end a
    // wait.
    std::condition_variable settled;
};

// Set on a worker thread for its lifetime: a handler may open the sharing screen again and wait for it.
thread_local bool t_OnWorker = false;

// Built on first use, which the language makes thread-safe for a local static.
Client& TheClient()
{
    static Client client;
    return client;
}

// A clock that was set runs under the client's lock, so it must not call back into this API: the
// mutex is not recursive.
double Now(const Client& client)
{
    if (client.clock)
        return client.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double LimitedSeconds(const Client& client, double seconds)
{
    return std::min(seconds, client.maximumMinutes * 60.0);
}

// Recorded seconds at `now`, under the lock.
double RecordedAt(const Client& client, double now)
{
    double seconds = client.closedSeconds;
    // Only a recording session has an open stretch. With 50 seconds banked, a stretch of 20 and a
    // maximum of one minute, the result is 60, not 70. A clock that steps back adds 0 rather than
    // taking banked time away.
    if (client.state == SessionState::kRecording)
        seconds += std::max(0.0, now - client.stretchStart);
    return LimitedSeconds(client, seconds);
}

// Waits until every worker has finished but those waiting here themselves (a handler may open the screen
// again and wait for that sharing). Called off the workers, it then joins them all: every one has finished.
void JoinWorkers(Client& client)
{
    std::vector<std::thread> finished;
    {
        std::unique_lock<std::mutex> guard(client.lock);
        // A worker cannot join itself and is still outstanding while its handler runs, so it waits
        // for the others only. Example: a handler shares again, so outstanding is 2 and
        // waitingWorkers 1; the inner share finishes, both are 1, and the wait ends.
        if (t_OnWorker)
        {
            ++client.waitingWorkers;
            // Raising the count may complete the condition of another worker that is already
            // waiting.
            client.settled.notify_all();
            client.settled.wait(guard, [&] { return client.outstanding == client.waitingWorkers; });
            --client.waitingWorkers;
            return;
        }
        client.settled.wait(guard, [&] { return client.outstanding == 0; });
        // Taking the threads out under the lock gives each one to a single caller, so two
        // concurrent waits never join the same thread.
        finished.swap(client.workers);
    }
    for (std::thread& worker : finished)
        if (worker.joinable())
            worker.join();
}

// Clears the session only. Metadata, maximum length and counters stay, because StartRecording
// relies on this to keep them; Initialize and Shutdown reset those themselves.
void ResetSession(Client& client)
{
    client.state = SessionState::kIdle;
    client.started = client.stopped = client.closedSeconds = client.stretchStart = 0.0;
    client.pauses.clear();
}

void AppendEscaped(std::string& out, const std::string& text)
{
    out += '"';
    // Unsigned on purpose: where char is signed, bytes from 0x80 up would be negative, pass the `<
    // 0x20` test and be escaped. This way UTF-8 text goes through unchanged.
    for (unsigned char c : text)
    {
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20)
            {
                char code[8];
                std::snprintf(code, sizeof code, "\\u%04x", c);
                out += code;
            }
            else
                out += static_cast<char>(c);
        }
    }
    out += '"';
}

std::string Number(double value)
{
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value))
        return "0";
    char text[32];
    // 17 significant digits let a double be read back exactly, while %g drops trailing zeros:
    // 100.0 becomes 100 and 106.5 stays 106.5.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Builds the text in a fixed order of fields. The metadata keys come out sorted because std::map
// iterates in key order, so equal records give equal text.
std::string ManifestText(const SessionRecord& record)
{
    std::string out = "{\"started\": " + Number(record.started) + ", \"pauses\": [";
    for (size_t i = 0; i < record.pauses.size(); ++i)
    {
        const Pause& pause = record.pauses[i];
        out += i == 0 ? "" : ", ";
        out += "{\"paused\": " + Number(pause.paused) + ", \"resumed\": ";
        out += pause.resumed ? Number(*pause.resumed) : "null";
        out += "}";
    }
    out += "], \"stopped\": " + Number(record.stopped) + ", \"length\": " + Number(record.length);
    out += ", \"maximumMinutes\": " + std::to_string(record.maximumMinutes) + ", \"metadata\": {";
    bool first = true;
    for (const auto& [key, value] : record.metadata)
    {
        out += first ? "" : ", ";
        first = false;
        AppendEscaped(out, key);
        out += ": ";
        AppendEscaped(out, value);
    }
    out += "}}\n";
    return out;
}

// Writes beside the target and renames, so a reader never sees half a manifest.
bool WriteManifest(const std::string& path, const std::string& text, std::string& error)
{
    std::error_code code;
    // The error code is not examined here: if the folder is missing afterwards, opening the
    // partial file fails and is reported there.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), code);
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes buffered text out before the check, so that a failed write shows in the stream
        // state. The block then closes the file ahead of the rename, which some platforms refuse
        // for an open file.
        out.flush();
        if (!out)
        {
            error = "Could not write the video manifest " + path;
            return false;
        }
    }
    std::filesystem::rename(partial, path, code);
    if (code)
    {
        // This call overwrites `code`, so the rename's result has to be tested first.
        std::filesystem::remove(partial, code);
        error = "Could not write the video manifest " + path;
        return false;
    }
    return true;
}
} // namespace

void Initialize(const std::string& temporaryFolder)
{
    Client& client = TheClient();
    // Must come before the lock is taken, since JoinWorkers locks the same mutex. It also lets
    // pending shares finish with the old state before the counters are reset.
    JoinWorkers(client);
    std::lock_guard<std::mutex> guard(client.lock);
    client.initialized = true;
    client.folder = temporaryFolder;
    client.maximumMinutes = kDefaultMaximumMinutes;
    ResetSession(client);
    client.metadata.clear();
    // Numbering starts again at 1, so a new run in the same folder replaces earlier manifests of
    // the same number.
    client.manifestCount = 0;
    client.sharedCount = 0;
}

void Shutdown()
{
    Client& client = TheClient();
    JoinWorkers(client);
    std::lock_guard<std::mutex> guard(client.lock);
    client.initialized = false;
    client.availability = Availability::kReady;
    // Releases whatever the clock's callable had captured; later time reads use the steady clock.
    client.clock = nullptr;
    client.folder.clear();
    client.maximumMinutes = kDefaultMaximumMinutes;
    ResetSession(client);
    client.metadata.clear();
    client.manifestCount = 0;
    client.sharedCount = 0;
}

bool IsInitialized()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    return client.initialized;
}

void SetAvailability(Availability availability)
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    client.availability = availability;
}

void SetClock(Clock clock)
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    client.clock = std::move(clock);
}

bool IsRecordingSupported()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    return client.initialized && client.availability != Availability::kNotSupported;
}

bool IsReadyForRecording()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    return client.initialized && client.availability == Availability::kReady;
}

void SetMaximumRecordingLength(int minutes)
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    if (client.initialized)
        client.maximumMinutes = std::max(1, minutes);
}

int GetMaximumRecordingLength()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    return client.initialized ? client.maximumMinutes : 0;
}

void StartRecording()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    if (!client.initialized || client.availability != Availability::kReady)
        return;
    if (client.state == SessionState::kRecording || client.state == SessionState::kPaused)
        return;
    // Has to precede the next two lines, because it sets the state to idle and the times to 0.
    ResetSession(client);
    client.state = SessionState::kRecording;
    client.started = client.stretchStart = Now(client);
}

void StopRecording()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    if (!client.initialized)
        return;
    if (client.state != SessionState::kRecording && client.state != SessionState::kPaused)
        return;
    const double now = Now(client);
    // Computed before the state changes, as RecordedAt adds the open stretch only in kRecording.
    // From a pause it adds nothing: 5.5 seconds banked stay 5.5 however late the stop comes. One
    // clock reading serves both the length and the stop time.
    client.closedSeconds = RecordedAt(client, now);
    client.stopped = now;
    client.state = SessionState::kStopped;
}

void PauseRecording()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    if (!client.initialized || client.state != SessionState::kRecording)
        return;
    const double now = Now(client);
    // Banks the stretch that ends here, so started at 100 and paused at 102 gives 2. The state
    // must still be kRecording for this.
    client.closedSeconds = RecordedAt(client, now);
    client.pauses.push_back(Pause{now, std::nullopt});
    client.state = SessionState::kPaused;
}

void ResumeRecording()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    if (!client.initialized || client.state != SessionState::kPaused)
        return;
    const double now = Now(client);
    // The list cannot be empty: kPaused is entered only in PauseRecording, which appends an entry
    // first.
    client.pauses.back().resumed = now;
    client.stretchStart = now;
    client.state = SessionState::kRecording;
}

bool IsRecording()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    return client.initialized && client.state == SessionState::kRecording;
}

bool IsPaused()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    return client.initialized && client.state == SessionState::kPaused;
}

SessionState GetSessionState()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    // Reports idle before initialisation, so callers cannot tell the two apart here; IsInitialized
    // does.
    return client.initialized ? client.state : SessionState::kIdle;
}

double GetRecordedSeconds()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    return client.initialized ? RecordedAt(client, Now(client)) : 0.0;
}

void SetMetadata(const std::string& key, const std::string& value)
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    if (client.initialized)
        client.metadata[key] = value;
}

std::string GetMetadata(const std::string& key)
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    if (!client.initialized)
        return {};
    // A lookup with find leaves the map alone; operator[] would insert an empty entry that later
    // appears in the manifest.
    auto found = client.metadata.find(key);
    return found == client.metadata.end() ? std::string() : found->second;
}

std::map<std::string, std::string> GetAllMetadata()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    return client.initialized ? client.metadata : std::map<std::string, std::string>();
}

void ShowSharingScreen(ShareHandler handler)
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    if (!client.initialized)
        return;
    std::optional<SessionRecord> record;
    std::string path;
    // Idle, recording and paused sessions leave the record empty, which the worker answers with an
    // error. The session stays stopped after a share, so sharing it again writes another manifest
    // under the next number.
    if (client.state == SessionState::kStopped)
    {
        record.emplace();
        record->started = client.started;
        record->stopped = client.stopped;
        record->length = client.closedSeconds;
        record->maximumMinutes = client.maximumMinutes;
        // Copies, so that a new session started during the write cannot alter this manifest.
        record->pauses = client.pauses;
        record->metadata = client.metadata;
        path = (std::filesystem::path(client.folder) /
                ("gameplay-video-" + std::to_string(++client.manifestCount) + ".json"))
                   .string();
    }
    // Counted under the same lock that stores the thread, so a waiter sees either both or neither.
    ++client.outstanding;
    client.workers.emplace_back(
        [record = std::move(record), path = std::move(path), handler = std::move(handler)]() {
            // Set before the handler can run, since JoinWorkers uses it to tell a worker from
            // other callers.
            t_OnWorker = true;
            ShareResult result;
            if (!record)
                result.error = kNothingToShare;
            else if (WriteManifest(path, ManifestText(*record), result.error))
                result.manifestPath = path;
            {
                Client& shared = TheClient();
                std::lock_guard<std::mutex> done(shared.lock);
                // Counted before the handler runs, so a handler that asks for the count finds its
                // own share included. The block releases the lock first, because the handler may
                // call back into this API.
                ++shared.sharedCount;
            }
            if (handler)
                handler(result);
            Client& shared = TheClient();
            std::lock_guard<std::mutex> done(shared.lock);
            // Only after the handler has returned, so a wait off the workers never ends while a
            // handler is still running. Everyone is notified because workers and other callers
            // wait for different conditions.
            --shared.outstanding;
            shared.settled.notify_all();
        });
}

void WaitForSharing()
{
    JoinWorkers(TheClient());
}

// Needs no check for initialisation: the count starts at 0 and Shutdown puts it back to 0.
int GetSharedCount()
{
    Client& client = TheClient();
    std::lock_guard<std::mutex> guard(client.lock);
    return client.sharedCount;
}
} // namespace videoshare
