#pragma once

// Processors available to the process now (sysconf _SC_NPROCESSORS_ONLN); at least 1.
int GetProcessorCount();
// Physical memory in megabytes (sysconf pages times page size, else the kernel's memory counts); a
// known answer is kept, 0 (unknown) is asked again at the next call.
int GetPhysicalMemoryMB();
