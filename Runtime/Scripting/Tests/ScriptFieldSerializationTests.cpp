/*
 * Passes script instances through the field serializer and checks what comes out: the described
 * type tree, the stored bytes, the values read back and the references handed to a remap functor.
 * The helpers Write, Read, BuildTypeTree and Remap each wrap one kind of transfer around the same
 * TransferScriptInstance call, so the tests differ mainly in the instance and the transfer they
 * supply. The fixture builds the runtime and object model first and points the script manager
 * record at the test images last. The callback counters are globals shared by all tests and are
 * zeroed in the fixture's SetUp.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectTestSupport.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Serialization/EngineValueConversions.h"
#include "Runtime/Scripting/Serialization/SerializationCommands.h"
#include "Runtime/Scripting/Tests/ScriptClassesTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptFieldTestImage.h"

// The image's stand-ins carry the engine's class names: they are seen only here.
namespace serializationtest
{
namespace
{
using namespace ftest;
using vantor::ClassOf;

// Goes through the constructing call, so the instance starts with its constructor's values.
// Several tests rely on that, for example on Settings::level being 3 when nobody has set it.
template <class T> T* New()
{
    return static_cast<T*>(NewConstructedScriptingObject(ClassOf<T>()));
}

template <class E> ArrayOf<E>* NewArray(std::initializer_list<E> values)
{
    ArrayOf<E>* array = ArrayOf<E>::New(static_cast<int32_t>(values.size()));
    int i = 0;
    for (const E& value : values)
        array->Elements()[i++] = value;
    return array;
}

// Fills the list through its own Add instead of writing _items directly, which leaves it to the
// list class to keep _items and _size in step.
template <class E> List<E>* NewList(std::initializer_list<E> values)
{
    List<E>* list = static_cast<List<E>*>(NewConstructedScriptingObject(ClassOf<List<E>>()));
    for (const E& value : values)
        List<E>::Add(list, value, nullptr);
    return list;
}

ManagedString* Str(const char* text)
{
    return ScriptingStringNew(text);
}

std::string Utf8(const Ref<ManagedString>& string)
{
    return ScriptingStringToUtf8(string.ptr);
}

// The search resumes one character after the last hit, so overlapping matches count too: "aa"
// occurs twice in "aaa". The tests use the result to tell a message logged once from one logged
// repeatedly.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Stores the fields in a fresh buffer. The class is taken from the instance, so null can't be
// passed here; the optional cache is handed on as given.
template <class T> ByteArray Write(T* instance, ScriptMethodCache* cache = nullptr)
{
    ByteArray bytes;
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(writer, kTransferNone);
    TransferScriptInstance(instance, ScriptingObjectGetClass(instance), cache, transfer);
    // Adds a test failure if the transfer reports trouble, but still returns the bytes, so the
    // caller goes on with whatever was written.
    EXPECT_TRUE(transfer.EndTransfer());
    return bytes;
}

// Reads into the instance; returns the position reached.
template <class T>
uint64_t Read(const ByteArray& bytes, T* instance, uint32_t flags = kTransferNone,
              ScriptMethodCache* cache = nullptr)
{
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer transfer;
    // The readable range is the whole buffer. A returned position equal to bytes.size() therefore
    // shows that the fields consumed exactly what was stored.
    transfer.BeginTransfer(reader, 0, bytes.size(), static_cast<TransferInstructionFlags>(flags));
    TransferScriptInstance(instance, ScriptingObjectGetClass(instance), cache, transfer);
    return transfer.EndTransfer();
}

// Describes a class without an instance: null goes in as the object, so the nodes come from the
// class alone and can't carry field addresses.
TypeTreeNode BuildTypeTree(ScriptingClassPtr klass)
{
    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone);
    // The transfer of the instance adds nodes for the fields only, so the enclosing root has to be
    // opened before it and closed after it.
    transfer.BeginNode("Base", ScriptingClassGetName(klass), nullptr, kMetaNone);
    TransferScriptInstance(nullptr, klass, nullptr, transfer);
    transfer.EndNode();
    return root;
}

// Looks one level down and keeps the stored order, which is what lets callers compare against an
// ordered list of field names.
std::vector<std::string> ChildNames(const TypeTreeNode& node)
{
    std::vector<std::string> names;
    for (const TypeTreeNode& child : node.m_Children)
        names.emplace_back(child.m_Name.c_str());
    return names;
}

// Answers with a mapped ID (the ID itself when unmapped) and records what it was asked.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) override
    {
        // Both vectors grow by one entry per call, so asked[i] and flags[i] describe the same
        // reference, and the index gives the order in which the references were visited.
        asked.push_back(instanceID);
        flags.push_back(metaFlags);
        auto found = remap.find(instanceID);
        return found != remap.end() ? found->second : instanceID;
    }
    std::map<int32_t, int32_t> remap;
    std::vector<int32_t> asked;
    std::vector<uint32_t> flags;
};

template <class T> void Remap(T* instance, RecordingFunctor& functor, bool writeBack)
{
    // With writeBack false the functor is asked but the instance keeps its references; with true
    // the answers are stored into it. The functor is passed by address and has to be set before
    // the transfer starts.
    RemapPPtrTransfer transfer(kTransferNone, writeBack);
    transfer.SetGenerateIDFunctor(&functor);
    TransferScriptInstance(instance, ScriptingObjectGetClass(instance), nullptr, transfer);
}

// Adds to the base fixture what field serialization needs: a known main thread, a script manager,
// the record aimed at the field test images, and cleared callback counters.
class ScriptFields : public stest::ScriptClassesTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, because it creates the runtime and the object model that
        // Make and the record depend on.
        ScriptClassesTest::SetUp();
        // Tests that use worker threads depend on this: the depth limit test expects a script
        // asset as the message's context on this thread and 0 on another one.
        SetMainThreadID();
        // Holds the script set; not started, so the record pointed at the test images stays.
        Make<ScriptManager>();
        PointRecordAtFieldTestImages();
        // Globals survive from one test to the next, so without this reset the callback counts
        // would depend on which tests ran before.
        g_BeforeCalls = g_AfterCalls = g_ChildBeforeCalls = g_ChildAfterCalls = 0;
    }

    // An engine object with a linked managed wrapper of class W.
    template <class W> W* MakeEngineObject()
    {
        // The native side is a ScriptAsset whatever W is. A test that needs a Texture2D or a
        // Material gets that identity from the managed wrapper's class, not from the native
        // object.
        ScriptAsset* native = Make<ScriptAsset>();
        W* wrapper = static_cast<W*>(ScriptingObjectNew(ClassOf<W>()));
        // The link is made in both directions: the wrapper learns the instance ID and the native
        // pointer, then the native object learns its wrapper. Reading a stored ID can then arrive
        // at this same wrapper, which the tests check by comparing pointers.
        ScriptingObjectSetInstanceID(wrapper, native->GetInstanceID());
        ScriptingObjectSetCachedPtr(wrapper, native);
        native->SetCachedScriptingObject(ToScripting(wrapper));
        return wrapper;
    }
};

// Type tree
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptFields, TypeTreeOfEveryConverterRow)
{
    // Each row names one node by its dotted path below the root and states what that node must
    // look like. A path such as "s.Array.data" descends through the nodes an array or string adds
    // between the field and its elements.
    const TypeTreeNode root = BuildTypeTree(ClassOfScript("EveryField"));
    struct Row
    {
        const char* path;
        const char* type;
        // A size of -1 belongs to nodes whose length depends on the data. A class inherits that
        // from its members: Settings holds a string and gives -1, while Point holds a float and an
        // int and gives 8.
        int size;
        // A lower bound only: the test masks the node's flags with this value, so further bits in
        // the node go unnoticed and 0 accepts anything. 0x900 demands both 0x800 and 0x100.
        uint32_t flags; // bits that must be set
        // Unlike the flags above, this is compared in both directions, so an alignment bit that
        // appears where none is expected fails as well.
        bool aligned;
        int version;
    };
    const Row rows[] = {
        {"b", "UInt8", 1, 0x900, true, 1},
        {"u8", "UInt8", 1, 0x800, true, 1},
        {"s8", "SInt8", 1, 0x800, true, 1},
        {"i32", "int", 4, 0x800, false, 1},
        {"f", "float", 4, 0x800, false, 1},
        {"d", "double", 8, 0x800, false, 1},
        {"s", "string", -1, 0x800, false, 1},
        {"s.Array", "Array", -1, 0x801, true, 1},
        {"s.Array.data", "char", 1, 0, false, 1},
        {"v2", "Vector2f", 8, 0x200800, false, 1},
        {"v3", "Vector3f", 12, 0x200800, false, 1},
        {"v3.z", "float", 4, 0, false, 1},
        {"v4", "Vector4f", 16, 0x200800, false, 1},
        {"rect", "Rectf", 16, 0x800, false, 2},
        {"rect.height", "float", 4, 0, false, 1},
        {"q", "Quaternionf", 16, 0x200800, false, 1},
        {"m", "Matrix4x4f", 64, 0x800, false, 1},
        {"m.e33", "float", 4, 0, false, 1},
        {"bounds", "AABB", 24, 0x800, false, 1},
        {"bounds.m_Extent", "Vector3f", 12, 0x200000, false, 1},
        {"color", "ColorRGBA", 16, 0x200800, false, 1},
        {"c32", "ColorRGBA", 4, 0x800, false, 1},
        {"c32.rgba", "unsigned int", 4, 0, false, 1},
        {"mask", "BitField", 4, 0x800, false, 1},
        {"mask.m_Bits", "unsigned int", 4, 0, false, 1},
        {"ie", "int", 4, 0x800, false, 1},
        {"be", "UInt8", 1, 0x800, true, 1},
        {"curve", "AnimationCurve", -1, 0x800, false, 2},
        {"curve.m_Curve", "vector", -1, 0x1, false, 1},
        {"curve.m_PostInfinity", "int", 4, 0x1, false, 1},
        {"gradient", "GradientNEW", 66, 0x800, false, 1},
        {"offset", "RectOffset", 16, 0x800, false, 1},
        {"offset.m_Bottom", "int", 4, 0, false, 1},
        {"style", "GUIStyle", -1, 0x800, false, 1},
        {"style.m_Name", "string", -1, 0, true, 1},
        {"style.m_OnFocused.m_Background", "PPtr<Texture2D>", 8, 0, false, 1},
        {"style.m_OnFocused.m_TextColor", "ColorRGBA", 16, 0x200000, false, 1},
        {"style.m_Overflow", "RectOffset", 16, 0, false, 1},
        {"style.m_Font", "PPtr<Font>", 8, 0, false, 1},
        {"style.m_RichText", "bool", 1, 0, true, 1},
        {"style.m_ContentOffset", "Vector2f", 8, 0x200000, false, 1},
        {"style.m_StretchHeight", "bool", 1, 0, true, 1},
        {"texture", "PPtr<$Texture2D>", 8, 0x800, false, 1},
        {"texture.m_FileID", "int", 4, 0x1, false, 1},
        {"settings", "Settings", -1, 0x800, false, 1},
        {"settings.level", "int", 4, 0x800, false, 1},
        {"settings.icon", "PPtr<$Texture2D>", 8, 0x800, false, 1},
        {"point", "Point", 8, 0x800, false, 1},
        {"point.y", "int", 4, 0x800, false, 1},
        {"bools", "vector", -1, 0x800, true, 1},
        {"bools.Array", "Array", -1, 0, true, 1},
        {"bools.Array.data", "UInt8", 1, 0, false, 1},
        {"bytes", "vector", -1, 0x800, true, 1},
        {"bytes.Array", "Array", -1, 0, true, 1},
        {"sbytes", "vector", -1, 0x800, true, 1},
        {"sbytes.Array", "Array", -1, 0, false, 1},
        {"ints", "vector", -1, 0x800, false, 1},
        {"ints.Array.size", "int", 4, 0, false, 1},
        {"ints.Array.data", "int", 4, 0, false, 1},
        {"doubles.Array.data", "double", 8, 0, false, 1},
        {"strings.Array.data", "string", -1, 0, false, 1},
        {"strings.Array.data.Array", "Array", -1, 0x1, true, 1},
        {"vectors.Array.data", "Vector3f", 12, 0x200000, false, 1},
        {"matrices.Array.data", "Matrix4x4f", 64, 0, false, 1},
        {"colors32.Array.data", "ColorRGBA", 4, 0, false, 1},
        {"textures.Array.data", "PPtr<$Texture2D>", 8, 0, false, 1},
        {"curves.Array.data", "AnimationCurve", -1, 0, false, 2},
        {"styles.Array.data", "GUIStyle", -1, 0, false, 1},
        {"settingsArray", "Settings", -1, 0x800, false, 1},
        {"settingsArray.Array.data", "Generic Managed", -1, 0, false, 1},
        {"settingsArray.Array.data.label", "string", -1, 0x800, false, 1},
        {"points", "Point", -1, 0x800, false, 1},
        {"points.Array.data.x", "float", 4, 0x800, false, 1},
        {"shorts", "vector", -1, 0x800, true, 1},
        {"shorts.Array.data", "SInt16", 2, 0, false, 1},
        {"longs.Array.data", "SInt64", 8, 0, false, 1},
        {"floatList.Array.data", "float", 4, 0, false, 1},
        {"stringList.Array.data", "string", -1, 0, false, 1},
        {"vectorList.Array.data", "Vector2f", 8, 0x200000, false, 1},
        {"textureList.Array.data", "PPtr<$Texture2D>", 8, 0, false, 1},
        {"settingsList", "Settings", -1, 0x800, false, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, row.path);
        // Has to be fatal, as the checks below read through the pointer. The trace set above names
        // the path that was not found.
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node->m_Type.c_str(), row.type);
        EXPECT_EQ(node->m_ByteSize, row.size);
        EXPECT_EQ(node->m_MetaFlag & row.flags, row.flags);
        EXPECT_EQ((node->m_MetaFlag & kMetaAlignBytes) != 0, row.aligned);
        EXPECT_EQ(node->m_Version, row.version);
    }
    // Sixteen matrix elements, row by row.
    const TypeTreeNode* matrix = FindTypeTreeNodeByPath(root, "m");
    // Checked before the next line indexes into the names, which would be out of range with fewer
    // than five children.
    ASSERT_EQ(matrix->m_Children.size(), 16u);
    // Index 4 is row 1, column 0, since 1 * 4 + 0 = 4; with column order it would be a different
    // element.
    EXPECT_EQ(ChildNames(*matrix)[4], "e10");
    // Every field of the class, in declaration order.
    EXPECT_EQ(root.m_Children.size(), 48u);
    // Lookup by path says nothing about order, so the first and last names are checked together
    // with the count.
    EXPECT_EQ(ChildNames(root).front(), "b");
    EXPECT_EQ(ChildNames(root).back(), "settingsList");
}

// The same nodes as the class alone gives, but for the addresses.
void ExpectSameTreeShape(const TypeTreeNode& a, const TypeTreeNode& b, const std::string& path)
{
    // The traces of the enclosing calls stay active during the recursion, so a mismatch deep in
    // the tree is reported with the whole way to it.
    SCOPED_TRACE(path);
    EXPECT_EQ(a.m_Name, b.m_Name);
    EXPECT_EQ(a.m_Type, b.m_Type);
    EXPECT_EQ(a.m_ByteSize, b.m_ByteSize);
    EXPECT_EQ(a.m_MetaFlag, b.m_MetaFlag);
    EXPECT_EQ(a.m_Version, b.m_Version);
    EXPECT_EQ(a.m_IsArray, b.m_IsArray);
    EXPECT_EQ(a.m_Index, b.m_Index);
    // Equal counts are needed before the loop, because it advances both iterators but tests only
    // the first against its end. A fatal failure returns from this call alone; the callers go on
    // with the next sibling.
    ASSERT_EQ(a.m_Children.size(), b.m_Children.size());
    for (auto x = a.m_Children.begin(), y = b.m_Children.begin(); x != a.m_Children.end(); ++x, ++y)
        ExpectSameTreeShape(*x, *y, path + "." + x->m_Name.c_str());
}

TEST_F(ScriptFields, AnInstancesTypeTreeCarriesTheAddressesOfItsPlainFields)
{
    EveryField* every = New<EveryField>();
    // Gives the nested class field an object, as "settings.level" can only have an address when
    // there is an instance that holds it.
    every->settings = New<Settings>();
    TypeTreeNode root;
    {
        TypeTreeBuildTransfer transfer(root, kTransferNone);
        transfer.BeginNode("Base", "EveryField", nullptr, kMetaNone);
        // Passing the instance instead of null is the one difference from BuildTypeTree, and it is
        // what makes m_DirectPtr available.
        TransferScriptInstance(every, ScriptingObjectGetClass(every), nullptr, transfer);
        transfer.EndNode();
    }
    struct Row
    {
        const char* path;
        const void* address;
    };
    // A struct field lies inside its owner, so "point.x" is an address within the script object;
    // "settings.level" is an address within the separate Settings object.
    const Row rows[] = {
        {"b", &every->b},
        {"i32", &every->i32},
        {"f", &every->f},
        {"d", &every->d},
        {"point.x", &every->point.x},
        {"point.y", &every->point.y},
        {"settings.level", &every->settings->level},
        // Texts, references and every array element have no address of their own.
        {"s", nullptr},
        {"texture", nullptr},
        {"ints.Array.data", nullptr},
        {"points.Array.data.x", nullptr},
        {"settingsArray.Array.data.label", nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, row.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_DirectPtr, row.address);
    }
    // A null class field describes its fields without addresses.
    every->settings = nullptr;
    // A second tree from the same object after its settings were removed, to show that the loss of
    // addresses stays within that one branch.
    TypeTreeNode withoutSettings;
    {
        TypeTreeBuildTransfer transfer(withoutSettings, kTransferNone);
        transfer.BeginNode("Base", "EveryField", nullptr, kMetaNone);
        TransferScriptInstance(every, ScriptingObjectGetClass(every), nullptr, transfer);
        transfer.EndNode();
    }
    EXPECT_EQ(FindTypeTreeNodeByPath(withoutSettings, "settings.level")->m_DirectPtr, nullptr);
    // Fields outside the null object keep their addresses.
    EXPECT_EQ(FindTypeTreeNodeByPath(withoutSettings, "f")->m_DirectPtr, &every->f);
    // Otherwise the tree is the class's own.
    ExpectSameTreeShape(root, BuildTypeTree(ClassOfScript("EveryField")), "Base");
    // Names, types, sizes, flags and order must not depend on whether an instance is given or on
    // what it holds, otherwise stored data and described layout could differ from object to
    // object.
    ExpectSameTreeShape(withoutSettings, BuildTypeTree(ClassOfScript("EveryField")), "Base");
}

TEST_F(ScriptFields, FieldRulesDecideWhichFieldsAreStored)
{
    // Opened before the tree is built, since the enum messages appear while the class is being
    // walked.
    ScopedLogCapture capture;
    const std::vector<std::string> stored = ChildNames(BuildTypeTree(ClassOfScript("RuleCases")));
    struct Row
    {
        const char* field;
        bool stored;
    };
    const Row rows[] = {
        {"kept", true},           // public
        {"isStatic", false},      // static
        {"readOnly", false},      // init-only
        {"notSerialized", false}, // not serialized
        {"aLong", false},         // 64-bit signed
        {"aUInt", false},         // 32-bit unsigned
        {"aShort", false},        // 16-bit signed
        {"aChar", false},         // char
        {"longArray", false},     // array of a refused number type
        {"longList", true},       // List`1 elements are not tested
        {"callback", false},      // a delegate
        {"selfScript", true},     // its own class, but an engine object: a reference
        {"a.b", false},           // a name with '.'
        {"hidden", false},        // private without SerializeField
        {"marked", true},         // private with SerializeField
        {"dictionary", false},    // another generic class: silently left out
        {"longEnum", false},      // 64-bit enum: reported
        {"anything", false},      // System.Object
        {"longEnumList", false},  // a list of 64-bit enums: reported
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.field);
        // Compares whole names, so "a.b" is searched for as one field name and not as a path.
        EXPECT_EQ(std::find(stored.begin(), stored.end(), row.field) != stored.end(), row.stored);
    }
    // The table can only judge fields it lists. Comparing the complete list also catches an
    // unexpected extra field and fixes the order.
    EXPECT_EQ(stored, (std::vector<std::string>{"kept", "longList", "selfScript", "marked"}));
    EXPECT_EQ(CountOf(capture.All(),
                      "Unsupported enum type 'System.Int64' used for field 'longEnum' in class "
                      "'RuleCases'"),
              1u)
        << capture.All();
    EXPECT_EQ(CountOf(capture.All(),
                      "Unsupported enum type 'System.Int64' used for field 'longEnumList' in class "
                      "'RuleCases'"),
              1u)
        << capture.All();
    // Two messages in all, one for each enum row, so the other refused fields are left out without
    // a word.
    EXPECT_EQ(capture.Count(), 2u) << capture.All();

    EXPECT_EQ(ChildNames(BuildTypeTree(ClassOfScript("PrivateScript"))), std::vector<std::string>{"secret"});
    // Base-script fields first; the script base classes are never walked.
    EXPECT_EQ(ChildNames(BuildTypeTree(ClassOfScript("DerivedScript"))),
              (std::vector<std::string>{"baseValue", "derivedValue"}));
    // The element type is checked separately: a field of type long is refused, yet a list of them
    // is stored with SInt64 elements.
    const TypeTreeNode rules = BuildTypeTree(ClassOfScript("RuleCases"));
    const TypeTreeNode* longs = FindTypeTreeNodeByPath(rules, "longList.Array.data");
    ASSERT_NE(longs, nullptr);
    EXPECT_STREQ(longs->m_Type.c_str(), "SInt64");
}

// A class that holds itself through a field is cut there; through a list it nests to depth 7, and the
// depth message is logged once for the four lists of one cache, blaming the script asset on the main
// thread and nobody elsewhere.
TEST_F(ScriptFields, DepthLimitIsReportedOncePerCacheBuildWithItsContext)
{
    // Static because the log callback below is a lambda without captures and can reach only
    // objects of static duration. It is cleared next, as it would keep its content if the test ran
    // twice in one process.
    static std::vector<int> s_Contexts;
    s_Contexts.clear();
    SetLogPreprocessCallback(
        [](const char* message, EngineString&, EngineString&, int, EngineString&, int&, uint32_t,
           int instanceID)
        {
            // Other messages may pass through the same callback, so the context is recorded only
            // for the depth message.
            if (std::strstr(message, "Serialization depth limit exceeded") != nullptr)
                s_Contexts.push_back(instanceID);
        });
    ScriptAsset* script = CreateScriptAssetForClass(ClassOfScript("TreeScript"));
    ASSERT_NE(script, nullptr);
    ASSERT_NE(script->GetMethodCache(), nullptr);
    // The message names the class being walked; an asset naming that class is its context.
    ScriptAsset* walked = CreateScriptAssetForClass(ClassOfScript("TreeNode"));
    ASSERT_NE(walked, nullptr);
    ScopedLogCapture capture;
    // Asks for the commands directly, so that the build of the cache happens inside the log
    // capture and can be counted.
    const SerializationCommandList* list =
        GetCachedSerializationCommands(script->GetMethodCache(), kSerializationKeyRead);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CountOf(capture.All(),
                      "Serialization depth limit exceeded at 'Game::TreeNode'. There may be an "
                      "object composition cycle in one or more of your serialized classes."),
              1u)
        << capture.All();
    ASSERT_EQ(s_Contexts.size(), 1u);
    // The context is the asset of TreeNode, the class being walked at the limit, and not the asset
    // of TreeScript, whose cache is being built.
    EXPECT_EQ(s_Contexts[0], walked->GetInstanceID());
    // "root" and its list eight levels deep; the self field is never there.
    const TypeTreeNode tree = BuildTypeTree(ClassOfScript("TreeScript"));
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "root.parent"), nullptr);
    std::string path = "root";
    // Depth runs from 1 to 7 and each round appends one list step, so the path ends seven lists
    // below "root", eight levels with root counted. One more "children" must be missing.
    for (int depth = 1; depth < 8; ++depth)
    {
        path += ".children.Array.data";
        ASSERT_NE(FindTypeTreeNodeByPath(tree, path.c_str()), nullptr) << path;
    }
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, (path + ".children").c_str()), nullptr);

    s_Contexts.clear();
    std::thread worker(
        []
        {
            // A thread has to be attached to the scripting domain before it works with managed
            // classes, and detached again before it ends.
            ScriptingThreadPtr attached = ScriptingThreadAttach(ScriptingGetRootDomain());
            // A local list makes the worker build everything anew. Asking the script's cache would
            // return the list already built above, and no message would be logged.
            SerializationCommandList scratch;
            BuildSerializationCommands(
                {ClassOfScript("TreeScript"), &GetCommonScriptingClasses(), 0, kSerializationKeyRead},
                scratch, true);
            ScriptingThreadDetach(attached);
        });
    // Joining first means s_Contexts is no longer being written when this thread reads it.
    worker.join();
    ASSERT_EQ(s_Contexts.size(), 1u);
    // Zero stands for no context object, although the asset for TreeNode still exists.
    EXPECT_EQ(s_Contexts[0], 0);
}

TEST_F(ScriptFields, TwoThreadsBuildingOneCachePublishOne)
{
    ScriptAsset* script = CreateScriptAssetForClass(ClassOfScript("EveryField"));
    ScriptMethodCache* cache = script->GetMethodCache();
    ASSERT_NE(cache, nullptr);
    // The test means something only while nothing is cached yet; otherwise both threads would just
    // fetch a finished list.
    ASSERT_EQ(cache->serializationCache.load(), nullptr);
    // Each thread writes its own slot and the slots are read after the joins, so the array needs
    // no lock.
    const SerializationCommandList* seen[2] = {nullptr, nullptr};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(
            [&, i]
            {
                ScriptingThreadPtr attached = ScriptingThreadAttach(ScriptingGetRootDomain());
                seen[i] = GetCachedSerializationCommands(cache, kSerializationKeyWrite);
                ScriptingThreadDetach(attached);
            });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    // Whichever thread finishes first, both must get the same pointer, and the later call must get
    // it too. A thread that returned its own private list would fail here.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(GetCachedSerializationCommands(cache, kSerializationKeyWrite), seen[0]);
    // Neither a key without a list nor a missing cache is an error for the caller: both give null.
    EXPECT_EQ(GetCachedSerializationCommands(cache, 2), nullptr);
    EXPECT_EQ(GetCachedSerializationCommands(nullptr, kSerializationKeyRead), nullptr);
    // The reference list holds only what can hold references.
    const SerializationCommandList* remap = GetCachedSerializationCommands(cache, kSerializationKeyRemap);
    ASSERT_NE(remap, nullptr);
    std::vector<std::string> names;
    for (const SerializationCommand& command : remap->commands)
        names.emplace_back(command.descriptor.name);
    // The list is flat: commands of a nested class follow the field that holds it. That is why
    // "icon" appears three times, after "settings", "settingsArray" and "settingsList".
    EXPECT_EQ(names,
              (std::vector<std::string>{"style", "texture", "settings", "icon", "textures", "styles",
                                        "settingsArray", "icon", "textureList", "settingsList", "icon"}));
}

// Binary write and read
// ---------------------------------------------------------------------------------------------------------

EveryField* MakeFilled(Texture2D* texture)
{
    // Gives the fields values that differ from a fresh instance, with nulls placed inside the
    // string and texture arrays. The texture has to be a linked wrapper, because its instance ID
    // is read here and must resolve again when the bytes are read.
    EveryField* object = New<EveryField>();
    Ref<EveryField> o(object);
    o->b = true;
    o->u8 = 200;
    o->s8 = -5;
    o->i32 = -123456;
    o->f = 1.5f;
    o->d = -2.25;
    o->s = Str("h\xc3\xa9llo");
    o->v2 = {1, 2};
    o->v3 = {3, 4, 5};
    o->v4 = {6, 7, 8, 9};
    o->rect = {1, 2, 3, 4};
    o->q = {0.5f, 0.5f, 0.5f, 0.5f};
    // Treats the matrix as sixteen consecutive floats starting at m00. Multiples of 1.25 give each
    // element its own value, so two swapped elements would show up.
    for (int i = 0; i < 16; ++i)
        (&o->m.m00)[i] = static_cast<float>(i) * 1.25f;
    o->bounds = {{1, 2, 3}, {4, 5, 6}};
    o->color = {0.1f, 0.2f, 0.3f, 0.4f};
    o->c32 = {1, 2, 3, 4};
    o->mask = {0x55};
    o->ie = IntEnum::B;
    o->be = ByteEnum::B;
    o->curve = New<ftest::AnimationCurve>();
    // The managed curve only holds m_Ptr; keys and wrap mode live in the native object behind it,
    // so the contents are set through the cast pointer. Gradient, offset and style work the same
    // way.
    static_cast<::AnimationCurve*>(o->curve->m_Ptr)->AddKey(Keyframe(0.5f, 2.0f));
    static_cast<::AnimationCurve*>(o->curve->m_Ptr)->SetPostInfinity(kWrapPingPong);
    o->gradient = New<ftest::Gradient>();
    static_cast<::Gradient*>(o->gradient->m_Ptr)->ctime[1] = 30000;
    o->offset = New<ftest::RectOffset>();
    *static_cast<::RectOffset*>(o->offset->m_Ptr) = {1, 2, 3, 4};
    o->style = New<ftest::GUIStyle>();
    static_cast<::GUIStyle*>(o->style->m_Ptr)->m_Name = "button";
    // The native style refers to its background by instance ID and not by pointer, so this one
    // reference is compared as a number after reading.
    static_cast<::GUIStyle*>(o->style->m_Ptr)->m_States[3].background.instanceID = texture->m_InstanceID;
    o->texture = texture;
    o->settings = New<Settings>();
    o->settings->level = 11;
    o->settings->label = Str("inner");
    o->settings->icon = texture;
    o->point = {2.5f, -3};
    o->bools = NewArray<bool>({true, false, true});
    o->bytes = NewArray<uint8_t>({1, 2, 3, 4, 5});
    o->sbytes = NewArray<int8_t>({-1, -2});
    o->ints = NewArray<int32_t>({7, 8, 9});
    o->floats = NewArray<float>({0.5f});
    o->doubles = NewArray<double>({1.0, 2.0});
    // The null in the middle shows later that a missing string comes back as an empty one and that
    // the element after it is still read correctly.
    o->strings = NewArray<Ref<ManagedString>>({Str("a"), Ref<ManagedString>(), Str("ccc")});
    o->vectors = NewArray<Vector3>({{1, 2, 3}, {4, 5, 6}});
    Matrix4x4 matrix{};
    matrix.At(1, 0) = 4;
    o->matrices = NewArray<Matrix4x4>({matrix});
    o->colors32 = NewArray<Color32>({{9, 8, 7, 6}});
    o->textures = NewArray<Ref<Texture2D>>({texture, Ref<Texture2D>()});
    o->curves = NewArray<Ref<ftest::AnimationCurve>>({New<ftest::AnimationCurve>()});
    o->styles = NewArray<Ref<ftest::GUIStyle>>({New<ftest::GUIStyle>(), New<ftest::GUIStyle>()});
    Settings* element = New<Settings>();
    element->level = 21;
    o->settingsArray = NewArray<Ref<Settings>>({element});
    o->points = NewArray<Point>({{1, 1}, {2, 2}});
    o->shorts = NewList<int16_t>({-7, 8, 9});
    // The cast comes before the shift: 2 to the power 40 doesn't fit a 32-bit int, and the value
    // shows that all eight bytes are stored.
    o->longs = NewList<int64_t>({int64_t(1) << 40});
    o->floatList = NewList<float>({1.0f, 2.0f});
    o->stringList = NewList<Ref<ManagedString>>({Str("x")});
    o->vectorList = NewList<Vector2>({{5, 6}});
    o->textureList = NewList<Ref<Texture2D>>({texture});
    o->settingsList = NewList<Ref<Settings>>({New<Settings>()});
    return object;
}

TEST_F(ScriptFields, WriteThenReadGivesEqualValuesAndIdenticalBytes)
{
    Texture2D* texture = MakeEngineObject<Texture2D>();
    EveryField* source = MakeFilled(texture);
    const ByteArray bytes = Write(source);
    EveryField* copy = New<EveryField>();
    // Reaching exactly the end of the buffer shows that reader and writer agree on sizes and
    // padding for the whole class.
    EXPECT_EQ(Read(bytes, copy), bytes.size());
    Ref<EveryField> c(copy);
    EXPECT_TRUE(c->b);
    EXPECT_EQ(c->u8, 200);
    EXPECT_EQ(c->s8, -5);
    EXPECT_EQ(c->i32, -123456);
    EXPECT_EQ(c->f, 1.5f);
    EXPECT_EQ(c->d, -2.25);
    EXPECT_EQ(Utf8(c->s), "h\xc3\xa9llo");
    EXPECT_EQ(c->v3.z, 5.0f);
    EXPECT_EQ(c->v4.w, 9.0f);
    EXPECT_EQ(c->rect.height, 4.0f);
    EXPECT_EQ(std::memcmp(&c->m, &source->m, sizeof(Matrix4x4)), 0);
    EXPECT_EQ(c->bounds.m_Extents.z, 6.0f);
    EXPECT_EQ(c->color.a, 0.4f);
    EXPECT_EQ(c->c32.a, 4);
    EXPECT_EQ(c->mask.m_Mask, 0x55);
    EXPECT_EQ(c->ie, IntEnum::B);
    EXPECT_EQ(c->be, ByteEnum::B);
    ASSERT_TRUE(c->curve);
    const ::AnimationCurve& curve = *static_cast<::AnimationCurve*>(c->curve->m_Ptr);
    ASSERT_EQ(curve.GetKeyCount(), 1);
    EXPECT_EQ(curve.GetKey(0).value, 2.0f);
    EXPECT_EQ(curve.GetPostInfinity(), kWrapPingPong);
    EXPECT_EQ(static_cast<::Gradient*>(c->gradient->m_Ptr)->ctime[1], 30000);
    EXPECT_EQ(*static_cast<::RectOffset*>(c->offset->m_Ptr), (::RectOffset{1, 2, 3, 4}));
    EXPECT_EQ(static_cast<::GUIStyle*>(c->style->m_Ptr)->m_Name, "button");
    EXPECT_EQ(static_cast<::GUIStyle*>(c->style->m_Ptr)->m_States[3].background.instanceID,
              texture->m_InstanceID);
    // One read gives one notification. The style created for the field was told once that its
    // native data had been replaced.
    EXPECT_EQ(c->style->afterDeserializeCalls, 1);
    // The same managed object and not an equal one: the stored ID leads back to the existing
    // wrapper.
    EXPECT_EQ(c->texture.ptr, texture);
    ASSERT_TRUE(c->settings);
    EXPECT_EQ(c->settings->level, 11);
    EXPECT_EQ(Utf8(c->settings->label), "inner");
    EXPECT_EQ(c->settings->icon.ptr, texture);
    EXPECT_EQ(c->point.y, -3);
    ASSERT_EQ(c->bools->Count(), 3);
    EXPECT_TRUE(c->bools->Elements()[2]);
    EXPECT_EQ(c->bytes->Elements()[4], 5);
    EXPECT_EQ(c->sbytes->Elements()[1], -2);
    EXPECT_EQ(c->ints->Elements()[2], 9);
    EXPECT_EQ(c->doubles->Elements()[1], 2.0);
    ASSERT_EQ(c->strings->Count(), 3);
    EXPECT_EQ(Utf8(c->strings->Elements()[1]), ""); // null written as empty, read as empty
    EXPECT_TRUE(c->strings->Elements()[1]);
    EXPECT_EQ(Utf8(c->strings->Elements()[2]), "ccc");
    EXPECT_EQ(c->vectors->Elements()[1].y, 5.0f);
    EXPECT_EQ(c->matrices->Elements()[0].At(1, 0), 4.0f);
    EXPECT_EQ(c->colors32->Elements()[0].r, 9);
    EXPECT_EQ(c->textures->Elements()[0].ptr, texture);
    // A null reference stays null, whereas the null string above turned into an empty one.
    EXPECT_FALSE(c->textures->Elements()[1]);
    EXPECT_EQ(c->curves->Count(), 1);
    ASSERT_EQ(c->styles->Count(), 2);
    EXPECT_EQ(c->styles->Elements()[0]->afterDeserializeCalls, 1);
    EXPECT_EQ(c->settingsArray->Elements()[0]->level, 21);
    EXPECT_EQ(c->points->Elements()[1].x, 2.0f);
    ASSERT_EQ(c->shorts->Count(), 3);
    EXPECT_EQ(c->shorts->At(0), -7);
    EXPECT_EQ(c->longs->At(0), int64_t(1) << 40);
    EXPECT_EQ(c->floatList->At(1), 2.0f);
    EXPECT_EQ(Utf8(c->stringList->At(0)), "x");
    EXPECT_EQ(c->vectorList->At(0).y, 6.0f);
    EXPECT_EQ(c->textureList->At(0).ptr, texture);
    // This Settings was never changed after New, so 3 is the value its constructor gave it.
    EXPECT_EQ(c->settingsList->At(0)->level, 3);

    // Writing the copy again covers the fields not compared one by one, such as v2, q and the
    // floats array. The sizes have to match first, so that the comparison doesn't run past the
    // shorter buffer.
    const ByteArray again = Write(copy);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
}

TEST_F(ScriptFields, StoredFormOfSmallValuesStringsAndMatrices)
{
    PlainScript* script = New<PlainScript>();
    script->number = 0x01020304;
    // Two characters of two UTF-8 bytes each: count 4, no padding.
    script->text = Str("\xc3\xa9\xc3\xa8");
    const ByteArray bytes = Write(script);
    // Bytes 0 to 3 are the number in little-endian order, 4 to 7 the text length in bytes, 8 to 11
    // the text, and the last twelve the zero position.
    const uint8_t expected[] = {4, 3, 2, 1, 4, 0, 0, 0, 0xc3, 0xa9, 0xc3, 0xa8,
                                0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);

    // Null and empty strings both store count 0; a NUL ends the stored text.
    script->text = Ref<ManagedString>();
    // Four bytes for the number, four for the count 0 and twelve for the position make 20.
    EXPECT_EQ(Write(script).size(), 20u);
    // The explicit length gets the NUL into the managed string; a plain C string would already
    // have ended there. Two characters are stored and padded to four, so the size is 4 + 4 + 4 +
    // 12 = 24.
    script->text = ScriptingStringNewWithLength("ab\0cd", 5);
    ByteArray cut = Write(script);
    EXPECT_EQ(cut.size(), 24u);
    EXPECT_EQ(cut[4], 2);

    // Matrix: row 1, column 0 is the fifth stored float. Before the matrix: three aligned bytes (12), int,
    // float, double (16), an empty string (4), Vector2, Vector3, Vector4, Rect, Quaternion (68).
    EveryField* every = New<EveryField>();
    every->m.At(1, 0) = 4;
    const ByteArray all = Write(every);
    // The sum is 100, so the fifth float lies at byte 116. The fields must be empty or of fixed
    // size up to here, which is why a fresh instance with no text is used.
    const size_t matrixOffset = 12 + 16 + 4 + 68;
    float fifth = 0;
    std::memcpy(&fifth, all.data() + matrixOffset + 4 * 4, sizeof(float));
    EXPECT_EQ(fifth, 4.0f);
}

TEST_F(ScriptFields, TextAroundTheEndOfAsciiIsStoredAsUtf8AndReadBackUnchanged)
{
    // Each text as its UTF-8 bytes, which are also its stored bytes: U+007F is the last unit the
    // plain-ASCII path may copy as one byte; from U+0080 on the text goes through UTF-8.
    const char* cases[] = {
        "a\x7f",            // U+007F
        "a\xc2\x80",        // U+0080
        "\xdf\xbf",         // U+07FF
        "\xe0\xa0\x80z",    // U+0800
        "\xf0\x9f\x98\x80", // U+1F600, a surrogate pair in the managed string
    };
    for (const char* text : cases)
    {
        PlainScript* script = New<PlainScript>();
        script->text = Str(text);
        const ByteArray bytes = Write(script);
        const size_t length = std::strlen(text);
        // The 8 is the number plus the text's count. The check is fatal because the following
        // lines read the buffer up to this size.
        ASSERT_GE(bytes.size(), 8 + length) << text;
        // Looking at the lowest byte of the count is enough, as these texts are a few bytes long.
        // It counts UTF-8 bytes: the last case is one character but stores 4.
        EXPECT_EQ(bytes[4], length) << text;
        EXPECT_EQ(std::memcmp(bytes.data() + 8, text, length), 0) << text;

        PlainScript* copy = New<PlainScript>();
        EXPECT_EQ(Read(bytes, copy), bytes.size()) << text;
        Ref<PlainScript> kept(copy);
        EXPECT_EQ(Utf8(kept->text), text);
    }
}

TEST_F(ScriptFields, ReadingRepairsOrRefusesBadData)
{
    PlainScript* script = New<PlainScript>();
    script->number = 5;
    script->text = Str("kept");
    script->position = {1, 2, 3};
    // The good data the cases are cut from: number at byte 0, count at 4, the four letters at 8
    // and the position from 12 to 24.
    ByteArray bytes = Write(script);

    struct Case
    {
        const char* name;
        ByteArray data;
        int number;
        const char* text;
        const char* error; // part of the one expected error, or null
    };
    ByteArray truncated = bytes;
    // Leaves two of the count's four bytes, so the number is still readable and the text is the
    // first field to fail.
    truncated.resize(6);
    ByteArray negative = bytes;
    const int32_t minus = -1;
    std::memcpy(negative.data() + 4, &minus, 4);
    ByteArray huge = bytes;
    // About a billion characters, where the buffer holds 24 bytes: the count must be refused
    // before memory is set aside for it.
    const int32_t big = 1 << 30;
    std::memcpy(huge.data() + 4, &big, 4);
    ByteArray illFormed = bytes;
    // 0xff can't occur in UTF-8. The bad byte is replaced by U+FFFD and the rest of the text is
    // kept, without an error.
    illFormed[8] = 0xff; // "kept" -> "\xffept"
    ByteArray embedded = bytes;
    embedded[9] = 0; // "k\0pt"
    // The first field always survives. A bad count leaves an empty text and ends the useful
    // reading, while bad bytes within a valid count only change the text.
    const Case cases[] = {
        {"whole", bytes, 5, "kept", nullptr},
        {"truncated", truncated, 5, "", "corrupt"},
        {"negative count", negative, 5, "", "corrupt"},
        {"huge count", huge, 5, "", "corrupt"},
        {"ill-formed UTF-8", illFormed, 5,
         "\xef\xbf\xbd"
         "ept",
         nullptr},
        {"embedded NUL", embedded, 5, "k", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlainScript* target = New<PlainScript>();
        ScopedLogCapture capture;
        Read(c.data, target);
        EXPECT_EQ(target->number, c.number);
        ASSERT_TRUE(target->text);
        EXPECT_EQ(Utf8(target->text), c.text);
        if (c.error == nullptr)
        {
            EXPECT_EQ(capture.Count(), 0u) << capture.All();
            EXPECT_EQ(target->position.z, 3.0f);
        }
        else
        {
            // Exactly one message, although more fields follow the damaged one; they keep the
            // values a new instance has, hence z is 0 and not 3.
            EXPECT_EQ(capture.Count(), 1u) << capture.All();
            EXPECT_EQ(target->position.z, 0.0f);
        }
    }

    // A stored bool byte of 2 is true and the next field starts at the next 4-byte boundary.
    EveryField* every = New<EveryField>();
    every->u8 = 77;
    ByteArray withBool = Write(every);
    // The bool is the first field, so its byte is at offset 0. The value 2 can't come from a
    // proper write.
    withBool[0] = 2;
    EveryField* read = New<EveryField>();
    Read(withBool, read);
    // Looks at the raw byte, because a comparison as bool might hide that something other than 1
    // was stored in the managed field.
    EXPECT_EQ(*reinterpret_cast<uint8_t*>(&read->b), 1);
    EXPECT_EQ(read->u8, 77);

    // No script class: nothing read.
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer transfer;
    transfer.BeginTransfer(reader, 0, bytes.size(), kTransferNone);
    // The position stays at 0, so without a class not even the first field is touched, although an
    // instance is given.
    TransferScriptInstance(script, nullptr, nullptr, transfer);
    EXPECT_EQ(transfer.EndTransfer(), 0u);
}

// Every stored count, class-element arrays included (one byte per element at least), is checked against
// the bytes left before anything is made.
TEST_F(ScriptFields, StoredCountsOfArraysAndClassElementsAreChecked)
{
    TreeScript* tree = New<TreeScript>();
    ByteArray treeBytes = Write(tree); // root.value, then the count of root.children
    // Four bytes for root.value and four for the count of an empty list. The array count is thus
    // the last thing in the buffer, with nothing behind it.
    ASSERT_EQ(treeBytes.size(), 8u);
    const int32_t huge = 1 << 28;
    // Claims 2 to the power 28 elements with no bytes left. Even at one byte per element that
    // can't be true, so the count is refused.
    std::memcpy(treeBytes.data() + 4, &huge, 4);
    TreeScript* target = New<TreeScript>();
    ScopedLogCapture capture;
    Read(treeBytes, target);
    EXPECT_EQ(CountOf(capture.All(), "is corrupted!"), 1u) << capture.All();
    ASSERT_TRUE(target->root);
    ASSERT_TRUE(target->root->children);
    // The refused array is left as an empty one and not as null, so script code can still loop
    // over it.
    EXPECT_EQ(target->root->children->Count(), 0);
}

// Object identity is the point here: pointers are remembered before each read and compared
// afterwards, to tell storage that was filled in place from storage that was replaced.
TEST_F(ScriptFields, ArraysAreReusedOnlyWhenTheStoredCountMatches)
{
    EveryField* source = New<EveryField>();
    source->ints = NewArray<int32_t>({1, 2, 3});
    source->floatList = NewList<float>({1, 2, 3, 4});
    Settings* kept = New<Settings>();
    source->settingsArray = NewArray<Ref<Settings>>({kept, New<Settings>()});
    source->settingsArray->Elements()[1]->level = 42;
    ByteArray three = Write(source);

    EveryField* target = New<EveryField>();
    ArrayOf<int32_t>* sameLength = NewArray<int32_t>({0, 0, 0});
    target->ints = sameLength;
    // A list whose item array is longer than its count keeps the items behind the count.
    List<float>* list = NewList<float>({9, 9, 9, 9, 9, 9, 9, 9});
    // Shortens the list by hand: the count is now 4, as in the stored data, while the item array
    // still has at least eight entries.
    list->_size = 4;
    ArrayOf<float>* items = list->_items.ptr;
    target->floatList = list;
    Settings* reused = New<Settings>();
    // One slot holds an object and one is null, so a single read shows both outcomes: the existing
    // element is filled in place and the missing one is created.
    target->settingsArray = NewArray<Ref<Settings>>({reused, Ref<Settings>()});
    ArrayOf<Ref<Settings>>* classArray = target->settingsArray.ptr;
    Read(three, target);
    EXPECT_EQ(target->ints.ptr, sameLength);
    EXPECT_EQ(sameLength->Elements()[2], 3);
    EXPECT_EQ(target->floatList->_items.ptr, items);
    EXPECT_EQ(items->Elements()[3], 4.0f);
    // Slot 4 lies behind the count and still has its old 9, so only the four live items were
    // written.
    EXPECT_EQ(items->Elements()[4], 9.0f);
    EXPECT_EQ(target->settingsArray.ptr, classArray);
    EXPECT_EQ(classArray->Elements()[0].ptr, reused);
    ASSERT_TRUE(classArray->Elements()[1]);
    EXPECT_EQ(classArray->Elements()[1]->level, 42);
    // Null arrays, lists and strings become empty ones.
    EXPECT_TRUE(target->bools);
    EXPECT_EQ(target->bools->Count(), 0);
    EXPECT_TRUE(target->stringList);
    EXPECT_EQ(target->stringList->Count(), 0);
    EXPECT_TRUE(target->s);

    // Now both counts differ from the target, 5 against 3 and 2 against 4, so new storage is
    // expected in both cases, even where the old array was large enough.
    source->ints = NewArray<int32_t>({1, 2, 3, 4, 5});
    source->floatList = NewList<float>({5, 6});
    Read(Write(source), target);
    EXPECT_NE(target->ints.ptr, sameLength);
    EXPECT_EQ(target->ints->Count(), 5);
    EXPECT_NE(target->floatList->_items.ptr, items);
    // The replacement array has exactly the stored number of items, with no spare room.
    EXPECT_EQ(target->floatList->_items->Count(), 2);
    EXPECT_EQ(target->floatList->Count(), 2);

    // GUIStyle arrays: the same length keeps the element objects, another gives new ones; each read
    // element is told once.
    source->styles = NewArray<Ref<ftest::GUIStyle>>({New<ftest::GUIStyle>(), New<ftest::GUIStyle>()});
    ftest::GUIStyle* first = New<ftest::GUIStyle>();
    target->styles = NewArray<Ref<ftest::GUIStyle>>({first, New<ftest::GUIStyle>()});
    // The target was given fresh styles just before, so the counter of 1 checked below can only
    // come from this read.
    Read(Write(source), target);
    EXPECT_EQ(target->styles->Elements()[0].ptr, first);
    EXPECT_EQ(first->afterDeserializeCalls, 1);
    source->styles = NewArray<Ref<ftest::GUIStyle>>({New<ftest::GUIStyle>()});
    Read(Write(source), target);
    ASSERT_EQ(target->styles->Count(), 1);
    EXPECT_NE(target->styles->Elements()[0].ptr, first);
    EXPECT_EQ(target->styles->Elements()[0]->afterDeserializeCalls, 1);
}

TEST_F(ScriptFields, DescribingAndWritingNeverCreateOrStoreObjects)
{
    EveryField* every = New<EveryField>();
    every->settingsArray = NewArray<Ref<Settings>>({Ref<Settings>()});
    const ByteArray bytes = Write(every);
    // Writing used default values in place of these nulls, and this makes sure that none of the
    // substitutes was put into the source object.
    EXPECT_FALSE(every->settings);
    EXPECT_FALSE(every->settingsArray->Elements()[0]);
    EXPECT_FALSE(every->curve);
    EXPECT_FALSE(every->ints);
    EXPECT_FALSE(every->floatList);
    BuildTypeTree(ClassOfScript("EveryField"));
    // The null nested field was written as a default instance (constructor run).
    EveryField* copy = New<EveryField>();
    Read(bytes, copy);
    ASSERT_TRUE(copy->settings);
    EXPECT_EQ(copy->settings->level, 3);
    // The null array element was written as a default instance too, so the reader can't tell it
    // from a real one: nulls of plain classes don't survive a round trip.
    EXPECT_EQ(copy->settingsArray->Elements()[0]->level, 3);
    // A null curve was written as the default curve and reads back as a new curve.
    ASSERT_TRUE(copy->curve);
    EXPECT_EQ(static_cast<::AnimationCurve*>(copy->curve->m_Ptr)->GetKeyCount(), 0);
}

TEST_F(ScriptFields, ThrowingConstructorsAndCallbacksAreLoggedAndThePassGoesOn)
{
    BrokenScript* source = New<BrokenScript>();
    source->after = 17;
    ScopedLogCapture capture;
    const ByteArray bytes = Write(source);
    EXPECT_EQ(CountOf(capture.All(), "broken child"), 1u) << capture.All();
    BrokenScript* target = New<BrokenScript>();
    Read(bytes, target);
    ASSERT_TRUE(target->child);
    EXPECT_EQ(target->child->value, 9);
    // Proves that the pass went on after the exception: this field comes behind the child and has
    // the value set in the source.
    EXPECT_EQ(target->after, 17);
    // The capture spans both passes, so the count is one from writing plus one from reading.
    EXPECT_EQ(CountOf(capture.All(), "broken child"), 2u) << capture.All();
}

TEST_F(ScriptFields, CallbacksRunPerPassForScriptAndNestedInstances)
{
    CallbackScript* script = New<CallbackScript>();
    script->child = New<CallbackChild>();
    script->children = NewArray<Ref<CallbackChild>>({New<CallbackChild>(), Ref<CallbackChild>()});
    ScopedLogCapture capture;
    BuildTypeTree(ClassOfScript("CallbackScript"));
    // Describing a class has no instance to notify, so all four counters stay at zero.
    EXPECT_EQ(g_BeforeCalls + g_AfterCalls + g_ChildBeforeCalls + g_ChildAfterCalls, 0);

    script->value = 31;
    const ByteArray bytes = Write(script);
    EXPECT_EQ(g_BeforeCalls, 1);
    EXPECT_EQ(g_ChildBeforeCalls, 3); // the field and both elements (the null one as a default)
    // Writing calls only the "before" side; the "after" side belongs to passes that change the
    // object.
    EXPECT_EQ(g_AfterCalls + g_ChildAfterCalls, 0);

    CallbackScript* copy = New<CallbackScript>();
    Read(bytes, copy);
    EXPECT_EQ(g_AfterCalls, 1);
    EXPECT_EQ(g_ChildAfterCalls, 3);
    EXPECT_EQ(copy->value, 31);
    // Three child "after" calls were counted and three failures were logged, so an exception in
    // one instance neither stops the others nor the script's own callback.
    EXPECT_EQ(CountOf(capture.All(), "child callback failed"), 3u) << capture.All();

    g_BeforeCalls = g_AfterCalls = g_ChildBeforeCalls = g_ChildAfterCalls = 0;
    RecordingFunctor functor;
    // The copy now has two real elements, since the null one was read as a default instance. That
    // keeps the child count at three here.
    Remap(copy, functor, false);
    EXPECT_EQ(g_BeforeCalls, 1);
    EXPECT_EQ(g_ChildBeforeCalls, 3);
    EXPECT_EQ(g_AfterCalls + g_ChildAfterCalls, 0);
    Remap(copy, functor, true);
    // This is one call from each of the two remap passes. The "after" counters below moved only in
    // the second one, which writes back.
    EXPECT_EQ(g_BeforeCalls, 2);
    EXPECT_EQ(g_AfterCalls, 1);
    EXPECT_EQ(g_ChildAfterCalls, 3);
}

// Reference remapping
// ---------------------------------------------------------------------------------------------------------

TEST_F(ScriptFields, RemapWithoutWriteBackOnlyReportsIDs)
{
    Texture2D* texture = MakeEngineObject<Texture2D>();
    Texture2D* other = MakeEngineObject<Texture2D>();
    ReferenceScript* script = New<ReferenceScript>();
    script->texture = texture;
    script->textures = NewArray<Ref<Texture2D>>({texture, Ref<Texture2D>()});
    script->style = New<ftest::GUIStyle>();
    static_cast<::GUIStyle*>(script->style->m_Ptr)->m_Font.instanceID = 77;
    script->settingsArray = NewArray<Ref<Settings>>({Ref<Settings>()});
    RecordingFunctor functor;
    // The functor does offer a replacement, so an unwanted write would be visible as other in the
    // script.
    functor.remap[texture->m_InstanceID] = other->m_InstanceID;
    Remap(script, functor, false);
    // The field, two elements, eight backgrounds and the font; nothing of the null nested objects.
    EXPECT_EQ(functor.asked.size(), 12u);
    EXPECT_EQ(functor.asked[0], texture->m_InstanceID);
    EXPECT_EQ(functor.flags[0] & kMetaManagerSettings, kMetaManagerSettings);
    // The texture field is asked first and the style's font last, which fixes the order of the
    // visit.
    EXPECT_EQ(functor.asked[11], 77);
    EXPECT_EQ(script->texture.ptr, texture);
    EXPECT_EQ(script->textures->Elements()[0].ptr, texture);
    EXPECT_FALSE(script->settings);
    EXPECT_FALSE(script->settingsArray->Elements()[0]);
    EXPECT_EQ(script->style->afterDeserializeCalls, 0);

    // Only the reference-holding fields have commands; a plain script is left alone.
    PlainScript* plain = New<PlainScript>();
    RecordingFunctor none;
    Remap(plain, none, true);
    EXPECT_TRUE(none.asked.empty());
    // The text stays null even with write-back. Reading would have made it an empty string, but
    // the remap pass has no command for it.
    EXPECT_FALSE(plain->text);
}

TEST_F(ScriptFields, RemapWithWriteBackRewritesReferences)
{
    Texture2D* texture = MakeEngineObject<Texture2D>();
    Texture2D* other = MakeEngineObject<Texture2D>();
    Texture2D* doomed = MakeEngineObject<Texture2D>();
    ReferenceScript* script = New<ReferenceScript>();
    script->texture = texture;
    script->textures = NewArray<Ref<Texture2D>>({doomed, texture});
    script->settings = New<Settings>();
    script->settings->icon = texture;
    // Destroyed after the array was filled, so the managed wrapper is still in the array while its
    // native object is gone.
    DestroySingleObject(Object::LookupInstanceID(doomed->m_InstanceID));
    RecordingFunctor functor;
    functor.remap[texture->m_InstanceID] = other->m_InstanceID;
    Remap(script, functor, true);
    EXPECT_EQ(script->texture.ptr, other);
    // The functor has no entry for the destroyed texture and would return its ID unchanged, so the
    // null comes from the failed lookup of that ID.
    EXPECT_FALSE(script->textures->Elements()[0]); // destroyed: null
    EXPECT_EQ(script->textures->Elements()[1].ptr, other);
    EXPECT_EQ(script->settings->icon.ptr, other);
    // Null arrays become empty; a null style is created and told.
    ASSERT_TRUE(script->settingsArray);
    EXPECT_EQ(script->settingsArray->Count(), 0);
    ASSERT_TRUE(script->style);
    // Write-back counts as replacing the style's data, so the new style gets its notification,
    // unlike in the pass without write-back.
    EXPECT_EQ(script->style->afterDeserializeCalls, 1);
}

TEST_F(ScriptFields, AReferenceToAnObjectOfAnotherClassReadsAsNullWithOneError)
{
    Material* material = MakeEngineObject<Material>();
    ReferenceScript* source = New<ReferenceScript>();
    ByteArray bytes = Write(source);
    // The texture field is the first: its stored instance ID now names the material.
    std::memcpy(bytes.data(), &material->m_InstanceID, 4);
    ReferenceScript* target = New<ReferenceScript>();
    // The target starts with a valid texture, so a null afterwards shows that the field was
    // cleared and not merely left alone.
    target->texture = MakeEngineObject<Texture2D>();
    ScopedLogCapture capture;
    Read(bytes, target);
    EXPECT_FALSE(target->texture);
    EXPECT_EQ(capture.Count(), 1u) << capture.All();
    // The message names the managed class Material, although the native object behind the wrapper
    // is a ScriptAsset: the check goes by the wrapper's class.
    EXPECT_EQ(CountOf(capture.All(), "The object of class 'Material' stored in field 'texture' of script "
                                     "'ReferenceScript' is not a 'Texture2D'; the field is set to null."),
              1u)
        << capture.All();
}

TEST_F(ScriptFields, ALoadingThreadReadResolvesReferencesUnderTheRegistryLock)
{
    Texture2D* texture = MakeEngineObject<Texture2D>();
    ReferenceScript* source = New<ReferenceScript>();
    source->texture = texture;
    const ByteArray bytes = Write(source);
    ReferenceScript* target = New<ReferenceScript>();
    std::thread loader(
        [&]
        {
            ScriptingThreadPtr attached = ScriptingThreadAttach(ScriptingGetRootDomain());
            // The flag tells the read that it runs on a loading thread. The instance was made
            // beforehand on the main thread, which only waits in join meanwhile.
            Read(bytes, target, kTransferCreatedOnLoadingThread);
            ScriptingThreadDetach(attached);
        });
    loader.join();
    EXPECT_EQ(target->texture.ptr, texture);
}

// Counts the loads a reference makes; no file holds anything.
class CountingLoads : public objecttest::PersistentManagerDouble
{
public:
    Object* ReadObject(int) override
    {
        // The counters come from the base class. Returning null after counting leaves the
        // reference unresolved, so the tests can see which route was taken without any file.
        ++readCalls;
        return nullptr;
    }
    Object* ReadObjectThreaded(int) override
    {
        ++threadedReadCalls;
        return nullptr;
    }
};

// A reference to an object that is not loaded yet goes to the loading thread's read under 0x800000 and to
// the main-thread load otherwise.
TEST_F(ScriptFields, AMissingReferenceIsReadForTheLoadingThreadOnlyUnderItsFlag)
{
    ReferenceScript* source = New<ReferenceScript>();
    ByteArray bytes = Write(source);
    // An ID for which this test makes no object, so finding it in memory fails and a load has to
    // be attempted.
    const int32_t notLoaded = 4242;
    std::memcpy(bytes.data(), &notLoaded, 4);
    CountingLoads loads;
    IPersistentManager* previous = GetPersistentManagerInterface();
    // The double is a local object, so the earlier manager has to be put back before the test
    // returns. The checks in between are non-fatal for that reason: a fatal one would leave before
    // the last line.
    SetPersistentManagerInterface(&loads);
    ReferenceScript* target = New<ReferenceScript>();
    std::thread loader(
        [&]
        {
            ScriptingThreadPtr attached = ScriptingThreadAttach(ScriptingGetRootDomain());
            Read(bytes, target, kTransferCreatedOnLoadingThread);
            ScriptingThreadDetach(attached);
        });
    loader.join();
    EXPECT_EQ(loads.threadedReadCalls, 1);
    EXPECT_EQ(loads.readCalls, 0);
    EXPECT_FALSE(target->texture);
    // The same bytes again, now on the main thread and without the flag. The threaded count must
    // stay at 1 while the plain count goes from 0 to 1.
    Read(bytes, target);
    EXPECT_EQ(loads.threadedReadCalls, 1);
    EXPECT_EQ(loads.readCalls, 1);
    SetPersistentManagerInterface(previous);
}

// The managed styles and offsets make their native records through their internal calls: the managed
// API's style tests cover them.
TEST_F(ScriptFields, ManagedEngineValueClassesMakeAndFreeTheirNativeObjects)
{
    kavraengine::Gradient* gradient =
        static_cast<kavraengine::Gradient*>(NewConstructedScriptingObject(ClassOf<kavraengine::Gradient>()));
    // Reads the native object through the managed pointer, so it shows both that the constructor
    // made one and that it starts with two colour keys.
    EXPECT_EQ(static_cast<::Gradient*>(gradient->m_Ptr)->m_NumColorKeys, 2);
    ScriptingClassPtr classes[] = {ClassOf<kavraengine::AnimationCurve>(), ClassOf<kavraengine::Gradient>()};
    for (ScriptingClassPtr klass : classes)
    {
        SCOPED_TRACE(ScriptingClassGetName(klass));
        ScriptingObjectPtr object = NewConstructedScriptingObject(klass);
        // One loop serves two unrelated classes, so the native pointer is fetched by its place, 16
        // bytes into the object, and not by member name. A change to the layout of either class
        // must be followed here.
        void** pointer = reinterpret_cast<void**>(reinterpret_cast<char*>(object) + 16);
        EXPECT_NE(*pointer, nullptr);
        // The finaliser frees the native object.
        ScriptingExceptionPtr exception = nullptr;
        // Called by hand so that the effect can be checked at once, without waiting for a
        // collection. The pointer must be null afterwards, which keeps a later finaliser run from
        // freeing the same object again.
        ScriptingMethodInvokeNoArgs(ScriptingFindMethod(klass, "Finalize", 0), object, &exception);
        EXPECT_EQ(exception, nullptr);
        EXPECT_EQ(*pointer, nullptr);
    }
    ScriptingExceptionPtr exception = nullptr;
    // The gradient made at the start isn't part of the loop, so its native object is released
    // here.
    ScriptingMethodInvokeNoArgs(ScriptingFindMethod(ScriptingObjectGetClass(gradient), "Finalize", 0), gradient,
                                &exception);
}
} // namespace
} // namespace serializationtest
