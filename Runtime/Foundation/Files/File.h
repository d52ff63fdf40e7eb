#pragma once

#include "Runtime/Foundation/Containers/EngineString.h"

#include <cstdio>

// The engine's file layer on buffered C streams. Every function accepts relative paths and resolves them
// against one file base folder (the player sets it to its data folder at start-up). Offsets and lengths
// are 32-bit signed, so files are limited to 2 GiB - 1 bytes. None of these functions lock: a `File`
// belongs to one thread at a time, and the base folder is set before other threads start.

void SetFileBaseFolder(const char* path);
void ClearFileBaseFolder();
const EngineString& GetFileBaseFolder();

// A non-empty path starting with "/" is returned unchanged; any other is joined to the base folder.
EngineString PathToAbsolutePath(const char* path);

enum FileMode
{
    kReadPermission = 0,      // "rb"
    kWritePermission = 1,     // "wb": create or truncate
    kReadWritePermission = 2, // "r+b"
    kAppendPermission = 3     // "ab"
};

enum FileOpenFlags
{
    kNormalFileOpen = 0,
    // No error report when opening fails.
    kSilentReturnOnOpenFail = 1,
    // When opening fails, try four more times with a 0.2-second sleep before each try.
    kRetryOnOpenFail = 2
};

// Opens the platform stream of the absolute path with the mode's text; null on failure or an unknown mode.
FILE* OpenPlatformFile(const char* absolutePath, int mode);

class File
{
public:
    File() = default;
    // The owner closes the file first; an open stream is closed here as a last resort.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes any open stream, keeps the path and opens it (retrying as the flags say). The position becomes
    // 0, or the file's end in append mode. Reports "Failed to open file at path: <path>" unless silent.
    bool Open(const char* path, int mode, int flags = kNormalFileOpen);
    // Closes the stream when one is open ("Closing file <path>" when that fails) and empties the path.
    // False when closing failed: buffered bytes that could not be written (a full disk, a file-size
    // limit) show only here, so a writer must check it before trusting the file.
    bool Close();

    // Reads up to count bytes at the current position; the number read. A failed read returns 0 and
    // leaves the position unchanged.
    int ReadSequential(void* buffer, int count);
    // Seeks when the position differs from the current one, then reads; the number read. Reading past the
    // end returns what exists and advances by that much. A failed seek or read returns 0 and sets the
    // position to -1, so the next positioned call seeks again.
    int Read(int position, void* buffer, int count);
    // Writes count bytes at the current position; true when all were written. A failed write leaves the
    // position unchanged.
    bool Write(const void* buffer, int count);
    // Seeks when the position differs from the current one, then writes; true when all were written. A
    // failure sets the position to -1.
    bool WriteAt(int position, const void* buffer, int count);

    // Hands buffered bytes to the system; false when that fails or no stream is open.
    bool Flush();

    // An exclusive advisory lock (flock) on the open file, refused at once when another open file holds
    // one. The lock goes with `Unlock` or `Close`. Web-stream caches hold one on their "__lock" file while
    // they write, which `IsFileOrDirectoryInUse` detects.
    bool TryLockExclusive();
    void Unlock();

    int GetPosition() const { return m_Position; }
    const EngineString& GetPath() const { return m_Path; }
    bool IsOpen() const { return m_Stream != nullptr; }

private:
    enum LastAccess
    {
        kNoAccess,
        kReadAccess,
        kWriteAccess
    };

    bool SeekTo(int position);
    bool PrepareAccess(LastAccess access);

    int m_Position = 0;
    EngineString m_Path;
    FILE* m_Stream = nullptr;
    // C streams need a seek between a read and a following write (and the reverse).
    LastAccess m_LastAccess = kNoAccess;
};

// Length in bytes; 0 when the file cannot be opened (silently) or is 2 GiB or longer.
int GetFileLength(const char* path);
// True when the file is at least count bytes long and its first count bytes were read.
bool ReadFromFile(const char* path, void* buffer, int count);
// True when the whole file was read; on a short read the string is emptied and false returned.
bool ReadStringFromFile(EngineString& output, const char* path);
// Creates or truncates the file and writes; true when all bytes were written.
bool WriteBytesToFile(const void* buffer, int count, const char* path);
