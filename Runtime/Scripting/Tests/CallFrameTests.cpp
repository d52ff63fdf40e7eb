/*
 * Exercises the bridge between managed wrappers and native objects: wrappers turned into pointers
 * or IDs, managed strings into text, formatted raises, the method search filter and the attaching
 * of threads for callbacks. The fixture builds wrappers by hand, so a test can choose the ID,
 * cached pointer and registry generation it needs. Raising calls run inside Catch, which hands
 * back the class name and message for comparison. The thread tests share one table of callback
 * slots and compare absolute slot counts, so a thread has to give its slots back and be joined
 * before the next count is read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/CallbackThreadTable.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Tests/RaisedException.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/Tests/ScriptClassesTestSupport.h"

namespace stest
{
namespace
{
using scriptingtest::Catch;
using scriptingtest::Raised;

class CallFrame : public ScriptClassesTest
{
protected:
    // Sets the fields directly instead of linking the object, which allows combinations such as ID
    // 0 with a live pointer. The registry generation stays as ScriptingObjectNew left it; Stamped
    // is the helper that sets one.
    static ScriptingObjectPtr Wrapper(int instanceID, void* cachedPtr)
    {
        ScriptingObjectPtr wrapper = ScriptingObjectNew(vantor::ClassOf<EngineObject>());
        ScriptingObjectSetInstanceID(wrapper, instanceID);
        ScriptingObjectSetCachedPtr(wrapper, cachedPtr);
        return wrapper;
    }
    // An unlinked wrapper carrying the object's ID and the registry generation it was linked in.
    static ScriptingObjectPtr Stamped(Object* object, uint32_t generation)
    {
        // The pointer is left null so that the conversion has to go through the ID, where the
        // generation counts.
        ScriptingObjectPtr wrapper = Wrapper(object->GetInstanceID(), nullptr);
        static_cast<vantor::EngineObjectLayout*>(wrapper)->registryGeneration = generation;
        return wrapper;
    }
};

TEST_F(CallFrame, WrapperConversionTable)
{
    GameObject* gameObject = Make<GameObject>();
    Transform* transform = Make<Transform>();
    GameObject* gone = Make<GameObject>();
    // The ID has to be read before the destruction, since the pointer dangles afterwards.
    const int goneID = gone->GetInstanceID();
    DestroySingleObject(gone);

    struct Case
    {
        const char* what;
        ScriptingObjectPtr wrapper;
        int classID;
        Object* expected;
    };
    // The class test accepts derived classes, so a Transform passes for Component while a
    // GameObject fails for Transform, with or without a cached pointer. The last two rows share
    // one ID and differ only in the stamp: the current generation resolves to the transform,
    // current + 1 resolves to nothing although the object is alive.
    const Case cases[] = {
        {"null wrapper", nullptr, ClassID::GameObject, nullptr},
        {"ID 0 with a pointer", Wrapper(0, gameObject), ClassID::GameObject, nullptr},
        {"cached pointer", Wrapper(gameObject->GetInstanceID(), gameObject), ClassID::GameObject, gameObject},
        {"cached pointer, base class", Wrapper(transform->GetInstanceID(), transform), ClassID::Component,
         transform},
        {"uncached, by ID", Wrapper(transform->GetInstanceID(), nullptr), ClassID::Transform, transform},
        {"uncached, other class", Wrapper(gameObject->GetInstanceID(), nullptr), ClassID::Transform, nullptr},
        {"cached, other class", Wrapper(gameObject->GetInstanceID(), gameObject), ClassID::Transform,
         nullptr},
        {"destroyed", Wrapper(goneID, nullptr), ClassID::GameObject, nullptr},
        {"uncached, linked in this registry", Stamped(transform, Object::GetRegistryGeneration()),
         ClassID::Transform, transform},
        {"uncached, linked in an earlier registry", Stamped(transform, Object::GetRegistryGeneration() + 1),
         ClassID::Transform, nullptr},
    };
    for (const Case& c : cases)
    {
        // Both conversions have to agree on each row: where the plain one returns nullptr, the
        // other raises NullReferenceException with an empty message, also when the object exists
        // but has another class.
        EXPECT_EQ(WrapperToNativeObjectOfClass(c.wrapper, c.classID), c.expected) << c.what;
        if (c.expected != nullptr)
        {
            EXPECT_EQ(WrapperToNativeObjectOfClassOrThrow(c.wrapper, c.classID), c.expected) << c.what;
            continue;
        }
        Raised raised = Catch([&] { WrapperToNativeObjectOfClassOrThrow(c.wrapper, c.classID); });
        EXPECT_EQ(raised.className, std::string("NullReferenceException")) << c.what;
        EXPECT_EQ(raised.message, "") << c.what;
    }
    EXPECT_EQ(WrapperToNativeObject<Transform>(Wrapper(transform->GetInstanceID(), nullptr)), transform);
    EXPECT_EQ(WrapperInstanceIDArgument(nullptr), 0);
    // The ID is passed on without asking whether the object still exists: this one was destroyed
    // above and its ID still comes back.
    EXPECT_EQ(WrapperInstanceIDArgument(Wrapper(goneID, nullptr)), goneID);
    // An ID from an earlier registry is passed on as none.
    EXPECT_EQ(WrapperInstanceIDArgument(Stamped(transform, Object::GetRegistryGeneration() + 1)), 0);
    EXPECT_EQ(WrapperInstanceIDArgument(Stamped(transform, Object::GetRegistryGeneration())),
              transform->GetInstanceID());
}

TEST_F(CallFrame, StringArgumentsAndObjectArrays)
{
    // A null string converts to the same empty text as an empty one, so a caller that treats the
    // two differently has to ask IsNull.
    ScriptStringArg missing(nullptr);
    EXPECT_TRUE(missing.IsNull());
    EXPECT_EQ(missing.AsUtf8(), "");
    EXPECT_EQ(missing.ToUtf8(), "");
    // An empty managed string is not a null one.
    ScriptingStringPtr emptyString = ScriptingStringNew("");
    ASSERT_NE(emptyString, nullptr);
    ScriptStringArg empty(emptyString);
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.ToUtf8(), "");
    EXPECT_EQ(empty.AsUtf8(), "");
    // \xC3\xA9 is one two-byte UTF-8 character; the bytes have to survive the way into the managed
    // string and back.
    ScriptStringArg text(ScriptingStringNew("Rad \xC3\xA9t\xC3\xA9"));
    EXPECT_FALSE(text.IsNull());
    EXPECT_EQ(text.ToUtf8(), "Rad \xC3\xA9t\xC3\xA9");

    Object* objects[1] = {nullptr};
    // One source object and a length of 3: slot 0 is null because its source is null, slots 1 and
    // 2 because nothing was written to them.
    ScriptingArrayPtr array = ScriptingArrayFromObjects(vantor::ClassOf<EngineObject>(), objects, 1, 3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ScriptingArrayGetLength(array), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ScriptingArrayGetElement(array, i), nullptr);
}

// A callback holding a converted string while it raises: the text is released during the unwinding (the
// leak checker of the sanitizer build sees every block at exit).
void RaisingCallback(ScriptingStringPtr name)
{
    ScriptStringArg text(name);
    // The raise leaves this function as a C++ exception, so the destructor of text runs during the
    // unwinding. The message has to be complete before that, because it is formatted from the
    // characters text holds.
    ScriptingRaiseKavraException("Tag: %s is not defined!", text.CStr());
}

TEST_F(CallFrame, ARaiseThroughACallbackHoldingAStringReleasesIt)
{
    const std::string longName(300, 'x');
    ScriptingStringPtr name = ScriptingStringNew(longName.c_str());
    // Repeated so that a block lost per raise would add up to 50. The checks inside are ASSERTs,
    // which end the test at the first bad round instead of reporting each one.
    for (int i = 0; i < 50; ++i)
    {
        Raised raised = Catch([&] { RaisingCallback(name); });
        ASSERT_EQ(raised.className, std::string("KavraException"));
        ASSERT_EQ(raised.message, "Tag: " + longName + " is not defined!");
    }
}

TEST_F(CallFrame, ALongMessageIsCutToValidUtf8)
{
    // 3000 two-byte characters: 6000 bytes, cut inside the buffer's last character.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "\xC3\xA9";
    Raised raised =
        Catch([&] { ScriptingRaiseFormattedException("System", "ArgumentException", "%s", text.c_str()); });
    EXPECT_EQ(raised.className, std::string("ArgumentException"));
    // 5119 bytes fit; the last of them starts a character that did not fit.
    ASSERT_EQ(raised.message.size(), 5118u);
    // 5118 bytes are 2559 whole two-byte characters, so the message has to be an exact prefix of
    // the input. Byte 5119 would have been a lone \xC3, which is not valid UTF-8 on its own.
    EXPECT_EQ(raised.message, text.substr(0, 5118));
    EXPECT_EQ(raised.message.find("\xEF\xBF\xBD"), std::string::npos); // no replacement character

    Raised plain =
        Catch([] { ScriptingRaiseFormattedException("System", "IndexOutOfRangeException", "%d", 7); });
    EXPECT_EQ(plain.className, std::string("IndexOutOfRangeException"));
    EXPECT_EQ(plain.message, "7");
    // The namespace may have several parts. It picks the class but isn't part of the class name
    // that Catch reports.
    Raised security =
        Catch([] { ScriptingRaiseFormattedException("System.Security", "SecurityException", "no"); });
    EXPECT_EQ(security.className, std::string("SecurityException"));
}

// What vantor::FindMethod finds, searched again with the bridge's filter.
ScriptingMethod SearchWithFilter(ScriptingClassPtr klass, const char* name, uint32_t flags)
{
    // Walks from the class up through its parents and returns the first hit, so a method of a
    // derived class hides one of the same name further up. With kMethodSearchThisClassOnly the
    // next class is nullptr and the walk ends after one round.
    for (ScriptingClassPtr current = klass; current != nullptr;
         current = (flags & kMethodSearchThisClassOnly) != 0 ? nullptr : ScriptingClassGetParent(current))
    {
        std::vector<ScriptingMethod> methods;
        ScriptingClassGetMethods(current, methods);
        for (ScriptingMethod method : methods)
        {
            if (std::string(ScriptingMethodGetName(method)) != name)
                continue;
            // With no filter bit set the name alone decides; otherwise the method must also pass
            // on being instance or static and on its parameter count.
            if (!MethodSearchFilterIsSet(flags) ||
                MethodMatchesSearchFilter(flags, ScriptingMethodIsInstance(method),
                                          ScriptingMethodGetParameterCountThunk(method)))
                return method;
        }
    }
    return kNullScriptingMethod;
}

TEST_F(CallFrame, TheSearchFilterAgreesWithTheRuntimesMethodSearch)
{
    // The values 0 to 15 cover each combination of the four lowest flag bits, and "Missing" covers
    // the search that finds nothing. The count of -1 leaves the number of parameters open, so name
    // and flags alone decide, as in SearchWithFilter.
    ScriptingClassPtr derived = vantor::ClassOf<SearchDerived>();
    for (const char* name : {"Honk", "Tune", "Sum", "Missing"})
        for (uint32_t flags = 0; flags < 16; ++flags)
            EXPECT_EQ(SearchWithFilter(derived, name, flags), ScriptingFindMethod(derived, name, -1, flags))
                << name << " flags " << flags;
    // This flag limits which classes are walked, not which methods match, so it doesn't count as a
    // filter.
    EXPECT_FALSE(MethodSearchFilterIsSet(kMethodSearchThisClassOnly));
    // Flags of 0 accept an instance method with three parameters, while kMethodSearchNoParameters
    // turns away a method with one.
    EXPECT_TRUE(MethodMatchesSearchFilter(0, true, 3));
    EXPECT_FALSE(MethodMatchesSearchFilter(kMethodSearchNoParameters, false, 1));
}

TEST_F(CallFrame, Forwarders)
{
    ScriptingClassPtr derived = vantor::ClassOf<SearchDerived>();
    ScriptingMethod sum = ScriptingFindMethod(derived, "Sum", -1);
    // Sum takes two parameters, so indexes 0 and 1 are valid; index 2 is one past the end and
    // gives nullptr instead of failing.
    EXPECT_EQ(ScriptingMethodGetParameterCountThunk(sum), 2);
    EXPECT_NE(ScriptingMethodGetParameterTypeThunk(sum, 1), nullptr);
    EXPECT_EQ(ScriptingMethodGetParameterTypeThunk(sum, 2), nullptr);
    ScriptingObjectPtr object = ScriptingObjectNew(derived);
    EXPECT_EQ(ScriptingObjectGetClassThunk(object), derived);
    EXPECT_EQ(ScriptingClassFromSystemTypeThunk(ScriptingClassGetSystemType(derived)), derived);
    EXPECT_EQ(ScriptingClassFromSystemTypeThunk(nullptr), nullptr);
}

// Threads that attach, then wait until released.
class HeldThreads
{
public:
    // Returns only when count threads have tried to attach, so the slots are taken by the time the
    // caller goes on. A refused thread counts as ready too; otherwise the wait at the end would
    // never finish.
    explicit HeldThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Threads.emplace_back(
                [this]
                {
                    const bool attached = CallbackThreadAttach(ScriptingGetRootDomain()) != nullptr;
                    std::unique_lock<std::mutex> lock(m_Mutex);
                    m_Attached += attached ? 1 : 0;
                    ++m_Ready;
                    m_Changed.notify_all();
                    // The one condition variable serves both the constructor's wait for m_Ready
                    // and this wait for m_Release, so a thread may be woken by another one's
                    // report. The predicate sends it back to sleep until the release is real.
                    m_Changed.wait(lock, [this] { return m_Release; });
                    // Unlocked before detaching, so that the other threads can leave their wait in
                    // the meantime.
                    lock.unlock();
                    if (attached)
                        CallbackThreadDetach();
                });
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [this, count] { return m_Ready == count; });
    }
    // The flag is set under the mutex, so a thread between testing it and falling asleep can't
    // miss the notification. After the joins the slots are free again.
    ~HeldThreads()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Release = true;
        }
        m_Changed.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    int Attached()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Attached;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    // m_Ready counts attempts and m_Attached successes; with a full table the two differ. Both are
    // guarded by m_Mutex.
    int m_Ready = 0;
    int m_Attached = 0;
    bool m_Release = false;
    // Joined in the destructor body, before the mutex and the condition variable go; destroying a
    // thread that is still joinable would end the program.
    std::vector<std::thread> m_Threads;
};

TEST_F(CallFrame, CallbackThreadsNestAndAFifthThreadIsRefused)
{
    // One thread twice: one slot, count 2; the runtime detach happens with the second detach only.
    std::thread nested(
        []
        {
            // The new thread has no slot yet, and a detach without an attach answers false instead
            // of failing. The same holds once the count is back at 0, as the last line of this
            // thread checks.
            EXPECT_FALSE(CallbackThreadDetach());
            EXPECT_NE(CallbackThreadAttach(ScriptingGetRootDomain()), nullptr);
            EXPECT_NE(CallbackThreadAttach(ScriptingGetRootDomain()), nullptr);
            EXPECT_EQ(CallbackThreadSlotsInUse(), 1);
            // True means that a nested attach was taken back (2 to 1), not that the thread has
            // left the runtime.
            EXPECT_TRUE(CallbackThreadDetach());
            EXPECT_TRUE(ScriptingThreadIsAttached());
            EXPECT_TRUE(CallbackThreadDetach());
            EXPECT_FALSE(ScriptingThreadIsAttached());
            EXPECT_EQ(CallbackThreadSlotsInUse(), 0);
            EXPECT_FALSE(CallbackThreadDetach());
        });
    nested.join();

    // Lives to the end of the test and so keeps the table full while the fifth thread tries. The
    // nested thread was joined first, which left all four slots free.
    HeldThreads four(4);
    EXPECT_EQ(four.Attached(), 4);
    EXPECT_EQ(CallbackThreadSlotsInUse(), 4);
    ScopedLogCapture log;
    std::thread fifth(
        []
        {
            EXPECT_EQ(CallbackThreadAttach(ScriptingGetRootDomain()), nullptr);
            EXPECT_FALSE(CallbackThreadDetach());
            for (int i = 0; i < 2; ++i)
            {
                // When the attach is refused the scope still exists, so code using it must ask
                // CanRunManagedCode before calling a script.
                AttachCallbackThreadIfNotMain scope;
                EXPECT_FALSE(scope.CanRunManagedCode());
            }
        });
    fifth.join();
    // Logged once for both skips.
    ASSERT_EQ(log.Count(), 1u);
    // rfind with position 0 can only match at the start of the text, so this tests how the entry
    // begins and allows for more text after it.
    EXPECT_EQ(
        log.Texts()[0].rfind("A script callback was skipped: four other threads are already attached to "
                             "the script runtime for callbacks.\n",
                             0),
        0u);
}

TEST_F(CallFrame, TheMainThreadRunsScriptsWithoutASlot)
{
    // The main thread may run scripts without attaching, so the scope leaves the slot count at 0.
    AttachCallbackThreadIfNotMain scope;
    EXPECT_TRUE(scope.CanRunManagedCode());
    EXPECT_EQ(CallbackThreadSlotsInUse(), 0);
}
} // namespace
} // namespace stest
