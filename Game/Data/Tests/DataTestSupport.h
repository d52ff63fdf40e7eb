#pragma once

// What the content tests share: the managed runtime over the engine and game images (no engine scene is
// needed: the content is plain records), and texts and vectors in comparable forms.

#include <gtest/gtest.h>

#include <string>

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorTypes.h"

namespace datatest
{
class DataTest : public ::testing::Test
{
protected:
    void SetUp() override;
};

// The text as UTF-8; "(null)" for null, so that a missing text never equals a present one.
std::string Utf8(const vantor::ManagedString* text);

inline bool SameVector(kavraengine::Vector3 a, kavraengine::Vector3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool SameVector(kavraengine::Vector2 a, kavraengine::Vector2 b)
{
    return a.x == b.x && a.y == b.y;
}
inline bool SameColour(kavraengine::Color a, kavraengine::Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
} // namespace datatest
