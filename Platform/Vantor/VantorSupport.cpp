#include "Platform/Vantor/VantorInternal.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace vantor::detail
{
namespace
{
void LogV(uint32_t mode, const char* file, int line, const char* format, va_list args)
{
    char buffer[2048];
    vsnprintf(buffer, sizeof(buffer), format, args);
    (void)file;
    LogEngineMessage(buffer, 0, "", line, mode, 0);
}
} // namespace

void LogError(const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(kLogError, file, line, format, args);
    va_end(args);
}

void LogMessage(const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(kLogMessage, file, line, format, args);
    va_end(args);
}

void* RuntimeAlloc(size_t size)
{
    void* block = KAVRA_MALLOC(kMemManagedRuntime, size == 0 ? 1 : size);
    std::memset(block, 0, size);
    return block;
}

void RuntimeFree(void* block)
{
    KAVRA_FREE(kMemManagedRuntime, block);
}

const char* RuntimeStrdup(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(RuntimeAlloc(length + 1));
    std::memcpy(copy, text, length);
    return copy;
}
} // namespace vantor::detail
