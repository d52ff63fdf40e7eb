/*
 * Runs a small HTTP server inside the test process. The constructor binds the socket and starts
 * the acceptor thread, Accept gives each connection a thread, and Serve reads one request, records
 * it and plays the reply scripted for its path. The test and the serving threads share the script,
 * the request list and the release flag, which m_Mutex guards; m_Stopping is atomic and read
 * without it. A reply must be scripted before its request has been read, or the request gets the
 * 404.
 */
#include "Game/App/Tests/Support/AccountStandIn.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace apptest
{
AccountStandIn::AccountStandIn()
{
    // A proxy from the environment must not take loopback requests.
    setenv("no_proxy", "127.0.0.1", 1);
    m_Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0 from the initialisation, so bind takes a free one and getsockname has to
    // read it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(m_Socket, 16) != 0)
        return;
    socklen_t length = sizeof(address);
    getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    m_Acceptor = std::thread([this] { Accept(); });
}

AccountStandIn::~AccountStandIn()
{
    // Set before the joins: it ends the accept loop and cuts delays short, while Release wakes the
    // held replies. Without both, a join could wait on a sleeping thread.
    m_Stopping = true;
    Release();
    if (m_Acceptor.joinable())
        m_Acceptor.join();
    for (std::thread& connection : m_Connections)
        connection.join();
    close(m_Socket);
}

std::string AccountStandIn::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + "/";
}

void AccountStandIn::Script(const std::string& path, const StandInReply& reply)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Script[path] = reply;
}

void AccountStandIn::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Never reset, so a held reply that comes after the first Release goes out at once.
        m_Release = true;
    }
    m_Released.notify_all();
}

std::vector<StandInRequest> AccountStandIn::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

size_t AccountStandIn::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests.size();
}

void AccountStandIn::Accept()
{
    while (!m_Stopping)
    {
        pollfd p{m_Socket, POLLIN, 0};
        // The 20 ms limit lets the loop look at m_Stopping even when nobody connects.
        if (poll(&p, 1, 20) <= 0)
            continue;
        const int client = accept4(m_Socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // Only the acceptor adds connections; the destructor joins them after the acceptor ended.
        m_Connections.emplace_back([this, client] { Serve(client); });
    }
}

void AccountStandIn::Serve(int client)
{
    accountstub::HttpRequest request;
    const accountstub::RequestParse parsed =
        accountstub::ReadRequest(client, request, 20, [this] { return !m_Stopping; });
    if (parsed != accountstub::RequestParse::kComplete)
    {
        close(client);
        return;
    }
    StandInRequest seen;
    seen.method = request.method;
    seen.path = request.path;
    seen.contentType = request.contentType;
    seen.body = request.body;
    seen.formParsed = accountstub::ParseFormBody(request.contentType, request.body, seen.fields);
    StandInReply reply;
    bool scripted = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Recorded before any delay or hold, so a test can wait for a held request to show up and
        // then release it. The reply is copied out, so the lock is not kept while sending.
        m_Requests.push_back(seen);
        auto found = m_Script.find(request.path);
        if (found != m_Script.end())
        {
            reply = found->second;
            scripted = true;
        }
    }
    if (!scripted)
        reply = StandInReply{404, "{}"};
    if (reply.delayMilliseconds > 0)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.delayMilliseconds);
        while (!m_Stopping && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (reply.holdUntilReleased)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Released.wait(lock, [this] { return m_Release; });
    }
    if (!reply.closeWithoutAnswer)
    {
        std::string body = reply.bodyBytes > 0 ? std::string(reply.bodyBytes, 'x') : reply.body;
        std::string response = accountstub::HttpResponse(reply.status, body);
        // Cuts from the end and leaves the headers whole: a body of 10 bytes loses 5, a body of 1
        // byte loses none.
        if (reply.closeMidBody)
            response.resize(response.size() - body.size() / 2);
        accountstub::SendAll(client, response);
    }
    shutdown(client, SHUT_WR);
    close(client);
}
} // namespace apptest
