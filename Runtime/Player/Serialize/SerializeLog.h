#pragma once
// Internal: how this directory reports failures through the engine log.
#include <cstdint>

namespace serialize_detail
{
constexpr uint32_t kLogModeError = 0x1;
constexpr uint32_t kLogModeSerializationError = 0x11;
constexpr uint32_t kLogModeFatal = 0x8011;

void LogSerializeMessage(const char* message, uint32_t mode, int line);
// printf-style; the text is cut at 10239 characters.
void LogSerializeFormat(uint32_t mode, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
} // namespace serialize_detail
