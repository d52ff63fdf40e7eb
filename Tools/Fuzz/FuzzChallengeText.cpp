// A challenge file the player copies into the documents store, read and parsed as the challenge launch
// screen reads and parses it: the bytes are the file (a temporary documents folder), read through the
// documents reader (at most its limit, a byte-order mark or UTF-8, undecodable bytes U+FFFD), then the
// first record's track looked up. A file over the limit must give null; any other file must give the
// one-shot decoding of its bytes; a track found must be one of the six whose id the text holds. A managed
// exception, a crash or a read past the input is a finding.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Game/GameTexts.h"
#include "Game/Menus/Screens/ChallengeLaunchScreen.h"
#include "Game/Race/ReadDocumentsText.h"
#include "Platform/Vantor/CoreLibrary/IO.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/UiKitRuntime.h"

namespace
{
std::string s_Root;
std::string s_ChallengeFile;

void RemoveRoot()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_Root, ignored);
}

[[noreturn]] void ChallengeFinding(const char* what)
{
    std::fprintf(stderr, "fuzz: challenge text: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    if (!fuzz::StartGameRuntime())
        ChallengeFinding("the managed runtime did not start on the game image");
    char pattern[] = "/tmp/kavra-fuzz-challenge-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (root == nullptr)
        ChallengeFinding("has no temporary folder");
    s_Root = root;
    std::atexit(&RemoveRoot);
    SetPlatformFoldersRoot(root);
    const std::string folder =
        std::string(root) + "/Documents/" + game::texts::kTextStoreFolder + game::texts::kChallengeFolder;
    CreateDirectoryRecursive(folder.c_str());
    s_ChallengeFile = folder + game::texts::kChallengeFileName;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(s_ChallengeFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try
    {
        vantor::Ref<vantor::ManagedString> text(game::ReadDocumentsText(
            vantor::StringNew(game::texts::kChallengeFolder), vantor::StringNew(game::texts::kChallengeFileName)));
        if (size > static_cast<size_t>(game::kDocumentsTextLimit))
        {
            if (text.Get() != nullptr)
                ChallengeFinding("read a file over the limit");
            return 0;
        }
        if (text.Get() == nullptr)
            ChallengeFinding("refused a readable file within the limit");
        vantor::Ref<vantor::ManagedString> decoded(vantor::StreamReader::Decode(data, size, true));
        if (!vantor::StringEquals(text.Get(), decoded.Get()))
            ChallengeFinding("read a text other than the bytes' decoding");
        // The screen starts nothing on an empty text.
        if (text->length == 0)
            return 0;
        vantor::Ref<game::TrackDefinition> track(game::ChallengeLaunchScreen::ChallengeTrack(text.Get()));
        if (track.Get() != nullptr && !vantor::StringContains(text.Get(), track->GetId()))
            ChallengeFinding("found a track whose id the text does not hold");
    }
    catch (const vantor::ManagedException& e)
    {
        char message[vantor::kExceptionMessageBufferSize];
        vantor::ExceptionGetMessageUtf8(e.GetObject(), message, sizeof message);
        std::fprintf(stderr, "fuzz: challenge text: raised %s: %s\n", e.GetObject()->klass->name, message);
        std::abort();
    }
    return 0;
}
