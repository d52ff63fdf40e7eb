// KavraEngine.TextMesh over the engine's text mesh: a script's text reaches the mesh, the same text does
// not rebuild it, a null text is the empty text, and a destroyed text mesh raises.

#include <string>

#include "Managed/KavraEngine/Rendering/TextMesh.h"
#include "Managed/KavraEngine/Tests/MeshTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TestFonts.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshCache.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

class ManagedTextMeshTest : public ManagedMeshTest
{
protected:
    void RegisterMoreClasses() override
    {
        ManagedMeshTest::RegisterMoreClasses();
        RegisterTextClasses();
    }
    void TearDown() override
    {
        TextMeshCache::Flush();
        ManagedMeshTest::TearDown();
    }
    // An active text mesh with a renderer and the bitmap test font (4 vertices a visible character).
    ::TextMesh& MakeTextMesh()
    {
        ::GameObject* object = CreateGameObjectWithHideFlags("Gauge", false, 0, "Transform", "MeshRenderer",
                                                             "TextMesh", nullptr);
        auto* textMesh = static_cast<::TextMesh*>(object->FindComponentExactClass(ClassID::TextMesh));
        textMesh->m_Font = texttest::MakeBitmapTestFont();
        object->Activate();
        return *textMesh;
    }
    static ke::TextMesh* Wrapper(::TextMesh& textMesh)
    {
        return static_cast<ke::TextMesh*>(ScriptingWrapperForObject(&textMesh));
    }
};

TEST_F(ManagedTextMeshTest, AScriptTextReachesTheMeshAndTheSameTextDoesNotRebuild)
{
    ::TextMesh& textMesh = MakeTextMesh();
    ke::TextMesh* wrapper = Wrapper(textMesh);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->klass, vantor::ClassOf<ke::TextMesh>());

    wrapper->set_text(S("Lap 3"));
    EXPECT_EQ(textMesh.GetText(), "Lap 3");
    ::Mesh* mesh = textMesh.GetMesh();
    const uint32_t vertices = mesh->GetVertexCount();
    EXPECT_GT(vertices, 0u);
    const uint32_t version = mesh->GetDataChangeCount();

    wrapper->set_text(S("Lap 3"));
    EXPECT_EQ(mesh->GetDataChangeCount(), version);
    // One more character: one more quad.
    wrapper->set_text(S("Lap 34"));
    EXPECT_NE(mesh->GetDataChangeCount(), version);
    EXPECT_EQ(mesh->GetVertexCount(), vertices + 4);
    // Non-ASCII text crosses as UTF-8.
    wrapper->set_text(S("Runde \xc3\xbc"));
    EXPECT_EQ(textMesh.GetText(), "Runde \xc3\xbc");

    wrapper->set_text(nullptr);
    EXPECT_EQ(textMesh.GetText(), "");
}

TEST_F(ManagedTextMeshTest, ADestroyedOrForeignReceiverRaisesWithAnEmptyMessage)
{
    ::TextMesh& textMesh = MakeTextMesh();
    ke::TextMesh* wrapper = Wrapper(textMesh);
    // A wrapper of another component class does not pass as a text mesh.
    auto* renderer = static_cast<ke::TextMesh*>(
        ScriptingWrapperForObject(textMesh.GetGameObject().FindComponentExactClass(ClassID::MeshRenderer)));
    const auto expectRaise = [](ke::TextMesh* receiver, const char* what)
    {
        const Raised raised = Catch([&] { receiver->set_text(S("x")); });
        EXPECT_EQ(raised.className, "NullReferenceException") << what;
        EXPECT_EQ(raised.message, "") << what;
    };
    expectRaise(renderer, "a renderer");
    DestroyObjectImmediateChecked(&textMesh.GetGameObject(), true);
    expectRaise(wrapper, "destroyed");
}
} // namespace
} // namespace enginetest
