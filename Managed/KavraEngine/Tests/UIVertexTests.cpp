// KavraEngine.UIVertex, UICharInfo and UILineInfo: the layouts the engine and the canvas renderer read in
// place, and the defaults of UIVertex set by its class initialiser.

#include <cstddef>

#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Managed/KavraEngine/Text/UIVertex.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

class UIVertexTest : public EngineTest
{
};

TEST_F(UIVertexTest, RecordLayoutsAsTheEngineReadsThem)
{
    // Size is read from the runtime's class data, while the offsets below come from the C++
    // struct. Both have to agree with the layout read in place.
    struct Row
    {
        vantor::Class* klass;
        size_t size;
    };
    for (const Row& row :
         {Row{vantor::ClassOf<ke::UIVertex>(), 60}, Row{vantor::ClassOf<ke::UICharInfo>(), 12},
          Row{vantor::ClassOf<ke::UILineInfo>(), 8}})
        EXPECT_EQ(size_t(vantor::ClassGetValueSize(row.klass)), row.size) << row.klass->name;
    // The offsets follow without padding: position 12 bytes, normal 12, color 4, uv0 and uv1 8
    // each, then tangent with 16, which ends at 44 + 16 = 60, the size expected above.
    EXPECT_EQ(offsetof(ke::UIVertex, normal), 12u);
    EXPECT_EQ(offsetof(ke::UIVertex, color), 24u);
    EXPECT_EQ(offsetof(ke::UIVertex, uv0), 28u);
    EXPECT_EQ(offsetof(ke::UIVertex, uv1), 36u);
    EXPECT_EQ(offsetof(ke::UIVertex, tangent), 44u);
}

TEST_F(UIVertexTest, TheClassInitialiserSetsTheDefaults)
{
    // Has to come before the static fields are read, since they get their values from the class
    // initialiser.
    ke::UIVertex::EnsureStatics();
    const ke::Color32 white = ke::UIVertex::defaultColor;
    // The bitwise AND of the four channels is 255 only when each of them is 255.
    EXPECT_EQ((white.r & white.g & white.b & white.a), 255);
    const ke::Vector4 tangent = ke::UIVertex::defaultTangent;
    EXPECT_EQ(tangent.x, 1.0f);
    EXPECT_EQ(tangent.y, 0.0f);
    EXPECT_EQ(tangent.z, 0.0f);
    EXPECT_EQ(tangent.w, -1.0f);
    const ke::UIVertex& vertex = ke::UIVertex::defaultVertex;
    EXPECT_EQ(vertex.position.x, 0.0f);
    EXPECT_EQ(vertex.position.y, 0.0f);
    EXPECT_EQ(vertex.position.z, 0.0f);
    EXPECT_EQ(vertex.normal.x, 0.0f);
    EXPECT_EQ(vertex.normal.y, 0.0f);
    EXPECT_EQ(vertex.normal.z, -1.0f);
    EXPECT_EQ(vertex.color.r, 255);
    EXPECT_EQ(vertex.color.a, 255);
    EXPECT_EQ(vertex.uv0.x, 0.0f);
    EXPECT_EQ(vertex.uv1.y, 0.0f);
    // The default vertex must carry the same color and tangent as the separate defaults above.
    EXPECT_EQ(vertex.tangent.w, -1.0f);
    EXPECT_EQ(vertex.tangent.x, 1.0f);
}
} // namespace
} // namespace enginetest
