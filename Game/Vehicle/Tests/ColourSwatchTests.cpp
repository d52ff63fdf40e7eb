// ColourSwatch: the kit's click, delivered by message name, hands the main colour of the object's own
// material to the callback; without a callback nothing happens.

#include <string>

#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Vehicle/ColourSwatch.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/UiKit/UiKitMessages.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptMessages.h"

namespace colourswatchtest
{
namespace
{
namespace ke = kavraengine;

// The receiver of the swatch's callback: the colours it was handed.
struct SwatchListener : vantor::Object
{
    VANTOR_DECLARE_CLASS(SwatchListener);
    int32_t calls;
    ke::Color last;
    static void Picked(SwatchListener* self, ke::Color colour, const vantor::Method*)
    {
        ++self->calls;
        self->last = colour;
    }
};

VANTOR_CLASS_BEGIN(SwatchListener, "", "SwatchListener", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_FIELD(last, vantor::kFieldPublic)
VANTOR_METHOD("Picked", &SwatchListener::Picked)
VANTOR_CLASS_END()

constexpr vantor::DescribeFn kListenerClasses[] = {&SwatchListener::VantorDescribe};
const bool s_ListenerImage = ke::AddScriptImage({"KavraSwatchListener.dll", kListenerClasses, 1});

void RegisterRenderingClasses()
{
    RegisterGraphicsClasses();
    RegisterShaderClasses();
    RegisterCameraClasses();
}

class ColourSwatchTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_ListenerImage);
        gametest::SetMoreGameTestClasses(&RegisterRenderingClasses);
        gametest::GameTest::SetUp();
    }
    void TearDown() override
    {
        gametest::GameTest::TearDown();
        gametest::SetMoreGameTestClasses(nullptr);
    }

    static game::ColourSwatch::Callback* CallbackTo(SwatchListener* listener)
    {
        const vantor::Method* picked = vantor::FindMethod(listener->klass, "Picked", 1);
        return vantor::DelegateNew<game::ColourSwatch::Callback>(listener, picked);
    }

    // The kit's click as the kit delivers it: by message name to every script on the object.
    static void Click(::GameObject& object) { SendScriptMessage(object, uikit::kOnClickMessage, nullptr); }
};

// The rig has no shader builder, so the material's colour properties read as zero: the test checks that
// the click reaches the callback once with the colour renderer.material reports, and that the pick went
// through renderer.material (the renderer holds its own copy of the shared material afterwards).
TEST_F(ColourSwatchTest, AClickHandsTheMaterialsMainColourToTheCallback)
{
    ::GameObject* object = CreateGameObjectWithComponents("Swatch", "Transform", "MeshRenderer", nullptr);
    auto* shared = static_cast<Kavra::Material*>(
        ::Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    auto* renderer = object->QueryComponent<::MeshRenderer>();
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(shared->GetInstanceID(), 0);
    auto* swatch = AddScript<game::ColourSwatch>(*object);
    ASSERT_NE(swatch, nullptr);

    // Without a callback a click does nothing, and the shared material stays.
    {
        ScopedLogCapture log;
        Click(*object);
        EXPECT_EQ(log.All(), "");
    }
    EXPECT_EQ(renderer->GetMaterialInstanceID(0), shared->GetInstanceID());

    auto* listener = vantor::New<SwatchListener>();
    listener->last = ke::Color{9, 9, 9, 9};
    swatch->SetCallback(CallbackTo(listener));
    Click(*object);
    EXPECT_EQ(listener->calls, 1);
    EXPECT_NE(renderer->GetMaterialInstanceID(0), shared->GetInstanceID());
    auto* managed = static_cast<ke::Renderer*>(ScriptingWrapperForObject(renderer));
    const ke::Color main = managed->get_material()->GetMainColor();
    EXPECT_EQ(listener->last.r, main.r);
    EXPECT_EQ(listener->last.g, main.g);
    EXPECT_EQ(listener->last.b, main.b);
    EXPECT_EQ(listener->last.a, main.a);
}

TEST_F(ColourSwatchTest, WithACallbackButNoRendererThePickRaises)
{
    ::GameObject& object = MakeObject("Bare");
    auto* swatch = AddScript<game::ColourSwatch>(object);
    ASSERT_NE(swatch, nullptr);
    swatch->HandlePick(); // no callback: nothing
    auto* listener = vantor::New<SwatchListener>();
    swatch->SetCallback(CallbackTo(listener));
    std::string raised = "(nothing raised)";
    try
    {
        swatch->HandlePick();
    }
    catch (const vantor::ManagedException& e)
    {
        raised = e.GetObject()->klass->name;
    }
    EXPECT_EQ(raised, "NullReferenceException");
    EXPECT_EQ(listener->calls, 0);
}
} // namespace
} // namespace colourswatchtest
