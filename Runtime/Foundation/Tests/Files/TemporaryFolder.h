#pragma once

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"

#include <cstdlib>
#include <string>

// A fresh folder under the system's temporary folder, set as the file base folder while it lives.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/kavra-test-XXXXXX";
        char* made = ::mkdtemp(pattern.data());
        m_Path = made != nullptr ? made : "";
        SetFileBaseFolder(m_Path.c_str());
    }
    ~TemporaryFolder()
    {
        ClearFileBaseFolder();
        if (!m_Path.empty())
            DeleteFileOrDirectory(m_Path.c_str());
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// The message line of a captured console entry.
inline std::string MessageOf(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}
