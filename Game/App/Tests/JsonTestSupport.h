#pragma once
// The managed runtime started once per test process with the application library's classes registered,
// and helpers that turn managed texts and exceptions into what a test compares.

#include <gtest/gtest.h>

#include <string>

#include "Game/App/Json/JsonNode.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace apptest
{
// Registers the classes and starts the runtime from a temporary managed folder; once per process.
void EnsureAppRuntime();
// A fresh temporary folder of this process (removed at exit).
std::string TemporaryFolder(const char* name);

std::string Utf8(const vantor::ManagedString* text);
vantor::ManagedString* Text(const char* utf8);
vantor::ManagedString* Text16(const std::u16string& units);
std::u16string Units(const vantor::ManagedString* text);

// The managed exception `body` raised (null when none): its class's full name and message.
struct Raised
{
    std::string className;
    std::string message;
    explicit operator bool() const { return !className.empty(); }
};
template <class Body> Raised Catch(Body body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        Raised raised;
        char name[512];
        raised.className = vantor::ClassGetFullName(e.GetObject()->klass, name, sizeof(name));
        char message[vantor::kExceptionMessageBufferSize];
        vantor::ExceptionGetMessageUtf8(e.GetObject(), message, sizeof(message));
        raised.message = message;
        return raised;
    }
    return {};
}

// The compact text of a node (parsed from `json` when given text).
std::string Compact(game::JsonNode* node);
game::JsonNode* Parse(const char* json);

class AppTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureAppRuntime(); }
};
} // namespace apptest
