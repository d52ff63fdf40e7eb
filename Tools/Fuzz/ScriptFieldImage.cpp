#include "Tools/Fuzz/ScriptFieldImage.h"

#include <cstdio>

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Tests/ScriptFieldTestImage.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace fuzz
{
bool StartScriptFieldRuntime()
{
    ftest::RegisterFieldTestImages();
    if (!StartManagedRuntime())
    {
        std::fprintf(stderr, "the managed runtime did not start on the script-field image\n");
        return false;
    }
    ftest::PointRecordAtFieldTestImages();
    return true;
}
} // namespace fuzz
