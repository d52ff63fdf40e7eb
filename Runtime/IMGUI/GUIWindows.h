#pragma once

// The GUI windows and their focus, owned by the GUI state between passes and by the GUI manager's
// persistent state across them. The windows themselves (their lists, focus order and calls) join here
// with the window code; until then a list holds nothing.
class GUIWindowList
{
public:
    GUIWindowList() = default;
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;
    ~GUIWindowList() = default;

    // The ID of the window whose function runs now; -1 outside window functions.
    int GetCurrentWindowID() const { return m_CurrentWindowID; }
    void SetCurrentWindowID(int id) { m_CurrentWindowID = id; }

private:
    int m_CurrentWindowID = -1;
};
