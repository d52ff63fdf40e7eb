/*
 * Implements logging, threads, clock, checksum, file and lock helpers on top of POSIX, the C
 * library, std::thread and liblzma. Log and console text meet in Emit, which sends it to stdout or
 * to an installed capture. The file helpers report failure through their return values and raise
 * no exceptions of their own. The directory walks build on the same path joining, but deletion
 * reads every entry while listing and the in-use test skip ignored names. Capture, clock and
 * library folder are process-wide settings.
 */
#include "Runtime/Player/Web/WebSupport.h"

#include <lzma.h>

#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace websys
{
namespace
{
CaptureFn g_Capture = nullptr;
void* g_CaptureData = nullptr;
std::mutex g_CaptureMutex;

void Emit(const std::string& text)
{
    // The callback runs with this mutex held, and std::mutex is not recursive, so a capture must
    // not log, print or call SetCapture itself.
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    if (g_Capture)
        g_Capture(text, g_CaptureData);
    else
        fputs(text.c_str(), stdout);
}

double (*g_TimeSource)() = nullptr;
std::mutex g_LibraryMutex;
bool g_HasLibraryOverride = false;
std::string g_LibraryOverride;
}

std::string Format(const char* format, ...)
{
    char buffer[10240];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

void LogError(const std::string& message, int line)
{
    Emit(message + " \n(Filename:  Line: " + std::to_string(line) + ")\n\n");
}

void PrintConsole(const std::string& text)
{
    Emit(text);
}

void SetCapture(CaptureFn fn, void* userData)
{
    // Both values change under the lock that Emit holds, so a callback is never paired with
    // another one's user data. Once this returns, the previous callback is no longer running.
    std::lock_guard<std::mutex> lock(g_CaptureMutex);
    g_Capture = fn;
    g_CaptureData = userData;
}

Thread::~Thread()
{
    // Destroying a joinable std::thread ends the process, so the thread is joined here. No quit
    // request is raised: an entry function that waits for one must have been told earlier, or this
    // blocks.
    if (m_Thread.joinable())
        m_Thread.join();
}

// An earlier run must have been joined through WaitForExit first, even if its entry function has
// returned, because assigning to a joinable std::thread terminates the process.
void Thread::Run(EntryFn entry, void* userData)
{
    m_Quit = false;
    // Set before the thread exists, so IsRunning is true as soon as Run returns unless the entry
    // function has already finished.
    m_Running = true;
    m_Thread = std::thread([this, entry, userData] {
        entry(userData);
        m_Running = false;
    });
}

void Thread::WaitForExit(bool signalQuit)
{
    if (signalQuit)
        m_Quit = true;
    // After a join the thread is no longer joinable, so a repeated call, or one without any Run,
    // returns at once.
    if (m_Thread.joinable())
        m_Thread.join();
    m_Running = false;
}

void Thread::SetPriority(int priority)
{
    // Scheduling classes need privileges on Linux; the value is kept for
    // whoever asks.
    m_Priority = priority;
}

void Thread::Sleep(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double GetTimeSinceStartup()
{
    if (g_TimeSource)
        return g_TimeSource();
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SetTimeSinceStartupSource(double (*source)())
{
    g_TimeSource = source;
}

uint32_t CRC32Update(uint32_t crc, const void* data, size_t length)
{
    // liblzma's CRC-32 takes and returns the finished value.
    return ~lzma_crc32(static_cast<const uint8_t*>(data), length, ~crc);
}

bool File::Open(const std::string& path, int mode)
{
    Close();
    static const char* const kModes[] = {"rb", "wb", "r+b", "ab"};
    if (mode < 0 || mode > 3)
        return false;
    FILE* f = fopen(path.c_str(), kModes[mode]);
    if (!f)
        return false;
    m_File = f;
    m_Position = mode == 3 ? ftell(f) : 0;
    return true;
}

bool File::WriteAt(int64_t position, const void* data, size_t count)
{
    FILE* f = static_cast<FILE*>(m_File);
    if (!f)
        return false;
    // Sequential writes skip the seek. After a failure the position is -1, which matches no valid
    // offset, so the next write has to seek before it can trust the file position again.
    if (position != m_Position && fseeko(f, position, SEEK_SET) != 0)
    {
        m_Position = -1;
        return false;
    }
    if (fwrite(data, 1, count, f) != count)
    {
        m_Position = -1;
        return false;
    }
    m_Position = position + static_cast<int64_t>(count);
    return true;
}

bool File::Close()
{
    if (m_File)
        fclose(static_cast<FILE*>(m_File));
    m_File = nullptr;
    m_Position = 0;
    return true;
}

std::string AppendPathName(const std::string& a, const std::string& b)
{
    // The empty cases come first because back() and front() need at least one character. Otherwise
    // exactly one slash joins the parts: "a/" with "/b", and "a" with "b", both give "a/b".
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    if (a.back() == '/')
        return b.front() == '/' ? a + b.substr(1) : a + b;
    return b.front() == '/' ? a + b : a + "/" + b;
}

std::string GetLastPathNameComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFileCreated(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectoryCreated(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryRecursive(const std::string& path)
{
    if (path.empty())
        return false;
    if (IsDirectoryCreated(path))
        return true;
    size_t slash = path.find_last_of('/');
    // Parents are made first: "/x/y" creates "/x", and the slash at index 0 ends the recursion
    // there.
    if (slash != std::string::npos && slash > 0 && !CreateDirectoryRecursive(path.substr(0, slash)))
        return false;
    // The second test accepts a directory that appeared in the meantime. It also covers a trailing
    // slash: for "a/b/" the recursion has already made "a/b", so mkdir fails although the
    // directory exists.
    return mkdir(path.c_str(), 0755) == 0 || IsDirectoryCreated(path);
}

static int DeleteRecursive(const std::string& path)
{
    struct stat st;
    // lstat does not follow symbolic links, so a link to a directory is unlinked and the directory
    // it points to keeps its contents.
    if (lstat(path.c_str(), &st) != 0)
        return -1;
    if (!S_ISDIR(st.st_mode))
        return unlink(path.c_str());
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return -1;
    // Hidden and temporary entries, which GetFolderContentsAtPath leaves out, must go too, or the
    // final rmdir would find the directory not empty. The first failure stops the walk, and what
    // was deleted by then stays deleted.
    while (dirent* e = readdir(dir))
    {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
            continue;
        int r = DeleteRecursive(AppendPathName(path, e->d_name));
        if (r != 0)
        {
            closedir(dir);
            return r;
        }
    }
    closedir(dir);
    return rmdir(path.c_str());
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return DeleteRecursive(path) == 0;
}

bool MoveFileOrDirectory(const std::string& from, const std::string& to)
{
    // rename replaces an existing file at the target in one step, but fails when the two paths lie
    // on different file systems.
    return rename(from.c_str(), to.c_str()) == 0;
}

static bool IsIgnoredName(const char* name)
{
    size_t n = strlen(name);
    if (n == 0 || name[0] == '.' || strcasecmp(name, "cvs") == 0 || name[n - 1] == '~')
        return true;
    // The length test keeps the pointer inside the name. For "a.TMP", n is 5 and the comparison
    // starts at index 1, where ".TMP" matches.
    return n >= 4 && strcasecmp(name + n - 4, ".tmp") == 0;
}

bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& out)
{
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    while (dirent* e = readdir(dir))
        if (!IsIgnoredName(e->d_name))
            out.insert(AppendPathName(path, e->d_name));
    closedir(dir);
    return true;
}

bool ReadStringFromFile(std::string& out, const std::string& path)
{
    out.clear();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        out.append(buffer, n);
    // fread gives 0 both at the end and on an error; ferror tells them apart, and a partial text
    // is dropped.
    bool ok = !ferror(f);
    fclose(f);
    if (!ok)
        out.clear();
    return ok;
}

bool WriteBytesToFile(const void* data, size_t count, const std::string& path)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(data, 1, count, f) == count;
    // fclose writes out buffered bytes, so its result counts as well. It stands first so that the
    // file is closed even after a short write.
    ok = fclose(f) == 0 && ok;
    return ok;
}

// A result of 0 can mean an empty file, a missing one or something that is not a regular file.
int64_t GetFileLength(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return st.st_size;
}

bool IsFileOrDirectoryInUse(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
    {
        std::set<std::string> entries;
        if (!GetFolderContentsAtPath(path, entries))
            return false;
        for (const std::string& e : entries)
            if (IsFileOrDirectoryInUse(e))
                return true;
        return false;
    }
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that exists but cannot be opened counts as in use.
    if (fd < 0)
        return true;
    // flock locks belong to the open file description, so this new descriptor also conflicts with
    // a lock held elsewhere in the same process. LOCK_NB makes the test return at once instead of
    // waiting.
    bool inUse = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!inUse)
        flock(fd, LOCK_UN);
    close(fd);
    return inUse;
}

int AcquireLockFile(const std::string& path)
{
    // O_CLOEXEC keeps the descriptor out of programs started with exec, which would otherwise hold
    // the lock after this process closes it.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

void ReleaseLockFile(int fd)
{
    // Accepts the -1 of a failed AcquireLockFile. Closing drops the lock, while the file itself
    // stays on disk.
    if (fd >= 0)
        close(fd);
}

void SetNoBackupAttribute(const std::string& path)
{
    // Linux has no backup-exclusion flag; a user attribute records the intent
    // where the file system supports one.
    const char value = 1;
    (void)setxattr(path.c_str(), "user.kavra.nobackup", &value, 1, 0);
}

std::string GetLibraryDirectory()
{
    {
        std::lock_guard<std::mutex> lock(g_LibraryMutex);
        if (g_HasLibraryOverride)
            return g_LibraryOverride;
    }
    // Relative values are passed over, so a result from the environment is an absolute path.
    if (const char* xdg = getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/Kavra";
    if (const char* home = getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.cache/Kavra";
    return std::string();
}

void SetLibraryDirectoryOverride(const std::string* path)
{
    std::lock_guard<std::mutex> lock(g_LibraryMutex);
    // The flag, not the text, tells whether an override is set; null removes it.
    g_HasLibraryOverride = path != nullptr;
    g_LibraryOverride = path ? *path : std::string();
}
}
