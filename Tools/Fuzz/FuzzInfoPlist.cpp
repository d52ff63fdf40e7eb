// The bundle's Info.plist: the input is the file. It is parsed on its own, then read through the main
// bundle as the player does (from a bundle folder), with the typed reads of every key the shell asks
// for. A malformed file is reported and answers with an empty dictionary.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Classes/UI/InfoPlistValues.h"
#include "Platform/Host/Bundle.h"
#include "Platform/Host/PropertyList.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
std::string g_Folder;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: Info.plist %s\n", what);
    std::abort();
}

void CheckValue(const PropertyListValue& value, int depth)
{
    if (depth > 66)
        Fail("value nested past the depth limit");
    if (value.kind == PropertyListValue::kNull)
        Fail("value of JSON's null kind");
    for (const PropertyListValue& element : value.array)
        CheckValue(element, depth + 1);
    for (const auto& [key, element] : value.dictionary)
        CheckValue(element, depth + 1);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    char pattern[] = "/tmp/kavra-fuzz-bundle-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (folder == nullptr)
        Fail("folder could not be made");
    g_Folder = folder;
    // The folder goes when the process ends normally; a crash leaves it in /tmp.
    std::atexit([] { DeleteFileOrDirectory(g_Folder.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    PropertyListValue root;
    std::string error;
    if (ParsePropertyList(text, root, error))
        CheckValue(root, 0);
    else if (error.empty())
        Fail("refused without a reason");

    const std::string file = g_Folder + "/Info.plist";
    if (!WriteBytesToFile(data, int(size), file.c_str()))
        Fail("file could not be written");
    Bundle& bundle = Bundle::Main();
    bundle.SetPath(g_Folder);
    if (bundle.GetInfoDictionary().kind != PropertyListValue::kDictionary)
        Fail("information is no dictionary");
    bundle.GetInfoString("UILaunchStoryboardName");
    KavraInfoBool("UIStatusBarHidden", true);
    KavraInfoString("UIStatusBarStyle");
    KavraInfoInteger("Kavra_LoadingActivityIndicatorStyle", -1);
    KavraInfoStringArray("UISupportedInterfaceOrientations");
    bundle.SetPath(std::string());
    return 0;
}
