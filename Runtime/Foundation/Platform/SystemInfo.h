#pragma once

// Processors available to the process now (sysconf _SC_NPROCESSORS_ONLN); at least 1.
int GetProcessorCount();
// Physical memory in megabytes (sysconf pages times page size), read once; 0 when unknown.
int GetPhysicalMemoryMB();
