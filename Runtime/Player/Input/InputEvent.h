#pragma once

// One user-interface input event, held by value. Copies duplicate the owned command name, so a record
// taken out of the event queue outlives the queued one.

#include <cstdint>

struct InputEvent
{
    enum Type : int
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kIgnore = 11, // a fresh record
        kUsed = 12,   // consumed by the GUI
    };

    Type type = kIgnore;
    float mousePosition[2] = {0.0f, 0.0f};
    float delta[2] = {0.0f, 0.0f};
    int32_t button = 0;
    int32_t modifiers = 0; // bit set of held modifier keys
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0; // one UTF-16 code unit
    uint16_t keyCode = 0;

    InputEvent() = default;
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Null when the event has none.
    const char* GetCommandName() const { return m_CommandName; }
    // Stores a copy; null or empty clears it.
    void SetCommandName(const char* name);

private:
    void CopyScalars(const InputEvent& other);

    char* m_CommandName = nullptr; // label NewDelete, owned
};
