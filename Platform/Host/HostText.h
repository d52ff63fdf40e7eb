#pragma once

#include <cstdint>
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

// Appends one code point (at most U+10FFFF, no surrogate) as UTF-8.
inline void AppendUTF8(std::string& out, uint32_t code)
{
    if (code < 0x80)
        out.push_back(char(code));
    else if (code < 0x800)
    {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
    else if (code < 0x10000)
    {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
    else
    {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}
