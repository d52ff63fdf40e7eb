/*
 * Keeps the phone's screen size, orientation and script requests in one static ScreenState, which
 * the class methods read and which SetScreenStateSize and SetRenderingSize update when the surface
 * changes. A queued resolution is only noted; it takes effect the next time SetScreenStateSize
 * works out the rendering size. On the way, a requested width and height are swapped where they
 * contradict the orientation.
 */
#include "Runtime/iOS/ScreenManagerIPhone.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/iOS/DeviceIdentity.h"
#include "Runtime/iOS/PlatformUtilities.h"

#include <utility>

namespace
{
ScreenState s_ScreenState;

// A portrait code with a wider than high size, or a landscape code with a higher than wide one.
bool Contradicts(int orientation, int width, int height)
{
    // A square size contradicts neither kind, and codes 0 and 5 contradict nothing, so no swap
    // follows from them.
    return (IsPortraitOrientation(orientation) && height < width) ||
           (IsLandscapeOrientation(orientation) && width < height);
}

void SwapRequestedSizeToAgreeWith(int orientation)
{
    ScreenState& state = s_ScreenState;
    if (state.requestedWidth > 0 && state.requestedHeight > 0 &&
        Contradicts(orientation, state.requestedWidth, state.requestedHeight))
        std::swap(state.requestedWidth, state.requestedHeight);
}
} // namespace

const ScreenState& GetScreenState()
{
    return s_ScreenState;
}

void ResetScreenState()
{
    s_ScreenState = ScreenState();
}

void ScreenManagerIPhone::QueueResolutionChange(int width, int height, bool fullScreen, int refreshRate)
{
    // The base fields keep the size as it was asked for; only the copy in ScreenState is turned.
    ScreenManager::QueueResolutionChange(width, height, fullScreen, refreshRate);
    ScreenState& state = s_ScreenState;
    if (width > 0 && height > 0)
    {
        // Automatic rotation has no aspect of its own, so the current orientation decides. While
        // that is portrait, a request for 1136 x 640 is stored as 640 x 1136.
        int orientation =
            state.requestedOrientation == kAutoRotation ? state.orientation : state.requestedOrientation;
        if (Contradicts(orientation, width, height))
            std::swap(width, height);
    }
    state.requestedWidth = width;
    state.requestedHeight = height;
}

bool ScreenManagerIPhone::ApplyResolution(int, int, bool, int)
{
    return true;
}

ScreenResolution ScreenManagerIPhone::CurrentResolution()
{
    return ScreenResolution{s_ScreenState.width, s_ScreenState.height, 60};
}

int ScreenManagerIPhone::ScreenTimeout() const
{
    return IsScreenSleepAllowed() ? 15 : -1;
}

void ScreenManagerIPhone::SetScreenTimeout(int seconds)
{
    // The number of seconds is dropped; only whether it is -1 counts.
    SetScreenSleepAllowed(seconds != -1);
}

int ScreenManagerIPhone::ScreenWidth() const
{
    return s_ScreenState.width;
}

int ScreenManagerIPhone::ScreenHeight() const
{
    return s_ScreenState.height;
}

float ScreenManagerIPhone::ScreenDPI() const
{
    return KavraDeviceDPI();
}

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    ScreenManager::RequestOrientation(orientation);
    s_ScreenState.requestedOrientation = orientation;
    SwapRequestedSizeToAgreeWith(orientation);
}

int ScreenManagerIPhone::CurrentOrientation() const
{
    return s_ScreenState.orientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    PrintfConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void SetScreenStateSize(int width, int height, int orientation)
{
    ScreenState& state = s_ScreenState;
    state.systemWidth = width;
    state.systemHeight = height;
    // Compared unsigned, as the platform's sizes are.
    unsigned w = unsigned(width);
    unsigned h = unsigned(height);
    // The size wins over the given code: portrait (1) with 1136 x 640 becomes landscape left (3),
    // and landscape left with 640 x 1136 becomes upside down (2).
    if (IsPortraitOrientation(orientation) && h < w)
        orientation = orientation == kPortrait ? kLandscapeLeft : kLandscapeRight;
    else if (IsLandscapeOrientation(orientation) && w < h)
        orientation = orientation == kLandscapeLeft ? kPortraitUpsideDown : kPortrait;
    state.orientation = orientation;
    // Has to precede the two assignments below, which read the requested size after any swap.
    SwapRequestedSizeToAgreeWith(orientation);
    // Each side falls back to the system size on its own when its request is 0 or negative.
    state.width = state.requestedWidth > 0 ? state.requestedWidth : width;
    state.height = state.requestedHeight > 0 ? state.requestedHeight : height;
}

void SetRenderingSize(int width, int height)
{
    s_ScreenState.width = width;
    s_ScreenState.height = height;
    // The size above is stored even when there is no render manager to tell.
    if (RenderManager* renderManager = GetRenderManager())
        renderManager->SetWindowRect(Rectf{0.0f, 0.0f, float(width), float(height)});
}
