#include <gtest/gtest.h>

#include <string>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/NotificationStore.h"

namespace
{
class NotificationStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ClearPendingNotifications(); }
    void TearDown() override { ClearPendingNotifications(); }

    // The record of one payload: "alertBody|showView|badge|sound|userInfo keys".
    static std::string Parsed(const std::string& json)
    {
        PropertyListValue payload;
        std::string error;
        if (!ParseJSONValue(json, payload, error))
            return "malformed: " + error;
        RemoteNotificationRecord record;
        ParseRemoteNotification(record, payload);
        std::string keys = record.userInfo == nullptr ? "none" : "";
        if (record.userInfo != nullptr)
            for (const auto& entry : record.userInfo->dictionary)
                keys += (keys.empty() ? "" : ",") + entry.first;
        return record.alertBody + "|" + (record.showView ? "true" : "false") + "|" +
               std::to_string(record.badge) + "|" + record.soundName + "|" + keys;
    }
};

TEST_F(NotificationStoreTest, PayloadsParseIntoRecords)
{
    const struct
    {
        const char* json;
        const char* record;
    } cases[] = {
        {"{}", "|true|0||none"},
        {"{\"aps\":{}}", "|true|0||none"},
        {"{\"aps\":{\"alert\":\"Race ready\"}}", "Race ready|true|0||none"},
        {"{\"aps\":{\"alert\":{\"body\":\"Hi\",\"show-view\":false}}}", "Hi|false|0||none"},
        // A dictionary without "body" leaves the text empty.
        {"{\"aps\":{\"alert\":{\"show-view\":0}}}", "|false|0||none"},
        {"{\"aps\":{\"badge\":3,\"sound\":\"horn.caf\"}}", "|true|3|horn.caf|none"},
        {"{\"aps\":{\"badge\":\"12\"}}", "|true|12||none"},
        {"{\"aps\":{\"badge\":2.9}}", "|true|2||none"},
        {"{\"aps\":{\"badge\":4294967301}}", "|true|5||none"},
        {"{\"aps\":{\"badge\":1e300}}", "|true|2147483647||none"},
        // Values of the wrong kind are ignored.
        {"{\"aps\":{\"alert\":42}}", "|true|0||none"},
        {"{\"aps\":{\"alert\":[\"x\"],\"sound\":7}}", "|true|0||none"},
        {"{\"aps\":{\"alert\":{\"body\":5,\"show-view\":\"no\"}}}", "|true|0||none"},
        {"{\"aps\":{\"badge\":{\"count\":1}}}", "|true|0||none"},
        {"{\"aps\":{\"badge\":null,\"sound\":null}}", "|true|0||none"},
        {"{\"aps\":\"not a dictionary\"}", "|true|0||none"},
        // Every other top-level key goes to userInfo, in order.
        {"{\"aps\":{\"alert\":\"a\"},\"race\":7}", "a|true|0||race"},
        {"{\"car\":{\"id\":1},\"aps\":{},\"track\":\"x\"}", "|true|0||car,track"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parsed(c.json), c.record) << c.json;
}

TEST_F(NotificationStoreTest, UserInfoKeepsTheValues)
{
    KavraQueueRemoteNotification("{\"aps\":{},\"race\":{\"id\":7,\"names\":[\"a\",\"b\"]}}");
    const RemoteNotificationRecord* record = GetPendingRemoteNotification(0);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->userInfo, nullptr);
    const PropertyListValue* race = record->userInfo->Find("race");
    ASSERT_NE(race, nullptr);
    ASSERT_NE(race->Find("id"), nullptr);
    EXPECT_EQ(race->Find("id")->integer, 7);
    EXPECT_EQ(race->Find("names")->array.size(), 2u);
}

TEST_F(NotificationStoreTest, MalformedRemotePayloadsAreReportedAndNotQueued)
{
    ScopedLogCapture log;
    KavraQueueRemoteNotification("{\"aps\":");
    KavraQueueRemoteNotification("[1,2]");
    KavraQueueRemoteNotification(nullptr);
    EXPECT_EQ(GetPendingRemoteNotificationCount(), 0u);
    ASSERT_EQ(log.Count(), 3u) << log.All();
    EXPECT_EQ(MessageOf(log.Texts()[0]), "Remote notification ignored: value expected at byte 7");
    EXPECT_EQ(MessageOf(log.Texts()[1]), "Remote notification ignored: the payload is not a dictionary");
    EXPECT_EQ(MessageOf(log.Texts()[2]), "Remote notification ignored: value expected at byte 0");
}

TEST_F(NotificationStoreTest, PendingListsKeepTheNewestSixtyFour)
{
    for (int i = 0; i < 70; ++i)
    {
        KavraQueueLocalNotification(("{\"n\":" + std::to_string(i) + "}").c_str());
        KavraQueueRemoteNotification(("{\"aps\":{\"badge\":" + std::to_string(i) + "}}").c_str());
    }
    ASSERT_EQ(GetPendingLocalNotificationCount(), kMaxPendingNotifications);
    ASSERT_EQ(GetPendingRemoteNotificationCount(), kMaxPendingNotifications);
    EXPECT_EQ(GetPendingLocalNotification(0), "{\"n\":6}");
    EXPECT_EQ(GetPendingLocalNotification(63), "{\"n\":69}");
    EXPECT_EQ(GetPendingRemoteNotification(0)->badge, 6);
    EXPECT_EQ(GetPendingRemoteNotification(63)->badge, 69);
    EXPECT_EQ(GetPendingRemoteNotification(64), nullptr);
}

TEST_F(NotificationStoreTest, TheLastTokenAndErrorAreKept)
{
    const uint8_t first[] = {1, 2};
    const uint8_t second[] = {0xab, 0x00, 0xcd};
    KavraSetDeviceToken(first, 2);
    KavraSetDeviceToken(second, 3);
    EXPECT_EQ(GetDeviceTokenHex(), "ab00cd");
    KavraSetDeviceToken(nullptr, 4);
    EXPECT_EQ(GetDeviceTokenHex(), "");

    EXPECT_EQ(GetRemoteNotificationError(), "");
    KavraSetRemoteNotificationError("no network");
    EXPECT_EQ(GetRemoteNotificationError(), "no network");
    KavraSetRemoteNotificationError("");
    EXPECT_EQ(GetRemoteNotificationError(), "unknown error");
    KavraSetRemoteNotificationError(nullptr);
    EXPECT_EQ(GetRemoteNotificationError(), "unknown error");
}
} // namespace
