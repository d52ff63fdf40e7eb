#include "Platform/Host/HostLog.h"

#include <cstdio>
#include <string>

void HostLogV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0)
        return;
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(length));
    if (text.empty() || text.back() != '\n')
        text.push_back('\n');
    // One write per line, so that lines from several threads do not interleave.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void HostLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HostLogV(format, args);
    va_end(args);
}
