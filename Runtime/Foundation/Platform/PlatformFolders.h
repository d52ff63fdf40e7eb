#pragma once

#include "Runtime/Foundation/Containers/EngineString.h"

// The host layer's folders, in place of the phone's application bundle and user folders. One root can be
// configured (tests use a temporary folder); without one the user's XDG folders are used:
//
//   folder                  with a root         without a root
//   documents (persistent)  <root>/Documents    $XDG_DATA_HOME/kavra/Documents (~/.local/share/...)
//   library (preferences)   <root>/Library      $XDG_DATA_HOME/kavra/Library
//   caches (temporary)      <root>/Library/Caches  $XDG_CACHE_HOME/kavra (~/.cache/kavra)
//
// The application contents path (the folder that holds "Data") is the executable's folder unless set.
// Configure these at start-up, before other threads run.

// An empty root returns to the XDG defaults.
void SetPlatformFoldersRoot(const char* root);
// An empty path returns to the executable's folder.
void SetApplicationContentsPath(const char* path);

EngineString GetApplicationContentsPath();
// Empty when neither XDG_DATA_HOME nor HOME gives an absolute folder.
EngineString GetDocumentsDirectory();
// Empty when neither XDG_CACHE_HOME nor HOME gives an absolute folder.
EngineString GetCachesDirectory();
// May be empty, like the documents folder.
EngineString GetLibraryDirectory();

// AppendPathName(GetApplicationContentsPath(), "Data").
EngineString GetDataPath();
// The documents folder, created when missing; empty when there is none or it cannot be created.
EngineString GetPersistentDataPath();
// The caches folder, created when missing; empty when there is none or it cannot be created.
EngineString GetTemporaryCachePath();

// Marks a file so that backups skip it: the extended attribute "user.com.apple.MobileBackup" set to the
// single byte 1. The setxattr result: 0, or -1 with errno (file systems without user attributes refuse
// it). Callers may ignore it: the mark is a hint, never a reason to fail.
int SetNoBackupAttribute(const char* path);
