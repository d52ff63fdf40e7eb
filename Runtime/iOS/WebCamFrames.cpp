/*
 * Passes each camera frame to the one installed handler, or counts it as dropped while there is
 * none; handler and count are plain globals without locking.
 */
#include "Runtime/iOS/WebCamFrames.h"

namespace
{
WebCamFrameArrivedHandler s_Handler = nullptr;
uint64_t s_Dropped = 0;
} // namespace

void SetWebCamFrameArrivedHandler(WebCamFrameArrivedHandler handler)
{
    s_Handler = handler;
}

WebCamFrameArrivedHandler GetWebCamFrameArrivedHandler()
{
    return s_Handler;
}

void WebCamFrameArrived(uintptr_t texture, WebCamFrameRecord* record)
{
    if (s_Handler == nullptr)
    {
        ++s_Dropped;
        return;
    }
    s_Handler(texture, record);
}

uint64_t DroppedWebCamFrameCount()
{
    return s_Dropped;
}
