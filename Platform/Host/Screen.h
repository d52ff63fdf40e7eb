#pragma once

// The host's screens in place of the phone's: the built-in screen made from the device profile and the
// external screens the event script connects. Sizes in points; modes in pixels. Main thread only.
//
// Connecting posts kScreenDidConnectNotification, disconnecting kScreenDidDisconnectNotification (the
// object is the Screen). A disconnected screen leaves the list but stays alive until ResetScreens, so
// that code holding it can still finish its frame and tear down.

#include <memory>
#include <vector>

#include "Platform/Host/Geometry.h"

// A display mode: its size in pixels.
struct HostScreenMode
{
    int width = 0;
    int height = 0;
    friend bool operator==(const HostScreenMode&, const HostScreenMode&) = default;
};

extern const char* const kScreenDidConnectNotification;
extern const char* const kScreenDidDisconnectNotification;

class Screen
{
public:
    // Overscan compensation values.
    enum
    {
        kOverscanScale = 0,
        kOverscanInsetBounds = 1,
        kOverscanNone = 2,
    };

    // The connected screens, the main screen first, then in connection order. The main screen is made
    // from the device profile on first use.
    static std::vector<Screen*> Screens();
    static Screen* MainScreen();
    // [Limit: id >= 1 (0 is the main screen), width and height > 0, scale > 0] A new external screen of
    // width x height points; null (and a log line) for a bad size or an id in use.
    static Screen* Connect(int id, int widthPoints, int heightPoints, float scale);
    // False (and a log line) for an unknown id or the main screen.
    static bool Disconnect(int id);
    static Screen* Find(int id);
    // Forgets every screen, connected or not (the end of a run).
    static void ResetScreens();

    int GetID() const { return m_ID; }
    bool IsConnected() const { return m_Connected; }
    // In points; origin (0, 0).
    CGRect bounds() const { return CGRect{0.0, 0.0, m_WidthPoints, m_HeightPoints}; }
    float scale() const { return m_Scale; }
    // Answered only from system 8.0 on (respondsToNativeScale): the same value as scale here.
    bool respondsToNativeScale() const;
    float nativeScale() const { return m_Scale; }
    // External screens offer a preferred mode and overscan compensation; the built-in one neither.
    bool respondsToPreferredMode() const { return m_ID != 0; }
    bool respondsToOverscanCompensation() const { return m_ID != 0; }
    HostScreenMode preferredMode() const { return m_Modes.empty() ? HostScreenMode() : m_Modes.front(); }
    const std::vector<HostScreenMode>& availableModes() const { return m_Modes; }
    HostScreenMode currentMode() const { return m_CurrentMode; }
    void setCurrentMode(const HostScreenMode& mode) { m_CurrentMode = mode; }
    int overscanCompensation() const { return m_Overscan; }
    void setOverscanCompensation(int value) { m_Overscan = value; }

    Screen(int id, double widthPoints, double heightPoints, float scale);

private:
    int m_ID;
    double m_WidthPoints;
    double m_HeightPoints;
    float m_Scale;
    std::vector<HostScreenMode> m_Modes;
    HostScreenMode m_CurrentMode;
    int m_Overscan = kOverscanScale;
    bool m_Connected = true;
};
