#pragma once

// InputManager: the engine's view of the input devices (keys, mouse, joysticks) and the named virtual
// axes built on it. The platform layer writes raw state; UpdateAxes integrates it once per frame;
// scripts query axes, buttons and keys; InputEndFrame clears the per-frame part. Main thread only.

#include <bitset>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Player/Input/KeyCodes.h"

class InputManager;

enum InputAxisType : int
{
    kKeyOrButtonAxis = 0,
    kMouseMovementAxis = 1,
    kJoystickAxis = 2,
};

constexpr int kJoystickRowCount = 12; // row 0 is any joystick, rows 1-11 are joysticks 1-11
constexpr int kJoystickAxisCount = 20;

// One virtual axis or button.
class InputAxis
{
public:
    InputAxis() = default;
    explicit InputAxis(const std::string& name) : m_Name(name) {}
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;
    virtual ~InputAxis() = default;

    // The per-frame update from the manager's raw state; deltaTime is the frame's scaled delta [s].
    virtual void Update(const InputManager& input, float deltaTime);

    // Keys 0 (none) or codes of the key-name table; type 0, gravity 3, sensitivity 3, snap.
    void SetupKeyAxis(int positive, int negative, int altPositive, int altNegative);
    // Type 0, gravity 1000, sensitivity 1000, no snap; the negative keys 0.
    void SetupButton(int positive, int altPositive);
    // Type 1, dead 0, sensitivity 0.1.
    void SetupMouseAxis(int axis);
    // Type 2, sensitivity 1, gravity 0, dead 0.19, no snap, no invert.
    void SetupJoystickAxis(int axis);

    // Raw for a key-or-button axis, the value otherwise.
    float GetValueRaw() const { return m_Type == kKeyOrButtonAxis ? m_RawValue : m_Value; }
    float GetValue() const { return m_Value; }
    float GetRawValue() const { return m_RawValue; }
    void SetValue(float value) { m_Value = value; }
    void ResetValue()
    {
        m_Value = 0.0f;
        m_RawValue = 0.0f;
    }

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    // Any of the four keys held or gone down this frame.
    bool IsAnyKeyPressed(const InputManager& input) const;
    bool IsAnyKeyDown(const InputManager& input) const;

    static const char* GetTypeString() { return "InputAxis"; }
    static constexpr bool kMightContainReference = false;
    // Seven empty strings, three floats, two bools with padding, three ints [bytes].
    static constexpr size_t kMinStoredSize = 7 * 4 + 3 * 4 + 4 + 3 * 4;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    std::string m_Name;
    std::string m_DescriptiveName;
    std::string m_DescriptiveNegativeName;
    int m_NegativeButton = 0;
    int m_PositiveButton = 0;
    int m_AltNegativeButton = 0;
    int m_AltPositiveButton = 0;
    float m_Gravity = 0.0f; // [1/s]
    float m_Dead = 0.001f;
    float m_Sensitivity = 0.1f; // [1/s] for keys; a scale for mouse and joystick
    bool m_Snap = false;
    bool m_Invert = false;
    int m_Type = kKeyOrButtonAxis;
    int m_Axis = 0;   // mouse axis 0-3, or joystick axis 0-19
    int m_JoyNum = 0; // 0 any joystick, 1-11 one joystick

private:
    template <class TransferFunction>
    static void TransferKey(TransferFunction& transfer, int& code, const char* name);

    float m_Value = 0.0f;
    float m_RawValue = 0.0f;
};

class InputManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)

    InputManager(MemoryLabel label, ObjectCreateMode mode);
    ~InputManager() override;

    static void InitializeClass() { CreateKeyNameTables(); }
    static void CleanupClass() { DestroyKeyNameTables(); }

    // Clears all input state.
    void CheckConsistency() override { ResetInputAxes(); }
    // Only the default axes remain; the composition string is emptied.
    void Reset() override;

    // Key codes outside 0-569 are refused with an error.
    void SetKeyState(int code, bool down);
    // Held or gone down this frame; false for a code outside 0-569 (reported).
    bool GetKey(int code) const;
    bool GetKeyDown(int code) const;
    bool GetKeyUp(int code) const;
    bool GetAnyKeyDown() const { return m_KeysDownThisFrame.any(); }
    // GetKey and GetKeyDown without the report: false for a code outside 0-569 (axes read these).
    bool IsKeyPressed(int code) const;
    bool IsKeyDownThisFrame(int code) const;

    // Largest magnitude over the axes of the name (the earlier wins ties); 0 for an unknown name.
    float GetAxis(const std::string& name) const;
    float GetAxisRaw(const std::string& name) const;
    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    bool HasAxisOrButton(const std::string& name) const;

    // Joystick numbers 0-11 (0 any) and axes 0-19; other cells read 0, and writes to them are refused
    // with an error.
    float GetJoystickPosition(int joyNum, int axis) const;
    void SetJoystickPosition(int joyNum, int axis, float value);

    void SetMousePosition(float x, float y)
    {
        m_MousePosition[0] = x;
        m_MousePosition[1] = y;
    }
    void SetMouseDelta(float x, float y)
    {
        m_MouseDelta[0] = x;
        m_MouseDelta[1] = y;
    }
    void SetMouseScrollDelta(float x, float y)
    {
        m_ScrollDelta[0] = x;
        m_ScrollDelta[1] = y;
    }
    const float* GetMousePosition() const { return m_MousePosition; }
    const float* GetMouseDelta() const { return m_MouseDelta; }
    const float* GetMouseScrollDelta() const { return m_ScrollDelta; }

    // Once per frame while playing: rebuilds the any-joystick row, then updates every axis with the
    // time manager's delta.
    void UpdateAxes();
    // The same with an explicit delta [s].
    void UpdateAxes(float deltaTime);
    // Clears the down and up sets, the mouse and scroll deltas and the input string.
    void InputEndFrame();
    // Clears every axis value, all key sets, joystick values and deltas; position and strings stay.
    void ResetInputAxes();

    bool GetResetRequest() const { return m_ResetRequest; }
    void SetResetRequest(bool request) { m_ResetRequest = request; }
    bool ShouldQuit() const { return m_ShouldQuit; }
    void SetShouldQuit(bool quit) { m_ShouldQuit = quit; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }

    std::string& GetInputString() { return m_InputString; }
    std::string& GetCompositionString() { return m_CompositionString; }
    void SetCompositionCursorPos(float x, float y)
    {
        m_CompositionCursorPos[0] = x;
        m_CompositionCursorPos[1] = y;
    }
    const float* GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    int GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }

    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }
    // Appends the 18 default axes.
    void MakeDefaultAxes();
    // Appends "Submit", "Submit" and "Cancel".
    void MakeDefaultUIAxes();

    // Stored form: "m_Axes" (version 2), a vector of InputAxis (version 3); buttons as key names.
    DECLARE_OBJECT_SERIALIZE()

private:
    std::vector<InputAxis> m_Axes;
    std::bitset<kKeyCodeCount> m_KeysHeld;
    std::bitset<kKeyCodeCount> m_KeysDownThisFrame;
    std::bitset<kKeyCodeCount> m_KeysUpThisFrame;
    float m_MouseDelta[2] = {0.0f, 0.0f};
    float m_ScrollDelta[2] = {0.0f, 0.0f};
    float m_MousePosition[2] = {0.0f, 0.0f};
    float m_Joysticks[kJoystickRowCount][kJoystickAxisCount] = {};
    std::string m_InputString;
    std::string m_CompositionString;
    float m_CompositionCursorPos[2] = {0.0f, 0.0f};
    int m_IMECompositionMode = 0;
    bool m_ResetRequest = false;
    bool m_ShouldQuit = false;
    bool m_SimulateMouseWithTouches = true;
};

// The manager of ManagerContext slot 1; null before it is created.
InputManager* GetInputManagerPtr();
InputManager& GetInputManager();
