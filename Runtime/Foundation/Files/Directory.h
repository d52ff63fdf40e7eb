#pragma once

#include "Runtime/Foundation/Containers/EngineString.h"

#include <functional>
#include <set>

// Existence tests, directory listing, creation, recursive deletion, renaming and the in-use test. Relative
// paths are resolved against the file base folder (File.h).

using EngineStringSet =
    std::set<EngineString, std::less<EngineString>, StlAllocator<EngineString, kMemString>>;

// True when a regular file (or a link to one) exists there.
bool IsFileCreated(const char* path);
// True when a directory (or a link to one) exists there.
bool IsDirectoryCreated(const char* path);

// False when a regular file is in the way; true when a directory is there already; otherwise creates one
// directory (not its parents) with permissions 0755 and returns whether that worked.
bool CreateDirectoryAtPath(const char* path);
// Creates the missing parents first. False when a file is in the way or a level cannot be created.
bool CreateDirectoryRecursive(const char* path);

// Entries a listing leaves out: empty names, names starting with "." ("." and ".." included), "cvs" in any
// case of A-Z, names ending with "~", and names of four or more characters ending with ".tmp" in any case.
bool IsIgnoredFolderEntry(const char* name);
// False when the directory cannot be opened; otherwise adds AppendPathName(path, entry) for every entry
// that is not ignored (the path as given, not made absolute) and returns true.
bool GetFolderContentsAtPath(const char* path, EngineStringSet& output);

// Removes a file, or a directory with everything below it. A symbolic link is removed itself, never
// followed. True on success; false for a missing path and for an empty one (which would name the base
// folder itself).
bool DeleteFileOrDirectory(const char* path);
// Renames; both paths are resolved like every other path. True on success; false when either is empty.
bool MoveFileOrDirectory(const char* from, const char* to);

// Whether something might still be using the file, or any file below the directory: true when a file
// cannot be opened for reading or an exclusive advisory lock (flock) on it is refused. Holders that want
// their files kept must hold such a lock. Whatever cannot be checked (an unreadable directory, a special
// file) counts as in use, so that no clean-up deletes it; nothing at the path, or a symbolic link, is not
// in use.
bool IsFileOrDirectoryInUse(const char* path);
