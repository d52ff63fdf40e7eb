#pragma once

// The engine's web request on this platform: one shell connection per request, whose events arrive on
// the main thread between frames. WWW::Create builds it once KavraInstallWebRequestBackend has run.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Player/Web/WWW.h"

// The shell's connection object; the engine only hands it back to the shell's functions.
class KavraWWWConnectionDelegate;

// Request header fields in the header map's order.
using KavraHeaderDictionary = std::vector<std::pair<std::string, std::string>>;

class iPhoneWWW;

// The shell's C functions behind a request. The shell lives above the engine, so it hands them in at
// start-up; without them a request fails at once.
struct KavraWWWConnectionFunctions
{
    KavraWWWConnectionDelegate* (*startGet)(iPhoneWWW* request, const KavraHeaderDictionary& headers,
                                            const char* url) = nullptr;
    // [Limit: length >= 1]
    KavraWWWConnectionDelegate* (*startPost)(iPhoneWWW* request, const KavraHeaderDictionary& headers,
                                             const char* url, const void* data, int length) = nullptr;
    void (*destroy)(KavraWWWConnectionDelegate* connection) = nullptr;
    // Null and 0 before the first bytes.
    const uint8_t* (*getDataBytes)(KavraWWWConnectionDelegate* connection) = nullptr;
    int (*getDataLength)(KavraWWWConnectionDelegate* connection) = nullptr;
    // The request URL without user and password; lives as long as the connection.
    const char* (*getURL)(KavraWWWConnectionDelegate* connection) = nullptr;
    void (*cancel)(KavraWWWConnectionDelegate* connection) = nullptr;
};

// Copied; null removes them.
void KavraSetWWWConnectionFunctions(const KavraWWWConnectionFunctions* functions);
const KavraWWWConnectionFunctions& KavraGetWWWConnectionFunctions();
// Makes WWW::Create build iPhoneWWW requests.
void KavraInstallWebRequestBackend();

KavraHeaderDictionary HeaderMapToDictionary(const WWW::HeaderMap& headers);

class iPhoneWWW : public WWW
{
public:
    // postData null or postLength < 1: a GET.
    iPhoneWWW(const char* url, const void* postData, int postLength, const HeaderMap& headers, bool cached,
              uint32_t version, uint32_t crc);
    ~iPhoneWWW() override;
    static WWW* Create(const char* url, const void* postData, int postLength, const HeaderMap& headers,
                       bool cached, uint32_t version, uint32_t crc);

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override { return GetData(); }
    int GetSize() override;
    int GetPartialSize() override { return GetSize(); }
    double GetETA() override { return m_Finished ? 0.0 : m_TimeRemaining; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return m_HeadersReceived ? 1.0f : float(m_UploadProgress); }
    const char* GetError() override;
    const char* GetUrl() override;
    bool IsDownloadFinished() override { return m_Finished; }
    void StopWebStream() override;
    int GetType() override { return 1; }
    bool IsPlatformDone() override { return m_Finished; }

    // Events from the connection (main thread).
    void OnHttpError(int status, const char* statusText);
    // headerText null: the response was no HTTP response.
    void OnResponse(int status, uint64_t expectedLength, const char* headerText);
    void OnData(int64_t receivedLength, uint64_t expectedLength);
    void OnFail(const char* error);
    void OnFinish();
    void OnUploadProgress(int64_t bytesWritten, int64_t bytesExpected);

    uint64_t GetExpectedLength() const { return m_ExpectedLength; }
    bool HeadersReceived() const { return m_HeadersReceived; }
    KavraWWWConnectionDelegate* GetConnection() const { return m_Connection; }

private:
    // The functions the connection was started with; every later call on it goes through them.
    KavraWWWConnectionFunctions m_Functions;
    KavraWWWConnectionDelegate* m_Connection = nullptr;
    std::string m_OwnError;
    double m_StartTime = 0;
    double m_TimeRemaining = 0;
    double m_UploadProgress = 0;
    uint64_t m_ExpectedLength = 0;
    bool m_Finished = false;
    bool m_HeadersReceived = false;
};

// Opening a URL in the platform, behind the scripts' Application.OpenURL: any text is accepted, recorded
// and printed; the host hands it to the system only when asked to (and only for http, https, mailto).
void OpenPlatformURL(const char* url);
// Every URL opened so far, oldest first (at most the last 64).
const std::vector<std::string>& GetOpenedPlatformURLs();
void ClearOpenedPlatformURLs();
