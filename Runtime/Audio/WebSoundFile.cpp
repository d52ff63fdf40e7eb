/*
 * These callbacks present a download still in progress as a seekable file. Open estimates the size
 * and creates a handle, read and seek move the position in it, and close frees it. The size, the
 * data pointer and the copy are used under one hold of the request's lock, so each path after
 * locking must unlock before it returns.
 */
#include "Runtime/Audio/WebSoundFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Player/Web/WWW.h"

int WebSoundFileOpen(const char* name, int /*unicode*/, unsigned* fileSize, void** handle, void** userData)
{
    if (name == nullptr || fileSize == nullptr || handle == nullptr)
        return AudioKit::kErrInvalidParam;
    // The name is not text but the address of the WWW object. The handle keeps this raw pointer,
    // so the request must outlive it.
    WWW* request = const_cast<WWW*>(reinterpret_cast<const WWW*>(name));
    request->LockPartialData();
    const int downloaded = request->GetPartialSize();
    // Returning before the handle is allocated leaves nothing to free, so the open can simply be
    // repeated.
    if (downloaded <= 0)
    {
        request->UnlockPartialData();
        return AudioKit::kErrNotReady;
    }
    // The expected size from what arrived and the progress; a progress of 0 (or one so small that the
    // quotient leaves 32 bits) reads as the largest size.
    const double progress = request->GetProgress();
    // For example, 50000 bytes at progress 0.25 give 200000. The estimate is stored once and not
    // refined as more data arrives.
    const double expected = progress > 0.0 ? double(downloaded) / progress : 4294967296.0;
    const uint32_t size = expected < 4294967295.0 ? uint32_t(expected) : 4294967295u;
    WebFileHandle* record = KAVRA_NEW(WebFileHandle, kMemFMODStream)();
    record->request = request;
    record->fileSize = size;
    *fileSize = size;
    *handle = record;
    if (userData != nullptr)
        *userData = request;
    request->UnlockPartialData();
    return AudioKit::kOk;
}

int WebSoundFileClose(void* handle, void* /*userData*/)
{
    if (handle == nullptr)
        return AudioKit::kErrInvalidParam;
    // Only the handle is freed; the request is left alone.
    KAVRA_DELETE(static_cast<WebFileHandle*>(handle), kMemFMODStream);
    return AudioKit::kOk;
}

int WebSoundFileRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* /*userData*/)
{
    if (handle == nullptr)
        return AudioKit::kErrInvalidParam;
    WebFileHandle& record = *static_cast<WebFileHandle*>(handle);
    // Cleared early so that the not-ready return also reports zero bytes.
    if (bytesRead != nullptr)
        *bytesRead = 0;
    WWW& request = *record.request;
    request.LockPartialData();
    const int partial = request.GetPartialSize();
    const uint32_t downloaded = partial > 0 ? uint32_t(partial) : 0u;
    // Nothing at the position yet: not ready while the download goes on (the end only once it is done).
    if (downloaded < record.position || (downloaded == record.position && size > 0 && !request.IsDone()))
    {
        request.UnlockPartialData();
        return AudioKit::kErrNotReady;
    }
    // The check above guarantees downloaded >= position, so the unsigned subtraction cannot wrap.
    // With position 1000, 1500 bytes arrived and 1024 asked for, 500 are copied, the position
    // becomes 1500 and the result is kErrFileEOF.
    const uint32_t n = std::min<uint32_t>(downloaded - record.position, size);
    if (n > 0)
        std::memcpy(buffer, request.GetPartialData() + record.position, n);
    record.position += n;
    if (bytesRead != nullptr)
        *bytesRead = n;
    request.UnlockPartialData();
    return n < size ? AudioKit::kErrFileEOF : AudioKit::kOk;
}

int WebSoundFileSeek(void* handle, unsigned position, void* /*userData*/)
{
    if (handle == nullptr)
        return AudioKit::kErrInvalidParam;
    WebFileHandle& record = *static_cast<WebFileHandle*>(handle);
    record.request->LockPartialData();
    const int partial = record.request->GetPartialSize();
    const uint32_t downloaded = partial > 0 ? uint32_t(partial) : 0u;
    // Both limits are needed because the stored size is an estimate that the arrived bytes may
    // exceed. A position equal to the arrived count is accepted, and a refused seek leaves the old
    // position.
    const bool refused = downloaded < position || record.fileSize < position;
    if (!refused)
        record.position = position;
    record.request->UnlockPartialData();
    return refused ? AudioKit::kErrFileCouldNotSeek : AudioKit::kOk;
}
