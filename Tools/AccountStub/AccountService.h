#pragma once

// The stub account server's memory and answers: accounts (name, password digest as sent, e-mail),
// random session tokens (128 bits of the system's random source, as hex), profiles as uploaded and
// leaderboards by key, each kept best first with a direction per mode key (the key's text before the
// first separator): higher scores win unless the mode key is one of the lower-wins keys. Every answer
// is one JSON object with an integer "error" member (0 success; 1 unknown name, 2 wrong password,
// 3 name taken, 4 bad token, 5 bad request, 6 server error). Nothing here logs a field value.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Tools/AccountStub/AccountProtocol.h"

namespace accountstub
{
// Boards hold at most this many names; replies carry the first kReplyEntries.
inline constexpr size_t kMaxBoardNames = 10000;
inline constexpr size_t kReplyEntries = 100;

struct ServiceReply
{
    int status = 200;
    std::string body;
    bool quit = false;     // the /quit request: the program ends after answering
    std::string logLine;   // what the stub may log: the path and booleans, never a value
};

class AccountService
{
public:
    // The mode keys whose boards rank lower scores first (race times).
    explicit AccountService(std::set<std::string> lowerWinsModes);
    ServiceReply Handle(const HttpRequest& request);

    // The default lower-wins mode keys (the circuit and time-attack modes' keys).
    static std::set<std::string> DefaultLowerWinsModes();

private:
    struct Account
    {
        std::string passwordDigest;
        std::string email;
        std::string token;
        std::string profile;
        bool hasProfile = false;
    };
    struct Entry
    {
        std::string name;
        int32_t score = 0;
    };

    std::string Login(const FormFields& fields, bool& ok);
    std::string Register(const FormFields& fields, bool& ok);
    std::string ProfileGet(const FormFields& fields, bool& ok);
    std::string ProfilePut(const FormFields& fields, bool& ok);
    std::string BoardGet(const FormFields& fields, bool& ok);
    std::string BoardSubmit(const FormFields& fields, bool& ok);
    // The account when name and token match it, else null.
    Account* Authorised(const FormFields& fields);
    std::string BoardReply(const std::string& key, const std::string& name);
    bool LowerWins(const std::string& key) const;

    std::set<std::string> m_LowerWins;
    std::map<std::string, Account> m_Accounts;
    std::map<std::string, std::vector<Entry>> m_Boards;
};

// Error replies.
std::string ErrorReply(int code);
// 32 lower-case hex digits from the system's random source (getrandom).
std::string NewToken();
} // namespace accountstub
