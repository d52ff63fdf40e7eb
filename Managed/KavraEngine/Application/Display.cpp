#include "Managed/KavraEngine/Application/Display.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedArray;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr int32_t kHandleSize = sizeof(void*);

void EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<Display>());
}

// The display list becomes the given displays; element 0 is the main display.
void StoreDisplays(ManagedArray* list)
{
    Display::displays = list;
    Display::_mainDisplay = static_cast<Display*>(vantor::ArrayGetReference(list, 0));
}

ManagedArray* DefaultDisplayList()
{
    Ref<ManagedArray> list = vantor::ArrayNew(vantor::ClassOf<Display>(), 1);
    vantor::ArraySetReference(list.ptr, 0, Display::New(nullptr));
    return list.ptr;
}
} // namespace

Ref<ManagedArray> Display::displays;
Ref<Display> Display::_mainDisplay;
Ref<Display::DisplaysUpdatedDelegate> Display::onDisplaysUpdated;

void Display::DisplaysUpdatedDelegate::Invoke()
{
    vantor::DelegateInvoke<void>(this);
}

Display* Display::New(void* handle)
{
    Display* display = vantor::New<Display>();
    display->nativeDisplay = handle;
    return display;
}

Display* Display::get_main()
{
    EnsureInitialized();
    return _mainDisplay.ptr;
}

ManagedArray* Display::get_displays()
{
    EnsureInitialized();
    return displays.ptr;
}

void Display::add_displaysUpdated(DisplaysUpdatedDelegate* value)
{
    EnsureInitialized();
    onDisplaysUpdated =
        vantor::Cast<DisplaysUpdatedDelegate>(vantor::DelegateCombine(onDisplaysUpdated.ptr, value));
}

void Display::remove_displaysUpdated(DisplaysUpdatedDelegate* value)
{
    EnsureInitialized();
    onDisplaysUpdated =
        vantor::Cast<DisplaysUpdatedDelegate>(vantor::DelegateRemove(onDisplaysUpdated.ptr, value));
}

int32_t Display::get_renderingWidth()
{
    EnsureInitialized();
    int32_t width = 0;
    int32_t height = 0;
    icall::Get_Display_GetRenderingExtImpl()(Ref<Display>(this)->nativeDisplay, &width, &height);
    return width;
}

int32_t Display::get_renderingHeight()
{
    EnsureInitialized();
    int32_t width = 0;
    int32_t height = 0;
    icall::Get_Display_GetRenderingExtImpl()(Ref<Display>(this)->nativeDisplay, &width, &height);
    return height;
}

int32_t Display::get_systemWidth()
{
    EnsureInitialized();
    int32_t width = 0;
    int32_t height = 0;
    icall::Get_Display_GetSystemExtImpl()(Ref<Display>(this)->nativeDisplay, &width, &height);
    return width;
}

int32_t Display::get_systemHeight()
{
    EnsureInitialized();
    int32_t width = 0;
    int32_t height = 0;
    icall::Get_Display_GetSystemExtImpl()(Ref<Display>(this)->nativeDisplay, &width, &height);
    return height;
}

RenderBuffer Display::get_colorBuffer()
{
    EnsureInitialized();
    RenderBuffer color{};
    RenderBuffer depth{};
    icall::Get_Display_GetRenderingBuffersImpl()(Ref<Display>(this)->nativeDisplay, &color, &depth);
    return color;
}

RenderBuffer Display::get_depthBuffer()
{
    EnsureInitialized();
    RenderBuffer color{};
    RenderBuffer depth{};
    icall::Get_Display_GetRenderingBuffersImpl()(Ref<Display>(this)->nativeDisplay, &color, &depth);
    return depth;
}

void Display::Activate()
{
    EnsureInitialized();
    icall::Get_Display_ActivateDisplayImpl()(Ref<Display>(this)->nativeDisplay);
}

void Display::SetRenderingResolution(int32_t width, int32_t height)
{
    EnsureInitialized();
    icall::Get_Display_SetRenderingResolutionImpl()(Ref<Display>(this)->nativeDisplay, width, height);
}

void Display::RecreateDisplayList(ManagedArray* nativeDisplays)
{
    EnsureInitialized();
    if (nativeDisplays == nullptr)
        vantor::RaiseNullReference();
    const uint32_t count = vantor::ArrayGetLength(nativeDisplays);
    // An engine without displays still has somewhere to draw: the default display, not an empty list
    // that every later main-display read would fail on.
    if (count == 0)
    {
        StoreDisplays(DefaultDisplayList());
        return;
    }
    Ref<ManagedArray> list = vantor::ArrayNew(vantor::ClassOf<Display>(), int32_t(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        void* handle =
            *reinterpret_cast<void**>(vantor::ArrayElementAddress(nativeDisplays, int32_t(i), kHandleSize));
        vantor::ArraySetReference(list.ptr, int32_t(i), New(handle));
    }
    StoreDisplays(list.ptr);
}

void Display::FireDisplaysUpdated()
{
    EnsureInitialized();
    Ref<DisplaysUpdatedDelegate> subscribers = onDisplaysUpdated;
    if (subscribers.ptr != nullptr)
        subscribers->Invoke();
}

namespace
{
void Display_cctor(void*, const Method*)
{
    StoreDisplays(DefaultDisplayList());
    Display::onDisplaysUpdated = nullptr;
}
void Display_ctor(Display* self, const Method*)
{
    Ref<Display>(self)->nativeDisplay = nullptr;
}
void Display_ctor_handle(Display* self, void* handle, const Method*)
{
    Ref<Display>(self)->nativeDisplay = handle;
}
Display* Display_get_main(void*, const Method*)
{
    return Display::get_main();
}
ManagedArray* Display_get_displays(void*, const Method*)
{
    return Display::get_displays();
}
void Display_add_displaysUpdated(void*, Display::DisplaysUpdatedDelegate* value, const Method*)
{
    Display::add_displaysUpdated(value);
}
void Display_remove_displaysUpdated(void*, Display::DisplaysUpdatedDelegate* value, const Method*)
{
    Display::remove_displaysUpdated(value);
}
int32_t Display_get_renderingWidth(Display* self, const Method*)
{
    return Ref<Display>(self)->get_renderingWidth();
}
int32_t Display_get_renderingHeight(Display* self, const Method*)
{
    return Ref<Display>(self)->get_renderingHeight();
}
int32_t Display_get_systemWidth(Display* self, const Method*)
{
    return Ref<Display>(self)->get_systemWidth();
}
int32_t Display_get_systemHeight(Display* self, const Method*)
{
    return Ref<Display>(self)->get_systemHeight();
}
RenderBuffer Display_get_colorBuffer(Display* self, const Method*)
{
    return Ref<Display>(self)->get_colorBuffer();
}
RenderBuffer Display_get_depthBuffer(Display* self, const Method*)
{
    return Ref<Display>(self)->get_depthBuffer();
}
void Display_Activate(Display* self, const Method*)
{
    Ref<Display>(self)->Activate();
}
void Display_SetRenderingResolution(Display* self, int32_t width, int32_t height, const Method*)
{
    Ref<Display>(self)->SetRenderingResolution(width, height);
}
void Display_RecreateDisplayList(void*, ManagedArray* nativeDisplays, const Method*)
{
    Display::RecreateDisplayList(nativeDisplays);
}
void Display_FireDisplaysUpdated(void*, const Method*)
{
    Display::FireDisplaysUpdated();
}

void DisplaysUpdated_ctor(Display::DisplaysUpdatedDelegate* self, vantor::Object* target, void* method,
                          const Method*)
{
    vantor::DelegateInitialize(Ref<Display::DisplaysUpdatedDelegate>(self).ptr, target,
                               static_cast<const Method*>(method));
}
void DisplaysUpdated_Invoke(Display::DisplaysUpdatedDelegate* self, const Method*)
{
    Ref<Display::DisplaysUpdatedDelegate>(self)->Invoke();
}
} // namespace

VANTOR_CLASS_BEGIN(Display, "KavraEngine", "Display", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(nativeDisplay, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(displays, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(_mainDisplay, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(onDisplaysUpdated, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &Display_cctor)
VANTOR_METHOD(".ctor", &Display_ctor)
VANTOR_METHOD(".ctor", &Display_ctor_handle)
VANTOR_STATIC_METHOD("get_main", &Display_get_main)
VANTOR_STATIC_METHOD("get_displays", &Display_get_displays)
VANTOR_STATIC_METHOD("add_displaysUpdated", &Display_add_displaysUpdated)
VANTOR_STATIC_METHOD("remove_displaysUpdated", &Display_remove_displaysUpdated)
VANTOR_METHOD("get_renderingWidth", &Display_get_renderingWidth)
VANTOR_METHOD("get_renderingHeight", &Display_get_renderingHeight)
VANTOR_METHOD("get_systemWidth", &Display_get_systemWidth)
VANTOR_METHOD("get_systemHeight", &Display_get_systemHeight)
VANTOR_METHOD("get_colorBuffer", &Display_get_colorBuffer)
VANTOR_METHOD("get_depthBuffer", &Display_get_depthBuffer)
VANTOR_METHOD("Activate", &Display_Activate)
VANTOR_METHOD("SetRenderingResolution", &Display_SetRenderingResolution)
VANTOR_STATIC_METHOD("RecreateDisplayList", &Display_RecreateDisplayList)
VANTOR_STATIC_METHOD("FireDisplaysUpdated", &Display_FireDisplaysUpdated)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Display::DisplaysUpdatedDelegate, "KavraEngine", "Display/DisplaysUpdatedDelegate",
                   vantor::MulticastDelegate, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &DisplaysUpdated_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &DisplaysUpdated_Invoke)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(RenderBuffer, "KavraEngine", "RenderBuffer", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_RenderTextureInstanceID, vantor::kFieldPrivate)
VANTOR_FIELD(m_BufferPtr, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace kavraengine
