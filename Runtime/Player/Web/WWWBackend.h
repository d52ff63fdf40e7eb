#pragma once

#include "Runtime/Player/Web/WWW.h"

#include <string>
#include <vector>

// What a transfer back end reports, turned into the WWW slots: the body
// accumulates in memory, events arrive on the main thread.
class BufferedWWW : public WWW
{
public:
    const uint8_t* GetData() override { return m_Data.data(); }
    const uint8_t* GetPartialData() override { return m_Data.data(); }
    int GetSize() override { return int(m_Data.size()); }
    int GetPartialSize() override { return int(m_Data.size()); }
    double GetETA() override { return m_Done ? 0.0 : m_ETA; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    float GetProgress() override;
    float GetUploadProgress() override { return m_UploadFinished ? 1.0f : 0.0f; }
    const char* GetError() override;
    const char* GetUrl() override { return m_URL.c_str(); }
    bool IsDownloadFinished() override { return m_Done; }
    void StopWebStream() override;
    int GetType() override { return 1; }
    bool IsPlatformDone() override { return m_Done; }
    // The expected length, or the container's size when the server sent none.
    int GetExpectedLength();

    // Events of the transfer.
    // status >= 400 is an error: "<status>: <status text>", and done.
    void OnResponse(int status, const std::string& statusText, const std::string& headers,
                    int64_t expectedLength);
    void OnData(const uint8_t* bytes, size_t count);
    // Done with the error; the body received so far is dropped.
    void OnFailure(const std::string& error);
    void OnFinish();

    const std::string& GetPostData() const { return m_PostData; }
    bool HasPostData() const { return m_HasPost; }
    const HeaderMap& GetRequestHeaders() const { return m_RequestHeaders; }
    // Bytes reserved for the body; never above the response limit.
    size_t GetBodyCapacity() const { return m_Data.capacity(); }

protected:
    // Fails the request: the body would pass the response limit.
    void FailTooLarge();

    BufferedWWW(const char* url, const void* postData, int postLength, const HeaderMap& headers, bool cached,
                uint32_t version, uint32_t crc);

    std::string m_URL;
    std::string m_PostData;
    bool m_HasPost = false;
    HeaderMap m_RequestHeaders;
    std::vector<uint8_t> m_Data;
    std::string m_PlatformError;
    double m_StartTime = 0;
    double m_ETA = 0;
    int m_ExpectedLength = 0;
    bool m_UploadFinished = false;
    bool m_Done = false;
};

// The most bytes a response body may have, announced or decoded; clamped to
// 0..INT_MAX because every size slot is 32-bit signed. A larger response
// fails the request (and its body is dropped). The default, 128 MiB, is what
// a phone can hold beside a running game.
constexpr int64_t kDefaultWWWResponseLimit = int64_t(128) << 20;
void SetWWWResponseLimit(int64_t bytes);
int64_t GetWWWResponseLimit();
// The error of a response over the limit.
std::string DescribeResponseTooLarge();

// Whether a request header may go on the wire: the name an HTTP token, the value free of CR, LF and NUL.
bool IsValidRequestHeader(const std::string& name, const std::string& value);
// The request header that may not go on the wire: a name that is not an HTTP
// token, or a value with CR, LF or NUL (they would start further headers or
// a second request). Null when every header is fine.
const std::string* FindInvalidRequestHeader(const WWW::HeaderMap& headers);
// The error a request with that header fails with; control bytes of the name are shown as escapes.
std::string DescribeInvalidRequestHeader(const std::string& name);
// The log line of a header that WWW::Create left out of a request.
std::string DescribeDroppedRequestHeader(const std::string& name);

// The in-process back end: nothing goes over the network, the owner drives
// the events. Install with SetWWWBackendFactory(&FakeWWW::Create).
class FakeWWW : public BufferedWWW
{
public:
    static WWW* Create(const char* url, const void* postData, int postLength, const HeaderMap& headers,
                       bool cached, uint32_t version, uint32_t crc);
    void Cancel() override { m_Cancelled = true; }
    bool IsCancelled() const { return m_Cancelled; }
    // The request last made through Create.
    static FakeWWW* GetLastCreated();

private:
    using BufferedWWW::BufferedWWW;
    bool m_Cancelled = false;
};

// What WWW::Create builds while no back end is installed: a request that has
// already failed.
WWW* CreateUnavailableWWW(const char* url, const void* postData, int postLength,
                          const WWW::HeaderMap& headers, bool cached, uint32_t version, uint32_t crc);
// A request refused before anything is sent: done at once, failed with `error`, no body.
WWW* CreateRefusedWWW(const char* url, const std::string& error);

// Runs the installed connection layer's pump once: its transfers move on and
// their events are delivered. The player loop calls it each frame on the main
// thread. Returns the number of transfers still running (0 without a pump).
int UpdateWebRequests();
// Null removes the pump.
void SetWebRequestPump(int (*pump)());
using WebRequestPump = int (*)();
WebRequestPump GetWebRequestPump();
