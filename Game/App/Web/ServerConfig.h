#pragma once

// The account server's settings and the small pieces every request builder uses. ServerConfig holds the
// base address (requests go to BaseUrl followed by their path) and reads and writes the stored online
// token in the preferences store. The base address is a setting: the class initialiser starts from the
// fixed default (a reserved name nothing answers) and takes, in rising order of precedence, the
// environment variable texts::kAccountServerVariable and the engine option "-accountserver URL"; a set
// address gets a closing "/" when it has none. FormField is the name and value pair request builders
// collect; Md5Hex is the digest text the login and registration forms send in place of a password (MD5,
// the account server's stored form: a peer's format, kept for it).

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct FormField
{
    VANTOR_DECLARE_CLASS(FormField);
    vantor::Ref<vantor::ManagedString> Name;
    vantor::Ref<vantor::ManagedString> Value;

    static FormField Make(vantor::ManagedString* name, vantor::ManagedString* value);
};

// The runner's form: field name to value, sent in the dictionary's enumeration order (the order of
// adding while nothing is removed).
using WebFormFields = vantor::Dictionary<vantor::Ref<vantor::ManagedString>, vantor::Ref<vantor::ManagedString>>;

struct ServerConfig : vantor::Object
{
    VANTOR_DECLARE_CLASS(ServerConfig);
    static vantor::Ref<vantor::ManagedString> BaseUrl;

    static void EnsureInitialized();
    // The address the setting gives (environment, then the engine option), or the default; always ends
    // in "/". What the class initialiser stores.
    static vantor::ManagedString* ReadSetting();
    // BaseUrl followed by the path.
    static vantor::ManagedString* UrlOf(const char* path);
    // The stored token; the empty text when none is stored.
    static vantor::ManagedString* GetStoredToken();
    static void SetStoredToken(vantor::ManagedString* token);
};

// The MD5 digest (RFC 1321) of the text's UTF-8 bytes as 32 lower-case hex digits. Null raises
// System.ArgumentNullException (the encoding's).
vantor::ManagedString* Md5Hex(vantor::ManagedString* text);

// The managed home of Md5Hex (a static class).
struct TextDigest : vantor::Object
{
    VANTOR_DECLARE_CLASS(TextDigest);
};

// A new form of the fields in order (a repeated name keeps its first place and takes the later value).
WebFormFields* NewForm(std::initializer_list<FormField> fields);
} // namespace game
