#pragma once
// Reflective invocation of a method by name (System.Type.InvokeMember for
// methods): the method is chosen by name, binding flags and the run-time
// classes of the arguments, then called through its record.

#include "Platform/Vantor/VantorTypes.h"

namespace vantor
{
struct ManagedArray;
struct ManagedString;

// System.Reflection.BindingFlags values the search reads.
enum BindingFlags : uint32_t
{
    kBindingIgnoreCase = 0x1,
    kBindingDeclaredOnly = 0x2,
    kBindingInstance = 0x4,
    kBindingStatic = 0x8,
    kBindingPublic = 0x10,
    kBindingNonPublic = 0x20,
    kBindingInvokeMethod = 0x100,
};

// Calls the method `name` of `klass` (and its base classes unless
// DeclaredOnly) that takes as many parameters as `arguments` holds (null: none)
// and accepts them: a null argument fits any reference parameter (and a value
// parameter as its zero value), an object fits a parameter of its class or a
// base or interface of it, a boxed number also a wider number parameter (the
// runtime's widening conversions). Instance and Static choose which methods
// count; the records carry no access level, so Public and NonPublic are both
// taken as given. Among fitting methods the one needing fewest conversions
// wins, the first declared on a tie. An instance method is called on
// `target`, through its class's override.
//
// Errors: a null name raises System.ArgumentNullException, flags without
// InvokeMethod System.ArgumentException, no fitting method
// System.MissingMethodException "Method 'Namespace.Class.name' not found.",
// an instance method without target System.NullReferenceException. The called
// method's own exception propagates unchanged. Returns the result boxed (null
// for void).
Object* TypeInvokeMember(Class* klass, const ManagedString* name, uint32_t bindingFlags, Object* target,
                         ManagedArray* arguments);
} // namespace vantor
