#pragma once

#include "Runtime/Player/Web/WebSupport.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace webtest
{
using Bytes = std::vector<uint8_t>;
using NamedFile = std::pair<std::string, Bytes>;

Bytes MakeBytes(size_t count, uint32_t seed);
// Directory (count, name\0, offset, size, big-endian) followed by the files
// one after another.
Bytes BuildPayload(const std::vector<NamedFile>& files);
// 13-byte LZMA header (5 property bytes, 8-byte little-endian size) and raw
// LZMA1 data without end marker.
Bytes CompressLzma(const Bytes& payload, uint32_t dictionarySize = 1u << 20);

struct ContainerOptions
{
    bool compressed = true;
    uint32_t formatVersion = 3;
    int levelsRequired = 1;
    // Level ends in the uncompressed payload; empty means one level ending at
    // the payload's end.
    std::vector<uint32_t> levelEnds;
};
Bytes BuildContainer(const Bytes& payload, const ContainerOptions& options);

// Collects log and console output for the life of the object.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    std::string Text() const;
    std::vector<std::string> Lines() const;
private:
    static void Collect(const std::string& text, void* self);
    mutable websys::Mutex m_Mutex;
    std::vector<std::string> m_Entries;
};

// A fresh folder standing in for the user library folder.
class TempLibrary
{
public:
    TempLibrary();
    ~TempLibrary();
    const std::string& Path() const { return m_Path; }
private:
    std::string m_Path;
};

// Runs the main-thread update until pred holds or seconds pass.
template <class Pred>
bool PumpUntil(Pred pred, double seconds);
}

#include "Runtime/Player/Web/WebStreamLoader.h"

template <class Pred>
bool webtest::PumpUntil(Pred pred, double seconds)
{
    double until = websys::GetTimeSinceStartup() + seconds;
    while (!pred())
    {
        if (websys::GetTimeSinceStartup() > until)
            return false;
        UpdateWebStreamLoaders();
        websys::Thread::Sleep(0.002);
    }
    UpdateWebStreamLoaders();
    return true;
}
