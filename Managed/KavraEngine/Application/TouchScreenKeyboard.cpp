/*
 * Gives scripts the on-screen keyboard as a managed object whose state lives in the engine. The
 * Open overloads fill in defaults and end in New, which allocates the object and runs Construct; a
 * managed constructor call reaches Construct directly. Construct packs the options into an
 * argument block and hands it to the engine along with the object. The accessors afterwards pass
 * the object itself with each call and cache nothing, and Destroy, called by a script or by the
 * finaliser, ends its use.
 */
#include "Managed/KavraEngine/Application/TouchScreenKeyboard.h"

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;

TouchScreenKeyboard* TouchScreenKeyboard::New(ManagedString* text, TouchScreenKeyboardType keyboardType,
                                              bool autocorrection, bool multiline, bool secure, bool alert,
                                              ManagedString* placeholder)
{
    // Allocation does not run the managed constructor, so Construct must follow before the object
    // is handed out.
    vantor::Ref<TouchScreenKeyboard> keyboard = vantor::New<TouchScreenKeyboard>();
    keyboard->Construct(text, keyboardType, autocorrection, multiline, secure, alert, placeholder);
    return keyboard.ptr;
}

// Shared by New and the managed constructor, so both ways of creating a keyboard set it up alike.
// It works on an object that is already allocated.
void TouchScreenKeyboard::Construct(ManagedString* text, TouchScreenKeyboardType keyboardType,
                                    bool autocorrection, bool multiline, bool secure, bool alert,
                                    ManagedString* placeholder)
{
    // The braces zero the whole block, so no field reaches the engine with a leftover stack value.
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments{};
    // The enum's 32 bits taken as unsigned: a negative type arrives as a large one, which the shell shows
    // as the default keyboard.
    arguments.keyboardType = static_cast<uint32_t>(static_cast<int32_t>(keyboardType));
    // The block carries its flags as unsigned numbers, so each bool is written out as exactly 1 or
    // 0.
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alert = alert ? 1u : 0u;
    // The block is a local passed by address, so it is valid only during this call. The two
    // strings travel as separate arguments and not inside the block.
    icall::Get_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper()(this, &arguments, text,
                                                                                   placeholder);
}

// The overload that the shorter ones call, so a change to how keyboards are opened belongs here or
// in New.
TouchScreenKeyboard* TouchScreenKeyboard::Open(ManagedString* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline, bool secure, bool alert,
                                               ManagedString* placeholder)
{
    return New(text, keyboardType, autocorrection, multiline, secure, alert, placeholder);
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(ManagedString* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline, bool secure, bool alert)
{
    // The placeholder defaults to the empty string object and not to null.
    return Open(text, keyboardType, autocorrection, multiline, secure, alert, vantor::StringEmpty());
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(ManagedString* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline, bool secure)
{
    // Leaves alert off, as well as using the empty placeholder.
    return Open(text, keyboardType, autocorrection, multiline, secure, false, vantor::StringEmpty());
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(ManagedString* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline)
{
    // Both secure and alert are off. Open(text, type, true, false) therefore ends as New(text,
    // type, true, false, false, false, empty text).
    return Open(text, keyboardType, autocorrection, multiline, false, false, vantor::StringEmpty());
}

bool TouchScreenKeyboard::IsSupportedOnPlatform()
{
    // The decision rests on the engine's platform number alone. The five listed numbers give true,
    // and a number not listed gives false, so a new platform counts as unsupported until it gets a
    // case here. Open does not consult this answer.
    switch (Application::get_platform())
    {
    case 8:
    case 11:
    case 21:
    case 22:
    case 23:
        return true;
    default:
        return false;
    }
}

void TouchScreenKeyboard::Destroy()
{
    // A script may call this and the finaliser calls it again when the object is collected, so the
    // engine function can receive the same object twice.
    icall::Get_TouchScreenKeyboard_Destroy()(this);
}

ManagedString* TouchScreenKeyboard::get_text()
{
    // Asks the engine on each call, so the result follows what the user has typed since the last
    // read.
    return icall::Get_TouchScreenKeyboard_get_text()(this);
}

void TouchScreenKeyboard::set_text(ManagedString* text)
{
    icall::Get_TouchScreenKeyboard_set_text()(this, text);
}

void TouchScreenKeyboard::set_hideInput(bool hidden)
{
    // Passes no object, unlike the other setters: the setting is not tied to one keyboard.
    icall::Get_TouchScreenKeyboard_set_hideInput()(icall::BoolArg(hidden));
}

bool TouchScreenKeyboard::get_active()
{
    return icall::BoolResult(icall::Get_TouchScreenKeyboard_get_active()(this));
}

void TouchScreenKeyboard::set_active(bool active)
{
    // BoolArg converts the flag to the form engine functions take, the counterpart of BoolResult
    // in the getters.
    icall::Get_TouchScreenKeyboard_set_active()(this, icall::BoolArg(active));
}

bool TouchScreenKeyboard::get_done()
{
    // Separate from get_wasCanceled: each asks its own engine function, and neither result is
    // derived from the other here.
    return icall::BoolResult(icall::Get_TouchScreenKeyboard_get_done()(this));
}

bool TouchScreenKeyboard::get_wasCanceled()
{
    return icall::BoolResult(icall::Get_TouchScreenKeyboard_get_wasCanceled()(this));
}

namespace
{
void TouchScreenKeyboard_ctor(TouchScreenKeyboard* self, ManagedString* text,
                              TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                              bool secure, bool alert, ManagedString* placeholder, const Method*)
{
    // The runtime has already allocated self when it calls a constructor, so this runs Construct
    // and not New, which would create a second object.
    vantor::Ref<TouchScreenKeyboard>(self)->Construct(text, keyboardType, autocorrection, multiline, secure,
                                                      alert, placeholder);
}
// Registered as the virtual Finalize, so the garbage collector calls it and engine resources are
// given up even if a script never calls Destroy.
void TouchScreenKeyboard_Finalize(TouchScreenKeyboard* self, const Method*)
{
    // Destroy raises nothing, and System.Object's finaliser has nothing to do after it.
    self->Destroy();
}
// The digit is the number of managed arguments. The four wrappers need different C++ names so that
// each address in the class table is unambiguous, while all are registered as "Open" and told
// apart by their parameters.
TouchScreenKeyboard* TouchScreenKeyboard_Open7(void*, ManagedString* text,
                                               TouchScreenKeyboardType keyboardType, bool autocorrection,
                                               bool multiline, bool secure, bool alert,
                                               ManagedString* placeholder, const Method*)
{
    return TouchScreenKeyboard::Open(text, keyboardType, autocorrection, multiline, secure, alert,
                                     placeholder);
}
TouchScreenKeyboard* TouchScreenKeyboard_Open6(void*, ManagedString* text,
                                               TouchScreenKeyboardType keyboardType, bool autocorrection,
                                               bool multiline, bool secure, bool alert, const Method*)
{
    return TouchScreenKeyboard::Open(text, keyboardType, autocorrection, multiline, secure, alert);
}
TouchScreenKeyboard* TouchScreenKeyboard_Open5(void*, ManagedString* text,
                                               TouchScreenKeyboardType keyboardType, bool autocorrection,
                                               bool multiline, bool secure, const Method*)
{
    return TouchScreenKeyboard::Open(text, keyboardType, autocorrection, multiline, secure);
}
TouchScreenKeyboard* TouchScreenKeyboard_Open4(void*, ManagedString* text,
                                               TouchScreenKeyboardType keyboardType, bool autocorrection,
                                               bool multiline, const Method*)
{
    return TouchScreenKeyboard::Open(text, keyboardType, autocorrection, multiline);
}
bool TouchScreenKeyboard_IsSupportedOnPlatform(void*, const Method*)
{
    return TouchScreenKeyboard::IsSupportedOnPlatform();
}
void TouchScreenKeyboard_Destroy(TouchScreenKeyboard* self, const Method*)
{
    vantor::Ref<TouchScreenKeyboard>(self)->Destroy();
}
ManagedString* TouchScreenKeyboard_get_text(TouchScreenKeyboard* self, const Method*)
{
    return vantor::Ref<TouchScreenKeyboard>(self)->get_text();
}
void TouchScreenKeyboard_set_text(TouchScreenKeyboard* self, ManagedString* text, const Method*)
{
    vantor::Ref<TouchScreenKeyboard>(self)->set_text(text);
}
// Static, so the first argument is an unused slot and not a keyboard as in the neighbouring
// wrappers.
void TouchScreenKeyboard_set_hideInput(void*, bool hidden, const Method*)
{
    TouchScreenKeyboard::set_hideInput(hidden);
}
bool TouchScreenKeyboard_get_active(TouchScreenKeyboard* self, const Method*)
{
    return vantor::Ref<TouchScreenKeyboard>(self)->get_active();
}
void TouchScreenKeyboard_set_active(TouchScreenKeyboard* self, bool active, const Method*)
{
    vantor::Ref<TouchScreenKeyboard>(self)->set_active(active);
}
bool TouchScreenKeyboard_get_done(TouchScreenKeyboard* self, const Method*)
{
    return vantor::Ref<TouchScreenKeyboard>(self)->get_done();
}
bool TouchScreenKeyboard_get_wasCanceled(TouchScreenKeyboard* self, const Method*)
{
    return vantor::Ref<TouchScreenKeyboard>(self)->get_wasCanceled();
}
} // namespace

// Describes the argument block to the runtime as a value type. Construct passes that block to the
// engine by address, so its fields, their order and their sizes must stay in step with what the
// engine reads.
VANTOR_CLASS_BEGIN(TouchScreenKeyboard_InternalConstructorHelperArguments, "KavraEngine",
                   "TouchScreenKeyboard_InternalConstructorHelperArguments", vantor::ValueType,
                   vantor::kTypeSealed)
VANTOR_FIELD(keyboardType, vantor::kFieldPublic)
VANTOR_FIELD(autocorrection, vantor::kFieldPublic)
VANTOR_FIELD(multiline, vantor::kFieldPublic)
VANTOR_FIELD(secure, vantor::kFieldPublic)
VANTOR_FIELD(alert, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TouchScreenKeyboard, "KavraEngine", "TouchScreenKeyboard", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(m_Ptr, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TouchScreenKeyboard_ctor)
VANTOR_VIRTUAL_METHOD("Finalize", &TouchScreenKeyboard_Finalize)
VANTOR_STATIC_METHOD("Open", &TouchScreenKeyboard_Open7)
VANTOR_STATIC_METHOD("Open", &TouchScreenKeyboard_Open6)
VANTOR_STATIC_METHOD("Open", &TouchScreenKeyboard_Open5)
VANTOR_STATIC_METHOD("Open", &TouchScreenKeyboard_Open4)
VANTOR_STATIC_METHOD("IsSupportedOnPlatform", &TouchScreenKeyboard_IsSupportedOnPlatform)
VANTOR_METHOD("Destroy", &TouchScreenKeyboard_Destroy)
VANTOR_METHOD("get_text", &TouchScreenKeyboard_get_text)
VANTOR_METHOD("set_text", &TouchScreenKeyboard_set_text)
VANTOR_STATIC_METHOD("set_hideInput", &TouchScreenKeyboard_set_hideInput)
VANTOR_METHOD("get_active", &TouchScreenKeyboard_get_active)
VANTOR_METHOD("set_active", &TouchScreenKeyboard_set_active)
VANTOR_METHOD("get_done", &TouchScreenKeyboard_get_done)
VANTOR_METHOD("get_wasCanceled", &TouchScreenKeyboard_get_wasCanceled)
VANTOR_CLASS_END()
} // namespace kavraengine

// Placed outside the namespace with the full type name, since the macro is used at global scope
// for enums.
VANTOR_ENUM_BEGIN(kavraengine::TouchScreenKeyboardType, "KavraEngine", "TouchScreenKeyboardType")
VANTOR_CLASS_END()
