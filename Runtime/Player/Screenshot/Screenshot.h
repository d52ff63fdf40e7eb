#pragma once

#include "Runtime/Foundation/Containers/EngineString.h"

class ScreenshotImage;

// Screenshots: a request names a PNG file and a supersize factor; the shell
// asks each frame, before presenting, whether one is pending and lets the
// engine capture it. Factor 2 or more renders the frame factor² times with
// sub-pixel camera offsets into an image factor times the screen size. A
// background thread drops alpha, encodes the PNG and writes the file.

enum
{
    kMaxScreenshotSuperSize = 16,   // factor limit
    kMaxScreenshotDimension = 16384 // pixels per side of the written image
};

// Places a request. A relative path is taken inside the persistent data
// folder; an absolute path must lie inside it. ".." never leaves it. False
// (logged) when the path is refused; a request still pending is replaced.
bool RequestScreenshot(const char* path, int superSize);
bool IsScreenshotPending();
// Captures the pending request and hands it to the writer; does nothing
// without one. The request is cleared whether the capture worked or not.
void CapturePendingScreenshot();
// Hands a captured image (kMemTexture, owned from here on) to the writer thread, which drops alpha and
// writes it as a PNG at path; the previous file is finished first. "Failed to store screen shot" when the
// file cannot be written.
void WriteScreenshotImage(ScreenshotImage* image, const char* path);
// Lets the writer finish its file and stops it, and lets every capture writer queue finish its files; at
// engine shutdown, while the PNG writer is still installed.
void WaitForScreenshotWriter();

// The file a request for `path` writes, inside `persistentFolder`; empty when
// refused.
EngineString ResolveScreenshotPath(const char* path, const char* persistentFolder);
// The factor a capture of a width x height screen uses for a requested factor:
// at most kMaxScreenshotSuperSize and small enough for kMaxScreenshotDimension.
int ClampScreenshotSuperSize(int superSize, int width, int height);
