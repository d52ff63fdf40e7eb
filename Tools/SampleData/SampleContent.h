#pragma once
// Between the sample data folder's machinery (SampleData.cpp) and its contents (SampleContent.cpp).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

class Object;

namespace sampledata
{
// One serialized file being assembled. Objects take ascending path IDs; each must live until the file is
// written.
class SampleFile
{
public:
    explicit SampleFile(std::string name) : m_Name(std::move(name)) {}

    const std::string& GetName() const { return m_Name; }
    // At the next path ID, or at pathID when given (it must be above every path ID so far). Answers the
    // path ID used.
    int32_t Add(Object& object, int32_t pathID = 0);
    const SerializedFileWriter& GetWriter() const { return m_Writer; }

private:
    std::string m_Name;
    SerializedFileWriter m_Writer;
    int32_t m_LastPathID = 0;
};

// "mainData": every global manager class the host registers, then level 0's scene.
void AddMainData(SampleFile& file);
// The scene file of level 1 (its name is the build settings' file name for level 1).
void AddLevel(SampleFile& file, int level);
// "sharedassets<level>.assets": path ID 1 is the level's preload data; the shared assets follow.
void AddSharedAssets(SampleFile& file, int level);
// "kavra default resources": the built-in resources whose class the host registers, at their path IDs.
void AddBuiltinResources(SampleFile& file);
} // namespace sampledata
