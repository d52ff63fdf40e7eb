#pragma once

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

// A fresh folder under the system's temporary folder that lives as long as the test process: for
// runtimes started once per process (the managed runtime reads its metadata from it). Every folder made
// here is removed when the process exits normally, so repeated runs leave nothing behind.
inline std::string MakeProcessTemporaryFolder(const char* prefix)
{
    static std::mutex s_Lock;
    static std::vector<std::string>* s_Folders = nullptr;

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr)
        return std::string();

    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Folders == nullptr)
    {
        // Never destroyed: the exit handler below runs after static destructors may have started.
        s_Folders = new std::vector<std::string>();
        std::atexit(
            []
            {
                std::lock_guard<std::mutex> exitLock(s_Lock);
                for (const std::string& folder : *s_Folders)
                {
                    std::error_code ignored;
                    std::filesystem::remove_all(folder, ignored);
                }
            });
    }
    s_Folders->push_back(made);
    return made;
}
