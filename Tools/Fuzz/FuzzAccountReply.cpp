// The account server's replies as the game reads them: the game's JSON reader, then the reply handlers'
// reading of the error code, the board's rows and the downloaded profile (with its unescape). The first
// byte picks the mode:
//   0  the rest as a board reply: at most 25 rows, ranked 1 to n, each with the given car;
//   1  the rest as a profile download reply: the error code, then the unescaped profile text;
//   2  the rest as the profile text itself, unescaped (and, when that works, escaped back the server's way
//      and unescaped again, which must give the same text).
// Bad input must end in a managed exception (the reader's failure, the unescape's argument failure, a
// reply that is no container), never in a crash or a read past the input.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Game/App/Json/JsonNode.h"
#include "Game/App/Tests/AppRuntime.h"
#include "Game/App/Web/LeaderboardScreen.h"
#include "Game/App/Web/OnlineServiceClient.h"
#include "Game/Vehicle/Hud/LeaderboardTable.h"
#include "Platform/Vantor/CoreLibrary/Regex.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Tools/AccountStub/AccountProtocol.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    if (!apptest::StartAppRuntime())
        std::abort();
    return 0;
}

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: account reply %s\n", what);
    std::abort();
}

template <class Body> void Managed(Body body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException&)
    {
    }
}

std::string Utf8(const vantor::ManagedString* text)
{
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.pop_back();
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return -1;
    const uint8_t mode = data[0] % 3;
    vantor::Ref<vantor::ManagedString> text(
        vantor::StringNewWithLength(reinterpret_cast<const char*>(data + 1), size - 1));
    switch (mode)
    {
    case 0:
        Managed([&] {
            vantor::Ref<game::JsonNode> reply(game::Json::Parse(text.Get()));
            if (game::ReplyErrorCode(reply.Get()) != 0)
                return;
            int32_t position = 0;
            vantor::Ref<vantor::List<vantor::Ref<game::LeaderboardEntry>>> rows(
                game::LeaderboardScreen::RowsOf(reply.Get(), nullptr, position));
            if (rows->Count() > game::LeaderboardScreen::kMaxRows)
                Fail("made more than 25 rows");
            for (int32_t i = 0; i < rows->Count(); ++i)
                if (rows->At(i)->rank != i + 1 || rows->At(i)->playerName.Get() == nullptr)
                    Fail("made a row out of rank or without a name");
        });
        break;
    case 1:
        Managed([&] {
            vantor::Ref<game::JsonNode> reply(game::Json::Parse(text.Get()));
            if (game::ReplyErrorCode(reply.Get()) == 0)
                game::DownloadedProfileOf(reply.Get());
        });
        break;
    default:
        Managed([&] {
            vantor::Ref<vantor::ManagedString> plain(vantor::Regex::Unescape(text.Get()));
            // The server's escape of the UTF-8 text unescapes to the same text (invalid UTF-8 was
            // already replaced when the string was made).
            const std::string utf8 = Utf8(plain.Get());
            const std::string escaped = accountstub::RegexEscape(utf8);
            vantor::Ref<vantor::ManagedString> again(
                vantor::Regex::Unescape(vantor::StringNewWithLength(escaped.data(), escaped.size())));
            if (Utf8(again.Get()) != utf8)
                Fail("unescape of the server's escape changed the text");
        });
        break;
    }
    return 0;
}
