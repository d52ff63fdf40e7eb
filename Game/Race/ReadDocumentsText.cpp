/*
 * Builds a path from three texts, opens that file, gathers its bytes up to a limit and decodes
 * them into a managed string. A managed exception while opening, reading or closing and a file
 * over the limit both end in LogRefused and a null result, with a different reason text for each.
 */
#include "Game/Race/ReadDocumentsText.h"

#include <string>

#include "Game/GameTexts.h"
#include "Game/Race/TextFileStore.h"
#include "Game/Race/TextJoin.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Platform/Vantor/CoreLibrary/IO.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Ref;

namespace
{
void LogRefused(const char* reason, ManagedString* path)
{
    char buffer[512];
    const std::string line = std::string(reason) + ": " + vantor::StringToUtf8(path, buffer, sizeof buffer);
    ke::Debug::LogError(vantor::StringNew(line.c_str()));
}

// Up to limit + 1 bytes of the stream, so that a longer file shows as one.
std::string ReadBounded(vantor::Stream* streamArg, int32_t limit)
{
    // The stream and the buffer are held in Refs for the whole loop, as New and Read can run while
    // both are in use.
    Ref<vantor::Stream> stream(streamArg);
    Ref<vantor::ArrayOf<uint8_t>> buffer(vantor::ArrayOf<uint8_t>::New(64 * 1024));
    std::string bytes;
    // The test is <= so that a file of exactly the limit gets one more read. At 1048576 bytes,
    // sixteen full reads of 65536 reach the limit, and the seventeenth tells the end of the file
    // from a longer one.
    while (bytes.size() <= static_cast<size_t>(limit))
    {
        const int32_t n = stream->Read(buffer.Get(), 0, buffer->Count());
        if (n <= 0)
            break;
        // Only the n bytes just read are appended; the rest of the buffer may still hold an
        // earlier read.
        bytes.append(reinterpret_cast<const char*>(buffer->Elements()), static_cast<size_t>(n));
    }
    return bytes;
}
} // namespace

ManagedString* ReadDocumentsText(ManagedString* folder, ManagedString* fileName)
{
    Ref<ManagedString> path = JoinTexts({TextFileStore::BaseFolder(), folder, fileName});
    std::string bytes;
    try
    {
        Ref<vantor::FileStream> file(
            vantor::FileStream::Open(path.Get(), vantor::FileMode::Open, vantor::FileAccess::Read));
        try
        {
            bytes = ReadBounded(file.Get(), kDocumentsTextLimit);
        }
        catch (const vantor::ManagedException&)
        {
            // Closes the file before the exception goes on to the outer handler, which logs it and
            // returns null.
            file->Close();
            throw;
        }
        file->Close();
    }
    catch (const vantor::ManagedException&)
    {
        LogRefused(texts::kDocumentsTextUnreadableLog, path.Get());
        return nullptr;
    }
    if (bytes.size() > static_cast<size_t>(kDocumentsTextLimit))
    {
        LogRefused(texts::kDocumentsTextTooLargeLog, path.Get());
        return nullptr;
    }
    // An empty file is not refused: it reaches Decode with a length of 0.
    return vantor::StreamReader::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true);
}
} // namespace game
