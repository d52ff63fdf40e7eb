// The text-file store's reader and the track lightmap configuration on the managed runtime with the game
// image. The first byte picks the mode:
//   0  the rest is a file in the store (a temporary documents folder): read through the store, the text
//      must equal the one-shot decoding of the same bytes (the reader's 4096-byte pieces cut no sequence
//      differently), and a text written back reads back unchanged;
//   1  the rest is a lightmap configuration (UTF-8): its count is read as the track set-up reads it.
// Bad input must end in a text or a managed exception, never in a crash or a read past the input.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Game/GameImage.h"
#include "Game/GameTexts.h"
#include "Game/Race/TextFileStore.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Vantor/CoreLibrary/IO.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Scripting/ScriptingAPI.h"

namespace
{
std::string s_Folder;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: text file store %s\n", what);
    std::abort();
}

bool SameText(const vantor::ManagedString* a, const vantor::ManagedString* b)
{
    return a != nullptr && b != nullptr && vantor::StringEquals(a, b);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    game::HandOverGameImage();
    kavraengine::RegisterManagedImages();
    char pattern[] = "/tmp/kavra-fuzz-textstore-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr)
        Fail("has no temporary folder");
    s_Folder = folder;
    const std::string metadata = s_Folder + "/metadata";
    CreateDirectoryAtPath(metadata.c_str());
    const bool started = vantor::WriteGlobalMetadataToFolder(metadata.c_str()) &&
                         ScriptingRuntimeInitialize(metadata.c_str(), metadata.c_str(), 0, nullptr);
    if (!started)
        Fail("did not start the managed runtime on the game image");
    SetPlatformFoldersRoot(s_Folder.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    if (mode % 2 == 0)
    {
        const std::string folder = s_Folder + "/Documents/" + game::texts::kTextStoreFolder + "/in";
        CreateDirectoryRecursive(folder.c_str());
        std::ofstream(folder + "/input.txt", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(rest), static_cast<std::streamsize>(length));
        try
        {
            vantor::Ref<vantor::ManagedString> read =
                game::TextFileStore::ReadText(vantor::StringNew("/in/"), vantor::StringNew("input.txt"));
            vantor::Ref<vantor::ManagedString> decoded = vantor::StreamReader::Decode(rest, length, true);
            if (!SameText(read.Get(), decoded.Get()))
                Fail("read a text other than the bytes' decoding");
            game::TextFileStore::WriteText(vantor::StringNew("/in/"), vantor::StringNew("copy.txt"),
                                           read.Get());
            vantor::Ref<vantor::ManagedString> again =
                game::TextFileStore::ReadText(vantor::StringNew("/in/"), vantor::StringNew("copy.txt"));
            // Writing turns unpaired surrogates into U+FFFD: compare after one more round.
            game::TextFileStore::WriteText(vantor::StringNew("/in/"), vantor::StringNew("copy.txt"),
                                           again.Get());
            if (!SameText(again.Get(), game::TextFileStore::ReadText(vantor::StringNew("/in/"),
                                                                     vantor::StringNew("copy.txt"))))
                Fail("read back a written text changed");
        }
        catch (const vantor::ManagedException& e)
        {
            std::fprintf(stderr, "fuzz: text file store raised %s on a readable file\n",
                         e.GetObject()->klass->name);
            std::abort();
        }
        return 0;
    }
    try
    {
        game::TrackSetup::LightmapCount(
            vantor::StringNewWithLength(reinterpret_cast<const char*>(rest), length));
    }
    catch (const vantor::ManagedException&)
    {
        // The JSON reader's own errors.
    }
    return 0;
}
