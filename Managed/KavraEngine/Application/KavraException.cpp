/*
 * Registers the exception class with the runtime and gives it four constructors. All of them end
 * in Construct, which fills in an object that has already been allocated, so they differ only in
 * the message and inner exception they hand on.
 */
#include "Managed/KavraEngine/Application/KavraException.h"

#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
namespace
{
using vantor::ManagedString;
using vantor::Method;

// Overwrites all three fields in one place, so a null message or inner exception simply leaves
// that field null while the result code is still set.
void Construct(KavraException* self, ManagedString* message, vantor::Exception* inner)
{
    vantor::Ref<KavraException> e(self);
    e->_message = message;
    e->_innerException = inner;
    e->_HResult = kKavraExceptionHResult;
}

void KavraException_ctor(KavraException* self, const Method*)
{
    Construct(self, vantor::StringNew("A Kavra engine error occurred."), nullptr);
}
void KavraException_ctor_message(KavraException* self, ManagedString* message, const Method*)
{
    Construct(self, message, nullptr);
}
void KavraException_ctor_inner(KavraException* self, ManagedString* message, vantor::Exception* inner,
                               const Method*)
{
    Construct(self, message, inner);
}
// The class library's serialization constructor: nothing of the stored information is read back here.
void KavraException_ctor_serialization(KavraException* self, vantor::Object* /*info*/,
                                       vantor::Object* /*context*/, const Method*)
{
    // An exception built this way has neither message nor inner exception, only the result code.
    Construct(self, nullptr, nullptr);
}
} // namespace

VANTOR_CLASS_BEGIN(KavraException, "KavraEngine", "KavraException", vantor::SystemException,
                   vantor::kTypePublic | vantor::kTypeSerializable)
VANTOR_METHOD(".ctor", &KavraException_ctor)
VANTOR_METHOD(".ctor", &KavraException_ctor_message)
VANTOR_METHOD(".ctor", &KavraException_ctor_inner)
VANTOR_METHOD(".ctor", &KavraException_ctor_serialization)
VANTOR_CLASS_END()
} // namespace kavraengine
