#pragma once

// Test helper: records the message, mode bits and context instance ID of every engine log entry while
// alive (main thread), and keeps the console texts from standard output.

#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Log/LogCapture.h"

class LogEntryRecorder
{
public:
    struct Entry
    {
        std::string message;
        uint32_t mode;
        int instanceID;
        bool operator==(const Entry&) const = default;
    };

    LogEntryRecorder() : m_Previous(GetLogPreprocessCallback())
    {
        Entries().clear();
        SetLogPreprocessCallback(&Record);
    }
    ~LogEntryRecorder()
    {
        SetLogPreprocessCallback(m_Previous);
        Entries().clear();
    }
    LogEntryRecorder(const LogEntryRecorder&) = delete;
    LogEntryRecorder& operator=(const LogEntryRecorder&) = delete;

    static std::vector<Entry>& Entries()
    {
        static std::vector<Entry> s_Entries;
        return s_Entries;
    }

private:
    static void Record(const char* message, EngineString&, EngineString&, int, EngineString&, int&,
                       uint32_t mode, int instanceID)
    {
        Entries().push_back(Entry{message, mode, instanceID});
    }

    ScopedLogCapture m_Capture;
    LogPreprocessCallback m_Previous;
};
