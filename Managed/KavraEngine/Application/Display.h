#pragma once

// KavraEngine.Display: the displays the platform offers scripts, their rendering sizes and buffers. The
// list starts as one display with handle 0 and the engine replaces it at graphics start-up
// (RecreateDisplayList); FireDisplaysUpdated tells the subscribers. Display objects held by scripts keep
// their handle after a replacement.

#include "Managed/KavraEngine/Application/RenderBuffer.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
struct Display : vantor::Object
{
    VANTOR_DECLARE_CLASS(Display);

    struct DisplaysUpdatedDelegate : vantor::MulticastDelegate
    {
        VANTOR_DECLARE_CLASS(DisplaysUpdatedDelegate);
        void Invoke();
    };

    // The platform's display handle; 0 for the display made before the engine gave a list.
    void* nativeDisplay;

    static vantor::Ref<vantor::ManagedArray> displays; // of Display
    static vantor::Ref<Display> _mainDisplay;          // displays[0]
    static vantor::Ref<DisplaysUpdatedDelegate> onDisplaysUpdated;

    static Display* New(void* handle);

    static Display* get_main();
    static vantor::ManagedArray* get_displays();
    static void add_displaysUpdated(DisplaysUpdatedDelegate* value);
    static void remove_displaysUpdated(DisplaysUpdatedDelegate* value);

    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    int32_t get_systemWidth();
    int32_t get_systemHeight();
    RenderBuffer get_colorBuffer();
    RenderBuffer get_depthBuffer();
    void Activate();
    void SetRenderingResolution(int32_t width, int32_t height);

    // nativeDisplays: handles (pointer-sized). A null array raises the null-reference exception; an empty
    // one gives the single default display.
    static void RecreateDisplayList(vantor::ManagedArray* nativeDisplays);
    // Invokes the event when it has subscribers.
    static void FireDisplaysUpdated();
};
} // namespace kavraengine
