#include "Runtime/Player/SerializedFile/PathNamePersistentManager.h"

#include <cstring>

#include "Runtime/Foundation/Utilities/StringUtility.h"

int PathNamePersistentManager::LookupFileIndex(const std::string& path, bool create)
{
    if (m_LastIndex >= 0 && path == m_LastPath)
        return m_LastIndex;
    std::string key = StringToLowerAscii(path);
    auto it = m_PathMap.find(key);
    int fileIndex = -1;
    if (it != m_PathMap.end())
        fileIndex = it->second;
    else if (!create)
        return -1;
    else
    {
        fileIndex = int(m_Paths.size());
        m_PathMap.emplace(std::move(key), fileIndex);
        m_Paths.push_back(path);
        AppendFileSlot();
    }
    m_LastPath = path;
    m_LastIndex = fileIndex;
    return fileIndex;
}

int PathNamePersistentManager::LookupFileIndex(const EngineString& path, bool create)
{
    if (m_LastIndex >= 0 && path.size() == m_LastPath.size() &&
        std::memcmp(path.data(), m_LastPath.data(), path.size()) == 0)
        return m_LastIndex;
    return LookupFileIndex(std::string(path.data(), path.size()), create);
}

std::string PathNamePersistentManager::FileIndexToPath(int fileIndex) const
{
    if (fileIndex < 0 || size_t(fileIndex) >= m_Paths.size())
        return std::string();
    return m_Paths[size_t(fileIndex)];
}

EngineString PathNamePersistentManager::FileIndexToEnginePath(int fileIndex) const
{
    std::string path = FileIndexToPath(fileIndex);
    return EngineString(path.data(), path.size());
}
