/*
 * Carries one engine web request over a connection made by functions that the shell installs at
 * run time. The constructor checks the headers and the installed functions, copies the function
 * table and starts a GET or POST; from then on the connection reports through the On... methods,
 * which fill the members that the getters read. m_Finished is the end marker, and m_OwnError
 * overrides the base class's error text. The request owns its connection until the destructor
 * hands it back. A separate part opens URLs through the host and keeps a bounded record of them.
 */
#include "Runtime/iOS/iPhoneWWW.h"

#include <cstdio>

#include "Platform/Host/SystemURLOpener.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Player/Web/WebStreamLoader.h"

namespace
{
KavraWWWConnectionFunctions s_Functions;
std::vector<std::string> s_OpenedURLs;
const size_t kMaxOpenedURLs = 64;

// The URL as printed: without "user:password@", which never reaches a log.
std::string WithoutUserInfo(const std::string& url)
{
    // Text without "://", such as a mailto address, comes back unchanged, so its '@' survives.
    size_t start = url.find("://");
    if (start == std::string::npos)
        return url;
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    size_t at = url.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < start)
        return url;
    return url.substr(0, start) + url.substr(at + 1);
}
} // namespace

void KavraSetWWWConnectionFunctions(const KavraWWWConnectionFunctions* functions)
{
    // Null resets the table to null pointers, which makes later constructors fail with an error.
    // Requests already started are unaffected, since they use their own copy.
    s_Functions = functions != nullptr ? *functions : KavraWWWConnectionFunctions();
}

const KavraWWWConnectionFunctions& KavraGetWWWConnectionFunctions()
{
    return s_Functions;
}

void KavraInstallWebRequestBackend()
{
    SetWWWBackendFactory(&iPhoneWWW::Create);
}

KavraHeaderDictionary HeaderMapToDictionary(const WWW::HeaderMap& headers)
{
    KavraHeaderDictionary dictionary;
    dictionary.reserve(headers.size());
    for (const auto& entry : headers)
        dictionary.emplace_back(entry.first, entry.second);
    return dictionary;
}

WWW* iPhoneWWW::Create(const char* url, const void* postData, int postLength, const HeaderMap& headers,
                       bool cached, uint32_t version, uint32_t crc)
{
    return new iPhoneWWW(url, postData, postLength, headers, cached, version, crc);
}

iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int postLength, const HeaderMap& headers,
                     bool cached, uint32_t version, uint32_t crc)
    : WWW(cached, version, crc)
{
    // Taken before the connection starts, because OnData measures the remaining time from this
    // moment.
    m_StartTime = GetTimeSinceStartup();
    const char* text = url != nullptr ? url : "";
    if (const std::string* bad = FindInvalidRequestHeader(headers))
    {
        // Such a header would start further headers or a second request on the wire.
        m_OwnError = DescribeInvalidRequestHeader(*bad);
        // A request refused here is finished from birth: m_Connection stays null, so the getters
        // answer null, 0 or an empty URL and the destructor has nothing to destroy.
        m_Finished = true;
        return;
    }
    if (s_Functions.startGet == nullptr || s_Functions.startPost == nullptr)
    {
        m_OwnError = "Web requests are not available: no connection layer is installed.";
        m_Finished = true;
        return;
    }
    // The connection belongs to the layer that made it: the request keeps that layer's functions, so a
    // layer removed or replaced meanwhile never leaves the connection running towards a freed request.
    m_Functions = s_Functions;
    KavraHeaderDictionary dictionary = HeaderMapToDictionary(headers);
    // startPost requires at least one byte, so an empty body has to take the GET path even when
    // postData is set.
    if (postData != nullptr && postLength >= 1)
        m_Connection = m_Functions.startPost(this, dictionary, text, postData, postLength);
    else
        m_Connection = m_Functions.startGet(this, dictionary, text);
}

iPhoneWWW::~iPhoneWWW()
{
    // The connection was given this object's address at the start, so it has to be destroyed
    // before the request's memory goes away.
    if (m_Connection != nullptr && m_Functions.destroy != nullptr)
        m_Functions.destroy(m_Connection);
    m_Connection = nullptr;
}

const uint8_t* iPhoneWWW::GetData()
{
    return m_Connection != nullptr && m_Functions.getDataBytes != nullptr
               ? m_Functions.getDataBytes(m_Connection)
               : nullptr;
}

int iPhoneWWW::GetSize()
{
    return m_Connection != nullptr && m_Functions.getDataLength != nullptr
               ? m_Functions.getDataLength(m_Connection)
               : 0;
}

void iPhoneWWW::Cancel()
{
    // Neither m_Finished nor m_Connection changes here; the connection is still released by the
    // destructor.
    if (!m_Finished && m_Connection != nullptr && m_Functions.cancel != nullptr)
        m_Functions.cancel(m_Connection);
}

float iPhoneWWW::GetProgress()
{
    if (m_Finished)
        return 1.0f;
    // No length is known before OnResponse, or when the response announced 0; either way the
    // division below must not run.
    if (m_ExpectedLength == 0)
        return 0.0f;
    return float(GetSize()) / float(m_ExpectedLength);
}

const char* iPhoneWWW::GetError()
{
    if (!m_OwnError.empty())
        return m_OwnError.c_str();
    return WWW::GetError();
}

const char* iPhoneWWW::GetUrl()
{
    const char* url =
        m_Connection != nullptr && m_Functions.getURL != nullptr ? m_Functions.getURL(m_Connection) : nullptr;
    return url != nullptr ? url : "";
}

void iPhoneWWW::StopWebStream()
{
    if (WebStreamLoader* loader = GetWebStream())
        loader->StopAndUpdate();
}

void iPhoneWWW::OnHttpError(int status, const char* statusText)
{
    // Eight characters and the terminator: 404 with "Not Found" becomes "404: Not Found", and
    // snprintf cuts a longer number instead of writing past the array.
    char number[9];
    std::snprintf(number, sizeof(number), "%d: ", status);
    m_OwnError = std::string(number) + (statusText != nullptr ? statusText : "");
    m_Finished = true;
}

void iPhoneWWW::OnResponse(int status, uint64_t expectedLength, const char* headerText)
{
    (void)status;
    m_HeadersReceived = true;
    m_ExpectedLength = uint32_t(expectedLength);
    if (headerText != nullptr)
        m_ResponseHeaders = headerText;
}

void iPhoneWWW::OnData(int64_t receivedLength, uint64_t expectedLength)
{
    // The estimate works on int, so larger counts are held at INT32_MAX: 3000000000 received bytes
    // count as 2147483647 instead of turning negative.
    int received = receivedLength > INT32_MAX ? INT32_MAX : int(receivedLength);
    int expected = expectedLength > uint64_t(INT32_MAX) ? INT32_MAX : int(expectedLength);
    m_TimeRemaining = EstimateTimeRemaining(received, expected, m_StartTime);
    FeedWebStream(false);
}

void iPhoneWWW::OnFail(const char* error)
{
    // Set before the stream is fed, so that code reached from the last feed already sees the
    // request as finished.
    m_Finished = true;
    m_OwnError = error != nullptr ? error : "";
    FeedWebStream(true);
}

void iPhoneWWW::OnFinish()
{
    m_Finished = true;
    FeedWebStream(true);
}

void iPhoneWWW::OnUploadProgress(int64_t bytesWritten, int64_t bytesExpected)
{
    uint32_t written = uint32_t(bytesWritten);
    uint32_t expected = uint32_t(bytesExpected);
    // Nothing to send counts as nothing sent yet, not as a division by zero.
    m_UploadProgress = expected == 0 ? 0.0 : double(float(written) / float(expected));
}

void OpenPlatformURL(const char* url)
{
    std::string text = url != nullptr ? url : "";
    // Dropping the oldest entry before the push keeps the record at 64 or fewer. The record holds
    // the text as given; only the printed copy loses its user info.
    if (s_OpenedURLs.size() == kMaxOpenedURLs)
        s_OpenedURLs.erase(s_OpenedURLs.begin());
    s_OpenedURLs.push_back(text);
    std::string shown = WithoutUserInfo(text);
    if (HostOpenURLWithSystem(text))
        LogString(FormatString("OpenURL: %s (handed to the system)", shown.c_str()));
    else
        LogString(FormatString("OpenURL: %s", shown.c_str()));
}

const std::vector<std::string>& GetOpenedPlatformURLs()
{
    // A reference to the live record: the next OpenPlatformURL or clear changes what the caller
    // sees, so copy it to keep a snapshot.
    return s_OpenedURLs;
}

void ClearOpenedPlatformURLs()
{
    s_OpenedURLs.clear();
}
