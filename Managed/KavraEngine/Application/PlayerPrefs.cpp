/*
 * Passes preference reads and writes to the engine's store and turns a refused write into a
 * managed exception. The three setters share one path: the engine call returns a result, and
 * RaiseUnlessStored raises PlayerPrefsException when it is false. Reads and deletions have no such
 * check and go straight through. The wrappers in the second half expose the same members to the
 * runtime, which finds them through the two class tables at the end.
 */
#include "Managed/KavraEngine/Application/PlayerPrefs.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;

namespace
{
// The one message of every refused write.
constexpr const char* kStoreRefusedMessage =
    "Could not store the preference: the preference store refused it.";

// A false store result leaves the value unstored and is raised to the caller.
void RaiseUnlessStored(uint32_t stored)
{
    // The engine call answers with an integer, which BoolResult turns into a bool before it is
    // tested. A true result returns quietly, so a setter that comes back normally has stored its
    // value.
    if (!icall::BoolResult(stored))
        vantor::Raise(PlayerPrefsException::New(vantor::StringNew(kStoreRefusedMessage)));
}
} // namespace

// Builds the exception for native callers, writing the same single field as the managed
// constructor further down. The Ref holds the new object while the message is set; the caller
// receives a plain pointer and here passes it directly to Raise.
PlayerPrefsException* PlayerPrefsException::New(ManagedString* message)
{
    vantor::Ref<PlayerPrefsException> e(vantor::New<PlayerPrefsException>());
    e->_message = message;
    return e.Get();
}

void PlayerPrefs::SetInt(ManagedString* key, int32_t value)
{
    // The key goes to the engine as it is; no check is made on this side, and the same holds for
    // the other members.
    RaiseUnlessStored(icall::Get_PlayerPrefs_TrySetInt()(key, value));
}

void PlayerPrefs::SetFloat(ManagedString* key, float value)
{
    RaiseUnlessStored(icall::Get_PlayerPrefs_TrySetFloat()(key, value));
}

void PlayerPrefs::SetString(ManagedString* key, ManagedString* value)
{
    RaiseUnlessStored(icall::Get_PlayerPrefs_TrySetSetString()(key, value));
}

// The default travels with the call, so the engine and not this method decides when it applies. A
// result equal to the default therefore does not show whether the key exists; HasKey does.
int32_t PlayerPrefs::GetInt(ManagedString* key, int32_t defaultValue)
{
    return icall::Get_PlayerPrefs_GetInt()(key, defaultValue);
}

float PlayerPrefs::GetFloat(ManagedString* key, float defaultValue)
{
    return icall::Get_PlayerPrefs_GetFloat()(key, defaultValue);
}

ManagedString* PlayerPrefs::GetString(ManagedString* key, ManagedString* defaultValue)
{
    return icall::Get_PlayerPrefs_GetString()(key, defaultValue);
}

// Forwards to the two-argument form with the runtime's empty string as the default, so both
// overloads share one engine call.
ManagedString* PlayerPrefs::GetString(ManagedString* key)
{
    return GetString(key, vantor::StringEmpty());
}

bool PlayerPrefs::HasKey(ManagedString* key)
{
    return icall::BoolResult(icall::Get_PlayerPrefs_HasKey()(key));
}

// The engine call gives no result that is looked at here, so unlike the setters this raises no
// PlayerPrefsException.
void PlayerPrefs::DeleteKey(ManagedString* key)
{
    icall::Get_PlayerPrefs_DeleteKey()(key);
}

void PlayerPrefs::DeleteAll()
{
    icall::Get_PlayerPrefs_DeleteAll()();
}

namespace
{
// Sets the message only; the inner exception and the result code are not touched, unlike in
// KavraException's constructors.
void PlayerPrefsException_ctor(PlayerPrefsException* self, ManagedString* message, const Method*)
{
    self->_message = message;
}

void PlayerPrefs_SetInt(void*, ManagedString* key, int32_t value, const Method*)
{
    PlayerPrefs::SetInt(key, value);
}
void PlayerPrefs_SetFloat(void*, ManagedString* key, float value, const Method*)
{
    PlayerPrefs::SetFloat(key, value);
}
void PlayerPrefs_SetString(void*, ManagedString* key, ManagedString* value, const Method*)
{
    PlayerPrefs::SetString(key, value);
}
int32_t PlayerPrefs_GetInt(void*, ManagedString* key, int32_t defaultValue, const Method*)
{
    return PlayerPrefs::GetInt(key, defaultValue);
}
float PlayerPrefs_GetFloat(void*, ManagedString* key, float defaultValue, const Method*)
{
    return PlayerPrefs::GetFloat(key, defaultValue);
}
ManagedString* PlayerPrefs_GetString(void*, ManagedString* key, ManagedString* defaultValue, const Method*)
{
    return PlayerPrefs::GetString(key, defaultValue);
}
// Registered under the same managed name as the wrapper above; the parameter lists tell the two
// apart.
ManagedString* PlayerPrefs_GetString_key(void*, ManagedString* key, const Method*)
{
    return PlayerPrefs::GetString(key);
}
bool PlayerPrefs_HasKey(void*, ManagedString* key, const Method*)
{
    return PlayerPrefs::HasKey(key);
}
void PlayerPrefs_DeleteKey(void*, ManagedString* key, const Method*)
{
    PlayerPrefs::DeleteKey(key);
}
void PlayerPrefs_DeleteAll(void*, const Method*)
{
    PlayerPrefs::DeleteAll();
}
} // namespace

VANTOR_CLASS_BEGIN(PlayerPrefsException, "KavraEngine", "PlayerPrefsException", vantor::Exception,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &PlayerPrefsException_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PlayerPrefs, "KavraEngine", "PlayerPrefs", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("SetInt", &PlayerPrefs_SetInt)
VANTOR_STATIC_METHOD("SetFloat", &PlayerPrefs_SetFloat)
VANTOR_STATIC_METHOD("SetString", &PlayerPrefs_SetString)
VANTOR_STATIC_METHOD("GetInt", &PlayerPrefs_GetInt)
VANTOR_STATIC_METHOD("GetFloat", &PlayerPrefs_GetFloat)
VANTOR_STATIC_METHOD("GetString", &PlayerPrefs_GetString)
VANTOR_STATIC_METHOD("GetString", &PlayerPrefs_GetString_key)
VANTOR_STATIC_METHOD("HasKey", &PlayerPrefs_HasKey)
VANTOR_STATIC_METHOD("DeleteKey", &PlayerPrefs_DeleteKey)
VANTOR_STATIC_METHOD("DeleteAll", &PlayerPrefs_DeleteAll)
VANTOR_CLASS_END()
} // namespace kavraengine
