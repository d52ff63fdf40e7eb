/*
 * Checks what happens to an exception that nobody handles: the registered catcher logs it with its
 * inner exceptions and then ends the process through an abort hook. The fixture replaces that hook
 * with a counter, so the tests can go on and see how often the process would have ended. One test
 * raises on the main thread, the other passes null arguments and raises on a second thread, where
 * the hook must stay uncalled.
 */
#include "Managed/KavraEngine/Application/KavraException.h"
#include "Managed/KavraEngine/Application/UnhandledExceptionHandler.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"

#include <thread>

namespace enginetest
{
namespace
{
// At namespace scope because the hook is a lambda without captures. SetUp clears it for each test.
int s_HandlerAborts = 0;

// Registers the catcher through the engine's by-name entry and takes it off the domain again afterwards.
class UnhandledExceptionHandlerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Marks the test's own thread as the main one. The expectations below depend on it: a
        // raise here reaches the hook, while one from another thread does not.
        SetMainThreadID();
        s_HandlerAborts = 0;
        SetAbortProcessHook([] { ++s_HandlerAborts; });
    }
    void TearDown() override
    {
        // Handlers and hook are global state, so they are cleared before the base fixture shuts
        // down; a handler left in place would be called in later tests.
        vantor::AppDomain::Current()->_unhandledException = nullptr;
        SetAbortProcessHook(nullptr);
        EngineTest::TearDown();
    }
};

std::vector<std::string> ErrorLines(const ScopedLogCapture& capture)
{
    std::vector<std::string> lines;
    // Keeps the text up to the first line break, which drops whatever follows the heading. Without
    // a line break find returns npos and the whole text is kept.
    for (const ScopedLogCapture::Entry& entry : capture.Entries())
        lines.push_back(entry.text.substr(0, entry.text.find('\n')));
    return lines;
}
} // namespace

TEST_F(UnhandledExceptionHandlerTest, AnEscapedExceptionIsLoggedWithItsChainAndEndsInTheAbortHook)
{
    const vantor::Method* registerCatcher =
        vantor::FindMethod(vantor::ClassOf<kavraengine::UnhandledExceptionHandler>(), "RegisterUECatcher", 0);
    vantor::Object* failure = nullptr;
    // An exception thrown by the invoked method would be stored in failure instead of propagating,
    // hence the null check after it.
    vantor::RuntimeInvoke(registerCatcher, nullptr, nullptr, &failure);
    ASSERT_EQ(failure, nullptr);

    auto* inner = static_cast<vantor::Exception*>(
        vantor::ExceptionNew(vantor::ClassOf<vantor::ArgumentException>(), "bad"));
    auto* outer = static_cast<vantor::Exception*>(
        vantor::ExceptionNew(vantor::ClassOf<kavraengine::KavraException>(), "it broke"));
    outer->_innerException = inner;
    ScopedLogCapture capture;
    EXPECT_TRUE(vantor::DomainRaiseUnhandledException(outer));
    EXPECT_EQ(s_HandlerAborts, 1);
    // The outermost exception comes first, then the one it wraps.
    EXPECT_EQ(ErrorLines(capture), (std::vector<std::string>{
                                       "Unhandled Exception: KavraEngine.KavraException: it broke",
                                       "Inner Exception: System.ArgumentException: bad",
                                   }));

    // An object that is not an exception is not logged, and the process still ends.
    capture.Clear();
    EXPECT_TRUE(vantor::DomainRaiseUnhandledException(vantor::StringNew("thrown text")));
    EXPECT_EQ(s_HandlerAborts, 2);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(UnhandledExceptionHandlerTest, NullArgumentsRaiseAndOtherThreadsDoNotEnd)
{
    EXPECT_EQ(Catch([] { kavraengine::UnhandledExceptionHandler::OnUnhandledException(nullptr, nullptr); })
                  .className,
              "NullReferenceException");
    EXPECT_EQ(s_HandlerAborts, 0);

    kavraengine::UnhandledExceptionHandler::RegisterUECatcher();
    std::thread other(
        []
        {
            // The new thread has to be attached to the runtime before it creates managed objects,
            // and stays attached until this scope ends.
            vantor::ScopedThreadAttach attach;
            ScopedLogCapture capture;
            vantor::DomainRaiseUnhandledException(
                vantor::ExceptionNew(vantor::ClassOf<vantor::InvalidOperationException>(), "off main"));
        });
    // The join also makes the plain integer counter readable here without a race.
    other.join();
    EXPECT_EQ(s_HandlerAborts, 0);
}
} // namespace enginetest
