#pragma once

// The user file callbacks through which the kit reads a web sound: the "file" is the web request (the
// name handed to the kit), read from its partial data under the request's lock. The kit calls them from
// its stream threads; they never block: data that has not arrived answers "not ready" (54).

#include "Platform/AudioKit/AudioKit.h"

#include <cstdint>

class WWW;

// The handle the open hands out: the request, the read position and the file size.
struct WebFileHandle
{
    WWW* request = nullptr;
    uint32_t position = 0;
    uint32_t fileSize = 0;
};

// Size = downloaded bytes / progress, truncated to 32 bits (4294967295 for a progress of 0 or a quotient
// beyond 32 bits); 54 while nothing has arrived, 37 without a request.
int WebSoundFileOpen(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
int WebSoundFileClose(void* handle, void* userData);
// Copies what has arrived from the position; 22 when it gives fewer bytes than asked, 54 when nothing
// at the position has arrived and the download goes on.
int WebSoundFileRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData);
// 20 past the arrived bytes or the file size.
int WebSoundFileSeek(void* handle, unsigned position, void* userData);
