// Starting the runtime from the host's data folder. These tests run before the shared fixture starts the
// runtime in their process (each test runs in a process of its own).

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "Platform/Vantor/VantorInternalCalls.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptingTestImage.h"

namespace stest
{
namespace
{
TEST(ScriptingRuntimeStart, MissingMetadataFailsTheStartWithTheHostLine)
{
    RegisterTestImageOnce();
    // A failed start can only be seen while the runtime is not yet running, so the test skips
    // itself when it shares a process with one that started it.
    if (vantor::RuntimeIsStarted())
        GTEST_SKIP() << "the runtime was started by an earlier test of this process";
    const std::string data = TempFolder();
    // The folder exists but stays empty, so the metadata file is what the start lacks, not its
    // folder.
    ASSERT_EQ(mkdir((data + "/Managed").c_str(), 0700), 0);
    ScopedLogCapture capture;
    EXPECT_FALSE(InitializeScriptingForPlayer(data));
    // The text is matched byte for byte, including the three leading spaces, the spelling and the
    // newline.
    EXPECT_NE(capture.All().find("   Vantor intialization failed\n"), std::string::npos) << capture.All();
}

TEST(ScriptingRuntimeStart, DamagedMetadataFailsTheStart)
{
    RegisterTestImageOnce();
    if (vantor::RuntimeIsStarted())
        GTEST_SKIP() << "the runtime was started by an earlier test of this process";
    const std::string data = TempFolder();
    ASSERT_EQ(mkdir((data + "/Managed").c_str(), 0700), 0);
    ASSERT_TRUE(WriteScriptingMetadataToFolder(data + "/Managed"));
    // Cut the file in half.
    const std::string path = data + "/Managed/global-metadata.dat";
    std::ifstream in(path, std::ios::binary);
    // The whole file is read into memory first, because reopening it with trunc below empties it.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the start reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size() / 2);
    ScopedLogCapture capture;
    EXPECT_FALSE(InitializeScriptingForPlayer(data));
    EXPECT_NE(capture.All().find("   Vantor intialization failed\n"), std::string::npos);
    // A failed start must not leave the runtime marked as started.
    EXPECT_FALSE(vantor::RuntimeIsStarted());
}

// Only the address of this variable matters: it serves as a unique pointer to register and to get
// back, and is not called.
int g_MainListFunction = 0;
void RegisterMainList()
{
    RegisterInternalCall("KavraEngine.Test::FromMainList()", &g_MainListFunction);
}

TEST(ScriptingRuntimeStart, WrittenMetadataStartsTheRuntime)
{
    RegisterTestImageOnce();
    // Must be set before the start, since the start is what runs the registration.
    SetMainInternalCallRegistration(&RegisterMainList);
    const std::string data = TempFolder();
    ASSERT_EQ(mkdir((data + "/Managed").c_str(), 0700), 0);
    ASSERT_TRUE(WriteScriptingMetadataToFolder(data + "/Managed"));
    ScopedLogCapture capture;
    EXPECT_TRUE(InitializeScriptingForPlayer(data));
    // Uses the same spelling as the failure line. With another spelling this check would pass even
    // after a failure.
    EXPECT_EQ(capture.All().find("Vantor intialization failed"), std::string::npos);
    EXPECT_TRUE(vantor::RuntimeIsStarted());
    EXPECT_STREQ(vantor::GetRootDomain()->friendlyName, "VANTOR Root Domain");
    // Internal calls are registered as part of the start.
    EXPECT_EQ(vantor::ResolveInternalCall("KavraEngine.Test::FromMainList()"), &g_MainListFunction);
    // Keeps RegisterMainList from staying installed for later tests in the same process.
    SetMainInternalCallRegistration(nullptr);
}

TEST(ScriptingRuntimeStart, MetadataMakesItsFolderOrFailsWithAMessage)
{
    RegisterTestImageOnce();
    // A data folder's "Managed" does not exist before the first write.
    const std::string managed = TempFolder() + "/new/Data/Managed";
    // Several levels of the path are missing here, new, Data and Managed, and the write has to
    // make them all.
    ASSERT_TRUE(WriteScriptingMetadataToFolder(managed));
    EXPECT_TRUE(IsFileCreated((managed + "/global-metadata.dat").c_str()));

    // Under a plain file no folder can be made.
    const std::string file = TempFolder() + "/plain";
    // A one-byte file takes the place of the parent folder, so making "Managed" below it must
    // fail, and the message names the full path.
    ASSERT_TRUE(WriteBytesToFile("x", 1, file.c_str()));
    ScopedLogCapture capture;
    EXPECT_FALSE(WriteScriptingMetadataToFolder(file + "/Managed"));
    EXPECT_NE(capture.All().find("Could not create the folder '" + file + "/Managed' for the runtime metadata."),
              std::string::npos)
        << capture.All();
}
} // namespace
} // namespace stest
