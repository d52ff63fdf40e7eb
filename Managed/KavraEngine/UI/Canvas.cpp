/*
 * Connects the managed Canvas class to the engine and holds the static event that runs before
 * canvases are drawn. Handlers are combined into one delegate in willRenderCanvases, which
 * SendWillRenderCanvases invokes when it is not null. The properties keep no copy on this side:
 * each getter and setter passes straight to an engine call. The free functions further down adapt
 * these members to the signatures the runtime calls, and the tables at the end register them by
 * name.
 */
#include "Managed/KavraEngine/UI/Canvas.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::Method;
using vantor::Ref;

namespace
{
// Has to come before each use of willRenderCanvases: the class initialiser sets that field to
// null, so running it after a handler was added would lose the handler.
void EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<Canvas>());
}
} // namespace

// One delegate stands for all the handlers, shared by all canvases; null means that there are
// none.
Ref<Canvas::WillRenderCanvases> Canvas::willRenderCanvases;

void Canvas::WillRenderCanvases::Invoke()
{
    // No result is expected from the handlers, hence the void instantiation.
    vantor::DelegateInvoke<void>(this);
}

vantor::AsyncResult* Canvas::WillRenderCanvases::BeginInvoke(vantor::AsyncCallback* callback,
                                                             vantor::Object* state)
{
    // The delegate takes no arguments of its own, so the argument array is null and its count 0;
    // only the callback and the state are passed on.
    return vantor::DelegateBeginInvoke(this, nullptr, 0, callback, state);
}

void Canvas::WillRenderCanvases::EndInvoke(vantor::AsyncResult* result)
{
    vantor::DelegateEndInvoke(result);
}

void Canvas::add_willRenderCanvases(WillRenderCanvases* value)
{
    EnsureInitialized();
    // The combined delegate is the return value, so it has to be stored back. For the first
    // handler the left operand is null. The cast brings the general delegate type back to the type
    // of the event.
    willRenderCanvases =
        vantor::Cast<WillRenderCanvases>(vantor::DelegateCombine(willRenderCanvases.ptr, value));
}

void Canvas::remove_willRenderCanvases(WillRenderCanvases* value)
{
    EnsureInitialized();
    // As in the add method, the change takes effect only through this assignment. The field can be
    // null here when no handler was added before.
    willRenderCanvases =
        vantor::Cast<WillRenderCanvases>(vantor::DelegateRemove(willRenderCanvases.ptr, value));
}

void Canvas::SendWillRenderCanvases()
{
    EnsureInitialized();
    // Handlers may add or remove handlers while they run, which assigns a new value to the static
    // field. The local reference keeps this call on the delegate it read; such changes count from
    // the next send.
    Ref<WillRenderCanvases> handlers = willRenderCanvases;
    if (handlers.ptr != nullptr)
        handlers->Invoke();
}

void Canvas::RebuildCanvasesNow()
{
    // Takes the same path as the engine's own call, so handlers cannot tell the two apart, and a
    // call from inside a handler would run the handlers again, nested.
    SendWillRenderCanvases();
}

CanvasRenderMode Canvas::get_renderMode()
{
    // The engine's number is cast without a range check, so the values of CanvasRenderMode have to
    // match the engine's numbering.
    return CanvasRenderMode(icall::Get_Canvas_get_renderMode()(this));
}

bool Canvas::get_isRootCanvas()
{
    // BoolResult turns the engine's return value into a C++ bool; get_pixelPerfect does the same.
    return icall::BoolResult(icall::Get_Canvas_get_isRootCanvas()(this));
}

Camera* Canvas::get_worldCamera()
{
    // The downcast is unchecked and relies on the engine call returning a Camera.
    return static_cast<Camera*>(icall::Get_Canvas_get_worldCamera()(this));
}

float Canvas::get_scaleFactor()
{
    return icall::Get_Canvas_get_scaleFactor()(this);
}

void Canvas::set_scaleFactor(float value)
{
    // The value goes on unchanged; limits are applied on the engine's side, so a read afterwards
    // may give another value than the one set. Setting 0.00001, for example, reads back as 0.0001.
    icall::Get_Canvas_set_scaleFactor()(this, value);
}

float Canvas::get_referencePixelsPerUnit()
{
    return icall::Get_Canvas_get_referencePixelsPerUnit()(this);
}

void Canvas::set_referencePixelsPerUnit(float value)
{
    icall::Get_Canvas_set_referencePixelsPerUnit()(this, value);
}

bool Canvas::get_pixelPerfect()
{
    return icall::BoolResult(icall::Get_Canvas_get_pixelPerfect()(this));
}

int32_t Canvas::get_renderOrder()
{
    return icall::Get_Canvas_get_renderOrder()(this);
}

int32_t Canvas::get_sortingOrder()
{
    return icall::Get_Canvas_get_sortingOrder()(this);
}

int32_t Canvas::get_cachedSortingLayerValue()
{
    return icall::Get_Canvas_get_cachedSortingLayerValue()(this);
}

Material* Canvas::GetDefaultCanvasMaterial()
{
    // Static, so no canvas is passed to the engine: the answer does not depend on an instance. The
    // text material below works alike.
    return static_cast<Material*>(icall::Get_Canvas_GetDefaultCanvasMaterial()());
}

Material* Canvas::GetDefaultCanvasTextMaterial()
{
    return static_cast<Material*>(icall::Get_Canvas_GetDefaultCanvasTextMaterial()());
}

namespace
{
using WillRender = Canvas::WillRenderCanvases;

// Static methods get an unused first pointer where instance methods get self. The trailing Method
// argument is part of the runtime's signature and is not used by these adapters either.
void Canvas_cctor(void*, const Method*)
{
    Canvas::willRenderCanvases = nullptr;
}
void Canvas_add_willRenderCanvases(void*, WillRender* value, const Method*)
{
    Canvas::add_willRenderCanvases(value);
}
void Canvas_remove_willRenderCanvases(void*, WillRender* value, const Method*)
{
    Canvas::remove_willRenderCanvases(value);
}
void Canvas_SendWillRenderCanvases(void*, const Method*)
{
    Canvas::SendWillRenderCanvases();
}
void Canvas_RebuildCanvasesNow(void*, const Method*)
{
    Canvas::RebuildCanvasesNow();
}
// From here on the instance adapters wrap the raw self pointer in a Ref and forward to the member
// of the same name, so behaviour belongs in the member and not here.
CanvasRenderMode Canvas_get_renderMode(Canvas* self, const Method*)
{
    return Ref<Canvas>(self)->get_renderMode();
}
bool Canvas_get_isRootCanvas(Canvas* self, const Method*)
{
    return Ref<Canvas>(self)->get_isRootCanvas();
}
Camera* Canvas_get_worldCamera(Canvas* self, const Method*)
{
    return Ref<Canvas>(self)->get_worldCamera();
}
float Canvas_get_scaleFactor(Canvas* self, const Method*)
{
    return Ref<Canvas>(self)->get_scaleFactor();
}
void Canvas_set_scaleFactor(Canvas* self, float value, const Method*)
{
    Ref<Canvas>(self)->set_scaleFactor(value);
}
float Canvas_get_referencePixelsPerUnit(Canvas* self, const Method*)
{
    return Ref<Canvas>(self)->get_referencePixelsPerUnit();
}
void Canvas_set_referencePixelsPerUnit(Canvas* self, float value, const Method*)
{
    Ref<Canvas>(self)->set_referencePixelsPerUnit(value);
}
bool Canvas_get_pixelPerfect(Canvas* self, const Method*)
{
    return Ref<Canvas>(self)->get_pixelPerfect();
}
int32_t Canvas_get_renderOrder(Canvas* self, const Method*)
{
    return Ref<Canvas>(self)->get_renderOrder();
}
int32_t Canvas_get_sortingOrder(Canvas* self, const Method*)
{
    return Ref<Canvas>(self)->get_sortingOrder();
}
int32_t Canvas_get_cachedSortingLayerValue(Canvas* self, const Method*)
{
    return Ref<Canvas>(self)->get_cachedSortingLayerValue();
}
Material* Canvas_GetDefaultCanvasMaterial(void*, const Method*)
{
    return Canvas::GetDefaultCanvasMaterial();
}
Material* Canvas_GetDefaultCanvasTextMaterial(void*, const Method*)
{
    return Canvas::GetDefaultCanvasTextMaterial();
}

// The method arrives as an untyped pointer and has to be a runtime Method, not a plain function
// address, because it is cast to that type unchecked.
void WillRender_ctor(WillRender* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<WillRender>(self).ptr, target, static_cast<const Method*>(method));
}
void WillRender_Invoke(WillRender* self, const Method*)
{
    Ref<WillRender>(self)->Invoke();
}
vantor::AsyncResult* WillRender_BeginInvoke(WillRender* self, vantor::AsyncCallback* callback,
                                            vantor::Object* state, const Method*)
{
    return Ref<WillRender>(self)->BeginInvoke(callback, state);
}
void WillRender_EndInvoke(WillRender* self, vantor::AsyncResult* result, const Method*)
{
    Ref<WillRender>(self)->EndInvoke(result);
}
} // namespace

// These strings are what the runtime looks members up by. SendWillRenderCanvases is called by the
// engine under that name, so renaming the string would stop the handlers from running each frame,
// although the C++ code would still build.
VANTOR_CLASS_BEGIN(Canvas, "KavraEngine", "Canvas", Behaviour, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(willRenderCanvases, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &Canvas_cctor)
VANTOR_STATIC_METHOD("add_willRenderCanvases", &Canvas_add_willRenderCanvases)
VANTOR_STATIC_METHOD("remove_willRenderCanvases", &Canvas_remove_willRenderCanvases)
VANTOR_STATIC_METHOD("SendWillRenderCanvases", &Canvas_SendWillRenderCanvases)
VANTOR_STATIC_METHOD("RebuildCanvasesNow", &Canvas_RebuildCanvasesNow)
VANTOR_METHOD("get_renderMode", &Canvas_get_renderMode)
VANTOR_METHOD("get_isRootCanvas", &Canvas_get_isRootCanvas)
VANTOR_METHOD("get_worldCamera", &Canvas_get_worldCamera)
VANTOR_METHOD("get_scaleFactor", &Canvas_get_scaleFactor)
VANTOR_METHOD("set_scaleFactor", &Canvas_set_scaleFactor)
VANTOR_METHOD("get_referencePixelsPerUnit", &Canvas_get_referencePixelsPerUnit)
VANTOR_METHOD("set_referencePixelsPerUnit", &Canvas_set_referencePixelsPerUnit)
VANTOR_METHOD("get_pixelPerfect", &Canvas_get_pixelPerfect)
VANTOR_METHOD("get_renderOrder", &Canvas_get_renderOrder)
VANTOR_METHOD("get_sortingOrder", &Canvas_get_sortingOrder)
VANTOR_METHOD("get_cachedSortingLayerValue", &Canvas_get_cachedSortingLayerValue)
VANTOR_STATIC_METHOD("GetDefaultCanvasMaterial", &Canvas_GetDefaultCanvasMaterial)
VANTOR_STATIC_METHOD("GetDefaultCanvasTextMaterial", &Canvas_GetDefaultCanvasTextMaterial)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Canvas::WillRenderCanvases, "KavraEngine", "Canvas/WillRenderCanvases",
                   vantor::MulticastDelegate, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &WillRender_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &WillRender_Invoke)
VANTOR_VIRTUAL_METHOD("BeginInvoke", &WillRender_BeginInvoke)
VANTOR_VIRTUAL_METHOD("EndInvoke", &WillRender_EndInvoke)
VANTOR_CLASS_END()
} // namespace kavraengine

// Stands outside the namespace, hence the qualified name, and pairs with the enum declaration at
// the end of the header.
VANTOR_ENUM_BEGIN(kavraengine::CanvasRenderMode, "KavraEngine", "CanvasRenderMode")
VANTOR_CLASS_END()
