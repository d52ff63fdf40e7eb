#pragma once

// A small HTTP server on 127.0.0.1 for tests of web requests: it takes one request per connection, keeps
// what it received and answers with what the test's responder returns. Tests only.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace webtest
{
inline std::string HttpResponse(const std::string& status, const std::string& headers,
                                const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers +
           "Connection: close\r\n\r\n" + body;
}

// A URL of a port nobody listens on (one is bound, then closed).
inline std::string ClosedPortURL()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
}

// What the server does with one request: send these bytes, then with stall
// keep the connection open without sending until the client leaves (10 s at most).
struct Reply
{
    std::string bytes;
    bool stall = false;
    // Sent after a pause, before the connection closes (or stalls).
    std::string later = {};
    int pauseMilliseconds = 0;
};
using Responder = std::function<Reply(const std::string& request)>;

// Serves one response per connection on 127.0.0.1, for a bounded time.
class LoopbackServer
{
public:
    LoopbackServer(std::string status, std::string body, int requests)
        : LoopbackServer([status, body](const std::string&) { return Reply{HttpResponse(status, "", body)}; },
                         requests)
    {
    }

    LoopbackServer(Responder responder, int requests) : m_Responder(std::move(responder))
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

    std::string URL(const std::string& path, const std::string& userInfo = "") const
    {
        return "http://" + userInfo + "127.0.0.1:" + std::to_string(m_Port) + path;
    }
    int Port() const { return m_Port; }
    // Valid after the server thread has ended (the destructor, or Join).
    const std::string& Request() const { return m_Requests.empty() ? m_None : m_Requests.back(); }
    const std::vector<std::string>& Requests() const { return m_Requests; }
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
            m_Requests.push_back(request);
            Reply reply = m_Responder(request);
            for (size_t at = 0; at < reply.bytes.size();)
            {
                ssize_t n = send(client, reply.bytes.data() + at, reply.bytes.size() - at, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                at += size_t(n);
            }
            if (reply.pauseMilliseconds > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.pauseMilliseconds));
            if (!reply.later.empty() &&
                send(client, reply.later.data(), reply.later.size(), MSG_NOSIGNAL) < 0)
                reply.stall = false;
            if (reply.stall)
            {
                pollfd c{client, POLLIN, 0};
                while (poll(&c, 1, 10000) > 0 && read(client, buffer, sizeof(buffer)) > 0)
                {
                }
            }
            close(client);
        }
    }

    Responder m_Responder;
    std::vector<std::string> m_Requests;
    std::string m_None;
    int m_Socket = -1;
    int m_Port = 0;
    std::thread m_Thread;
};
} // namespace webtest
