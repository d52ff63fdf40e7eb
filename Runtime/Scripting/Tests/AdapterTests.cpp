/*
 * Tests the scripting adapter layer against the managed test classes in KavraEngine.dll and the
 * core library. The tests call adapter functions and compare the result with the raw object
 * layout, with a second adapter call or with captured log text. They cover null handling, lookup
 * of assemblies and methods, string conversion, arrays, handles, field accessors, object creation
 * and internal calls. A test looks up its own classes and objects, so none relies on another
 * having run first.
 */
#include <clocale>
#include <cstdio>
#include <cstring>

#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptingTestImage.h"

namespace stest
{
namespace
{
// Adds nothing to the base fixture; it gives these tests their own suite name.
class ScriptingAdapter : public ScriptingTest
{
};

// Null or zero input must give a harmless empty value. The setters, the constructor call and the
// handle free return nothing to compare, so for them the check is that the call comes back.
TEST_F(ScriptingAdapter, NullsGiveTheEmptyValue)
{
    const ScriptingMethod null = kNullScriptingMethod;
    EXPECT_EQ(ScriptingArrayGetLength(nullptr), 0u);
    EXPECT_EQ(ScriptingStringToUtf8(nullptr), "");
    EXPECT_EQ(ScriptingObjectGetCachedPtr(nullptr), nullptr);
    EXPECT_EQ(ScriptingObjectGetInstanceID(nullptr), 0);
    ScriptingObjectSetInstanceID(nullptr, 5);
    ScriptingObjectSetCachedPtr(nullptr, this);
    EXPECT_EQ(ScriptingObjectGetClass(nullptr), nullptr);
    EXPECT_EQ(ScriptingObjectNew(nullptr), nullptr);
    ScriptingObjectConstructAndLog(nullptr);
    EXPECT_EQ(ScriptingGCHandleNew(nullptr), 0u);
    EXPECT_EQ(ScriptingGCHandleGetTarget(0), nullptr);
    ScriptingGCHandleFree(0);
    EXPECT_STREQ(ScriptingClassGetName(nullptr), "");
    EXPECT_STREQ(ScriptingClassGetNamespace(nullptr), "");
    EXPECT_EQ(ScriptingClassGetParent(nullptr), nullptr);
    EXPECT_FALSE(ScriptingClassIsSubclassOf(nullptr, nullptr));
    EXPECT_FALSE(ScriptingClassIsValueType(nullptr));
    EXPECT_FALSE(ScriptingClassIsEnum(nullptr));
    EXPECT_FALSE(ScriptingClassIsInterface(nullptr));
    EXPECT_EQ(ScriptingClassGetSystemType(nullptr), nullptr);
    EXPECT_EQ(ScriptingClassFromSystemType(nullptr), nullptr);
    EXPECT_EQ(ScriptingClassGetArrayClass(nullptr, 1), nullptr);
    EXPECT_EQ(ScriptingClassFromName(nullptr, "KavraEngine", "Object"), nullptr);
    EXPECT_TRUE(ScriptingFindMethod(nullptr, "Honk", -1, 0).IsNull());
    EXPECT_STREQ(ScriptingMethodGetName(null), "");
    EXPECT_EQ(ScriptingMethodGetParamCount(null), 0);
    EXPECT_EQ(ScriptingMethodGetParamType(null, 0), nullptr);
    // Starts as a non-null value that is not a real exception, so the check after the call proves
    // that invoking a null method resets it.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(this);
    EXPECT_EQ(ScriptingMethodInvoke(null, nullptr, nullptr, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ScriptingClassGetField(nullptr, "numbers"), nullptr);
    EXPECT_STREQ(ScriptingFieldGetName(nullptr), "");
    EXPECT_FALSE(ScriptingClassIsListOfT(nullptr));
    EXPECT_EQ(ScriptingListGetItemsField(nullptr), nullptr);
    EXPECT_EQ(ScriptingFindAssemblyImage(nullptr), nullptr);
    // The assembly exists here and the class does not, which is a different path from the null
    // image above.
    EXPECT_EQ(FindScriptingClass("KavraEngine.dll", "KavraEngine", "Missing"), nullptr);
}

TEST_F(ScriptingAdapter, AssembliesByNameFileNameAndExtension)
{
    ScriptingImagePtr image = ScriptingFindAssemblyImage("KavraEngine.dll");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ScriptingFindAssemblyImage("KavraEngine"), image);
    // The ".dll" ending is accepted as part of the name, but another extension does not match the
    // loaded assembly.
    EXPECT_EQ(ScriptingFindAssemblyImage("KavraEngine.exe"), nullptr);
    EXPECT_STREQ(ScriptingImageGetAssemblyName(image), "KavraEngine");
    EXPECT_EQ(ScriptingFindAssemblyImage("mscorlib"), ScriptingGetCoreLibraryImage());
}

// A parameter count of -1 leaves the count open, so the flags or the declaration order decide
// which overload is found.
TEST_F(ScriptingAdapter, MethodSearchFlags)
{
    ScriptingClassPtr derived = FindScriptingClass("KavraEngine.dll", "KavraEngine", "SearchDerived");
    ScriptingClassPtr base = FindScriptingClass("KavraEngine.dll", "KavraEngine", "SearchBase");
    ASSERT_NE(derived, nullptr);
    // Flag 4 skips the one-parameter Honk and finds the inherited parameterless one; with 8 nothing.
    ScriptingMethod honk = ScriptingFindMethod(derived, "Honk", -1, kMethodSearchNoParameters);
    // The derived class's own Honk takes one parameter and is skipped, so the search goes up to
    // the base. Restricting it to this class then leaves nothing to find.
    EXPECT_EQ(ScriptingMethodGetClass(honk), base);
    EXPECT_TRUE(
        ScriptingFindMethod(derived, "Honk", -1, kMethodSearchNoParameters | kMethodSearchThisClassOnly)
            .IsNull());
    // Flag 1 skips the static Tune declared first.
    ScriptingMethod tune = ScriptingFindMethod(derived, "Tune", -1, kMethodSearchInstanceOnly);
    EXPECT_TRUE(ScriptingMethodIsInstance(tune));
    EXPECT_EQ(ScriptingMethodGetParamCount(tune), 1);
    // Without the instance flag the static Tune, declared first, wins.
    EXPECT_FALSE(ScriptingMethodIsInstance(ScriptingFindMethod(derived, "Tune", -1)));
    EXPECT_EQ(ScriptingMethodGetParamCount(ScriptingFindMethod(derived, "Honk", 1)), 1);
    EXPECT_EQ(ScriptingFindMethod(derived, "Honk", 1).flag, 0);
    // Method names are matched with regard to case.
    EXPECT_TRUE(ScriptingFindMethod(derived, "honk", -1).IsNull());
}

TEST_F(ScriptingAdapter, StringsConvertWithReplacementForLoneSurrogates)
{
    // The pair D83D DE00 joins to U+1F600: 0x10000 + (0x3D << 10) + 0x200. In UTF-8 that is the
    // four bytes F0 9F 98 80.
    const char16_t pair[] = {u'a', 0xD83D, 0xDE00};
    EXPECT_EQ(ScriptingStringToUtf8(vantor::StringNewUtf16(pair, 3)), "a\xF0\x9F\x98\x80");
    // A low surrogate at the start and a high one at the end have no partner, so both become
    // U+FFFD, the bytes EF BF BD, and the b between them is kept.
    const char16_t lone[] = {0xDC00, u'b', 0xD800};
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xBD escape. The same holds for the c below.
    EXPECT_EQ(ScriptingStringToUtf8(vantor::StringNewUtf16(lone, 3)), "\xEF\xBF\xBD"
                                                                      "b\xEF\xBF\xBD");
    // The unit after a lone high surrogate must not be swallowed: the surrogate is replaced and c
    // still comes through.
    const char16_t highThenOther[] = {0xD800, u'c'};
    EXPECT_EQ(ScriptingStringToUtf8(vantor::StringNewUtf16(highThenOther, 2)), "\xEF\xBF\xBD"
                                                                               "c");
    // A zero inside the text must not end it. The expected string is built with its length for the
    // same reason.
    EXPECT_EQ(ScriptingStringToUtf8(ScriptingStringNewWithLength("x\0y", 3)), std::string("x\0y", 3));
    EXPECT_EQ(ScriptingStringToUtf8(ScriptingStringNew("\xC3\xA9t\xC3\xA9")), "\xC3\xA9t\xC3\xA9");
}

TEST_F(ScriptingAdapter, ArraysAndCheckedElementAddress)
{
    ScriptingClassPtr intClass = vantor::TypeTraits<int32_t>::Get();
    ScriptingArrayPtr array = ScriptingArrayNew(intClass, 4, 3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(array), 3u);
    // Two elements of 4 bytes put index 2 exactly 8 bytes behind index 0.
    EXPECT_EQ(ScriptingArrayElementAddress(array, 2, 4),
              static_cast<char*>(ScriptingArrayElementAddress(array, 0, 4)) + 8);
    EXPECT_EQ(ScriptingArrayElementAddressChecked(array, 2, 4), ScriptingArrayElementAddress(array, 2, 4));
    // With length 3 the last valid index is 2, so 3 is just past the end. The checked form returns
    // null for it, for -1 and for a null array.
    EXPECT_EQ(ScriptingArrayElementAddressChecked(array, 3, 4), nullptr);
    EXPECT_EQ(ScriptingArrayElementAddressChecked(array, -1, 4), nullptr);
    EXPECT_EQ(ScriptingArrayElementAddressChecked(nullptr, 0, 4), nullptr);
    EXPECT_EQ(ScriptingArrayClassGetElementSize(ScriptingClassGetArrayClass(intClass, 1)), 4);
    // An array class is given for rank 1, but rank 2 yields null.
    EXPECT_EQ(ScriptingClassGetArrayClass(intClass, 2), nullptr);

    ScopedLogCapture capture;
    // A negative length is refused with null and a logged message that names the count and the
    // element class.
    EXPECT_EQ(ScriptingArrayNew(intClass, 4, -1), nullptr);
    EXPECT_NE(capture.All().find("Cannot create a managed array of -1 elements of class 'Int32'"),
              std::string::npos);
}

TEST_F(ScriptingAdapter, WrapperFieldsAndStrongHandles)
{
    ScriptingClassPtr objectClass = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
    ScriptingObjectPtr wrapper = ScriptingObjectNew(objectClass);
    ASSERT_NE(wrapper, nullptr);
    ScriptingObjectSetInstanceID(wrapper, -12);
    ScriptingObjectSetCachedPtr(wrapper, this);
    EXPECT_EQ(ScriptingObjectGetInstanceID(wrapper), -12);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(wrapper), this);
    // Reads the member of the native struct directly, which shows that the accessor and the struct
    // agree on where the ID lies.
    EXPECT_EQ(static_cast<EngineObject*>(wrapper)->m_InstanceID, -12);

    // The object model keeps its wrapper through the installed hooks' strong handle.
    const ObjectScriptingHooks* hooks = GetObjectScriptingHooks();
    ASSERT_NE(hooks, nullptr);
    // The hooks must work on the same fields as the adapter functions: the ID set above is read
    // back through them, and the cleared pointer is too.
    const uint64_t handle = hooks->gcHandleNew(ToScripting(wrapper));
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(ScriptingGCHandleGetTarget(handle), wrapper);
    EXPECT_EQ(hooks->getInstanceID(ToScripting(wrapper)), -12);
    hooks->setCachedPtr(ToScripting(wrapper), nullptr);
    EXPECT_EQ(hooks->getCachedPtr(ToScripting(wrapper)), nullptr);
    hooks->gcHandleFree(handle);
    // Once freed, the handle no longer leads to the wrapper, even though the wrapper is still
    // referenced here.
    EXPECT_EQ(ScriptingGCHandleGetTarget(handle), nullptr);
}

TEST_F(ScriptingAdapter, PlainArrayAndListFieldAccessors)
{
    ScriptingClassPtr holderClass = FindScriptingClass("KavraEngine.dll", "KavraEngine", "FieldHolder");
    FieldHolder* holder = static_cast<FieldHolder*>(ScriptingObjectNew(holderClass));
    ASSERT_NE(holder, nullptr);
    // The false says that the pointer is a whole object and not bare value data.
    ScriptingFieldOwner owner = {holder, false};

    ArrayOrListFieldAccessor numbers(owner, ScriptingClassGetField(holderClass, "numbers"));
    EXPECT_TRUE(numbers.IsPlainArray());
    EXPECT_EQ(numbers.GetElementClass(), vantor::TypeTraits<int32_t>::Get());
    EXPECT_EQ(numbers.Get().array, nullptr);
    // A null array reports -1, which keeps it apart from an empty array with count 0.
    EXPECT_EQ(numbers.Get().count, -1);
    ScriptingArrayPtr five = ScriptingArrayNew(numbers.GetElementClass(), 4, 5);
    numbers.Set(five, 5);
    EXPECT_EQ(numbers.Get().array, five);
    EXPECT_EQ(numbers.Get().count, 5);

    ScriptingFieldPtr listField = ScriptingClassGetField(holderClass, "list");
    EXPECT_TRUE(ScriptingClassIsListOfT(listField->type->klass));
    EXPECT_STREQ(ScriptingFieldGetName(ScriptingListGetItemsField(listField->type->klass)), "_items");
    ArrayOrListFieldAccessor list(owner, listField);
    EXPECT_FALSE(list.IsPlainArray());
    EXPECT_EQ(list.GetElementClass(), vantor::TypeTraits<int32_t>::Get());
    // Read from a new list, the field stays null until Set.
    EXPECT_EQ(list.Get().count, -1);
    EXPECT_EQ(holder->list.ptr, nullptr);
    // The array has room for 8 elements but the list is set to 3, so the count below must come
    // from the list's size and not from the array's length.
    ScriptingArrayPtr items = ScriptingArrayNew(list.GetElementClass(), 4, 8);
    list.Set(items, 3);
    // Set had to create the list object and store it in the field, which was null until now.
    ASSERT_NE(holder->list.ptr, nullptr);
    EXPECT_EQ(holder->list->_size, 3);
    EXPECT_EQ(list.Get().array, items);
    EXPECT_EQ(list.Get().count, 3);

    // SelectConverter logs this same text when it refuses a field whose own enum has an
    // unsupported underlying type.
    EXPECT_EQ(FormatUnsupportedEnumMessage(ScriptingClassGetField(holderClass, "lights")),
              "Unsupported enum type 'System.Int64' used for field 'lights' in class 'FieldHolder'");
}

TEST_F(ScriptingAdapter, ObjectCreationFailuresAreLoggedNotThrown)
{
    {
        // The runtime's log of the class-initialiser exception is kept; the caller gets null.
        ScopedLogCapture capture;
        EXPECT_EQ(ScriptingObjectNew(FindScriptingClass("KavraEngine.dll", "KavraEngine", "BrokenInit")),
                  nullptr);
        EXPECT_NE(capture.All().find("System.TypeInitializationException: The type initializer for "
                                     "'KavraEngine.BrokenInit' threw an exception."),
                  std::string::npos)
            << capture.All();
    }
    // Creating the object does not run its constructor, so even a class whose constructor throws
    // gives an instance here.
    ScriptingObjectPtr broken =
        ScriptingObjectNew(FindScriptingClass("KavraEngine.dll", "KavraEngine", "BrokenCtor"));
    ASSERT_NE(broken, nullptr);
    ScriptingExceptionPtr exception = nullptr;
    // This form hands the exception back to the caller.
    ScriptingObjectConstruct(broken, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(exception)), "InvalidOperationException");
    // The capture starts after the first construction, so the text found must come from the
    // logging form, which returns no exception.
    ScopedLogCapture capture;
    ScriptingObjectConstructAndLog(broken);
    EXPECT_NE(capture.All().find("broken constructor"), std::string::npos) << capture.All();
}

TEST_F(ScriptingAdapter, GetOrCreateFieldObjectStoresOnRequest)
{
    ScriptingClassPtr holderClass = FindScriptingClass("KavraEngine.dll", "KavraEngine", "CounterHolder");
    CounterHolder* holder = static_cast<CounterHolder*>(ScriptingObjectNew(holderClass));
    ScriptingFieldPtr field = ScriptingClassGetField(holderClass, "counter");

    // With false the object is created and constructed but not stored, so the holder's field is
    // still null afterwards.
    FieldObjectResult created = GetOrCreateFieldObject(field, {holder, false}, false);
    ASSERT_NE(created.object, nullptr);
    EXPECT_EQ(created.klass, FindScriptingClass("KavraEngine.dll", "KavraEngine", "Counter"));
    EXPECT_EQ(static_cast<Counter*>(created.object)->value, 5); // constructed
    EXPECT_EQ(holder->counter.ptr, nullptr);

    created = GetOrCreateFieldObject(field, {holder, false}, true);
    EXPECT_EQ(holder->counter.ptr, created.object);
    // The field is filled now, so a further call returns the stored object and does not make a new
    // one.
    EXPECT_EQ(GetOrCreateFieldObject(field, {holder, false}, true).object, created.object);
    // Bare value data: the same field seen 16 bytes earlier.
    char* data = reinterpret_cast<char*>(holder) + 16;
    // Field offsets count from the object start, so bare data needs 16 taken off: holder + offset
    // equals (holder + 16) + (offset - 16), and the same object is found.
    EXPECT_EQ(GetOrCreateFieldObject(field, {data, true}, false).object, created.object);
    // Without an owner there is no field to read or fill, so the result is null even when storing
    // is requested.
    EXPECT_EQ(GetOrCreateFieldObject(field, {nullptr, false}, true).object, nullptr);
}

// Starts from the method declared on System.Object and expects the string class's own override,
// chosen by the class of the instance.
TEST_F(ScriptingAdapter, VirtualMethodsResolveToTheOverride)
{
    ScriptingObjectPtr text = ScriptingStringNew("abc");
    ScriptingMethod toString = ScriptingFindMethod(
        ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "Object"), "ToString", 0);
    ASSERT_FALSE(toString.IsNull());
    ScriptingMethod resolved = ScriptingObjectResolveVirtualMethod(text, toString);
    EXPECT_EQ(ScriptingMethodGetClass(resolved), ScriptingObjectGetClass(text));
    // Not virtual: unchanged.
    ScriptingMethod honk =
        ScriptingFindMethod(FindScriptingClass("KavraEngine.dll", "KavraEngine", "SearchBase"), "Honk", 0);
    EXPECT_EQ(ScriptingObjectResolveVirtualMethod(text, honk), honk);
}

// The second registration under one name wins. The name includes the parameter list, so looking it
// up without that part finds nothing.
TEST_F(ScriptingAdapter, InternalCallRegistrationReplaces)
{
    static int first = 1, second = 2;
    RegisterInternalCall("KavraEngine.Test::Call(System.Int32)", &first);
    RegisterInternalCall("KavraEngine.Test::Call(System.Int32)", &second);
    EXPECT_EQ(vantor::ResolveInternalCall("KavraEngine.Test::Call(System.Int32)"), &second);
    EXPECT_EQ(vantor::ResolveInternalCall("KavraEngine.Test::Call"), nullptr);
}

// With a locale that uses a decimal comma, snprintf would write "1,5", and number text would then
// depend on the user's system.
TEST_F(ScriptingAdapter, NumericLocaleStaysC)
{
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof(text), "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
}

// Calls the frame's finaliser point on the test's own thread and expects that no finaliser is left
// pending afterwards.
TEST_F(ScriptingAdapter, FinalizerPointRunsOnMainThread)
{
    // Nothing pending: the frame's finaliser point is a cheap no-op.
    ScriptingFrameFinalizers();
    EXPECT_FALSE(vantor::HasPendingFinalizers());
}
} // namespace
} // namespace stest
