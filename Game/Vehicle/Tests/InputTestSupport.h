/*
 * Feeds the engine's input calls from plain fields: Install points the host function tables at
 * lambdas that read the current device, so a changed field shows on the next query without a new
 * install. The lambdas capture nothing and reach the device through one static pointer, so one
 * device answers at a time and must outlive its installation. InputTest owns such a device and
 * installs it after the base set-up.
 */
#pragma once

// A scripted device for the driver-input tests: the sensors and touches the engine's input calls read,
// installed as the platform's answers for one test. Touch positions are screen pixels (origin bottom left).

#include <vector>

#include "Game/Tests/Support/GameTestSupport.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"

namespace inputtest
{
struct ScriptedDevice
{
    bool hasGyroscope = true;
    // Whether the device has a touch screen (scripts' touch-support query).
    bool touchSupported = true;
    float gravity[3] = {0.0f, -1.0f, 0.0f};
    float rotationRate[3] = {0.0f, 0.0f, 0.0f};
    float attitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<HostTouchRecord> touches;
    int gyroEnables = 0;
    float updateInterval = 0.0f;
    bool compensated = false;

    static ScriptedDevice*& Current()
    {
        static ScriptedDevice* s_Current = nullptr;
        return s_Current;
    }

    void Install()
    {
        Current() = this;
        // Static storage keeps the table's address valid after Install returns.
        static InputHostFunctions input;
        input.touchCount = [] { return static_cast<unsigned>(Current()->touches.size()); };
        input.touchByIndex = [](unsigned index, HostTouchRecord& out)
        {
            // An index past the end returns false and leaves the caller's record untouched.
            if (index >= Current()->touches.size())
                return false;
            out = Current()->touches[index];
            return true;
        };
        input.touchSupported = [] { return Current()->touchSupported; };
        input.setCompensateSensors = [](bool on) { Current()->compensated = on; };
        input.gyroRotationRateUnbiased = [](float out[3])
        {
            for (int i = 0; i < 3; ++i)
                out[i] = Current()->rotationRate[i];
        };
        input.gyroGravity = [](float out[3])
        {
            for (int i = 0; i < 3; ++i)
                out[i] = Current()->gravity[i];
        };
        input.gyroAttitude = [](float out[4])
        {
            for (int i = 0; i < 4; ++i)
                out[i] = Current()->attitude[i];
        };
        // Counts switch-ons only: on, off, on gives 2.
        input.setGyroEnabled = [](bool on) { Current()->gyroEnables += on ? 1 : 0; };
        input.setGyroUpdateInterval = [](float seconds) { Current()->updateInterval = seconds; };
        SetInputHostFunctions(&input);
        static ApplicationHostFunctions application;
        application.gyroAvailable = [] { return Current()->hasGyroscope; };
        SetApplicationHostFunctions(&application);
    }

    static void Uninstall()
    {
        SetInputHostFunctions(nullptr);
        SetApplicationHostFunctions(nullptr);
        Current() = nullptr;
    }

    void SetGravity(float x, float y, float z)
    {
        gravity[0] = x;
        gravity[1] = y;
        gravity[2] = z;
    }

    // One touch of the frame.
    void Touch(int finger, float x, float y, int phase)
    {
        // Value-initialised, so fields not set below are zero.
        HostTouchRecord record{};
        record.fingerId = finger;
        record.position[0] = x;
        record.position[1] = y;
        record.rawPosition[0] = x;
        record.rawPosition[1] = y;
        record.phase = phase;
        // Nothing here empties the list, so a test that scripts several frames clears the old
        // touches itself.
        touches.push_back(record);
    }
};

class InputTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        device.Install();
    }
    void TearDown() override
    {
        // Runs while the device member still exists; afterwards the lambdas would follow a
        // dangling pointer.
        ScriptedDevice::Uninstall();
        gametest::GameTest::TearDown();
    }

    ScriptedDevice device;
};
} // namespace inputtest
