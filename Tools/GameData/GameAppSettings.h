#pragma once
// The game's application settings: it is held sideways. The bundle's information property list asks for
// the two landscape orientations, and the player settings in "mainData" start in landscape left and
// rotate between the landscape orientations only (the player takes its screen's orientation from the
// settings; the list is what the launch screen reads), so the default device's screen is 1334 x 750.
// For GameBundle.cpp.

#include <string>

class PlayerSettings;

namespace gamebundle
{
// The player settings' default orientation code of landscape left (0 portrait ... 3 landscape left).
inline constexpr int kGameScreenOrientation = 3;
inline constexpr const char* kGameProductName = "Kavra Racing";

// The information property list's text.
std::string GameInfoPlistText();
// Writes it as "Info.plist" into the bundle folder (the data folder's parent); false with the reason in
// error when it cannot be written.
bool WriteGameInfoPlist(const std::string& bundleFolder, std::string& error);
// The landscape orientation, the landscape-only rotation and the product name.
void ApplyGameAppSettings(PlayerSettings& settings);
// The bundle folder of a data folder: its parent.
std::string BundleFolderOf(const std::string& dataFolder);
} // namespace gamebundle
