/*
 * Gives a new path its file index by adding the lower-cased key, the spelling and a base-class
 * file slot in one step, so that one index fits all three, and turns an index back into the path.
 */
#include "Runtime/Player/SerializedFile/PathNamePersistentManager.h"

#include "Runtime/Foundation/Utilities/StringUtility.h"

int PathNamePersistentManager::LookupFileIndex(std::string_view path, bool create)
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
        m_Paths.emplace_back(path);
        AppendFileSlot();
    }
    // Not reached when a lookup fails, so the remembered index belongs to a path that has a slot.
    m_LastPath.assign(path.data(), path.size());
    m_LastIndex = fileIndex;
    return fileIndex;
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
