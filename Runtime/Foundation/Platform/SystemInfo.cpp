#include "Runtime/Foundation/Platform/SystemInfo.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <atomic>

int GetProcessorCount()
{
    long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (count < 1)
        return 1;
    return count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(count);
}

namespace
{
int MegabytesOf(unsigned long long bytes)
{
    const unsigned long long megabytes = bytes >> 20;
    return megabytes > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<int>(megabytes);
}

int QueryPhysicalMemoryMB()
{
    // The machine's physical memory, then the memory the kernel counts in its pages.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return MegabytesOf(static_cast<unsigned long long>(pages) *
                           static_cast<unsigned long long>(pageSize));
    struct sysinfo counts
    {
    };
    if (::sysinfo(&counts) == 0 && counts.totalram > 0)
        return MegabytesOf(static_cast<unsigned long long>(counts.totalram) *
                           static_cast<unsigned long long>(counts.mem_unit > 0 ? counts.mem_unit : 1));
    return 0;
}
} // namespace

int GetPhysicalMemoryMB()
{
    // A known answer is kept; an unknown one (0) is asked again next time.
    static std::atomic<int> s_MB{0};
    int megabytes = s_MB.load(std::memory_order_relaxed);
    if (megabytes != 0)
        return megabytes;
    megabytes = QueryPhysicalMemoryMB();
    s_MB.store(megabytes, std::memory_order_relaxed);
    return megabytes;
}
