#include "Runtime/Player/SerializedFile/PathNamePersistentManager.h"

#include "Runtime/Foundation/Utilities/StringUtility.h"

int PathNamePersistentManager::LookupFileIndex(const std::string& path, bool create)
{
    std::string key = StringToLowerAscii(path);
    auto it = m_PathMap.find(key);
    if (it != m_PathMap.end())
        return it->second;
    if (!create)
        return -1;
    int fileIndex = int(m_Paths.size());
    m_PathMap.emplace(std::move(key), fileIndex);
    m_Paths.push_back(path);
    AppendFileSlot();
    return fileIndex;
}

int PathNamePersistentManager::LookupFileIndex(const EngineString& path, bool create)
{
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
