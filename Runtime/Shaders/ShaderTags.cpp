/*
 * Turns tag texts into small integers: a case-insensitive map leads from text to ID, and a vector
 * indexed by ID leads back to the spelling. Both grow together under one lock, so a new ID is the
 * vector's size before the insertion. A cleanup empties both and raises the generation, by which
 * holders of cached IDs notice that theirs are stale.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include "Runtime/Foundation/Utilities/StringUtility.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Surfex
{
namespace
{
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a.c_str(), b.c_str()) < 0; }
};

std::mutex s_TagLock;
std::map<std::string, ShaderTagID, CaseInsensitiveLess> s_TagIDs;
// Spellings by ID; node-stable storage so returned texts stay valid until cleanup.
std::vector<std::unique_ptr<std::string>> s_TagNames;
uint32_t s_Generation = 0;
} // namespace

ShaderTagID GetShaderTagID(const char* name)
{
    if (name == nullptr)
        return -1;
    std::lock_guard<std::mutex> lock(s_TagLock);
    std::string key(name);
    // If "Queue" was registered as 0, "QUEUE" finds that entry and also gives 0; the next new text
    // gets 1.
    auto found = s_TagIDs.find(key);
    if (found != s_TagIDs.end())
        return found->second;
    const ShaderTagID id = static_cast<ShaderTagID>(s_TagNames.size());
    // The vector copies the key first, because the map then moves it away.
    s_TagNames.push_back(std::make_unique<std::string>(key));
    s_TagIDs.emplace(std::move(key), id);
    return id;
}

const char* GetShaderTagName(ShaderTagID id)
{
    std::lock_guard<std::mutex> lock(s_TagLock);
    if (id < 0 || size_t(id) >= s_TagNames.size())
        return "<unknown tag>";
    return s_TagNames[size_t(id)]->c_str();
}

void CleanupShaderTags()
{
    std::lock_guard<std::mutex> lock(s_TagLock);
    s_TagIDs.clear();
    s_TagNames.clear();
    ++s_Generation;
}

uint32_t GetShaderTagGeneration()
{
    std::lock_guard<std::mutex> lock(s_TagLock);
    return s_Generation;
}

void MergeShaderTags(ShaderTagMap& destination, const ShaderTagMap& source)
{
    for (const auto& entry : source)
        destination.emplace(entry.first, entry.second);
}
} // namespace Surfex
