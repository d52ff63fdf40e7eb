#pragma once

// KavraEngine.PlayerPrefs: integers, floats and strings kept by key in the platform's preference store
// across runs, and KavraEngine.PlayerPrefsException, raised when the store reports that a value could not
// be stored. Reads of a missing key, or of a key stored with another kind of value, give the default.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct PlayerPrefsException : vantor::Exception
{
    VANTOR_DECLARE_CLASS(PlayerPrefsException);

    // A new exception carrying the message unchanged.
    static PlayerPrefsException* New(vantor::ManagedString* message);
};

struct PlayerPrefs : vantor::Object
{
    VANTOR_DECLARE_CLASS(PlayerPrefs);

    // The setters raise PlayerPrefsException when the store refuses the value (it is then not stored).
    static void SetInt(vantor::ManagedString* key, int32_t value);
    static void SetFloat(vantor::ManagedString* key, float value);
    static void SetString(vantor::ManagedString* key, vantor::ManagedString* value);
    static int32_t GetInt(vantor::ManagedString* key, int32_t defaultValue);
    static float GetFloat(vantor::ManagedString* key, float defaultValue);
    // Never null: a null default reads as the empty string.
    static vantor::ManagedString* GetString(vantor::ManagedString* key, vantor::ManagedString* defaultValue);
    static vantor::ManagedString* GetString(vantor::ManagedString* key);
    static bool HasKey(vantor::ManagedString* key);
    static void DeleteKey(vantor::ManagedString* key);
    static void DeleteAll();
};
} // namespace kavraengine
