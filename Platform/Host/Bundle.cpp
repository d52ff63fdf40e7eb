/*
 * Finds files in one folder and caches the dictionary parsed from its Info.plist. SetPath comes
 * first and resets the cache; the first lookup after it reads the file, and later ones answer from
 * memory. Read failures go to the log and leave an empty dictionary, so callers see missing keys
 * rather than an error.
 */
#include "Platform/Host/Bundle.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Runtime/Foundation/Log/LogAssert.h"

namespace
{
// Info.plist files are a few kilobytes; anything this large is no information dictionary.
constexpr std::uintmax_t kMaxInfoFileBytes = 1u << 20;
} // namespace

Bundle& Bundle::Main()
{
    static Bundle s_Main;
    return s_Main;
}

void Bundle::SetPath(const std::string& path)
{
    // The cache belongs to the old folder, so the next lookup must read again. String pointers
    // from GetInfoString do not outlive this call.
    m_InfoLoaded = false;
    PropertyListValue releasedInfo = std::move(m_Info);
    m_Info = PropertyListValue();
    m_Info.kind = PropertyListValue::kDictionary;
    if (path.empty())
    {
        std::string releasedPath = std::move(m_Path);
        m_Path = std::string();
        return;
    }
    std::error_code ignored;
    m_Path = std::filesystem::absolute(path, ignored).lexically_normal().string();
    while (m_Path.size() > 1 && m_Path.back() == '/')
        m_Path.pop_back();
}

const PropertyListValue& Bundle::GetInfoDictionary()
{
    if (m_InfoLoaded)
        return m_Info;
    // Set before the read, so a missing or malformed file is logged once and not tried again until
    // SetPath.
    m_InfoLoaded = true;
    m_Info = PropertyListValue();
    m_Info.kind = PropertyListValue::kDictionary;
    std::string file = m_Path + "/Info.plist";
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
    {
        WarningFormat("Info.plist is missing in %s; the defaults are used", m_Path.c_str());
        return m_Info;
    }
    std::string text;
    if (size <= kMaxInfoFileBytes)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        text = contents.str();
    }
    PropertyListValue parsed;
    std::string reason;
    if (size > kMaxInfoFileBytes)
        reason = "larger than 1 MiB";
    else if (ParsePropertyList(text, parsed, reason) && parsed.kind != PropertyListValue::kDictionary)
        reason = "the top value is no dictionary";
    // Text in reason marks failure; parsed replaces the empty dictionary only without it.
    if (!reason.empty())
    {
        ErrorFormat("Info.plist in %s is malformed (%s); the defaults are used", m_Path.c_str(),
                    reason.c_str());
        return m_Info;
    }
    m_Info = std::move(parsed);
    return m_Info;
}

const std::string* Bundle::GetInfoString(const std::string& key)
{
    const PropertyListValue* value = GetInfoDictionary().Find(key);
    return value != nullptr && value->kind == PropertyListValue::kString ? &value->text : nullptr;
}

std::string Bundle::PathForResource(const std::string& name, const std::string& type) const
{
    // Two dots anywhere in the name refuse it, so "a..b" fails as well as "../a".
    if (m_Path.empty() || name.empty() || name.find("..") != std::string::npos)
        return std::string();
    std::string path = m_Path + "/" + name + (type.empty() ? "" : "." + type);
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path : std::string();
}
