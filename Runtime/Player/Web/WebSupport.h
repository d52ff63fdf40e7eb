#pragma once

// The few foundation services the web streams, the cache and the requests use,
// gathered behind one header. Each forwards to the engine foundation's own
// primitive (log, console, threads, files, clock, CRC-32).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace websys
{
// printf-style formatting into a string, cut to 10239 characters.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Error through the engine log: mode 1, error number 0, empty file text.
void LogError(const std::string& message, int line);
// Plain console output (no log entry formatting).
void PrintConsole(const std::string& text);

// Tests capture what the two functions above produce. Null restores stdout.
using CaptureFn = void (*)(const std::string& text, void* userData);
void SetCapture(CaptureFn fn, void* userData);

// Recursive, like the engine's Mutex.
class Mutex
{
public:
    void Lock() { m_Mutex.lock(); }
    void Unlock() { m_Mutex.unlock(); }
private:
    std::recursive_mutex m_Mutex;
};

class MutexLock
{
public:
    explicit MutexLock(Mutex& m) : m_Mutex(m) { m_Mutex.Lock(); }
    ~MutexLock() { m_Mutex.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
private:
    Mutex& m_Mutex;
};

// A thread with a quit request that the entry function polls.
class Thread
{
public:
    using EntryFn = void* (*)(void* userData);
    ~Thread();
    void Run(EntryFn entry, void* userData);
    void WaitForExit(bool signalQuit);
    bool IsRunning() const { return m_Running.load(); }
    bool IsQuitSignaled() const { return m_Quit.load(); }
    // ThreadPriority: 0 lowest, 1 below normal, 2 normal, 4 highest.
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }
    static void Sleep(double seconds);
private:
    std::thread m_Thread;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Quit{false};
    int m_Priority = 2;
};

// Monotonic seconds since the first call; tests may install their own clock.
double GetTimeSinceStartup();
void SetTimeSinceStartupSource(double (*source)());

// CRC-32 of ISO 3309 / ITU-T V.42.
inline uint32_t CRC32Begin() { return 0xFFFFFFFFu; }
uint32_t CRC32Update(uint32_t crc, const void* data, size_t length);
inline uint32_t CRC32End(uint32_t crc) { return ~crc; }

// Files: modes 0 "rb", 1 "wb", 2 "r+b", 3 "ab".
class File
{
public:
    ~File() { Close(); }
    bool Open(const std::string& path, int mode);
    bool WriteAt(int64_t position, const void* data, size_t count);
    bool Close();
    bool IsOpen() const { return m_File != nullptr; }
private:
    void* m_File = nullptr;
    int64_t m_Position = 0;
};

std::string AppendPathName(const std::string& a, const std::string& b);
std::string GetLastPathNameComponent(const std::string& path);
bool IsFileCreated(const std::string& path);
bool IsDirectoryCreated(const std::string& path);
bool CreateDirectoryRecursive(const std::string& path);
bool DeleteFileOrDirectory(const std::string& path);
bool MoveFileOrDirectory(const std::string& from, const std::string& to);
// Adds path joined with each entry name; skips hidden and temporary names.
bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& out);
bool ReadStringFromFile(std::string& out, const std::string& path);
bool WriteBytesToFile(const void* data, size_t count, const std::string& path);
int64_t GetFileLength(const std::string& path);
// True when a file below path is held under an exclusive advisory lock.
bool IsFileOrDirectoryInUse(const std::string& path);
// Opens path (created when missing) and holds an exclusive advisory lock on
// it; returns the descriptor or -1. ReleaseLockFile closes it.
int AcquireLockFile(const std::string& path);
void ReleaseLockFile(int fd);

// The platform's backup-exclusion attribute; the result is ignored.
void SetNoBackupAttribute(const std::string& path);
// The user library folder (may be empty); tests may override it.
std::string GetLibraryDirectory();
void SetLibraryDirectoryOverride(const std::string* path);
}
