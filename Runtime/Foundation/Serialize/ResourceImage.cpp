#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Serialize/CacheReader.h"
#include "Runtime/Foundation/Serialize/SerializeLog.h"

using namespace serialize_detail;

ResourceImage::ResourceImage(const EngineString& path, bool deferred) : m_Path(path)
{
    if (deferred)
        return;
    int length = GetFileLength(path.c_str());
    uint8_t* data = nullptr;
    if (length > 0)
    {
        data = static_cast<uint8_t*>(AllocateLabeled(static_cast<size_t>(length), 16, kMemResource));
        if (!ReadFromFile(path.c_str(), data, length))
        {
            FreeLabeled(data, kMemResource);
            data = nullptr;
        }
    }
    if (data == nullptr)
    {
        // A partly read image is dropped: readers then report the image as not loaded instead of
        // handing out bytes that were never read.
        LogSerializeMessage("Resource image couldn't be loaded completely", kLogModeError, __LINE__);
        return;
    }
    m_Data = data;
    m_Size = static_cast<uint32_t>(length);
}

ResourceImage::~ResourceImage()
{
    FreeLabeled(m_Data, kMemResource);
}
