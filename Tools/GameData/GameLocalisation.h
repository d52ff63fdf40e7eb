#pragma once
// The game bundle's text assets: the localisation table (every key the game looks up from its fixed
// texts, English in all eight language columns), the splash's version text, the title's notice and the
// text panel's lists, as the game's JSON texts. For GameBundle.cpp.

#include <string>
#include <utility>
#include <vector>

#include "Tools/GameData/GameTrack.h"

namespace gamebundle
{
// One row of the table: the key and its English text.
using LocalisationRow = std::pair<std::string, std::string>;

// Every localisation key the menus, popups, HUD and race screens look up among the game's fixed texts (and
// the gear rows' keys they build), each once.
const std::vector<std::string>& GameLocalisationKeys();
// The table's rows in written order: one per key of GameLocalisationKeys.
const std::vector<LocalisationRow>& GameLocalisationRows();

// The table as the localisation asset's text: an array of rows, each an object of the key member and the
// eight language members, every language holding the row's text.
std::string LocalisationTableText(const std::vector<LocalisationRow>& rows);

// False, naming the first key that has no row, when a used key is missing from the rows.
bool CheckLocalisationKeys(const std::vector<std::string>& usedKeys, const std::vector<LocalisationRow>& rows,
                           std::string& error);

// The version, notice and text-panel assets' texts.
std::string VersionAssetText();
std::string NoticeAssetText();
std::string TextPanelAssetText();

// The text value in JSON (quoted, with the escapes the game's reader takes).
std::string JsonQuoted(const std::string& text);

// Makes the four text assets into the resources file's objects and paths. False, with the missing key
// named in error, when the table lacks a key the game uses.
bool AddGameTextAssets(GameTrackObjects& resources, std::string& error);
} // namespace gamebundle
