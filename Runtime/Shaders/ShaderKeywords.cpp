#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Foundation/Log/LogAssert.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace
{
const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT",          "DIRECTIONAL",    "DIRECTIONAL_COOKIE", "POINT",           "POINT_COOKIE",
    "SHADOWS_OFF",   "SHADOWS_DEPTH",  "SHADOWS_SCREEN",     "SHADOWS_CUBE",    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON",  "HDR_LIGHT_PREPASS_ON"};

std::mutex s_KeywordLock;
// Made on first use and freed by CleanupShaderKeywords, never by a static destructor: programs that never
// clean the shader layer up (the tools) would otherwise free it after the memory manager has torn down its
// allocators, where the free is dropped and the pointer forgotten.
std::map<std::string, int>* s_Keywords = nullptr;
// Names refused for want of room, each warned about once.
std::set<std::string> s_RefusedKeywords;

void InitKeywordsLocked()
{
    delete s_Keywords;
    s_Keywords = new std::map<std::string, int>();
    for (int i = 0; i < kBuiltinShaderKeywordCount; ++i)
        s_Keywords->emplace(kBuiltinKeywords[i], i);
}
} // namespace

void InitShaderKeywords()
{
    std::lock_guard<std::mutex> lock(s_KeywordLock);
    InitKeywordsLocked();
}

int GetShaderKeywordIndex(const std::string& name)
{
    bool warn = false;
    {
        std::lock_guard<std::mutex> lock(s_KeywordLock);
        if (!s_Keywords)
            InitKeywordsLocked();
        auto found = s_Keywords->find(name);
        if (found != s_Keywords->end())
            return found->second;
        const int count = static_cast<int>(s_Keywords->size());
        if (count < kMaxShaderKeywords)
        {
            s_Keywords->emplace(name, count);
            return count;
        }
        warn = s_RefusedKeywords.insert(name).second;
    }
    if (warn)
        WarningFormat("Shader keyword '%s' ignored: at most %d keywords can be registered", name.c_str(),
                      int(kMaxShaderKeywords));
    return kMaxShaderKeywords;
}

ShaderKeywordSet& GetGlobalShaderKeywords()
{
    static ShaderKeywordSet s_GlobalKeywords = 0;
    return s_GlobalKeywords;
}

void CleanupShaderKeywords()
{
    GetGlobalShaderKeywords() = 0;
    std::lock_guard<std::mutex> lock(s_KeywordLock);
    delete s_Keywords;
    s_Keywords = nullptr;
    s_RefusedKeywords.clear();
}

std::string GetShaderKeywordName(int index)
{
    std::lock_guard<std::mutex> lock(s_KeywordLock);
    if (s_Keywords)
    {
        for (const auto& entry : *s_Keywords)
            if (entry.second == index)
                return entry.first;
    }
    return std::string();
}
