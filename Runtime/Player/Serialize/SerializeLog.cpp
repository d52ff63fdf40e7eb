#include "Runtime/Player/Serialize/SerializeLog.h"

#include <cstdarg>
#include <cstdio>

namespace serialize_detail
{
void LogSerializeMessage(const char* message, uint32_t mode, int line)
{
    // Temporary until the engine log is merged.
    std::fprintf(stderr, "%s\n(Filename:  Line: %d) mode %u\n\n", message, line, mode);
}

void LogSerializeFormat(uint32_t mode, int line, const char* format, ...)
{
    char buffer[10240];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    LogSerializeMessage(buffer, mode, line);
}
} // namespace serialize_detail
