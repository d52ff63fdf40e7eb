// The JSON reader and the remote notifications that arrive as JSON text: the input is the text. It is
// parsed on its own (a refusal names its reason), then handed over as the application delegate does
// (a C text, so it ends at the first NUL): a payload that is a JSON object becomes one pending record,
// anything else is reported and dropped. The same text is also kept as a local notification.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Host/PropertyList.h"
#include "Runtime/iOS/NotificationStore.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: JSON %s\n", what);
    std::abort();
}

void CheckValue(const PropertyListValue& value, int depth)
{
    if (depth > 65)
        Fail("value nested past the depth limit");
    if (value.kind != PropertyListValue::kArray && !value.array.empty())
        Fail("value that is no array holds elements");
    if (value.kind != PropertyListValue::kDictionary && !value.dictionary.empty())
        Fail("value that is no dictionary holds entries");
    for (const PropertyListValue& element : value.array)
        CheckValue(element, depth + 1);
    for (size_t i = 0; i < value.dictionary.size(); ++i)
    {
        // A repeated key keeps its last value: the dictionary holds each key once.
        for (size_t j = 0; j < i; ++j)
            if (value.dictionary[j].first == value.dictionary[i].first)
                Fail("dictionary holds a key twice");
        CheckValue(value.dictionary[i].second, depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    PropertyListValue root;
    std::string error;
    if (ParseJSONValue(text, root, error))
    {
        CheckValue(root, 0);
        if (root.kind == PropertyListValue::kDictionary)
        {
            RemoteNotificationRecord record;
            ParseRemoteNotification(record, root);
            if (record.userInfo != nullptr)
                CheckValue(*record.userInfo, 0);
        }
    }
    else if (error.empty())
        Fail("refused without a reason");

    // The delegate's hand-over sees a C text.
    const std::string handed(text.c_str());
    PropertyListValue handedRoot;
    const bool object =
        ParseJSONValue(handed, handedRoot, error) && handedRoot.kind == PropertyListValue::kDictionary;
    KavraQueueRemoteNotificationCopy(handed.c_str());
    KavraQueueLocalNotificationCopy(handed.c_str());
    if (GetPendingRemoteNotificationCount() != (object ? 1u : 0u))
        Fail("payload queued against its kind");
    if (object && GetPendingRemoteNotification(0) == nullptr)
        Fail("queued record missing");
    if (GetPendingLocalNotification(0) != handed)
        Fail("local notification not kept as given");
    ForwardDeviceToken(data, int(size));
    if (GetDeviceTokenHex().size() != 2 * size)
        Fail("device token not kept whole");
    ForwardRemoteNotificationError(handed.c_str());
    ClearPendingNotifications();
    fuzz::ResetObjects();
    return 0;
}
