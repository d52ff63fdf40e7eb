// kavra-account-stub: the game's account server in memory, for end-to-end runs on this machine. It binds
// 127.0.0.1 only, prints its base address on the first line of standard output and serves one request per
// connection until /quit or the end of its lifetime. Its log names paths and outcomes, never a value.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "Tools/AccountStub/AccountProtocol.h"
#include "Tools/AccountStub/AccountService.h"

namespace
{
// Printed with fputs rather than as a format string, so a percent sign here would need no
// escaping. The two default mode keys are written out by hand and have to follow
// DefaultLowerWinsModes().
const char kUsage[] =
    "usage: kavra-account-stub [--port N] [--lifetime SECONDS] [--lower-wins MODEKEY]... "
    "[--higher-wins MODEKEY]... [--quiet]\n"
    "\n"
    "Serves the account server's protocol from memory on 127.0.0.1 (port 0: one the system picks) and\n"
    "prints its base address, e.g. http://127.0.0.1:41234/, on the first line. It ends on a request to\n"
    "/quit or after --lifetime seconds (default: no limit).\n"
    "\n"
    "Boards are kept per key; the text of a key before its first '|' is its mode key. Boards of the mode\n"
    "keys mode_circuit and mode_time_attack (race times) rank lower scores first, every other board higher\n"
    "scores first; --lower-wins and --higher-wins move a mode key to either side.\n"
    "\n"
    "Run the player against it:\n"
    "  KAVRA_ACCOUNT_URL=http://127.0.0.1:41234/ kavra-player ...\n"
    "or pass the engine option after the player's own: kavra-player ... -- -accountserver URL\n";

// Accepts a whole decimal number from 0 to maximum and leaves out untouched on refusal, so a
// caller's default survives a bad value.
bool ParseNumber(const char* text, long maximum, long& out)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // end == text catches input without digits, such as an empty argument, and *end catches
    // trailing text: "80x" stops at the x and is refused. errno, cleared above, reports values too
    // large for a long.
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > maximum)
        return false;
    out = value;
    return true;
}

// One request of one connection; true when it asked the stub to end.
bool ServeConnection(int client, accountstub::AccountService& service, bool quiet)
{
    accountstub::HttpRequest request;
    // The callback lets reading go on for ten seconds at most, so a silent client cannot hold up
    // this single-threaded server for good. The steady clock keeps that limit independent of
    // changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const accountstub::RequestParse parsed = accountstub::ReadRequest(
        client, request, 100, [&] { return std::chrono::steady_clock::now() < deadline; });
    bool quit = false;
    if (parsed == accountstub::RequestParse::kComplete)
    {
        accountstub::ServiceReply reply = service.Handle(request);
        accountstub::SendAll(client, accountstub::HttpResponse(reply.status, reply.body));
        if (!quiet)
            std::fprintf(stderr, "kavra-account-stub: %s -> %d\n", reply.logLine.c_str(), reply.status);
        // The reply has already been sent by now, so the client that asks for the end still gets
        // its answer.
        quit = reply.quit;
    }
    else if (parsed == accountstub::RequestParse::kBad)
        accountstub::SendAll(client, accountstub::HttpResponse(400, accountstub::ErrorReply(5)));
    else if (parsed == accountstub::RequestParse::kTooLarge)
        accountstub::SendAll(client, accountstub::HttpResponse(413, accountstub::ErrorReply(5)));
    shutdown(client, SHUT_WR);
    close(client);
    return quit;
}
} // namespace

int main(int argc, char** argv)
{
    long port = 0;
    long lifetime = 0;
    bool quiet = false;
    std::set<std::string> lowerWins = accountstub::AccountService::DefaultLowerWinsModes();
    // Options apply from left to right, so for a mode key given to both --lower-wins and
    // --higher-wins the later one decides. A missing or refused value falls through to the last
    // branch: --port 70000 exceeds 65535, prints the usage and exits with 2.
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--port" && hasValue && ParseNumber(argv[i + 1], 65535, port))
            ++i;
        else if (option == "--lifetime" && hasValue && ParseNumber(argv[i + 1], 86400 * 365, lifetime))
            ++i;
        else if (option == "--lower-wins" && hasValue)
            lowerWins.insert(argv[++i]);
        else if (option == "--higher-wins" && hasValue)
            lowerWins.erase(argv[++i]);
        else if (option == "--quiet")
            quiet = true;
        else if (option == "--help" || option == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else
        {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Writing to a client that has already hung up would otherwise raise SIGPIPE and end the whole
    // process.
    signal(SIGPIPE, SIG_IGN);
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener, 16) != 0)
    {
        std::fprintf(stderr, "kavra-account-stub: cannot listen on 127.0.0.1:%ld: %s\n", port, std::strerror(errno));
        return 1;
    }
    // With port 0 the system chooses the port during bind, so the address is read back before
    // printing; length goes in as the buffer size and comes out as the size used.
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::printf("http://127.0.0.1:%u/\n", unsigned(ntohs(address.sin_port)));
    // Standard output is block-buffered when it is a pipe, so without the flush a waiting parent
    // program would not see the address. The socket is already listening here, so a client may
    // connect as soon as it reads the line.
    std::fflush(stdout);

    // Lives outside the loop so that accounts, tokens and boards carry over from one connection to
    // the next.
    accountstub::AccountService service(lowerWins);
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        // A lifetime of 0 means no limit. The check runs only between connections, so a request
        // being served is finished first.
        if (lifetime > 0 && std::chrono::steady_clock::now() - start >= std::chrono::seconds(lifetime))
            break;
        pollfd p{listener, POLLIN, 0};
        // Waits at most 100 milliseconds, so an idle stub notices the end of its lifetime about a
        // tenth of a second late at worst. A timeout or an interrupted wait just goes round to
        // that check again.
        if (poll(&p, 1, 100) <= 0)
            continue;
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        if (ServeConnection(client, service, quiet))
            break;
    }
    close(listener);
    return 0;
}
