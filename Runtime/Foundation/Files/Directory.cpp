/*
 * Answers existence and in-use questions about paths and creates, lists, renames and deletes what
 * they name, through POSIX calls. Paths are made absolute before they reach the system, here or in
 * the function called. Deletion and the in-use test look with lstat and see a symbolic link
 * itself, while the existence tests use stat and see its target. Nothing is remembered between
 * calls, so an answer can be out of date by the time it is used.
 */
#include "Runtime/Foundation/Files/Directory.h"

#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool StatAbsolute(const EngineString& absolutePath, struct stat& status)
{
    return ::stat(absolutePath.c_str(), &status) == 0;
}

// Works depth first, since rmdir takes only an empty directory. The first failure ends the walk;
// what was deleted before it stays deleted.
int DeleteFileOrDirectoryRecursive(const EngineString& absolutePath)
{
    struct stat status;
    if (::lstat(absolutePath.c_str(), &status) != 0)
        return -1;
    if (!S_ISDIR(status.st_mode))
        return ::unlink(absolutePath.c_str());

    DIR* directory = ::opendir(absolutePath.c_str());
    if (directory == nullptr)
        return -1;
    int result = 0;
    while (struct dirent* entry = ::readdir(directory))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        result = DeleteFileOrDirectoryRecursive(AppendPathName(absolutePath, entry->d_name));
        if (result != 0)
            break;
    }
    ::closedir(directory);
    if (result != 0)
        return result;
    return ::rmdir(absolutePath.c_str());
}
} // namespace

bool IsFileCreated(const char* path)
{
    struct stat status;
    return StatAbsolute(PathToAbsolutePath(path), status) && S_ISREG(status.st_mode);
}

bool IsDirectoryCreated(const char* path)
{
    struct stat status;
    return StatAbsolute(PathToAbsolutePath(path), status) && S_ISDIR(status.st_mode);
}

bool CreateDirectoryAtPath(const char* path)
{
    EngineString absolutePath = PathToAbsolutePath(path);
    struct stat status;
    if (StatAbsolute(absolutePath, status))
    {
        if (S_ISREG(status.st_mode))
            return false;
        if (S_ISDIR(status.st_mode))
            return true;
    }
    // Something that is neither file nor directory, such as a pipe, also gets here: mkdir fails
    // with EEXIST and the last test gives false.
    if (::mkdir(absolutePath.c_str(), 0755) == 0)
        return true;
    // Another thread or process may have made it since the look above: that is success too.
    return errno == EEXIST && StatAbsolute(absolutePath, status) && S_ISDIR(status.st_mode);
}

bool CreateDirectoryRecursive(const char* path)
{
    EngineString parent = DeleteLastPathNameComponent(path);
    // The parent of "/name" is the root itself.
    if (parent.empty() && path[0] == '/')
        parent.assign(1, '/');
    if (IsDirectoryCreated(parent.c_str()))
    {
        if (IsDirectoryCreated(path))
            return true;
        if (IsFileCreated(path))
            return false;
        return CreateDirectoryAtPath(path);
    }
    // No higher level is left to create, which ends the recursion.
    if (std::strchr(path, '/') == nullptr || parent == "/" || parent.empty())
        return false;
    if (!CreateDirectoryRecursive(parent.c_str()))
        return false;
    // With the parent in place, this second call takes the branch above. For a/b/c with only a
    // present, the inner call makes a/b and this one makes c.
    return CreateDirectoryRecursive(path);
}

bool IsIgnoredFolderEntry(const char* name)
{
    size_t length = std::strlen(name);
    if (length == 0 || name[0] == '.')
        return true;
    if (StrICmp(name, "cvs") == 0)
        return true;
    if (name[length - 1] == '~')
        return true;
    // The length test keeps the pointer inside the name: for "a.TMP", length 5, the comparison
    // starts at index 1.
    if (length >= 4 && StrICmp(name + length - 4, ".tmp") == 0)
        return true;
    return false;
}

bool GetFolderContentsAtPath(const char* path, EngineStringSet& output)
{
    EngineString absolutePath = PathToAbsolutePath(path);
    DIR* directory = ::opendir(absolutePath.c_str());
    if (directory == nullptr)
        return false;
    while (struct dirent* entry = ::readdir(directory))
    {
        if (IsIgnoredFolderEntry(entry->d_name))
            continue;
        // Because the given path is kept, entries can go straight back into the functions here, as
        // IsFileOrDirectoryInUse does.
        output.insert(AppendPathName(path, entry->d_name));
    }
    ::closedir(directory);
    return true;
}

bool DeleteFileOrDirectory(const char* path)
{
    // An empty path would resolve to the base folder itself.
    if (path[0] == '\0')
        return false;
    return DeleteFileOrDirectoryRecursive(PathToAbsolutePath(path)) == 0;
}

bool MoveFileOrDirectory(const char* from, const char* to)
{
    if (from[0] == '\0' || to[0] == '\0')
        return false;
    EngineString absoluteFrom = PathToAbsolutePath(from);
    EngineString absoluteTo = PathToAbsolutePath(to);
    // rename replaces an existing file at the target and fails across file systems.
    return ::rename(absoluteFrom.c_str(), absoluteTo.c_str()) == 0;
}

bool IsFileOrDirectoryInUse(const char* path)
{
    EngineString absolutePath = PathToAbsolutePath(path);
    struct stat status;
    // Only a path that surely names nothing counts as free; other errors, such as a missing
    // permission, count as in use.
    if (::lstat(absolutePath.c_str(), &status) != 0)
        return !(errno == ENOENT || errno == ENOTDIR);

    // Removing a link never disturbs a user of its target.
    if (S_ISLNK(status.st_mode))
        return false;

    if (S_ISDIR(status.st_mode))
    {
        EngineStringSet entries;
        if (!GetFolderContentsAtPath(path, entries))
            return true;
        for (const EngineString& entry : entries)
        {
            if (IsFileOrDirectoryInUse(entry.c_str()))
                return true;
        }
        return false;
    }

    // Opening a pipe or a device for reading could block or have effects: such entries are not checked.
    if (!S_ISREG(status.st_mode))
        return true;

    File file;
    if (!file.Open(path, kReadPermission))
        return true;
    // The lock is taken only as a test and given back at once. flock ties it to the open file, so
    // a lock held through another open in this same process refuses it too.
    bool inUse = !file.TryLockExclusive();
    if (!inUse)
        file.Unlock();
    file.Close();
    return inUse;
}
