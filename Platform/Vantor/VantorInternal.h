#pragma once
// Private helpers of the runtime: logging funnel, collector include and the
// runtime's own (non-collected) memory.

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc.h>

#include <cstddef>

#include "Runtime/Foundation/Log/LogAssert.h"

namespace vantor::detail
{
// Non-collected memory of the runtime (class records, tables). Zero-filled.
void* RuntimeAlloc(size_t size);
void RuntimeFree(void* block);
// Copy of a text in runtime memory that lives as long as the process.
const char* RuntimeStrdup(const char* text);
} // namespace vantor::detail

// Every runtime failure goes out through the engine log as an error entry.
#define VANTOR_ERROR(...) LogEngineMessageFormat(kLogError, 0, __LINE__, __VA_ARGS__)
#define VANTOR_LOG(...) LogEngineMessageFormat(kLogMessage, 0, __LINE__, __VA_ARGS__)
