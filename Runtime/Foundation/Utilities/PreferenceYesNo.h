#pragma once

// Settings stored as text in the platform's preferences store.

#include "Runtime/Foundation/Containers/EngineString.h"

// The text stored under the key, or "".
EngineString GetPreferenceString(const char* key);
void SetPreferenceString(const char* key, const char* text);
// True for the stored text "yes", false for "no" (exact, lower case); anything else gives the default.
bool GetPreferenceYesNo(const char* key, bool defaultValue);
// Stores "yes" or "no".
void SetPreferenceYesNo(const char* key, bool value);
