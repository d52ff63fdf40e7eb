// The saved profile: the input is the stored text (UTF-8) under the profile's key in the preferences store
// (in memory: the store's file is never written), loaded into a fresh run's state and saved again. A text
// the JSON reader refuses, or one without an object, must raise before any live value changes and leave
// the stored text and the loaded flag as they were. A text that loads must save, and its saved document
// must load in a fresh run and save again to the same text (the day of the save aside). Anything else (a
// crash, another outcome, a different second save) is a finding.

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <unistd.h>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/ControlLayout.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/UiKitRuntime.h"

namespace
{
[[noreturn]] void Finding(const char* what)
{
    std::fprintf(stderr, "fuzz: profile: %s\n", what);
    std::abort();
}

std::string Utf8(const vantor::ManagedString* text)
{
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.resize(out.size() - 1);
    return out;
}

std::string StoredText()
{
    return Utf8(game::PlayerProfile::GetStoredText());
}

void FreshRun()
{
    game::PlayerAccount::Reset();
    game::PlayerProfile::loaded = false;
    for (int32_t record = 0; record < game::PlayerProfile::kRecordCount; ++record)
        game::PlayerProfile::Slot(game::PlayerProfile::Record(record)) = nullptr;
    game::ControlLayout::Node = nullptr;
    game::GameGlobals::SavingEnabled = false;
    game::GameGlobals::ProfileExists = true;
}

// Load, then save with saving on (as the start screens do): the stored text afterwards.
std::string LoadAndSave()
{
    game::PlayerProfile::Load();
    if (!game::PlayerProfile::loaded)
        Finding("a load that returned left the profile unloaded");
    game::GameGlobals::SavingEnabled = true;
    game::PlayerProfile::Save();
    return StoredText();
}

std::string g_Folder;

void RemoveFolder()
{
    if (!g_Folder.empty())
        DeleteFileOrDirectory(g_Folder.c_str());
}

std::string WithoutSaveDay(const std::string& text)
{
    static const std::regex day(std::string("\"") + game::texts::kAccountLastSaveDay + "\":\"[0-9]*\"");
    return std::regex_replace(text, day, "");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    if (!fuzz::StartGameRuntime())
        Finding("the managed runtime did not start on the game image");
    char pattern[] = "/tmp/kavra-fuzz-profile-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr)
        Finding("no temporary folder for the preferences store");
    // A store file that is never written: the store lives in memory.
    g_Folder = folder;
    std::atexit(&RemoveFolder);
    ::PlayerPrefs::SetStorePath((g_Folder + "/never-written.bin").c_str());
    game::PlayerAccount::EnsureInitialized();
    game::GameGlobals::EnsureInitialized();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vantor::Ref<vantor::ManagedString> key = vantor::StringNew(game::texts::kProfileKey);
    vantor::Ref<vantor::ManagedString> text =
        vantor::StringNewWithLength(reinterpret_cast<const char*>(data), size);
    FreshRun();
    ::PlayerPrefs::DeleteAll();
    kavraengine::PlayerPrefs::SetString(key.Get(), text.Get());
    const std::string stored = StoredText();
    game::PlayerAccount::SetSoftCurrency(-7);
    std::string first;
    try
    {
        first = LoadAndSave();
    }
    catch (const vantor::ManagedException&)
    {
        // The reader's refusal (or a text without an object): nothing changed.
        if (game::PlayerProfile::loaded || game::GameGlobals::SavingEnabled ||
            game::PlayerAccount::GetSoftCurrency() != -7 || StoredText() != stored)
            Finding("a refused profile changed the live state or the stored text");
        return 0;
    }
    try
    {
        FreshRun();
        const std::string second = LoadAndSave();
        if (WithoutSaveDay(second) != WithoutSaveDay(first))
            Finding("a saved profile does not save again to the same text");
    }
    catch (const vantor::ManagedException& e)
    {
        char message[vantor::kExceptionMessageBufferSize];
        vantor::ExceptionGetMessageUtf8(e.GetObject(), message, sizeof message);
        std::fprintf(stderr, "fuzz: profile: a saved profile raised %s: %s\n", e.GetObject()->klass->name,
                     message);
        std::abort();
    }
    FreshRun();
    ::PlayerPrefs::DeleteAll();
    return 0;
}
