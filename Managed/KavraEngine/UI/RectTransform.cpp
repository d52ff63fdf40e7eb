/*
 * Gives managed code access to the native rect transform and builds corner and layout operations
 * on top of it. The property accessors pass values by address to internal calls and cache nothing,
 * so each read reflects the engine's current state. FillLocalCorners, PlaceAtParentEdge and
 * SetSizeOnAxis use only those accessors, and FillWorldCorners builds on FillLocalCorners.
 * Separately, one static delegate holds the handlers for reapplying driven values; code that
 * touches it first makes sure the class is initialized. The free functions and tables at the end
 * expose all this to the runtime.
 */
#include "Managed/KavraEngine/UI/RectTransform.h"

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ArrayOf;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr char kLocalCornersError[] = "FillLocalCorners needs an array of at least four Vector3 elements.";
constexpr char kWorldCornersError[] = "FillWorldCorners needs an array of at least four Vector3 elements.";

// Shared by the Vector2 getters: the internal call writes its result through a pointer, so the
// value starts as zero, is filled in and is then returned.
template <typename Getter> Vector2 ReadVector2(RectTransform* self, Getter getter)
{
    Vector2 value{};
    getter(self, &value);
    return value;
}

bool HoldsFourCorners(ArrayOf<Vector3>* corners, const char* error)
{
    // The null test comes first because Count reads the array. An array longer than four passes,
    // and the fill methods then leave its further elements alone.
    if (corners != nullptr && corners->Count() >= 4)
        return true;
    Debug::LogError(vantor::StringNew(error));
    return false;
}

// Runs the class's static constructor if it has not run yet. That constructor sets the handler
// field to null, so a handler stored before it ran would be lost; the three methods that use the
// field therefore call this first.
void EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<RectTransform>());
}
} // namespace

Ref<RectTransform::ReapplyDrivenProperties> RectTransform::reapplyDrivenProperties;

void RectTransform::ReapplyDrivenProperties::Invoke(RectTransform* driven)
{
    vantor::DelegateInvoke<void>(this, driven);
}

vantor::AsyncResult* RectTransform::ReapplyDrivenProperties::BeginInvoke(RectTransform* driven,
                                                                         vantor::AsyncCallback* callback,
                                                                         vantor::Object* state)
{
    // The arguments travel as an array of object pointers, and the count passed with it must match
    // the delegate's single parameter.
    vantor::Object* const arguments[] = {driven};
    return vantor::DelegateBeginInvoke(this, arguments, 1, callback, state);
}

void RectTransform::ReapplyDrivenProperties::EndInvoke(vantor::AsyncResult* result)
{
    vantor::DelegateEndInvoke(result);
}

void RectTransform::add_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    EnsureInitialized();
    // Combining yields a delegate of the general type, so the result is cast back to the handler
    // type before it replaces the field.
    reapplyDrivenProperties =
        vantor::Cast<ReapplyDrivenProperties>(vantor::DelegateCombine(reapplyDrivenProperties.ptr, value));
}

void RectTransform::remove_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    EnsureInitialized();
    reapplyDrivenProperties =
        vantor::Cast<ReapplyDrivenProperties>(vantor::DelegateRemove(reapplyDrivenProperties.ptr, value));
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    EnsureInitialized();
    // Works on a local copy, so the null test and the call see the same delegate even if a handler
    // adds or removes handlers while it runs. With no handlers registered the call does nothing.
    Ref<ReapplyDrivenProperties> handlers = reapplyDrivenProperties;
    if (handlers.ptr != nullptr)
        handlers->Invoke(driven);
}

Rect RectTransform::get_rect()
{
    // The rectangle is in the element's own space, which is why FillLocalCorners can use it
    // directly and FillWorldCorners has to transform the result.
    Rect value{};
    icall::Get_RectTransform_INTERNAL_get_rect()(this, &value);
    return value;
}

Vector2 RectTransform::get_anchorMin()
{
    return ReadVector2(this, icall::Get_RectTransform_INTERNAL_get_anchorMin());
}

void RectTransform::set_anchorMin(Vector2 value)
{
    icall::Get_RectTransform_INTERNAL_set_anchorMin()(this, &value);
}

Vector2 RectTransform::get_anchorMax()
{
    return ReadVector2(this, icall::Get_RectTransform_INTERNAL_get_anchorMax());
}

void RectTransform::set_anchorMax(Vector2 value)
{
    icall::Get_RectTransform_INTERNAL_set_anchorMax()(this, &value);
}

Vector2 RectTransform::get_anchoredPosition()
{
    return ReadVector2(this, icall::Get_RectTransform_INTERNAL_get_anchoredPosition());
}

void RectTransform::set_anchoredPosition(Vector2 value)
{
    icall::Get_RectTransform_INTERNAL_set_anchoredPosition()(this, &value);
}

Vector2 RectTransform::get_sizeDelta()
{
    return ReadVector2(this, icall::Get_RectTransform_INTERNAL_get_sizeDelta());
}

void RectTransform::set_sizeDelta(Vector2 value)
{
    icall::Get_RectTransform_INTERNAL_set_sizeDelta()(this, &value);
}

Vector2 RectTransform::get_pivot()
{
    return ReadVector2(this, icall::Get_RectTransform_INTERNAL_get_pivot());
}

void RectTransform::set_pivot(Vector2 value)
{
    icall::Get_RectTransform_INTERNAL_set_pivot()(this, &value);
}

void RectTransform::FillLocalCorners(ArrayOf<Vector3>* corners)
{
    if (!HoldsFourCorners(corners, kLocalCornersError))
        return;
    const Rect r = get_rect();
    Vector3* out = corners->Elements();
    // The order is lower left, upper left, upper right, lower right. A rect with x -50, y -25,
    // width 100 and height 50 gives (-50, -25), (-50, 25), (50, 25), (50, -25).
    out[0] = Vector3{r.x, r.y, 0.0f};
    out[1] = Vector3{r.x, r.y + r.height, 0.0f};
    out[2] = Vector3{r.x + r.width, r.y + r.height, 0.0f};
    out[3] = Vector3{r.x + r.width, r.y, 0.0f};
}

void RectTransform::FillWorldCorners(ArrayOf<Vector3>* corners)
{
    // Checked here as well as in FillLocalCorners, so that a bad array is reported once under this
    // method's name and the loop below never indexes it.
    if (!HoldsFourCorners(corners, kWorldCornersError))
        return;
    FillLocalCorners(corners);
    // Converts in place: each element holds the local corner until it is overwritten by its world
    // position, so the array needs no second buffer.
    for (int32_t i = 0; i < 4; ++i)
        corners->Elements()[i] = TransformPoint(corners->Elements()[i]);
}

void RectTransform::PlaceAtParentEdge(RectEdge edge, float inset, float size)
{
    // Top and Bottom work on y; every other edge value falls to x.
    const int32_t axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
    // Right and Top lie at the far end of their axis, anchor 1; Left and Bottom lie at anchor 0.
    const bool end = edge == RectEdge::Right || edge == RectEdge::Top;
    const float anchor = end ? 1.0f : 0.0f;

    // Each property is read whole, changed in one component and written back, which keeps the
    // other axis as it was.
    Vector2 value = get_anchorMin();
    SetAxisComponent(value, axis, anchor);
    set_anchorMin(value);
    value = get_anchorMax();
    SetAxisComponent(value, axis, anchor);
    set_anchorMax(value);
    // With both anchors at the same fraction the parent's size no longer contributes, so the size
    // delta on this axis is the size itself.
    value = get_sizeDelta();
    SetAxisComponent(value, axis, size);
    set_sizeDelta(value);

    value = get_anchoredPosition();
    const float pivot = AxisComponent(get_pivot(), axis);
    // The anchored position locates the pivot, so the part of the size between the edge and the
    // pivot is added to the inset. With inset 10, size 100 and pivot 0.25, Left gives 10 + 25 = 35
    // and Right gives -10 - 75 = -85; the sign turns because the rectangle extends back from the
    // far edge.
    SetAxisComponent(value, axis, end ? -inset - (1.0f - pivot) * size : inset + pivot * size);
    set_anchoredPosition(value);
}

void RectTransform::SetSizeOnAxis(RectAxis axis, float size)
{
    // The enum values double as the component index: Horizontal is 0 for x, Vertical is 1 for y.
    const int32_t index = int32_t(axis);
    Vector2 value = get_sizeDelta();
    const float parent = AxisComponent(ParentSize(), index);
    const float spread = AxisComponent(get_anchorMax(), index) - AxisComponent(get_anchorMin(), index);
    // The anchors already span a share of the parent, and the size delta supplies the rest. For a
    // parent 400 wide, anchors 0.25 and 0.75 and a wanted size of 300, the delta is 300 - 400 *
    // 0.5 = 100. It is negative when the anchored span exceeds the wanted size. Where ParentSize
    // gives zero, the delta equals the size.
    SetAxisComponent(value, index, size - parent * spread);
    set_sizeDelta(value);
}

Vector2 RectTransform::ParentSize()
{
    Transform* parent = get_parent();
    // The null test must precede the read of klass, and the class match is what permits the
    // static_cast below. A parent whose engine object is gone counts as no parent.
    if (parent == nullptr || parent->klass != vantor::ClassOf<RectTransform>() || !Object::Exists(parent))
        return Vector2::Zero();
    const Rect r = static_cast<RectTransform*>(parent)->get_rect();
    return Vector2{r.width, r.height};
}

namespace
{
using Driven = RectTransform::ReapplyDrivenProperties;

// Static methods receive an unused first argument where instance methods receive self, so these
// entry functions take a void pointer and ignore it.
void RectTransform_add_reapplyDrivenProperties(void*, Driven* value, const Method*)
{
    RectTransform::add_reapplyDrivenProperties(value);
}
void RectTransform_remove_reapplyDrivenProperties(void*, Driven* value, const Method*)
{
    RectTransform::remove_reapplyDrivenProperties(value);
}
void RectTransform_SendReapplyDrivenProperties(void*, RectTransform* driven, const Method*)
{
    RectTransform::SendReapplyDrivenProperties(driven);
}
// The static constructor, registered as .cctor; it leaves the handler field empty.
void RectTransform_cctor(void*, const Method*)
{
    RectTransform::reapplyDrivenProperties = nullptr;
}
// The instance entry functions reach their object through Ref, so a null self raises the
// null-reference exception instead of entering the member function.
Rect RectTransform_get_rect(RectTransform* self, const Method*)
{
    return Ref<RectTransform>(self)->get_rect();
}
Vector2 RectTransform_get_anchorMin(RectTransform* self, const Method*)
{
    return Ref<RectTransform>(self)->get_anchorMin();
}
void RectTransform_set_anchorMin(RectTransform* self, Vector2 value, const Method*)
{
    Ref<RectTransform>(self)->set_anchorMin(value);
}
Vector2 RectTransform_get_anchorMax(RectTransform* self, const Method*)
{
    return Ref<RectTransform>(self)->get_anchorMax();
}
void RectTransform_set_anchorMax(RectTransform* self, Vector2 value, const Method*)
{
    Ref<RectTransform>(self)->set_anchorMax(value);
}
Vector2 RectTransform_get_anchoredPosition(RectTransform* self, const Method*)
{
    return Ref<RectTransform>(self)->get_anchoredPosition();
}
void RectTransform_set_anchoredPosition(RectTransform* self, Vector2 value, const Method*)
{
    Ref<RectTransform>(self)->set_anchoredPosition(value);
}
Vector2 RectTransform_get_sizeDelta(RectTransform* self, const Method*)
{
    return Ref<RectTransform>(self)->get_sizeDelta();
}
void RectTransform_set_sizeDelta(RectTransform* self, Vector2 value, const Method*)
{
    Ref<RectTransform>(self)->set_sizeDelta(value);
}
Vector2 RectTransform_get_pivot(RectTransform* self, const Method*)
{
    return Ref<RectTransform>(self)->get_pivot();
}
void RectTransform_set_pivot(RectTransform* self, Vector2 value, const Method*)
{
    Ref<RectTransform>(self)->set_pivot(value);
}
void RectTransform_FillLocalCorners(RectTransform* self, ArrayOf<Vector3>* corners, const Method*)
{
    Ref<RectTransform>(self)->FillLocalCorners(corners);
}
void RectTransform_FillWorldCorners(RectTransform* self, ArrayOf<Vector3>* corners, const Method*)
{
    Ref<RectTransform>(self)->FillWorldCorners(corners);
}
void RectTransform_PlaceAtParentEdge(RectTransform* self, RectTransform::RectEdge edge, float inset,
                                     float size, const Method*)
{
    Ref<RectTransform>(self)->PlaceAtParentEdge(edge, inset, size);
}
void RectTransform_SetSizeOnAxis(RectTransform* self, RectTransform::RectAxis axis, float size, const Method*)
{
    Ref<RectTransform>(self)->SetSizeOnAxis(axis, size);
}
Vector2 RectTransform_ParentSize(RectTransform* self, const Method*)
{
    return Ref<RectTransform>(self)->ParentSize();
}

// Delegate constructors receive the target object and an untyped method pointer; the pointer is
// cast back to a Method before the delegate is set up.
void Driven_ctor(Driven* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<Driven>(self).ptr, target, static_cast<const Method*>(method));
}
void Driven_Invoke(Driven* self, RectTransform* driven, const Method*)
{
    Ref<Driven>(self)->Invoke(driven);
}
vantor::AsyncResult* Driven_BeginInvoke(Driven* self, RectTransform* driven, vantor::AsyncCallback* callback,
                                        vantor::Object* state, const Method*)
{
    return Ref<Driven>(self)->BeginInvoke(driven, callback, state);
}
void Driven_EndInvoke(Driven* self, vantor::AsyncResult* result, const Method*)
{
    Ref<Driven>(self)->EndInvoke(result);
}
} // namespace

// The engine finds SendReapplyDrivenProperties by the name given in this table, so that string has
// to stay unchanged.
VANTOR_CLASS_BEGIN(RectTransform, "KavraEngine", "RectTransform", Transform,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(reapplyDrivenProperties, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &RectTransform_cctor)
VANTOR_STATIC_METHOD("add_reapplyDrivenProperties", &RectTransform_add_reapplyDrivenProperties)
VANTOR_STATIC_METHOD("remove_reapplyDrivenProperties", &RectTransform_remove_reapplyDrivenProperties)
VANTOR_STATIC_METHOD("SendReapplyDrivenProperties", &RectTransform_SendReapplyDrivenProperties)
VANTOR_METHOD("get_rect", &RectTransform_get_rect)
VANTOR_METHOD("get_anchorMin", &RectTransform_get_anchorMin)
VANTOR_METHOD("set_anchorMin", &RectTransform_set_anchorMin)
VANTOR_METHOD("get_anchorMax", &RectTransform_get_anchorMax)
VANTOR_METHOD("set_anchorMax", &RectTransform_set_anchorMax)
VANTOR_METHOD("get_anchoredPosition", &RectTransform_get_anchoredPosition)
VANTOR_METHOD("set_anchoredPosition", &RectTransform_set_anchoredPosition)
VANTOR_METHOD("get_sizeDelta", &RectTransform_get_sizeDelta)
VANTOR_METHOD("set_sizeDelta", &RectTransform_set_sizeDelta)
VANTOR_METHOD("get_pivot", &RectTransform_get_pivot)
VANTOR_METHOD("set_pivot", &RectTransform_set_pivot)
VANTOR_METHOD("FillLocalCorners", &RectTransform_FillLocalCorners)
VANTOR_METHOD("FillWorldCorners", &RectTransform_FillWorldCorners)
VANTOR_METHOD("PlaceAtParentEdge", &RectTransform_PlaceAtParentEdge)
VANTOR_METHOD("SetSizeOnAxis", &RectTransform_SetSizeOnAxis)
VANTOR_METHOD("ParentSize", &RectTransform_ParentSize)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RectTransform::ReapplyDrivenProperties, "KavraEngine",
                   "RectTransform/ReapplyDrivenProperties", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &Driven_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &Driven_Invoke)
VANTOR_VIRTUAL_METHOD("BeginInvoke", &Driven_BeginInvoke)
VANTOR_VIRTUAL_METHOD("EndInvoke", &Driven_EndInvoke)
VANTOR_CLASS_END()
} // namespace kavraengine

// These blocks stand outside the namespace, so the enum types are written with their full names.
// The slash marks each enum as nested in RectTransform.
VANTOR_ENUM_BEGIN(kavraengine::RectTransform::RectEdge, "KavraEngine", "RectTransform/RectEdge")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(kavraengine::RectTransform::RectAxis, "KavraEngine", "RectTransform/RectAxis")
VANTOR_CLASS_END()
