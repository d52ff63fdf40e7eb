/*
 * Gives tests numbered temporary folders and short conversions between managed strings, UTF-8,
 * UTF-16 and JSON nodes. The first folder request creates one directory for the process, and later
 * requests add subfolders to it. The managed helpers rely on the runtime that EnsureAppRuntime
 * starts.
 */
#include "Game/App/Tests/JsonTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "Game/App/Tests/AppRuntime.h"

namespace apptest
{
namespace
{
std::string& ProcessFolder()
{
    static std::string s_Folder;
    return s_Folder;
}

void RemoveProcessFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(ProcessFolder(), ignored);
}
} // namespace

std::string TemporaryFolder(const char* name)
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       char pattern[] = "/tmp/kavra-app-tests-XXXXXX";
                       if (const char* made = mkdtemp(pattern))
                       {
                           ProcessFolder() = made;
                           // Registered after the folder string is constructed, so at exit this
                           // handler runs before the string's destructor and can still read the
                           // path.
                           std::atexit(&RemoveProcessFolder);
                       }
                   });
    // One counter serves all names: "a" then "b" give a1 and b2.
    static int s_Count = 0;
    const std::string folder = ProcessFolder() + "/" + name + std::to_string(++s_Count);
    std::filesystem::create_directories(folder);
    return folder;
}

void EnsureAppRuntime()
{
    ASSERT_TRUE(StartAppRuntime());
}

std::string Utf8(const vantor::ManagedString* text)
{
    // One extra byte holds the terminator that StringToUtf8 writes; the last resize drops it
    // again.
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.resize(out.size() - 1);
    return out;
}

vantor::ManagedString* Text(const char* utf8)
{
    return vantor::StringNew(utf8);
}

vantor::ManagedString* Text16(const std::u16string& units)
{
    return vantor::StringNewUtf16(units.data(), static_cast<int32_t>(units.size()));
}

std::u16string Units(const vantor::ManagedString* text)
{
    return text ? std::u16string(text->Chars(), static_cast<size_t>(text->length)) : std::u16string();
}

std::string Compact(game::JsonNode* node)
{
    return Utf8(vantor::Ref<game::JsonNode>(node)->ToCompactString());
}

game::JsonNode* Parse(const char* json)
{
    return game::JsonNode::Parse(Text(json));
}
} // namespace apptest
