#pragma once

#include <string>

// The text without leading and trailing spaces, tabs and carriage returns (the host's line formats).
inline std::string TrimSpaces(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}
