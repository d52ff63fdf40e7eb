/*
 * Supplies the buffering back end: a connection layer reports the response, data, failure or
 * finish, and BufferedWWW collects the body in memory, enforces the response limit and forwards
 * progress to the base's FeedWebStream. Once m_Done is set, further data is ignored. Small
 * variants serve as a fake or fail on construction when no connection layer exists or a request is
 * refused. Request header validation, its messages and the pump that drives transfers live here as
 * well.
 */
#include "Runtime/Player/Web/WWWBackend.h"

#include "Runtime/Player/Web/WebStreamLoader.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
FakeWWW* g_LastFake = nullptr;
int (*g_Pump)() = nullptr;
int64_t g_ResponseLimit = kDefaultWWWResponseLimit;

bool IsTokenChar(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return true;
    // Setting bit 0x20 folds upper case onto lower case. No other character lands in the range:
    // '@' becomes '`' and '[' becomes '{', both just outside.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
        return true;
    // The zero test is needed because strchr also finds the string's terminator.
    return c != 0 && strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

// Header names can hold anything a script put there: show control bytes as
// escapes so the message stays one line.
std::string PrintableHeaderName(const std::string& name)
{
    std::string out;
    for (unsigned char c : name)
    {
        if (c < 0x20 || c == 0x7f)
            out += FormatString("\\x%02x", c).c_str();
        else
            out += char(c);
    }
    return out;
}
} // namespace

void SetWWWResponseLimit(int64_t bytes)
{
    // Capped at INT_MAX because body sizes are handed out as int.
    g_ResponseLimit = bytes < 0 ? 0 : (bytes > INT_MAX ? INT_MAX : bytes);
}

int64_t GetWWWResponseLimit()
{
    return g_ResponseLimit;
}

bool IsValidRequestHeader(const std::string& name, const std::string& value)
{
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (!IsTokenChar(c))
            return false;
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

// Returns a pointer to the key inside the map, valid only while that entry exists.
const std::string* FindInvalidRequestHeader(const WWW::HeaderMap& headers)
{
    for (const auto& kv : headers)
        if (!IsValidRequestHeader(kv.first, kv.second))
            return &kv.first;
    return nullptr;
}

namespace
{
constexpr const char* kRequestHeaderRule =
    "a name must be an HTTP token and a value must not contain CR, LF or NUL.";
}

std::string DescribeInvalidRequestHeader(const std::string& name)
{
    return FormatString("The request header \"%s\" is not valid: %s", PrintableHeaderName(name).c_str(),
                        kRequestHeaderRule)
        .c_str();
}

std::string DescribeDroppedRequestHeader(const std::string& name)
{
    return FormatString("The request header \"%s\" was dropped: %s", PrintableHeaderName(name).c_str(),
                        kRequestHeaderRule)
        .c_str();
}

BufferedWWW::BufferedWWW(const char* url, const void* postData, int postLength, const HeaderMap& headers,
                         bool cached, uint32_t version, uint32_t crc)
    : WWW(cached, version, crc), m_URL(url ? url : ""), m_RequestHeaders(headers)
{
    m_StartTime = GetTimeSinceStartup();
    // A null body or a length of 0 or less leaves m_HasPost alone.
    if (postData && postLength > 0)
    {
        m_HasPost = true;
        m_PostData.assign(static_cast<const char*>(postData), size_t(postLength));
    }
    // WWW::Create has already dropped such headers; this catches requests constructed another way.
    // The request is then done from birth, with the error set.
    if (const std::string* bad = FindInvalidRequestHeader(m_RequestHeaders))
    {
        m_PlatformError = DescribeInvalidRequestHeader(*bad);
        m_Done = true;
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
    // The transfer's own error takes precedence over one from the base or its loader.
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
    // When the response gave no usable length, the size in the container's header stands in once a
    // loader has parsed it.
    return m_ExpectedLength != 0 ? m_ExpectedLength : GetWebStreamSize();
}

void BufferedWWW::OnResponse(int status, const std::string& statusText, const std::string& headers,
                             int64_t expectedLength)
{
    // A length that is absent or does not fit an int is stored as 0, meaning unknown. The limit
    // check below uses the full 64-bit value, so 3,000,000,000 is still refused.
    m_ExpectedLength = expectedLength > 0 && expectedLength <= INT_MAX ? int(expectedLength) : 0;
    m_ResponseHeaders = headers;
    m_UploadFinished = true;
    // Setting m_Done here makes OnData discard the body of an error page. Status 404 with text
    // "Not Found" reads "404: Not Found".
    if (status >= 400)
    {
        m_PlatformError = FormatString("%d: %s", status, statusText.c_str()).c_str();
        m_Done = true;
        return;
    }
    if (expectedLength > g_ResponseLimit)
        FailTooLarge();
}

std::string DescribeResponseTooLarge()
{
    if (g_ResponseLimit == INT_MAX)
        return "Download is larger than 2 GB.";
    return FormatString("Download is larger than the limit of %lld bytes.", (long long)g_ResponseLimit)
        .c_str();
}

void BufferedWWW::FailTooLarge()
{
    // The failure is recorded before cancelling, so data delivered during or after Cancel finds
    // m_Done set and is dropped.
    OnFailure(DescribeResponseTooLarge());
    Cancel();
}

void BufferedWWW::OnData(const uint8_t* bytes, size_t count)
{
    if (m_Done)
        return;
    // The limit is checked before the body grows, and growth never reserves
    // past it: a doubling vector would ask for 2 GiB and more, which the
    // allocator refuses by ending the process.
    size_t limit = size_t(g_ResponseLimit);
    // Comparing against the room left avoids overflow in the sum; the first test keeps the
    // subtraction from wrapping if the limit was lowered during the transfer. With limit 100 and
    // 90 stored, 20 more fail because only 10 fit.
    if (m_Data.size() > limit || count > limit - m_Data.size())
    {
        FailTooLarge();
        return;
    }
    size_t needed = m_Data.size() + count;
    // Doubles the capacity but stops at the limit: capacity 64, 70 needed and limit 100 reserves
    // 100, not 128.
    if (needed > m_Data.capacity())
        m_Data.reserve(std::max(needed, std::min(limit, m_Data.capacity() * 2)));
    m_Data.insert(m_Data.end(), bytes, bytes + count);
    m_ETA = EstimateTimeRemaining(int(m_Data.size()), GetExpectedLength(), m_StartTime);
    FeedWebStream(false);
}

void BufferedWWW::OnFailure(const std::string& error)
{
    m_PlatformError = error;
    // A failed body is never read, and may be close to the response limit.
    std::vector<uint8_t>().swap(m_Data);
    m_Done = true;
    FeedWebStream(true);
}

void BufferedWWW::OnFinish()
{
    // Set before feeding, so the request already counts as finished while the loader receives the
    // end signal.
    m_Done = true;
    FeedWebStream(true);
}

WWW* FakeWWW::Create(const char* url, const void* postData, int postLength, const HeaderMap& headers,
                     bool cached, uint32_t version, uint32_t crc)
{
    // Only a borrowed pointer: the creation reference belongs to the caller, and the pointer is
    // usable only while the fake lives.
    g_LastFake = new FakeWWW(url, postData, postLength, headers, cached, version, crc);
    return g_LastFake;
}

FakeWWW* FakeWWW::GetLastCreated()
{
    return g_LastFake;
}

namespace
{
class UnavailableWWW : public BufferedWWW
{
public:
    UnavailableWWW(const char* url, const void* postData, int postLength, const HeaderMap& headers,
                   bool cached, uint32_t version, uint32_t crc)
        : BufferedWWW(url, postData, postLength, headers, cached, version, crc)
    {
        // The base constructor may already have rejected a header; this keeps that more specific
        // error from being overwritten.
        if (!m_Done)
            OnFailure("Web requests are not available: no connection layer is installed.");
    }
    void Cancel() override {}
};
} // namespace

WWW* CreateUnavailableWWW(const char* url, const void* postData, int postLength,
                          const WWW::HeaderMap& headers, bool cached, uint32_t version, uint32_t crc)
{
    return new UnavailableWWW(url, postData, postLength, headers, cached, version, crc);
}

namespace
{
class RefusedWWW : public BufferedWWW
{
public:
    // The null body, length -1 and empty header map mean the base constructor cannot fail by
    // itself, so the given error is the one reported.
    RefusedWWW(const char* url, const std::string& error) : BufferedWWW(url, nullptr, -1, {}, false, 0, 0)
    {
        OnFailure(error);
    }
    void Cancel() override {}
};
} // namespace

WWW* CreateRefusedWWW(const char* url, const std::string& error)
{
    return new RefusedWWW(url, error);
}

void SetWebRequestPump(int (*pump)())
{
    g_Pump = pump;
}

WebRequestPump GetWebRequestPump()
{
    return g_Pump;
}

int UpdateWebRequests()
{
    // Without a pump there is nothing to drive, and the result is 0.
    return g_Pump != nullptr ? g_Pump() : 0;
}
