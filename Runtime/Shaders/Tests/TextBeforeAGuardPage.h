#pragma once

// Test support: a text placed at the very end of readable memory.

#include <cstddef>
#include <cstring>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

// A text whose last byte is the last byte of a page before one that may not be read: reading past the end
// of the text stops the test there (the heap's blocks have room after them that a sanitizer cannot watch).
class TextBeforeAGuardPage
{
public:
    explicit TextBeforeAGuardPage(const std::string& text)
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        m_Bytes = (text.size() + page - 1) / page * page + page;
        void* mapped = mmap(nullptr, m_Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        m_Mapping = static_cast<char*>(mapped);
        mprotect(m_Mapping + m_Bytes - page, page, PROT_NONE);
        m_Text = m_Mapping + m_Bytes - page - text.size();
        std::memcpy(m_Text, text.data(), text.size());
    }
    ~TextBeforeAGuardPage()
    {
        if (m_Mapping != nullptr)
            munmap(m_Mapping, m_Bytes);
    }
    TextBeforeAGuardPage(const TextBeforeAGuardPage&) = delete;
    TextBeforeAGuardPage& operator=(const TextBeforeAGuardPage&) = delete;

    const char* Text() const { return m_Text; }

private:
    char* m_Mapping = nullptr;
    char* m_Text = nullptr;
    size_t m_Bytes = 0;
};
