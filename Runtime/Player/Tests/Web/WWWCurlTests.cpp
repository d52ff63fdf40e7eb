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
#include <cstring>
#include <string>
#include <thread>

using namespace webtest;

namespace
{
// Serves one response per connection on 127.0.0.1, for a bounded time.
class LoopbackServer
{
public:
    LoopbackServer(std::string status, std::string body, int requests)
        : m_Status(std::move(status)), m_Body(std::move(body))
    {
        // A proxy from the environment must not take loopback requests.
        setenv("no_proxy", "127.0.0.1", 1);
        m_Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(m_Socket, 4) != 0)
            return;
        socklen_t length = sizeof(address);
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::thread([this, requests] { Serve(requests); });
    }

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
    const std::string& Request() const { return m_Request; }
    void Join()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    void Serve(int requests)
    {
        for (int i = 0; i < requests; ++i)
        {
            pollfd p{m_Socket, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0)
                return;
            int client = accept(m_Socket, nullptr, nullptr);
            if (client < 0)
                return;
            std::string request;
            char buffer[4096];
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
                    size_t at = request.find("Content-Length: ");
                    size_t body =
                        at == std::string::npos || at > end ? 0 : std::stoul(request.substr(at + 16));
                    need = end + 4 + body;
                }
            }
            m_Request = request;
            std::string response = "HTTP/1.1 " + m_Status +
                                   "\r\nContent-Length: " + std::to_string(m_Body.size()) +
                                   "\r\nConnection: close\r\n\r\n" + m_Body;
            for (size_t at = 0; at < response.size();)
            {
                ssize_t n = write(client, response.data() + at, response.size() - at);
                if (n <= 0)
                    break;
                at += size_t(n);
            }
            close(client);
        }
    }

    std::string m_Status, m_Body, m_Request;
    int m_Socket = -1;
    int m_Port = 0;
    std::thread m_Thread;
};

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
    EXPECT_NE(server.Request().find("X-Kavra-Version: 4.7.2f1\r\n"), std::string::npos);
    EXPECT_NE(server.Request().find("Accept: */*\r\n"), std::string::npos);
    EXPECT_EQ(www->GetSize(), int(container.size()));
    EXPECT_FLOAT_EQ(www->GetProgress(), 1.0f);
    EXPECT_NE(www->GetResponseHeaders().find("HTTP/1.1 200 OK"), std::string::npos);
    ASSERT_NE(www->GetWebStream(), nullptr);
    {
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
    const char body[] = "name=kavra&score=10";
    WWW* www = WWW::Create(server.URL("/submit").c_str(), body, int(sizeof(body) - 1), {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    server.Join();
    EXPECT_NE(server.Request().find("POST /submit HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(server.Request().find("\r\n\r\nname=kavra&score=10"), std::string::npos);
    ASSERT_NE(www->GetError(), nullptr);
    EXPECT_STREQ(www->GetError(), "404: Not Found");
    www->Release();
}

TEST(WWWCurl, RefusedConnectionFails)
{
    // A port nobody listens on: bind one, then close it.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
    WWW* www = WWW::Create(url.c_str(), nullptr, -1, {}, false, 0, 0);
    ASSERT_TRUE(PumpRequest(www, 20.0));
    ASSERT_NE(www->GetError(), nullptr);
    EXPECT_GT(strlen(www->GetError()), 0u);
    www->Release();
    EXPECT_EQ(UpdateWebRequests(), 0);
}
