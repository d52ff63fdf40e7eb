/*
 * Routes console text into the innermost live capture through the console print callback. Nested
 * captures form a stack linked by m_PreviousCapture, so they must be destroyed in reverse order of
 * construction. gCaptureMutex guards that stack and m_Mutex guards one capture's entries; Callback
 * takes them in that order, while the readers take only m_Mutex.
 */
#include "Runtime/Foundation/Log/LogCapture.h"

#include <cstdio>

static std::mutex gCaptureMutex;
static ScopedLogCapture* gCapture = nullptr;

ScopedLogCapture::ScopedLogCapture(bool passThrough) : m_PassThrough(passThrough)
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    m_Previous = GetConsolePrintCallback();
    m_PreviousCapture = gCapture;
    gCapture = this;
    SetConsolePrintCallback(&ScopedLogCapture::Callback);
}

ScopedLogCapture::~ScopedLogCapture()
{
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    gCapture = m_PreviousCapture;
    SetConsolePrintCallback(m_Previous);
}

int ScopedLogCapture::Callback(int level, const char* format, va_list args)
{
    // Held until return, so a capture's destructor cannot finish while a text is still being
    // stored in it.
    std::lock_guard<std::mutex> lock(gCaptureMutex);
    ScopedLogCapture* capture = gCapture;
    // A thread that loaded the callback just before the last capture ended can still arrive here;
    // 1 lets its text go on to the console.
    if (capture == nullptr)
        return 1;
    va_list copy;
    va_copy(copy, args);
    // Formatting uses up a va_list, so the measuring pass works on a copy and args stays fresh for
    // the second pass.
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    LabeledString<kMemUtility> text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, format, args);
    {
        std::lock_guard<std::mutex> entries(capture->m_Mutex);
        capture->m_Entries.push_back(Stored{level, std::move(text)});
    }
    return capture->m_PassThrough ? 1 : 0;
}

std::vector<ScopedLogCapture::Entry> ScopedLogCapture::Entries() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Entry> entries;
    for (const Stored& e : m_Entries)
        entries.push_back(Entry{e.level, std::string(e.text.data(), e.text.size())});
    return entries;
}

std::vector<std::string> ScopedLogCapture::Texts() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> texts;
    for (const Stored& e : m_Entries)
        texts.emplace_back(e.text.data(), e.text.size());
    return texts;
}

std::string ScopedLogCapture::All() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string all;
    for (const Stored& e : m_Entries)
        all.append(e.text.data(), e.text.size());
    return all;
}

size_t ScopedLogCapture::Count() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries.size();
}

void ScopedLogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.clear();
}
