/*
 * Cross-checks the two tables that tie managed code to native internal calls: the slot table,
 * listing the calls converted code makes, and the main binding table, listing the functions the
 * engine registers. Names are checked for form and uniqueness, main slots must resolve once
 * registration has run, and the ABI texts of both tables must agree where a name occurs in both.
 * Slot names carry a parameter list and binding names do not, so CutAtParenthesis brings them to a
 * common key. Two tests also read the source tree, which SourceRoot locates.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Scripting/Bindings/MainInternalCalls.h"

namespace
{
using kavraengine::icall::SlotRow;

// Names reached by converted code through a slot of the runtime rather than of InternalCalls.def.
const std::set<std::string> kReachedOutsideTheSlotTable = {
    "KavraEngine.Object::CompareBaseObjectsInternal",
};

// Registered for managed classes that are not converted yet (and so have no slots): the animation event
// calls, which the managed KavraEngine.AnimationEvent binds.
const std::set<std::string> kAwaitingManagedCallers = {
    "KavraEngine.AnimationEvent::Create",
    "KavraEngine.AnimationEvent::Destroy",
    "KavraEngine.AnimationEvent::get_data",
    "KavraEngine.AnimationEvent::set_data",
    "KavraEngine.AnimationEvent::get_stringParameter",
    "KavraEngine.AnimationEvent::set_stringParameter",
    "KavraEngine.AnimationEvent::get_floatParameter",
    "KavraEngine.AnimationEvent::set_floatParameter",
    "KavraEngine.AnimationEvent::get_intParameter",
    "KavraEngine.AnimationEvent::set_intParameter",
    "KavraEngine.AnimationEvent::get_objectReferenceParameter",
    "KavraEngine.AnimationEvent::set_objectReferenceParameter",
    "KavraEngine.AnimationEvent::get_functionName",
    "KavraEngine.AnimationEvent::set_functionName",
    "KavraEngine.AnimationEvent::get_time",
    "KavraEngine.AnimationEvent::set_time",
    "KavraEngine.AnimationEvent::get_messageOptions",
    "KavraEngine.AnimationEvent::set_messageOptions",
    "KavraEngine.AnimationEvent::get_animationState",
};

// Turns "KavraEngine.Object::get_name(...)" into "KavraEngine.Object::get_name". Without a
// parenthesis, find gives npos and substr returns the whole name.
std::string CutAtParenthesis(const std::string& name)
{
    return name.substr(0, name.find('('));
}

// Returns the nearest ancestor of either starting point that holds both Managed/KavraEngine and
// Runtime/Scripting. The error_code overloads make a missing folder count as "no" instead of
// throwing.
std::filesystem::path SourceRoot()
{
    // This file is Runtime/Scripting/Tests/InternalCallListTests.cpp; the compiler may name it relative to
    // the build folder, and the tests run in Runtime/Scripting, so look upwards from both for the tree.
    std::error_code error;
    for (std::filesystem::path start :
         {std::filesystem::absolute(__FILE__, error), std::filesystem::current_path(error)})
        for (std::filesystem::path dir = start; !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path())
            if (std::filesystem::is_directory(dir / "Managed" / "KavraEngine", error) &&
                std::filesystem::is_directory(dir / "Runtime" / "Scripting", error))
                return dir;
    // Fallback when neither walk succeeds: the four parent steps remove the file name, Tests,
    // Scripting and Runtime, leaving the folder above Runtime.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

TEST(InternalCallLists, SlotNamesAreWellFormed)
{
    size_t count = 0;
    const SlotRow* slots = kavraengine::icall::GetSlotTable(count);
    // An empty table would let the loop below pass without checking anything.
    ASSERT_GT(count, 0u);
    // Parameter types may be nested ("KavraEngine.MeshSubsetCombineUtility/MeshInstance[]").
    const std::regex form(
        R"(KavraEngine\.[A-Za-z0-9_.]+::(\.ctor|[A-Za-z_][A-Za-z0-9_]*)\(([A-Za-z0-9_./&\[\]]+(,[A-Za-z0-9_./&\[\]]+)*)?\))");
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = slots[i].name;
        // The match covers the whole name, so text after the closing parenthesis fails. An empty
        // parameter list is accepted; an empty entry between commas or a trailing comma is not.
        EXPECT_TRUE(std::regex_match(name, form)) << name;
        EXPECT_EQ(name.find(' '), std::string::npos) << name;
        // "&" only after a struct (a value type of the managed math folder) or a number written back.
        std::stringstream parameters(name.substr(name.find('(') + 1, name.size() - name.find('(') - 2));
        // The stream holds just the text between the parentheses. For "X::f(A,B&)", ten characters
        // with "(" at index 4, it starts at 5 and takes 10 - 4 - 2 = 4 characters: "A,B&".
        std::string parameter;
        while (std::getline(parameters, parameter, ','))
        {
            const size_t ampersand = parameter.find('&');
            if (ampersand == std::string::npos)
                continue;
            // The first ampersand must also be the last character, which rules out "&&" and "&[]".
            EXPECT_EQ(ampersand, parameter.size() - 1) << name;
            const std::string type = parameter.substr(0, ampersand);
            // Out-parameters of numbers.
            if (type == "System.Single" || type == "System.Int32")
                continue;
            // Searching backwards from position 0 makes this a prefix test. It has to stop the
            // test on failure, because the next line cuts off the twelve characters of
            // "KavraEngine." without looking.
            ASSERT_EQ(type.rfind("KavraEngine.", 0), 0u) << name;
            // A header named after the type stands as evidence of a struct, so
            // "KavraEngine.Vector3" needs a Vector3.h in one of the five folders below. A struct
            // kept in another folder, or in a header of another name, fails until this check is
            // extended.
            const std::string header = type.substr(12) + ".h";
            EXPECT_TRUE(std::filesystem::exists(SourceRoot() / "Managed/KavraEngine/Math" / header) ||
                        std::filesystem::exists(SourceRoot() / "Managed/KavraEngine/Application" / header) ||
                        std::filesystem::exists(SourceRoot() / "Managed/KavraEngine/Physics" / header) ||
                        std::filesystem::exists(SourceRoot() / "Managed/KavraEngine/Text" / header) ||
                        std::filesystem::exists(SourceRoot() / "Managed/KavraEngine/GUI" / header))
                << name << ": " << type << " is not a struct";
        }
    }
}

TEST(InternalCallLists, EveryMainSlotResolvesAfterRegistration)
{
    // The main list must be installed before registration runs, since the loop then expects its
    // names to resolve.
    InstallMainInternalCallList();
    RegisterAllInternalCalls();
    size_t count = 0;
    const SlotRow* slots = kavraengine::icall::GetSlotTable(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (std::string(slots[i].owner) != "main")
            continue; // registered by its subsystem's bindings
        EXPECT_NE(vantor::ResolveInternalCall(slots[i].name), nullptr) << slots[i].name;
    }
    // Leaves no main registration behind for tests that run later in the same process. The loop
    // uses EXPECT, so a failed lookup still reaches this line.
    SetMainInternalCallRegistration(nullptr);
}

TEST(InternalCallLists, EveryMainListNameIsReachedAndAgreesOnItsAbi)
{
    size_t slotCount = 0;
    const SlotRow* slots = kavraengine::icall::GetSlotTable(slotCount);
    // Overloads share a key once their parameters are cut off, and the last one in the table is
    // then the one whose ABI is compared.
    std::map<std::string, const SlotRow*> byName;
    for (size_t i = 0; i < slotCount; ++i)
        byName[CutAtParenthesis(slots[i].name)] = &slots[i];
    size_t rowCount = 0;
    const BindingRow* rows = GetMainBindingTable(rowCount);
    for (size_t i = 0; i < rowCount; ++i)
    {
        auto found = byName.find(rows[i].name);
        if (found == byName.end())
        {
            // The sum must be exactly one: zero means nobody accounts for the name, two means it
            // stands in both exception lists. A listed name that later gains a slot skips this
            // branch and goes to the ABI comparison.
            EXPECT_EQ(kReachedOutsideTheSlotTable.count(rows[i].name) + kAwaitingManagedCallers.count(rows[i].name),
                      1u)
                << rows[i].name << " is never called";
            continue;
        }
        EXPECT_STREQ(found->second->abi, rows[i].abi) << rows[i].name;
    }
    // The runtime's own comparison slot and the engine's callback agree as well.
    EXPECT_STREQ(vantor::AbiOf<uint32_t (*)(vantor::Object*, vantor::Object*)>(), "i(pp)");
}

TEST(InternalCallLists, MainListNamesAreUnique)
{
    size_t count = 0;
    const BindingRow* rows = GetMainBindingTable(count);
    // Returning the row count means that no duplicate was found.
    EXPECT_EQ(FindDuplicateBindingName(rows, count), count);
    const BindingRow withDuplicate[] = {
        {"Object", "KavraEngine.Object::get_name", "p(p)"},
        {"Object", "KavraEngine.Object::set_name", "v(pp)"},
        {"Light", "KavraEngine.Object::get_name", "p(p)"},
    };
    // The result is the index of the later row of the pair. Rows 0 and 2 differ in group but share
    // a name, so the group does not make a name distinct.
    EXPECT_EQ(FindDuplicateBindingName(withDuplicate, 3), 2u);
}

TEST(InternalCallLists, GroupSizes)
{
    size_t count = 0;
    const BindingRow* rows = GetMainBindingTable(count);
    std::map<std::string, int> groups;
    for (size_t i = 0; i < count; ++i)
        ++groups[rows[i].group];
    const std::map<std::string, int> expected = {
        {"Object", 12},      {"Component", 20}, {"GameObject", 22},
        {"Light", 5},        {"Texture", 24},    {"Transform", 31}, {"ScriptBehaviour", 10},
        {"Behaviour", 3},    {"Coroutine", 1},  {"AsyncOperation", 1},
        {"Application", 25}, {"Resources", 22}, {"AssetBundle", 3},
        {"Physics2D", 10},   {"Physics", 39},   {"Math", 19},      {"AnimationCurve", 24},      {"TimeRandomPrefs", 22},
        {"Animation", 19},
        {"Input", 38} /* the host's touch-support answer among them */, {"WWW", 7},
        {"RenderTexture", 16}, {"Shader", 27},     {"Sprite", 13},    {"Camera", 43},
        {"RenderSettings", 3}, {"QualitySettings", 4}, {"Graphics", 7}, {"LightmapSettings", 3},
        {"Screen", 8},         {"GL", 8},              {"ComputeBuffer", 4}, {"TextAsset", 2}, {"ParticleSystem", 5},
        {"Mesh", 23},        {"MeshFilter", 4}, {"TextMesh", 1}, {"SkinnedMeshRenderer", 2}, {"Renderer", 20},
        {"StaticBatching", 2}, {"AudioSettings", 1}, {"AudioSource", 10},
        {"GameCenterPlatform", 18}, {"GcLeaderboard", 4},
        {"Canvas", 13}, {"CanvasGroup", 3}, {"CanvasRenderer", 8}, {"RectTransform", 11}, {"RectTransformUtility", 3},
        {"GUIElement", 1}, {"GUITexture", 2}, {"GUIText", 4}, {"GUILayer", 1},
        {"Font", 7}, {"Gradient", 2}, {"TextGenerator", 14},
        {"Event", 30}, {"GUIStyleState", 5}, {"RectOffset", 14}, {"GUIStyle", 26}, {"GUIUtility", 11},
        {"GUI", 12}, {"GUILayoutUtility", 2}, {"GUIClip", 3}};
    // Whole maps are compared, so a new group, a missing group or a changed count fails. Adding or
    // removing a binding means updating its number above.
    EXPECT_EQ(groups, expected);
}

TEST(InternalCallLists, AbiTexts)
{
    // Four floats of four bytes give the sixteen that appear as "s16" below.
    struct Sixteen
    {
        float values[4];
    };
    EXPECT_STREQ(vantor::AbiOf<void (*)(vantor::Object*, float)>(), "v(pf)");
    // The return type comes first, then one code per parameter. Here "l" is the 64-bit result, and
    // bool shares the code "i" with the 32-bit integer.
    EXPECT_STREQ(vantor::AbiOf<int64_t (*)(int32_t, double, bool)>(), "l(idi)");
    EXPECT_STREQ(vantor::AbiOf<Sixteen (*)(vantor::Object*, Sixteen*)>(), "s16(pp)");
    EXPECT_STREQ(vantor::AbiOf<void (*)()>(), "v()");
}

TEST(InternalCallLists, ManagedCodeNamesInternalCallsOnlyInTheDefinitionFile)
{
    // The pattern begins with a double quote, so it finds names at the start of a string literal
    // and ignores the same names in plain comments.
    const std::regex literal(R"re("KavraEngine\.[A-Za-z0-9_.]*::)re");
    int scanned = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceRoot() / "Managed"))
    {
        const std::filesystem::path& path = entry.path();
        // Definition files are where the names belong, and test folders may quote them freely.
        if (!entry.is_regular_file() || path.extension() == ".def" ||
            path.string().find("/Tests/") != std::string::npos)
            continue;
        if (path.extension() != ".cpp" && path.extension() != ".h")
            continue;
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_FALSE(std::regex_search(text.str(), literal)) << path;
        ++scanned;
    }
    // Guards against a pass that comes from having found no source files to read.
    EXPECT_GT(scanned, 0);
}
} // namespace
