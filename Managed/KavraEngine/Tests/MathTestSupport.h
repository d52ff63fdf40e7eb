#pragma once

// Helpers of the managed math tests: bit patterns and the managed runtime for text forms and boxing.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"

namespace mathtest
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

inline uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}
inline float FromBits(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}
inline std::string Utf8(const vantor::ManagedString* text)
{
    char buffer[512];
    return vantor::StringToUtf8(text, buffer, sizeof(buffer));
}

// Starts the managed runtime on KavraEngine.dll once per process.
class ManagedMathTest : public ::testing::Test
{
protected:
    void SetUp() override { enginetest::StartRuntimeOnce(); }
};
} // namespace mathtest
