/*
 * Two routes into the engine log: one passes a finished message on, the other first formats its
 * arguments into a stack buffer, where vsnprintf cuts and terminates overlong text.
 */
#include "Runtime/Player/Serialize/SerializeLog.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Foundation/Log/LogAssert.h"

namespace serialize_detail
{
void LogSerializeMessage(const char* message, uint32_t mode, int line)
{
    LogEngineMessage(message, 0, "", line, mode, 0);
}

void LogSerializeFormat(uint32_t mode, int line, const char* format, ...)
{
    char buffer[10240];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    LogEngineMessage(buffer, 0, "", line, mode, 0);
}
} // namespace serialize_detail
