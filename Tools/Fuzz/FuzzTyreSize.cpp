// The tyre size text of the car specifications: the input is the text (UTF-8, NULs kept), parsed as the
// car assembly parses it. It either gives a size or raises one of the parser's exceptions (no '/' or no
// separator: index out of range; a part that is no number: format); anything else is a finding.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>

#include "Game/GameImage.h"
#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Scripting/ScriptingAPI.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    game::HandOverGameImage();
    kavraengine::RegisterManagedImages();
    char pattern[] = "/tmp/kavra-fuzz-tyre-XXXXXX";
    const char* folder = mkdtemp(pattern);
    const bool started = folder != nullptr && vantor::WriteGlobalMetadataToFolder(folder) &&
                         ScriptingRuntimeInitialize(folder, folder, 0, nullptr);
    if (folder != nullptr)
        DeleteFileOrDirectory(folder);
    if (!started)
    {
        std::fprintf(stderr, "fuzz: the managed runtime did not start on the game image\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vantor::ManagedString* text = vantor::StringNewWithLength(reinterpret_cast<const char*>(data), size);
    try
    {
        game::TyreSize* parsed = game::TyreSize::Parse(text);
        if (parsed == nullptr || parsed->spare != 0.0f)
        {
            std::fprintf(stderr, "fuzz: tyre size parse gave no record or filled the spare value\n");
            std::abort();
        }
    }
    catch (const vantor::ManagedException& e)
    {
        const std::string name = e.GetObject()->klass->name;
        if (name != "IndexOutOfRangeException" && name != "FormatException")
        {
            std::fprintf(stderr, "fuzz: tyre size parse raised %s\n", name.c_str());
            std::abort();
        }
    }
    return 0;
}
