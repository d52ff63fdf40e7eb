#pragma once

// Whole text files under the game's folder of the user's documents (the ghost debug aid keeps its
// recordings there). Paths are joined by plain concatenation: the documents folder combined with the
// game's sub-folder, then the folder text, then the file name, so the folder text carries its own
// separators ("/ghosts/"). Callers pass texts of their own, never outside input. File errors reach the
// caller as the runtime's I/O exceptions.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct TextFileStore : vantor::Object
{
    VANTOR_DECLARE_CLASS(TextFileStore);

    // The whole text (encoding from a byte-order mark, else UTF-8).
    static vantor::ManagedString* ReadText(vantor::ManagedString* folder, vantor::ManagedString* fileName);
    // Creates the folder when missing and replaces the file with the text (UTF-8).
    static void WriteText(vantor::ManagedString* folder, vantor::ManagedString* fileName,
                          vantor::ManagedString* text);
    // The folder of the store's files: the documents folder combined with the sub-folder.
    static vantor::ManagedString* BaseFolder();
};
} // namespace game
