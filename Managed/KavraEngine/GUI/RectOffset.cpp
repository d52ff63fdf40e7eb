/*
 * Creates, reads and frees four-sided offsets whose numbers live in engine memory, so each
 * accessor is a call into the engine that takes the managed object itself. An offset gets its
 * native record either from Construct, which must run before any side is read or set, or from a
 * style, which supplies a pointer into its own record. Whether sourceStyle is set is the one mark
 * of that difference, and Finalize relies on it. The functions at the end adapt the methods to the
 * runtime's calling form for the class table.
 */
#include "Managed/KavraEngine/GUI/RectOffset.h"

#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Managed/KavraEngine/NativeOwner.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::Method;
using vantor::Ref;

RectOffset* RectOffset::New()
{
    Ref<RectOffset> offset = vantor::New<RectOffset>();
    offset->Construct();
    return offset.Get();
}

RectOffset* RectOffset::New(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    // New() has already run Construct, so the setters have native memory to write to.
    Ref<RectOffset> offset = New();
    offset->set_left(left);
    offset->set_right(right);
    offset->set_top(top);
    offset->set_bottom(bottom);
    return offset.Get();
}

// Construct is skipped because the record already exists inside the style. sourceStyle must not be
// null: Finalize would then treat the offset as an owner and hand the style's memory to the
// cleanup call.
RectOffset* RectOffset::NewInStyle(GUIStyle* sourceStyle, void* source)
{
    Ref<RectOffset> offset = vantor::New<RectOffset>();
    offset->sourceStyle = sourceStyle;
    offset->nativePtr = source;
    return offset.Get();
}

void RectOffset::Construct()
{
    // The call is given the object rather than returning a pointer, so the engine fills in the
    // native field itself.
    icall::Get_RectOffset_Init()(this);
}

void RectOffset::Finalize()
{
    // A borrowed record belongs to the style, so cleaning it up here would free memory the style
    // still uses. The base finaliser has to run on both paths.
    if (sourceStyle.ptr != nullptr)
    {
        RunBaseFinalizer(this);
        return;
    }
    FinalizeThenBase(this, [this] { icall::Get_RectOffset_Cleanup()(this); });
}

int32_t RectOffset::get_left()
{
    return icall::Get_RectOffset_get_left()(this);
}
void RectOffset::set_left(int32_t value)
{
    icall::Get_RectOffset_set_left()(this, value);
}
int32_t RectOffset::get_right()
{
    return icall::Get_RectOffset_get_right()(this);
}
void RectOffset::set_right(int32_t value)
{
    icall::Get_RectOffset_set_right()(this, value);
}
int32_t RectOffset::get_top()
{
    return icall::Get_RectOffset_get_top()(this);
}
void RectOffset::set_top(int32_t value)
{
    icall::Get_RectOffset_set_top()(this, value);
}
int32_t RectOffset::get_bottom()
{
    return icall::Get_RectOffset_get_bottom()(this);
}
void RectOffset::set_bottom(int32_t value)
{
    icall::Get_RectOffset_set_bottom()(this, value);
}
int32_t RectOffset::get_horizontal()
{
    // The engine works out this total and the vertical one, so they follow any side changed
    // natively.
    return icall::Get_RectOffset_get_horizontal()(this);
}
int32_t RectOffset::get_vertical()
{
    return icall::Get_RectOffset_get_vertical()(this);
}
Rect RectOffset::Add(Rect rect)
{
    // The rectangle goes by address, but it is this method's own copy; the caller's stays
    // unchanged and the result comes back by value.
    return icall::Get_RectOffset_INTERNAL_CALL_Add()(this, &rect);
}
Rect RectOffset::Remove(Rect rect)
{
    return icall::Get_RectOffset_INTERNAL_CALL_Remove()(this, &rect);
}

vantor::ManagedString* RectOffset::ToString()
{
    // The order must match the placeholders: sides 1, 2, 3 and 4 give "RectOffset (l:1 r:2 t:3
    // b:4)". The integers are boxed because the formatter takes objects.
    vantor::Object* values[] = {vantor::Box(get_left()), vantor::Box(get_right()), vantor::Box(get_top()),
                                vantor::Box(get_bottom())};
    return math::FormatObjects("RectOffset (l:{0} r:{1} t:{2} b:{3})", values, 4);
}

namespace
{
void RectOffset_ctor(RectOffset* self, const Method*)
{
    Ref<RectOffset>(self)->Construct();
}
void RectOffset_ctor_sides(RectOffset* self, int32_t left, int32_t right, int32_t top, int32_t bottom,
                           const Method*)
{
    // The runtime has already allocated self, so the steps of New are repeated on it; calling New
    // would fill a different object.
    Ref<RectOffset> offset(self);
    offset->Construct();
    offset->set_left(left);
    offset->set_right(right);
    offset->set_top(top);
    offset->set_bottom(bottom);
}
void RectOffset_ctor_style(RectOffset* self, GUIStyle* sourceStyle, void* source, const Method*)
{
    Ref<RectOffset> offset(self);
    offset->sourceStyle = sourceStyle;
    offset->nativePtr = source;
}
void RectOffset_Finalize(RectOffset* self, const Method*)
{
    Ref<RectOffset>(self)->Finalize();
}
// The getter is a template argument, so each property gets a plain function of its own to
// register, with no member pointer passed at run time.
template <int32_t (RectOffset::*Get)()> int32_t RectOffset_Get(RectOffset* self, const Method*)
{
    // The raw pointer is needed because ->* does not go through an overloaded arrow operator.
    return (Ref<RectOffset>(self).ptr->*Get)();
}
template <void (RectOffset::*Set)(int32_t)> void RectOffset_Set(RectOffset* self, int32_t value, const Method*)
{
    (Ref<RectOffset>(self).ptr->*Set)(value);
}
Rect RectOffset_Add(RectOffset* self, Rect rect, const Method*)
{
    return Ref<RectOffset>(self)->Add(rect);
}
Rect RectOffset_Remove(RectOffset* self, Rect rect, const Method*)
{
    return Ref<RectOffset>(self)->Remove(rect);
}
vantor::ManagedString* RectOffset_ToString(RectOffset* self, const Method*)
{
    return Ref<RectOffset>(self)->ToString();
}
} // namespace

// The three constructors share one name and differ only in their parameters.
VANTOR_CLASS_BEGIN(RectOffset, "KavraEngine", "RectOffset", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(nativePtr, vantor::kFieldPrivate)
VANTOR_FIELD(sourceStyle, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RectOffset_ctor)
VANTOR_METHOD(".ctor", &RectOffset_ctor_sides)
VANTOR_METHOD(".ctor", &RectOffset_ctor_style)
VANTOR_VIRTUAL_METHOD("Finalize", &RectOffset_Finalize)
VANTOR_METHOD("get_left", &RectOffset_Get<&RectOffset::get_left>)
VANTOR_METHOD("set_left", &RectOffset_Set<&RectOffset::set_left>)
VANTOR_METHOD("get_right", &RectOffset_Get<&RectOffset::get_right>)
VANTOR_METHOD("set_right", &RectOffset_Set<&RectOffset::set_right>)
VANTOR_METHOD("get_top", &RectOffset_Get<&RectOffset::get_top>)
VANTOR_METHOD("set_top", &RectOffset_Set<&RectOffset::set_top>)
VANTOR_METHOD("get_bottom", &RectOffset_Get<&RectOffset::get_bottom>)
VANTOR_METHOD("set_bottom", &RectOffset_Set<&RectOffset::set_bottom>)
VANTOR_METHOD("get_horizontal", &RectOffset_Get<&RectOffset::get_horizontal>)
VANTOR_METHOD("get_vertical", &RectOffset_Get<&RectOffset::get_vertical>)
VANTOR_METHOD("Add", &RectOffset_Add)
VANTOR_METHOD("Remove", &RectOffset_Remove)
VANTOR_VIRTUAL_METHOD("ToString", &RectOffset_ToString)
VANTOR_CLASS_END()
} // namespace kavraengine
