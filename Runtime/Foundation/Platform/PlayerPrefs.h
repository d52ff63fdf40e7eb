#pragma once

#include "Runtime/Foundation/Containers/EngineString.h"

#include <cstdint>

// The engine's preferences under text keys, kept in one file. Values keep the kind they were written with:
// 64-bit integer, float, double, bool or string. The typed reads take: `GetInt` every integer kind (bools
// as 0 and 1; 64-bit values cut to their low 32 bits), `GetFloat` floats and doubles, `GetString` strings;
// any other kind, or no value, answers the default. A key is cut at its first NUL byte and every "@" in it
// reads as "_", so "a@b" and "a_b" name one preference; string values are cut at their first NUL.
//
// The store is read from its file on first use and written back by `Sync` (which the engine calls at every
// pause, resume and shutdown) through a new file of a unique name renamed over the old one, so the file on
// disk is always a whole store, even when two processes save at once. A file read whole that fails its
// checks (damaged, truncated, too large) is reported, moved aside to the first free name of
// "<file>.damaged", "<file>.damaged-1", ... (an earlier copy is never replaced) and the store starts
// empty; it is never applied in part. A file that exists but cannot be examined, opened or read is left
// as it is: the store starts with the session's own values, the error is reported once, and the read is
// tried again at each later use and before each `Sync`; once it succeeds the session's changes (sets,
// deletions, DeleteAll) are applied over the file's values and saved at the next `Sync`. Until then
// `Sync` refuses to save over that file.
namespace PlayerPrefs
{
// The store's file holds at most 64 MiB (the reader takes a larger file for damage): a setter whose
// value would pass that refuses it, returns false and leaves the store as it was. Otherwise true.
// `SetInt` stores a 64-bit integer (sign-extended).
bool SetInt(const EngineString& key, int value);
bool SetFloat(const EngineString& key, float value);
bool SetString(const EngineString& key, const EngineString& value);
// The store's other kinds, for values written outside the engine's three setters.
bool SetInt64(const EngineString& key, int64_t value);
bool SetDouble(const EngineString& key, double value);
bool SetBool(const EngineString& key, bool value);

int GetInt(const EngineString& key, int defaultValue = 0);
float GetFloat(const EngineString& key, float defaultValue = 0.0f);
EngineString GetString(const EngineString& key, const EngineString& defaultValue = EngineString());
// Reads with the platform defaults store's conversions: any number kind converts (doubles to integers
// toward zero, saturating; NaN gives 0), a string is parsed from its start after white space (integers
// stop at the first non-digit, "3.9" reads 3; bools are true for a leading "Y", "y", "T", "t" or a
// non-zero digit after signs and zeros, so "yes" and "1" are true and "no" and "0" false), and a missing
// key gives 0 or false.
double GetDouble(const EngineString& key);
int64_t GetInt64(const EngineString& key);
bool GetBool(const EngineString& key);

// Whether any value is stored under the key (an empty string included).
bool HasKey(const EngineString& key);
void DeleteKey(const EngineString& key);
// Removes every key of the store, the engine's own included.
void DeleteAll();

// Writes pending changes. A failure is reported ("Could not write preferences file %s", or "... %s: it
// could not be read and is not replaced" for a file that could not be read) and the changes stay pending
// for the next call.
void Sync();

// The file of the store: "<library folder>/Preferences/<default name>" unless set (an empty path returns
// to that default). Pending changes are written to the old file first; the new file is read on next use.
void SetStorePath(const char* path);
EngineString GetStorePath();
// The default file's name ("preferences.bin" until set; null or empty sets that again); the host names it
// after the application. False, changing nothing, for a name that is not a plain file name ("/" in it,
// "." or "..").
bool SetDefaultStoreName(const char* fileName);

// Checks a whole store file's bytes the way the store reads its file, without touching the store: the
// number of preferences when the store would accept them, otherwise -1 with `reason` (if given) set to
// what is wrong.
int ParseStoreBytes(const char* data, size_t size, const char** reason);
} // namespace PlayerPrefs
