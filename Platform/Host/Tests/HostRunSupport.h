#pragma once

// Runs the host application in the test process: the event script written to the folder, HOME inside it,
// the options after those, and the delegate class by name. The environment stays configured until the
// test tears it down.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Platform/Host/Application.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/HostOptions.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

namespace hosttest
{
inline int RunApplication(const TemporaryFolder& folder, const std::string& script,
                          const std::vector<const char*>& arguments, const char* delegateClass)
{
    {
        std::ofstream out(folder / "script.txt", std::ios::binary | std::ios::trunc);
        out << script;
    }
    std::string home = folder / "Home";
    std::string scriptPath = folder / "script.txt";
    std::vector<const char*> argv = {"p", "--home", home.c_str(), "--script", scriptPath.c_str()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    HostOptions options;
    std::string error;
    EXPECT_TRUE(ParseHostOptions(int(argv.size()), argv.data(), options, error)) << error;
    EXPECT_TRUE(ConfigureHostEnvironment(options, error)) << error;
    return Application::Run(int(argv.size()), argv.data(), delegateClass);
}
} // namespace hosttest
