#pragma once

// Key codes and their names. Every key, mouse button and joystick button the input system knows has a
// code below 570 and a fixed lower-case name ("space", "left ctrl", "mouse 0", "joystick button 0",
// "joystick 3 button 7"). Names are matched exactly, case included. Main thread only.

#include <map>
#include <string>

constexpr int kKeyCodeCount = 570;          // valid codes are 0-569; 0 is no key
constexpr int kMouseButtonKeyCode = 323;    // mouse button N is 323 + N
constexpr int kJoystickButtonKeyCode = 330; // button B of joystick J (0 = any) is 330 + 20 J + B
constexpr int kJoystickButtonsPerJoystick = 20;

inline bool IsValidKeyCode(int code)
{
    return code >= 0 && code < kKeyCodeCount;
}

using StringIntMap = std::map<std::string, int>;

// Fills the code-to-name table and the given name-to-code table; only the first call in a process does
// anything.
void InitializeKeyNames(StringIntMap& nameToCode);

// The InputManager class's initialise and clean-up callbacks: create both tables empty and fill them,
// and free them.
void CreateKeyNameTables();
void DestroyKeyNameTables();

// The code of an exact name; 0 for an unknown or empty name, or before the tables exist.
int KeyCodeFromName(const std::string& name);
// The code's name; empty for a code without one (any code outside 0-569 included).
std::string KeyCodeToName(int code);
// Entries of the name-to-code table (0 before the tables exist).
int GetKeyNameCount();
