#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace
{
// Stands in for the shader asset (class 48) so that names resolve to live objects.
class TestShader : public TextAsset
{
public:
    using Super = TextAsset;
    static constexpr int kClassID = ClassID::Shader;
    static constexpr const char* kClassName = "Shader";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<TestShader>(); }
    TestShader(MemoryLabel label, ObjectCreateMode mode) : TextAsset(label, mode) {}
};

class ScriptMapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        RegisterAllClasses();
        RegisterShaderClasses();
        UnregisterClassCallbacks(TestShader::kClassID);
        RegisterClassCallbacks(TestShader::kClassID, &TestShader::RegisterClass, nullptr, nullptr, nullptr);
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        mapper = static_cast<ScriptMapper*>(CreateManagerFromCode(ClassID::ScriptMapper));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test dereferences a
        // null mapper.
        ASSERT_NE(mapper, nullptr);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    }
    void TearDown() override { objectmodeltest::StopObjectModel(); }

    // Returns only the instance ID; tests get back to the object with Object::LookupInstanceID
    // when they need to change its flags.
    static int MakeShader(int hideFlags = 0)
    {
        Object* shader = Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault);
        shader->SetHideFlags(hideFlags);
        return shader->GetInstanceID();
    }

    ScriptMapper* mapper = nullptr;
};

TEST_F(ScriptMapperTest, SupersededNamesAreComparedExactlyLeadingBlanksIncluded)
{
    EXPECT_EQ(GetScriptMapperPtr(), mapper);
    const int specular = MakeShader();
    mapper->AddShader(specular, "Specular");
    EXPECT_EQ(mapper->FindShaderInstanceID("Specular"), specular);
    // Only "Specular" was added, so this hit comes through the superseded name. Without the
    // leading blank the same word finds nothing.
    EXPECT_EQ(mapper->FindShaderInstanceID(" Glossy"), specular);
    EXPECT_EQ(mapper->FindShaderInstanceID("Glossy"), 0);
    EXPECT_EQ(mapper->FindShaderInstanceID("specular"), 0);
    EXPECT_EQ(mapper->FindShaderInstanceID(""), 0);
    EXPECT_EQ(mapper->FindShaderInstanceID(nullptr), 0);
    // The replacement name comes back although no shader is registered under it, so this lookup
    // does not depend on the mapper's contents.
    EXPECT_STREQ(FindSupersededShaderName(" Diffuse (fast)"), "Legacy Shaders/Diffuse Fast");
    EXPECT_STREQ(FindSupersededShaderName("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"),
                 "Nature/Terrain/Diffuse");
    EXPECT_EQ(FindSupersededShaderName("Diffuse"), nullptr);
}

TEST_F(ScriptMapperTest, AmongShadersOfOneNameTheLastNotHiddenAndSavedWins)
{
    // Map order is instance-ID order: `first` is the lower ID.
    int first = MakeShader();
    int second = MakeShader(13);
    // Creation order need not be ID order. The swap can also exchange which shader was made with
    // flags 13, so both flags are set again below.
    if (second < first)
        std::swap(first, second);
    Object::LookupInstanceID(first)->SetHideFlags(0);
    Object::LookupInstanceID(second)->SetHideFlags(13);
    mapper->AddShader(first, "Twin");
    mapper->AddShader(second, "Twin");
    // The higher ID comes later but is hidden, so the earlier shader wins.
    EXPECT_EQ(mapper->FindShaderInstanceID("Twin"), first);

    Object::LookupInstanceID(first)->SetHideFlags(13);
    Object::LookupInstanceID(second)->SetHideFlags(0);
    EXPECT_EQ(mapper->FindShaderInstanceID("Twin"), second);

    // Hide flags that lack one of the three values do not count as hidden.
    Object::LookupInstanceID(second)->SetHideFlags(5);
    // 13 is 8+4+1, while 5 is 4+1 and lacks the 8, so this shader still beats the first one, whose
    // flags are 13.
    EXPECT_EQ(mapper->FindShaderInstanceID("Twin"), second);

    // A reference that resolves to nothing is skipped as if absent; an object of another class too.
    mapper->AddShader(987654, "Ghost");
    EXPECT_EQ(mapper->FindShaderInstanceID("Ghost"), 0);
    mapper->AddShader(mapper->GetInstanceID(), "Ghost");
    EXPECT_EQ(mapper->FindShaderInstanceID("Ghost"), 0);
    const int real = MakeShader(13);
    mapper->AddShader(real, "Ghost");
    // A hidden shader is still returned when no visible one has the name.
    EXPECT_EQ(mapper->FindShaderInstanceID("Ghost"), real);
}

// Builds one stored map entry: the ID, a zero and the name length, four bytes each, then the
// characters, zero-padded to a multiple of four. "Unlit/Red" has 9 characters, so (12 + 9 + 3) / 4
// * 4 gives 24 bytes.
std::vector<uint8_t> Entry(int32_t id, const std::string& name)
{
    // Sized once, name and padding included (growing it in steps trips the optimiser's bounds check).
    std::vector<uint8_t> bytes((12 + name.size() + 3) / 4 * 4, 0);
    const int32_t pathID = 0;
    const int32_t length = int32_t(name.size());
    std::memcpy(bytes.data(), &id, 4);
    std::memcpy(bytes.data() + 4, &pathID, 4);
    std::memcpy(bytes.data() + 8, &length, 4);
    if (!name.empty())
        std::memcpy(bytes.data() + 12, name.data(), name.size());
    return bytes;
}

TEST_F(ScriptMapperTest, StoredFormRoundTripsAndReadingRebuildsTheReverseMap)
{
    const int a = MakeShader();
    const int b = MakeShader();
    // Must match the number of entries appended below, the repeated one included.
    const int32_t count = 3;
    std::vector<uint8_t> stored(4);
    std::memcpy(stored.data(), &count, 4);
    for (const auto& entry : {Entry(a, "Unlit/Red"), Entry(b, "Hidden/BlitCopy"), Entry(a, "Repeated")})
        stored.insert(stored.end(), entry.begin(), entry.end());

    ScriptMapper& copy = *static_cast<ScriptMapper*>(CreateManagerFromCode(ClassID::ScriptMapper));
    // All 76 bytes (4 + 24 + 28 + 20) must be consumed, so the repeated entry is read through even
    // though it is dropped.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(copy, stored), stored.size());
    // A repeated reference keeps its first entry.
    EXPECT_EQ(copy.GetShaders().objectToName.size(), 2u);
    EXPECT_EQ(copy.FindShaderInstanceID("Unlit/Red"), a);
    EXPECT_EQ(copy.FindShaderInstanceID("Hidden/BlitCopy"), b);
    // The dropped name must not reach the reverse map either, although its shader is alive.
    EXPECT_EQ(copy.FindShaderInstanceID("Repeated"), 0);

    // Written back in reference order, the repeated entry gone.
    const std::vector<uint8_t> written = objectmodeltest::WriteStoredForm(copy);
    std::vector<uint8_t> expected(4);
    const int32_t two = 2;
    std::memcpy(expected.data(), &two, 4);
    // The expected order follows the IDs at run time, since neither shader is assumed to have the
    // lower one.
    for (const auto& entry : a < b ? std::vector<std::vector<uint8_t>>{Entry(a, "Unlit/Red"), Entry(b, "Hidden/BlitCopy")}
                                   : std::vector<std::vector<uint8_t>>{Entry(b, "Hidden/BlitCopy"), Entry(a, "Unlit/Red")})
        expected.insert(expected.end(), entry.begin(), entry.end());
    EXPECT_EQ(written, expected);

    // Reading again replaces the map and its reverse.
    std::vector<uint8_t> single(4);
    const int32_t one = 1;
    std::memcpy(single.data(), &one, 4);
    const std::vector<uint8_t> entry = Entry(b, "Other");
    single.insert(single.end(), entry.begin(), entry.end());
    objectmodeltest::ReadStoredForm(copy, single);
    // Shader a still exists, so a miss here shows that its old name was cleared.
    EXPECT_EQ(copy.FindShaderInstanceID("Unlit/Red"), 0);
    EXPECT_EQ(copy.FindShaderInstanceID("Other"), b);

    TypeTreeNode root;
    GenerateTypeTree(copy, root, kTransferNone);
    const std::pair<const char*, const char*> nodes[] = {
        {"m_Shaders", "NameToObjectMap"},
        {"m_Shaders.m_ObjectToName", "map"},
        {"m_Shaders.m_ObjectToName.Array.data", "pair"},
        {"m_Shaders.m_ObjectToName.Array.data.first", "PPtr<Shader>"},
        {"m_Shaders.m_ObjectToName.Array.data.second", "string"},
    };
    for (const auto& [path, type] : nodes)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, path);
        // Fatal, because the next line dereferences the node.
        ASSERT_NE(node, nullptr) << path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), type) << path;
    }
}

TEST_F(ScriptMapperTest, NamesCompareByteWiseThenShorterFirst)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    // Bytes compare as unsigned: 0xC3 is 195 and sorts after "z" at 122, whereas as a signed char
    // it would be negative and sort first. "ab" and "abc" agree over the shared length, so the
    // shorter comes first.
    const Case cases[] = {{"", "", 0},         {"a", "", 1},         {"abc", "abd", -1}, {"ab", "abc", -1},
                          {"B", "a", -1},       {"\xC3", "z", 1},    {" Glossy", "Glossy", -1}};
    for (const Case& c : cases)
    {
        const int result = StdStringCompare(EngineString(c.a), EngineString(c.b));
        // Reduces the result to -1, 0 or 1, so only its sign is checked, not its size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    }
}
} // namespace
