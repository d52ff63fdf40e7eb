/*
 * Turns raw key, mouse and joystick state into smoothed named axes, and answers queries by key
 * code or by axis name. SetKeyState and SetJoystickPosition write the raw state; UpdateAxes then
 * derives joystick row 0 and has each InputAxis read the manager back through its const getters;
 * GetAxis and GetButton search the axes by name. Down bits, up bits and deltas last until
 * InputEndFrame, so UpdateAxes has to run after the writes and before that call. Default axes are
 * built from key names, which needs the key-name tables to exist first.
 */
#include "Runtime/Player/Input/InputManager.h"

#include <cmath>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
// Axis code lookups tolerate any code (an axis may be edited in code); only valid codes can be set.
bool TestBit(const std::bitset<kKeyCodeCount>& bits, int code)
{
    // The range test comes first because bitset::test throws for a position past the end, and a
    // negative code would turn into a huge size_t.
    return IsValidKeyCode(code) && bits.test(size_t(code));
}

// Row 0 passes, because axes with joystick number 0 read it.
bool IsValidJoystickCell(int joyNum, int axis)
{
    return joyNum >= 0 && joyNum < kJoystickRowCount && axis >= 0 && axis < kJoystickAxisCount;
}

void ReportInvalidKeyCode(int code)
{
    ErrorFormat("Invalid key code %d: key codes run from 0 to %d.", code, kKeyCodeCount - 1);
}
} // namespace

// InputAxis ----------------------------------------------------------------------------------------------

void InputAxis::SetupKeyAxis(int positive, int negative, int altPositive, int altNegative)
{
    // With sensitivity 3 a held key takes a third of a second to reach full value: at a delta of
    // 0.02 each update adds 0.06, so the 17th reaches 1. Dead zone and inversion keep their former
    // values.
    m_PositiveButton = positive;
    m_NegativeButton = negative;
    m_AltPositiveButton = altPositive;
    m_AltNegativeButton = altNegative;
    m_Type = kKeyOrButtonAxis;
    m_Gravity = 3.0f;
    m_Sensitivity = 3.0f;
    m_Snap = true;
}

// The rate of 1000 makes the value practically a switch: at a delta of 0.02 the step is 20, which
// Update clamps to 1 on the first update and takes back to 0 on the first one after release.
void InputAxis::SetupButton(int positive, int altPositive)
{
    m_PositiveButton = positive;
    m_AltPositiveButton = altPositive;
    m_NegativeButton = 0;
    m_AltNegativeButton = 0;
    m_Type = kKeyOrButtonAxis;
    m_Gravity = 1000.0f;
    m_Sensitivity = 1000.0f;
    m_Snap = false;
}

// Gravity and snap are left alone, since the mouse branch of Update reads neither.
void InputAxis::SetupMouseAxis(int axis)
{
    m_Type = kMouseMovementAxis;
    m_Axis = axis;
    m_Dead = 0.0f;
    m_Sensitivity = 0.1f;
}

// This also switches inversion off, so a caller that wants an inverted axis must set m_Invert
// afterwards.
void InputAxis::SetupJoystickAxis(int axis)
{
    m_Type = kJoystickAxis;
    m_Axis = axis;
    m_Sensitivity = 1.0f;
    m_Gravity = 0.0f;
    m_Dead = 0.19f;
    m_Snap = false;
    m_Invert = false;
}

bool InputAxis::IsAnyKeyPressed(const InputManager& input) const
{
    // Unused slots hold 0, and that bit is looked up like the rest; they read as not pressed as
    // long as key 0 is never set.
    for (int code : {m_PositiveButton, m_NegativeButton, m_AltPositiveButton, m_AltNegativeButton})
        if (input.IsKeyPressed(code))
            return true;
    return false;
}

bool InputAxis::IsAnyKeyDown(const InputManager& input) const
{
    for (int code : {m_PositiveButton, m_NegativeButton, m_AltPositiveButton, m_AltNegativeButton})
        if (input.IsKeyDownThisFrame(code))
            return true;
    return false;
}

void InputAxis::Update(const InputManager& input, float dt)
{
    // Between updates m_Value is stored with its inversion applied. It is undone here so that the
    // integration below works in key direction, and applied again at the end. Example: a stored
    // -0.4 with the positive key held becomes 0.4, grows by 0.06 to 0.46 and is stored as -0.46.
    // Without this step the snap test would see the wrong sign and keep resetting the axis.
    if (m_Invert)
        m_Value = -m_Value;

    switch (m_Type)
    {
    case kJoystickAxis:
    {
        // The raw value is taken before sensitivity, clamping and dead zone.
        m_RawValue = input.GetJoystickPosition(m_JoyNum, m_Axis);
        // What lies beyond the dead zone is stretched to the full range, so the output starts from
        // 0 at its edge without a jump. With sensitivity 1 and dead 0.19, an input of 0.595 gives
        // (0.595 - 0.19) / 0.81 = 0.5. The clamps are tested first, so a scaled input above 1
        // gives 1 whatever the dead zone.
        float v = m_Sensitivity * m_RawValue;
        if (v > 1.0f)
            m_Value = 1.0f;
        else if (v < -1.0f)
            m_Value = -1.0f;
        else if ((-m_Dead < v && v < m_Dead) || m_Dead >= 1.0f)
            m_Value = 0.0f; // a dead zone of 1 or more covers the whole range (no division by 1 - dead)
        else
            m_Value = (v > 0.0f ? 1.0f : -1.0f) * (std::fabs(v) - m_Dead) / (1.0f - m_Dead);
        break;
    }
    case kMouseMovementAxis:
    {
        float d;
        // An axis number other than 0, 1 and 3 reads the second scroll component; the default
        // scroll axis uses 2.
        if (m_Axis == 0)
            d = input.GetMouseDelta()[0];
        else if (m_Axis == 1)
            d = input.GetMouseDelta()[1];
        else if (m_Axis == 3)
            d = input.GetMouseScrollDelta()[0];
        else
            d = input.GetMouseScrollDelta()[1];
        m_RawValue = d;
        // Neither scaled by dt nor clamped, as the delta is already the movement of one frame: a
        // delta of 40 at sensitivity 0.1 gives 4.
        m_Value = m_Sensitivity * d;
        break;
    }
    case kKeyOrButtonAxis:
    {
        // IsKeyPressed also counts a key that went down and up again within the frame, so a short
        // tap still moves the axis.
        bool positive = input.IsKeyPressed(m_PositiveButton) || input.IsKeyPressed(m_AltPositiveButton);
        bool negative = input.IsKeyPressed(m_NegativeButton) || input.IsKeyPressed(m_AltNegativeButton);
        m_RawValue = 0.0f;
        // Opposite keys together freeze the value and report a raw 0. The empty branch is needed:
        // falling through would let one direction win.
        if (positive && negative)
        {
        }
        else if (positive)
        {
            // With snap, a reversal spends this update on going to 0, and the climb starts with
            // the next one.
            if (m_Snap && m_Value < 0.0f)
                m_Value = 0.0f;
            else
            {
                // Without snap, gravity helps sensitivity while the value is still on the other
                // side: from -0.5 with both at 3 and a delta of 0.02 it goes to -0.44 and then to
                // -0.38.
                m_Value += dt * m_Sensitivity;
                if (m_Value < 0.0f)
                    m_Value += dt * m_Gravity;
            }
            if (m_Value > 1.0f)
                m_Value = 1.0f;
            m_RawValue = 1.0f;
        }
        else if (negative)
        {
            // Mirror image of the positive branch; the two must be changed together.
            if (m_Snap && m_Value > 0.0f)
                m_Value = 0.0f;
            else
            {
                m_Value -= dt * m_Sensitivity;
                if (m_Value > 0.0f)
                    m_Value -= dt * m_Gravity;
            }
            if (m_Value < -1.0f)
                m_Value = -1.0f;
            m_RawValue = -1.0f;
        }
        else if (m_Gravity != 0.0f)
        {
            // With no key held the value falls towards 0 and stops there instead of crossing: 0.05
            // with a step of 0.06 becomes 0, not -0.01. An axis of gravity 0 never gets here and
            // keeps its value.
            float step = m_Gravity * dt;
            if (m_Value > 0.0f)
                m_Value = m_Value - step < 0.0f ? 0.0f : m_Value - step;
            else if (m_Value < 0.0f)
                m_Value = m_Value + step > 0.0f ? 0.0f : m_Value + step;
        }
        break;
    }
    default:
        break;
    }

    if (m_Invert)
    {
        m_Value = -m_Value;
        m_RawValue = -m_RawValue;
    }
}

// Keys are stored by name, not by number. Writing turns code 0 into an empty string, and reading
// turns an empty or unknown name into 0. Both directions go through the key-name tables, so these
// must exist before an axis is transferred.
template <class TransferFunction>
void InputAxis::TransferKey(TransferFunction& transfer, int& code, const char* name)
{
    std::string keyName;
    if constexpr (!TransferFunction::IsReading())
        keyName = code != 0 ? KeyCodeToName(code) : std::string();
    transfer.Transfer(keyName, name, kMetaManagerSettings);
    if constexpr (TransferFunction::IsReading())
        code = KeyCodeFromName(keyName);
}

template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    // An axis holds no object references, so a pass that only remaps them has nothing to visit.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_DescriptiveName, "descriptiveName");
        transfer.Transfer(m_DescriptiveNegativeName, "descriptiveNegativeName");
        TransferKey(transfer, m_NegativeButton, "negativeButton");
        TransferKey(transfer, m_PositiveButton, "positiveButton");
        TransferKey(transfer, m_AltNegativeButton, "altNegativeButton");
        TransferKey(transfer, m_AltPositiveButton, "altPositiveButton");
        transfer.Transfer(m_Gravity, "gravity");
        transfer.Transfer(m_Dead, "dead");
        transfer.Transfer(m_Sensitivity, "sensitivity", kMetaManagerSettings);
        transfer.Transfer(m_Snap, "snap");
        transfer.Transfer(m_Invert, "invert");
        // The two bools take 2 bytes; aligning pads them to the 4 that kMinStoredSize counts, so
        // the type starts on a 4-byte boundary.
        transfer.Align();
        transfer.Transfer(m_Type, "type", kMetaManagerSettings);
        transfer.Transfer(m_Axis, "axis");
        transfer.Transfer(m_JoyNum, "joyNum");
    }
}

// InputManager -------------------------------------------------------------------------------------------

InputManager::InputManager(MemoryLabel label, ObjectCreateMode mode) : GlobalGameManager(label, mode)
{
    // Resolves key names at once. Before InitializeClass has created the tables each name would
    // give 0 and the default axes would have no keys.
    MakeDefaultAxes();
}

InputManager::~InputManager() = default;

void InputManager::Reset()
{
    GlobalGameManager::Reset();
    // MakeDefaultAxes appends, so the old axes have to go first.
    m_Axes.clear();
    m_CompositionString.clear();
    MakeDefaultAxes();
}

void InputManager::SetKeyState(int code, bool down)
{
    if (!IsValidKeyCode(code))
    {
        ReportInvalidKeyCode(code);
        return;
    }
    size_t bit = size_t(code);
    if (down)
    {
        // The held bit is tested before it is changed, so only a real transition counts: a
        // repeated down report for a held key sets no new down bit, and a release of a key that is
        // not held sets no up bit. Down and up within one frame leave both per-frame bits set and
        // the held bit clear.
        if (!m_KeysHeld.test(bit))
            m_KeysDownThisFrame.set(bit);
        m_KeysHeld.set(bit);
    }
    else
    {
        if (m_KeysHeld.test(bit))
            m_KeysUpThisFrame.set(bit);
        m_KeysHeld.reset(bit);
    }
}

bool InputManager::GetKey(int code) const
{
    if (!IsValidKeyCode(code))
    {
        ReportInvalidKeyCode(code);
        return false;
    }
    // The down bit is included so that a key pressed and released between two frames is still seen
    // once.
    return m_KeysHeld.test(size_t(code)) || m_KeysDownThisFrame.test(size_t(code));
}

bool InputManager::GetKeyDown(int code) const
{
    if (!IsValidKeyCode(code))
    {
        ReportInvalidKeyCode(code);
        return false;
    }
    return m_KeysDownThisFrame.test(size_t(code));
}

bool InputManager::GetKeyUp(int code) const
{
    if (!IsValidKeyCode(code))
    {
        ReportInvalidKeyCode(code);
        return false;
    }
    return m_KeysUpThisFrame.test(size_t(code));
}

// An axis may carry an out-of-range code; it reads as not pressed here, where GetKey would log an
// error at every axis update.
bool InputManager::IsKeyPressed(int code) const
{
    return TestBit(m_KeysHeld, code) || TestBit(m_KeysDownThisFrame, code);
}

bool InputManager::IsKeyDownThisFrame(int code) const
{
    return TestBit(m_KeysDownThisFrame, code);
}

float InputManager::GetAxis(const std::string& name) const
{
    // Magnitudes are compared but the signed value is returned: a keyboard axis at 0.3 and a
    // joystick axis of the same name at -0.8 give -0.8.
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
        if (axis.GetName() == name && std::fabs(axis.GetValue()) > std::fabs(result))
            result = axis.GetValue();
    return result;
}

float InputManager::GetAxisRaw(const std::string& name) const
{
    float result = 0.0f;
    for (const InputAxis& axis : m_Axes)
        if (axis.GetName() == name && std::fabs(axis.GetValueRaw()) > std::fabs(result))
            result = axis.GetValueRaw();
    return result;
}

bool InputManager::GetButton(const std::string& name) const
{
    // Reads the key bits, not the smoothed value, so the answer does not depend on UpdateAxes
    // having run.
    for (const InputAxis& axis : m_Axes)
        if (axis.GetName() == name && axis.IsAnyKeyPressed(*this))
            return true;
    return false;
}

bool InputManager::GetButtonDown(const std::string& name) const
{
    // Only key-or-button axes count here, while GetButton accepts an axis of any type.
    for (const InputAxis& axis : m_Axes)
        if (axis.m_Type == kKeyOrButtonAxis && axis.GetName() == name && axis.IsAnyKeyDown(*this))
            return true;
    return false;
}

bool InputManager::HasAxisOrButton(const std::string& name) const
{
    for (const InputAxis& axis : m_Axes)
        if (axis.GetName() == name)
            return true;
    return false;
}

float InputManager::GetJoystickPosition(int joyNum, int axis) const
{
    if (!IsValidJoystickCell(joyNum, axis))
        return 0.0f;
    return m_Joysticks[joyNum][axis];
}

void InputManager::SetJoystickPosition(int joyNum, int axis, float value)
{
    if (!IsValidJoystickCell(joyNum, axis))
    {
        ErrorFormat(
            "Invalid joystick axis (joystick %d, axis %d): joysticks run from 0 to %d, axes from 0 to %d.",
            joyNum, axis, kJoystickRowCount - 1, kJoystickAxisCount - 1);
        return;
    }
    // A value written to row 0 lasts only until the next UpdateAxes, which derives that row from
    // the others.
    m_Joysticks[joyNum][axis] = value;
}

void InputManager::UpdateAxes()
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the delta is 0: key axes stop ramping, while mouse and joystick axes
    // still follow their input because they do not use it.
    UpdateAxes(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::UpdateAxes(float deltaTime)
{
    // Row 0 takes, per axis, the strongest deflection of rows 1 and up: 0.2 on one joystick and
    // -0.7 on another give -0.7. It is zeroed first, or an old peak would never fade, and it must
    // be ready before the axes below read it.
    float* any = m_Joysticks[0];
    for (int axis = 0; axis < kJoystickAxisCount; ++axis)
        any[axis] = 0.0f;
    for (int row = 1; row < kJoystickRowCount; ++row)
        for (int axis = 0; axis < kJoystickAxisCount; ++axis)
            if (std::fabs(m_Joysticks[row][axis]) > std::fabs(any[axis]))
                any[axis] = m_Joysticks[row][axis];

    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Held keys and joystick values survive, since they describe a lasting state. Deltas are cleared
// because a frame without new movement would otherwise count the last one again.
void InputManager::InputEndFrame()
{
    m_KeysDownThisFrame.reset();
    m_KeysUpThisFrame.reset();
    m_MouseDelta[0] = m_MouseDelta[1] = 0.0f;
    m_ScrollDelta[0] = m_ScrollDelta[1] = 0.0f;
    m_InputString.clear();
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.ResetValue();
    // No up bits are raised for the keys let go here. A key still physically down reads as up
    // until it is reported down again, which then counts as a fresh press.
    m_KeysHeld.reset();
    m_KeysDownThisFrame.reset();
    m_KeysUpThisFrame.reset();
    for (auto& row : m_Joysticks)
        for (float& value : row)
            value = 0.0f;
    m_MouseDelta[0] = m_MouseDelta[1] = 0.0f;
    m_ScrollDelta[0] = m_ScrollDelta[1] = 0.0f;
}

void InputManager::MakeDefaultAxes()
{
    auto key = [](const char* name) { return KeyCodeFromName(name); };
    // The returned reference points into the vector and may dangle after the next add, so each
    // axis is set up completely before another is appended.
    auto add = [this](const char* name) -> InputAxis& { return m_Axes.emplace_back(std::string(name)); };

    // Names repeat on purpose: the lookups by name combine the keyboard and the joystick entry of
    // "Horizontal".
    add("Horizontal").SetupKeyAxis(key("right"), key("left"), key("d"), key("a"));
    add("Vertical").SetupKeyAxis(key("up"), key("down"), key("w"), key("s"));
    add("Fire1").SetupButton(key("left ctrl"), key("mouse 0"));
    add("Fire2").SetupButton(key("left alt"), key("mouse 1"));
    add("Fire3").SetupButton(key("left cmd"), key("mouse 2"));
    add("Jump").SetupButton(key("space"), 0);
    add("Mouse X").SetupMouseAxis(0);
    add("Mouse Y").SetupMouseAxis(1);
    add("Mouse ScrollWheel").SetupMouseAxis(2);
    add("Horizontal").SetupJoystickAxis(0);
    InputAxis& vertical = add("Vertical");
    vertical.SetupJoystickAxis(1);
    // Has to follow SetupJoystickAxis, which clears the flag.
    vertical.m_Invert = true;
    add("Fire1").SetupButton(key("joystick button 0"), 0);
    add("Fire2").SetupButton(key("joystick button 1"), 0);
    add("Fire3").SetupButton(key("joystick button 2"), 0);
    add("Jump").SetupButton(key("joystick button 3"), 0);
    MakeDefaultUIAxes();
}

void InputManager::MakeDefaultUIAxes()
{
    auto key = [](const char* name) { return KeyCodeFromName(name); };
    // Appended without looking for existing entries, so a second call leaves duplicates. The two
    // "Submit" axes together accept four keys.
    m_Axes.emplace_back(std::string("Submit")).SetupButton(key("return"), key("joystick button 0"));
    m_Axes.emplace_back(std::string("Submit")).SetupButton(key("enter"), key("space"));
    m_Axes.emplace_back(std::string("Cancel")).SetupButton(key("escape"), key("joystick button 1"));
}

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (!TransferFunction::IsRemappingReferences())
        transfer.Transfer(m_Axes, "m_Axes", kMetaManagerSettings);
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
}

InputManager& GetInputManager()
{
    // Dereferenced without a check, so callers must know that the manager exists;
    // GetInputManagerPtr is the one to use otherwise.
    return *GetInputManagerPtr();
}
