/*
 * Runs web requests over libcurl without blocking: each one adds an easy handle to a shared multi
 * handle, and UpdateWebRequests moves them all on when it is called. During that call libcurl
 * hands header lines and body bytes to static callbacks, which report the response once and then
 * pass the data to the buffering base class. A finished transfer comes back through libcurl's
 * message queue and ends in a failure, a finish or a redirect. A redirect is checked against the
 * current address and then starts a fresh handle on the same object. The shared state has no lock,
 * so creating, cancelling, pumping and destroying requests belong on one thread.
 */
#include "Runtime/Player/Web/WWWBackend.h"

#include "Runtime/Player/Web/WebUrl.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <strings.h>
#include <vector>

namespace
{
class CurlWWW;

// The list holds plain pointers and owns nothing; Start adds a request and Stop takes it out, so
// an entry always has a live easy handle.
struct CurlState
{
    CURLM* multi = nullptr;
    std::vector<CurlWWW*> active;
};

// Sets libcurl up on first use, so a caller needs no separate initialisation step.
CurlState& GetCurl()
{
    static CurlState state;
    if (!state.multi)
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        state.multi = curl_multi_init();
    }
    return state;
}

// Read when a handle is started; a change does not reach transfers already under way.
long g_StallSeconds = 60;
const long kMaxRedirects = 16;

bool IsRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// scheme, host and port of a URL, the port filled in from the scheme.
struct Origin
{
    std::string scheme, host, port;
    bool valid = false;
};

// valid stays false when the URL does not parse or lacks one of the three parts. Callers must test
// it before they compare the strings.
Origin GetOrigin(const std::string& url)
{
    Origin origin;
    CURLU* parsed = curl_url();
    if (!parsed)
        return origin;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK)
    {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        // CURLU_DEFAULT_PORT supplies the scheme's port when the URL names none, so an https
        // address without a port equals the same one with port 443.
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
        {
            origin.scheme = scheme;
            origin.host = host;
            origin.port = port;
            // Host names are case-insensitive, so they are lowered here for the plain string
            // comparison in DecideRedirect.
            std::transform(origin.host.begin(), origin.host.end(), origin.host.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            origin.valid = true;
        }
        // Freed outside the test because a later part can fail after an earlier one was allocated;
        // curl_free accepts null.
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parsed);
    return origin;
}

// The libcurl back end: one easy handle per request in one multi handle that
// UpdateWebRequests pumps from the main thread, so every event below runs on
// the main thread. Redirects are followed here rather than by libcurl, which
// would send the script's headers and body to whichever host a server names.
class CurlWWW : public BufferedWWW
{
public:
    CurlWWW(const char* url, const void* postData, int postLength, const HeaderMap& headers, bool cached,
            uint32_t version, uint32_t crc)
        : BufferedWWW(url, postData, postLength, headers, cached, version, crc), m_CurrentURL(m_URL)
    {
        // Must be set before Start, which reads it to choose between POST and GET.
        m_SendBody = m_HasPost;
        if (!m_Done)
            Start();
    }

    // Without Stop the multi handle would keep calling back into a destroyed object.
    ~CurlWWW() override { Stop(); }

    // Drops the handle without raising an event: neither OnFailure nor OnFinish follows, and the
    // body received so far stays.
    void Cancel() override
    {
        if (!m_Done)
            Stop();
    }

    // Called by UpdateWebRequests once libcurl has finished with the handle, and decides between
    // failure, redirect and normal end.
    void OnTransferEnded(CURLcode result)
    {
        // Everything needed from the handle is read before it is released.
        long status = 0;
        curl_easy_getinfo(m_Easy, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl_easy_getinfo(m_Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        char* location = nullptr;
        curl_easy_getinfo(m_Easy, CURLINFO_REDIRECT_URL, &location);
        // The string belongs to the easy handle and dies with it in Stop, so it is copied.
        std::string redirect = location ? location : "";
        curl_off_t connected = 0;
        curl_easy_getinfo(m_Easy, CURLINFO_CONNECT_TIME_T, &connected);
        Stop();
        // Write aborts the transfer when the request is already done, which arrives here as a
        // write error. Returning keeps the real error from being replaced by that one.
        if (m_Done)
            return;
        if (result != CURLE_OK)
        {
            // The low-speed abort; a connect time-out has no connection yet.
            if (result == CURLE_OPERATION_TIMEDOUT && connected > 0)
                OnFailure(FormatString("The transfer stalled: less than 1 byte per second for %ld seconds.",
                                       m_StallSeconds)
                              .c_str());
            else
                OnFailure(m_CurlError[0] ? m_CurlError : curl_easy_strerror(result));
            return;
        }
        // A redirect status without a target falls through and is reported as an ordinary
        // response.
        if (IsRedirectStatus(status) && !redirect.empty())
        {
            FollowRedirect(status, redirect);
            return;
        }
        // Write reports the response at the first body bytes. A response with an empty body never
        // gets there, so it is reported here.
        if (!m_ResponseSeen)
            ReportResponse(int(status), int64_t(length));
        // OnResponse may have ended the request, for example with status 404; OnFinish must not
        // follow then.
        if (!m_Done)
            OnFinish();
    }

    CURL* GetEasy() const { return m_Easy; }

private:
    void FollowRedirect(long status, const std::string& target)
    {
        // The count runs over the whole request: 16 redirects are followed and the 17th fails.
        if (++m_Redirects > kMaxRedirects)
        {
            OnFailure(FormatString("The server redirected more than %ld times.", kMaxRedirects).c_str());
            return;
        }
        // Judged against the address of the last hop, not the first one requested.
        switch (DecideRedirect(m_CurrentURL, target))
        {
        case kRedirectRefuseScheme:
            OnFailure("The server redirected to an address that is not http or https.");
            return;
        case kRedirectRefuseDowngrade:
            OnFailure("The server redirected from https to http; the redirect was refused.");
            return;
        case kRedirectOtherOrigin:
            // Once dropped, the script's headers and body stay dropped.
            m_SendScriptHeaders = false;
            m_SendBody = false;
            break;
        case kRedirectSameOrigin:
            break;
        }
        // 307 and 308 repeat the request as it was; the others continue with a GET.
        if (status != 307 && status != 308)
            m_SendBody = false;
        // m_URL is left alone, so GetUrl still returns the address the request was made with.
        m_CurrentURL = target;
        m_Redirected = true;
        // The next response is reported afresh, so nothing of the redirect's headers, status text
        // or error may remain.
        m_ResponseSeen = false;
        m_HeaderText.clear();
        m_StatusText.clear();
        m_DiscardBody = false;
        m_HasLocation = false;
        m_CurlError[0] = 0;
        Start();
    }

    // Builds the handle for the current address. It runs once per hop, and Stop must have released
    // the previous handle and header list first.
    void Start()
    {
        m_Easy = curl_easy_init();
        if (!m_Easy)
        {
            m_PlatformError = "Couldn't create the request.";
            m_Done = true;
            return;
        }
        curl_easy_setopt(m_Easy, CURLOPT_URL, m_CurrentURL.c_str());
        // UpdateWebRequests reads this pointer back to find the request that a finished handle
        // belongs to.
        curl_easy_setopt(m_Easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(m_Easy, CURLOPT_ERRORBUFFER, m_CurlError);
        curl_easy_setopt(m_Easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Requests reach web servers and local files; a server's redirect
        // may only lead to another web address.
        curl_easy_setopt(m_Easy, CURLOPT_PROTOCOLS_STR, m_Redirected ? "http,https" : "http,https,file");
        // Keeps libcurl from using signals for its time-outs, which would affect the whole
        // process.
        curl_easy_setopt(m_Easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_Easy, CURLOPT_CONNECTTIMEOUT, 60L);
        // Less than 1 byte per second for the stall time ends the transfer:
        // a server that goes silent must not hold the request open forever.
        m_StallSeconds = g_StallSeconds;
        curl_easy_setopt(m_Easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(m_Easy, CURLOPT_LOW_SPEED_TIME, m_StallSeconds);
        curl_easy_setopt(m_Easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(m_Easy, CURLOPT_WRITEFUNCTION, &CurlWWW::Write);
        curl_easy_setopt(m_Easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(m_Easy, CURLOPT_HEADERFUNCTION, &CurlWWW::Header);
        curl_easy_setopt(m_Easy, CURLOPT_HEADERDATA, this);
        for (const auto& kv : m_RequestHeaders)
        {
            // The engine's version header is not the script's and goes everywhere.
            if (m_SendScriptHeaders || kv.first == "X-Kavra-Version")
                m_HeaderList = curl_slist_append(m_HeaderList, (kv.first + ": " + kv.second).c_str());
        }
        if (m_HeaderList)
            curl_easy_setopt(m_Easy, CURLOPT_HTTPHEADER, m_HeaderList);
        if (m_SendBody)
        {
            // The explicit size lets the body contain zero bytes; without it libcurl would measure
            // the data with strlen.
            curl_easy_setopt(m_Easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_PostData.size()));
            // libcurl keeps the pointer and does not copy, so m_PostData must not change while the
            // handle exists.
            curl_easy_setopt(m_Easy, CURLOPT_POSTFIELDS, m_PostData.data());
        }
        // Adding the handle only queues it; data moves in the next curl_multi_perform.
        CurlState& state = GetCurl();
        curl_multi_add_handle(state.multi, m_Easy);
        state.active.push_back(this);
    }

    // Can be called repeatedly: a null m_Easy means there is nothing left to release.
    void Stop()
    {
        if (!m_Easy)
            return;
        CurlState& state = GetCurl();
        // The handle has to leave the multi handle before it is cleaned up. The header list is
        // freed last because libcurl only borrows it.
        curl_multi_remove_handle(state.multi, m_Easy);
        curl_easy_cleanup(m_Easy);
        m_Easy = nullptr;
        state.active.erase(std::remove(state.active.begin(), state.active.end(), this), state.active.end());
        curl_slist_free_all(m_HeaderList);
        m_HeaderList = nullptr;
    }

    void ReportResponse(int status, int64_t length)
    {
        // Set first, so that OnResponse runs once for a response whether Write or OnTransferEnded
        // gets here.
        m_ResponseSeen = true;
        OnResponse(status, m_StatusText, m_HeaderText, length);
    }

    // libcurl passes one header line per call, without a terminating zero. Returning anything
    // other than n would abort the transfer.
    static size_t Header(char* data, size_t size, size_t count, void* user)
    {
        CurlWWW* self = static_cast<CurlWWW*>(user);
        size_t n = size * count;
        std::string line(data, n);
        if (line.compare(0, 5, "HTTP/") == 0)
        {
            // A new response (after an interim status) starts over.
            self->m_HeaderText.clear();
            self->m_ResponseSeen = false;
            self->m_DiscardBody = false;
            self->m_HasLocation = false;
            // The status text follows the second space: "HTTP/1.1 404 Not Found" has spaces at 8
            // and 12 and gives "Not Found". "HTTP/2 200" has no text after the code and gives an
            // empty string.
            size_t code = line.find(' ');
            size_t text = code == std::string::npos ? std::string::npos : line.find(' ', code + 1);
            self->m_StatusText = text == std::string::npos ? std::string() : line.substr(text + 1);
            while (!self->m_StatusText.empty() &&
                   (self->m_StatusText.back() == '\r' || self->m_StatusText.back() == '\n'))
                self->m_StatusText.pop_back();
        }
        else if (line.size() > 9 && strncasecmp(line.c_str(), "Location:", 9) == 0)
        {
            self->m_HasLocation = true;
        }
        // The status line is stored too, as the first line of the header text.
        self->m_HeaderText += line;
        return n;
    }

    static size_t Write(char* data, size_t size, size_t count, void* user)
    {
        CurlWWW* self = static_cast<CurlWWW*>(user);
        size_t n = size * count;
        // Claiming the bytes as consumed lets the redirect response end normally instead of as a
        // write error.
        if (self->m_DiscardBody)
            return n;
        if (!self->m_ResponseSeen)
        {
            long status = 0;
            curl_easy_getinfo(self->m_Easy, CURLINFO_RESPONSE_CODE, &status);
            // Both conditions are needed: a 3xx without a Location header leads nowhere, so its
            // body is delivered like any other.
            if (IsRedirectStatus(status) && self->m_HasLocation)
            {
                // A redirect's own body is nobody's data.
                self->m_DiscardBody = true;
                return n;
            }
            curl_off_t length = -1;
            curl_easy_getinfo(self->m_Easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            self->ReportResponse(int(status), int64_t(length));
            // The response alone can end the request, by its status for instance; the error return
            // then stops the download early.
            if (self->m_Done)
                return CURL_WRITEFUNC_ERROR;
        }
        self->OnData(reinterpret_cast<const uint8_t*>(data), n);
        return self->m_Done ? CURL_WRITEFUNC_ERROR : n;
    }

    CURL* m_Easy = nullptr;
    curl_slist* m_HeaderList = nullptr;
    // libcurl writes into this buffer for as long as the handle lives, so it has to be part of the
    // object.
    char m_CurlError[CURL_ERROR_SIZE] = {};
    std::string m_CurrentURL;
    std::string m_HeaderText;
    std::string m_StatusText;
    long m_StallSeconds = 60;
    long m_Redirects = 0;
    bool m_ResponseSeen = false;
    bool m_DiscardBody = false;
    bool m_HasLocation = false;
    bool m_Redirected = false;
    // Goes from true to false at the first redirect to another origin and is not set back, even if
    // a later hop returns to the first host.
    bool m_SendScriptHeaders = true;
    bool m_SendBody = false;
};
} // namespace

// The order of the tests matters: https to http is refused before it could count as another
// origin. From http to https on the same host is another origin, since scheme and port (80 and
// 443) differ.
RedirectDecision DecideRedirect(const std::string& from, const std::string& to)
{
    Origin a = GetOrigin(from);
    Origin b = GetOrigin(to);
    if (!b.valid || (b.scheme != "http" && b.scheme != "https"))
        return kRedirectRefuseScheme;
    if (a.scheme == "https" && b.scheme == "http")
        return kRedirectRefuseDowngrade;
    // A start address without a valid origin matches nothing, so the script's headers and body are
    // not carried on.
    if (!a.valid || a.scheme != b.scheme || a.host != b.host || a.port != b.port)
        return kRedirectOtherOrigin;
    return kRedirectSameOrigin;
}

void SetWWWStallTimeout(long seconds)
{
    // libcurl takes 0 as no limit at all, so the lowest value is 1.
    g_StallSeconds = seconds < 1 ? 1 : seconds;
}

// The transfer is already queued when this returns, unless the request was done at construction.
WWW* CreateCurlWWW(const char* url, const void* postData, int postLength, const WWW::HeaderMap& headers,
                   bool cached, uint32_t version, uint32_t crc)
{
    return new CurlWWW(url, postData, postLength, headers, cached, version, crc);
}

int UpdateWebRequests()
{
    CurlState& state = GetCurl();
    int running = 0;
    // The Header and Write callbacks run inside this call.
    curl_multi_perform(state.multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(state.multi, &queued))
    {
        if (msg->msg != CURLMSG_DONE)
            continue;
        void* request = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &request);
        // Copied out because the message is invalid once OnTransferEnded removes the handle from
        // the multi handle.
        CURLcode result = msg->data.result;
        if (request)
            static_cast<CurlWWW*>(request)->OnTransferEnded(result);
    }
    // Not `running`, which was counted before the loop: a redirect followed there has started a
    // new transfer that must be included.
    return int(state.active.size());
}
