#include "Runtime/Player/Tests/Web/WebTestUtilities.h"
#include "Runtime/Player/Web/WWW.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Player/Web/WebStreamLoader.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

using namespace webtest;

namespace
{
// headers must be empty or consist of whole lines that each end in CRLF, because the Connection
// line is appended directly to it. Content-Length counts body as passed in, so for a gzip body it
// is the compressed size.
std::string HttpResponse(const std::string& status, const std::string& headers, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers +
           "Connection: close\r\n\r\n" + body;
}

// What the server does with one request: send these bytes, then with stall
// keep the connection open without sending until the client leaves (10 s at most).
struct Reply
{
    std::string bytes;
    bool stall = false;
};
using Responder = std::function<Reply(const std::string& request)>;

// Serves one response per connection on 127.0.0.1, for a bounded time.
class LoopbackServer
{
public:
    // status and body are captured by value because the responder runs later on the server thread,
    // when these parameters may be gone.
    LoopbackServer(std::string status, std::string body, int requests)
        : LoopbackServer([status, body](const std::string&) { return Reply{HttpResponse(status, "", body)}; },
                         requests)
    {
    }

    // The thread starts last, once the port is known, so URL works as soon as the constructor
    // returns. A client may connect before the thread reaches accept, since the listening socket
    // queues it. If bind or listen fails, no thread starts and the port stays 0.
    LoopbackServer(Responder responder, int requests) : m_Responder(std::move(responder))
    {
        // A proxy from the environment must not take loopback requests.
        setenv("no_proxy", "127.0.0.1", 1);
        m_Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
        address.sin_port = 0;
        if (bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Socket, 4) != 0)
            return;
        socklen_t length = sizeof(address);
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this, requests] { Serve(requests); });
    }

    // The join comes before the close because Serve still uses the socket, and because destroying
    // a joinable std::thread ends the program. It can block while Serve waits for requests that do
    // not come.
    ~LoopbackServer()
    {
        if (m_Thread.joinable())
            m_Thread.join();
        close(m_Socket);
    }

    std::string URL(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_Port) + path;
    }
    // Valid after the server thread has ended (the destructor, or Join).
    const std::string& Request() const { return m_Requests.empty() ? m_None : m_Requests.back(); }
    const std::vector<std::string>& Requests() const { return m_Requests; }
    // Returns once Serve has handled its full count of requests or given up on a wait. A second
    // call, or the destructor after it, finds the thread no longer joinable and does nothing.
    void Join()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    // Runs on the server thread and handles connections strictly one after another, so a stalled
    // reply holds up the next client. With requests at 0 it returns at once.
    void Serve(int requests)
    {
        for (int i = 0; i < requests; ++i)
        {
            pollfd p{m_Socket, POLLIN, 0};
            // A connection that does not come within 10 seconds ends the thread, so a failing test
            // gets its Join back instead of hanging.
            if (poll(&p, 1, 10000) <= 0)
                return;
            int client = accept(m_Socket, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
            // npos stands for "length not known yet" and keeps the loop reading until the blank
            // line after the headers has arrived. Then need becomes the full size: headers, the 4
            // bytes of the blank line and the body, for example end + 4 + 19 for the form posted
            // in PostAndErrorStatus.
            size_t need = std::string::npos;
            while (request.size() < need)
            {
                pollfd c{client, POLLIN, 0};
                if (poll(&c, 1, 10000) <= 0)
                    break;
                ssize_t n = read(client, buffer, sizeof(buffer));
                if (n <= 0)
                    break;
                request.append(buffer, size_t(n));
                size_t end = request.find("\r\n\r\n");
                if (end != std::string::npos && need == std::string::npos)
                {
                    // The match is case-sensitive. A hit beyond end lies in the body and counts as
                    // no header, giving a body of 0 bytes. 16 is the length of the searched text,
                    // and stoul stops at the CR after the digits.
                    size_t at = request.find("Content-Length: ");
                    size_t body =
                        at == std::string::npos || at > end ? 0 : std::stoul(request.substr(at + 16));
                    need = end + 4 + body;
                }
            }
            // Stored before the responder runs, and also when reading broke off early, so a test
            // can see a partial request.
            m_Requests.push_back(request);
            Reply reply = m_Responder(request);
            for (size_t at = 0; at < reply.bytes.size();)
            {
                // One write may take only part of the bytes, so the loop goes on from where it
                // stopped.
                ssize_t n = write(client, reply.bytes.data() + at, reply.bytes.size() - at);
                if (n <= 0)
                    break;
                at += size_t(n);
            }
            if (reply.stall)
            {
                pollfd c{client, POLLIN, 0};
                // A client that leaves makes the socket readable with a read of 0, which ends the
                // loop; bytes it still sends are dropped.
                while (poll(&c, 1, 10000) > 0 && read(client, buffer, sizeof(buffer)) > 0)
                {
                }
            }
            close(client);
        }
    }

    Responder m_Responder;
    std::vector<std::string> m_Requests;
    // Gives Request() an empty string to refer to when nothing was received.
    std::string m_None;
    int m_Socket = -1;
    int m_Port = 0;
    std::thread m_Thread;
};

// A port nobody listens on: bind one, then close it.
std::string ClosedPortURL()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind picks a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
}

// size zero bytes in the gzip format.
std::string GzipZeros(size_t size)
{
    z_stream z{};
    // 15 is zlib's largest window; adding 16 makes it write a gzip header and trailer instead of
    // zlib's own.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // One block of 1 MiB serves as input for every piece, so memory does not grow with size. 16
    // MiB takes sixteen rounds, the last with Z_FINISH; a size of 0 goes straight to Z_FINISH and
    // gives a valid empty gzip stream.
    std::vector<unsigned char> zeros(1 << 20, 0);
    std::string out;
    unsigned char buffer[1 << 16];
    for (size_t left = size;;)
    {
        size_t piece = std::min(left, zeros.size());
        left -= piece;
        z.next_in = zeros.data();
        z.avail_in = uInt(piece);
        int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result;
        // A completely filled buffer may mean that deflate holds more output, so it is called
        // again until it leaves room. By then it has also taken all of the piece, and next_in can
        // be reset.
        do
        {
            z.next_out = buffer;
            z.avail_out = sizeof(buffer);
            result = deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buffer), sizeof(buffer) - z.avail_out);
        } while (z.avail_out == 0);
        if (left == 0 || result == Z_STREAM_ERROR)
            break;
    }
    deflateEnd(&z);
    return out;
}

// Drives the request from the calling thread by running both update functions about every 2 ms
// until it is done. Returns false when the time runs out, and leaves www for the caller to
// release. True means only that the request ended: a failed one is done as well, so callers check
// GetError themselves.
bool PumpRequest(WWW* www, double seconds)
{
    double until = GetTimeSinceStartup() + seconds;
    while (!www->IsDone())
    {
        if (GetTimeSinceStartup() > until)
            return false;
        UpdateWebRequests();
        UpdateWebStreamLoaders();
        Thread::Sleep(0.002);
    }
    return true;
}
} // namespace

TEST(WWWCurl, ContainerFromLoopbackServer)
{
    std::vector<NamedFile> files = {{"mainData", MakeBytes(400000, 1)}, {"level0", MakeBytes(1000, 2)}};
    Bytes container = BuildContainer(BuildPayload(files), ContainerOptions());
    LoopbackServer server("200 OK", std::string(container.begin(), container.end()), 1);
    WWW* www =
        WWW::Create(server.URL("/bundles/a.bundle").c_str(), nullptr, -1, {{"Accept", "*/*"}}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    server.Join();
    EXPECT_EQ(www->GetError(), nullptr);
    EXPECT_NE(server.Request().find("GET /bundles/a.bundle HTTP/1.1\r\n"), std::string::npos);
    // The test passes only Accept, so this header has to come from WWW itself.
    EXPECT_NE(server.Request().find("X-Kavra-Version: 4.7.2f1\r\n"), std::string::npos);
    EXPECT_NE(server.Request().find("Accept: */*\r\n"), std::string::npos);
    EXPECT_EQ(www->GetSize(), int(container.size()));
    EXPECT_FLOAT_EQ(www->GetProgress(), 1.0f);
    EXPECT_NE(www->GetResponseHeaders().find("HTTP/1.1 200 OK"), std::string::npos);
    ASSERT_NE(www->GetWebStream(), nullptr);
    {
        // The loader list's mutex is held while the stream is read. The inner block ends the lock
        // before Release is called.
        Mutex::AutoLock lock(GetWebStreamLoaderListMutex());
        Bytes got;
        ASSERT_TRUE(www->GetWebStream()->GetStream()->CopyEntryBytes("mainData", got));
        EXPECT_EQ(got, files[0].second);
    }
    www->Release();
}

TEST(WWWCurl, PostAndErrorStatus)
{
    LoopbackServer server("404 Not Found", "nothing here", 1);
    // sizeof counts the closing NUL, so 1 is taken off below and 19 bytes are posted.
    const char body[] = "name=kavra&score=10";
    WWW* www = WWW::Create(server.URL("/submit").c_str(), body, int(sizeof(body) - 1), {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    server.Join();
    EXPECT_NE(server.Request().find("POST /submit HTTP/1.1\r\n"), std::string::npos);
    // Including the blank line in the search shows that the body starts right after the headers.
    EXPECT_NE(server.Request().find("\r\n\r\nname=kavra&score=10"), std::string::npos);
    ASSERT_NE(www->GetError(), nullptr);
    // The error is built from the status line, with a colon after the code, even though the
    // response has a body.
    EXPECT_STREQ(www->GetError(), "404: Not Found");
    www->Release();
}

TEST(WWWCurl, RefusedConnectionFails)
{
    std::string url = ClosedPortURL();
    WWW* www = WWW::Create(url.c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    ASSERT_NE(www->GetError(), nullptr);
    // Only some text is required here; the wording is left open.
    EXPECT_GT(strlen(www->GetError()), 0u);
    www->Release();
    EXPECT_EQ(UpdateWebRequests(), 0);
}

TEST(WWWCurl, EmptyBodyResponsesTable)
{
    struct Case
    {
        const char* status;
        // Null means that no error is expected. EXPECT_STREQ takes two null pointers as equal but
        // null and "" as different, so an empty error string would fail the 204 and 200 rows.
        const char* error;
    };
    const Case cases[] = {
        {"404 Not Found", "404: Not Found"},
        {"500 Internal Server Error", "500: Internal Server Error"},
        {"204 No Content", nullptr},
        {"200 OK", nullptr},
    };
    for (const Case& c : cases)
    {
        LoopbackServer server(c.status, "", 1);
        WWW* www = WWW::Create(server.URL("/empty").c_str(), nullptr, -1, {}, false, 0, 0);
        ASSERT_TRUE(PumpRequest(www, 20.0)) << c.status;
        server.Join();
        EXPECT_STREQ(www->GetError(), c.error) << c.status;
        EXPECT_EQ(www->GetSize(), 0) << c.status;
        EXPECT_NE(www->GetResponseHeaders().find(std::string("HTTP/1.1 ") + c.status), std::string::npos)
            << c.status;
        www->Release();
    }
}

TEST(WWWCurl, ResponseLimitTable)
{
    // 1 << 20 is the 1048576 named in the expected error text below.
    const size_t limit = 1 << 20;
    ScopedResponseLimit scoped(limit);
    struct Case
    {
        const char* name;
        bool gzip;
        size_t bytes;
    };
    // The gzip body is some 16 KiB on the wire and 16 MiB decoded: only the
    // decoded count can catch it. The plain one is caught by its length.
    const Case cases[] = {
        {"gzip bomb", true, 16 << 20},
        {"announced length", false, 2 << 20},
    };
    for (const Case& c : cases)
    {
        std::string body = c.gzip ? GzipZeros(c.bytes) : std::string(c.bytes, 'x');
        if (c.gzip)
        {
            // If the compressed body reached the limit, its Content-Length alone could stop the
            // download and the decoded count would go untested.
            ASSERT_LT(body.size(), limit);
        }
        std::string headers = c.gzip ? "Content-Encoding: gzip\r\n" : "";
        // The lambda refers to headers and body of this round. The server is declared after them,
        // so it is destroyed first and its thread has ended before they go.
        LoopbackServer server(
            [&](const std::string&) { return Reply{HttpResponse("200 OK", headers, body)}; }, 1);
        WWW* www = WWW::Create(server.URL("/bomb").c_str(), nullptr, -1, {}, false, 0, 0);
        ASSERT_TRUE(PumpRequest(www, 20.0)) << c.name;
        server.Join();
        EXPECT_STREQ(www->GetError(), "Download is larger than the limit of 1048576 bytes.") << c.name;
        EXPECT_LE(size_t(www->GetSize()), limit) << c.name;
        // Checks the memory reserved for the body, not just the bytes stored: growing the buffer
        // past the limit would fail here even with a small GetSize. The cast needs the created
        // object to be a BufferedWWW.
        EXPECT_LE(static_cast<BufferedWWW*>(www)->GetBodyCapacity(), limit) << c.name;
        www->Release();
    }
    EXPECT_EQ(UpdateWebRequests(), 0);
}

TEST(WWWCurl, GzipBodyUnderTheLimitIsDecoded)
{
    ScopedResponseLimit scoped(1 << 20);
    // Decodes to exactly the limit, so this also pins that a body of 1048576 bytes is still
    // accepted and only a larger one fails.
    std::string body = GzipZeros(1 << 20);
    LoopbackServer server([&](const std::string&)
                          { return Reply{HttpResponse("200 OK", "Content-Encoding: gzip\r\n", body)}; },
                          1);
    WWW* www = WWW::Create(server.URL("/zeros").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    EXPECT_EQ(www->GetError(), nullptr);
    // The size counts decoded bytes; the compressed body is far smaller.
    EXPECT_EQ(www->GetSize(), 1 << 20);
    www->Release();
}

// The CRLF inside the value would turn "X-Admin: yes" into a header line of its own. The whole
// request has to fail with the validation message.
TEST(WWWCurl, InjectedHeaderNeverReachesTheWire)
{
    // Nothing listens: a request that went out would fail to connect instead.
    WWW* www =
        WWW::Create(ClosedPortURL().c_str(), nullptr, -1, {{"X-Score", "1\r\nX-Admin: yes"}}, false, 0, 0);
    // A request refused before it is sent must still become done, or callers that wait for it
    // would hang.
    ASSERT_TRUE(PumpRequest(www, 20.0));
    EXPECT_STREQ(www->GetError(),
                 "The request header \"X-Score\" is not valid: a name must be an HTTP token and "
                 "a value must not contain CR, LF or NUL.");
    www->Release();
    EXPECT_EQ(UpdateWebRequests(), 0);
}

TEST(WWWCurl, StallingServerTimesOut)
{
    // Cuts the wait to 2 seconds, well within the 10 that PumpRequest gets below.
    SetWWWStallTimeout(2);
    LoopbackServer server(
        [](const std::string&) {
            // Promises 1000 bytes, sends a single "0" and then goes silent with the connection
            // open, so the client can tell neither an end nor an error from the socket.
            return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0", true};
        },
        1);
    WWW* www = WWW::Create(server.URL("/slow").c_str(), nullptr, -1, {}, false, 0, 0);
    // The result is kept and asserted only after the timeout is set to 60, because a failing
    // ASSERT_TRUE returns at once and would leave 2 seconds in force for later tests.
    bool done = PumpRequest(www, 10.0);
    SetWWWStallTimeout(60);
    ASSERT_TRUE(done);
    EXPECT_STREQ(www->GetError(), "The transfer stalled: less than 1 byte per second for 2 seconds.");
    // The one byte that came before the stall stays counted.
    EXPECT_EQ(www->GetSize(), 1);
    www->Release();
    EXPECT_EQ(UpdateWebRequests(), 0);
}

TEST(WWWCurl, RedirectsTable)
{
    struct Case
    {
        const char* status;
        bool otherOrigin;
        bool keepsBody; // at the target
        bool keepsHeaders;
    };
    // On the same server 307 and 308 repeat the POST with its body, while 302 and 303 turn it into
    // a GET without one; the custom header stays in all four. Towards another origin both body and
    // custom header are dropped, even for 307, which becomes a GET.
    const Case cases[] = {
        {"307 Temporary Redirect", false, true, true},
        {"308 Permanent Redirect", false, true, true},
        {"302 Found", false, false, true},
        {"303 See Other", false, false, true},
        {"307 Temporary Redirect", true, false, false},
        {"301 Moved Permanently", true, false, false},
    };
    for (const Case& c : cases)
    {
        std::string label =
            std::string(c.status) + (c.otherOrigin ? " to another port" : " on the same server");
        // Another port on the same address is another origin.
        LoopbackServer target("200 OK", "arrived", c.otherOrigin ? 1 : 0);
        std::string targetURL = target.URL("/to");
        // For a redirect on the same server this one sees two connections, /from and then /to, so
        // it must serve 2 requests; otherwise it serves 1 and target gets the other.
        LoopbackServer server(
            [&](const std::string& request)
            {
                if (request.find(" /to HTTP/1.1") != std::string::npos)
                    return Reply{HttpResponse("200 OK", "", "arrived")};
                return Reply{HttpResponse(c.status,
                                          "Location: " + (c.otherOrigin ? targetURL : "/to") + "\r\n",
                                          "the redirect's own body")};
            },
            c.otherOrigin ? 1 : 2);
        const char body[] = "score=10";
        WWW* www = WWW::Create(server.URL("/from").c_str(), body, int(sizeof(body) - 1),
                               {{"X-Secret", "token"}}, false, 0, 0);
        ASSERT_TRUE(PumpRequest(www, 20.0)) << label;
        server.Join();
        // In the same-server cases target serves 0 requests, so its thread has nothing to wait for
        // and this returns promptly.
        target.Join();
        EXPECT_EQ(www->GetError(), nullptr) << label;
        // The redirect response carries a body too; none of it may end up in the final data.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(www->GetData()), size_t(www->GetSize())),
                  "arrived")
            << label;
        const std::vector<std::string>& first = server.Requests();
        ASSERT_FALSE(first.empty()) << label;
        EXPECT_NE(first[0].find("POST /from HTTP/1.1\r\n"), std::string::npos) << label;
        EXPECT_NE(first[0].find("X-Secret: token\r\n"), std::string::npos) << label;
        // Takes the request for /to from whichever server received it, or an empty string if it
        // never came, which the next line reports.
        std::string second = c.otherOrigin ? target.Request() : (first.size() > 1 ? first[1] : std::string());
        ASSERT_FALSE(second.empty()) << label;
        // Position 0 means that the request starts with this line, so the method is checked as
        // well as the path.
        EXPECT_EQ(second.find(c.keepsBody ? "POST /to HTTP/1.1\r\n" : "GET /to HTTP/1.1\r\n"), 0u) << label;
        EXPECT_EQ(second.find("score=10") != std::string::npos, c.keepsBody) << label;
        EXPECT_EQ(second.find("X-Secret: token\r\n") != std::string::npos, c.keepsHeaders) << label;
        // Expected in every row, also where X-Secret is dropped for another origin.
        EXPECT_NE(second.find("X-Kavra-Version: 4.7.2f1\r\n"), std::string::npos) << label;
        www->Release();
    }
}

TEST(WWWCurl, RedirectLoopEnds)
{
    // The count of 17 is the first request plus 16 followed redirects. The answer to the last one
    // is a redirect again, and that is the one refused.
    LoopbackServer server(
        [](const std::string&) { return Reply{HttpResponse("302 Found", "Location: /again\r\n", "")}; }, 17);
    WWW* www = WWW::Create(server.URL("/again").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    server.Join();
    EXPECT_STREQ(www->GetError(), "The server redirected more than 16 times.");
    EXPECT_EQ(server.Requests().size(), 17u);
    www->Release();
}

TEST(WWWCurl, RedirectToAFileIsRefused)
{
    LoopbackServer server(
        [](const std::string&)
        { return Reply{HttpResponse("302 Found", "Location: file:///etc/hostname\r\n", "")}; },
        1);
    WWW* www = WWW::Create(server.URL("/").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    server.Join();
    EXPECT_STREQ(www->GetError(), "The server redirected to an address that is not http or https.");
    // Nothing of the file may have been read into the body.
    EXPECT_EQ(www->GetSize(), 0);
    www->Release();
}

TEST(WWWCurl, RedirectDecisionTable)
{
    struct Case
    {
        const char* from;
        const char* to;
        RedirectDecision decision;
    };
    // Scheme, host and port together make the origin: host case is ignored, and a missing port
    // equals the default, 80 for http and 443 for https. Going from http to https counts as
    // another origin, while https to http is refused even on the same host and with the scheme in
    // capitals. Other schemes, and text that is no URL, are refused by scheme.
    const Case cases[] = {
        {"http://a.example/x", "http://a.example/y?q=1", kRedirectSameOrigin},
        {"http://a.example/x", "http://A.EXAMPLE:80/y", kRedirectSameOrigin},
        {"https://a.example/x", "https://a.example:443/y", kRedirectSameOrigin},
        {"http://a.example/x", "http://a.example:8080/y", kRedirectOtherOrigin},
        {"http://a.example/x", "http://b.example/x", kRedirectOtherOrigin},
        {"http://a.example/x", "http://user:pw@b.example/x", kRedirectOtherOrigin},
        {"http://a.example/x", "https://a.example/x", kRedirectOtherOrigin},
        {"https://a.example/x", "http://a.example/x", kRedirectRefuseDowngrade},
        {"https://a.example/x", "http://b.example/x", kRedirectRefuseDowngrade},
        {"https://a.example/x", "HTTP://a.example/x", kRedirectRefuseDowngrade},
        {"http://a.example/x", "file:///etc/passwd", kRedirectRefuseScheme},
        {"http://a.example/x", "ftp://a.example/x", kRedirectRefuseScheme},
        {"http://a.example/x", "not a url", kRedirectRefuseScheme},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideRedirect(c.from, c.to), c.decision) << c.from << " -> " << c.to;
}

// libcurl is not instrumented, so its reads of freed memory go unreported;
// filling freed blocks makes such a read return garbage instead of the old
// values (a freed easy handle then no longer reports its status).
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    // AddressSanitizer's runtime looks this function up by name at startup, so it needs C linkage,
    // and the attributes keep it in the binary although nothing here calls it. Only the first
    // 65536 bytes of a freed block are filled, each with the value 190.
    return "max_free_fill_size=65536:free_fill_byte=190";
}
