/*
 * Wraps a stdio stream with 32-bit offsets, resolves paths against a shared base folder and offers
 * helpers that read or write a whole file through File. A File remembers where its stream stands
 * and whether it last read or wrote, so back-to-back access needs no seek. Each transfer passes
 * through PrepareAccess first, which settles an unknown position and makes switching between
 * reading and writing legal. A position of -1 means unknown: positioned calls then seek again,
 * sequential ones ask the stream.
 */
#include "Runtime/Foundation/Files/File.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"

#include <climits>
#include <sys/file.h>
#include <sys/stat.h>

namespace
{
EngineString s_FileBaseFolder;

// Up to five attempts in all, with about 4 x 0.2 = 0.8 s spent asleep on the calling thread.
constexpr int kOpenRetryCount = 4;
constexpr double kOpenRetrySleepSeconds = 0.2;
} // namespace

void SetFileBaseFolder(const char* path)
{
    s_FileBaseFolder = path;
}

void ClearFileBaseFolder()
{
    EngineString().swap(s_FileBaseFolder);
}

const EngineString& GetFileBaseFolder()
{
    return s_FileBaseFolder;
}

EngineString PathToAbsolutePath(const char* path)
{
    if (path[0] == '/')
        return EngineString(path);
    return AppendPathName(s_FileBaseFolder, path);
}

FILE* OpenPlatformFile(const char* absolutePath, int mode)
{
    // Indexed by mode, so the order must follow the permission constants.
    static const char* const kModeTexts[] = {"rb", "wb", "r+b", "ab"};
    if (mode < kReadPermission || mode > kAppendPermission)
        return nullptr;
    return std::fopen(absolutePath, kModeTexts[mode]);
}

File::~File()
{
    if (m_Stream != nullptr)
        Close();
}

bool File::Open(const char* path, int mode, int flags)
{
    // Close also clears m_Path, so it must come before the new path is stored.
    Close();
    m_Path = path;

    EngineString absolutePath = PathToAbsolutePath(path);
    m_Stream = OpenPlatformFile(absolutePath.c_str(), mode);
    for (int retry = 0; m_Stream == nullptr && (flags & kRetryOnOpenFail) != 0 && retry < kOpenRetryCount;
         ++retry)
    {
        Thread::Sleep(kOpenRetrySleepSeconds);
        m_Stream = OpenPlatformFile(absolutePath.c_str(), mode);
    }

    if (m_Stream == nullptr)
    {
        if ((flags & kSilentReturnOnOpenFail) == 0)
            ErrorString(EngineString("Failed to open file at path: ") + path);
        return false;
    }

    m_LastAccess = kNoAccess;
    m_Position = 0;
    if (mode == kAppendPermission && std::fseek(m_Stream, 0, SEEK_END) == 0)
    {
        long end = std::ftell(m_Stream);
        m_Position = (end >= 0 && end <= INT_MAX) ? static_cast<int>(end) : -1;
    }
    return true;
}

bool File::Close()
{
    bool ok = true;
    if (m_Stream != nullptr)
    {
        if (std::fclose(m_Stream) != 0)
        {
            ErrorString(EngineString("Closing file ") + m_Path);
            ok = false;
        }
        // After fclose the stream may not be touched again, even when closing failed, so the
        // pointer is dropped in both cases.
        m_Stream = nullptr;
    }
    m_Path.clear();
    m_LastAccess = kNoAccess;
    return ok;
}

bool File::SeekTo(int position)
{
    if (position < 0 || std::fseek(m_Stream, position, SEEK_SET) != 0)
    {
        m_Position = -1;
        return false;
    }
    m_Position = position;
    // The seek itself satisfies the rule for switching between reading and writing, so either may
    // follow.
    m_LastAccess = kNoAccess;
    return true;
}

bool File::PrepareAccess(LastAccess access)
{
    // Clears an earlier end-of-file or error mark, so the ferror test after a read speaks of that
    // read alone.
    std::clearerr(m_Stream);
    // After a failed positioned operation the stream's offset is unknown to us: ask the stream.
    if (m_Position < 0)
    {
        long offset = std::ftell(m_Stream);
        if (offset < 0 || offset > INT_MAX)
            return false;
        m_Position = static_cast<int>(offset);
    }
    if (m_LastAccess != kNoAccess && m_LastAccess != access)
    {
        // Switching between reading and writing on one stream needs a positioning call in between.
        if (m_Position < 0 || std::fseek(m_Stream, m_Position, SEEK_SET) != 0)
            return false;
    }
    m_LastAccess = access;
    return true;
}

namespace
{
// The position after advancing, or -1 beyond the 32-bit limit.
inline int Advance(int position, size_t count)
{
    // Added in 64 bits, since an int sum could overflow: 2147483000 + 1000 gives 2147484000, above
    // INT_MAX, so the result is -1.
    long long next = static_cast<long long>(position) + static_cast<long long>(count);
    return next <= INT_MAX ? static_cast<int>(next) : -1;
}
} // namespace

// Returns the bytes read, fewer than count at the end of the file; 0 also stands for a failure or
// a count below 1.
int File::ReadSequential(void* buffer, int count)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (count <= 0 || !PrepareAccess(kReadAccess))
        return 0;
    size_t read = std::fread(buffer, 1, static_cast<size_t>(count), m_Stream);
    if (read != static_cast<size_t>(count) && std::ferror(m_Stream))
        return 0;
    m_Position = Advance(m_Position, read);
    return static_cast<int>(read);
}

int File::Read(int position, void* buffer, int count)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    // A read that continues where the last access ended skips the seek. The negative test matters
    // because m_Position may itself be -1 and would then match a position of -1; SeekTo refuses
    // it.
    if ((position < 0 || position != m_Position) && !SeekTo(position))
        return 0;
    if (count <= 0)
        return 0;
    if (!PrepareAccess(kReadAccess))
    {
        m_Position = -1;
        return 0;
    }
    size_t read = std::fread(buffer, 1, static_cast<size_t>(count), m_Stream);
    // A short read without a stream error is just the end of the file and goes on to return what
    // was read.
    if (read != static_cast<size_t>(count) && std::ferror(m_Stream))
    {
        m_Position = -1;
        return 0;
    }
    m_Position = Advance(m_Position, read);
    return static_cast<int>(read);
}

bool File::Write(const void* buffer, int count)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (count < 0 || !PrepareAccess(kWriteAccess))
        return false;
    // Nothing to write (an empty buffer may be null, which fwrite must not be handed).
    if (count == 0)
        return true;
    // Success means the stream took the bytes; they may still wait in its buffer until Flush or
    // Close.
    size_t written = std::fwrite(buffer, 1, static_cast<size_t>(count), m_Stream);
    if (written != static_cast<size_t>(count))
        return false;
    m_Position = Advance(m_Position, written);
    return true;
}

bool File::WriteAt(int position, const void* buffer, int count)
{
    if (m_Stream == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if ((position < 0 || position != m_Position) && !SeekTo(position))
        return false;
    if (count < 0 || !PrepareAccess(kWriteAccess))
    {
        m_Position = -1;
        return false;
    }
    if (count == 0)
        return true;
    size_t written = std::fwrite(buffer, 1, static_cast<size_t>(count), m_Stream);
    if (written != static_cast<size_t>(count))
    {
        // Part of the data may have been written, so the next positioned call has to seek afresh.
        m_Position = -1;
        return false;
    }
    m_Position = Advance(m_Position, written);
    return true;
}

bool File::TryLockExclusive()
{
    // LOCK_NB makes a refusal return at once instead of waiting for the holder.
    return m_Stream != nullptr && ::flock(::fileno(m_Stream), LOCK_EX | LOCK_NB) == 0;
}

void File::Unlock()
{
    if (m_Stream != nullptr)
        ::flock(::fileno(m_Stream), LOCK_UN);
}

bool File::Flush()
{
    return m_Stream != nullptr && std::fflush(m_Stream) == 0;
}

namespace
{
// Length of an open stream, or -1 when it cannot be told or exceeds the 32-bit limit.
int StreamLength(FILE* stream)
{
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long end = std::ftell(stream);
    if (std::fseek(stream, 0, SEEK_SET) != 0 || end < 0 || end > INT_MAX)
        return -1;
    return static_cast<int>(end);
}
} // namespace

int GetFileLength(const char* path)
{
    EngineString absolutePath = PathToAbsolutePath(path);
    FILE* stream = OpenPlatformFile(absolutePath.c_str(), kReadPermission);
    if (stream == nullptr)
        return 0;
    int length = StreamLength(stream);
    std::fclose(stream);
    // A missing, unreadable or oversized file gives 0 just like an empty one.
    return length < 0 ? 0 : length;
}

bool ReadFromFile(const char* path, void* buffer, int count)
{
    if (count < 0)
        return false;
    File file;
    if (!file.Open(path, kReadPermission))
        return false;
    // A longer file is fine, as only count bytes are asked for; a shorter one fails, though the
    // buffer may then hold part of the data.
    bool ok = file.Read(0, buffer, count) == count;
    file.Close();
    return ok;
}

bool ReadStringFromFile(EngineString& output, const char* path)
{
    output.clear();
    File file;
    if (!file.Open(path, kReadPermission))
        return false;
    // Files of 2 GiB and more are beyond the 32-bit offsets: refuse them rather than read them as empty.
    struct stat status;
    EngineString absolutePath = PathToAbsolutePath(path);
    if (::stat(absolutePath.c_str(), &status) != 0 || status.st_size > INT_MAX)
    {
        file.Close();
        return false;
    }
    int length = static_cast<int>(status.st_size);
    output.resize(static_cast<size_t>(length));
    // A file that turns out shorter than stat said fails here, and the partial text is dropped.
    bool ok = file.Read(0, output.data(), length) == length;
    file.Close();
    if (!ok)
        output.clear();
    return ok;
}

bool WriteBytesToFile(const void* buffer, int count, const char* path)
{
    File file;
    if (!file.Open(path, kWritePermission))
        return false;
    // A full disk often shows only when the buffered bytes are flushed.
    bool ok = file.Write(buffer, count) && file.Flush();
    // Close stands first so that it runs even after a failed write, and its own result counts
    // because fclose can fail too.
    return file.Close() && ok;
}
