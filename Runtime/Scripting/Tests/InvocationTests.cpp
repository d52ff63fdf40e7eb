/*
 * Drives ScriptingInvocation and InvocationArguments against the SearchDerived class of the test
 * image. A test builds an invocation from names or from a class and a method name, appends typed
 * arguments, sets a target object where one is wanted, and then checks the boxed result or the
 * globals the called methods write, such as g_LastFirst. A ScopedLogCapture is opened just before
 * the step whose output matters, so its count speaks for that step. The last test makes no calls
 * and checks method lookup and collection order instead.
 */
#include <string>
#include <vector>

#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Tests/ScriptingTestImage.h"

namespace stest
{
namespace
{
class Invocation : public ScriptingTest
{
protected:
    ScriptingClassPtr Derived()
    {
        return FindScriptingClass("KavraEngine.dll", "KavraEngine", "SearchDerived");
    }
};

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(Invocation, ExceptionIsStoredAndLoggedOnceOrNever)
{
    for (bool logException : {true, false})
    {
        SCOPED_TRACE(logException);
        ScriptingInvocation invocation("KavraEngine.dll", "KavraEngine", "SearchDerived", "Fail");
        // Invoking a null method also returns null, so without this check the null result below
        // could come from a failed lookup.
        ASSERT_FALSE(invocation.method.IsNull());
        invocation.logException = logException;
        invocation.objectInstanceIDContextForException = -12;
        ScopedLogCapture capture;
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(invocation.Invoke(&exception), nullptr);
        ASSERT_NE(exception, nullptr);
        // The out parameter and lastException give the same exception object, whether or not it is
        // logged.
        EXPECT_EQ(invocation.lastException, exception);
        EXPECT_EQ(CountOf(capture.All(), "it failed"), logException ? 1u : 0u) << capture.All();
    }
}

TEST_F(Invocation, ConstructedByNamesForMissingClassHoldsTheNullMethod)
{
    ScopedLogCapture capture;
    ScriptingInvocation missingClass("KavraEngine.dll", "KavraEngine", "NoSuchClass", "Fail");
    ScriptingInvocation missingMethod("KavraEngine.dll", "KavraEngine", "SearchDerived", "NoSuchMethod");
    EXPECT_TRUE(missingClass.method.IsNull());
    EXPECT_TRUE(missingMethod.method.IsNull());
    // The capture was opened before both constructions, so a failed lookup by names is silent for
    // a missing class and a missing method alike.
    EXPECT_EQ(capture.Count(), 0u);
    // Invoking it calls nothing.
    EXPECT_EQ(missingClass.Invoke(), nullptr);
}

TEST_F(Invocation, ResultsAreBoxed)
{
    ScriptingObjectPtr target = ScriptingObjectNew(Derived());
    ScriptingInvocation sum(Derived(), "Sum");
    sum.object = target;
    sum.arguments.AddInt(2);
    sum.arguments.AddInt(40);
    ScriptingObjectPtr result = sum.Invoke();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(vantor::UnboxAs<int32_t>(result), 42);
    // The sum 2 + 40 is also read from the target, which shows that the call ran on this very
    // object.
    EXPECT_EQ(static_cast<SearchDerived*>(target)->lastSum, 42);

    ScriptingInvocation echo(Derived(), "Echo");
    // C3 A9 is one character in UTF-8, so the round trip fails if bytes are converted one by one.
    echo.arguments.AddString("h\xC3\xA9llo");
    EXPECT_EQ(ScriptingStringToUtf8(static_cast<ScriptingStringPtr>(echo.Invoke())), "h\xC3\xA9llo");

    ScriptingInvocation scale(Derived(), "Scale");
    scale.arguments.AddFloat(1.25f);
    scale.arguments.AddBoolean(true);
    // 1.25 and 2.5 are exact in binary, so the floats can be compared without a tolerance.
    EXPECT_EQ(vantor::UnboxAs<float>(scale.Invoke()), 2.5f);

    ScriptingInvocation positive(Derived(), "IsPositive");
    positive.arguments.AddInt(3);
    EXPECT_TRUE(positive.InvokeForBoolean());
    // Arguments stay in the invocation after a call. Without Clear, -3 would be appended behind
    // the 3.
    positive.arguments.Clear();
    positive.arguments.AddInt(-3);
    EXPECT_FALSE(positive.InvokeForBoolean());

    ScriptingInvocationNoArgs nothing(ScriptingFindMethod(Derived(), "Nothing", 0));
    EXPECT_EQ(nothing.InvokeDiscardException(), nullptr);
    // Six invocations ran above but 3 is expected, so this counter is not a total of invocations.
    EXPECT_EQ(g_Calls.load(), 3);
}

TEST_F(Invocation, FitToMethodAndInvokeIfArgumentsMatch)
{
    ScriptingObjectPtr target = ScriptingObjectNew(Derived());
    ScriptingInvocation first(Derived(), "First");
    first.object = target;
    first.arguments.AddInt(7);
    first.arguments.AddInt(8);
    first.arguments.AddInt(9);
    // Fitting drops surplus arguments from the end: 7, 8, 9 becomes just 7, which g_LastFirst
    // confirms after the call.
    first.arguments.FitToMethod(first.method);
    EXPECT_EQ(first.arguments.GetCount(), 1);
    ASSERT_NE(first.InvokeIfArgumentsMatch(), nullptr);
    EXPECT_EQ(g_LastFirst.load(), 7);

    // Two parameters, one argument: nothing is called, nothing logged.
    ScriptingInvocation sum(Derived(), "Sum");
    sum.object = target;
    sum.arguments.AddInt(1);
    // Fitting does not make up missing arguments, so the list is still one short for Sum.
    sum.arguments.FitToMethod(sum.method);
    const int calls = g_Calls.load();
    ScopedLogCapture capture;
    EXPECT_EQ(sum.InvokeIfArgumentsMatch(), nullptr);
    EXPECT_EQ(g_Calls.load(), calls);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(Invocation, AnEleventhArgumentIsRefused)
{
    InvocationArguments arguments;
    for (int i = 0; i < InvocationArguments::kMaxArguments; ++i)
        arguments.AddInt(i);
    ScopedLogCapture capture;
    // The loop filled slots 0 to 9. This add is refused with a message, the count stays 10 and
    // slot 9 keeps its kind.
    arguments.AddInt(10);
    EXPECT_EQ(arguments.GetCount(), 10);
    EXPECT_NE(capture.All().find("A scripting invocation takes at most 10 arguments"), std::string::npos);
    EXPECT_EQ(arguments.GetKind(9), InvocationArguments::kInt);
}

TEST_F(Invocation, LookUpByNamesAndCollectOrder)
{
    ScriptingClassPtr base = FindScriptingClass("KavraEngine.dll", "KavraEngine", "SearchBase");
    EXPECT_EQ(ScriptingMethodGetClass(
                  FindScriptingMethodByNames("KavraEngine.dll", "KavraEngine", "SearchDerived", "Honk")),
              Derived());
    // Both classes have a Honk. The flag makes the search pass over the derived one and go on to
    // the base class.
    EXPECT_EQ(ScriptingMethodGetClass(FindScriptingMethodWithFlags(
                  "KavraEngine.dll", "KavraEngine", "SearchDerived", "Honk", kMethodSearchNoParameters)),
              base);
    EXPECT_TRUE(FindScriptingMethodInHierarchy(nullptr, "Honk", 0).IsNull());
    // With the search also held to SearchDerived, the base's Honk is out of reach and nothing
    // matches.
    EXPECT_TRUE(FindScriptingMethodInHierarchy(Derived(), "Honk",
                                               kMethodSearchNoParameters | kMethodSearchThisClassOnly)
                    .IsNull());

    // Instance methods of the class first, then the base's hidden Honk (then System.Object's).
    std::vector<ScriptingMethod> methods;
    ScriptingClassCollectMethods(Derived(), methods, kMethodSearchInstanceOnly);
    std::vector<std::string> names;
    for (ScriptingMethod m : methods)
        if (std::string(ScriptingMethodGetName(m)) == "Honk")
            names.push_back(std::string(ScriptingClassGetName(ScriptingMethodGetClass(m))) + "." +
                            ScriptingMethodGetName(m));
    EXPECT_EQ(names, (std::vector<std::string>{"SearchDerived.Honk", "SearchBase.Honk"}));

    methods.clear();
    ScriptingClassCollectMethods(Derived(), methods, kMethodSearchStaticOnly | kMethodSearchThisClassOnly);
    // An assertion that stops the test, because methods[0] is read next.
    ASSERT_FALSE(methods.empty());
    EXPECT_STREQ(ScriptingMethodGetName(methods[0]), "Tune");
    for (ScriptingMethod m : methods)
        EXPECT_FALSE(ScriptingMethodIsInstance(m));
}
} // namespace
} // namespace stest
