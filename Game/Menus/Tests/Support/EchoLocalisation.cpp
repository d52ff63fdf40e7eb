/*
 * Builds the JSON localisation table whose texts name their own key and arguments, and the strings
 * a test expects back once a label has filled those placeholders in.
 */
#include "Game/Menus/Tests/Support/EchoLocalisation.h"

#include "Game/GameTexts.h"

namespace menustest
{
namespace
{
std::string EchoRow(const char* key, const std::string& text)
{
    // The text goes in unescaped, so keys and texts must already be valid inside a JSON string.
    return std::string("{\"key\": \"") + key + "\", \"en\": \"" + text + "\"}";
}

// A key k with two arguments gives k <{0}> <{1}>; Echo has to keep the same spacing and brackets
// to match.
std::string EchoText(const char* key, int arguments)
{
    std::string text = key;
    for (int i = 0; i < arguments; ++i)
        text += " <{" + std::to_string(i) + "}>";
    return text;
}
} // namespace

std::string EchoTable(const std::vector<EchoKey>& keys,
                      const std::vector<std::pair<const char*, std::string>>& fixedTexts)
{
    std::string table = "[";
    bool first = true;
    auto add = [&](const std::string& row)
    {
        table += (first ? "" : ", ") + row;
        first = false;
    };
    for (const EchoKey& key : keys)
        add(EchoRow(key.key, EchoText(key.key, key.arguments)));
    for (const auto& [key, text] : fixedTexts)
        add(EchoRow(key, text));
    return table + "]";
}

std::string Echo(const char* key, const std::vector<std::string>& arguments)
{
    std::string text = key;
    for (const std::string& argument : arguments)
        text += " <" + argument + ">";
    return text;
}

std::vector<EchoKey> CaptionEchoKeys()
{
    std::vector<EchoKey> keys;
    for (const char* key : game::texts::kPopupCaptionKeys)
        keys.push_back({key, 0});
    return keys;
}
} // namespace menustest
