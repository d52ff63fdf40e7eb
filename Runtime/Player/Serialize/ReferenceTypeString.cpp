#include <map>
#include <mutex>
#include <string>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Player/Serialize/SerializeTraits.h"

namespace serialize_detail
{
const char* GetReferenceTypeString(int classID)
{
    // Type trees are built on the main and the loading thread. Map nodes never move, so the returned
    // text stays valid for the process.
    static std::mutex mutex;
    static std::map<int, std::string> names;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = names.find(classID);
    if (it != names.end())
        return it->second.c_str();
    const std::string& className = Object::ClassIDToString(classID);
    if (className.empty())
        return "PPtr<>"; // not registered yet: asked again once it is
    return names.emplace(classID, "PPtr<" + className + ">").first->second.c_str();
}
} // namespace serialize_detail
