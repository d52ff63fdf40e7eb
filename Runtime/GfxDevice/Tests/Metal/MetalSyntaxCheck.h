#pragma once

// Checks a shading-language text with the build's C++ compiler against the mock standard header beside
// this file (-fsyntax-only): a text that declares a float4 and assigns it a float3, calls a function that
// does not exist or leaves a brace open fails, with the compiler's messages.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

inline bool CheckMetalSyntax(const std::string& text, std::string& diagnostics)
{
    char path[] = "/tmp/kavra_msl_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
    {
        diagnostics = "no temporary file";
        return false;
    }
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    const std::string command = std::string("'") + KAVRA_TEST_CXX +
                                "' -std=c++17 -fsyntax-only -Wno-attributes -I '" KAVRA_MOCK_METAL_DIR "' -x c++ '" +
                                path + "' 2>&1";
    diagnostics.clear();
    int status = -1;
    if (written)
    {
        if (FILE* pipe = popen(command.c_str(), "r"))
        {
            char buffer[512];
            size_t n = 0;
            while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
                diagnostics.append(buffer, n);
            status = pclose(pipe);
        }
    }
    unlink(path);
    return written && status == 0;
}
