/*
 * Reads and writes settings as text through PlayerPrefs; the yes/no pair is layered on the string
 * pair, so both see the same stored value.
 */
#include "Runtime/Foundation/Utilities/PreferenceYesNo.h"

#include "Runtime/Foundation/Platform/PlayerPrefs.h"

EngineString GetPreferenceString(const char* key)
{
    return PlayerPrefs::GetString(EngineString(key != nullptr ? key : ""), EngineString());
}

void SetPreferenceString(const char* key, const char* text)
{
    // Null arguments are replaced here, because the strings are built directly from these
    // pointers.
    PlayerPrefs::SetString(EngineString(key != nullptr ? key : ""),
                           EngineString(text != nullptr ? text : ""));
}

bool GetPreferenceYesNo(const char* key, bool defaultValue)
{
    const EngineString text = GetPreferenceString(key);
    if (text == "yes")
        return true;
    if (text == "no")
        return false;
    return defaultValue;
}

void SetPreferenceYesNo(const char* key, bool value)
{
    SetPreferenceString(key, value ? "yes" : "no");
}
