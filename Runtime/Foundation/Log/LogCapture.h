#pragma once

// Test helper: collects every console text (from any thread) while alive, instead of printing it.

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Log/LogAssert.h"

class ScopedLogCapture
{
public:
    struct Entry
    {
        int level;
        std::string text;
    };

    // passThrough: also let the texts reach standard output.
    explicit ScopedLogCapture(bool passThrough = false);
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::vector<Entry> Entries() const;
    std::vector<std::string> Texts() const;
    // All captured texts joined.
    std::string All() const;
    size_t Count() const;
    void Clear();

private:
    static int Callback(int level, const char* format, va_list args);

    // Kept under their own label, so that capturing works while a test makes operator new fail.
    struct Stored
    {
        int level;
        LabeledString<kMemUtility> text;
    };
    mutable std::mutex m_Mutex;
    std::vector<Stored, StlAllocator<Stored, kMemUtility>> m_Entries;
    ConsolePrintCallback m_Previous;
    ScopedLogCapture* m_PreviousCapture;
    bool m_PassThrough;
};
