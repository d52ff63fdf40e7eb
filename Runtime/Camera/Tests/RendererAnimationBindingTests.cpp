/*
 * Checks how animation curves reach a renderer's material slots, material properties and sprite.
 * An attribute text is parsed into a 32-bit attribute, Bind turns that into a target word for one
 * renderer, and the set and get calls then work from the word and the target object. Float writes
 * land in the renderer's property block; reads use the block first and then the materials. The
 * fixture adds the shader and material classes and a shader builder of its own, which the material
 * tests need.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/RendererAnimationBinding.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Camera/Tests/Support/PropertyShaderBuilder.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Low 28 bits of the CRC-32 of the names, worked out apart from the engine.
constexpr uint32_t kColorHash = 0x0daf8b71u;
constexpr uint32_t kMainTexSTHash = 0x0686c589u;
constexpr uint32_t kGlossinessHash = 0x03d467ddu;

// Its static helpers cover the steps the tests share: making a renderer or a material, finding a
// binding, and going from attribute text to a bound target.
class RendererAnimationBindingTest : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override
    {
        // Shaders and materials are created through the object system in these tests, so their
        // classes have to be registered as well. Shader is given only a clean-up callback.
        RegisterClassCallbacksOf<Shader>(nullptr, nullptr, &Shader::Cleanup);
        RegisterMaterialClass();
    }
    void SetUp() override
    {
        cameratest::CameraTest::SetUp();
        // The builder is global state, so the one in place is kept for TearDown to put back.
        previousBuilder = Surfex::GetShaderBuilder();
        Surfex::SetShaderBuilder(&builder);
    }
    void TearDown() override
    {
        // The base tear-down runs while the test's builder is still installed. The old one has to
        // be back before the fixture dies, since the builder is a member of it and the global
        // would otherwise point at a dead object.
        cameratest::CameraTest::TearDown();
        Surfex::SetShaderBuilder(previousBuilder);
    }
    // The script body declares nothing; the properties that the tests read, such as _Color and
    // _Glossiness, come from the builder that SetUp installed. Calling this without that builder
    // would give materials lacking them.
    static Kavra::Material* MakeMaterialWithProperties()
    {
        auto* shader =
            static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetScript(EngineString("Shader \"Test/Properties\" { }"));
        EXPECT_NE(shader->GetRuntimeShader(), nullptr);
        return Kavra::Material::CreateMaterial(shader, 0);
    }

    // The component names are a variable argument list that must end with nullptr. The lookup is
    // for the exact class, so asking for the base class Renderer would not find the component.
    static SpriteRenderer& MakeRenderer(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "SpriteRenderer", nullptr);
        gameObject->Activate();
        return *static_cast<SpriteRenderer*>(gameObject->FindComponentExactClass(ClassID::SpriteRenderer));
    }
    // Bindings are looked up by class and kind together, as one class can have several: class 25
    // has kinds 21 and 22.
    static IAnimationBinding& Binding(int classID, int kind)
    {
        IAnimationBinding* binding = GetAnimationBindingCache().FindCustomBinding(classID, kind);
        EXPECT_NE(binding, nullptr);
        return *binding;
    }
    // Parses and binds a float curve on the renderer.
    static GenericCurveTarget BindMaterialProperty(Renderer& renderer, const char* attribute)
    {
        // Found under the base class Renderer, even though the objects passed in are sprite
        // renderers.
        IAnimationBinding& binding = Binding(ClassID::Renderer, kRendererMaterialPropertyBinding);
        GenericBinding generic;
        EXPECT_TRUE(binding.ParseAttribute(attribute, false, generic)) << attribute;
        GenericCurveTarget bound;
        bound.targetObject = &renderer;
        uint32_t word = 0;
        EXPECT_EQ(binding.Bind(renderer, generic, word), kAnimationBindingFloat);
        // The word from Bind, not the parsed attribute, goes into the target. The attribute's low
        // bits hold a name hash, the word's a property name ID.
        bound.target = word;
        return bound;
    }

    cameratest::PropertyShaderBuilder builder;
    Surfex::IShaderBuilder* previousBuilder = nullptr;
};

TEST_F(RendererAnimationBindingTest, ClassStartUpRegistersAndCleanUpFrees)
{
    // Plain numbers instead of the named constants, so a change to a class ID or binding kind
    // shows up here.
    IAnimationBinding* slots = GetAnimationBindingCache().FindCustomBinding(25, 21);
    IAnimationBinding* properties = GetAnimationBindingCache().FindCustomBinding(25, 22);
    IAnimationBinding* sprite = GetAnimationBindingCache().FindCustomBinding(212, 23);
    EXPECT_NE(dynamic_cast<RendererAnimationBinding*>(slots), nullptr);
    EXPECT_NE(dynamic_cast<RendererMaterialAnimationBinding*>(properties), nullptr);
    EXPECT_NE(dynamic_cast<SpriteRendererAnimationBinding*>(sprite), nullptr);

    // From here on the three pointers above must not be used, since clean-up takes the bindings
    // out of the cache and frees them.
    Renderer::CleanupClass();
    SpriteRenderer::CleanupClass();
    EXPECT_EQ(GetAnimationBindingCache().FindCustomBinding(25, 21), nullptr);
    EXPECT_EQ(GetAnimationBindingCache().FindCustomBinding(25, 22), nullptr);
    EXPECT_EQ(GetAnimationBindingCache().FindCustomBinding(212, 23), nullptr);
    // Starting the classes again shows that registration can be repeated, and gives the tear-down
    // the registered classes it would have after any other test.
    Renderer::InitializeClass();
    SpriteRenderer::InitializeClass();
    EXPECT_NE(GetAnimationBindingCache().FindCustomBinding(25, 22), nullptr);
}

// One text to parse, with the curve type it is offered for. The same text can pass as an object
// curve and fail as a float curve, so objectCurve is part of the input.
struct ParseCase
{
    int classID;
    int kind;
    const char* text;
    bool objectCurve;
    bool parses;
    // Compared only when parses is true; the 0 in the failing rows is a filler.
    uint32_t attribute;
};

// "material._Color.a" gives kind 1, component 3 and the hash: 0x40000000 + 0x30000000 + 0x0daf8b71
// = 0x7daf8b71. The suffixes r, g, b, a select kind 1 and x, y, z, w kind 0; no suffix means kind
// 2, a whole float. After a dot, anything but one known letter fails. An empty property name still
// parses, with hash bits of zero. Slots need digits and a closing bracket, and a number too large
// for the slot fails instead of wrapping.
const ParseCase kParseCases[] = {
    // Material properties: kind in bits 30-31, component in 28-29, the name's hash below.
    {25, 22, "material._Color.a", false, true, MakeMaterialPropertyAttribute(kColorHash, 3, 1)},
    {25, 22, "material._Color.g", false, true, (1u << 30) | (1u << 28) | kColorHash},
    {25, 22, "material._MainTex_ST.z", false, true, MakeMaterialPropertyAttribute(kMainTexSTHash, 2, 0)},
    {25, 22, "material._MainTex_ST.x", false, true, kMainTexSTHash},
    {25, 22, "material._Glossiness", false, true, (2u << 30) | kGlossinessHash},
    {25, 22, "material.", false, true, 2u << 30},
    {25, 22, "material._Color.r", true, false, 0},
    {25, 22, "material._Tint.xy", false, false, 0},
    {25, 22, "material._Tint.k", false, false, 0},
    {25, 22, "material._Tint.", false, false, 0},
    {25, 22, "materials._Color", false, false, 0},
    {25, 22, "_Color", false, false, 0},
    // Material slots: object curves with a decimal slot.
    {25, 21, "m_Materials.Array.data[2]", true, true, 2},
    {25, 21, "m_Materials.Array.data[0]", true, true, 0},
    {25, 21, "m_Materials.Array.data[2]", false, false, 0},
    {25, 21, "m_Materials.Array.data[-1]", true, false, 0},
    {25, 21, "m_Materials.Array.data[-2]", true, false, 0},
    {25, 21, "m_Materials.Array.data[x]", true, false, 0},
    {25, 21, "m_Materials.Array.data[]", true, false, 0},
    {25, 21, "m_Materials.Array.data[3", true, false, 0},
    {25, 21, "m_Materials.Array.data[99999999999]", true, false, 0},
    {25, 21, "m_Materials[2]", true, false, 0},
    {25, 21, "", true, false, 0},
    // The sprite: the object curve "m_Sprite" only.
    {212, 23, "m_Sprite", true, true, 0},
    {212, 23, "m_Sprite", false, false, 0},
    {212, 23, "m_SpriteX", true, false, 0},
};

TEST_F(RendererAnimationBindingTest, AttributeTexts)
{
    for (const ParseCase& c : kParseCases)
    {
        SCOPED_TRACE(std::string(c.text) + (c.objectCurve ? " (object)" : " (float)"));
        GenericBinding generic;
        // Filled with other bits first, so a row that expects 0 passes only if the parser really
        // wrote 0 and left no old bits standing.
        generic.attribute = 0xABCDEF01u;
        EXPECT_EQ(Binding(c.classID, c.kind).ParseAttribute(c.text, c.objectCurve, generic), c.parses);
        if (c.parses)
        {
            EXPECT_EQ(generic.attribute, c.attribute);
        }
    }
    // Parsing registers the property names, so binding finds their IDs.
    const ShaderPropertyNameID color = ShaderPropertyName::Init("_Color");
    SpriteRenderer& renderer = MakeRenderer("R");
    // Binding swaps the 28 hash bits for the property name's ID and keeps the top four: component
    // b is 2 and kind is 1, so the word is 0x60000000 with the ID below.
    const GenericCurveTarget bound = BindMaterialProperty(renderer, "material._Color.b");
    EXPECT_EQ(bound.Word(), (1u << 30) | (2u << 28) | uint32_t(color));
    // A hash no registered name has binds to all 28 bits set.
    GenericBinding unknown;
    // Here the component is 1 and the kind 0, so the word comes out as 0x1FFFFFFF. The top bits
    // survive even when the name is unknown; only the ID part says "not found".
    unknown.attribute = MakeMaterialPropertyAttribute(0x0123456u, 1, 0);
    uint32_t none = 0;
    Binding(25, 22).Bind(renderer, unknown, none);
    EXPECT_EQ(none, MakeMaterialPropertyAttribute(0x0FFFFFFFu, 1, 0));
}

TEST_F(RendererAnimationBindingTest, MaterialSlotsAreSetButNeverGrown)
{
    SpriteRenderer& renderer = MakeRenderer("R");
    renderer.SetMaterialCount(2);
    Kavra::Material* material = Kavra::Material::CreateMaterial(nullptr, 0);
    IAnimationBinding& binding = Binding(25, 21);
    GenericCurveTarget bound;
    bound.targetObject = &renderer;
    // Slot 2 comes first and is one past the end of a renderer with two slots: it parses and
    // binds, but the write is dropped. Slot 1 then takes the material. Its target stays in bound
    // after the loop and serves the checks below.
    for (const char* text : {"m_Materials.Array.data[2]", "m_Materials.Array.data[1]"})
    {
        GenericBinding generic;
        ASSERT_TRUE(binding.ParseAttribute(text, true, generic));
        uint32_t word = 0;
        EXPECT_EQ(binding.Bind(renderer, generic, word), 21);
        bound.target = word;
        binding.SetReference(bound, material->GetInstanceID());
    }
    // Still two: the write to slot 2 did not add a slot.
    ASSERT_EQ(renderer.GetMaterialCount(), 2);
    EXPECT_EQ(renderer.GetMaterialInstanceID(1), material->GetInstanceID());
    EXPECT_EQ(binding.GetReference(bound), material->GetInstanceID());
    // Beyond the material count: 0.
    bound.target = 2;
    EXPECT_EQ(binding.GetReference(bound), 0);
    // Slots are object curves, so the float read has nothing to give and returns 0.
    EXPECT_EQ(binding.GetFloat(bound), 0.0f);
    EXPECT_TRUE(binding.PropertyPathToAttribute(renderer, "m_Materials.Array.data[0]").empty());
}

TEST_F(RendererAnimationBindingTest, PropertyValuesGoThroughThePropertyBlock)
{
    SpriteRenderer& renderer = MakeRenderer("R");
    // Starts without a block, so the one found after the first write must have been created by
    // that write.
    renderer.ClearPropertyBlock();
    ASSERT_EQ(renderer.GetPropertyBlock(), nullptr);
    const ShaderPropertyNameID color = ShaderPropertyName::Init("_Color");
    const ShaderPropertyNameID st = ShaderPropertyName::Init("_MainTex_ST");
    const ShaderPropertyNameID gloss = ShaderPropertyName::Init("_Glossiness");
    IAnimationBinding& binding = Binding(25, 22);

    const GenericCurveTarget red = BindMaterialProperty(renderer, "material._Color.r");
    // Writing one component stores a whole vector. No material here supplies the others, so they
    // come out as 0.
    binding.SetFloat(red, 0.25f);
    ASSERT_NE(renderer.GetPropertyBlock(), nullptr);
    const float* value = renderer.GetPropertyBlock()->FindVector(color);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value[0], 0.25f);
    EXPECT_EQ(value[1], 0.0f);
    EXPECT_EQ(value[3], 0.0f);
    // Kept for the comparison further down: the hash must be non-zero once the block holds
    // something, and must change as more values are added.
    const uint32_t hash = renderer.GetCustomPropertiesHash();
    EXPECT_NE(hash, 0u);
    EXPECT_EQ(binding.GetFloat(red), 0.25f);

    const GenericCurveTarget z = BindMaterialProperty(renderer, "material._MainTex_ST.z");
    binding.SetFloat(z, 3.0f);
    EXPECT_EQ(renderer.GetPropertyBlock()->FindVector(st)[2], 3.0f);
    EXPECT_EQ(binding.GetFloat(z), 3.0f);
    const GenericCurveTarget whole = BindMaterialProperty(renderer, "material._Glossiness");
    binding.SetFloat(whole, 0.5f);
    EXPECT_EQ(*renderer.GetPropertyBlock()->FindFloat(gloss), 0.5f);
    EXPECT_EQ(binding.GetFloat(whole), 0.5f);
    EXPECT_NE(renderer.GetCustomPropertiesHash(), hash);

    // Another shape under a name the block holds: refused with the block's message, value unchanged.
    ScopedLogCapture capture;
    // Parsing and binding know nothing of what the block holds, so ".x" on a property stored as a
    // float binds without complaint. The clash is noticed only when SetFloat tries to store a
    // vector under that name.
    const GenericCurveTarget glossVector = BindMaterialProperty(renderer, "material._Glossiness.x");
    binding.SetFloat(glossVector, 9.0f);
    EXPECT_EQ(*renderer.GetPropertyBlock()->FindFloat(gloss), 0.5f);
    EXPECT_NE(capture.All().find("The material property is different from already stored property."),
              std::string::npos);
}

TEST_F(RendererAnimationBindingTest, ReadingFallsBackToTheMaterialsInSlotOrder)
{
    SpriteRenderer& renderer = MakeRenderer("R");
    renderer.ClearPropertyBlock();
    const ShaderPropertyNameID color = ShaderPropertyName::Init("_Color");
    const ShaderPropertyNameID gloss = ShaderPropertyName::Init("_Glossiness");
    Kavra::Material* plain = Kavra::Material::CreateMaterial(nullptr, 0);
    Kavra::Material* first = MakeMaterialWithProperties();
    Kavra::Material* second = MakeMaterialWithProperties();
    first->SetColor(color, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    first->SetFloat(gloss, 0.75f);
    second->SetColor(color, ColorRGBAf(0.9f, 0.9f, 0.9f, 0.9f));
    // The slots are, in order, empty, a material without the properties, then two materials that
    // have them. The search must pass over the first two and stop at the third. SetMaterialAtIndex
    // takes the instance ID first and the slot second.
    renderer.SetMaterialCount(4);
    renderer.SetMaterialAtIndex(0, 0);
    renderer.SetMaterialAtIndex(plain->GetInstanceID(), 1);
    renderer.SetMaterialAtIndex(first->GetInstanceID(), 2);
    renderer.SetMaterialAtIndex(second->GetInstanceID(), 3);
    ASSERT_TRUE(first->HasProperty(color));
    ASSERT_FALSE(plain->HasProperty(color));
    IAnimationBinding& binding = Binding(25, 22);

    const GenericCurveTarget green = BindMaterialProperty(renderer, "material._Color.g");
    // 0.2 is the green of the first material that has the property; 0.9 would mean that the later
    // slot had won.
    EXPECT_FLOAT_EQ(binding.GetFloat(green), 0.2f);
    EXPECT_FLOAT_EQ(binding.GetFloat(BindMaterialProperty(renderer, "material._Glossiness")), 0.75f);
    // A block without the property still falls back; one with it wins.
    binding.SetFloat(BindMaterialProperty(renderer, "material._Glossiness"), 0.125f);
    // The block exists now but holds only _Glossiness, so _Color is still read from the material.
    // The choice is made for each property, not for the block as a whole.
    EXPECT_FLOAT_EQ(binding.GetFloat(green), 0.2f);
    binding.SetFloat(green, 0.5f);
    EXPECT_FLOAT_EQ(binding.GetFloat(green), 0.5f);
    // Neither the block nor any material has this property, so the read ends at 0.
    EXPECT_EQ(binding.GetFloat(BindMaterialProperty(renderer, "material._Nowhere")), 0.0f);
}

TEST_F(RendererAnimationBindingTest, TheSpriteIsSetOnlyWhenItChanges)
{
    SpriteRenderer& renderer = MakeRenderer("R");
    auto* sprite = static_cast<Sprite*>(Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
    IAnimationBinding& binding = Binding(212, 23);
    GenericBinding generic;
    ASSERT_TRUE(binding.ParseAttribute("m_Sprite", true, generic));
    GenericCurveTarget bound;
    bound.targetObject = &renderer;
    uint32_t word = 5;
    EXPECT_EQ(binding.Bind(renderer, generic, word), 213);
    // The target word is left unset, because a renderer has a single sprite and the target object
    // is enough to find it.
    binding.SetReference(bound, sprite->GetInstanceID());
    EXPECT_EQ(renderer.GetSprite(), PPtr<Sprite>(sprite));
    EXPECT_EQ(binding.GetReference(bound), sprite->GetInstanceID());
    // Setting a new sprite fills the property block, and this is the side effect that the next
    // step uses to detect a repeated set.
    ASSERT_NE(renderer.GetPropertyBlock(), nullptr) << "the sprite's texture properties";
    // The same sprite again refreshes nothing: the cleared block stays cleared.
    renderer.ClearPropertyBlock();
    binding.SetReference(bound, sprite->GetInstanceID());
    EXPECT_EQ(renderer.GetPropertyBlock(), nullptr);
    // ID 0 takes the sprite away, and it reads back as 0.
    binding.SetReference(bound, 0);
    EXPECT_EQ(binding.GetReference(bound), 0);
}
} // namespace
