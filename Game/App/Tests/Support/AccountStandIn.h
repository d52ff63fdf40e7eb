#pragma once

// The account server's in-process stand-in for the tests: a thread on 127.0.0.1 (a port of the system's
// choice, loopback only) that reads each request (one per connection), parses its form body (URL-encoded or
// multipart) with the stub's parser, records it, and answers from a per-path script: a status and body,
// a delay, a hold until the test releases it, a connection closed in the middle of the body, or a closed
// connection without an answer. It stops with its test (the destructor joins every connection).

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Tools/AccountStub/AccountProtocol.h"

namespace apptest
{
struct StandInReply
{
    int status = 200;
    std::string body;
    int delayMilliseconds = 0;
    bool holdUntilReleased = false; // answered once Release is called (or the stand-in stops)
    bool closeMidBody = false;      // half of the body is sent, then the connection closes
    bool closeWithoutAnswer = false;
    size_t bodyBytes = 0;           // > 0: a body of that many 'x' bytes in place of `body`
};

struct StandInRequest
{
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
    accountstub::FormFields fields;
    bool formParsed = false;
};

class AccountStandIn
{
public:
    AccountStandIn();
    ~AccountStandIn();
    AccountStandIn(const AccountStandIn&) = delete;
    AccountStandIn& operator=(const AccountStandIn&) = delete;

    // "http://127.0.0.1:PORT/".
    std::string BaseUrl() const;
    // The reply of every later request to the path ("/login"); a path without script answers 404.
    void Script(const std::string& path, const StandInReply& reply);
    // Answers the held requests.
    void Release();
    std::vector<StandInRequest> Requests() const;
    size_t RequestCount() const;

private:
    void Accept();
    void Serve(int client);

    int m_Socket = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_Acceptor;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Released;
    bool m_Release = false;
    std::map<std::string, StandInReply> m_Script;
    std::vector<StandInRequest> m_Requests;
    std::vector<std::thread> m_Connections;
};
} // namespace apptest
