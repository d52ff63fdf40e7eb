/*
 * Builds alerts, prints them when shown and tracks the shown ones in a list of shared references.
 * A scripted press goes from PressShownAlertButton to PressButton of the last alert in the list,
 * which tells the delegate and then calls Dismiss. m_Visible mirrors membership of the list, so
 * whatever changes one must change the other.
 */
#include "Platform/Host/AlertView.h"

#include <algorithm>
#include <cstdio>

#include "Platform/Host/HostLog.h"

namespace
{
// Oldest first; the last is on top.
std::vector<std::shared_ptr<AlertView>>& ShownAlerts()
{
    static std::vector<std::shared_ptr<AlertView>> s_Shown;
    return s_Shown;
}
} // namespace

std::shared_ptr<AlertView> AlertView::Create(std::string title, std::string message,
                                             AlertViewDelegate* delegate, const char* cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles)
{
    // The constructor is private, which rules out make_shared. The alert must be owned by a
    // shared_ptr from the start because Show, Dismiss and PressButton call shared_from_this.
    std::shared_ptr<AlertView> alert(new AlertView());
    alert->m_Title = std::move(title);
    alert->m_Message = std::move(message);
    alert->m_Delegate = delegate;
    alert->m_HasCancel = cancelButtonTitle != nullptr;
    // The cancel title goes in first, which is what lets GetCancelButtonIndex answer 0.
    if (alert->m_HasCancel)
        alert->m_ButtonTitles.push_back(cancelButtonTitle);
    for (std::string& other : otherButtonTitles)
        alert->m_ButtonTitles.push_back(std::move(other));
    return alert;
}

std::string AlertView::GetButtonTitle(int index) const
{
    // The range is checked while the index is still signed; converted first, -1 would become a
    // huge size_t.
    return index >= 0 && index < GetNumberOfButtons() ? m_ButtonTitles[size_t(index)] : std::string();
}

void AlertView::Show()
{
    if (m_Visible)
        return;
    // With title "Quit", message "Sure?" and buttons "No" and "Yes" the line is "alert: Quit |
    // Sure? | 0: No | 1: Yes". The flush makes it visible at once to a program reading the output
    // through a pipe.
    std::string line = "alert: " + m_Title + " | " + m_Message;
    for (size_t i = 0; i < m_ButtonTitles.size(); ++i)
        line += " | " + std::to_string(i) + ": " + m_ButtonTitles[i];
    line += "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    m_Visible = true;
    ShownAlerts().push_back(shared_from_this());
}

void AlertView::Dismiss()
{
    if (!m_Visible)
        return;
    m_Visible = false;
    std::vector<std::shared_ptr<AlertView>>& shown = ShownAlerts();
    // Kept alive until the end of the call: the list may hold the last reference.
    std::shared_ptr<AlertView> self = shared_from_this();
    shown.erase(std::remove(shown.begin(), shown.end(), self), shown.end());
}

bool AlertView::PressButton(int index)
{
    if (index < 0 || index >= GetNumberOfButtons())
        return false;
    // The delegate may dismiss the alert itself or drop the last outside reference; this one keeps
    // the object valid for the Dismiss below, which then does nothing if the alert is already gone
    // from the list.
    std::shared_ptr<AlertView> self = shared_from_this();
    if (m_Delegate != nullptr)
        m_Delegate->AlertViewClickedButtonAtIndex(*this, index);
    Dismiss();
    return true;
}

std::shared_ptr<AlertView> AlertView::TopmostShown()
{
    const std::vector<std::shared_ptr<AlertView>>& shown = ShownAlerts();
    return shown.empty() ? nullptr : shown.back();
}

size_t AlertView::ShownCount()
{
    return ShownAlerts().size();
}

void AlertView::DismissAll()
{
    std::vector<std::shared_ptr<AlertView>> shown;
    // The shared list is empty before any alert is released: alerts with no other owner are
    // destroyed with the local vector, after the loop. No delegate is told.
    shown.swap(ShownAlerts());
    for (const std::shared_ptr<AlertView>& alert : shown)
        alert->m_Visible = false;
}

bool PressShownAlertButton(int buttonIndex, int scriptLine)
{
    // Holding a reference keeps the alert valid through the press and for the button count in the
    // message below.
    std::shared_ptr<AlertView> alert = AlertView::TopmostShown();
    if (alert == nullptr)
    {
        HostLog("script line %d: alert-button %d: no alert is shown", scriptLine, buttonIndex);
        return false;
    }
    if (!alert->PressButton(buttonIndex))
    {
        HostLog("script line %d: alert-button %d: the alert has %d buttons", scriptLine, buttonIndex,
                alert->GetNumberOfButtons());
        return false;
    }
    return true;
}
