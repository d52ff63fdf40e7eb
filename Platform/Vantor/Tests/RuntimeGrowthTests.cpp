/*
 * Exercises the runtime's stack traces, reflection, delegates, encodings, hashtable and
 * unhandled-exception events, largely through the Tracer test classes. Methods are looked up by
 * name and parameter count and run through RuntimeInvoke, which reports a raised exception through
 * a slot, or library functions are called directly and CatchManaged hands back what they raised.
 * The shadow stack, the static fields of Tracer and the handlers of the current domain outlive a
 * single test. So frames pushed by hand are popped, the counter is reset before use and the added
 * handler is removed again.
 */
#include "Platform/Vantor/CoreLibrary/AppDomain.h"
#include "Platform/Vantor/CoreLibrary/Encoding.h"
#include "Platform/Vantor/CoreLibrary/Hashtable.h"
#include "Platform/Vantor/CoreLibrary/Reflection.h"
#include "Platform/Vantor/Tests/VantorTestSupport.h"
#include "Platform/Vantor/VantorStackTrace.h"

#include "Runtime/Foundation/Log/LogCapture.h"

#include <cstring>

namespace vtest
{
namespace
{
// The parameter types play no part in this lookup, so it suits names with a single overload for
// the given count. Take has several, and the reflection tests choose among them by type.
const Method* TracerMethod(const char* name, int count)
{
    return FindMethod(ClassOf<Tracer>(), name, count);
}

// A value argument is handed over as the address of its storage, here the local parameter, which
// stays alive for the whole call. A reference argument is passed as the object pointer itself, as
// the constructor test does.
Object* InvokeStatic(const Method* method, int32_t argument, Object** exception)
{
    void* args[] = {&argument};
    return RuntimeInvoke(method, nullptr, args, exception);
}

// The cast is unchecked, so the caller must first make sure that the exception is not null. The
// text read is the one stored in the object, not a fresh capture.
std::string TraceText(Object* exception)
{
    return Utf8(static_cast<Exception*>(exception)->_stackTraceString.ptr);
}

Class* ClassOfType(const Ref<Object>& type)
{
    return ClassFromSystemType(type.ptr);
}

// An empty list gives an array of length zero, which is not the same as passing null for the
// types.
ArrayOf<Ref<Object>>* TypeArray(std::initializer_list<Class*> classes)
{
    ArrayOf<Ref<Object>>* types = ArrayOf<Ref<Object>>::New(static_cast<int32_t>(classes.size()));
    int32_t i = 0;
    for (Class* k : classes)
        types->Elements()[i++] = ClassGetSystemType(k);
    return types;
}
} // namespace

using StackTraceTest = VantorTest;

TEST_F(StackTraceTest, BoundariesAndMarkersShowEachMethodOnce)
{
    // The counts below are absolute, so a frame left behind by an earlier test would spoil them.
    ASSERT_EQ(ShadowStackDepth(), 0u);
    Object* exception = nullptr;
    // With a non-negative argument the call returns normally, and the boxed result is the depth
    // seen while Outer and Inner were both running.
    Object* depth = InvokeStatic(TracerMethod("Outer", 1), 5, &exception);
    ASSERT_EQ(exception, nullptr);
    // Outer and Inner: the boundary frame and the marker of each method are one frame.
    EXPECT_EQ(UnboxAs<int32_t>(depth), 2);
    EXPECT_EQ(ShadowStackDepth(), 0u);
}

TEST_F(StackTraceTest, RaiseStoresTheTraceInnermostFirstAndRethrowKeepsIt)
{
    Object* exception = nullptr;
    // A negative argument makes Inner raise. RuntimeInvoke catches the exception at its boundary
    // and stores it in the slot, so the test goes on.
    InvokeStatic(TracerMethod("Outer", 1), -1, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ExceptionMessage(exception), "inner failed");
    const std::string trace = TraceText(exception);
    const size_t inner = trace.find("  at VantorTests.Tracer.Inner (Int32) [0x00000] in: ");
    const size_t outer = trace.find("  at VantorTests.Tracer.Outer (Int32) [0x00000] in: ");
    ASSERT_NE(inner, std::string::npos) << trace;
    ASSERT_NE(outer, std::string::npos) << trace;
    EXPECT_LT(inner, outer);
    EXPECT_NE(trace.find("TracerClasses.cpp:"), std::string::npos) << trace;
    // Each frame's line ends in a newline, so two newlines mean one line for Inner, one for Outer
    // and no duplicates from boundary and marker.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 2) << trace;
    // Leaving through an exception must unwind the shadow stack just as a normal return does.
    EXPECT_EQ(ShadowStackDepth(), 0u);
}

TEST_F(StackTraceTest, StackTraceObjectsSkipFramesAndCarryFileInformation)
{
    Object* exception = nullptr;
    // The argument is the number of frames to skip: 0 keeps the frame of Capture itself, and 1 in
    // the second call drops it and leaves an empty array.
    Object* result = InvokeStatic(TracerMethod("Capture", 1), 0, &exception);
    ASSERT_EQ(exception, nullptr);
    Ref<StackTrace> trace = static_cast<StackTrace*>(result);
    ASSERT_EQ(ArrayGetLength(trace->_frames.ptr), 1u);
    Ref<StackFrame> frame = trace->_frames->Elements()[0];
    // Turning the reflection object back into its method record allows a comparison by pointer.
    EXPECT_EQ(MethodFromObject(frame->_method.ptr), TracerMethod("Capture", 1));
    EXPECT_NE(Utf8(frame->_fileName.ptr).find("TracerClasses.cpp"), std::string::npos);
    EXPECT_GT(frame->_lineNumber, 0);

    result = InvokeStatic(TracerMethod("Capture", 1), 1, &exception);
    EXPECT_EQ(ArrayGetLength(static_cast<StackTrace*>(result)->_frames.ptr), 0u);

    // Without file information the frames carry no place.
    PushShadowFrame(TracerMethod("Inner", 1), "Somewhere.cs", 12);
    StackTrace* bare = StackTrace::New(0, false);
    // Popping comes before the assertion, because a failed ASSERT returns at once and would leave
    // the frame for the next test.
    PopShadowFrame();
    ASSERT_EQ(ArrayGetLength(bare->_frames.ptr), 1u);
    EXPECT_EQ(bare->_frames->Elements()[0]->_fileName.ptr, nullptr);
    EXPECT_EQ(bare->_frames->Elements()[0]->_lineNumber, 0);
}

TEST_F(StackTraceTest, FramesWithoutFileNameTheUnknownPlace)
{
    PushShadowFrame(TracerMethod("Note", 1), nullptr, 0);
    const std::string text = Utf8(CaptureStackTraceText(0));
    PopShadowFrame();
    EXPECT_EQ(text, "  at VantorTests.Tracer.Note (Int32) [0x00000] in: <unknown>:0\n");
}

using ReflectionTest = VantorTest;

// Runs a table of lookups in which the flags limit the candidates and the parameter types pick the
// overload. A request for Int32 on Tracer finds neither the Single nor the Object overload, since
// value types are not widened or boxed to fit, whereas a string request may fall back to Object.
TEST_F(ReflectionTest, GetMethodByNameFlagsAndParameterTypes)
{
    Class* tracer = ClassOf<Tracer>();
    Class* child = ClassOf<TracerChild>();
    const int32_t instance = kBindingInstance | kBindingPublic | kBindingNonPublic; // 52
    struct Case
    {
        Class* klass;
        const char* name;
        int32_t flags;
        std::vector<Class*> types;
        // When true, null is passed for the types and the name and flags alone decide. The types
        // list is then ignored.
        bool anyTypes;
        const char* declaringClass; // null: not found
        const char* firstParameter;
    };
    const Case cases[] = {
        {tracer, "Take", instance, {TypeTraits<float>::Get()}, false, "Tracer", "Single"},
        {tracer, "Take", instance, {ClassOf<Object>()}, false, "Tracer", "Object"},
        {tracer, "Take", instance, {ClassOf<ManagedString>()}, false, "Tracer", "Object"}, // by assignment
        {tracer, "Take", instance, {TypeTraits<int32_t>::Get()}, false, nullptr, nullptr}, // values match
                                                                                           // exactly
        {child, "Take", instance, {TypeTraits<int32_t>::Get()}, false, "TracerChild", "Int32"},
        {child, "Take", instance, {TypeTraits<float>::Get()}, false, "Tracer", "Single"}, // from the base
        {child, "Greet", instance | kBindingDeclaredOnly, {}, true, nullptr, nullptr},
        {tracer, "Note", instance, {TypeTraits<int32_t>::Get()}, false, nullptr, nullptr}, // static not found
        {tracer,
         "Note",
         kBindingStatic | kBindingPublic,
         {TypeTraits<int32_t>::Get()},
         false,
         "Tracer",
         "Int32"},
        {tracer, "Missing", instance, {}, true, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.klass->name) + "." + c.name);
        // Stays null for the rows that accept any types. An empty array would instead ask for a
        // method without parameters.
        ArrayOf<Ref<Object>>* types = nullptr;
        if (!c.anyTypes)
        {
            types = ArrayOf<Ref<Object>>::New(static_cast<int32_t>(c.types.size()));
            for (size_t i = 0; i < c.types.size(); ++i)
                types->Elements()[i] = ClassGetSystemType(c.types[i]);
        }
        Object* found = Type_GetMethod(ClassGetSystemType(c.klass), StringNew(c.name), c.flags, nullptr,
                                       types, nullptr, nullptr)
                            .ptr;
        // The row ends here when nothing should be found, as the checks below dereference the
        // method.
        if (!c.declaringClass)
        {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        const Method* m = MethodFromObject(found);
        ASSERT_NE(m, nullptr);
        // The declaring class tells an inherited match from an own one: Take with Single asked of
        // TracerChild must report Tracer.
        EXPECT_STREQ(m->klass->name, c.declaringClass);
        EXPECT_STREQ(m->parameters[0]->klass->name, c.firstParameter);
        EXPECT_EQ(found->klass, ClassOf<MethodInfo>());
    }
}

TEST_F(ReflectionTest, MethodObjectsAreSharedAndDescribeTheirParameters)
{
    const Method* take = FindMethod(ClassOf<Tracer>(), "Take", 1);
    MethodBase* info = MethodGetObject(take);
    // Asking twice must give the same object, so method objects can be compared by pointer, as the
    // delegate test does.
    EXPECT_EQ(info, MethodGetObject(take));
    EXPECT_EQ(MethodGetObject(nullptr), nullptr);
    const Method* getParameters = FindMethod(ClassOf<MethodBase>(), "GetParameters", 0);
    Object* exception = nullptr;
    // GetParameters is found on the base class MethodBase and run with the method object as its
    // target.
    auto* parameters =
        static_cast<ArrayOf<Ref<ParameterInfo>>*>(RuntimeInvoke(getParameters, info, nullptr, &exception));
    ASSERT_EQ(exception, nullptr);
    ASSERT_EQ(ArrayGetLength(parameters), 1u);
    // Also shows which overload the lookup by count returned: the one that takes a Single.
    EXPECT_EQ(ClassOfType(parameters->Elements()[0]->_parameterType), TypeTraits<float>::Get());
    EXPECT_EQ(parameters->Elements()[0]->_position, 0);
    EXPECT_EQ(parameters->Elements()[0]->_member.ptr, info);
}

TEST_F(ReflectionTest, ConstructorsAreFoundByTypesAndInvokedWithObjects)
{
    Object* ctor = Type_GetConstructor(ClassGetSystemType(ClassOf<Tracer>()),
                                       TypeArray({TypeTraits<int32_t>::Get()}), nullptr)
                       .ptr;
    ASSERT_NE(ctor, nullptr);
    EXPECT_EQ(ctor->klass, ClassOf<ConstructorInfo>());
    // Reflection takes its arguments as an array of objects, so the integer has to be boxed first.
    ArrayOf<Ref<Object>>* arguments = ArrayOf<Ref<Object>>::New(1);
    arguments->Elements()[0] = Box<int32_t>(7);
    const Method* invoke = FindMethod(ClassOf<ConstructorInfo>(), "Invoke", 1);
    // The array is a reference, so its pointer goes in directly, without the extra address that
    // InvokeStatic takes for an integer.
    void* args[] = {arguments};
    Object* exception = nullptr;
    Object* made = RuntimeInvoke(invoke, ctor, args, &exception);
    ASSERT_EQ(exception, nullptr);
    ASSERT_NE(As<Tracer>(made), nullptr);
    EXPECT_EQ(static_cast<Tracer*>(made)->value, 7);

    // Wrong counts and wrongly boxed values.
    Object* wrongCount = CatchManaged(
        [&] { MethodInvokeObjects(MethodFromObject(ctor), made, ArrayOf<Ref<Object>>::New(0)); });
    // These calls go straight to MethodInvokeObjects, without an exception slot, so the exception
    // leaves the call and CatchManaged picks it up. The object made above serves as the target.
    EXPECT_EQ(GetClass(wrongCount), ClassOf<TargetParameterCountException>());
    // A boxed float is refused even though 7.0 would fit an integer: the box must hold the
    // parameter's own type.
    arguments->Elements()[0] = Box<float>(7.0f);
    Object* wrongType = CatchManaged([&] { MethodInvokeObjects(MethodFromObject(ctor), made, arguments); });
    EXPECT_EQ(GetClass(wrongType), ClassOf<ArgumentException>());
    // Null has no value to unbox for an Int32 parameter, and is reported as a wrong argument
    // rather than read as zero.
    arguments->Elements()[0] = nullptr;
    EXPECT_EQ(GetClass(CatchManaged([&] { MethodInvokeObjects(MethodFromObject(ctor), made, arguments); })),
              ClassOf<ArgumentException>());
}

TEST_F(ReflectionTest, BaseTypePrimitivesAndNames)
{
    EXPECT_EQ(ClassOfType(Type_get_BaseType(ClassGetSystemType(ClassOf<TracerChild>()), nullptr)),
              ClassOf<Tracer>());
    // Object is the root, so the chain of base types ends in null here.
    EXPECT_EQ(Type_get_BaseType(ClassGetSystemType(ClassOf<Object>()), nullptr).ptr, nullptr);
    struct PrimitiveCase
    {
        Class* klass;
        bool primitive;
    };
    const PrimitiveCase primitives[] = {
        {TypeTraits<int32_t>::Get(), true}, {TypeTraits<float>::Get(), true},
        {TypeTraits<bool>::Get(), true},    {TypeTraits<char16_t>::Get(), true},
        {TypeTraits<double>::Get(), true},  {ClassOf<ManagedString>(), false},
        {ClassOf<Wheel>(), false},          {ClassOf<Gear>(), false},
        {ClassOf<Object>(), false}};
    for (const PrimitiveCase& c : primitives)
        EXPECT_EQ(Type_get_IsPrimitive(ClassGetSystemType(c.klass), nullptr), c.primitive) << c.klass->name;

    struct NameCase
    {
        const char* name;
        Class* expected;
    };
    // An assembly name after the comma restricts the search, so Tracer asked of mscorlib is not
    // found although the class exists. Version, culture and key token may follow without changing
    // the result. An unknown, empty or null name gives null and raises nothing.
    const NameCase names[] = {
        {"VantorTests.Tracer", ClassOf<Tracer>()},
        {"VantorTests.Tracer, VantorTests", ClassOf<Tracer>()},
        {"VantorTests.Tracer, VantorTests, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
         ClassOf<Tracer>()},
        {"System.Int32", TypeTraits<int32_t>::Get()},
        {"System.Int32, mscorlib", TypeTraits<int32_t>::Get()},
        {"VantorTests.Tracer, mscorlib", nullptr},
        {"Nowhere.Missing", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const NameCase& c : names)
        EXPECT_EQ(TypeFromName(c.name), c.expected) << (c.name ? c.name : "(null)");

    // The name produced here is fed back into Type_GetType, so writing and parsing of qualified
    // names must agree.
    const std::string qualified =
        Utf8(Type_get_AssemblyQualifiedName(ClassGetSystemType(ClassOf<Tracer>()), nullptr).ptr);
    EXPECT_EQ(qualified,
              "VantorTests.Tracer, VantorTests, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(ClassOfType(Type_GetType(nullptr, StringNew(qualified.c_str()), nullptr)), ClassOf<Tracer>());
}

TEST_F(ReflectionTest, DelegatesBindToFittingMethodsAndRefuseMismatches)
{
    // The static field keeps its value between tests, so it is cleared before the delegate adds
    // its mark.
    Tracer::s_Noted = 0;
    Ref<Tracer> tracer = New<Tracer>();
    ManagedDelegate* toStatic = DelegateCreate(ClassOf<IntHandler>(), nullptr, TracerMethod("Note", 1));
    ManagedDelegate* toInstance =
        DelegateCreate(ClassOf<IntHandler>(), tracer.ptr, TracerMethod("NoteOn", 1));
    // One call on the combined delegate reaches both targets with the same argument: the static
    // method stores 3 in s_Noted and the instance method stores 3 in the tracer.
    DelegateInvoke<void>(DelegateCombine(toStatic, toInstance), 3);
    EXPECT_EQ(Tracer::s_Noted, 3);
    EXPECT_EQ(tracer->value, 3);
    EXPECT_EQ(Delegate_get_Method(toInstance, nullptr).ptr, MethodGetObject(TracerMethod("NoteOn", 1)));
    EXPECT_EQ(Delegate_get_Target(toInstance, nullptr).ptr, tracer.ptr);

    struct Mismatch
    {
        Object* target;
        const Method* method;
    };
    // Each row breaks one condition for binding: the signature must fit the handler, an instance
    // method needs a target of its class, and the method must not be null.
    const Mismatch mismatches[] = {
        {tracer.ptr, TracerMethod("Greet", 1)},                 // string parameter, string result
        {tracer.ptr, FindMethod(ClassOf<Tracer>(), "Take", 1)}, // float parameter
        {nullptr, TracerMethod("NoteOn", 1)},                   // instance method without target
        {New<Car>(), TracerMethod("NoteOn", 1)},                // target of another class
        {tracer.ptr, nullptr},
    };
    for (const Mismatch& m : mismatches)
    {
        Object* raised = CatchManaged([&] { DelegateCreate(ClassOf<IntHandler>(), m.target, m.method); });
        // Subclasses of ArgumentException are accepted as well, unlike the exact class comparisons
        // elsewhere in these tests. The null check comes first because a delegate that was wrongly
        // created leaves nothing raised.
        EXPECT_TRUE(raised && ClassIsSubclassOf(raised->klass, ClassOf<ArgumentException>()))
            << (m.method ? m.method->name : "(null)");
    }
}

using EncodingTest = VantorTest;

TEST_F(EncodingTest, CharsetNamesFindTheirEncodingAndUnknownNamesRaise)
{
    struct Case
    {
        const char* name;
        int32_t codePage;
    };
    // Names match without regard to case or surrounding spaces, so " Utf8 " is found. A code page
    // of 0 in this table means that no encoding is expected.
    const Case cases[] = {{"utf-8", kCodePageUtf8},
                          {"UTF-8", kCodePageUtf8},
                          {" Utf8 ", kCodePageUtf8},
                          {"us-ascii", kCodePageAscii},
                          {"ASCII", kCodePageAscii},
                          {"iso646-us", kCodePageAscii},
                          {"latin-9", 0},
                          {"", 0}};
    for (const Case& c : cases)
    {
        Encoding* found = Encoding::FindByName(c.name);
        EXPECT_EQ(found ? found->_codePage : 0, c.codePage) << c.name;
    }
    // The lookup hands out the shared encoding object, not a new one with equal settings.
    EXPECT_EQ(Encoding::FindByName("utf-8"), Encoding::UTF8());
    // GetByName raises for the unknown name, where FindByName returns null.
    Object* raised = CatchManaged([] { Encoding::GetByName(StringNew("latin-9")); });
    EXPECT_EQ(GetClass(raised), ClassOf<ArgumentException>());
    EXPECT_EQ(ExceptionMessage(raised), "'latin-9' is not a supported encoding name.\nParameter name: name");
}

TEST_F(EncodingTest, BytesAndTextRoundTrip)
{
    // The text mixes sequences of one to four bytes. Its 15 bytes become 10 UTF-16 units, because
    // the last character needs a surrogate pair, and encoding must join that pair into four bytes
    // again.
    const char* text = "h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80";
    ArrayOf<uint8_t>* utf8 = Encoding::UTF8()->GetBytes(StringNew(text));
    ASSERT_EQ(utf8->Length(), std::strlen(text));
    EXPECT_EQ(std::memcmp(utf8->Elements(), text, std::strlen(text)), 0);
    EXPECT_EQ(Utf8(Encoding::UTF8()->GetString(utf8->Elements(), static_cast<int32_t>(utf8->Length()))),
              text);

    // The accented letter is two bytes in the source but one UTF-16 unit in the string, so it
    // becomes a single question mark and the result has five bytes.
    ArrayOf<uint8_t>* ascii = Encoding::ASCII()->GetBytes(StringNew("h\xc3\xa9llo"));
    ASSERT_EQ(ascii->Length(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ascii->Elements()), 5), "h?llo");
    const uint8_t raw[] = {'a', 0xc3, 0xff, 'b'};
    // Decoding as ASCII works byte by byte, so 0xc3 and 0xff give one question mark each.
    EXPECT_EQ(Utf8(Encoding::ASCII()->GetString(raw, 4)), "a??b");
    // Starting at 0xff, which cannot begin a UTF-8 sequence, the decoder writes U+FFFD and goes on
    // with the next byte. The expected literal is split so that b is not read as another hex digit
    // of the escape.
    EXPECT_EQ(Utf8(Encoding::UTF8()->GetString(raw + 2, 2)), "\xef\xbf\xbd"
                                                             "b");
    EXPECT_EQ(StringLength(Encoding::UTF8()->GetString(raw, 0)), 0);
}

using HashtableTest = VantorTest;

TEST_F(HashtableTest, StoresObjectKeysAndEnumeratesEntries)
{
    Ref<Hashtable> table = Hashtable::New();
    table->Add(StringNew("one"), Box<int32_t>(1));
    table->Add(Box<int32_t>(2), StringNew("two"));
    // The key is a second string object with the same text, so finding the entry depends on
    // comparing contents, not pointers.
    table->Set(StringNew("one"), Box<int32_t>(11)); // equal string key: replaced
    EXPECT_EQ(table->Count(), 2);
    EXPECT_EQ(UnboxAs<int32_t>(table->Get(StringNew("one"))), 11);
    EXPECT_EQ(Utf8(static_cast<ManagedString*>(table->Get(Box<int32_t>(2)))), "two");
    EXPECT_EQ(table->Get(StringNew("three")), nullptr);
    // Add refuses a key that is already present, where Set replaces its value.
    EXPECT_EQ(GetClass(CatchManaged([&] { table->Add(StringNew("one"), nullptr); })),
              ClassOf<ArgumentException>());
    EXPECT_EQ(GetClass(CatchManaged([&] { table->Add(nullptr, nullptr); })),
              ClassOf<ArgumentNullException>());

    Ref<HashtableEnumerator> e = HashtableGetEnumerator(table.ptr);
    // A new enumerator stands before the first entry, so reading one is an error until MoveNext
    // has returned true.
    EXPECT_EQ(GetClass(CatchManaged([&] { HashtableEnumeratorGetEntry(e.ptr); })),
              ClassOf<InvalidOperationException>());
    std::vector<std::string> keys;
    while (HashtableEnumeratorMoveNext(e.ptr))
    {
        DictionaryEntry entry = HashtableEnumeratorGetEntry(e.ptr);
        keys.push_back(entry._key->klass == ClassOf<ManagedString>()
                           ? Utf8(static_cast<ManagedString*>(entry._key.ptr))
                           : "int");
    }
    // The entries come in the order of adding, and replacing the value of "one" did not move it.
    EXPECT_EQ(keys, (std::vector<std::string>{"one", "int"}));

    Ref<HashtableEnumerator> changed = HashtableGetEnumerator(table.ptr);
    ASSERT_TRUE(HashtableEnumeratorMoveNext(changed.ptr));
    // Removing an entry makes the running enumerator stale, so its next step raises instead of
    // walking a changed table.
    table->Remove(StringNew("one"));
    EXPECT_EQ(GetClass(CatchManaged([&] { HashtableEnumeratorMoveNext(changed.ptr); })),
              ClassOf<InvalidOperationException>());
    EXPECT_EQ(table->Count(), 1);
}

using AppDomainTest = VantorTest;

TEST_F(AppDomainTest, UnhandledExceptionsReachTheDomainsHandlers)
{
    AppDomain* domain = AppDomain::Current();
    EXPECT_EQ(domain, AppDomain::Current());
    Object* thrown = ExceptionNew(ClassOf<InvalidOperationException>(), "lost");
    // The result tells whether a handler was there to receive the exception; with none added it is
    // false.
    EXPECT_FALSE(DomainRaiseUnhandledException(thrown));

    ManagedDelegate* handler =
        DelegateCreate(ClassOf<UnhandledExceptionEventHandler>(), nullptr, TracerMethod("OnUnhandled", 2));
    const Method* add = FindMethod(ClassOf<AppDomain>(), "add_UnhandledException", 1);
    // The same delegate serves for adding and removing, so the removal below matches the entry
    // made here.
    void* args[] = {handler};
    RuntimeInvokeAndLog(add, domain, args);
    EXPECT_TRUE(DomainRaiseUnhandledException(thrown));
    EXPECT_EQ(Tracer::s_LastSender.ptr, domain);
    auto* eventArgs = As<UnhandledExceptionEventArgs>(Tracer::s_LastArgs);
    ASSERT_NE(eventArgs, nullptr);
    // The handler receives the thrown object itself, wrapped in the event arguments, with the
    // domain as sender.
    EXPECT_EQ(eventArgs->_exception.ptr, thrown);
    EXPECT_TRUE(eventArgs->_isTerminating);

    const Method* remove = FindMethod(ClassOf<AppDomain>(), "remove_UnhandledException", 1);
    RuntimeInvokeAndLog(remove, domain, args);
    // With the handler gone the domain is back in its first state, which the first check of this
    // test relies on if it runs again in the same process.
    EXPECT_FALSE(DomainRaiseUnhandledException(thrown));
}
} // namespace vtest
