#include "Runtime/Player/Web/WWWBackend.h"

#include "Runtime/Player/Web/WebUrl.h"

#include <curl/curl.h>

#include <algorithm>
#include <vector>

namespace
{
class CurlWWW;

struct CurlState
{
    CURLM* multi = nullptr;
    std::vector<CurlWWW*> active;
};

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

// The libcurl back end: one easy handle per request in one multi handle that
// UpdateWebRequests pumps from the main thread, so every event below runs on
// the main thread.
class CurlWWW : public BufferedWWW
{
public:
    CurlWWW(const char* url, const void* postData, int postLength, const HeaderMap& headers, bool cached,
            uint32_t version, uint32_t crc)
        : BufferedWWW(url, postData, postLength, headers, cached, version, crc)
    {
        Start();
    }

    ~CurlWWW() override { Stop(); }

    void Cancel() override
    {
        if (!m_Done)
            Stop();
    }

    void OnTransferEnded(CURLcode result)
    {
        CURL* easy = m_Easy;
        Stop();
        if (m_Done)
            return;
        if (result != CURLE_OK)
        {
            OnFailure(m_CurlError[0] ? m_CurlError : curl_easy_strerror(result));
            return;
        }
        if (!m_ResponseSeen)
            ReportResponse(easy);
        if (!m_Done)
            OnFinish();
    }

    CURL* GetEasy() const { return m_Easy; }

private:
    void Start()
    {
        m_Easy = curl_easy_init();
        if (!m_Easy)
        {
            m_PlatformError = "Couldn't create the request.";
            m_Done = true;
            return;
        }
        curl_easy_setopt(m_Easy, CURLOPT_URL, m_URL.c_str());
        curl_easy_setopt(m_Easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(m_Easy, CURLOPT_ERRORBUFFER, m_CurlError);
        curl_easy_setopt(m_Easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(m_Easy, CURLOPT_MAXREDIRS, 16L);
        // Requests reach web servers and local files; a server's redirect
        // may only lead to another web address.
        curl_easy_setopt(m_Easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
        curl_easy_setopt(m_Easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(m_Easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_Easy, CURLOPT_CONNECTTIMEOUT, 60L);
        curl_easy_setopt(m_Easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(m_Easy, CURLOPT_WRITEFUNCTION, &CurlWWW::Write);
        curl_easy_setopt(m_Easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(m_Easy, CURLOPT_HEADERFUNCTION, &CurlWWW::Header);
        curl_easy_setopt(m_Easy, CURLOPT_HEADERDATA, this);
        for (const auto& kv : m_RequestHeaders)
            m_HeaderList = curl_slist_append(m_HeaderList, (kv.first + ": " + kv.second).c_str());
        if (m_HeaderList)
            curl_easy_setopt(m_Easy, CURLOPT_HTTPHEADER, m_HeaderList);
        if (m_HasPost)
        {
            curl_easy_setopt(m_Easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_PostData.size()));
            curl_easy_setopt(m_Easy, CURLOPT_POSTFIELDS, m_PostData.data());
        }
        CurlState& state = GetCurl();
        curl_multi_add_handle(state.multi, m_Easy);
        state.active.push_back(this);
    }

    void Stop()
    {
        if (!m_Easy)
            return;
        CurlState& state = GetCurl();
        curl_multi_remove_handle(state.multi, m_Easy);
        curl_easy_cleanup(m_Easy);
        m_Easy = nullptr;
        state.active.erase(std::remove(state.active.begin(), state.active.end(), this), state.active.end());
        curl_slist_free_all(m_HeaderList);
        m_HeaderList = nullptr;
    }

    void ReportResponse(CURL* easy)
    {
        m_ResponseSeen = true;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        OnResponse(int(status), m_StatusText, m_HeaderText, int64_t(length));
    }

    static size_t Header(char* data, size_t size, size_t count, void* user)
    {
        CurlWWW* self = static_cast<CurlWWW*>(user);
        size_t n = size * count;
        std::string line(data, n);
        if (line.compare(0, 5, "HTTP/") == 0)
        {
            // A new response (after a redirect or an interim status) starts over.
            self->m_HeaderText.clear();
            self->m_ResponseSeen = false;
            size_t code = line.find(' ');
            size_t text = code == std::string::npos ? std::string::npos : line.find(' ', code + 1);
            self->m_StatusText = text == std::string::npos ? std::string() : line.substr(text + 1);
            while (!self->m_StatusText.empty() &&
                   (self->m_StatusText.back() == '\r' || self->m_StatusText.back() == '\n'))
                self->m_StatusText.pop_back();
        }
        self->m_HeaderText += line;
        return n;
    }

    static size_t Write(char* data, size_t size, size_t count, void* user)
    {
        CurlWWW* self = static_cast<CurlWWW*>(user);
        size_t n = size * count;
        if (!self->m_ResponseSeen)
        {
            self->ReportResponse(self->m_Easy);
            if (self->m_Done)
                return CURL_WRITEFUNC_ERROR;
        }
        self->OnData(reinterpret_cast<const uint8_t*>(data), n);
        return self->m_Done ? CURL_WRITEFUNC_ERROR : n;
    }

    CURL* m_Easy = nullptr;
    curl_slist* m_HeaderList = nullptr;
    char m_CurlError[CURL_ERROR_SIZE] = {};
    std::string m_HeaderText;
    std::string m_StatusText;
    bool m_ResponseSeen = false;
};
} // namespace

WWW* CreateCurlWWW(const char* url, const void* postData, int postLength, const WWW::HeaderMap& headers,
                   bool cached, uint32_t version, uint32_t crc)
{
    return new CurlWWW(url, postData, postLength, headers, cached, version, crc);
}

int UpdateWebRequests()
{
    CurlState& state = GetCurl();
    int running = 0;
    curl_multi_perform(state.multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(state.multi, &queued))
    {
        if (msg->msg != CURLMSG_DONE)
            continue;
        void* request = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &request);
        CURLcode result = msg->data.result;
        if (request)
            static_cast<CurlWWW*>(request)->OnTransferEnded(result);
    }
    return int(state.active.size());
}
