/*
 * Answers parsed requests from accounts and score boards held in members. Handle picks a handler
 * by path, parses the form and passes the fields on; a handler returns the JSON text and sets ok
 * only on success. Login and Register give out a token, which Authorised checks for the profile
 * calls and for submitting a result, while reading a board needs none. No lock is taken on
 * m_Accounts or m_Boards here, so calls that overlap have to be serialised by the caller.
 */
#include "Tools/AccountStub/AccountService.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "Game/GameTexts.h"

namespace accountstub
{
namespace t = game::texts;

namespace
{
// These numbers go out in the replies, so changing one changes what a client reads. Success is
// reported as 0.
constexpr int kUnknownName = 1;
constexpr int kWrongPassword = 2;
constexpr int kNameTaken = 3;
constexpr int kBadToken = 4;
constexpr int kBadRequest = 5;

std::string Member(const char* name)
{
    return JsonQuote(name) + ":";
}

// Equal texts, compared in time that does not depend on where they differ.
bool SameSecret(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // The loop has no early exit: each pair of bytes is compared, and a differing bit stays set in
    // diff whatever follows.
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// A whole decimal 32-bit integer (an optional '-'), as the game submits results.
bool ParseScore(const std::string& text, int32_t& out)
{
    // Eleven characters are a sign and ten digits. At that length the 64-bit sum cannot overflow,
    // so the range can be tested at the end.
    if (text.empty() || text.size() > 11)
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    int64_t value = 0;
    for (; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    // Negating in 64 bits before the range test lets "-2147483648" through, while "2147483648" is
    // refused.
    if (text[0] == '-')
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int32_t(value);
    return true;
}

// The result may refer to the fallback itself. A temporary passed as fallback lives only to the
// end of the calling statement, so copy the result there, as Register does, and do not bind it to
// a reference.
const std::string& FieldOr(const FormFields& fields, const char* name, const std::string& fallback)
{
    const std::string* value = FindField(fields, name);
    return value != nullptr ? *value : fallback;
}
} // namespace

std::string ErrorReply(int code)
{
    return "{" + Member(t::kErrorMember) + std::to_string(code) + "}";
}

std::string NewToken()
{
    unsigned char bytes[16];
    size_t filled = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on until all 16 are filled.
    while (filled < sizeof(bytes))
    {
        ssize_t n = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "kavra-account-stub: no random source\n");
            // Without random bytes the process stops, since a token built from an unfilled buffer
            // could be predictable.
            std::abort();
        }
        filled += size_t(n);
    }
    // Two digits for each of 16 bytes and one terminator. Each snprintf writes its own terminator,
    // which the next one overwrites; the last lands on index 32.
    char hex[33];
    for (size_t i = 0; i < sizeof(bytes); ++i)
        std::snprintf(hex + i * 2, 3, "%02x", bytes[i]);
    return std::string(hex, 32);
}

AccountService::AccountService(std::set<std::string> lowerWinsModes) : m_LowerWins(std::move(lowerWinsModes)) {}

std::set<std::string> AccountService::DefaultLowerWinsModes()
{
    return {t::kModeTitleKeys[0], t::kModeTitleKeys[1]};
}

ServiceReply AccountService::Handle(const HttpRequest& request)
{
    ServiceReply reply;
    // The route names are compared without the leading slash; the path "/" becomes empty.
    const std::string path = request.path.size() > 1 ? request.path.substr(1) : std::string();
    // The log line carries the method, the path and later the outcome. Form values stay out of it,
    // as they include passwords and tokens.
    reply.logLine = request.method + " " + request.path;
    // This path and the next are answered before the method check and the form parsing, so a plain
    // GET works for them. Here only the flag is set; acting on it is left to the caller.
    if (path == t::kQuitPath)
    {
        reply.quit = true;
        reply.body = ErrorReply(0);
        return reply;
    }
    if (path == t::kHardwareStatsPath)
    {
        reply.body = "";
        return reply;
    }
    using Handler = std::string (AccountService::*)(const FormFields&, bool&);
    const std::pair<const char*, Handler> routes[] = {
        {t::kLoginPath, &AccountService::Login},           {t::kRegisterPath, &AccountService::Register},
        {t::kProfileGetPath, &AccountService::ProfileGet}, {t::kProfilePutPath, &AccountService::ProfilePut},
        {t::kBoardGetPath, &AccountService::BoardGet},     {t::kBoardSubmitPath, &AccountService::BoardSubmit},
    };
    for (const auto& [routePath, handler] : routes)
        if (path == routePath)
        {
            if (request.method != "POST")
            {
                reply.status = 405;
                reply.body = ErrorReply(kBadRequest);
                return reply;
            }
            FormFields fields;
            // A malformed form keeps the reply's default status; the failure is told by the code
            // in the JSON body.
            if (!ParseFormBody(request.contentType, request.body, fields))
            {
                reply.body = ErrorReply(kBadRequest);
                reply.logLine += " form=false";
                return reply;
            }
            // Starts as false, so a handler's early return counts as a failure without further
            // work.
            bool ok = false;
            reply.body = (this->*handler)(fields, ok);
            reply.logLine += ok ? " ok=true" : " ok=false";
            return reply;
        }
    reply.status = 404;
    reply.body = ErrorReply(kBadRequest);
    return reply;
}

std::string AccountService::Login(const FormFields& fields, bool& ok)
{
    const std::string* name = FindField(fields, t::kNameField);
    const std::string* password = FindField(fields, t::kPasswordField);
    if (name == nullptr || password == nullptr)
        return ErrorReply(kBadRequest);
    auto found = m_Accounts.find(*name);
    if (found == m_Accounts.end())
        return ErrorReply(kUnknownName);
    if (!SameSecret(found->second.passwordDigest, *password))
        return ErrorReply(kWrongPassword);
    // The new token replaces the previous one, so logging in again ends the authorisation of an
    // earlier login to the same account.
    found->second.token = NewToken();
    ok = true;
    return "{" + Member(t::kErrorMember) + "0," + Member(t::kTokenKey) + JsonQuote(found->second.token) + "}";
}

std::string AccountService::Register(const FormFields& fields, bool& ok)
{
    const std::string* name = FindField(fields, t::kNameField);
    const std::string* password = FindField(fields, t::kPasswordField);
    // The name's limit counts bytes, so a name in non-ASCII letters reaches it with fewer than 64
    // characters.
    if (name == nullptr || password == nullptr || name->empty() || password->empty() || name->size() > 64)
        return ErrorReply(kBadRequest);
    if (m_Accounts.count(*name) != 0)
        return ErrorReply(kNameTaken);
    // The index operator creates the account, so each refusal has to come before this line;
    // otherwise a rejected registration would leave an entry behind that blocks the name.
    Account& account = m_Accounts[*name];
    account.passwordDigest = *password;
    account.email = FieldOr(fields, t::kEmailField, std::string());
    account.token = NewToken();
    ok = true;
    return "{" + Member(t::kErrorMember) + "0," + Member(t::kTokenKey) + JsonQuote(account.token) + "}";
}

// Finds the account that the name and token fields belong to. A missing field, an unknown name and
// a wrong token give the same null, which the callers report as kBadToken. The pointer leads to
// the stored account, so writes through it persist.
AccountService::Account* AccountService::Authorised(const FormFields& fields)
{
    const std::string* name = FindField(fields, t::kNameField);
    const std::string* token = FindField(fields, t::kTokenKey);
    if (name == nullptr || token == nullptr)
        return nullptr;
    auto found = m_Accounts.find(*name);
    // An account without a token is refused before the comparison, because an empty token field
    // would otherwise equal it.
    if (found == m_Accounts.end() || found->second.token.empty() || !SameSecret(found->second.token, *token))
        return nullptr;
    return &found->second;
}

std::string AccountService::ProfileGet(const FormFields& fields, bool& ok)
{
    Account* account = Authorised(fields);
    if (account == nullptr)
        return ErrorReply(kBadToken);
    // A profile of a.b leaves the first escape as a\.b and appears in the JSON text as "a\\.b".
    ok = true;
    // Escaped twice: the regular-expression escape, then JSON (the client undoes both).
    return "{" + Member(t::kErrorMember) + "0," + Member(t::kGarageMember) +
           JsonQuote(RegexEscape(account->profile)) + "}";
}

std::string AccountService::ProfilePut(const FormFields& fields, bool& ok)
{
    // The field is checked before the token, so a request lacking both is answered with
    // kBadRequest.
    const std::string* profile = FindField(fields, t::kGarageMember);
    if (profile == nullptr)
        return ErrorReply(kBadRequest);
    Account* account = Authorised(fields);
    if (account == nullptr)
        return ErrorReply(kBadToken);
    account->profile = *profile;
    account->hasProfile = true;
    ok = true;
    return ErrorReply(0);
}

bool AccountService::LowerWins(const std::string& key) const
{
    // The part of the key before the separator names the mode; a key without one is taken whole.
    // Modes outside m_LowerWins rank the higher result first.
    const size_t separator = key.find(t::kBoardKeySeparator);
    return m_LowerWins.count(separator == std::string::npos ? key : key.substr(0, separator)) != 0;
}

std::string AccountService::BoardReply(const std::string& key, const std::string& name)
{
    std::string entries;
    int32_t position = 0;
    // Looked up with find, since indexing would create an empty board for each unknown key that is
    // asked for.
    auto board = m_Boards.find(key);
    if (board != m_Boards.end())
    {
        for (size_t i = 0; i < board->second.size(); ++i)
        {
            const Entry& entry = board->second[i];
            // Positions count from 1; 0 means that no name was given or that it is not on the
            // board.
            if (!name.empty() && entry.name == name)
                position = int32_t(i + 1);
            // The scan goes on past the entries that are sent, so a player below the cut still
            // learns the own position.
            if (i >= kReplyEntries)
                continue;
            if (!entries.empty())
                entries += ",";
            entries += "{" + Member(t::kNameField) + JsonQuote(entry.name) + "," + Member(t::kResultField) +
                       std::to_string(entry.score) + "}";
        }
    }
    return "{" + Member(t::kErrorMember) + "0," + Member(t::kEntriesMember) + "[" + entries + "]," +
           Member(t::kOwnPositionMember) + std::to_string(position) + "}";
}

std::string AccountService::BoardGet(const FormFields& fields, bool& ok)
{
    const std::string* key = FindField(fields, t::kBoardKeyField);
    if (key == nullptr || key->empty())
        return ErrorReply(kBadRequest);
    ok = true;
    // The empty name leaves the own position at 0, as no player is identified here.
    return BoardReply(*key, std::string());
}

std::string AccountService::BoardSubmit(const FormFields& fields, bool& ok)
{
    const std::string* key = FindField(fields, t::kBoardKeyField);
    const std::string* result = FindField(fields, t::kResultField);
    int32_t score = 0;
    if (key == nullptr || key->empty() || result == nullptr || !ParseScore(*result, score))
        return ErrorReply(kBadRequest);
    if (Authorised(fields) == nullptr)
        return ErrorReply(kBadToken);
    // Dereferenced without a test because Authorised has just succeeded, which it does only when
    // the name field exists.
    const std::string& name = *FindField(fields, t::kNameField);
    const bool lowerWins = LowerWins(*key);
    // Strict in both directions, so equal results are not better than each other. The sort below
    // requires this of its comparison.
    auto better = [lowerWins](int32_t a, int32_t b) { return lowerWins ? a < b : a > b; };
    std::vector<Entry>& board = m_Boards[*key];
    auto mine = std::find_if(board.begin(), board.end(), [&](const Entry& e) { return e.name == name; });
    if (mine == board.end())
    {
        // A full board turns away new names only; players already on it can still improve.
        if (board.size() >= kMaxBoardNames)
            return ErrorReply(6);
        board.push_back(Entry{name, score});
    }
    else if (better(score, mine->score))
        mine->score = score;
    // Stable, so on equal results the earlier holder stays ahead. With higher winning and A 10, B
    // 8 on the board, a new C with 10 is appended last and ends between them: A, C, B.
    std::stable_sort(board.begin(), board.end(),
                     [&](const Entry& a, const Entry& b) { return better(a.score, b.score); });
    ok = true;
    return BoardReply(*key, name);
}
} // namespace accountstub
