/*
 * Runs the engine's web requests on libcurl behind connection and delegate objects. A start
 * function builds a delegate and a request, and the connection queues one transfer on the shared
 * multi handle. Nothing moves until KavraPumpWWWConnections runs: libcurl's callbacks only record
 * headers, bytes and counts in the Transfer, and the pump then hands them to the delegate, which
 * passes them to the engine's request object. Redirects and 401 answers are cut short and handled
 * here by starting a new transfer. Delegate callbacks may cancel or destroy the connection, so the
 * code checks that it is still live before touching it again.
 */
#include "Classes/Kavra/WWWConnection.h"
#include "Classes/Kavra/WWWConnectionInternal.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>

#include "Platform/Host/Application.h"
#include "Platform/Host/NetAccess.h"
#include "Runtime/Player/Web/WWWBackend.h"

const char* const kKavraAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";
const char* const kKavraAuthenticationMethodHTTPBasic = "NSURLAuthenticationMethodHTTPBasic";
const char* const kKavraAuthenticationMethodHTTPDigest = "NSURLAuthenticationMethodHTTPDigest";

namespace
{
// Both default names must stay keys of the table in ShellClasses, since the objects are created by
// looking the name up there.
const char* const kDefaultDelegateClass = "KavraWWWConnectionDelegate";
const char* const kDefaultProviderClass = "KavraWWWRequestDefaultProvider";
// Ten redirects are followed and the eleventh fails the request. The failure text in
// FollowRedirect spells the number out, so the two must change together.
const int kMaxRedirects = 10;
// The body's first reservation when the length is unknown, and the most reserved ahead of the bytes.
const size_t kInitialCapacity = 1024;
const size_t kMaxReserve = 1 << 20;

std::string s_DelegateClassName = kDefaultDelegateClass;
std::string s_ProviderClassName = kDefaultProviderClass;
// Created by the first request that needs it, owned here and shared by later requests until
// KavraForgetWWWRequestProvider deletes it.
KavraShellObject* s_Provider = nullptr;
long s_ConnectSeconds = 30;
long s_LowSpeedSeconds = 60;

template <class T> KavraShellObject* MakeShellObject()
{
    return new T();
}

// The table is a local static so that it exists on first use, even if a class is registered while
// other files' globals are still being initialised.
std::map<std::string, KavraShellClassFactory>& ShellClasses()
{
    static std::map<std::string, KavraShellClassFactory> classes = {
        {"KavraWWWConnectionDelegate", &MakeShellObject<KavraWWWConnectionDelegate>},
        {"KavraWWWConnectionSelfSignedCertDelegate",
         &MakeShellObject<KavraWWWConnectionSelfSignedCertDelegate>},
        {"KavraWWWRequestDefaultProvider", &MakeShellObject<KavraWWWRequestDefaultProvider>},
    };
    return classes;
}

// The list does not own its entries: connectionWithRequest adds a connection and the destructor
// takes it out, which makes membership the test for whether a pointer is still good.
struct CurlState
{
    CURLM* multi = nullptr;
    std::vector<KavraURLConnection*> connections;
};

// The connections alone: the transfer library is not started for a pump that has nothing to move.
CurlState& GetCurl()
{
    static CurlState state;
    return state;
}

// The multi handle, the transfer library (and its TLS) started on the first request that needs it.
CURLM* GetCurlMulti()
{
    CurlState& state = GetCurl();
    if (state.multi == nullptr)
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        state.multi = curl_multi_init();
    }
    return state.multi;
}
} // namespace

// Looks at the handle without going through GetCurlMulti, which would start the library just by
// being asked.
bool wwwconnection::IsTransferLibraryStarted()
{
    return GetCurl().multi != nullptr;
}

namespace
{

// Compares the pointer without reading through it, so it may be called with a connection that a
// callback has already deleted.
bool IsLive(const KavraURLConnection* connection)
{
    const std::vector<KavraURLConnection*>& all = GetCurl().connections;
    return std::find(all.begin(), all.end(), connection) != all.end();
}

std::string Lower(std::string text)
{
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for bytes above 127.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

using wwwconnection::ParseURL;
using wwwconnection::URLParts;

// A Location against the URL it came from; empty when it does not make a URL.
std::string ResolveLocation(const std::string& base, const std::string& location)
{
    std::string resolved;
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return resolved;
    char* text = nullptr;
    // Setting a second URL on the same handle resolves it against the first: a base path of /a/b
    // with the location c gives /a/c. A failure at any step leaves the result empty, and
    // DecideRedirect then refuses it as an invalid address.
    if (curl_url_set(parsed, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(parsed, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK)
        resolved = text;
    curl_free(text);
    curl_url_cleanup(parsed);
    return resolved;
}

const char* NetAccessName(HostNetAccess access)
{
    return access == HostNetAccess::kOff ? "off" : access == HostNetAccess::kLoopback ? "loopback" : "on";
}

// Whether the --net policy lets a request to that URL out; file URLs never leave the machine.
bool NetAllows(const URLParts& parts)
{
    if (parts.scheme == "file")
        return true;
    switch (GetHostNetAccess())
    {
    case HostNetAccess::kOff:
        return false;
    case HostNetAccess::kLoopback:
        return IsLoopbackHost(parts.host);
    case HostNetAccess::kOn:
        return true;
    }
    // A value outside the enumeration is treated as no access.
    return false;
}

bool IsLoopbackAddress(const sockaddr* address)
{
    // The whole 127 block counts as loopback. In host order 0x7F000001 shifted right by 24 is
    // 0x7F, or 127.
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family == AF_INET6)
    {
        // An IPv4 address mapped into IPv6 keeps its four bytes at the end, so byte 12 is its
        // first byte and gets the same test for 127.
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return IN6_IS_ADDR_LOOPBACK(&a) || (IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127);
    }
    return false;
}

// The last guard of the policy: a name that resolved off the machine (or a proxy) gets no socket.
curl_socket_t OpenSocket(void*, curlsocktype, curl_sockaddr* address)
{
    // Runs once libcurl has an actual address to connect to, whereas NetAllows sees just the name
    // in the URL. Returning CURL_SOCKET_BAD makes that connection attempt fail.
    if (GetHostNetAccess() == HostNetAccess::kOff ||
        (GetHostNetAccess() == HostNetAccess::kLoopback && !IsLoopbackAddress(&address->addr)))
        return CURL_SOCKET_BAD;
    // SOCK_CLOEXEC keeps the socket from being inherited by programs this process starts.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Other 3xx codes, such as 304, are not followed and reach the delegate as ordinary responses.
bool IsRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    // Text made of nothing but blanks has no first character to keep, and begin could not be used
    // as a position below.
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Works in a single pass over the input, so the ampersands that the replacements bring in are not
// escaped a second time.
std::string EscapeHTML(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

namespace wwwconnection
{
// A URL is valid here when libcurl accepts it and gives a scheme, so text without a scheme is
// invalid. Scheme and host come back in lower case so that callers can compare them directly,
// while the user and password are percent-decoded and keep their case.
URLParts ParseURL(const std::string& url)
{
    URLParts parts;
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return parts;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK)
    {
        // Copies a part out and frees libcurl's string. A missing part leaves the output as it
        // was, which is how absent users, passwords and ports stay empty.
        auto get = [parsed](CURLUPart part, unsigned flags, std::string& out)
        {
            char* value = nullptr;
            CURLUcode code = curl_url_get(parsed, part, &value, flags);
            if (code == CURLUE_OK && value != nullptr)
                out = value;
            curl_free(value);
            return code == CURLUE_OK;
        };
        parts.valid = get(CURLUPART_SCHEME, 0, parts.scheme);
        // The default port is filled in, so an https URL without a port reports 443 and compares
        // equal to one that states it.
        if (parts.valid && get(CURLUPART_HOST, 0, parts.host))
            get(CURLUPART_PORT, CURLU_DEFAULT_PORT, parts.port);
        get(CURLUPART_USER, CURLU_URLDECODE, parts.user);
        get(CURLUPART_PASSWORD, CURLU_URLDECODE, parts.password);
        parts.scheme = Lower(parts.scheme);
        parts.host = Lower(parts.host);
    }
    curl_url_cleanup(parsed);
    return parts;
}
} // namespace wwwconnection

// Takes one header line per call. Returning the byte count lets the transfer go on; returning
// anything else makes libcurl end it with a write error. The data is not null-terminated, hence
// the copy by length.
size_t KavraURLConnection::Transfer::Header(char* data, size_t size, size_t count, void* user)
{
    Transfer* self = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string line(data, n);
    // A status line starts a new response, so whatever an earlier one left, such as an interim
    // 100, is discarded before the new fields arrive.
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        self->headers.clear();
        self->headersComplete = false;
        self->intercepted = false;
        self->location.clear();
        self->authenticate.clear();
        // The code follows the first blank: in "HTTP/1.1 404 Not Found" it is at position 8 and
        // the number is read from position 9, giving 404. A line without a blank gives status 0.
        size_t code = line.find(' ');
        self->status = code == std::string::npos ? 0 : std::strtol(line.c_str() + code + 1, nullptr, 10);
        return n;
    }
    std::string trimmed = Trim(line);
    if (trimmed.empty())
    {
        // The end of a response's headers. An interim (1xx) response is followed by the real one.
        if (self->status >= 100 && self->status < 200)
            return n;
        self->headersComplete = true;
        // A redirect without a Location, or a 401 without a challenge, has nothing to act on and
        // is passed to the delegate like any other response.
        self->intercepted = (IsRedirectStatus(self->status) && !self->location.empty()) ||
                            (self->status == 401 && !self->authenticate.empty());
        // The transfer ends here: the redirect's or the challenge's body is nobody's data.
        return self->intercepted ? 0 : n;
    }
    size_t colon = trimmed.find(':');
    // A malformed line is skipped without ending the transfer.
    if (colon == std::string::npos || colon == 0)
        return n;
    std::string name = trimmed.substr(0, colon);
    std::string value = Trim(trimmed.substr(colon + 1));
    // With repeated Location fields the last one counts, whereas the first WWW-Authenticate field
    // is the one kept for the challenge.
    if (strcasecmp(name.c_str(), "Location") == 0)
        self->location = value;
    else if (strcasecmp(name.c_str(), "WWW-Authenticate") == 0 && self->authenticate.empty())
        self->authenticate = value;
    // Repeated fields are joined, as one dictionary entry holds them.
    for (auto& field : self->headers)
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
        {
            field.second += ", " + value;
            return n;
        }
    // Fields keep the order they arrived in. Names match without regard to case and the first
    // spelling stays, so "Vary: a" followed by "vary: b" is stored as "Vary: a, b".
    self->headers.emplace_back(name, value);
    return n;
}

// Collects body bytes in pending for DeliverProgress to hand over later. The limit is tested
// before the bytes are added, so a body exactly as long as the limit is accepted and one byte more
// ends the transfer with tooLarge set.
size_t KavraURLConnection::Transfer::Write(char* data, size_t size, size_t count, void* user)
{
    Transfer* self = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Decoded bytes count: a small compressed body may not grow past the limit either.
    if (self->received + int64_t(n) > GetWWWResponseLimit())
    {
        self->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    self->received += int64_t(n);
    self->pending.insert(self->pending.end(), data, data + n);
    return n;
}

// Notes the upload counts and leaves the delegate alone: a callback that cancelled from here would
// remove the handle while libcurl is still working on it. Returning 0 lets the transfer continue.
int KavraURLConnection::Transfer::Progress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal,
                                           curl_off_t uploaded)
{
    Transfer* self = static_cast<Transfer*>(user);
    self->uploadTotal = uploadTotal;
    self->uploaded = uploaded;
    return 0;
}

// Registering a name again replaces its factory, which also lets a built-in class be replaced. A
// null name or factory is ignored.
void KavraRegisterShellClass(const char* name, KavraShellClassFactory factory)
{
    if (name != nullptr && factory != nullptr)
        ShellClasses()[name] = factory;
}

// The new object belongs to the caller. An unknown name gives null, which the callers detect
// through their dynamic_cast.
KavraShellObject* KavraCreateShellObject(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto found = ShellClasses().find(name);
    return found != ShellClasses().end() ? found->second() : nullptr;
}

// A null name restores the default. The name is not checked here; a wrong one shows up when the
// next delegate is created.
void KavraSetWWWDelegateClassName(const char* name)
{
    s_DelegateClassName = name != nullptr ? name : kDefaultDelegateClass;
}

// The pointer is into the stored string, so it should not be kept across a later change of the
// name.
const char* KavraGetWWWDelegateClassName()
{
    return s_DelegateClassName.c_str();
}

// Affects the provider created next. One that already exists stays in use until
// KavraForgetWWWRequestProvider is called.
void KavraSetWWWRequestProviderClassName(const char* name)
{
    s_ProviderClassName = name != nullptr ? name : kDefaultProviderClass;
}

const char* KavraGetWWWRequestProviderClassName()
{
    return s_ProviderClassName.c_str();
}

void KavraForgetWWWRequestProvider()
{
    delete s_Provider;
    s_Provider = nullptr;
}

// Replaces the value of an existing field, matched without regard to case, so a request holds one
// entry per name. Received headers are treated differently: there, repeats are joined.
void KavraURLRequest::SetValueForHTTPHeaderField(const std::string& value, const std::string& field)
{
    for (auto& entry : headerFields)
        if (strcasecmp(entry.first.c_str(), field.c_str()) == 0)
        {
            entry.second = value;
            return;
        }
    headerFields.emplace_back(field, value);
}

// The caller owns the returned request. Adding the headers through the setter means that of two
// names differing in case, the later value wins.
KavraURLRequest*
KavraWWWRequestDefaultProvider::allocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                          const KavraHeaderDictionary& headers)
{
    KavraURLRequest* request = new KavraURLRequest();
    request->URL = url;
    request->HTTPMethod = method;
    for (const auto& field : headers)
        request->SetValueForHTTPHeaderField(field.second, field.first);
    return request;
}

// The texts are literals, so the returned pointer stays good. A code that is not listed, such as
// 418, gives "Unknown Status" rather than null.
const char* KavraLocalizedStringForStatusCode(int status)
{
    static const std::map<int, const char*> kTexts = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {421, "Misdirected Request"},
        {422, "Unprocessable Content"},
        {426, "Upgrade Required"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
    };
    auto found = kTexts.find(status);
    return found != kTexts.end() ? found->second : "Unknown Status";
}

// Only records the answer; AnswerChallenge acts on it once the delegate's callback has returned.
void KavraURLAuthenticationChallenge::UseCredential(const std::string& credentialUser,
                                                    const std::string& credentialPassword)
{
    answer = Answer::kUseCredential;
    user = credentialUser;
    password = credentialPassword;
}

// The caller owns the connection. It is listed before Start so that IsLive knows it from the
// beginning. A request that cannot start still returns a connection, and its error arrives through
// the delegate at the next pump.
KavraURLConnection* KavraURLConnection::connectionWithRequest(const KavraURLRequest& request,
                                                              KavraWWWConnectionDelegate* delegate)
{
    GetCurlMulti();
    KavraURLConnection* connection = new KavraURLConnection(request, delegate);
    GetCurl().connections.push_back(connection);
    connection->Start();
    return connection;
}

KavraURLConnection::KavraURLConnection(const KavraURLRequest& request, KavraWWWConnectionDelegate* delegate)
    : m_Delegate(delegate), m_Request(request), m_CurrentURL(request.URL)
{
    // The body goes out for POST alone. Redirects may clear this flag later, and nothing sets it
    // again.
    m_SendBody = m_Request.HTTPMethod == "POST";
}

// Leaving the list is what tells a DeliverProgress or OnTransferEnded still on the stack, by way
// of IsLive, that the object is gone.
KavraURLConnection::~KavraURLConnection()
{
    Stop();
    std::vector<KavraURLConnection*>& all = GetCurl().connections;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Ends the transfer but keeps the object, which its owner still has to delete. The flag makes the
// pump pass the connection over, so no finish or failure is reported for it from there.
void KavraURLConnection::cancel()
{
    m_Cancelled = true;
    Stop();
}

void KavraURLConnection::Stop()
{
    if (m_Transfer == nullptr)
        return;
    if (m_Transfer->easy != nullptr)
    {
        // The order matters: the easy handle leaves the multi handle before it is cleaned up, and
        // the header list and the Transfer go last because the handle refers to both until then.
        curl_multi_remove_handle(GetCurl().multi, m_Transfer->easy);
        curl_easy_cleanup(m_Transfer->easy);
    }
    curl_slist_free_all(m_Transfer->headerList);
    delete m_Transfer;
    m_Transfer = nullptr;
}

void KavraURLConnection::Fail(const std::string& error)
{
    // Delivered by the next pump, never from inside the call that started the request.
    Stop();
    // An empty m_StartError means that nothing is waiting to be reported, so an empty message is
    // replaced; otherwise the failure would be lost.
    m_StartError = error.empty() ? "The request failed." : error;
}

// Builds a transfer from the current URL and the m_Send and m_Auth fields. It serves the first
// request, each redirect and the repeat with credentials, so the URL and network checks apply to
// every hop. An earlier transfer must be stopped first, because m_Transfer is overwritten.
void KavraURLConnection::Start()
{
    URLParts parts = ParseURL(m_CurrentURL);
    if (!parts.valid)
    {
        Fail("The URL is not valid.");
        return;
    }
    if (!NetAllows(parts))
    {
        Fail(std::string("Network access to ") + (parts.host.empty() ? "this host" : parts.host) +
             " is not allowed in this run (--net " + NetAccessName(GetHostNetAccess()) + ").");
        return;
    }
    Transfer* transfer = new Transfer();
    transfer->owner = this;
    transfer->easy = curl_easy_init();
    // Stored before the handle is checked so that Stop, called by Fail, also frees the Transfer
    // when no handle could be made.
    m_Transfer = transfer;
    if (transfer->easy == nullptr)
    {
        Fail("Couldn't create the request.");
        return;
    }
    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_URL, m_CurrentURL.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    // Redirects are left to FollowRedirect, which decides what may still be sent to the new
    // address.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Web servers and local files; a server's redirect may only lead to another web address.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, m_Redirected ? "http,https" : "http,https,file");
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Certificates and host names are always checked; no setting turns that off.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host being contacted.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, s_ConnectSeconds);
    // A server that goes silent must not hold the request open for ever.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // A transfer that stays below one byte a second for this long ends as a timeout. A slow
    // download that keeps moving has no overall time limit.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, s_LowSpeedSeconds);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::Header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer);
    // libcurl leaves the progress callback uncalled by default; without this line no upload
    // progress would be seen.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    for (const auto& field : m_Request.headerFields)
    {
        // After a redirect to another origin this is the one request field still sent.
        bool engine = field.first == "X-Kavra-Version";
        bool bodyField = strcasecmp(field.first.c_str(), "Content-Length") == 0;
        // The engine's version header is not the script's and goes everywhere; the body's length only
        // with the body.
        if ((m_SendScriptHeaders || engine) && (!bodyField || m_SendBody))
            transfer->headerList =
                curl_slist_append(transfer->headerList, (field.first + ": " + field.second).c_str());
    }
    // Whether the request is a POST is decided here: setting POSTFIELDS makes it one, and without
    // it libcurl sends a GET. The body is not copied, so m_Request.HTTPBody must stay unchanged
    // while the transfer lives. The size is given explicitly because the body may contain zero
    // bytes.
    if (m_SendBody)
    {
        // The body goes at once rather than after a second's wait for a "100 Continue".
        transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_Request.HTTPBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, m_Request.HTTPBody.data());
    }
    if (transfer->headerList != nullptr)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
    if (m_AuthType != 0)
    {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, m_AuthType);
        curl_easy_setopt(easy, CURLOPT_USERNAME, m_AuthUser.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, m_AuthPassword.c_str());
    }
    // Queues the transfer; bytes start to move at the next curl_multi_perform in the pump.
    curl_multi_add_handle(GetCurlMulti(), easy);
}

// Hands over what the callbacks recorded in a fixed order: upload progress, then the response,
// then the body. After a callback that is followed by more work, the connection must still be
// live, not cancelled and on the same transfer, or the rest is dropped.
void KavraURLConnection::DeliverProgress()
{
    Transfer* transfer = m_Transfer;
    if (transfer == nullptr)
        return;
    if (transfer->uploaded != transfer->uploadReported)
    {
        // Reports the step since the last call: with 4096 bytes reported and 10240 now sent,
        // written is 6144. The new mark is stored before the callback runs.
        int64_t written = transfer->uploaded - transfer->uploadReported;
        transfer->uploadReported = transfer->uploaded;
        m_Delegate->didSendBodyData(this, written, transfer->uploaded, transfer->uploadTotal);
        if (!IsLive(this) || m_Cancelled || m_Transfer != transfer)
            return;
    }
    // A redirect or challenge being handled here stays hidden from the delegate. The response is
    // delivered once, when its headers are complete.
    if (transfer->headersComplete && !transfer->intercepted && !transfer->responseDelivered)
    {
        transfer->responseDelivered = true;
        KavraURLResponse response;
        response.isHTTP = Lower(ParseURL(m_CurrentURL).scheme).compare(0, 4, "http") == 0;
        if (response.isHTTP)
        {
            response.statusCode = int(transfer->status);
            response.allHeaderFields = transfer->headers;
        }
        // Stays -1 when the server announced no length; the delegate turns that into 0.
        curl_off_t length = -1;
        curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        response.expectedContentLength = length;
        m_Delegate->didReceiveResponse(this, response);
        if (!IsLive(this) || m_Cancelled || m_Transfer != transfer)
            return;
    }
    // Bytes wait until the response has been delivered. They are swapped into a local vector
    // first, so they stay valid even if the delegate destroys the connection during the call.
    if (!transfer->pending.empty() && transfer->responseDelivered)
    {
        std::vector<uint8_t> bytes;
        bytes.swap(transfer->pending);
        m_Delegate->didReceiveData(this, bytes.data(), bytes.size());
    }
}

void KavraURLConnection::OnTransferEnded(int curlResult)
{
    Transfer* transfer = m_Transfer;
    CURLcode result = CURLcode(curlResult);
    // A file URL reports no headers: its response is made here.
    if (result == CURLE_OK && !transfer->headersComplete)
        transfer->headersComplete = true;
    // Whatever is still waiting goes out first, so the delegate sees the response and the last
    // bytes before the finish or the failure.
    DeliverProgress();
    if (!IsLive(this) || m_Cancelled || m_Transfer != transfer)
        return;
    // Tested before the result code, because Header stopped this transfer on purpose and libcurl
    // reports that as a write error.
    if (transfer->intercepted)
    {
        if (IsRedirectStatus(transfer->status))
        {
            FollowRedirect(int(transfer->status), transfer->location);
            return;
        }
        AnswerChallenge();
        return;
    }
    std::string error;
    // An oversized body also ends as a write error in libcurl, so the flag has to be looked at
    // before the result to give the real reason.
    if (transfer->tooLarge)
        error = DescribeResponseTooLarge();
    else if (result == CURLE_OPERATION_TIMEDOUT)
        error = "Request timeout";
    else if (result != CURLE_OK)
        error = transfer->error[0] != 0 ? transfer->error : curl_easy_strerror(result);
    // The message was copied out of the transfer's buffer above, so the transfer can go before the
    // delegate is told. The callback comes last because it may destroy this connection.
    Stop();
    if (!error.empty())
    {
        m_Delegate->didFailWithError(this, error);
        return;
    }
    m_Delegate->connectionDidFinishLoading(this);
}

void KavraURLConnection::FollowRedirect(int status, const std::string& location)
{
    // Resolved at once because location refers to a string inside the Transfer, which Stop
    // deletes.
    std::string target = ResolveLocation(m_CurrentURL, location);
    if (++m_Redirects > kMaxRedirects)
    {
        Fail("Too many redirects: the server redirected more than 10 times.");
        return;
    }
    switch (DecideRedirect(m_CurrentURL, target))
    {
    // A target that could not be parsed ends here too, not just one with a foreign scheme.
    case kRedirectRefuseScheme:
        Fail("The server redirected to an address that is not http or https.");
        return;
    case kRedirectRefuseDowngrade:
        Fail("The server redirected from https to http; the redirect was refused.");
        return;
    case kRedirectOtherOrigin:
        // Once dropped, the script's headers, body and credentials stay dropped.
        m_SendScriptHeaders = false;
        m_SendBody = false;
        m_AuthType = 0;
        m_AuthUser.clear();
        m_AuthPassword.clear();
        break;
    // Same scheme, host and port: headers, body and credentials go along.
    case kRedirectSameOrigin:
        break;
    }
    // 307 and 308 repeat the request as it was; the others continue with a GET.
    if (status != 307 && status != 308)
        m_SendBody = false;
    Stop();
    // Relative locations in a later redirect resolve against this address, not against the first
    // one. m_Redirected also removes file from the protocols that Start permits.
    m_CurrentURL = target;
    m_Redirected = true;
    Start();
}

// Describes the 401 to the delegate and acts on its answer after the callback returns. The
// transfer is kept until then, because its header text is read here and its response may still be
// delivered.
void KavraURLConnection::AnswerChallenge()
{
    Transfer* transfer = m_Transfer;
    URLParts parts = ParseURL(m_CurrentURL);
    KavraURLAuthenticationChallenge challenge;
    // Anything that does not begin with "Digest" is treated as Basic.
    bool digest = strncasecmp(transfer->authenticate.c_str(), "Digest", 6) == 0;
    challenge.authenticationMethod =
        digest ? kKavraAuthenticationMethodHTTPDigest : kKavraAuthenticationMethodHTTPBasic;
    challenge.protocol = parts.scheme;
    challenge.host = parts.host;
    challenge.port = std::atoi(parts.port.c_str());
    // The text between the quotes starts 7 characters after the match. For Basic realm="abc" the
    // match is at 6, the text starts at 13 and the closing quote is at 16, so 16 - 6 - 7 gives 3
    // characters. Without a closing quote the rest of the field is taken.
    size_t realm = transfer->authenticate.find("realm=\"");
    if (realm != std::string::npos)
    {
        size_t end = transfer->authenticate.find('"', realm + 7);
        challenge.realm =
            transfer->authenticate.substr(realm + 7, end == std::string::npos ? end : end - realm - 7);
    }
    // Counts the credentials this connection has already used, so a delegate can tell a first
    // challenge from a rejected answer.
    challenge.previousFailureCount = m_AuthAttempts;
    m_Delegate->willSendRequestForAuthenticationChallenge(this, challenge);
    if (!IsLive(this) || m_Cancelled || m_Transfer != transfer)
        return;
    switch (challenge.answer)
    {
    // Repeats the request as a new transfer to the same address, with the credentials set by
    // Start.
    case KavraURLAuthenticationChallenge::Answer::kUseCredential:
        ++m_AuthAttempts;
        m_AuthType = digest ? CURLAUTH_DIGEST : CURLAUTH_BASIC;
        m_AuthUser = challenge.user;
        m_AuthPassword = challenge.password;
        Stop();
        Start();
        return;
    case KavraURLAuthenticationChallenge::Answer::kPerformDefaultHandling:
        // Without a stored credential the platform goes on without one: the 401 itself is the response.
        transfer->intercepted = false;
        // With the interception lifted, the stored status and headers are delivered. No body
        // follows, since the transfer was stopped at the end of the headers. A delegate that
        // cancels on the 401 gets no finish call.
        DeliverProgress();
        if (!IsLive(this) || m_Cancelled || m_Transfer != transfer)
            return;
        Stop();
        m_Delegate->connectionDidFinishLoading(this);
        return;
    // An unanswered challenge is treated as a cancelled one, so the request ends with an error
    // instead of waiting for an answer.
    case KavraURLAuthenticationChallenge::Answer::kNone:
    case KavraURLAuthenticationChallenge::Answer::kCancel:
        Fail("The server asked for credentials; the request was cancelled.");
        return;
    }
}

// Creates the delegate from the configured class name; the caller owns it. The cast gives null
// both for an unknown name and for a class that is not a delegate, and in the second case the
// object is deleted before the assertion.
KavraWWWConnectionDelegate* KavraWWWConnectionDelegate::newDelegateWithURL(const std::string& url,
                                                                           iPhoneWWW* udata)
{
    KavraShellObject* object = KavraCreateShellObject(s_DelegateClassName.c_str());
    KavraWWWConnectionDelegate* delegate = dynamic_cast<KavraWWWConnectionDelegate*>(object);
    if (delegate == nullptr)
    {
        delete object;
        HandleAssertionFailure("+[KavraWWWConnectionDelegate newDelegateWithURL:udata:]", __FILE__, __LINE__,
                               "You MUST subclass KavraWWWConnectionDelegate");
    }
    delegate->initWithURL(url, udata);
    return delegate;
}

KavraWWWConnectionDelegate* KavraWWWConnectionDelegate::newDelegateWithCStringURL(const char* url,
                                                                                  iPhoneWWW* udata)
{
    return newDelegateWithURL(url != nullptr ? url : "", udata);
}

// Gets the request from the shared provider, creating that on first use. A class that does not
// implement the provider interface is deleted and forgotten, so it is not kept for the next
// request. The caller owns the returned request.
KavraURLRequest* KavraWWWConnectionDelegate::newRequestForHTTPMethod(const std::string& method,
                                                                     const std::string& url,
                                                                     const KavraHeaderDictionary& headers)
{
    if (s_Provider == nullptr)
    {
        s_Provider = KavraCreateShellObject(s_ProviderClassName.c_str());
        if (dynamic_cast<KavraWWWRequestProvider*>(s_Provider) == nullptr)
        {
            delete s_Provider;
            s_Provider = nullptr;
            HandleAssertionFailure("+[KavraWWWConnectionDelegate newRequestForHTTPMethod:url:headers:]",
                                   __FILE__, __LINE__, "You MUST implement KavraWWWRequestProvider protocol");
        }
    }
    return dynamic_cast<KavraWWWRequestProvider*>(s_Provider)
        ->allocRequestForHTTPMethod(method, url, headers);
}

// Calling cleanup twice is harmless, so this also covers a delegate that KavraDestroyWWWConnection
// has already cleaned up.
KavraWWWConnectionDelegate::~KavraWWWConnectionDelegate()
{
    cleanup();
}

void KavraWWWConnectionDelegate::initWithURL(const std::string& url, iPhoneWWW* udata)
{
    m_RetryCount = 0;
    m_URL = url;
    URLParts parts = ParseURL(url);
    // Credentials written into the URL are moved to m_User and m_Password, so the address that is
    // requested and reported no longer contains them. They are used later if the server issues a
    // challenge.
    if (!parts.user.empty() || !parts.password.empty())
        m_URL = extractUserPassFromUrl(url);
    m_Udata = udata;
}

// Stores the decoded user and password and returns the URL without them: a user written as me%40x
// is stored as me@x. A URL that cannot be parsed comes back unchanged.
std::string KavraWWWConnectionDelegate::extractUserPassFromUrl(const std::string& url)
{
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return url;
    std::string rebuilt = url;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
    {
        char* value = nullptr;
        if (curl_url_get(parsed, CURLUPART_USER, &value, CURLU_URLDECODE) == CURLUE_OK && value != nullptr)
            m_User = value;
        curl_free(value);
        value = nullptr;
        if (curl_url_get(parsed, CURLUPART_PASSWORD, &value, CURLU_URLDECODE) == CURLUE_OK &&
            value != nullptr)
            m_Password = value;
        curl_free(value);
        value = nullptr;
        // Only the user information goes; the query and fragment are the request's own.
        curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
        curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
        curl_url_set(parsed, CURLUPART_OPTIONS, nullptr, 0);
        if (curl_url_get(parsed, CURLUPART_URL, &value, 0) == CURLUE_OK && value != nullptr)
            rebuilt = value;
        curl_free(value);
    }
    curl_url_cleanup(parsed);
    return rebuilt;
}

// Deletes the connection and the received bytes, so pointers from KavraGetWWWDataBytes end here.
// When called from a callback it destroys the connection whose method is still running, which is
// why that code checks IsLive.
void KavraWWWConnectionDelegate::cleanup()
{
    if (m_Connection != nullptr)
    {
        m_Connection->cancel();
        delete m_Connection;
        m_Connection = nullptr;
    }
    m_ResponseHeader.clear();
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<uint8_t>().swap(m_Data);
    m_HasData = false;
}

void KavraWWWConnectionDelegate::didReceiveResponse(KavraURLConnection* connection,
                                                    const KavraURLResponse& response)
{
    // A file has no status of its own and counts as 200. Its header text stays null.
    m_Status = 200;
    const char* headerText = nullptr;
    if (response.isHTTP)
    {
        m_ResponseHeader.clear();
        m_ResponseHeader.reserve(1024);
        for (const auto& field : response.allHeaderFields)
            m_ResponseHeader += field.first + ": " + field.second + "\n";
        headerText = m_ResponseHeader.c_str();
        m_Status = response.statusCode;
        // An unknown length of -1 becomes 0, which the rest of the class reads as not announced.
        m_EstimatedLength = response.expectedContentLength > 0 ? uint64_t(response.expectedContentLength) : 0;
        // Other statuses are reported as an error and the transfer is cancelled, so the error
        // page's body is not collected. OnResponse below still runs with the status and headers.
        if (m_Status < 200 || m_Status > 299)
        {
            if (m_Udata != nullptr)
                m_Udata->OnHttpError(m_Status, KavraLocalizedStringForStatusCode(m_Status));
            connection->cancel();
        }
    }
    else
        m_EstimatedLength = response.expectedContentLength > 0 ? uint64_t(response.expectedContentLength) : 0;
    if (m_Udata != nullptr)
        m_Udata->OnResponse(m_Status, m_EstimatedLength, headerText);
    // A body that cannot fit the engine's 32-bit sizes (or the set limit) is refused before any of it comes.
    if (!connection->IsCancelled() && m_EstimatedLength > uint64_t(GetWWWResponseLimit()))
    {
        connection->cancel();
        if (m_Udata != nullptr)
            m_Udata->OnFail(DescribeResponseTooLarge().c_str());
    }
}

void KavraWWWConnectionDelegate::didReceiveData(KavraURLConnection* connection, const uint8_t* bytes,
                                                size_t count)
{
    // The first bytes decide the initial reservation: 1024 with no announced length, 5000 for an
    // announced 5000, and 1 MiB for an announced 50 MiB.
    if (!m_HasData)
    {
        m_HasData = true;
        // Room for the announced length, but never more than 1 MiB ahead of the bytes actually sent.
        m_Data.reserve(m_EstimatedLength == 0 ? kInitialCapacity
                                              : size_t(std::min<uint64_t>(m_EstimatedLength, kMaxReserve)));
    }
    // Capacity doubles up to 1 MiB and then grows by 1 MiB at a time. With 1000 bytes held in
    // 1024, another 100 raise it to 2048; at 4 MiB the next step is 5 MiB. A single block larger
    // than the step gets the room it needs.
    if (m_Data.size() + count > m_Data.capacity())
        m_Data.reserve(
            std::max(m_Data.size() + count, m_Data.capacity() + std::min(m_Data.capacity(), kMaxReserve)));
    m_Data.insert(m_Data.end(), bytes, bytes + count);
    // Reports the total held so far, not the size of this block. The second value is 0 when no
    // length was announced.
    if (m_Udata != nullptr)
        m_Udata->OnData(int64_t(m_Data.size()), m_EstimatedLength);
    if (m_ShouldAbort)
        connection->cancel();
}

void KavraWWWConnectionDelegate::didFailWithError(KavraURLConnection*, const std::string& description)
{
    if (m_Udata != nullptr)
        m_Udata->OnFail(description.c_str());
}

void KavraWWWConnectionDelegate::connectionDidFinishLoading(KavraURLConnection*)
{
    if (m_Udata != nullptr)
        m_Udata->OnFinish();
}

void KavraWWWConnectionDelegate::didSendBodyData(KavraURLConnection*, int64_t, int64_t totalBytesWritten,
                                                 int64_t totalBytesExpectedToWrite)
{
    if (m_Udata != nullptr)
        m_Udata->OnUploadProgress(totalBytesWritten, totalBytesExpectedToWrite);
}

bool KavraWWWConnectionDelegate::canAuthenticateAgainstProtectionSpace(KavraURLConnection*,
                                                                       const KavraURLAuthenticationChallenge&)
{
    return false;
}

void KavraWWWConnectionDelegate::handleAuthenticationChallenge(KavraURLConnection*,
                                                               KavraURLAuthenticationChallenge&, bool*)
{
}

// Answers a challenge in steps: the subclass hook goes first, server trust is left to the default
// handling, and a challenge the hook marked as handled is finished. Otherwise the credentials from
// the URL are tried or the challenge is cancelled.
void KavraWWWConnectionDelegate::willSendRequestForAuthenticationChallenge(
    KavraURLConnection* connection, KavraURLAuthenticationChallenge& challenge)
{
    bool handled = false;
    if (respondsToHandleAuthenticationChallenge())
        handleAuthenticationChallenge(connection, challenge, &handled);
    if (challenge.authenticationMethod == kKavraAuthenticationMethodServerTrust)
    {
        challenge.PerformDefaultHandling();
        return;
    }
    if (handled)
        return;
    // A second challenge means the credentials were sent and not accepted, so repeating them would
    // achieve nothing. Challenges settled above are not counted.
    ++m_RetryCount;
    // The URL's credentials go once, only to the host they were written for, and only where they cannot
    // be read on the way: over https or to this machine.
    URLParts own = ParseURL(m_URL);
    // A redirect may have led to another host since m_URL was stored, hence the comparison with
    // the host that is asking now.
    bool sameHost = own.valid && own.host == challenge.host && own.scheme == challenge.protocol;
    bool protectedRoute = challenge.protocol == "https" || IsLoopbackHost(challenge.host);
    if (m_RetryCount == 1 && !m_User.empty() && !m_Password.empty() && sameHost && protectedRoute)
    {
        challenge.UseCredential(m_User, m_Password);
        return;
    }
    challenge.Cancel();
}

bool KavraWWWConnectionSelfSignedCertDelegate::canAuthenticateAgainstProtectionSpace(
    KavraURLConnection*, const KavraURLAuthenticationChallenge&)
{
    return true;
}

void KavraWWWConnectionSelfSignedCertDelegate::handleAuthenticationChallenge(
    KavraURLConnection*, KavraURLAuthenticationChallenge& challenge, bool* success)
{
    // Server trust stays with the default evaluation: a self-signed certificate is still refused.
    if (challenge.authenticationMethod == kKavraAuthenticationMethodServerTrust)
        challenge.PerformDefaultHandling();
    // Reporting the challenge as not handled lets the base class go on and try the URL's own
    // credentials.
    if (success != nullptr)
        *success = false;
}

namespace
{
// Both start functions meet here. The request uses the delegate's URL, from which credentials have
// been removed, not the caller's text.
KavraWWWConnectionDelegate* StartConnection(iPhoneWWW* request, const KavraHeaderDictionary& headers,
                                            const char* url, const void* data, int length)
{
    KavraWWWConnectionDelegate* delegate =
        KavraWWWConnectionDelegate::newDelegateWithCStringURL(url, request);
    // Null data or a length below 1 turns a POST into a GET with no body.
    bool post = data != nullptr && length >= 1;
    KavraURLRequest* urlRequest =
        KavraWWWConnectionDelegate::newRequestForHTTPMethod(post ? "POST" : "GET", delegate->url(), headers);
    if (post)
    {
        urlRequest->HTTPBody.assign(static_cast<const char*>(data), size_t(length));
        // A 32-bit length needs at most 10 digits, a sign and the terminator, so 16 characters are
        // enough.
        char text[16];
        std::snprintf(text, sizeof(text), "%d", length);
        urlRequest->SetValueForHTTPHeaderField(text, "Content-Length");
    }
    // From here the delegate owns the connection, and cleanup deletes it. A start failure is
    // reported at a later pump, when this link is already in place.
    delegate->setConnection(KavraURLConnection::connectionWithRequest(*urlRequest, delegate));
    delete urlRequest;
    return delegate;
}
} // namespace

KavraWWWConnectionDelegate* KavraStartWWWConnectionGet(iPhoneWWW* request,
                                                       const KavraHeaderDictionary& headers, const char* url)
{
    return StartConnection(request, headers, url, nullptr, 0);
}

KavraWWWConnectionDelegate* KavraStartWWWConnectionPost(iPhoneWWW* request,
                                                        const KavraHeaderDictionary& headers, const char* url,
                                                        const void* data, int length)
{
    return StartConnection(request, headers, url, data, length);
}

void KavraDestroyWWWConnection(KavraWWWConnectionDelegate* connection)
{
    if (connection == nullptr)
        return;
    connection->cleanup();
    delete connection;
}

// Null until the first bytes arrive. The pointer may change whenever more data comes in and ends
// with cleanup, so fetch it again after a pump.
const uint8_t* KavraGetWWWDataBytes(KavraWWWConnectionDelegate* connection)
{
    return connection != nullptr && connection->hasData() ? connection->data().data() : nullptr;
}

int KavraGetWWWDataLength(KavraWWWConnectionDelegate* connection)
{
    return connection != nullptr ? int(connection->data().size()) : 0;
}

const char* KavraGetWWWURL(KavraWWWConnectionDelegate* connection)
{
    return connection != nullptr ? connection->url().c_str() : "";
}

// Stops the transfer but keeps the delegate and the bytes received so far; the caller still has to
// destroy it.
void KavraCancelWWWConnection(KavraWWWConnectionDelegate* connection)
{
    if (connection == nullptr)
        return;
    connection->setShouldAbort(true);
    // The transfer leaves now, not at its next data: a silent server would otherwise keep it.
    if (connection->connection() != nullptr)
        connection->connection()->cancel();
}

// Moves the requests forward by one step and calls the delegates, all on the calling thread. It
// walks snapshots because a callback may start or destroy connections, and it tests IsLive first
// because a pointer in a snapshot may be stale. The result counts transfers still running and
// failures still to be reported.
int KavraPumpWWWConnections()
{
    CurlState& state = GetCurl();
    // Requests that failed before reaching the wire report now, on the run loop, as the platform would.
    std::vector<KavraURLConnection*> snapshot = state.connections;
    for (KavraURLConnection* connection : snapshot)
    {
        if (!IsLive(connection) || connection->m_Cancelled || connection->m_StartError.empty())
            continue;
        std::string error;
        // Taken out before the call so that the error is delivered once, and so that nothing of
        // the connection is needed if the delegate destroys it.
        error.swap(connection->m_StartError);
        connection->m_Delegate->didFailWithError(connection, error);
    }
    // No request was ever made: nothing to move, and the library stays unstarted.
    if (state.multi == nullptr)
        return 0;
    int running = 0;
    curl_multi_perform(state.multi, &running);
    // Taken again because the failures reported above may have changed the list.
    snapshot = state.connections;
    for (KavraURLConnection* connection : snapshot)
        if (IsLive(connection) && !connection->m_Cancelled && connection->m_Transfer != nullptr)
            connection->DeliverProgress();
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(state.multi, &queued))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        // The handle is only compared, never read: a message may outlive its transfer.
        KavraURLConnection* connection = nullptr;
        for (KavraURLConnection* candidate : state.connections)
            if (!candidate->m_Cancelled && candidate->m_Transfer != nullptr &&
                candidate->m_Transfer->easy == message->easy_handle)
                connection = candidate;
        // Copied before OnTransferEnded runs, because removing the easy handle there ends the life
        // of the message.
        CURLcode result = message->data.result;
        if (connection != nullptr)
            connection->OnTransferEnded(int(result));
    }
    // Counted after the messages were handled, so a redirect that started a new transfer, or one
    // that failed and waits for the next pump, still counts as active.
    int active = 0;
    for (KavraURLConnection* connection : state.connections)
        active += connection->m_Transfer != nullptr || !connection->m_StartError.empty();
    return active;
}

// Applies to transfers started afterwards, including redirects of requests already under way.
// Values below 1 become 1, because libcurl reads 0 as its own long default for connecting and as
// no limit for the low-speed time.
void KavraSetWWWConnectionTimeouts(long connectSeconds, long lowSpeedSeconds)
{
    s_ConnectSeconds = std::max(connectSeconds, 1L);
    s_LowSpeedSeconds = std::max(lowSpeedSeconds, 1L);
}

// Connects this code to the engine: the table of request functions first, then the backend, and
// the pump last.
void KavraInstallWWWConnectionLayer()
{
    KavraWWWConnectionFunctions functions;
    functions.startGet = &KavraStartWWWConnectionGet;
    functions.startPost = &KavraStartWWWConnectionPost;
    functions.destroy = &KavraDestroyWWWConnection;
    functions.getDataBytes = &KavraGetWWWDataBytes;
    functions.getDataLength = &KavraGetWWWDataLength;
    functions.getURL = &KavraGetWWWURL;
    functions.cancel = &KavraCancelWWWConnection;
    KavraSetWWWConnectionFunctions(&functions);
    KavraInstallWebRequestBackend();
    SetWebRequestPump(&KavraPumpWWWConnections);
}

// Undoes the installation starting with the pump, so nothing drives requests while the other hooks
// are removed. Existing connections are not destroyed here.
void KavraRemoveWWWConnectionLayer()
{
    SetWebRequestPump(nullptr);
    SetWWWBackendFactory(nullptr);
    KavraSetWWWConnectionFunctions(nullptr);
}

// The tests run from refusal to permission, and the first match decides. A change from http to
// https is permitted but counts as another origin because the schemes differ. Default ports are
// filled in by ParseURL, so an https address with port 443 written out matches one without it.
RedirectDecision DecideRedirect(const std::string& from, const std::string& to)
{
    URLParts a = ParseURL(from);
    URLParts b = ParseURL(to);
    if (!b.valid || (b.scheme != "http" && b.scheme != "https"))
        return kRedirectRefuseScheme;
    if (a.scheme == "https" && b.scheme == "http")
        return kRedirectRefuseDowngrade;
    if (!a.valid || a.scheme != b.scheme || a.host != b.host || a.port != b.port)
        return kRedirectOtherOrigin;
    return kRedirectSameOrigin;
}

// The description is escaped because it can contain text from outside, such as a host name, which
// would otherwise be read as part of the page.
std::string KavraWebViewErrorPage(const std::string& description)
{
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + EscapeHTML(description) +
           "</font></center></html>";
}
