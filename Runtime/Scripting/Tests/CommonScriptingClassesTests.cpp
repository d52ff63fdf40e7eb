/*
 * Checks how the table of common managed classes and methods is filled, and which failed look-ups
 * reach the log. The test image holds only part of the engine classes, so the gaps themselves are
 * the test data: a missing required row is reported, a missing optional one is not. The log
 * capture has to exist before the look-ups, since the assertions read what was logged in between.
 * The last test also clears the script manager's record, on which the engine look-ups depend.
 */
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Tests/ScriptingTestImage.h"

namespace stest
{
namespace
{
class CommonClasses : public ScriptingTest
{
};

// EXPECT doesn't end the test, so a missing part is reported here and npos is returned to the
// caller.
size_t PositionOf(const std::string& text, const std::string& part)
{
    const size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    return at;
}

TEST_F(CommonClasses, MissingRowsAreReportedInTableOrderOptionalOnesSilently)
{
    // The test image has only a few engine classes: every other required row reports, once, in order.
    CommonScriptingClasses table;
    ScopedLogCapture capture;
    LookUpCommonClasses(table);
    const std::string all = capture.All();

    const std::vector<std::string> expectedInOrder = {
        "Unable to find type [KavraEngine.dll]KavraEngine.ScriptBehaviour",
        "Unable to find type [KavraEngine.dll]KavraEngine.Vector3",
        "Unable to find method InvokeTextureRebuilt_Internal in [KavraEngine.dll]KavraEngine.Font",
        "Managed Class SerializePrivateVariables couldn't be found! This might lead to random crashes later "
        "on!",
        "Managed Class HideInInspector couldn't be found!",
        "Unable to find method OnBeforeSerialize in "
        "[KavraEngine.dll]KavraEngine.ISerializationCallbackReceiver",
        "Unable to find method GetRequiredComponents in [KavraEngine.dll]KavraEngine.AttributeHelperEngine",
        "Unable to find method RecreateDisplayList in [KavraEngine.dll]KavraEngine.Display",
    };
    size_t previous = 0;
    for (const std::string& line : expectedInOrder)
    {
        const size_t at = PositionOf(all, line);
        // The + 1 lets the first line stand at position 0, where previous is 0 as well (1 > 0).
        // For a missing line npos + 1 wraps to 0, so the order check fails too.
        EXPECT_GT(at + 1, previous) << line;
        previous = at;
    }
    // Each required row once.
    EXPECT_EQ(all.find("KavraEngine.Vector3", PositionOf(all, "KavraEngine.Vector3") + 1), std::string::npos);
    // Optional rows, present rows and the core library's rows are silent.
    for (const char* silent : {"RPC", "HostData", "NetworkViewID", "FormerlySerializedAsAttribute",
                               "ADBannerView", "RemoteNotification", "StackTraceUtility",
                               "KavraEngine.Object", "System.Int32", "IEnumerator", "Dispose", "mscorlib"})
        EXPECT_EQ(all.find(silent), std::string::npos) << silent;

    // Reported as missing above, and the field stays null; the rows the image or the core library
    // can fill follow.
    EXPECT_EQ(table.scriptBehaviour, nullptr);
    EXPECT_EQ(table.engineObject, FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object"));
    EXPECT_FALSE(table.stackTraceUtility_PostprocessStacktrace.IsNull());
    EXPECT_FALSE(table.iEnumerator_MoveNext.IsNull());
    EXPECT_FALSE(table.iDisposable_Dispose.IsNull());
    EXPECT_NE(table.multicastDelegate, nullptr);
    // Row 104: the rank-1 array class of System.Single.
    ASSERT_NE(table.floatSingle, nullptr);
    // The array row has to be the very class the runtime gives for the element type, not a second
    // one. Its elements are 4 bytes, the size of a System.Single.
    EXPECT_EQ(table.floatSingleArray, ScriptingClassGetArrayClass(table.floatSingle, 1));
    EXPECT_EQ(ScriptingArrayClassGetElementSize(table.floatSingleArray), 4);
}

TEST_F(CommonClasses, RequiredLookUpsLogOnlyWhenMissing)
{
    ScopedLogCapture capture;
    EXPECT_NE(LookUpRequiredType("KavraEngine.dll", "KavraEngine", "SearchBase"), nullptr);
    EXPECT_FALSE(LookUpRequiredMethod("KavraEngine.dll", "KavraEngine", "SearchDerived", "Sum").IsNull());
    EXPECT_EQ(capture.Count(), 0u);
    // A miss gives a null method that the caller can test, besides the log entry.
    EXPECT_TRUE(LookUpRequiredMethod("KavraEngine.dll", "KavraEngine", "SearchDerived", "Missing").IsNull());
    EXPECT_NE(
        capture.All().find("Unable to find method Missing in [KavraEngine.dll]KavraEngine.SearchDerived"),
        std::string::npos);
}

TEST_F(CommonClasses, EngineClassesComeFromTheFirstImageOnly)
{
    ScopedLogCapture capture;
    // The last argument decides whether a miss is silent: false logs it, as seen at the end of
    // this test, and true does not, as in the next look-up.
    EXPECT_NE(GetEngineScriptingClass("SearchBase", false), nullptr);
    // System.Object is in the core library, not the engine assembly.
    EXPECT_EQ(GetEngineScriptingClassInNamespace("Object", "System", true), nullptr);
    EXPECT_EQ(capture.Count(), 0u);
    // Without the record there is no engine image to search, so the look-up that succeeded above
    // now fails and is logged.
    ClearScriptManagerRecord();
    EXPECT_EQ(GetEngineScriptingClass("SearchBase", false), nullptr);
    EXPECT_NE(capture.All().find("Managed Class SearchBase couldn't be found!"), std::string::npos);
}
} // namespace
} // namespace stest
