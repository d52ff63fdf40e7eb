// The synchronisation scene's reading of a downloaded profile on the managed runtime with the game's
// image: the first byte picks the local play time, the rest is the server's profile text (UTF-8), parsed
// and compared with the local account. A text that cannot be read or compared must end in a managed
// exception (the scene takes it for a failed download), never in a crash; a comparison that answers
// "newer" must have set the conflict and built a summary, and one that answers "not newer" must leave
// both as they were.

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/App/Tests/AppRuntime.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    if (!apptest::StartAppRuntime())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const float kLocalPlayTimes[] = {0.0f, 100.0f, 7300.0f, 1.0e9f, -1.0f,
                                            std::numeric_limits<float>::quiet_NaN()};
    fuzz::InputReader input(data, size);
    game::PlayerAccount::SetPlayTime(kLocalPlayTimes[input.U8() % std::size(kLocalPlayTimes)]);
    game::ProfileSync::EnsureInitialized();
    game::ProfileSync::ConflictPending = false;
    game::ProfileSync::ServerSummary = vantor::StringNew("");
    vantor::Ref<vantor::ManagedString> text(
        vantor::StringNewWithLength(reinterpret_cast<const char*>(input.Rest()), input.RestSize()));
    try
    {
        vantor::Ref<game::JsonNode> document(game::JsonNode::Parse(text.Get()));
        const bool newer = game::ProfileSync::CompareProfiles(document.Get());
        if (newer != game::ProfileSync::ConflictPending)
            std::abort();
        if (newer && vantor::StringLength(game::ProfileSync::ServerSummary.Get()) == 0)
            std::abort();
        if (!newer && vantor::StringLength(game::ProfileSync::ServerSummary.Get()) != 0)
            std::abort();
    }
    catch (const vantor::ManagedException&)
    {
    }
    return 0;
}
