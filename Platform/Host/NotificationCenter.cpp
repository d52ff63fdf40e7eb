/*
 * Delivers named notifications by scanning one flat list of entries in the order they were added.
 * Registering the same observer twice makes two entries, so its callback runs twice per post until
 * a removal erases both.
 */
#include "Platform/Host/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::Default()
{
    static NotificationCenter s_Default;
    return s_Default;
}

void NotificationCenter::AddObserver(const void* observer, const std::string& name,
                                     NotificationCallback callback, const void* object)
{
    // Calling an empty std::function throws, so an empty callback is never stored and Post needs
    // no check.
    if (!callback)
        return;
    m_Entries.push_back(Entry{observer, name, object, std::move(callback)});
}

void NotificationCenter::RemoveObserver(const void* observer, const std::string& name)
{
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                   [&](const Entry& entry) {
                                       return entry.observer == observer &&
                                              (name.empty() || entry.name == name);
                                   }),
                    m_Entries.end());
}

void NotificationCenter::Post(const std::string& name, const void* object, const void* userInfo)
{
    Notification notification{name, object, userInfo};
    // A snapshot: callbacks may add or remove observers.
    std::vector<NotificationCallback> targets;
    // The callbacks are copied, not referenced: one that adds an observer may reallocate
    // m_Entries, and this loop would then be walking freed memory.
    for (const Entry& entry : m_Entries)
        if (entry.name == name && (entry.object == nullptr || entry.object == object))
            targets.push_back(entry.callback);
    for (const NotificationCallback& callback : targets)
        callback(notification);
}

size_t NotificationCenter::CountObservers(const std::string& name) const
{
    return size_t(std::count_if(m_Entries.begin(), m_Entries.end(),
                                [&](const Entry& entry) { return entry.name == name; }));
}

void NotificationCenter::RemoveAllObservers()
{
    // Swapping with an empty vector also gives back the capacity, which clear() would keep.
    std::vector<Entry>().swap(m_Entries);
}
