#pragma once
// Private helpers of the runtime: logging funnel, collector include and the
// runtime's own (non-collected) memory.

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc.h>

#include <cstddef>

namespace vantor::detail
{
// Every runtime failure goes out through the engine log as an error entry.
void LogError(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void LogMessage(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Non-collected memory of the runtime (class records, tables). Zero-filled.
void* RuntimeAlloc(size_t size);
void RuntimeFree(void* block);
// Copy of a text in runtime memory that lives as long as the process.
const char* RuntimeStrdup(const char* text);
} // namespace vantor::detail

#define VANTOR_ERROR(...) ::vantor::detail::LogError(__FILE__, __LINE__, __VA_ARGS__)
#define VANTOR_LOG(...) ::vantor::detail::LogMessage(__FILE__, __LINE__, __VA_ARGS__)
