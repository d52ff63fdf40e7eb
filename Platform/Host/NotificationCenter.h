#pragma once

// Named notifications delivered synchronously on the posting thread (the main thread here). Observers
// are keyed by an owner pointer; one owner may observe several names. What object and userInfo point
// to is fixed per notification name by whoever posts it.

#include <functional>
#include <string>
#include <vector>

struct Notification
{
    std::string name;
    const void* object = nullptr;
    const void* userInfo = nullptr;
};

using NotificationCallback = std::function<void(const Notification&)>;

class NotificationCenter
{
public:
    static NotificationCenter& Default();

    // object: only notifications posted with that object reach the callback; null takes them all.
    void AddObserver(const void* observer, const std::string& name, NotificationCallback callback,
                     const void* object = nullptr);
    // An empty name removes the observer from every name.
    void RemoveObserver(const void* observer, const std::string& name = std::string());
    // Observers added or removed by a callback take effect from the next post.
    void Post(const std::string& name, const void* object = nullptr, const void* userInfo = nullptr);

    size_t CountObservers(const std::string& name) const;
    void RemoveAllObservers();

private:
    struct Entry
    {
        const void* observer;
        std::string name;
        const void* object;
        NotificationCallback callback;
    };
    std::vector<Entry> m_Entries;
};
