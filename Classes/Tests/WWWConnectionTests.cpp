#include "Classes/Kavra/WWWConnection.h"
#include "Classes/Kavra/WWWConnectionInternal.h"
#include "Platform/Host/NetAccess.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Tests/Web/LoopbackHttpServer.h"
#include "Runtime/Player/Web/WWW.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/Player/Web/WebStreamLoader.h"
#include "Runtime/iOS/iPhoneWWW.h"
#include "Tools/WebContainer/WebContainerBuilder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

namespace
{
using webtest::ClosedPortURL;
using webtest::HttpResponse;
using webtest::LoopbackServer;
using webtest::Reply;

// size zero bytes in the gzip format.
std::string GzipZeros(size_t size)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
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

template <class Pred> bool PumpUntil(Pred pred, double seconds)
{
    double until = GetTimeSinceStartup() + seconds;
    while (!pred())
    {
        if (GetTimeSinceStartup() > until)
            return false;
        UpdateWebRequests();
        Thread::Sleep(0.002);
    }
    return true;
}

std::string Body(WWW* www)
{
    return www->GetData() != nullptr
               ? std::string(reinterpret_cast<const char*>(www->GetData()), size_t(www->GetSize()))
               : std::string();
}

webcontainer::Bytes MakeBytes(size_t count, uint32_t seed)
{
    webcontainer::Bytes out(count);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i)
    {
        x = x * 1103515245u + 12345u;
        out[i] = uint8_t((x >> 16) % 7 + 'a');
    }
    return out;
}

// Requests go through the shell's connections, as in the program.
class WWWConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KavraInstallWWWConnectionLayer();
        SetHostNetAccess(HostNetAccess::kLoopback);
    }
    void TearDown() override
    {
        EXPECT_EQ(UpdateWebRequests(), 0);
        KavraSetWWWConnectionTimeouts(30, 60);
        SetWWWResponseLimit(kDefaultWWWResponseLimit);
        SetHostNetAccess(HostNetAccess::kLoopback);
        KavraRemoveWWWConnectionLayer();
    }
};

std::string BasicAuthorization(const std::string& request)
{
    size_t at = request.find("Authorization: ");
    return at == std::string::npos ? std::string() : request.substr(at, request.find("\r\n", at) - at);
}
} // namespace

TEST_F(WWWConnection, ContainerFromLoopbackServer)
{
    std::vector<webcontainer::NamedFile> files = {{"mainData", MakeBytes(400000, 1)},
                                                  {"level0", MakeBytes(1000, 2)}};
    webcontainer::Bytes container =
        webcontainer::BuildContainer(webcontainer::BuildPayload(files), webcontainer::ContainerOptions());
    LoopbackServer server("200 OK", std::string(container.begin(), container.end()), 1);
    WWW* www =
        WWW::Create(server.URL("/bundles/a.bundle").c_str(), nullptr, -1, {{"Accept", "*/*"}}, false, 0, 0);
    ASSERT_NE(dynamic_cast<iPhoneWWW*>(www), nullptr);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    server.Join();
    EXPECT_EQ(www->GetError(), nullptr);
    EXPECT_NE(server.Request().find("GET /bundles/a.bundle HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(server.Request().find("X-Kavra-Version: 4.7.2f1\r\n"), std::string::npos);
    EXPECT_NE(server.Request().find("Accept: */*\r\n"), std::string::npos);
    EXPECT_EQ(www->GetSize(), int(container.size()));
    EXPECT_FLOAT_EQ(www->GetProgress(), 1.0f);
    EXPECT_FLOAT_EQ(www->GetUploadProgress(), 1.0f);
    EXPECT_EQ(www->GetETA(), 0.0);
    // One "Name: value" line per header field; the status line is no field.
    EXPECT_EQ(www->GetResponseHeaders(),
              "Content-Length: " + std::to_string(container.size()) + "\nConnection: close\n");
    ASSERT_NE(www->GetWebStream(), nullptr);
    {
        Mutex::AutoLock lock(GetWebStreamLoaderListMutex());
        webcontainer::Bytes got;
        ASSERT_TRUE(www->GetWebStream()->GetStream()->CopyEntryBytes("mainData", got));
        EXPECT_EQ(got, files[0].second);
    }
    www->Release();
}

TEST_F(WWWConnection, StatusOutsideTwoHundredsTable)
{
    struct Case
    {
        const char* status;
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"404 Not Found", "nothing here", "404: Not Found"},
        {"500 Internal Server Error", "oops", "500: Internal Server Error"},
        // The server's own reason phrase is not what the request reports.
        {"503 Go Away <b>now</b>", "", "503: Service Unavailable"},
        {"299 Odd", "kept", nullptr},
        {"204 No Content", "", nullptr},
        {"200 OK", "", nullptr},
    };
    for (const Case& c : cases)
    {
        LoopbackServer server(c.status, c.body, 1);
        WWW* www = WWW::Create(server.URL("/status").c_str(), nullptr, -1, {}, false, 0, 0);
        ASSERT_TRUE(PumpRequest(www, 20.0)) << c.status;
        server.Join();
        EXPECT_STREQ(www->GetError(), c.error) << c.status;
        // After an error status no byte of the body is delivered.
        EXPECT_EQ(Body(www), c.error != nullptr ? "" : c.body) << c.status;
        EXPECT_FLOAT_EQ(www->GetProgress(), 1.0f) << c.status;
        EXPECT_NE(www->GetResponseHeaders().find("Connection: close\n"), std::string::npos) << c.status;
        www->Release();
    }
}

TEST_F(WWWConnection, NoLengthAndChunkedBodies)
{
    // Without a length the progress stays 0 (and the estimate 0) until the end.
    LoopbackServer noLength(
        [](const std::string&)
        {
            Reply reply{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nfirst "};
            reply.later = "second";
            reply.pauseMilliseconds = 300;
            return reply;
        },
        1);
    WWW* www = WWW::Create(noLength.URL("/stream").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return www->GetSize() > 0; }, 20.0));
    EXPECT_FALSE(www->IsDone());
    EXPECT_EQ(www->GetProgress(), 0.0f);
    EXPECT_EQ(www->GetETA(), 0.0);
    EXPECT_EQ(www->GetUploadProgress(), 1.0f);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    EXPECT_EQ(www->GetError(), nullptr);
    EXPECT_EQ(Body(www), "first second");
    EXPECT_EQ(www->GetProgress(), 1.0f);
    www->Release();

    LoopbackServer chunked(
        [](const std::string&)
        {
            return Reply{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                         "5\r\nhello\r\n7\r\n, world\r\n0\r\n\r\n"};
        },
        1);
    www = WWW::Create(chunked.URL("/chunks").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    EXPECT_EQ(www->GetError(), nullptr);
    EXPECT_EQ(Body(www), "hello, world");
    www->Release();
}

TEST_F(WWWConnection, EarlyCloseFails)
{
    LoopbackServer server([](const std::string&)
                          { return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b"}; },
                          1);
    WWW* www = WWW::Create(server.URL("/short").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    ASSERT_NE(www->GetError(), nullptr);
    EXPECT_GT(std::strlen(www->GetError()), 0u);
    EXPECT_EQ(Body(www), "only ten b");
    www->Release();
}

// In a process of its own: the pump of a run loop that never makes a request leaves libcurl and its TLS
// library unstarted; the first request starts them.
TEST(WWWConnectionStartDeathTest, TheTransferLibraryStartsWithTheFirstRequestNotTheFirstPump)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            KavraInstallWWWConnectionLayer();
            SetHostNetAccess(HostNetAccess::kLoopback);
            int status = 0;
            for (int i = 0; i < 3; ++i)
                if (UpdateWebRequests() != 0 || wwwconnection::IsTransferLibraryStarted())
                    status = 1;
            WWW* www = WWW::Create("not a url", nullptr, -1, {}, false, 0, 0);
            if (!wwwconnection::IsTransferLibraryStarted())
                status = 2;
            if (!PumpRequest(www, 5.0) || www->GetError() == nullptr)
                status = 3;
            www->Release();
            KavraRemoveWWWConnectionLayer();
            std::_Exit(status);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(WWWConnection, RefusedConnectionAndInvalidURLsFail)
{
    std::string url = ClosedPortURL();
    WWW* refused = WWW::Create(url.c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(refused, 20.0));
    ASSERT_NE(refused->GetError(), nullptr);
    EXPECT_GT(std::strlen(refused->GetError()), 0u);
    refused->Release();

    for (const char* bad : {"", "http://[::1", "not a url", "http://exa mple.com/"})
    {
        WWW* www = WWW::Create(bad, nullptr, -1, {}, false, 0, 0);
        // Reported by the run loop, not from inside Create.
        EXPECT_FALSE(www->IsDone()) << bad;
        ASSERT_TRUE(PumpRequest(www, 5.0)) << bad;
        EXPECT_STREQ(www->GetError(), "The URL is not valid.") << bad;
        EXPECT_EQ(www->GetSize(), 0) << bad;
        www->Release();
    }
}

TEST_F(WWWConnection, SlowServerTimesOut)
{
    KavraSetWWWConnectionTimeouts(30, 1);
    LoopbackServer server(
        [](const std::string&) {
            return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0", true};
        },
        1);
    WWW* www = WWW::Create(server.URL("/slow").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 10.0));
    EXPECT_STREQ(www->GetError(), "Request timeout");
    EXPECT_EQ(www->GetSize(), 1);
    www->Release();
}

TEST_F(WWWConnection, ConnectTimesOut)
{
    // A listening socket whose accept queue is full: the kernel drops further connection attempts, so the
    // connect never completes.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i)
    {
        int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(filler);
    }
    KavraSetWWWConnectionTimeouts(1, 60);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/never";
    WWW* www = WWW::Create(url.c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 10.0));
    EXPECT_STREQ(www->GetError(), "Request timeout");
    www->Release();
    for (int filler : fillers)
        close(filler);
    close(listener);
}

TEST_F(WWWConnection, AbortRemovesTheTransferAtOnce)
{
    // The announced length is large (within the widest limit); what is reserved for it is not.
    SetWWWResponseLimit(INT_MAX);
    LoopbackServer server(
        [](const std::string&) {
            return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\nabc", true};
        },
        1);
    WWW* www = WWW::Create(server.URL("/held").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return www->GetSize() == 3; }, 20.0));
    const std::vector<uint8_t>& data = static_cast<iPhoneWWW*>(www)->GetConnection()->data();
    EXPECT_EQ(data.capacity(), size_t(1) << 20);
    EXPECT_GT(www->GetETA(), 0.0);
    EXPECT_FLOAT_EQ(www->GetProgress(), 3e-9f);
    www->Cancel();
    EXPECT_EQ(UpdateWebRequests(), 0);
    // An aborted request does not finish by itself; its owner lets it go.
    EXPECT_FALSE(www->IsDone());
    EXPECT_EQ(www->GetError(), nullptr);
    www->Release();
}

TEST_F(WWWConnection, RequestDestroyedInFlightHearsNothingMore)
{
    // The request goes while the server still holds its reply back: its connection must leave with it,
    // also when the layer was removed (as at the end of a run) before the request's owner let it go.
    struct Case
    {
        const char* name;
        bool removeLayerFirst;
        bool post;
    };
    const Case cases[] = {
        {"get", false, false},
        {"post", false, true},
        {"get, layer removed first", true, false},
        {"post, layer removed first", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackServer server(
            [](const std::string&) { return Reply{"", false, HttpResponse("200 OK", "", "late"), 300}; }, 1);
        const char body[] = "score=1";
        WWW* www = WWW::Create(server.URL("/late").c_str(), c.post ? body : nullptr, c.post ? 7 : -1, {},
                               false, 0, 0);
        UpdateWebRequests();
        ASSERT_FALSE(www->IsDone());
        if (c.removeLayerFirst)
            KavraRemoveWWWConnectionLayer();
        www->Release();
        KavraInstallWWWConnectionLayer();
        EXPECT_EQ(UpdateWebRequests(), 0);
        // The reply now arrives at a closed socket; later pumps find nothing to deliver to.
        server.Join();
        for (int i = 0; i < 20; ++i)
        {
            EXPECT_EQ(UpdateWebRequests(), 0);
            Thread::Sleep(0.005);
        }
    }
}

TEST_F(WWWConnection, PostBodiesAndUpload)
{
    struct Case
    {
        const char* name;
        std::string body;
        const char* requestLine;
    };
    const Case cases[] = {
        {"zero-byte POST goes as GET", std::string(), "GET /up HTTP/1.1\r\n"},
        {"small POST", "a=1", "POST /up HTTP/1.1\r\n"},
        {"upload", std::string(300000, 'u'), "POST /up HTTP/1.1\r\n"},
    };
    for (const Case& c : cases)
    {
        LoopbackServer server("200 OK", "stored", 1);
        WWW* www = WWW::Create(server.URL("/up").c_str(), c.body.data(), int(c.body.size()), {}, false, 0, 0);
        ASSERT_TRUE(PumpRequest(www, 20.0)) << c.name;
        server.Join();
        EXPECT_EQ(www->GetError(), nullptr) << c.name;
        const std::string& request = server.Request();
        EXPECT_EQ(request.find(c.requestLine), 0u) << c.name;
        if (c.body.empty())
        {
            EXPECT_EQ(request.find("Content-Length"), std::string::npos) << c.name;
        }
        else
        {
            EXPECT_NE(request.find("Content-Length: " + std::to_string(c.body.size()) + "\r\n"),
                      std::string::npos)
                << c.name;
            EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), c.body) << c.name;
            // One length field only: ours replaces the library's.
            EXPECT_EQ(request.find("Content-Length", request.find("Content-Length") + 1), std::string::npos);
        }
        EXPECT_EQ(www->GetUploadProgress(), 1.0f) << c.name;
        EXPECT_EQ(Body(www), "stored") << c.name;
        www->Release();
    }
}

TEST_F(WWWConnection, ResponseLimitTable)
{
    const size_t limit = 1 << 20;
    SetWWWResponseLimit(int64_t(limit));
    struct Case
    {
        const char* name;
        bool gzip;
        size_t bytes;
    };
    // The gzip body is some 16 KiB on the wire and 16 MiB decoded: only the decoded count can catch it. The
    // plain one is caught by its length.
    const Case cases[] = {
        {"gzip bomb", true, 16 << 20},
        {"announced length", false, 2 << 20},
    };
    for (const Case& c : cases)
    {
        std::string body = c.gzip ? GzipZeros(c.bytes) : std::string(c.bytes, 'x');
        std::string headers = c.gzip ? "Content-Encoding: gzip\r\n" : "";
        LoopbackServer server(
            [&](const std::string&) { return Reply{HttpResponse("200 OK", headers, body)}; }, 1);
        WWW* www = WWW::Create(server.URL("/bomb").c_str(), nullptr, -1, {}, false, 0, 0);
        ASSERT_TRUE(PumpRequest(www, 20.0)) << c.name;
        server.Join();
        EXPECT_STREQ(www->GetError(), "Download is larger than the limit of 1048576 bytes.") << c.name;
        EXPECT_LE(size_t(www->GetSize()), limit) << c.name;
        www->Release();
    }
}

TEST_F(WWWConnection, GzipBodyUnderTheLimitIsDecoded)
{
    SetWWWResponseLimit(1 << 20);
    std::string body = GzipZeros(1 << 20);
    LoopbackServer server([&](const std::string&)
                          { return Reply{HttpResponse("200 OK", "Content-Encoding: gzip\r\n", body)}; },
                          1);
    WWW* www = WWW::Create(server.URL("/zeros").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    EXPECT_EQ(www->GetError(), nullptr);
    EXPECT_EQ(www->GetSize(), 1 << 20);
    www->Release();
}

TEST_F(WWWConnection, InjectedHeaderNeverReachesTheWire)
{
    LoopbackServer server("200 OK", "fine", 1);
    ScopedLogCapture log;
    WWW* www = WWW::Create(server.URL("/score").c_str(), nullptr, -1,
                           {{"X-Score", "1\r\nX-Admin: yes"}, {"X-Name", "racer"}}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    server.Join();
    EXPECT_EQ(www->GetError(), nullptr);
    EXPECT_EQ(Body(www), "fine");
    const std::string& request = server.Request();
    EXPECT_EQ(request.find("X-Admin"), std::string::npos) << request;
    EXPECT_EQ(request.find("X-Score"), std::string::npos) << request;
    EXPECT_NE(request.find("X-Name: racer\r\n"), std::string::npos) << request;
    EXPECT_NE(log.All().find("The request header \"X-Score\" was dropped: a name must be an HTTP token and "
                             "a value must not contain CR, LF or NUL."),
              std::string::npos)
        << log.All();
    www->Release();
}

TEST_F(WWWConnection, RedirectsTable)
{
    struct Case
    {
        const char* status;
        bool otherOrigin;
        bool keepsBody; // at the target
        bool keepsHeaders;
    };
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
        target.Join();
        EXPECT_EQ(www->GetError(), nullptr) << label;
        EXPECT_EQ(Body(www), "arrived") << label;
        const std::vector<std::string>& first = server.Requests();
        ASSERT_FALSE(first.empty()) << label;
        EXPECT_NE(first[0].find("POST /from HTTP/1.1\r\n"), std::string::npos) << label;
        EXPECT_NE(first[0].find("X-Secret: token\r\n"), std::string::npos) << label;
        std::string second = c.otherOrigin ? target.Request() : (first.size() > 1 ? first[1] : std::string());
        ASSERT_FALSE(second.empty()) << label;
        EXPECT_EQ(second.find(c.keepsBody ? "POST /to HTTP/1.1\r\n" : "GET /to HTTP/1.1\r\n"), 0u) << label;
        EXPECT_EQ(second.find("score=10") != std::string::npos, c.keepsBody) << label;
        EXPECT_EQ(second.find("Content-Length") != std::string::npos, c.keepsBody) << label;
        EXPECT_EQ(second.find("X-Secret: token\r\n") != std::string::npos, c.keepsHeaders) << label;
        EXPECT_NE(second.find("X-Kavra-Version: 4.7.2f1\r\n"), std::string::npos) << label;
        www->Release();
    }
}

TEST_F(WWWConnection, RedirectLoopEndsAfterTen)
{
    LoopbackServer server(
        [](const std::string&) { return Reply{HttpResponse("302 Found", "Location: /again\r\n", "")}; }, 11);
    WWW* www = WWW::Create(server.URL("/again").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    server.Join();
    EXPECT_STREQ(www->GetError(), "Too many redirects: the server redirected more than 10 times.");
    EXPECT_EQ(server.Requests().size(), 11u);
    www->Release();
}

TEST_F(WWWConnection, RedirectToAFileIsRefused)
{
    LoopbackServer server(
        [](const std::string&)
        { return Reply{HttpResponse("302 Found", "Location: file:///etc/hostname\r\n", "")}; },
        1);
    WWW* www = WWW::Create(server.URL("/").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    server.Join();
    EXPECT_STREQ(www->GetError(), "The server redirected to an address that is not http or https.");
    EXPECT_EQ(www->GetSize(), 0);
    www->Release();
}

TEST_F(WWWConnection, RedirectDecisionTable)
{
    struct Case
    {
        const char* from;
        const char* to;
        RedirectDecision decision;
    };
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

TEST_F(WWWConnection, CredentialsAnswerOneChallenge)
{
    struct Case
    {
        const char* name;
        const char* userInfo;
        int challenges; // 401s the server sends before it accepts
        int requests;
        bool succeeds;
    };
    const Case cases[] = {
        {"401 once", "user:pw@", 1, 2, true},
        {"401 twice", "user:pw@", 2, 2, false},
        {"no credentials", "", 1, 1, false},
        {"user without password", "user@", 1, 1, false},
    };
    for (const Case& c : cases)
    {
        int served = 0;
        LoopbackServer server(
            [&](const std::string&)
            {
                if (served++ < c.challenges)
                    return Reply{HttpResponse("401 Unauthorized",
                                              "WWW-Authenticate: Basic realm=\"game\"\r\n", "who are you")};
                return Reply{HttpResponse("200 OK", "", "welcome")};
            },
            c.requests);
        WWW* www = WWW::Create(server.URL("/private?session=7#top", c.userInfo).c_str(), nullptr, -1, {},
                               false, 0, 0);
        ASSERT_TRUE(PumpRequest(www, 20.0)) << c.name;
        server.Join();
        ASSERT_EQ(server.Requests().size(), size_t(c.requests)) << c.name;
        // The URL goes without its user part but with its query.
        EXPECT_EQ(server.Requests()[0].find("GET /private?session=7 HTTP/1.1\r\n"), 0u) << c.name;
        EXPECT_EQ(BasicAuthorization(server.Requests()[0]), "") << c.name;
        EXPECT_EQ(std::string(www->GetUrl()), server.URL("/private?session=7#top")) << c.name;
        if (c.requests > 1)
        {
            EXPECT_EQ(BasicAuthorization(server.Requests()[1]), "Authorization: Basic dXNlcjpwdw==")
                << c.name;
        }
        if (c.succeeds)
        {
            EXPECT_EQ(www->GetError(), nullptr) << c.name;
            EXPECT_EQ(Body(www), "welcome") << c.name;
        }
        else
        {
            EXPECT_STREQ(www->GetError(), "The server asked for credentials; the request was cancelled.")
                << c.name;
            EXPECT_EQ(Body(www), "") << c.name;
        }
        www->Release();
    }
}

TEST_F(WWWConnection, CredentialsStayWithTheirHost)
{
    // The second server is the same machine under another name: a host change all the same.
    LoopbackServer other(
        [](const std::string& request)
        {
            if (BasicAuthorization(request).empty())
                return Reply{HttpResponse("401 Unauthorized", "WWW-Authenticate: Basic realm=\"x\"\r\n", "")};
            return Reply{HttpResponse("200 OK", "", "leaked")};
        },
        1);
    std::string target = "http://localhost:" + std::to_string(other.Port()) + "/b";
    LoopbackServer server(
        [&](const std::string& request)
        {
            if (BasicAuthorization(request).empty())
                return Reply{HttpResponse("401 Unauthorized", "WWW-Authenticate: Basic realm=\"x\"\r\n", "")};
            return Reply{HttpResponse("302 Found", "Location: " + target + "\r\n", "")};
        },
        2);
    WWW* www = WWW::Create(server.URL("/a", "user:pw@").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    server.Join();
    other.Join();
    EXPECT_EQ(BasicAuthorization(server.Requests()[1]), "Authorization: Basic dXNlcjpwdw==");
    ASSERT_EQ(other.Requests().size(), 1u);
    EXPECT_EQ(BasicAuthorization(other.Request()), "");
    EXPECT_STREQ(www->GetError(), "The server asked for credentials; the request was cancelled.");
    www->Release();
}

TEST_F(WWWConnection, CredentialsOnlyOverHttpsOrToThisMachine)
{
    struct Case
    {
        const char* url;
        const char* protocol;
        const char* host;
        KavraURLAuthenticationChallenge::Answer answer;
    };
    using Answer = KavraURLAuthenticationChallenge::Answer;
    const Case cases[] = {
        {"https://u:p@example.com/x", "https", "example.com", Answer::kUseCredential},
        {"http://u:p@example.com/x", "http", "example.com", Answer::kCancel},
        {"http://u:p@127.0.0.1:8080/x", "http", "127.0.0.1", Answer::kUseCredential},
        {"http://u:p@localhost/x", "http", "localhost", Answer::kUseCredential},
        {"https://u:p@example.com/x", "https", "other.example.com", Answer::kCancel},
        {"https://example.com/x", "https", "example.com", Answer::kCancel},
    };
    for (const Case& c : cases)
    {
        KavraWWWConnectionDelegate delegate;
        delegate.initWithURL(c.url, nullptr);
        KavraURLAuthenticationChallenge challenge;
        challenge.authenticationMethod = kKavraAuthenticationMethodHTTPBasic;
        challenge.protocol = c.protocol;
        challenge.host = c.host;
        delegate.willSendRequestForAuthenticationChallenge(nullptr, challenge);
        EXPECT_EQ(challenge.answer, c.answer) << c.url << " to " << c.host;
        // A second challenge is always cancelled.
        KavraURLAuthenticationChallenge again = challenge;
        again.answer = Answer::kNone;
        delegate.willSendRequestForAuthenticationChallenge(nullptr, again);
        EXPECT_EQ(again.answer, Answer::kCancel) << c.url;
    }
}

TEST_F(WWWConnection, UserInformationLeavesTheURLAlone)
{
    struct Case
    {
        const char* url;
        const char* rebuilt;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"http://u:p@h.example:8080/a/b?q=1&r=2#frag", "http://h.example:8080/a/b?q=1&r=2#frag", "u", "p"},
        {"https://name%40mail:pa%3Ass@h.example/x?y", "https://h.example/x?y", "name@mail", "pa:ss"},
        {"http://u@h.example/", "http://h.example/", "u", ""},
        {"http://h.example/plain?x=1", "http://h.example/plain?x=1", "", ""},
    };
    for (const Case& c : cases)
    {
        KavraWWWConnectionDelegate delegate;
        delegate.initWithURL(c.url, nullptr);
        EXPECT_EQ(delegate.url(), c.rebuilt) << c.url;
        EXPECT_EQ(delegate.user(), c.user) << c.url;
        EXPECT_EQ(delegate.password(), c.password) << c.url;
    }
}

TEST_F(WWWConnection, NetPolicyTable)
{
    struct Case
    {
        HostNetAccess access;
        const char* url;
        const char* error; // null: the request reaches the wire (and is refused by the closed port)
    };
    std::string closed = ClosedPortURL();
    const Case cases[] = {
        {HostNetAccess::kOff, closed.c_str(),
         "Network access to 127.0.0.1 is not allowed in this run (--net off)."},
        {HostNetAccess::kLoopback, "http://kavra.invalid/x",
         "Network access to kavra.invalid is not allowed in this run (--net loopback)."},
        {HostNetAccess::kLoopback, "https://10.0.0.1/x",
         "Network access to 10.0.0.1 is not allowed in this run (--net loopback)."},
        {HostNetAccess::kLoopback, closed.c_str(), nullptr},
    };
    for (const Case& c : cases)
    {
        SetHostNetAccess(c.access);
        WWW* www = WWW::Create(c.url, nullptr, -1, {}, false, 0, 0);
        ASSERT_TRUE(PumpRequest(www, 20.0)) << c.url;
        ASSERT_NE(www->GetError(), nullptr) << c.url;
        if (c.error != nullptr)
        {
            EXPECT_STREQ(www->GetError(), c.error) << c.url;
        }
        else
        {
            EXPECT_EQ(std::string(www->GetError()).find("Network access"), std::string::npos) << c.url;
        }
        www->Release();
    }
}

TEST_F(WWWConnection, LoopbackHostsTable)
{
    const std::pair<const char*, bool> cases[] = {
        {"localhost", true}, {"LOCALHOST", true}, {"127.0.0.1", true},  {"127.8.9.10", true},
        {"[::1]", true},     {"::1", true},       {"128.0.0.1", false}, {"localhost.example", false},
        {"10.0.0.1", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLoopbackHost(c.first), c.second) << c.first;
}

TEST_F(WWWConnection, ProgressValuesTable)
{
    // Without a connection layer the request has failed at once; its progress slots still follow the rules.
    KavraRemoveWWWConnectionLayer();
    iPhoneWWW www("http://127.0.0.1/x", nullptr, -1, {}, false, 0, 0);
    EXPECT_STREQ(www.GetError(), "Web requests are not available: no connection layer is installed.");
    EXPECT_EQ(www.GetUploadProgress(), 0.0f);
    www.OnUploadProgress(50, 200);
    EXPECT_EQ(www.GetUploadProgress(), 0.25f);
    // Nothing to send: 0, not a division by zero.
    www.OnUploadProgress(0, 0);
    EXPECT_EQ(www.GetUploadProgress(), 0.0f);
    www.OnResponse(200, 10, "A: b\n");
    EXPECT_EQ(www.GetUploadProgress(), 1.0f);
    EXPECT_EQ(www.GetResponseHeaders(), "A: b\n");
    www.OnHttpError(404, "Not Found");
    EXPECT_STREQ(www.GetError(), "404: Not Found");
    // The status part is at most 8 characters.
    www.OnHttpError(-2147483647, "x");
    EXPECT_STREQ(www.GetError(), "-2147483x");
    KavraInstallWWWConnectionLayer();
}

namespace
{
int s_CustomResponses = 0;
class CountingDelegate : public KavraWWWConnectionDelegate
{
public:
    void didReceiveResponse(KavraURLConnection* connection, const KavraURLResponse& response) override
    {
        ++s_CustomResponses;
        KavraWWWConnectionDelegate::didReceiveResponse(connection, response);
    }
};
KavraShellObject* MakeCountingDelegate()
{
    return new CountingDelegate();
}
} // namespace

TEST_F(WWWConnection, DelegateClassSettingNamesASubclass)
{
    KavraRegisterShellClass("CountingDelegate", &MakeCountingDelegate);
    KavraSetWWWDelegateClassName("CountingDelegate");
    LoopbackServer server("200 OK", "counted", 1);
    s_CustomResponses = 0;
    WWW* www = WWW::Create(server.URL("/c").c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    KavraSetWWWDelegateClassName(nullptr);
    EXPECT_EQ(s_CustomResponses, 1);
    EXPECT_EQ(Body(www), "counted");
    www->Release();
}

using WWWConnectionDeathTest = WWWConnection;

TEST_F(WWWConnectionDeathTest, ClassSettingsMustNameTheRightKind)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            KavraSetWWWDelegateClassName("KavraWWWRequestDefaultProvider");
            WWW::Create("http://127.0.0.1/x", nullptr, -1, {}, false, 0, 0);
        },
        "You MUST subclass KavraWWWConnectionDelegate");
    EXPECT_DEATH(
        {
            KavraSetWWWDelegateClassName("NoSuchClass");
            WWW::Create("http://127.0.0.1/x", nullptr, -1, {}, false, 0, 0);
        },
        "You MUST subclass KavraWWWConnectionDelegate");
    EXPECT_DEATH(
        {
            KavraForgetWWWRequestProvider();
            KavraSetWWWRequestProviderClassName("KavraWWWConnectionDelegate");
            WWW::Create("http://127.0.0.1/x", nullptr, -1, {}, false, 0, 0);
        },
        "You MUST implement KavraWWWRequestProvider protocol");
}

TEST_F(WWWConnection, SelfSignedCertDelegateKeepsDefaultTrust)
{
    KavraWWWConnectionSelfSignedCertDelegate delegate;
    delegate.initWithURL("https://u:p@example.com/", nullptr);
    KavraURLAuthenticationChallenge trust;
    trust.authenticationMethod = kKavraAuthenticationMethodServerTrust;
    trust.protocol = "https";
    trust.host = "example.com";
    EXPECT_TRUE(delegate.canAuthenticateAgainstProtectionSpace(nullptr, trust));
    bool handled = true;
    delegate.handleAuthenticationChallenge(nullptr, trust, &handled);
    EXPECT_FALSE(handled);
    trust.answer = KavraURLAuthenticationChallenge::Answer::kNone;
    delegate.willSendRequestForAuthenticationChallenge(nullptr, trust);
    EXPECT_EQ(trust.answer, KavraURLAuthenticationChallenge::Answer::kPerformDefaultHandling);
    // Server trust uses up no credential attempt.
    EXPECT_EQ(delegate.retryCount(), 0);
}

TEST_F(WWWConnection, WebViewErrorPageEscapesItsText)
{
    EXPECT_EQ(
        KavraWebViewErrorPage("<script>alert('x')</script> & \"more\""),
        "<html><center><font size=+5 color='red'>An error occurred:<br>&lt;script&gt;alert(&#39;x&#39;)&lt;/"
        "script&gt; &amp; &quot;more&quot;</font></center></html>");
}
