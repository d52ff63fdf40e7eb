#pragma once

#include "Runtime/Foundation/Containers/EngineString.h"

// The engine's preferences: integers, floats and strings under text keys, kept in one file. Values keep
// their type: a getter of another type answers its default. A key is cut at its first NUL byte and every
// "@" in it reads as "_", so "a@b" and "a_b" name one preference; string values are cut at their first NUL.
//
// The store is read from its file on first use and written back by `Sync` (which the engine calls at every
// pause, resume and shutdown) through a new file of a unique name renamed over the old one, so the file on
// disk is always a whole store, even when two processes save at once. A file read whole that fails its
// checks (damaged, truncated, too large) is reported, moved aside to the first free name of
// "<file>.damaged", "<file>.damaged-1", ... (an earlier copy is never replaced) and the store starts
// empty; it is never applied in part. A file that exists but cannot be examined, opened or read is left
// as it is: the store starts empty, the error is reported, and `Sync` refuses to save over that file
// until the store path is set again.
namespace PlayerPrefs
{
// Always true.
bool SetInt(const EngineString& key, int value);
bool SetFloat(const EngineString& key, float value);
bool SetString(const EngineString& key, const EngineString& value);

int GetInt(const EngineString& key, int defaultValue = 0);
float GetFloat(const EngineString& key, float defaultValue = 0.0f);
EngineString GetString(const EngineString& key, const EngineString& defaultValue = EngineString());

// Whether any value is stored under the key (an empty string included).
bool HasKey(const EngineString& key);
void DeleteKey(const EngineString& key);
void DeleteAll();

// Writes pending changes. A failure is reported ("Could not write preferences file %s", or "... %s: it
// could not be read and is not replaced" for a file that could not be read) and the changes stay pending
// for the next call.
void Sync();

// The file of the store: "<library folder>/Preferences/preferences.bin" unless set (an empty path returns
// to that default). Pending changes are written to the old file first; the new file is read on next use.
void SetStorePath(const char* path);
EngineString GetStorePath();

// Checks a whole store file's bytes the way the store reads its file, without touching the store: the
// number of preferences when the store would accept them, otherwise -1 with `reason` (if given) set to
// what is wrong.
int ParseStoreBytes(const char* data, size_t size, const char** reason);
} // namespace PlayerPrefs
