#include "Runtime/Foundation/Platform/SystemInfo.h"

#include <unistd.h>

int GetProcessorCount()
{
    long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (count < 1)
        return 1;
    return count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(count);
}

int GetPhysicalMemoryMB()
{
    static const int s_MB = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0)
            return 0;
        const unsigned long long megabytes =
            static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize) >> 20;
        return megabytes > 0x7FFFFFFFull ? 0x7FFFFFFF : static_cast<int>(megabytes);
    }();
    return s_MB;
}
