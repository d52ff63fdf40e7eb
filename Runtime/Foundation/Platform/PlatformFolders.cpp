/*
 * Works out the folders for application contents, documents, library and caches from two
 * process-wide settings, with the environment and the running executable as fallbacks. The paths
 * are built anew on each call, so a changed setting shows at the next one. An empty string means
 * that no folder is known, and it is passed up unextended through the user folder getters. Only
 * the persistent data and temporary cache getters create folders. The settings have no lock, so
 * they must be set before other threads call in.
 */
#include "Runtime/Foundation/Platform/PlatformFolders.h"

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"

#include <cstdlib>
#include <limits.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
EngineString s_FoldersRoot;
EngineString s_ContentsPath;

const char kApplicationFolderName[] = "kavra";

// An XDG variable is used only when it holds an absolute path; else HOME + the fallback.
EngineString XDGFolder(const char* variable, const char* homeFallback)
{
    const char* value = std::getenv(variable);
    // An empty value fails here too, since its first character is the terminator. With
    // HOME=/home/u, a relative XDG_DATA_HOME=data gives /home/u/.local/share.
    if (value != nullptr && value[0] == '/')
        return EngineString(value);
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return AppendPathName(home, homeFallback);
    return EngineString();
}

EngineString UserDataFolder()
{
    EngineString base = XDGFolder("XDG_DATA_HOME", ".local/share");
    return base.empty() ? base : AppendPathName(base, kApplicationFolderName);
}

EngineString ExecutableFolder()
{
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return EngineString();
    // readlink writes no terminator, so the text is bounded by the returned length.
    return DeleteLastPathNameComponent(std::string_view(buffer, static_cast<size_t>(length)));
}

EngineString ExistingOrCreated(const EngineString& folder)
{
    if (folder.empty())
        return folder;
    if (IsDirectoryCreated(folder.c_str()) || CreateDirectoryRecursive(folder.c_str()))
        return folder;
    return EngineString();
}
} // namespace

// PlayerPrefs without its own path asks for the library folder at both load and save, so a root
// changed in between sends the save to another folder.
void SetPlatformFoldersRoot(const char* root)
{
    s_FoldersRoot = root;
}

void SetApplicationContentsPath(const char* path)
{
    s_ContentsPath = path;
}

EngineString GetApplicationContentsPath()
{
    if (!s_ContentsPath.empty())
        return s_ContentsPath;
    return ExecutableFolder();
}

EngineString GetDocumentsDirectory()
{
    if (!s_FoldersRoot.empty())
        return AppendPathName(s_FoldersRoot, "Documents");
    EngineString data = UserDataFolder();
    return data.empty() ? data : AppendPathName(data, "Documents");
}

EngineString GetCachesDirectory()
{
    if (!s_FoldersRoot.empty())
        return AppendPathName(s_FoldersRoot, "Library/Caches");
    EngineString cache = XDGFolder("XDG_CACHE_HOME", ".cache");
    // XDG_CACHE_HOME=/var/c gives /var/c/kavra, with no further subfolder.
    return cache.empty() ? cache : AppendPathName(cache, kApplicationFolderName);
}

EngineString GetLibraryDirectory()
{
    if (!s_FoldersRoot.empty())
        return AppendPathName(s_FoldersRoot, "Library");
    EngineString data = UserDataFolder();
    return data.empty() ? data : AppendPathName(data, "Library");
}

EngineString GetDataPath()
{
    return AppendPathName(GetApplicationContentsPath(), "Data");
}

EngineString GetPersistentDataPath()
{
    return ExistingOrCreated(GetDocumentsDirectory());
}

EngineString GetTemporaryCachePath()
{
    return ExistingOrCreated(GetCachesDirectory());
}

int SetNoBackupAttribute(const char* path)
{
    // The attribute is one raw byte, not the text "1". Flags of 0 create or replace it, so marking
    // a file again is not an error.
    const unsigned char value = 1;
    EngineString absolutePath = PathToAbsolutePath(path);
    // Linux keeps attributes of unprivileged processes in the "user." namespace only; the plain name
    // would always be refused.
    return ::setxattr(absolutePath.c_str(), "user.com.apple.MobileBackup", &value, 1, 0);
}
