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

    // The file text and line each entry was made with, in the order of Entries().
    struct Position
    {
        std::string file;
        int line;
        bool operator==(const Position&) const = default;
    };

    LogEntryRecorder() : m_Previous(GetLogPreprocessCallback())
    {
        Entries().clear();
        Positions().clear();
        SetLogPreprocessCallback(&Record);
    }
    ~LogEntryRecorder()
    {
        SetLogPreprocessCallback(m_Previous);
        Entries().clear();
        Positions().clear();
    }
    LogEntryRecorder(const LogEntryRecorder&) = delete;
    LogEntryRecorder& operator=(const LogEntryRecorder&) = delete;

    static std::vector<Entry>& Entries()
    {
        static std::vector<Entry> s_Entries;
        return s_Entries;
    }
    static std::vector<Position>& Positions()
    {
        static std::vector<Position> s_Positions;
        return s_Positions;
    }
    // The console texts the entries printed.
    const ScopedLogCapture& Console() const { return m_Capture; }

private:
    static void Record(const char* message, EngineString&, EngineString&, int, EngineString& file, int& line,
                       uint32_t mode, int instanceID)
    {
        Entries().push_back(Entry{message, mode, instanceID});
        Positions().push_back(Position{file.c_str(), line});
    }

    ScopedLogCapture m_Capture;
    LogPreprocessCallback m_Previous;
};
