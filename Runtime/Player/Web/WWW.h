#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class Object;
class WebStreamLoader;

// The engine's handle on one URL download, optionally with a POST body and
// request headers. The base holds what every back end shares: the reference
// count, the error, the cache parameters and the link to a WebStreamLoader
// once the bytes turn out to be a "KavraWeb" or "KavraRaw" container.
class WWW
{
public:
    using HeaderMap = std::map<std::string, std::string>;

    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // postData null (or postLength < 0): a GET. A header whose name is no HTTP token, or whose value
    // holds CR, LF or NUL, is left out with an error logged. Starts the transfer; the
    // request comes back with a reference count of 1.
    static WWW* Create(const char* url, const void* postData, int postLength, const HeaderMap& headers,
                       bool cached, uint32_t version, uint32_t crc);

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual int GetSize() = 0;
    virtual int GetPartialSize() = 0;
    // Estimated seconds until done.
    virtual double GetETA() = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // 0 to 1.
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // The error, or null.
    virtual const char* GetError();
    virtual void SetError(const std::string& error);
    virtual const char* GetUrl() = 0;
    virtual std::string GetResponseHeaders();
    // True once the body is complete (or failed).
    virtual bool IsDownloadFinished() = 0;
    // With a loader: stop its thread and run one update of it.
    virtual void StopWebStream() = 0;
    // 1 allows access to the data; anything else refuses it.
    virtual int GetSecurityPolicy();
    // 1 ordinary download, 2 cached download reachable only as an asset bundle.
    virtual int GetType() = 0;
    virtual WebStreamLoader* GetWebStream();
    virtual bool IsCached();
    virtual void SetThreadPriority(int priority);
    virtual ~WWW();
    // The back end's own done test, used when no loader is attached.
    virtual bool IsPlatformDone() = 0;

    void Retain();
    // Deletes the request when the count reaches 0.
    void Release();
    bool IsDone();
    // Called by the back end on each data arrival and once when the transfer ended.
    void FeedWebStream(bool downloadComplete);
    // The container's complete size once a loader has parsed its header; else 0.
    int GetWebStreamSize();
    static double EstimateTimeRemaining(int received, int expected, double startTime);

    using DoneCallback = void (*)(void* target, void* userData);
    using CleanupCallback = void (*)(void* userData);
    // Calls callback(target, userData) once the request is done, polling in
    // the delayed-call passes; cleanup(userData) runs when the call is removed.
    void CallWhenDone(DoneCallback callback, void* target, int targetInstanceID, void* userData,
                      CleanupCallback cleanup);

    bool IsHeaderTested() const { return m_HeaderTested; }
    int GetBytesFed() const { return m_BytesFed; }
    int GetThreadPriority() const { return m_ThreadPriority; }
    int GetReferenceCount() const { return m_RefCount.load(); }

    // The audio clip made from this request (it holds a reference on the request and clears the link
    // when it goes).
    void SetAudioClip(Object* clip) { m_AudioClip = clip; }
    Object* GetAudioClip() const { return m_AudioClip; }

protected:
    WWW(bool cached, uint32_t version, uint32_t crc);

private:
    WebStreamLoader* m_WebStream = nullptr;
    bool m_HeaderTested = false;
    int m_BytesFed = 0;
    std::string m_Error;
    bool m_Cached;
    uint32_t m_Version;
    uint32_t m_CRC;
    int m_ThreadPriority = 2;
    Object* m_AudioClip = nullptr;

protected:
    std::string m_ResponseHeaders;

private:
    std::atomic<int> m_RefCount{1};
};

// The back end WWW::Create constructs. Without one, requests fail at once.
using WWWBackendFactory = WWW* (*)(const char* url, const void* postData, int postLength,
                                   const WWW::HeaderMap& headers, bool cached, uint32_t version,
                                   uint32_t crc);
void SetWWWBackendFactory(WWWBackendFactory factory);
WWWBackendFactory GetWWWBackendFactory();

// Where CallWhenDone queues its poll. By default the delayed-call manager
// of the context (none: CallWhenDone refuses); tests install their own.
// callDelayed queues poll(target instance ID, user data) as a repeating
// call (mode mask 10, delay 0, repeat interval -1: every pass); cancel
// removes the entries of (target, poll) whose user data matches and runs
// their clean-up.
struct WWWDelayedCallHooks
{
    using PollFn = void (*)(int targetInstanceID, void* userData);
    void (*callDelayed)(PollFn poll, int targetInstanceID, void* userData, void (*cleanup)(void* userData));
    void (*cancel)(int targetInstanceID, PollFn poll, void* userData);
};
// Null goes back to the delayed-call manager.
void SetWWWDelayedCallHooks(const WWWDelayedCallHooks* hooks);
// Removes every completion wait queued on the delayed-call manager for that object, running their
// clean-ups (the requests are released, the waiters' clean-ups run); the callbacks are not called.
void CancelWWWWaitsOf(int targetInstanceID);

// What a script's data access gets: false (with the refusal logged) for a
// cached download or a refused security policy; empty data until the
// download has finished.
bool GetWWWDataForScripts(WWW& www, const uint8_t** data, int* size);
