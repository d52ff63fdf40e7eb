#include "Runtime/iOS/NotificationStore.h"

#include <cmath>
#include <cstdlib>
#include <deque>

#include "Runtime/Foundation/Log/LogAssert.h"

namespace
{
struct NotificationState
{
    std::deque<std::string> local;
    std::deque<std::unique_ptr<RemoteNotificationRecord>> remote;
    std::string deviceToken;
    std::string registrationError;
};

NotificationState& State()
{
    static NotificationState s_State;
    return s_State;
}

template <class T> void AppendKeepingNewest(std::deque<T>& list, T item)
{
    if (list.size() >= kMaxPendingNotifications)
        list.pop_front();
    list.push_back(std::move(item));
}

// A 64-bit integer cut to its low 32 bits, as a platform number's intValue answers.
int32_t LowBits(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

bool IntValue(const PropertyListValue& value, int32_t& result)
{
    switch (value.kind)
    {
    case PropertyListValue::kInteger:
        result = LowBits(value.integer);
        return true;
    case PropertyListValue::kReal:
        // Truncated toward zero; out of range and NaN are held at the ends (NaN as 0).
        if (std::isnan(value.real))
            result = 0;
        else if (value.real >= 2147483647.0)
            result = INT32_MAX;
        else if (value.real <= -2147483648.0)
            result = INT32_MIN;
        else
            result = static_cast<int32_t>(value.real);
        return true;
    case PropertyListValue::kBoolean:
        result = value.boolean ? 1 : 0;
        return true;
    case PropertyListValue::kString:
        result = LowBits(std::strtoll(value.text.c_str(), nullptr, 10));
        return true;
    default:
        return false;
    }
}

bool BoolValue(const PropertyListValue& value, bool& result)
{
    switch (value.kind)
    {
    case PropertyListValue::kBoolean:
        result = value.boolean;
        return true;
    case PropertyListValue::kInteger:
        result = value.integer != 0;
        return true;
    case PropertyListValue::kReal:
        result = value.real != 0.0;
        return true;
    default:
        return false;
    }
}

void ParseAps(RemoteNotificationRecord& record, const PropertyListValue& aps)
{
    if (const PropertyListValue* alert = aps.Find("alert"))
    {
        if (alert->kind == PropertyListValue::kDictionary)
        {
            const PropertyListValue* body = alert->Find("body");
            if (body != nullptr && body->kind == PropertyListValue::kString)
                record.alertBody = body->text;
            if (const PropertyListValue* showView = alert->Find("show-view"))
                BoolValue(*showView, record.showView);
        }
        else if (alert->kind == PropertyListValue::kString)
            record.alertBody = alert->text;
    }
    if (const PropertyListValue* badge = aps.Find("badge"))
        IntValue(*badge, record.badge);
    if (const PropertyListValue* sound = aps.Find("sound"))
        if (sound->kind == PropertyListValue::kString)
            record.soundName = sound->text;
}
} // namespace

void ParseRemoteNotification(RemoteNotificationRecord& record, const PropertyListValue& dictionary)
{
    for (const auto& [key, value] : dictionary.dictionary)
    {
        if (key == "aps")
        {
            ParseAps(record, value);
            continue;
        }
        if (record.userInfo == nullptr)
        {
            record.userInfo = std::make_unique<PropertyListValue>();
            record.userInfo->kind = PropertyListValue::kDictionary;
        }
        record.userInfo->dictionary.emplace_back(key, value);
    }
}

void StoreDeviceToken(const void* bytes, int length)
{
    const char* data = static_cast<const char*>(bytes);
    State().deviceToken.assign(data != nullptr && length > 0 ? data : "",
                               data != nullptr && length > 0 ? size_t(length) : 0);
}

void StoreRemoteNotificationError(const char* description)
{
    State().registrationError =
        description != nullptr && description[0] != '\0' ? description : "unknown error";
}

void KavraQueueLocalNotificationCopy(const char* notification)
{
    AppendKeepingNewest(State().local, std::string(notification != nullptr ? notification : ""));
}

void KavraQueueRemoteNotificationCopy(const char* notification)
{
    PropertyListValue payload;
    std::string error;
    if (!ParseJSONValue(notification != nullptr ? notification : "", payload, error))
    {
        ErrorString(("Remote notification ignored: " + error).c_str());
        return;
    }
    if (payload.kind != PropertyListValue::kDictionary)
    {
        ErrorString("Remote notification ignored: the payload is not a dictionary");
        return;
    }
    auto record = std::make_unique<RemoteNotificationRecord>();
    ParseRemoteNotification(*record, payload);
    AppendKeepingNewest(State().remote, std::move(record));
}

void ForwardDeviceToken(const void* bytes, int length)
{
    StoreDeviceToken(bytes, length);
}

void ForwardRemoteNotificationError(const char* error)
{
    StoreRemoteNotificationError(error);
}

size_t GetPendingLocalNotificationCount()
{
    return State().local.size();
}

size_t GetPendingRemoteNotificationCount()
{
    return State().remote.size();
}

std::string GetPendingLocalNotification(size_t index)
{
    const std::deque<std::string>& list = State().local;
    return index < list.size() ? list[index] : std::string();
}

const RemoteNotificationRecord* GetPendingRemoteNotification(size_t index)
{
    const auto& list = State().remote;
    return index < list.size() ? list[index].get() : nullptr;
}

std::string GetDeviceTokenHex()
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : State().deviceToken)
    {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    return text;
}

std::string GetRemoteNotificationError()
{
    return State().registrationError;
}

void ClearPendingNotifications()
{
    // Moved out first, so that the released buffers are freed now and not kept as capacity.
    NotificationState released = std::move(State());
    State() = NotificationState();
}
