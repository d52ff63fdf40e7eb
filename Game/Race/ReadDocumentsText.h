#pragma once

// Reads a whole text file kept under the game's folder of the user's documents (a challenge file the
// player copies onto the device, for one). The path is the store's folder (see TextFileStore) followed by
// the folder text and the file name, both fixed texts of the caller. The file is outside input: at most
// kDocumentsTextLimit bytes are read (a larger file is refused with one error line), the bytes are decoded
// as the text reader decodes them (a byte-order mark, else UTF-8; bytes that do not decode become U+FFFD).
// A missing or unreadable file (a folder of that name, a refused one) gives null and one error line.

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
inline constexpr int32_t kDocumentsTextLimit = 1 << 20; // [bytes]

vantor::ManagedString* ReadDocumentsText(vantor::ManagedString* folder, vantor::ManagedString* fileName);
} // namespace game
