/*
 * Gives the web tests repeatable data and an isolated place to run. The two guard types change
 * process-wide settings in their constructors and set them again in their destructors, so a test
 * keeps them alive while it needs the settings.
 */
#include "Runtime/Player/Tests/Web/WebTestUtilities.h"

#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Player/Web/CachingManager.h"
#include "Runtime/Player/Web/WWWBackend.h"

#include <cstdlib>
#include <stdexcept>

namespace webtest
{
Bytes MakeBytes(size_t count, uint32_t seed)
{
    Bytes out(count);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < count; ++i)
    {
        // The same count and seed give the same bytes, letters 'a' to 'g'; unsigned wraparound is
        // intended.
        x = x * 1103515245u + 12345u;
        // Compressible but not trivial.
        out[i] = uint8_t((x >> 16) % 7 + 'a');
    }
    return out;
}

TempLibrary::TempLibrary()
{
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/kavra-web-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        throw std::runtime_error("mkdtemp");
    m_Path = made;
    DestroyCachingManager();
    SetPlatformFoldersRoot(m_Path.c_str());
}

TempLibrary::~TempLibrary()
{
    // The manager goes before the folder it worked in is deleted.
    DestroyCachingManager();
    SetPlatformFoldersRoot("");
    DeleteFileOrDirectory(m_Path.c_str());
}

ScopedResponseLimit::ScopedResponseLimit(int64_t bytes)
{
    SetWWWResponseLimit(bytes);
}

ScopedResponseLimit::~ScopedResponseLimit()
{
    SetWWWResponseLimit(kDefaultWWWResponseLimit);
}

std::string ReadAll(const char* path)
{
    EngineString text;
    if (!IsFileCreated(path) || !ReadStringFromFile(text, path))
        return std::string();
    return std::string(text.data(), text.size());
}

bool HoldLock(File& file, const EngineString& path)
{
    if (!IsFileCreated(path.c_str()))
        WriteBytesToFile("", 0, path.c_str());
    return file.Open(path.c_str(), kReadPermission, kSilentReturnOnOpenFail) && file.TryLockExclusive();
}
} // namespace webtest
