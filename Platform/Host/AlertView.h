#pragma once

// The platform's alert in place of the phone's: a title, a message, a cancel button and further buttons
// (indices 0, 1, 2 ... in that order, the cancel button first when there is one), a tag and a delegate
// told which button was pressed. Showing prints "alert: TITLE | MESSAGE | 0: ... | 1: ..." on standard
// output; the shown alerts are kept (the caller may drop its reference) until dismissed, the last one
// shown on top. The event script's "alert-button I" presses a button of the topmost. Main thread only.

#include <memory>
#include <string>
#include <vector>

class AlertView;

class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    // alertView:clickedButtonAtIndex:; the alert is dismissed after it returns.
    virtual void AlertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) = 0;
};

class AlertView : public std::enable_shared_from_this<AlertView>
{
public:
    // cancelButtonTitle null: no cancel button. The delegate is not owned and must outlive the shown
    // alert (or be cleared with SetDelegate).
    static std::shared_ptr<AlertView> Create(std::string title, std::string message,
                                             AlertViewDelegate* delegate, const char* cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles);

    const std::string& GetTitle() const { return m_Title; }
    const std::string& GetMessage() const { return m_Message; }
    AlertViewDelegate* GetDelegate() const { return m_Delegate; }
    void SetDelegate(AlertViewDelegate* delegate) { m_Delegate = delegate; }
    int GetTag() const { return m_Tag; }
    void SetTag(int tag) { m_Tag = tag; }
    int GetNumberOfButtons() const { return int(m_ButtonTitles.size()); }
    // Empty for an index outside 0 .. count - 1.
    std::string GetButtonTitle(int index) const;
    // -1 without a cancel button.
    int GetCancelButtonIndex() const { return m_HasCancel ? 0 : -1; }
    bool IsVisible() const { return m_Visible; }

    // Prints the alert and puts it on top of the shown alerts; nothing when it is shown already.
    void Show();
    // Takes the alert away without telling the delegate of a press; nothing when it is not shown.
    void Dismiss();
    // The delegate's clickedButtonAtIndex, then the alert is dismissed. False, doing nothing, for an
    // index outside the buttons.
    bool PressButton(int index);

    // The topmost shown alert, or null.
    static std::shared_ptr<AlertView> TopmostShown();
    static size_t ShownCount();
    // Dismisses every shown alert (end of a run).
    static void DismissAll();

private:
    AlertView() = default;

    std::string m_Title;
    std::string m_Message;
    AlertViewDelegate* m_Delegate = nullptr;
    std::vector<std::string> m_ButtonTitles;
    bool m_HasCancel = false;
    bool m_Visible = false;
    int m_Tag = 0;
};

// The event script's "alert-button": presses button I of the topmost shown alert; a press with no alert
// shown, or of a button the alert lacks, is reported on the platform log (naming the script line) and
// ignored. Whether a button was pressed.
bool PressShownAlertButton(int buttonIndex, int scriptLine);
