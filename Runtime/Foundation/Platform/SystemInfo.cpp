#include "Runtime/Foundation/Platform/SystemInfo.h"

#include <unistd.h>

int GetProcessorCount()
{
    long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (count < 1)
        return 1;
    return count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(count);
}
