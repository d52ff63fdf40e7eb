/*
 * Builds and serves the two lookup tables between key codes and key names. CreateKeyNameTables
 * allocates both maps and lets InitializeKeyNames fill the code table from fixed ranges and then
 * invert it into the name table. Lookups fall back to 0 or an empty string while the maps are
 * absent, and DestroyKeyNameTables clears the fill flag along with them so that the cycle can
 * start again.
 */
#include "Runtime/Player/Input/KeyCodes.h"

#include <cstdio>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
using CodeToNameMap = std::map<int, std::string>;

// Null means that the tables do not exist, which every lookup tests; both maps are owned here from
// creation to destruction.
CodeToNameMap* s_CodeToName = nullptr;
StringIntMap* s_NameToCode = nullptr;
bool s_KeyNamesInitialized = false;

struct NamedKey
{
    int code;
    const char* name;
};

// The named codes other than the printable characters, the world keys and the joystick buttons.
constexpr NamedKey kNamedKeys[] = {
    {8, "backspace"},     {9, "tab"},           {12, "clear"},
    {13, "return"},       {19, "pause"},        {27, "escape"},
    {32, "space"},        {127, "delete"},      {256, "[0]"},
    {257, "[1]"},         {258, "[2]"},         {259, "[3]"},
    {260, "[4]"},         {261, "[5]"},         {262, "[6]"},
    {263, "[7]"},         {264, "[8]"},         {265, "[9]"},
    {266, "[.]"},         {267, "[/]"},         {268, "[*]"},
    {269, "[-]"},         {270, "[+]"},         {271, "enter"},
    {272, "equals"},      {273, "up"},          {274, "down"},
    {275, "right"},       {276, "left"},        {277, "insert"},
    {278, "home"},        {279, "end"},         {280, "page up"},
    {281, "page down"},   {282, "f1"},          {283, "f2"},
    {284, "f3"},          {285, "f4"},          {286, "f5"},
    {287, "f6"},          {288, "f7"},          {289, "f8"},
    {290, "f9"},          {291, "f10"},         {292, "f11"},
    {293, "f12"},         {294, "f13"},         {295, "f14"},
    {296, "f15"},         {300, "numlock"},     {301, "caps lock"},
    {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"},
    {305, "right ctrl"},  {306, "left ctrl"},   {307, "right alt"},
    {308, "left alt"},    {309, "right cmd"},   {310, "left cmd"},
    {311, "left super"},  {312, "right super"}, {313, "alt gr"},
    {314, "compose"},     {315, "help"},        {316, "print screen"},
    {317, "sys req"},     {318, "break"},       {319, "menu"},
    {320, "power"},       {321, "euro"},        {322, "undo"},
    {323, "mouse 0"},     {324, "mouse 1"},     {325, "mouse 2"},
    {326, "mouse 3"},     {327, "mouse 4"},     {328, "mouse 5"},
    {329, "mouse 6"},
};

void FillCodeToName(CodeToNameMap& table)
{
    // The ranges filled below do not overlap each other or the named keys, so no entry overwrites
    // another and the order of the loops does not matter.
    for (const NamedKey& key : kNamedKeys)
        table[key.code] = key.name;
    // Printable characters name themselves; 37 ('%') has no name.
    for (int code = 33; code <= 64; ++code)
        if (code != 37)
            table[code] = std::string(1, char(code));
    // Codes 65 to 90 stay without a name, so letters are known by their lower-case form only: "a"
    // is 97.
    for (int code = 91; code <= 122; ++code)
        table[code] = std::string(1, char(code));
    char buffer[64];
    // "world 0" is 160 and "world 95" is 255, right below the keypad's "[0]" at 256.
    for (int n = 0; n < 96; ++n)
    {
        std::snprintf(buffer, sizeof(buffer), "world %d", n);
        table[160 + n] = buffer;
    }
    for (int joystick = 0; joystick < 12; ++joystick)
    {
        for (int button = 0; button < kJoystickButtonsPerJoystick; ++button)
        {
            if (joystick == 0)
                std::snprintf(buffer, sizeof(buffer), "joystick button %d", button);
            else
                std::snprintf(buffer, sizeof(buffer), "joystick %d button %d", joystick, button);
            // "joystick 3 button 7" gets 330 + 20 * 3 + 7 = 397; the last one, joystick 11 button
            // 19, gets 569, the highest valid code.
            table[kJoystickButtonKeyCode + kJoystickButtonsPerJoystick * joystick + button] = buffer;
        }
    }
}
} // namespace

void InitializeKeyNames(StringIntMap& nameToCode)
{
    // A call before the code table exists returns without setting the flag, so it does not use up
    // the one fill.
    if (s_KeyNamesInitialized || s_CodeToName == nullptr)
        return;
    s_KeyNamesInitialized = true;
    FillCodeToName(*s_CodeToName);
    nameToCode.clear();
    // The inversion needs unique names, as the higher code would win a clash. Hence the brackets
    // on the keypad: "1" is 49 and "[1]" is 257.
    for (const auto& [code, name] : *s_CodeToName)
        nameToCode[name] = code;
}

void CreateKeyNameTables()
{
    if (s_CodeToName != nullptr)
        return;
    // The code table must be allocated before InitializeKeyNames runs, which fills it through the
    // static pointer.
    s_CodeToName = KAVRA_NEW(CodeToNameMap, kMemResource)();
    s_NameToCode = KAVRA_NEW(StringIntMap, kMemResource)();
    InitializeKeyNames(*s_NameToCode);
}

void DestroyKeyNameTables()
{
    KAVRA_DELETE(s_CodeToName, kMemResource);
    KAVRA_DELETE(s_NameToCode, kMemResource);
    // With null pointers later lookups take their fallback instead of touching freed maps.
    s_CodeToName = nullptr;
    s_NameToCode = nullptr;
    // The tables are gone, so a later start-up must fill new ones.
    s_KeyNamesInitialized = false;
}

int KeyCodeFromName(const std::string& name)
{
    if (s_NameToCode == nullptr)
        return 0;
    // find does not insert, so asking for unknown names leaves the table as it is. No entry has
    // code 0, so a result of 0 always means no key.
    auto it = s_NameToCode->find(name);
    return it != s_NameToCode->end() ? it->second : 0;
}

std::string KeyCodeToName(int code)
{
    if (s_CodeToName == nullptr)
        return std::string();
    auto it = s_CodeToName->find(code);
    return it != s_CodeToName->end() ? it->second : std::string();
}

int GetKeyNameCount()
{
    return s_NameToCode != nullptr ? int(s_NameToCode->size()) : 0;
}
