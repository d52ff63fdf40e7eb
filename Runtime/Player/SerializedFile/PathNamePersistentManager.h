#pragma once
// The persistent manager that names files by path: paths are matched without regard to ASCII case
// (only A to Z fold), and the first spelling of a path is the one it keeps. File indices are 0, 1, 2...
// in order of creation and are never removed. The caller holds the manager's main lock.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Player/SerializedFile/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheBlockCount) : PersistentManager(cacheBlockCount) {}
    ~PathNamePersistentManager() override = default;

    int LookupFileIndex(std::string_view path, bool create) override;
    // The index must be one that LookupFileIndex handed out; any other gives an empty path.
    std::string FileIndexToPath(int fileIndex) const override;
    EngineString FileIndexToEnginePath(int fileIndex) const override;

private:
    std::map<std::string, int> m_PathMap; // lower-cased path -> file index
    std::vector<std::string> m_Paths;     // as first given, by file index
    // The last path looked up as spelled then, and its index: loading asks for one file's path once per
    // object, and indices are never removed, so an exact match needs no lower-casing and no search.
    std::string m_LastPath;
    int m_LastIndex = -1;
};
