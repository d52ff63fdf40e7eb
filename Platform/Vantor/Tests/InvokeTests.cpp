/*
 * Exercises the boundary through which native code calls managed methods, by method record, by
 * delegate and by coroutine step. A test looks up a record with FindMethod, or builds one with
 * MakeRecord, packs the arguments into a void* array and checks the boxed result and the exception
 * slot. Managed exceptions come back through that slot, or through CatchManaged where a raising
 * function is called directly. The delegate handlers log into the shared g_Calls, which the
 * DelegateTest fixture empties before a test, so its contents show which handlers ran and in what
 * order. The coroutine tests drive an enumerator through MoveNext and get_Current.
 */
#include "Platform/Vantor/Tests/VantorTestSupport.h"

#include "Platform/Vantor/VantorStackTrace.h"
#include "Runtime/Foundation/Log/LogCapture.h"

#include <cstring>
#include <vector>

namespace vtest
{
namespace
{
class InvokeTest : public VantorTest
{
};

TEST_F(InvokeTest, InvokeByRecordPassesValueReferenceAndByRefArguments)
{
    Car* car = New<Car>();
    const Method* configure = FindMethod(ClassOf<Car>(), "Configure", 5);
    ASSERT_NE(configure, nullptr);
    int32_t speed = 20;
    float factor = 1.5f;
    Wheel wheel{};
    wheel.radius = 0.3f;
    ManagedString* name = StringNew("rover");
    int32_t doubled = 0;
    // The array mixes two conventions: values and by-ref parameters go in as the address of the
    // caller's storage, while a reference such as name goes in as the object pointer itself.
    // Passing &name here would hand over the address of a local as if it were a string.
    void* args[] = {&speed, &factor, &wheel, name, &doubled};
    // A non-null marker that is compared but not dereferenced. Had the slot started as null, the
    // check after the call could not tell a cleared slot from an untouched one.
    Object* exception = reinterpret_cast<Object*>(1);
    Object* result = RuntimeInvoke(configure, car, args, &exception);
    EXPECT_EQ(exception, nullptr) << "cleared first";
    EXPECT_EQ(result, name);
    // 30 fits speed 20 times factor 1.5, so both values arrived intact; doubled, at 40, shows that
    // a write through the by-ref entry reaches the caller's local.
    EXPECT_EQ(car->speed, 30);
    EXPECT_EQ(car->front.radius, 0.3f);
    EXPECT_EQ(doubled, 40);

    // Value results come back boxed; static methods ignore the target.
    Object* wheels = RuntimeInvoke(FindMethod(ClassOf<Car>(), "GetWheels", 0), car, nullptr, &exception);
    // ASSERT rather than EXPECT, because the next line unboxes the result and a null would end the
    // test with a raised exception instead of a plain failure.
    ASSERT_NE(wheels, nullptr);
    EXPECT_EQ(UnboxAs<int32_t>(wheels), 3);
    // The string is a reference, so the pointer returned by StringNew is the array entry with no
    // further address taken.
    void* makeArgs[] = {StringNew("made")};
    Object* made = RuntimeInvoke(FindMethod(ClassOf<Car>(), "Make", 1), nullptr, makeArgs, &exception);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->klass, ClassOf<Car>());
    EXPECT_EQ(Utf8(static_cast<Car*>(made)->name.ptr), "made");
    car->gear = Gear::Reverse;
    Object* gear = RuntimeInvoke(FindMethod(ClassOf<Car>(), "GetGear", 0), car, nullptr, &exception);
    // The box must carry the enum's own class, not that of its underlying integer, or callers that
    // look at klass would lose the enum type.
    EXPECT_EQ(gear->klass, ClassOf<Gear>());
    EXPECT_EQ(UnboxAs<Gear>(gear), Gear::Reverse);
}

TEST_F(InvokeTest, MethodsOfValueTypesReceiveTheValueData)
{
    Wheel w{};
    w.radius = 2.0f;
    // The target handed over below is the box, header included, yet Scale has to see the bare
    // Wheel data behind the header. A wrong adjustment would read radius from the header and miss
    // 2.0 * 3.0 = 6.0.
    Object* box = Box(w);
    float factor = 3.0f;
    void* args[] = {&factor};
    Object* exception = nullptr;
    Object* result = RuntimeInvoke(FindMethod(ClassOf<Wheel>(), "Scale", 1), box, args, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(UnboxAs<float>(result), 6.0f);
}

TEST_F(InvokeTest, ExceptionThreeCallsDeepArrivesAtTheBoundary)
{
    Car* car = New<Car>();
    // The depth in the message is two more than the argument: 1 gives "crash at depth 3" here, and
    // 0 gives "crash at depth 2" in the logging test below.
    int32_t depth = 1;
    void* args[] = {&depth};
    Object* exception = nullptr;
    Object* result = RuntimeInvoke(FindMethod(ClassOf<Car>(), "Crash", 1), car, args, &exception);
    // A null result alone does not prove failure, since a method may return null; the exception
    // slot is what decides.
    EXPECT_EQ(result, nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass, ClassOf<ArgumentException>());
    EXPECT_EQ(ExceptionMessage(exception), "crash at depth 3");
    // The exception object stays valid after the C++ exception that carried it is gone.
    CollectGarbage();
    // Reading the message again after a collection shows that both the exception and its message
    // string were kept, with the local variable as the holder.
    EXPECT_EQ(ExceptionMessage(exception), "crash at depth 3");
}

TEST_F(InvokeTest, ExceptionWithoutOutParameterIsLogged)
{
    // Declared before the call so that the capture is already active when the exception is logged.
    ScopedLogCapture capture;
    int32_t depth = 0;
    void* args[] = {&depth};
    // With no exception slot the caller has no way to receive the error, so it ends up as one log
    // entry holding the full class name and the message.
    RuntimeInvoke(FindMethod(ClassOf<Car>(), "Crash", 1), New<Car>(), args, nullptr);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_NE(capture.All().find("System.ArgumentException: crash at depth 2"), std::string::npos)
        << capture.All();
}

TEST_F(InvokeTest, AbstractMethodsAndNullRecordsFailCleanly)
{
    Object* exception = nullptr;
    // A null record is tolerated: the result is null and no exception is reported, unlike the
    // abstract method below, which does report one.
    EXPECT_EQ(RuntimeInvoke(nullptr, nullptr, nullptr, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    // Drive takes one parameter but gets a null argument array. The expected outcome is the
    // missing-code exception, so that check has to come before any argument is read.
    RuntimeInvoke(FindMethod(ClassOf<IDriveable>(), "Drive", 1), New<Car>(), nullptr, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass, ClassOf<ExecutionEngineException>());
    EXPECT_EQ(ExceptionMessage(exception),
              "Attempting to call method 'Drive' for which no ahead of time (AOT) code was generated.");
}

TEST_F(InvokeTest, OnlyInstanceMethodsOfReferenceTypesWithCodeAreDirectlyInvokable)
{
    // One row per kind of method: name labels a failure, method is the record asked about, and
    // direct is the answer expected from IsDirectlyInvokable.
    struct Case
    {
        const char* name;
        const Method* method;
        bool direct;
    };
    const Case cases[] = {
        {"instance method of a class", FindMethod(ClassOf<Car>(), "Crash", 1), true},
        {"virtual instance method", FindMethod(ClassOf<Car>(), "GetWheels", 0), true},
        {"static method", FindMethod(ClassOf<Car>(), "Make", 1), false},
        {"method of a value type", FindMethod(ClassOf<Wheel>(), "Scale", 1), false},
        {"abstract method without code", FindMethod(ClassOf<IDriveable>(), "Drive", 1), false},
        {"no record", nullptr, false},
    };
    for (const Case& c : cases)
    {
        // A failed lookup also yields null, the same value as the "no record" row. For rows that
        // expect true this says outright that the method was not found, beside the mismatch
        // reported below.
        if (c.method == nullptr && c.direct)
            ADD_FAILURE() << c.name << ": not found";
        EXPECT_EQ(IsDirectlyInvokable(c.method), c.direct) << c.name;
    }
}

TEST_F(InvokeTest, TheCheckedCallGivesWhatRuntimeInvokeGives)
{
    Car* car = New<Car>();
    car->gear = Gear::Reverse;
    const Method* getWheels = FindMethod(ClassOf<Car>(), "GetWheels", 0);
    // The same non-null marker as in the first test: InvokeChecked has to clear the slot itself on
    // success.
    Object* exception = reinterpret_cast<Object*>(1);
    Object* wheels = InvokeChecked(getWheels, car, nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << "cleared first";
    ASSERT_NE(wheels, nullptr);
    EXPECT_EQ(UnboxAs<int32_t>(wheels), 3);

    // The same exception, with the same trace, as through the general boundary; the frame is popped.
    const Method* crash = FindMethod(ClassOf<Car>(), "Crash", 1);
    int32_t depth = 1;
    void* args[] = {&depth};
    Object* general = nullptr;
    // The general path runs first and serves as the reference; the checked call then gets the same
    // record, target and arguments, so a difference can only come from the path taken.
    EXPECT_EQ(RuntimeInvoke(crash, car, args, &general), nullptr);
    Object* checked = nullptr;
    EXPECT_EQ(InvokeChecked(crash, car, args, &checked), nullptr);
    ASSERT_NE(general, nullptr);
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->klass, general->klass);
    EXPECT_EQ(ExceptionMessage(checked), ExceptionMessage(general));
    EXPECT_EQ(ExceptionMessage(checked), "crash at depth 3");
    // Both calls ended by an exception, so a frame popped only on normal return would still be
    // counted here.
    EXPECT_EQ(ShadowStackDepth(), 0u);
}

TEST_F(InvokeTest, TheShadowStackKeepsItsFramesAcrossGrowth)
{
    // Two distinct records, so that the method found in a frame tells which kind of push made it.
    const Method* methods[] = {FindMethod(ClassOf<Car>(), "Crash", 1), FindMethod(ClassOf<Car>(), "Make", 1)};
    // The index arithmetic below assumes an empty stack at the start; a leftover frame would shift
    // every expected position.
    ASSERT_EQ(ShadowStackDepth(), 0u);
    // Past any first allocation: boundary frames and marked frames interleaved.
    std::vector<BoundaryShadowFrame*> boundaries;
    // Even steps construct a boundary frame and odd steps push a marked one, 150 of each. The line
    // number equals the step, which makes a marked frame identifiable after the storage has grown.
    for (int32_t i = 0; i < 300; ++i)
    {
        if (i % 2 == 0)
            boundaries.push_back(new BoundaryShadowFrame(methods[0]));
        else
            PushShadowFrame(methods[1], "file.cs", i);
    }
    ASSERT_EQ(ShadowStackDepth(), 300u);
    for (uint32_t index = 0; index < 300; ++index)
    {
        const ShadowFrame* frame = ShadowStackFrame(index);
        ASSERT_NE(frame, nullptr);
        const int32_t pushed = 299 - int32_t(index);
        EXPECT_EQ(frame->method, methods[pushed % 2]) << index;
        EXPECT_EQ(frame->line, pushed % 2 == 0 ? 0 : pushed) << index;
        EXPECT_EQ(frame->file == nullptr, pushed % 2 == 0) << index;
    }
    // Valid indices run from 0 to depth - 1; the first one past the end gives null, which lets a
    // walker stop without asking for the depth.
    EXPECT_EQ(ShadowStackFrame(300), nullptr);
    // Frames must leave in the reverse of the order they came in, so the parity test is replayed
    // from 299 down to 0 to choose the matching way of popping.
    for (int32_t i = 299; i >= 0; --i)
    {
        if (i % 2 == 0)
        {
            // Deleting the object pops its frame. The vector's last element is the newest boundary
            // frame still alive, so it has to go before older ones.
            delete boundaries.back();
            boundaries.pop_back();
        }
        else
        {
            PopShadowFrame();
        }
    }
    EXPECT_EQ(ShadowStackDepth(), 0u);
}

TEST_F(InvokeTest, RaisedMessagesAreCutAt5119BytesOnACharacterBoundary)
{
    // 6000 bytes exceed the limit by 881, and single-byte characters let the cut fall at exactly
    // 5119.
    std::string longText(6000, 'x');
    Object* e = CatchManaged([&] { RaiseArgumentException("%s", longText.c_str()); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ExceptionMessage(e), std::string(5119, 'x'));

    // A two-byte character straddling the cut is dropped whole.
    std::string accented(5118, 'y');
    // The accented letter takes bytes 5119 and 5120. Cutting after 5119 would keep its lead byte
    // alone and leave invalid UTF-8, so the result stops at 5118.
    accented += "\xc3\xa9tail";
    Object* cut = CatchManaged([&] { RaiseSecurityException("%s", accented.c_str()); });
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->klass, ClassOf<SecurityException>());
    EXPECT_EQ(ExceptionMessage(cut), std::string(5118, 'y'));
}

TEST_F(InvokeTest, RaiseByNameFindsCoreLibraryClasses)
{
    struct Case
    {
        const char* nameSpace;
        const char* name;
        Class* expected;
    };
    // The last two rows cover the fallback: a name that matches no class, and a class that exists
    // but is no exception, both raise a plain Exception.
    const Case cases[] = {
        {"System", "NullReferenceException", ClassOf<NullReferenceException>()},
        {"System", "IndexOutOfRangeException", ClassOf<IndexOutOfRangeException>()},
        {"System", "ArgumentException", ClassOf<ArgumentException>()},
        {"System.Security", "SecurityException", ClassOf<SecurityException>()},
        {"System", "NoSuchException", ClassOf<Exception>()},
        {"System", "String", ClassOf<Exception>()},
    };
    for (const Case& c : cases)
    {
        // The format is expanded before the raise, so "value %d" with 5 has to read "value 5", for
        // the fallback class as well.
        Object* e = CatchManaged([&] { RaiseByName(c.nameSpace, c.name, "value %d", 5); });
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->klass, c.expected) << c.name;
        EXPECT_EQ(ExceptionMessage(e), "value 5");
    }
}

TEST_F(InvokeTest, ObjectConstructRunsTheParameterlessConstructor)
{
    // Allocation and construction are separate steps: speed is still 0 from the zeroed memory
    // here, and turns 10 once ObjectConstruct has run the constructor.
    Object* car = ObjectNew(ClassOf<Car>());
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(static_cast<Car*>(car)->speed, 0) << "ObjectNew runs no instance constructor";
    Object* exception = reinterpret_cast<Object*>(1);
    ObjectConstruct(car, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(static_cast<Car*>(car)->speed, 10);
}

// Delegates
std::vector<int> g_Calls;

// Handler in the shape of an instance method: target first, then the argument, then the method
// record. With speed 5 and value 1 it logs 100 + 1 + 5 = 106.
void RecordA(Car* self, int32_t value, const Method*)
{
    g_Calls.push_back(100 + value + (self ? self->speed : 0));
}
// Handler in the shape of an open static method: the leading target slot is there but unused, so
// value 1 logs 201.
void RecordB(void*, int32_t value, const Method*)
{
    g_Calls.push_back(200 + value);
}
// Static handler with a bound first argument: the delegate's target arrives in the second
// parameter, after the unused slot. Speed 5 and value 1 log 300 + 1 + 5 = 306.
void RecordBound(void*, Car* bound, int32_t value, const Method*)
{
    g_Calls.push_back(300 + value + bound->speed);
}
// Logs the bound target's speed and the value as two entries instead of a sum, so swapped or
// shifted arguments would show.
void RecordClosed(void*, Car* bound, int32_t value, const Method*)
{
    g_Calls.push_back(bound->speed);
    g_Calls.push_back(value);
}
void Throwing(void*, int32_t value, const Method*)
{
    // The value is part of the message, which lets a test confirm that the argument reached the
    // handler before it threw.
    RaiseFormatException("handler %d failed", value);
}

class DelegateTest : public VantorTest
{
protected:
    void SetUp() override
    {
        // g_Calls is global and outlives a single test, so entries of an earlier test would
        // otherwise be taken for this one's.
        VantorTest::SetUp();
        g_Calls.clear();
    }
};

// Handler records made by hand, as a class description would make them (code, and the uniform entry that
// typed calls go through).
template <auto Fn>
Method MakeRecord(const char* name, uint16_t flags, uint16_t parameterCount, Invoker invoker)
{
    Method m{};
    // MakeRecord<nullptr> skips this block and leaves code, virtualEntry and signature zeroed,
    // which gives a record for a method without code.
    if constexpr (!std::is_same_v<decltype(Fn), std::nullptr_t>)
    {
        m.code = reinterpret_cast<void*>(Fn);
        // The static flag selects the entry variant, so it has to match the handler's parameter
        // shape: RecordA is registered without it, the handlers with an unused leading slot are
        // registered with it.
        m.virtualEntry = (flags & kMethodStatic) != 0
                             ? reinterpret_cast<void*>(&detail::VirtualEntryOf<Fn, true>::Call)
                             : reinterpret_cast<void*>(&detail::VirtualEntryOf<Fn, false>::Call);
        m.signature = detail::VirtualEntryOf<Fn, false>::kSignature;
    }
    m.name = name;
    m.klass = ClassOf<Car>();
    m.flags = flags;
    m.parameterCount = parameterCount;
    m.invoker = invoker;
    m.slot = -1;
    return m;
}

// A call the pool cannot hold through a handle would never run and EndInvoke would wait for good.
TEST_F(DelegateTest, AnAsynchronousCallThatCannotBeQueuedFailsAtOnce)
{
    // The record's address goes into the delegate, so the record has static storage and cannot go
    // away while a delegate may still point to it.
    static const Method b = MakeRecord<&RecordB>("RecordB", kMethodStatic, 1, nullptr);
    ManagedDelegate* d = DelegateNew<IntHandler>(nullptr, &b);
    Object* argument = Box(int32_t{1});
    // Setting the limit to the number of handles in use leaves no room for another one. The call
    // returns the former limit, which is kept for restoring.
    const uint32_t limit = HandleSetLiveLimit(HandleCountLive());
    ScopedLogCapture capture;
    Object* raised = CatchManaged([&] { DelegateBeginInvoke(d, &argument, 1, nullptr, nullptr); });
    // Put back before the first ASSERT, which returns from the test on failure and would leave the
    // lowered limit in force for later tests.
    HandleSetLiveLimit(limit);
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(ClassName(raised->klass), "System.InvalidOperationException");
    EXPECT_EQ(ExceptionMessage(raised), "The asynchronous call could not be queued: no collector handle is free.");
    // The handler must not have run as a substitute for queueing either.
    EXPECT_EQ(g_Calls, std::vector<int>{});
}

TEST_F(DelegateTest, CombinedChainRunsOldestFirstAndRemoveTakesOneHandler)
{
    static const Method a = MakeRecord<&RecordA>("RecordA", 0, 1, nullptr);
    static const Method b = MakeRecord<&RecordB>("RecordB", kMethodStatic, 1, nullptr);
    static const Method bound = MakeRecord<&RecordBound>("RecordBound", kMethodStatic, 2, nullptr);
    Car* car = New<Car>();
    car->speed = 5;
    ManagedDelegate* da = DelegateNew<IntHandler>(car, &a);
    ManagedDelegate* db = DelegateNew<IntHandler>(nullptr, &b);
    // RecordBound is static with two parameters while IntHandler passes one argument; the non-null
    // target fills the first parameter.
    ManagedDelegate* dc = DelegateNew<IntHandler>(car, &bound);
    EXPECT_EQ(da->methodCode, a.code);
    ManagedDelegate* chain = DelegateCombine(DelegateCombine(da, db), dc);
    EXPECT_EQ(DelegateChainLength(chain), 3u);
    DelegateInvoke<void>(chain, 1);
    // With value 1 and speed 5: 100 + 1 + 5, then 200 + 1, then 300 + 1 + 5, in the order of
    // combining.
    EXPECT_EQ(g_Calls, (std::vector<int>{106, 201, 306}));

    g_Calls.clear();
    // The delegate to remove is a new object with the same method and target as db, so matching
    // goes by content and not by identity.
    ManagedDelegate* without = DelegateRemove(chain, DelegateNew<IntHandler>(nullptr, &b));
    DelegateInvoke<void>(without, 2);
    EXPECT_EQ(g_Calls, (std::vector<int>{107, 307}));
    EXPECT_EQ(DelegateChainLength(chain), 3u) << "delegates are immutable";

    // Only the last matching occurrence goes.
    g_Calls.clear();
    // The chain is b, a, b. Removing b takes the later one and leaves b, a, which logs 200 and
    // 105; taking the first would log 105 before 200.
    ManagedDelegate* twice = DelegateCombine(DelegateCombine(db, da), db);
    DelegateInvoke<void>(DelegateRemove(twice, db), 0);
    EXPECT_EQ(g_Calls, (std::vector<int>{200, 105}));
    // Removing the last handler gives null, not an empty delegate, so callers have to test the
    // result before invoking it.
    EXPECT_EQ(DelegateRemove(db, db), nullptr);
    // Same method but another Car as the target: the target is part of the match, and the very
    // same chain object comes back.
    EXPECT_EQ(DelegateRemove(chain, DelegateNew<IntHandler>(New<Car>(), &a)), chain) << "no match: unchanged";
    EXPECT_EQ(DelegateCombine(nullptr, da), da);
    EXPECT_EQ(DelegateCombine(da, nullptr), da);

    // The two delegates have different classes, IntHandler and Action; the class decides here,
    // although both wrap a handler of the same shape.
    Object* mismatch = CatchManaged([&] { DelegateCombine(da, DelegateNew<Action>(nullptr, &b)); });
    ASSERT_NE(mismatch, nullptr);
    EXPECT_EQ(mismatch->klass, ClassOf<ArgumentException>());
}

TEST_F(DelegateTest, ALongChainRunsOldestFirstInALoop)
{
    static const Method bound = MakeRecord<&RecordBound>("RecordBound", kMethodStatic, 2, nullptr);
    // Starting from null works because combining null with a delegate gives that delegate, so the
    // first pass needs no special case.
    ManagedDelegate* chain = nullptr;
    std::vector<int> expected;
    for (int i = 0; i < 300; ++i)
    {
        Car* car = New<Car>();
        // A speed of its own per target makes the logged number equal 300 + i, so a skipped,
        // repeated or reordered handler changes the sequence.
        car->speed = i;
        chain = DelegateCombine(chain, DelegateNew<IntHandler>(car, &bound));
        expected.push_back(300 + i);
    }
    g_Calls.clear();
    DelegateInvoke<void>(chain, 0);
    EXPECT_EQ(g_Calls, expected);
}

TEST_F(DelegateTest, BoundaryInvocationStopsTheChainAtAnException)
{
    // Unlike the records above, these carry an InvokeThunk: the boundary call has an untyped
    // argument array, and the invoker is what unpacks it for the typed handler.
    static const Method b =
        MakeRecord<&RecordB>("RecordB", kMethodStatic, 1, &detail::InvokeThunk<&RecordB, true>);
    static const Method t =
        MakeRecord<&Throwing>("Throwing", kMethodStatic, 1, &detail::InvokeThunk<&Throwing, true>);
    ManagedDelegate* chain = DelegateCombine(
        DelegateCombine(DelegateNew<IntHandler>(nullptr, &b), DelegateNew<IntHandler>(nullptr, &t)),
        DelegateNew<IntHandler>(nullptr, &b));
    int32_t value = 4;
    void* args[] = {&value};
    Object* exception = nullptr;
    DelegateInvokeBoundary(chain, args, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass, ClassOf<FormatException>());
    EXPECT_EQ(ExceptionMessage(exception), "handler 4 failed");
    // The chain is RecordB, Throwing, RecordB. A single 204 shows that the first handler ran and
    // the third was not reached after the exception.
    EXPECT_EQ(g_Calls, (std::vector<int>{204}));

    // The same through the delegate class's own Invoke method record.
    g_Calls.clear();
    const Method* invoke = FindMethod(ClassOf<IntHandler>(), "Invoke", 1);
    // Here the delegate itself is the target of the call, and its Invoke record has to carry the
    // handler's exception out in the same way.
    RuntimeInvoke(invoke, chain, args, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass, ClassOf<FormatException>());
}

TEST_F(DelegateTest, BoundaryPassesAClosedStaticDelegatesTargetFirst)
{
    static const Method closed = MakeRecord<&RecordClosed>("RecordClosed", kMethodStatic, 2,
                                                           &detail::InvokeThunk<&RecordClosed, true>);
    Car* car = New<Car>();
    car->speed = 7;
    int32_t value = 42;
    // The array holds just the delegate's declared argument. The bound Car comes from the
    // delegate, so the handler has to see speed 7 first and 42 second.
    void* args[] = {&value};
    Object* exception = reinterpret_cast<Object*>(1);
    DelegateInvokeBoundary(DelegateNew<IntHandler>(car, &closed), args, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(g_Calls, (std::vector<int>{7, 42}));
}

TEST_F(DelegateTest, DelegateWithoutCodeRaisesTheExecutionEngineMessage)
{
    // The record has a name but no code. Creating the delegate is allowed; the error comes when it
    // is invoked and takes the method name from the record.
    static const Method none = MakeRecord<nullptr>("Missing", 0, 0, nullptr);
    ManagedDelegate* d = DelegateNew<Action>(nullptr, &none);
    Object* e = CatchManaged([&] { DelegateInvoke<void>(d); });
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass, ClassOf<ExecutionEngineException>());
    EXPECT_EQ(ExceptionMessage(e),
              "Attempting to call method 'Missing' for which no ahead of time (AOT) code was generated.");
}

// Coroutines: a plain driver stepping the enumerator by its method records.
class CoroutineTest : public VantorTest
{
};

// Kept out of line so that the 16 KB buffer sits in a frame of its own below the caller's, in the
// stack range that earlier calls have used.
[[gnu::noinline]] void ClearCoroutineStack()
{
    volatile char area[16384];
    std::memset(const_cast<char*>(area), 0, sizeof(area));
}

TEST_F(CoroutineTest, PlainDriverStepsValuesInOrder)
{
    Car* car = New<Car>();
    // A limit of 3 yields the boxed numbers 0, 1 and 2, then the string "counted", and then the
    // sequence ends.
    int32_t limit = 3;
    void* args[] = {&limit};
    Object* exception = nullptr;
    Object* enumerator = RuntimeInvoke(FindMethod(ClassOf<Car>(), "Count", 1), car, args, &exception);
    ASSERT_NE(enumerator, nullptr);
    EXPECT_TRUE(IsInst(enumerator, ClassOf<IEnumerator>()));
    // The strong handle keeps the enumerator reachable through the collections in the loop, and
    // each step fetches the object through it again.
    const GCHandle handle = HandleNew(enumerator, kHandleStrong);
    const Method* moveNext = FindMethod(enumerator->klass, "MoveNext", 0);
    const Method* current = FindMethod(enumerator->klass, "get_Current", 0);
    ASSERT_NE(moveNext, nullptr);
    ASSERT_NE(current, nullptr);
    std::vector<std::string> seen;
    for (;;)
    {
        ClearCoroutineStack();
        CollectGarbage(); // the frame and its locals must survive between steps
        Object* more = RuntimeInvoke(moveNext, HandleGetTarget(handle), nullptr, &exception);
        ASSERT_EQ(exception, nullptr);
        // MoveNext returns a boxed bool. get_Current is read after a true result, when there is a
        // value to fetch.
        if (!UnboxAs<bool>(more))
            break;
        Object* value = RuntimeInvoke(current, HandleGetTarget(handle), nullptr, &exception);
        // The coroutine yields both strings and integers, so the class is tested first; unboxing a
        // string as int32_t would raise InvalidCastException.
        if (value->klass == ClassOf<ManagedString>())
            seen.push_back(Utf8(static_cast<ManagedString*>(value)));
        else
            seen.push_back(std::to_string(UnboxAs<int32_t>(value)));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2", "counted"}));
    EXPECT_EQ(Utf8(car->name.ptr), "counted");
    EXPECT_FALSE(CoroutineMoveNext(static_cast<CoroutineEnumerator*>(HandleGetTarget(handle))))
        << "stays finished";
    // The handle is not tied to a scope, so it has to be freed by hand once the enumerator is no
    // longer needed.
    HandleFree(handle);
}

TEST_F(CoroutineTest, InterfaceRecordsDispatchToTheEnumerator)
{
    // The engine looks the methods up on the interfaces and resolves them per object.
    ManagedCoroutine routine = Car_Count(New<Car>(), 5, nullptr);
    const Method* moveNext = FindMethod(ClassOf<IEnumerator>(), "MoveNext", 0);
    const Method* current = FindMethod(ClassOf<IEnumerator>(), "get_Current", 0);
    const Method* dispose = FindMethod(ClassOf<IDisposable>(), "Dispose", 0);
    ASSERT_NE(moveNext, nullptr);
    ASSERT_NE(dispose, nullptr);
    Object* exception = nullptr;
    // The interface record names the method; the object's class supplies the one with code. The
    // resolved record is reused for later steps on the same object.
    const Method* step = ResolveVirtualMethod(routine.enumerator, moveNext);
    EXPECT_TRUE(UnboxAs<bool>(RuntimeInvoke(step, routine.enumerator, nullptr, &exception)));
    EXPECT_TRUE(UnboxAs<bool>(RuntimeInvoke(step, routine.enumerator, nullptr, &exception)));
    Object* value = RuntimeInvoke(ResolveVirtualMethod(routine.enumerator, current), routine.enumerator,
                                  nullptr, &exception);
    // Two steps were taken, so the current value is the second one: 0, then 1.
    EXPECT_EQ(UnboxAs<int32_t>(value), 1);
    RuntimeInvoke(ResolveVirtualMethod(routine.enumerator, dispose), routine.enumerator, nullptr, &exception);
    EXPECT_EQ(exception, nullptr);
    // With a limit of 5 there were values left, so the false result comes from Dispose and not
    // from reaching the end.
    EXPECT_FALSE(UnboxAs<bool>(RuntimeInvoke(step, routine.enumerator, nullptr, &exception)));
}

TEST_F(CoroutineTest, ExceptionInsideAStepArrivesAtTheBoundary)
{
    Car* car = New<Car>();
    // A limit of -1 lets the first step succeed and makes the second one throw, so the exception
    // comes from a resumed frame and not from the initial call.
    ManagedCoroutine routine = Car_Count(car, -1, nullptr);
    const Method* moveNext = FindMethod(routine.enumerator->klass, "MoveNext", 0);
    Object* exception = nullptr;
    EXPECT_TRUE(UnboxAs<bool>(RuntimeInvoke(moveNext, routine.enumerator, nullptr, &exception)));
    // A failed step gives null, not a boxed false, so the exception has to be checked before the
    // result is unboxed.
    EXPECT_EQ(RuntimeInvoke(moveNext, routine.enumerator, nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->klass, ClassOf<FormatException>());
    EXPECT_EQ(ExceptionMessage(exception), "count failed after 1");
    // The throwing step finished the coroutine; stepping again returns false and does not raise a
    // second time.
    EXPECT_FALSE(CoroutineMoveNext(routine.enumerator));
}

} // namespace

} // namespace vtest
