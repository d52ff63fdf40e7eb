/*
 * Produces a preferences file by driving the game's own account and profile statics against a
 * redirected store. WriteSeededPreferences finds the track, points PlayerPrefs at the new file,
 * fills the account, saves, then clears the statics and returns to the previous store. The order
 * matters because these statics and the store path are shared by the whole process.
 */
#include "Tools/GameData/GameProfileSeed.h"

#include <cstdio>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Screens/TrackSelectScreen.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Platform/Vantor/VantorObjects.h"

namespace gamebundle
{
namespace
{
// The journey's mode (free drive) and the position of its track among the mode's tracks.
constexpr int32_t kSeededGameMode = 4;
// Counted from zero, so the mode must offer at least two tracks.
constexpr int32_t kSeededTrackPosition = 1;

std::string Utf8(vantor::ManagedString* text)
{
    // A null string becomes an empty one, which SeededTrackId's caller treats as no track.
    char buffer[256];
    return text != nullptr ? vantor::StringToUtf8(text, buffer, sizeof(buffer)) : std::string();
}
} // namespace

std::string SeededPreferencesFolder(const std::string& dataFolder)
{
    std::string folder = dataFolder;
    // Trailing slashes would otherwise make the last path component empty: "Out/Data/" becomes
    // "Out/Data", whose parent is "Out". A lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const size_t slash = folder.rfind('/');
    // A bare name such as "Data" has no slash, so its sibling is taken in the current folder,
    // "./SeededPreferences".
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    return parent + "/" + kSeededPreferencesFolder;
}

std::string SeededTrackId()
{
    vantor::Ref<game::TrackDefinition::List> tracks(game::TrackSelectScreen::TracksForMode(kSeededGameMode));
    if (!tracks || tracks->Count() <= kSeededTrackPosition)
        return std::string();
    vantor::Ref<game::TrackDefinition> track(tracks->At(kSeededTrackPosition));
    return Utf8(track->GetId());
}

bool WriteSeededPreferences(const std::string& file, std::string& error)
{
    // A file name without a slash gives an empty folder, and then no directory is made.
    const std::string folder = file.substr(0, file.rfind('/') == std::string::npos ? 0 : file.rfind('/'));
    if (!folder.empty() && !CreateDirectoryRecursive(folder.c_str()))
    {
        error = "cannot make " + folder;
        return false;
    }
    // Looked up before any shared state changes, so this early return has nothing to restore.
    const std::string trackId = SeededTrackId();
    if (trackId.empty())
    {
        error = "game mode 4 offers no second track to unlock in the seeded profile";
        return false;
    }
    const EngineString previousStore = PlayerPrefs::GetStorePath();
    std::remove(file.c_str());
    PlayerPrefs::SetStorePath(file.c_str());
    // Comes after the path is switched, so that the clearing applies to the seed's store and not
    // to the previous one.
    PlayerPrefs::DeleteAll();

    using game::PlayerAccount;
    game::GameGlobals::EnsureInitialized();
    // Read after EnsureInitialized, so the value put back at the end is the initialised one.
    const bool saving = game::GameGlobals::SavingEnabled;
    game::GameGlobals::SavingEnabled = true;
    PlayerAccount::Reset();
    vantor::Ref<game::GarageCar> first(game::GarageCar::CreateDefaultCar());
    // The temporary references last until the whole call is done, which keeps the car info and the
    // finish alive while the garage car is made.
    vantor::Ref<game::GarageCar> second(game::ContentDatabase::CreateGarageCarWithFinish(
        vantor::Ref<game::CarInfo>(game::CarInfo::CreateCar14()).Get(),
        vantor::Ref<game::BodyFinishOption>(game::BodyFinishOption::CreateFinish4()).Get()));
    PlayerAccount::AddOwnedItem(first.Get());
    PlayerAccount::AddOwnedItem(second.Get());
    // Slot 0 goes with the car added first, so this line, the order of the two additions and
    // SetSelectedCar have to agree.
    PlayerAccount::SelectedSlot = 0;
    PlayerAccount::SetSelectedCar(first.Get());
    PlayerAccount::SetPlayerName(vantor::StringEmpty());
    PlayerAccount::SetOnlineToken(vantor::StringEmpty());
    PlayerAccount::SetSoftCurrency(kSeededSoftCurrency);
    PlayerAccount::SetHardCurrency(kSeededHardCurrency);
    PlayerAccount::SetLaunchCount(kSeededLaunchCount);
    PlayerAccount::SetRacesCompleted(kSeededRacesCompleted);
    PlayerAccount::SetHasRated(true);
    PlayerAccount::SetNoticeShown(true);
    // The track as the track select's purchase marks it; the mark saves the profile.
    game::PlayerProfile::MarkTrack(vantor::StringNew(trackId.c_str()));
    game::PlayerProfile::Save();
    PlayerPrefs::Sync();
    // Asked while the store path still names the seed, as the answer is about the current store.
    const bool stored = PlayerPrefs::HasKey(game::texts::kProfileKey);

    // The process's own state as it was: the account afresh, no records, saving as before, the old store.
    PlayerAccount::Reset();
    for (int32_t record = 0; record < game::PlayerProfile::kRecordCount; ++record)
        game::PlayerProfile::Slot(game::PlayerProfile::Record(record)) = nullptr;
    game::PlayerProfile::loaded = false;
    game::GameGlobals::SavingEnabled = saving;
    // The path goes back last, so none of the clearing above works on the previous store.
    PlayerPrefs::SetStorePath(previousStore.c_str());

    // HasKey vouches for the preference and opening the file for its presence on disk; success
    // needs both.
    std::FILE* written = std::fopen(file.c_str(), "rb");
    if (!stored || written == nullptr)
    {
        error = "cannot write " + file;
        return false;
    }
    std::fclose(written);
    return true;
}
} // namespace gamebundle
