#include "Runtime/Player/Web/WWWBackend.h"

#include "Runtime/Player/Web/WebStreamLoader.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

#include <climits>

namespace
{
FakeWWW* g_LastFake = nullptr;
}

BufferedWWW::BufferedWWW(const char* url, const void* postData, int postLength, const HeaderMap& headers,
                         bool cached, uint32_t version, uint32_t crc)
    : WWW(cached, version, crc), m_URL(url ? url : ""), m_RequestHeaders(headers)
{
    m_StartTime = GetTimeSinceStartup();
    if (postData && postLength > 0)
    {
        m_HasPost = true;
        m_PostData.assign(static_cast<const char*>(postData), size_t(postLength));
    }
}

float BufferedWWW::GetProgress()
{
    if (m_Done)
        return 1.0f;
    int expected = GetExpectedLength();
    if (expected <= 0)
        return 0.0f;
    return float(double(m_Data.size()) / double(expected));
}

const char* BufferedWWW::GetError()
{
    if (!m_PlatformError.empty())
        return m_PlatformError.c_str();
    return WWW::GetError();
}

void BufferedWWW::StopWebStream()
{
    if (WebStreamLoader* loader = GetWebStream())
        loader->StopAndUpdate();
}

int BufferedWWW::GetExpectedLength()
{
    return m_ExpectedLength != 0 ? m_ExpectedLength : GetWebStreamSize();
}

void BufferedWWW::OnResponse(int status, const std::string& statusText, const std::string& headers,
                             int64_t expectedLength)
{
    m_ExpectedLength = expectedLength > 0 && expectedLength <= INT_MAX ? int(expectedLength) : 0;
    m_ResponseHeaders = headers;
    m_UploadFinished = true;
    if (status >= 400)
    {
        m_PlatformError = FormatString("%d: %s", status, statusText.c_str()).c_str();
        m_Done = true;
    }
}

void BufferedWWW::OnData(const uint8_t* bytes, size_t count)
{
    if (m_Done)
        return;
    // Sizes are 32-bit signed in every slot.
    if (count > size_t(INT_MAX) - m_Data.size())
    {
        OnFailure("Download is larger than 2 GB.");
        Cancel();
        return;
    }
    m_Data.insert(m_Data.end(), bytes, bytes + count);
    m_ETA = EstimateTimeRemaining(int(m_Data.size()), GetExpectedLength(), m_StartTime);
    FeedWebStream(false);
}

void BufferedWWW::OnFailure(const std::string& error)
{
    m_PlatformError = error;
    m_Done = true;
    FeedWebStream(true);
}

void BufferedWWW::OnFinish()
{
    m_Done = true;
    FeedWebStream(true);
}

WWW* FakeWWW::Create(const char* url, const void* postData, int postLength, const HeaderMap& headers,
                     bool cached, uint32_t version, uint32_t crc)
{
    g_LastFake = new FakeWWW(url, postData, postLength, headers, cached, version, crc);
    return g_LastFake;
}

FakeWWW* FakeWWW::GetLastCreated()
{
    return g_LastFake;
}
