#pragma once

// The app-rating prompt the game's rating component configures at start: it counts start-ups and days in
// the preferences store, shows a two- or three-button alert, opens the store's review page and tells the
// game object `objectName` which button was pressed ("ReviewNowPressed", "ReviewLaterPressed",
// "NeverRemindPressed", with the empty text). One shared instance, main thread.
//
// Preferences: "LastTime" (double, seconds since 1970 at which day counting started, 0 = not set),
// "GamePlayCount" (integer, counted start-up checks since the last reset), "NeverRate" and "AppRated_1"
// (bools). Every write is followed by a Sync.

#include <cstdint>
#include <string>

#include "Platform/Host/AlertView.h"

class AppRater : public AlertViewDelegate
{
public:
    static constexpr int kAlertTag = 10;

    static AppRater& SharedController();

    // Does nothing (the configuration calls it first).
    void Initialize() {}

    bool GetShouldShowEachTime() const { return m_ShouldShowEachTime; }
    void SetShouldShowEachTime(bool value) { m_ShouldShowEachTime = value; }
    bool GetShouldAutoShow() const { return m_ShouldAutoShow; }
    void SetShouldAutoShow(bool value) { m_ShouldAutoShow = value; }
    // 3 with a never-remind button, 2 without; other values show nothing.
    int GetButtonCount() const { return m_ButtonCount; }
    void SetButtonCount(int value) { m_ButtonCount = value; }
    int GetNumberOfDays() const { return m_NumberOfDays; }
    void SetNumberOfDays(int value) { m_NumberOfDays = value; }
    int GetNumberOfGamePlays() const { return m_NumberOfGamePlays; }
    void SetNumberOfGamePlays(int value) { m_NumberOfGamePlays = value; }
    const std::string& GetAppId() const { return m_AppId; }
    void SetAppId(const std::string& value) { m_AppId = value; }
    const std::string& GetReviewTitle() const { return m_ReviewTitle; }
    void SetReviewTitle(const std::string& value) { m_ReviewTitle = value; }
    const std::string& GetReviewMessage() const { return m_ReviewMessage; }
    void SetReviewMessage(const std::string& value) { m_ReviewMessage = value; }
    const std::string& GetReviewNowTitle() const { return m_ReviewNowTitle; }
    void SetReviewNowTitle(const std::string& value) { m_ReviewNowTitle = value; }
    const std::string& GetReviewLaterTitle() const { return m_ReviewLaterTitle; }
    void SetReviewLaterTitle(const std::string& value) { m_ReviewLaterTitle = value; }
    const std::string& GetNeverRemindTitle() const { return m_NeverRemindTitle; }
    void SetNeverRemindTitle(const std::string& value) { m_NeverRemindTitle = value; }
    const std::string& GetObjectName() const { return m_ObjectName; }
    void SetObjectName(const std::string& value) { m_ObjectName = value; }
    // Kept for the game; the logic does not use it.
    double GetLastTime() const { return m_LastTime; }
    void SetLastTime(double value) { m_LastTime = value; }

    // The start-up check: with network and automatic showing, counts the start-up (recording "LastTime"
    // on the first counted check) and shows the prompt when it is shown every time, when more than
    // numberOfDays days passed since "LastTime", or at the numberOfGamePlays-th counted start-up.
    void SetUp();
    // Resets both counters when showing automatically, then shows the alert (tag 10) for the button count.
    void ShowReviewAlert();
    void AlertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) override;
    void ReviewNowPressed();
    void ReviewLaterPressed() {}
    void NeverRemindMePressed();
    // Opens the review page for the device's system version.
    void OpenURL();

    void SaveTime(double seconds, const char* key);
    double LoadTimeFromKey(const char* key);
    void SaveGamePlayCount(int64_t count, const char* key);
    int64_t LoadGamePlayCountFromKey(const char* key);
    void SaveNeverRate();
    bool GetNeverRate();
    void SaveAppRate();
    bool GetAppRate();

    // The review page's address for a system version (the platform's float reading of the version text):
    // from 8.0 the review list on the store host, from 7.0 the application page, below 7.0 the review list
    // on the legacy host; every "APP_ID" of the address replaced by appId.
    static std::string ReviewPageURL(float systemVersion, const std::string& appId,
                                     const std::string& storeHost, const std::string& legacyStoreHost);

private:
    AppRater() = default;

    bool m_ShouldShowEachTime = false;
    bool m_ShouldAutoShow = false;
    int m_ButtonCount = 0;
    int m_NumberOfDays = 0;
    int m_NumberOfGamePlays = 0;
    std::string m_AppId;
    std::string m_ReviewTitle;
    std::string m_ReviewMessage;
    std::string m_ReviewNowTitle;
    std::string m_ReviewLaterTitle;
    std::string m_NeverRemindTitle;
    std::string m_ObjectName;
    double m_LastTime = 0.0;
};

// The game's entry points (NUL-terminated UTF-8 texts). Every text but neverRemindTitle is required: a
// null one is reported and nothing is configured. A null neverRemindTitle gives the two-button prompt.
// With the prompt unavailable (the host's --rating unavailable) each entry writes
// "<entry>: the rating prompt is unavailable" on the platform log and does nothing else.
extern "C" void AppRaterConfigure(const char* appId, const char* reviewTitle, const char* reviewMessage,
                                  const char* reviewNowTitle, const char* reviewLaterTitle,
                                  const char* neverRemindTitle, bool shouldShowEachTime, int numberOfDays,
                                  int numberOfGamePlays, bool shouldAutoShow, const char* objectName);
extern "C" void AppRaterShowPrompt();
extern "C" void AppRaterOpenReviewPage();
