#pragma once

// The echo localisation of the menus' tests: every key's text is the key followed by one " <{i}>" per
// argument, so that a label reads as the key and the arguments it was given ("msg_sell_car_text <Kavra GT>
// <12,500>"), in the game's table form (a JSON array of rows with the key and the language-0 text).

#include <string>
#include <utility>
#include <vector>

namespace menustest
{
struct EchoKey
{
    const char* key;
    int arguments = 0;
};

// The localisation table (the game's JSON form, language 0) of the keys as echoes, and of fixed texts.
std::string EchoTable(const std::vector<EchoKey>& keys,
                      const std::vector<std::pair<const char*, std::string>>& fixedTexts = {});
// The echo of a key given these arguments, as a label shows it.
std::string Echo(const char* key, const std::vector<std::string>& arguments = {});
// The ten popup caption keys (no arguments).
std::vector<EchoKey> CaptionEchoKeys();
} // namespace menustest
