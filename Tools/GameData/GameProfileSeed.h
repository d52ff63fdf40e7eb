#pragma once
// The journey's seeded preferences: the preferences store file holding the game's own profile document,
// written through the game's profile code, of a returning player (launched before, rated, notice seen) who
// owns two roster cars (both of the model the bundle's car is built from, told apart by their finishes
// and spare numbers; the first selected), has the second track of game mode 4 bought and no online name.
// Written beside the bundle's data folder; a run takes a fresh copy as its preferences folder
// (kavra-player --preferences DIR reads DIR/preferences.bin).

#include <string>

namespace gamebundle
{
// The folder beside "Data" and the store's file in it.
inline constexpr const char* kSeededPreferencesFolder = "SeededPreferences";
inline constexpr const char* kSeededPreferencesFile = "preferences.bin";
// What the seed holds.
inline constexpr int kSeededLaunchCount = 3;
inline constexpr int kSeededRacesCompleted = 2;
inline constexpr int kSeededSoftCurrency = 25000;
inline constexpr int kSeededHardCurrency = 20;

// The folder of the seed for a data folder: its sibling kSeededPreferencesFolder.
std::string SeededPreferencesFolder(const std::string& dataFolder);
// The id of the track the seed unlocks (the second track game mode 4 offers); the managed runtime must run.
std::string SeededTrackId();

// Writes the store file (replacing one that is there) with the profile as its only preference. The game's
// image must run; the account, the profile's records and the store's path are as they were afterwards.
// False with the reason in error when the file cannot be written.
bool WriteSeededPreferences(const std::string& file, std::string& error);
} // namespace gamebundle
