#pragma once

#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Tools/WebContainer/WebContainerBuilder.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace webtest
{
using webcontainer::BuildContainer;
using webcontainer::BuildPayload;
using webcontainer::Bytes;
using webcontainer::CompressLzma;
using webcontainer::ContainerOptions;
using webcontainer::NamedFile;

Bytes MakeBytes(size_t count, uint32_t seed);

// A fresh folder standing in for the user's folders (the library folder is
// <root>/Library); the caching manager starts afresh with it.
class TempLibrary
{
public:
    TempLibrary();
    ~TempLibrary();
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

inline const char* CStr(const char* s)
{
    return s;
}
inline const char* CStr(const std::string& s)
{
    return s.c_str();
}
inline const char* CStr(const EngineString& s)
{
    return s.c_str();
}

// Sets the web requests' response limit, and puts the default back.
struct ScopedResponseLimit
{
    explicit ScopedResponseLimit(int64_t bytes);
    ~ScopedResponseLimit();
};

// The whole file as text; empty when it cannot be read.
std::string ReadAll(const char* path);
// Holds an exclusive advisory lock on path (created when missing) while file is open.
bool HoldLock(File& file, const EngineString& path);

// Runs the main-thread update until pred holds or seconds pass.
template <class Pred> bool PumpUntil(Pred pred, double seconds);
} // namespace webtest

#include "Runtime/Player/Web/WebStreamLoader.h"

template <class Pred> bool webtest::PumpUntil(Pred pred, double seconds)
{
    double until = GetTimeSinceStartup() + seconds;
    while (!pred())
    {
        if (GetTimeSinceStartup() > until)
            return false;
        UpdateWebStreamLoaders();
        Thread::Sleep(0.002);
    }
    UpdateWebStreamLoaders();
    return true;
}
