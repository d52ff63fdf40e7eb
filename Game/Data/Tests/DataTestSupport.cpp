/*
 * Starts the managed runtime before each content test and turns managed texts into std::string, so
 * that tests compare them by value.
 */
#include "Game/Data/Tests/DataTestSupport.h"

#include "Game/Tests/Support/GameTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"

namespace datatest
{
void DataTest::SetUp()
{
    gametest::StartRuntimeOnce();
}

std::string Utf8(const vantor::ManagedString* text)
{
    if (text == nullptr)
        return "(null)";
    // The extra byte leaves room for a terminator and is cut off again below.
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.resize(out.size() - 1);
    return out;
}
} // namespace datatest
