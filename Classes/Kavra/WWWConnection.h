#pragma once

// The shell's side of web requests: one connection delegate per engine request, the request provider
// that builds the outgoing request, and the connections themselves. A connection is a libcurl transfer
// in one multi handle that KavraPumpWWWConnections moves on from the main thread between frames (the
// player loop's UpdateWebRequests); every delegate callback is made from that pump, never from inside
// libcurl, so a callback may cancel or destroy its connection.
//
// What the platform's connection class did on its own, the connections do here: redirects (at most 10,
// http and https only, never from https to http; the script's headers and body stay with their origin),
// a 30 s connect time-out and an abort after 60 s below 1 byte per second ("Request timeout"), TLS
// peer and host verification that nothing turns off, and the --net policy (only this machine by
// default). Authentication challenges go to the delegate; server trust is always the TLS library's
// default evaluation, so no server-trust challenge is raised.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Host/NetAccess.h"
#include "Runtime/iOS/iPhoneWWW.h"

// Base of the shell classes that settings name by text, so that a plug-in can put a subclass in.
class KavraShellObject
{
public:
    virtual ~KavraShellObject() = default;
};
using KavraShellClassFactory = KavraShellObject* (*)();
// name: a text that lives for the process. Replaces an earlier class of that name.
void KavraRegisterShellClass(const char* name, KavraShellClassFactory factory);
// A new instance; null for a name no class is registered under.
KavraShellObject* KavraCreateShellObject(const char* name);

// The connection-delegate class setting ("KavraWWWConnectionDelegate") and the request-provider class
// setting ("KavraWWWRequestDefaultProvider"); null restores the default.
void KavraSetWWWDelegateClassName(const char* name);
const char* KavraGetWWWDelegateClassName();
void KavraSetWWWRequestProviderClassName(const char* name);
const char* KavraGetWWWRequestProviderClassName();
// The provider is looked up once and then kept; this forgets it so the setting is read again.
void KavraForgetWWWRequestProvider();

// A mutable URL request.
struct KavraURLRequest
{
    std::string HTTPMethod = "GET";
    std::string URL;
    KavraHeaderDictionary headerFields;
    std::string HTTPBody;
    // Replaces a field of that name (any case), else appends one.
    void SetValueForHTTPHeaderField(const std::string& value, const std::string& field);
};

class KavraWWWRequestProvider
{
public:
    virtual ~KavraWWWRequestProvider() = default;
    // A new request owned by the caller.
    virtual KavraURLRequest* allocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                       const KavraHeaderDictionary& headers) = 0;
};

class KavraWWWRequestDefaultProvider : public KavraShellObject, public KavraWWWRequestProvider
{
public:
    KavraURLRequest* allocRequestForHTTPMethod(const std::string& method, const std::string& url,
                                               const KavraHeaderDictionary& headers) override;
};

struct KavraURLResponse
{
    // False for a response of no HTTP transfer (a file URL): no status, no header fields.
    bool isHTTP = false;
    int statusCode = 0;
    KavraHeaderDictionary allHeaderFields;
    // -1 when unknown.
    int64_t expectedContentLength = -1;
};
// The platform's text for an HTTP status ("Not Found"); "Unknown Status" for a code it does not know.
const char* KavraLocalizedStringForStatusCode(int status);

extern const char* const kKavraAuthenticationMethodServerTrust;
extern const char* const kKavraAuthenticationMethodHTTPBasic;
extern const char* const kKavraAuthenticationMethodHTTPDigest;

struct KavraURLAuthenticationChallenge
{
    std::string authenticationMethod;
    // The protection space.
    std::string protocol;
    std::string host;
    int port = 0;
    std::string realm;
    int previousFailureCount = 0;

    enum class Answer
    {
        kNone,
        kUseCredential,
        kCancel,
        kPerformDefaultHandling,
    };
    // The sender's side: what the delegate answered.
    Answer answer = Answer::kNone;
    std::string user;
    std::string password;
    void UseCredential(const std::string& credentialUser, const std::string& credentialPassword);
    void Cancel() { answer = Answer::kCancel; }
    void PerformDefaultHandling() { answer = Answer::kPerformDefaultHandling; }
};

class KavraWWWConnectionDelegate;

// One request on the wire (and its redirects). Made started; the delegate keeps and destroys it.
class KavraURLConnection
{
public:
    static KavraURLConnection* connectionWithRequest(const KavraURLRequest& request,
                                                     KavraWWWConnectionDelegate* delegate);
    ~KavraURLConnection();
    KavraURLConnection(const KavraURLConnection&) = delete;
    KavraURLConnection& operator=(const KavraURLConnection&) = delete;
    // The transfer leaves at once; the delegate hears nothing more from it.
    void cancel();
    bool IsCancelled() const { return m_Cancelled; }
    // The URL of the latest hop.
    const std::string& GetCurrentURL() const { return m_CurrentURL; }

    struct Transfer;

private:
    KavraURLConnection(const KavraURLRequest& request, KavraWWWConnectionDelegate* delegate);
    friend int KavraPumpWWWConnections();
    void Start();
    void Stop();
    void Fail(const std::string& error);
    void DeliverProgress();
    void OnTransferEnded(int curlResult);
    void FollowRedirect(int status, const std::string& location);
    void AnswerChallenge();

    KavraWWWConnectionDelegate* m_Delegate;
    KavraURLRequest m_Request;
    std::string m_CurrentURL;
    Transfer* m_Transfer = nullptr;
    std::string m_StartError;
    std::string m_AuthUser;
    std::string m_AuthPassword;
    long m_AuthType = 0;
    int m_Redirects = 0;
    int m_AuthAttempts = 0;
    bool m_Redirected = false;
    bool m_SendScriptHeaders = true;
    bool m_SendBody = true;
    bool m_Cancelled = false;
};

class KavraWWWConnectionDelegate : public KavraShellObject
{
public:
    // An instance of the class the connection-delegate setting names; asserts that it is this class or a
    // subclass ("You MUST subclass KavraWWWConnectionDelegate").
    static KavraWWWConnectionDelegate* newDelegateWithURL(const std::string& url, iPhoneWWW* udata);
    static KavraWWWConnectionDelegate* newDelegateWithCStringURL(const char* url, iPhoneWWW* udata);
    // Through the provider the request-provider setting names ("You MUST implement
    // KavraWWWRequestProvider protocol" when it is none).
    static KavraURLRequest* newRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                    const KavraHeaderDictionary& headers);

    ~KavraWWWConnectionDelegate() override;
    void initWithURL(const std::string& url, iPhoneWWW* udata);
    // Keeps the URL's user and password (decoded) and answers the URL without them; query, fragment
    // and everything else stay. A text that is no URL comes back unchanged.
    std::string extractUserPassFromUrl(const std::string& url);
    void cleanup();

    virtual void didReceiveResponse(KavraURLConnection* connection, const KavraURLResponse& response);
    virtual void didReceiveData(KavraURLConnection* connection, const uint8_t* bytes, size_t count);
    virtual void didFailWithError(KavraURLConnection* connection, const std::string& description);
    virtual void connectionDidFinishLoading(KavraURLConnection* connection);
    virtual void didSendBodyData(KavraURLConnection* connection, int64_t bytesWritten,
                                 int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite);
    virtual void willSendRequestForAuthenticationChallenge(KavraURLConnection* connection,
                                                           KavraURLAuthenticationChallenge& challenge);
    virtual bool canAuthenticateAgainstProtectionSpace(KavraURLConnection* connection,
                                                       const KavraURLAuthenticationChallenge& challenge);
    // The optional hook: a class that has it answers true here.
    virtual bool respondsToHandleAuthenticationChallenge() const { return false; }
    virtual void handleAuthenticationChallenge(KavraURLConnection* connection,
                                               KavraURLAuthenticationChallenge& challenge, bool* success);

    const std::string& url() const { return m_URL; }
    const std::string& user() const { return m_User; }
    const std::string& password() const { return m_Password; }
    KavraURLConnection* connection() const { return m_Connection; }
    void setConnection(KavraURLConnection* connection) { m_Connection = connection; }
    iPhoneWWW* udata() const { return m_Udata; }
    bool shouldAbort() const { return m_ShouldAbort; }
    void setShouldAbort(bool abort) { m_ShouldAbort = abort; }
    const std::vector<uint8_t>& data() const { return m_Data; }
    bool hasData() const { return m_HasData; }
    int retryCount() const { return m_RetryCount; }

protected:
    iPhoneWWW* m_Udata = nullptr;
    KavraURLConnection* m_Connection = nullptr;
    std::string m_URL;
    std::string m_User;
    std::string m_Password;
    std::string m_ResponseHeader;
    int m_Status = 200;
    uint64_t m_EstimatedLength = 0;
    int m_RetryCount = 0;
    std::vector<uint8_t> m_Data;
    bool m_HasData = false;
    bool m_ShouldAbort = false;
};

// Accepts the server-trust challenge's protection space and leaves it to the default evaluation.
class KavraWWWConnectionSelfSignedCertDelegate : public KavraWWWConnectionDelegate
{
public:
    bool canAuthenticateAgainstProtectionSpace(KavraURLConnection* connection,
                                               const KavraURLAuthenticationChallenge& challenge) override;
    bool respondsToHandleAuthenticationChallenge() const override { return true; }
    void handleAuthenticationChallenge(KavraURLConnection* connection,
                                       KavraURLAuthenticationChallenge& challenge, bool* success) override;
};

// The engine's C functions.
KavraWWWConnectionDelegate* KavraStartWWWConnectionGet(iPhoneWWW* request,
                                                       const KavraHeaderDictionary& headers, const char* url);
KavraWWWConnectionDelegate* KavraStartWWWConnectionPost(iPhoneWWW* request,
                                                        const KavraHeaderDictionary& headers, const char* url,
                                                        const void* data, int length);
void KavraDestroyWWWConnection(KavraWWWConnectionDelegate* connection);
const uint8_t* KavraGetWWWDataBytes(KavraWWWConnectionDelegate* connection);
int KavraGetWWWDataLength(KavraWWWConnectionDelegate* connection);
const char* KavraGetWWWURL(KavraWWWConnectionDelegate* connection);
void KavraCancelWWWConnection(KavraWWWConnectionDelegate* connection);

// Moves every transfer on and delivers its events; the number of transfers still running.
int KavraPumpWWWConnections();
// [Limit: >= 1] Seconds; for connections started afterwards. Defaults 30 and 60.
void KavraSetWWWConnectionTimeouts(long connectSeconds, long lowSpeedSeconds);
// Hands the engine these functions, makes WWW::Create build iPhoneWWW requests and pumps the
// connections from the player loop; Remove undoes all three.
void KavraInstallWWWConnectionLayer();
void KavraRemoveWWWConnectionLayer();

// Whether a redirect from one URL to another is followed, and with what. The script's headers and body go
// only to the origin (scheme, host, port) they were set for; https never leads to http.
enum RedirectDecision
{
    kRedirectSameOrigin,
    kRedirectOtherOrigin,
    kRedirectRefuseDowngrade,
    kRedirectRefuseScheme,
};
RedirectDecision DecideRedirect(const std::string& from, const std::string& to);

// The web-view controller's error page, with the description escaped for HTML.
std::string KavraWebViewErrorPage(const std::string& description);
