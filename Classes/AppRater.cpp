#include "Classes/AppRater.h"

#include <cstdlib>

#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/HostLog.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Scripting/ScriptMessageQueue.h"
#include "Runtime/iOS/DeviceIdentity.h"
#include "Runtime/iOS/PlatformUtilities.h"
#include "Runtime/iOS/iPhoneWWW.h"

namespace
{
constexpr const char* kLastTimeKey = "LastTime";
constexpr const char* kGamePlayCountKey = "GamePlayCount";
constexpr const char* kNeverRateKey = "NeverRate";
constexpr int64_t kSecondsPerDay = 86400;

// "AppRated_%@" formatted with "1".
std::string RatedKey()
{
    return FormatString("AppRated_%s", "1").c_str();
}

// Unavailable (--rating unavailable): the entry does nothing but say so on the platform log.
bool Unavailable(const char* entry)
{
    if (GetHostEnvironment().options.ratingAvailable)
        return false;
    HostLog("%s: the rating prompt is unavailable", entry);
    return true;
}

void SendToGame(const std::string& objectName, const char* method)
{
    KavraSendMessage(objectName.c_str(), method, "");
}

// Every occurrence in the template, once: a replacement that holds the pattern is not scanned again.
std::string ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement)
{
    std::string result;
    size_t from = 0;
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, from))
    {
        result.append(text, from, at - from);
        result += replacement;
        from = at + pattern.size();
    }
    result.append(text, from, std::string::npos);
    return result;
}
} // namespace

AppRater& AppRater::SharedController()
{
    static AppRater s_Shared;
    return s_Shared;
}

void AppRater::SetUp()
{
    if (GetInternetReachability() == 0)
        return;
    if (!m_ShouldAutoShow)
        return;
    if (GetNeverRate() || GetAppRate())
    {
        if (m_ShouldShowEachTime)
            ShowReviewAlert();
        return;
    }
    const double now = HostWallClockSeconds();
    const double lastTime = LoadTimeFromKey(kLastTimeKey);
    const double elapsed = now - lastTime;
    // In 64 bits: a day count above 24855 would overflow 32.
    const int64_t limit = int64_t(m_NumberOfDays) * kSecondsPerDay;
    const bool lastTimeWasSet = lastTime != 0.0;
    if (!lastTimeWasSet)
        SaveTime(now, kLastTimeKey);
    int64_t count = LoadGamePlayCountFromKey(kGamePlayCountKey);
    count = count < INT64_MAX ? count + 1 : count;
    SaveGamePlayCount(count, kGamePlayCountKey);
    if (m_ShouldShowEachTime || (lastTimeWasSet && elapsed > double(limit)) || count >= m_NumberOfGamePlays)
        ShowReviewAlert();
}

void AppRater::ShowReviewAlert()
{
    if (m_ShouldAutoShow)
    {
        SaveGamePlayCount(0, kGamePlayCountKey);
        SaveTime(0.0, kLastTimeKey);
    }
    std::shared_ptr<AlertView> alert;
    if (m_ButtonCount == 3)
        alert = AlertView::Create(m_ReviewTitle, m_ReviewMessage, this, m_NeverRemindTitle.c_str(),
                                  {m_ReviewNowTitle, m_ReviewLaterTitle});
    else if (m_ButtonCount == 2)
        alert = AlertView::Create(m_ReviewTitle, m_ReviewMessage, this, m_ReviewLaterTitle.c_str(),
                                  {m_ReviewNowTitle});
    else
        return;
    alert->SetTag(kAlertTag);
    alert->Show();
}

void AppRater::AlertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex)
{
    if (alert.GetTag() != kAlertTag)
        return;
    if (m_ButtonCount == 3)
    {
        if (buttonIndex == 1)
        {
            ReviewNowPressed();
            SendToGame(m_ObjectName, "ReviewNowPressed");
        }
        else if (buttonIndex == 2)
        {
            ReviewLaterPressed();
            SendToGame(m_ObjectName, "ReviewLaterPressed");
        }
        else if (buttonIndex == 0)
        {
            NeverRemindMePressed();
            SendToGame(m_ObjectName, "NeverRemindPressed");
        }
    }
    else if (m_ButtonCount == 2)
    {
        if (buttonIndex == 1)
        {
            ReviewNowPressed();
            SendToGame(m_ObjectName, "ReviewNowPressed");
        }
        else if (buttonIndex == 0)
        {
            ReviewLaterPressed();
            SendToGame(m_ObjectName, "ReviewLaterPressed");
        }
    }
}

void AppRater::ReviewNowPressed()
{
    OpenURL();
    SaveAppRate();
}

void AppRater::NeverRemindMePressed()
{
    SaveNeverRate();
}

std::string AppRater::ReviewPageURL(float systemVersion, const std::string& appId,
                                    const std::string& storeHost, const std::string& legacyStoreHost)
{
    std::string address;
    if (systemVersion >= 8.0f)
        address = "itms-apps://" + storeHost +
                  "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=APP_ID&onlyLatestVersion=true"
                  "&pageNumber=0&sortOrdering=1&type=Purple+Software";
    else if (systemVersion >= 7.0f)
        address = "itms-apps://" + storeHost + "/app/idAPP_ID";
    else
        address = "itms-apps://" + legacyStoreHost +
                  "/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=APP_ID";
    return ReplaceAll(address, "APP_ID", appId);
}

void AppRater::OpenURL()
{
    const char* version = KavraSystemVersion();
    const float systemVersion = version != nullptr ? std::strtof(version, nullptr) : 0.0f;
    const HostOptions& options = GetHostEnvironment().options;
    OpenPlatformURL(
        ReviewPageURL(systemVersion, m_AppId, options.storeHost, options.storeHostLegacy).c_str());
}

void AppRater::SaveTime(double seconds, const char* key)
{
    PlayerPrefs::SetDouble(key, seconds);
    PlayerPrefs::Sync();
}

double AppRater::LoadTimeFromKey(const char* key)
{
    return PlayerPrefs::GetDouble(key);
}

void AppRater::SaveGamePlayCount(int64_t count, const char* key)
{
    PlayerPrefs::SetInt64(key, count);
    PlayerPrefs::Sync();
}

int64_t AppRater::LoadGamePlayCountFromKey(const char* key)
{
    return PlayerPrefs::GetInt64(key);
}

void AppRater::SaveNeverRate()
{
    PlayerPrefs::SetBool(kNeverRateKey, true);
    PlayerPrefs::Sync();
}

bool AppRater::GetNeverRate()
{
    return PlayerPrefs::GetBool(kNeverRateKey);
}

void AppRater::SaveAppRate()
{
    PlayerPrefs::SetBool(RatedKey().c_str(), true);
    PlayerPrefs::Sync();
}

bool AppRater::GetAppRate()
{
    return PlayerPrefs::GetBool(RatedKey().c_str());
}

extern "C" void AppRaterConfigure(const char* appId, const char* reviewTitle, const char* reviewMessage,
                                  const char* reviewNowTitle, const char* reviewLaterTitle,
                                  const char* neverRemindTitle, bool shouldShowEachTime, int numberOfDays,
                                  int numberOfGamePlays, bool shouldAutoShow, const char* objectName)
{
    if (Unavailable("AppRaterConfigure"))
        return;
    const struct
    {
        const char* name;
        const char* text;
    } required[] = {{"appId", appId},
                    {"reviewTitle", reviewTitle},
                    {"reviewMessage", reviewMessage},
                    {"reviewNowTitle", reviewNowTitle},
                    {"reviewLaterTitle", reviewLaterTitle},
                    {"objectName", objectName}};
    for (const auto& text : required)
        if (text.text == nullptr)
        {
            ErrorString(FormatString("AppRaterConfigure: %s is null; the rating prompt is not configured",
                                     text.name));
            return;
        }
    AppRater& rater = AppRater::SharedController();
    rater.Initialize();
    rater.SetObjectName(objectName);
    rater.SetShouldAutoShow(shouldAutoShow);
    rater.SetAppId(appId);
    rater.SetReviewTitle(reviewTitle);
    rater.SetReviewMessage(reviewMessage);
    rater.SetReviewNowTitle(reviewNowTitle);
    rater.SetReviewLaterTitle(reviewLaterTitle);
    if (neverRemindTitle != nullptr)
    {
        rater.SetButtonCount(3);
        rater.SetNeverRemindTitle(neverRemindTitle);
    }
    else
        rater.SetButtonCount(2);
    rater.SetShouldShowEachTime(shouldShowEachTime);
    rater.SetNumberOfDays(numberOfDays);
    rater.SetNumberOfGamePlays(numberOfGamePlays);
    rater.SetUp();
}

extern "C" void AppRaterShowPrompt()
{
    if (Unavailable("AppRaterShowPrompt"))
        return;
    AppRater::SharedController().ShowReviewAlert();
}

extern "C" void AppRaterOpenReviewPage()
{
    if (Unavailable("AppRaterOpenReviewPage"))
        return;
    AppRater::SharedController().OpenURL();
}
