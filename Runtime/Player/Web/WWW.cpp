/*
 * Holds the shared half of a URL request: creation through the installed factory, reference
 * counting, error reporting, and handing downloaded bytes to a WebStreamLoader when they form a
 * container. The back end calls FeedWebStream as data arrives; once that has attached a loader,
 * the loader decides when the request is done and supplies the error if none was set. Completion
 * waits are polled through hooks, by default a repeating delayed call, and each wait keeps a
 * reference on its request until its clean-up runs.
 */
#include "Runtime/Player/Web/WWW.h"

#include "Runtime/Player/Web/WebStreamLoader.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Player/Web/WebUrl.h"

#include <algorithm>

namespace
{
WWWBackendFactory g_Factory = nullptr;
const WWWDelayedCallHooks* g_DelayedCalls = nullptr;

// Requests poll through a repeating entry of the delayed-call manager; the record keeps the request's
// poll function, which has a different signature from an entry's callback.
struct WWWPollRecord
{
    WWWDelayedCallHooks::PollFn poll;
    void* userData;
    void (*cleanup)(void* userData);
};

void WWWPollTrampoline(Object* object, void* data)
{
    WWWPollRecord* record = static_cast<WWWPollRecord*>(data);
    // The poll may cancel its own entry, which frees the record: nothing of it is read afterwards.
    record->poll(object->GetInstanceID(), record->userData);
}

// The fields are copied out first because the record is gone by the time the caller's clean-up
// runs.
void WWWPollCleanup(void* data)
{
    WWWPollRecord* record = static_cast<WWWPollRecord*>(data);
    void (*cleanup)(void*) = record->cleanup;
    void* userData = record->userData;
    KAVRA_DELETE(record, kMemManager);
    if (cleanup != nullptr)
        cleanup(userData);
}

// All waits share one trampoline as their callback, so the pair of poll function and user data is
// what tells two waits on the same object apart.
int MatchWWWPoll(void* entryData, void* matchData)
{
    const WWWPollRecord* entry = static_cast<const WWWPollRecord*>(entryData);
    const WWWPollRecord* wanted = static_cast<const WWWPollRecord*>(matchData);
    return entry->poll == wanted->poll && entry->userData == wanted->userData;
}

void WWWCallDelayed(WWWDelayedCallHooks::PollFn poll, int targetInstanceID, void* userData,
                    void (*cleanup)(void* userData))
{
    // The queued entry owns this record from here on; WWWPollCleanup frees it when the entry is
    // removed.
    WWWPollRecord* record = KAVRA_NEW(WWWPollRecord, kMemManager){poll, userData, cleanup};
    // Every update pass from the next frame on, until the poll cancels it.
    CallDelayed(&WWWPollTrampoline, targetInstanceID, record, &WWWPollCleanup,
                kRunDynamicFrameRate | kWaitForNextFrame, 0.0f, -1.0f);
}

void WWWCancel(int targetInstanceID, WWWDelayedCallHooks::PollFn poll, void* userData)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
        return;
    // A stack key is enough: MatchWWWPoll compares only poll and userData, so the null cleanup
    // plays no part.
    WWWPollRecord wanted{poll, userData, nullptr};
    manager->CancelCallDelayed(targetInstanceID, &WWWPollTrampoline, &MatchWWWPoll, &wanted);
}

const WWWDelayedCallHooks kDelayedCallManagerHooks = {&WWWCallDelayed, &WWWCancel};

// The installed hooks, else the delayed-call manager's while one exists.
const WWWDelayedCallHooks* DelayedCallHooks()
{
    if (g_DelayedCalls != nullptr)
        return g_DelayedCalls;
    return GetDelayedCallManagerPtr() != nullptr ? &kDelayedCallManagerHooks : nullptr;
}

struct CallWhenDoneRecord
{
    WWW* request;
    WWW::DoneCallback callback;
    void* target;
    int targetInstanceID;
    void* userData;
    WWW::CleanupCallback cleanup;
};

// Runs once per pass and does nothing until the request is done. The callback comes before the
// cancel because cancelling runs CleanupWhenDone, which drops the wait's reference and deletes the
// record; neither may be touched after that.
void PollWhenDone(int targetInstanceID, void* userData)
{
    CallWhenDoneRecord* record = static_cast<CallWhenDoneRecord*>(userData);
    if (!record->request->IsDone())
        return;
    record->callback(record->target, record->userData);
    if (const WWWDelayedCallHooks* hooks = DelayedCallHooks())
        hooks->cancel(targetInstanceID, &PollWhenDone, record);
}

// The request's reference goes first, so the caller's clean-up must not count on the request still
// existing unless it holds a reference of its own.
void CleanupWhenDone(void* userData)
{
    CallWhenDoneRecord* record = static_cast<CallWhenDoneRecord*>(userData);
    record->request->Release();
    if (record->cleanup)
        record->cleanup(record->userData);
    delete record;
}
} // namespace

void SetWWWBackendFactory(WWWBackendFactory factory)
{
    g_Factory = factory;
}

WWWBackendFactory GetWWWBackendFactory()
{
    return g_Factory;
}

void SetWWWDelayedCallHooks(const WWWDelayedCallHooks* hooks)
{
    g_DelayedCalls = hooks;
}

WWW* WWW::Create(const char* url, const void* postData, int postLength, const HeaderMap& headers, bool cached,
                 uint32_t version, uint32_t crc)
{
    // Every caller's headers pass here: one that would start further headers or a second request on the
    // wire is left out (and logged) instead of failing the whole request.
    HeaderMap copy;
    // The source map is already sorted, so hinting at the end makes each insertion cheap.
    for (const auto& header : headers)
    {
        if (IsValidRequestHeader(header.first, header.second))
            copy.insert(copy.end(), header);
        else
            ErrorString(DescribeDroppedRequestHeader(header.first).c_str());
    }
    std::string text = url ? url : "";
    // The prefix test also matches https, and it is case-sensitive. Assignment replaces a header
    // of the same name supplied by the caller.
    if (text.size() >= 4 && text.compare(0, 4, "http") == 0)
        copy["X-Kavra-Version"] = "4.7.2f1";
    WWWBackendFactory factory = g_Factory ? g_Factory : &CreateUnavailableWWW;
    return factory(text.c_str(), postData, postLength, copy, cached, version, crc);
}

WWW::WWW(bool cached, uint32_t version, uint32_t crc) : m_Cached(cached), m_Version(version), m_CRC(crc) {}

WWW::~WWW()
{
    if (m_WebStream)
        m_WebStream->Release();
}

// An error set earlier wins over the loader's. The loader's text is stored in m_Error, so the
// returned pointer stays valid after the call, until the error is set again.
const char* WWW::GetError()
{
    if (!m_Error.empty())
        return m_Error.c_str();
    if (m_WebStream && m_WebStream->HasError())
    {
        // Credentials and query strings never reach logs or scripts.
        m_Error = m_WebStream->GetErrorText() + " URL: " + RedactURLForDisplay(GetUrl());
        return m_Error.c_str();
    }
    return nullptr;
}

void WWW::SetError(const std::string& error)
{
    m_Error = error;
}

std::string WWW::GetResponseHeaders()
{
    return m_ResponseHeaders;
}

int WWW::GetSecurityPolicy()
{
    return 1;
}

WebStreamLoader* WWW::GetWebStream()
{
    return m_WebStream;
}

bool WWW::IsCached()
{
    return m_WebStream ? m_WebStream->HasCacheURL() : m_Cached;
}

void WWW::SetThreadPriority(int priority)
{
    // Remembered even without a loader, since FeedWebStream applies it to one created later.
    m_ThreadPriority = priority;
    if (m_WebStream)
        m_WebStream->GetThread().SetPriority(ThreadPriority(priority));
}

void WWW::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_acq_rel);
}

void WWW::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

bool WWW::IsDone()
{
    // With a loader attached, the end of the transfer is not enough: the loader must also have
    // finished its own work on the bytes.
    return m_WebStream ? m_WebStream->IsDone() : IsPlatformDone();
}

// The header test is repeated on each call until the bytes give a verdict. From then on each call
// passes the loader only what arrived since the previous one. The partial data stays locked while
// its pointer is in use, including during Feed.
void WWW::FeedWebStream(bool downloadComplete)
{
    if (!m_HeaderTested)
    {
        LockPartialData();
        const uint8_t* data = GetPartialData();
        int size = GetPartialSize();
        WebFileHeader header;
        int result = size > 0 && data ? ParseWebStreamHeader(header, data, data + size)
                                      : int(kWebStreamHeaderNeedsMoreBytes);
        UnlockPartialData();
        if (result == kWebStreamHeaderNotAContainer)
        {
            // A plain download: no loader is ever attached, and later calls fall straight through.
            m_HeaderTested = true;
        }
        else if (result == kWebStreamHeaderParsed)
        {
            // Only a cached request gives the loader its URL and version; the CRC is passed either
            // way.
            m_WebStream = m_Cached ? WebStreamLoader::Create(GetUrl(), int(m_Version), m_CRC)
                                   : WebStreamLoader::Create(nullptr, 0, m_CRC);
            m_WebStream->GetThread().SetPriority(ThreadPriority(m_ThreadPriority));
            // Paired with the Release in the destructor.
            m_WebStream->Retain();
            m_HeaderTested = true;
        }
    }
    if (m_WebStream)
    {
        LockPartialData();
        int size = GetPartialSize();
        const uint8_t* data = GetPartialData();
        // With 100 bytes fed and 260 present, 160 go in from offset 100. A new loader starts at
        // offset 0 and so receives the header too. The other branch still has to call Feed,
        // because the end of the transfer may come without new bytes.
        if (size > m_BytesFed)
            m_WebStream->Feed(data + m_BytesFed, size_t(size - m_BytesFed), downloadComplete);
        else
            m_WebStream->Feed(nullptr, 0, downloadComplete);
        m_BytesFed = size;
        UnlockPartialData();
    }
}

int WWW::GetWebStreamSize()
{
    if (m_WebStream && m_WebStream->IsHeaderParsed())
        return int(m_WebStream->GetHeader().completeFileSize);
    return 0;
}

double WWW::EstimateTimeRemaining(int received, int expected, double startTime)
{
    // The 0.1 second floor avoids dividing by zero and tames the first estimates. For example, 500
    // of 2000 bytes after 10 seconds is 50 bytes per second, so 30 seconds remain. An unknown size
    // of 0 gives 0.
    double elapsed = std::max(GetTimeSinceStartup() - startTime, 0.1);
    double remaining = std::max(double(expected) - double(received), 0.0);
    if (remaining == 0.0)
        return 0.0;
    double rate = double(received) / elapsed;
    // No bytes yet: no rate to estimate from, and an infinite answer would reach scripts as such.
    return rate > 0.0 ? remaining / rate : 0.0;
}

void CancelWWWWaitsOf(int targetInstanceID)
{
    // The null matcher is what widens this to all waits of the object. It goes to the manager
    // directly, so waits queued through installed hooks are not reached.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(targetInstanceID, &WWWPollTrampoline, nullptr, nullptr);
}

void WWW::CallWhenDone(DoneCallback callback, void* target, int targetInstanceID, void* userData,
                       CleanupCallback cleanup)
{
    CallWhenDoneRecord* record =
        new CallWhenDoneRecord{this, callback, target, targetInstanceID, userData, cleanup};
    // Taken before the hooks are looked up, so that CleanupWhenDone has a reference to give back
    // on the refusal path as well.
    Retain();
    const WWWDelayedCallHooks* hooks = DelayedCallHooks();
    if (!hooks)
    {
        ErrorString("WWW::CallWhenDone: no delayed-call manager to wait for the request.");
        CleanupWhenDone(record);
        return;
    }
    hooks->callDelayed(&PollWhenDone, targetInstanceID, record, &CleanupWhenDone);
}

bool GetWWWDataForScripts(WWW& www, const uint8_t** data, int* size)
{
    *data = nullptr;
    *size = 0;
    if (www.GetType() == 2)
    {
        ErrorString("WWWCached data can only be accessed using the assetBundle property!");
        return false;
    }
    if (www.GetSecurityPolicy() != 1)
    {
        ErrorString("No valid crossdomain policy available to allow access");
        return false;
    }
    // True with null data means "not yet", which callers can tell apart from the refusals above.
    if (!www.IsDownloadFinished())
        return true;
    *data = www.GetData();
    *size = www.GetSize();
    return true;
}
