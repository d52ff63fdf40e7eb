#pragma once

// What the GL test programs of the managed API share: the script runtime on KavraEngine.dll with the main
// internal-call list (once per process), the script manager's record and class table for a pixel scene,
// the first lines of captured log entries, and read-backs of the active target through Texture2D.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/KavraEngine/KavraEngineImage.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Files/ProcessTemporaryFolder.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace managedframe
{
// The script runtime on KavraEngine.dll with the main internal-call list, once per process.
inline void StartScriptRuntimeOnce(const char* folderName)
{
    static std::string s_Folder;
    if (!s_Folder.empty())
        return;
    kavraengine::RegisterKavraEngineImage();
    InstallMainInternalCallList();
    s_Folder = MakeProcessTemporaryFolder(folderName);
    ASSERT_TRUE(vantor::WriteGlobalMetadataToFolder(s_Folder.c_str()));
    ASSERT_TRUE(ScriptingRuntimeInitialize(s_Folder.c_str(), s_Folder.c_str(), 0, nullptr));
}

// The engine assembly, the common classes the bindings use, and a script manager whose class table maps
// the engine's classes to their wrappers.
inline void InstallScriptManagerRecord()
{
    ScriptManagerRecord& record = GetScriptManagerRecord();
    record.images = {ScriptingFindAssemblyImage("KavraEngine")};
    CommonScriptingClasses& common = record.commonClasses;
    common.engineObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Object");
    common.component = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Component");
    common.color = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Color");
    common.systemString = ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "String");
    common.byte = ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "Byte");
    common.int_32 = ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "Int32");
    common.vector3 = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Vector3");
    common.color32 = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Color32");
    auto* manager = static_cast<ScriptManager*>(
        Object::CreateByClassID(ScriptManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->RebuildClassIDToScriptingClass();
}

// The first line of each captured log entry (the log adds the file and line after it).
inline std::vector<std::string> Messages(const ScopedLogCapture& log)
{
    std::vector<std::string> lines;
    for (const std::string& text : log.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

// The active target read into a new size x size texture through the managed API.
inline kavraengine::Texture2D* ReadActive(int size)
{
    auto* texture = vantor::New<kavraengine::Texture2D>();
    texture->Construct(size, size);
    texture->ReadPixels(kavraengine::Rect{0.0f, 0.0f, float(size), float(size)}, 0, 0);
    return texture;
}

// One pixel's colour within 1.5 of a byte.
inline void ExpectColor(kavraengine::Texture2D* texture, int x, int y, float r, float g, float b)
{
    const kavraengine::Color c = texture->GetPixel(x, y);
    EXPECT_NEAR(c.r, r, 1.5f / 255.0f) << x << "," << y;
    EXPECT_NEAR(c.g, g, 1.5f / 255.0f) << x << "," << y;
    EXPECT_NEAR(c.b, b, 1.5f / 255.0f) << x << "," << y;
}
} // namespace managedframe
