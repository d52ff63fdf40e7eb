#pragma once
// Internal: how this directory reports failures through the engine log.
#include <cstdint>

#include "Runtime/Foundation/Log/LogAssert.h"

namespace serialize_detail
{
constexpr uint32_t kLogModeError = kLogError;
constexpr uint32_t kLogModeSerializationError = kLogSerializationError;
constexpr uint32_t kLogModeFatal = kLogFatal;

inline void LogSerializeMessage(const char* message, uint32_t mode, int line)
{
    LogEngineMessage(message, 0, "", line, mode, 0);
}
} // namespace serialize_detail

// printf-style; the text is cut at 10239 characters.
#define LogSerializeFormat(mode, line, ...) LogEngineMessageFormat((mode), 0, (line), __VA_ARGS__)
