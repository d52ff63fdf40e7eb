#pragma once

// Processors available to the process now (sysconf _SC_NPROCESSORS_ONLN); at least 1.
int GetProcessorCount();
