#pragma once

// Received local and remote notifications, the remote-notification device token and the registration
// error, as the application delegate hands them over (main thread). A local notification is kept as a
// copy of its JSON text; a remote one as the record parsed from its JSON payload. Each pending list keeps
// the newest kMaxPendingNotifications, dropping the oldest.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/PropertyList.h"

constexpr size_t kMaxPendingNotifications = 64;

struct RemoteNotificationRecord
{
    // "aps" -> "alert": the text, or the "body" text of an alert dictionary.
    std::string alertBody;
    // "aps" -> "alert" -> "show-view" of an alert dictionary.
    bool showView = true;
    // "aps" -> "badge".
    int32_t badge = 0;
    // "aps" -> "sound".
    std::string soundName;
    // Every top-level key other than "aps", with its value; null when there is none.
    std::unique_ptr<PropertyListValue> userInfo;
};

// Fills a record that starts with the defaults from the payload dictionary. Values of the wrong kind are
// ignored: "alert" takes a text or a dictionary ("body" a text, "show-view" a bool or number), "badge" a
// number, bool or text (its leading integer; numbers beyond 32 bits keep their low 32), "sound" a text.
void ParseRemoteNotification(RemoteNotificationRecord& record, const PropertyListValue& dictionary);
// Keeps a copy of the token's bytes (the last one given).
void StoreDeviceToken(const void* bytes, int length);
// The error's description, or "unknown error" for a null or empty one.
void StoreRemoteNotificationError(const char* description);

// The delegate's hand-over (behind KavraQueueLocalNotification and the other entry points). A remote
// payload that is not a JSON object is reported ("Remote notification ignored: ...") and not queued.
void KavraQueueLocalNotificationCopy(const char* notification);
void KavraQueueRemoteNotificationCopy(const char* notification);
void ForwardDeviceToken(const void* bytes, int length);
void ForwardRemoteNotificationError(const char* error);

size_t GetPendingLocalNotificationCount();
size_t GetPendingRemoteNotificationCount();
// Index 0 is the oldest kept; empty (null) beyond the end.
std::string GetPendingLocalNotification(size_t index);
const RemoteNotificationRecord* GetPendingRemoteNotification(size_t index);
// The token's bytes as lowercase hexadecimal; empty before any.
std::string GetDeviceTokenHex();
std::string GetRemoteNotificationError();
// Empties both lists and forgets the token and error.
void ClearPendingNotifications();
