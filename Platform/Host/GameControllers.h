#pragma once

// Game controllers in place of the phone's framework. The framework's controller class is found by
// name ("GCController"); it answers an empty controller list until the event script connects a pad
// (pad-connect), and pads keep the order they connected in. A pad has the extended profile (thumbsticks
// and triggers) or the plain gamepad profile (d-pad, four buttons, two shoulders). Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct GameControllerState
{
    float leftX = 0.0f, leftY = 0.0f, rightX = 0.0f, rightY = 0.0f; // [-1, 1], y up
    float dpadX = 0.0f, dpadY = 0.0f;                               // [-1, 1], y up
    bool a = false, b = false, x = false, y = false;
    bool leftShoulder = false, rightShoulder = false;
    bool leftTrigger = false, rightTrigger = false;
};

class GameController
{
public:
    enum Profile
    {
        kExtendedGamepad,
        kGamepad,
        kNoProfile, // neither profile (a bare remote)
    };

    GameController(int number, Profile profile) : m_Number(number), m_Profile(profile) {}
    // The event script's pad number.
    int GetNumber() const { return m_Number; }

    bool HasExtendedGamepad() const { return m_Profile == kExtendedGamepad; }
    bool HasGamepad() const { return m_Profile != kNoProfile; }
    const GameControllerState& GetState() const { return m_State; }
    GameControllerState& GetState() { return m_State; }

    using PausedHandler = std::function<void(GameController& controller)>;
    bool HasPausedHandler() const { return bool(m_PausedHandler); }
    void SetPausedHandler(PausedHandler handler) { m_PausedHandler = std::move(handler); }
    // The pause button: the handler when there is one.
    void PressPause();

private:
    int m_Number;
    Profile m_Profile;
    GameControllerState m_State;
    PausedHandler m_PausedHandler;
};

class GameControllerClass
{
public:
    // Null for any name but "GCController", or while the framework is unavailable.
    static GameControllerClass* FindByName(const char* name);
    // Whether the class answers the controller list.
    bool RespondsToControllers() const { return true; }
    const std::vector<std::shared_ptr<GameController>>& Controllers() const { return m_Controllers; }

    // The event script's pad lines, by pad number; the list keeps connection order. Connecting a number
    // that is connected replaces that pad.
    void Connect(int number, GameController::Profile profile);
    void Disconnect(int number);
    GameController* Find(int number);

private:
    std::vector<std::shared_ptr<GameController>> m_Controllers;
};

// A system without the framework (true at start).
void SetGameControllerFrameworkAvailable(bool available);
// No pads, framework available (a new run in the same process).
void ResetGameControllers();
