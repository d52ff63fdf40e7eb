/*
 * Gives the service tests a controlled surrounding: a managed class that counts callbacks, a
 * resource manager filled by the test, and empty localisation tables. The counter class is handed
 * to the script engine during static initialisation, and SetUp checks that this worked before
 * building anything. SetUp starts the base rig first and TearDown ends it last, so the resource
 * manager and the language state are changed only while that rig stands.
 */
#include "Game/App/Tests/Services/ServicesTestSupport.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Text/Font.h"

namespace servicestest
{
namespace
{
// Native body of the managed method Count. CountingAction looks the method up by this function's
// address, so the function has to stay registered in the class description below.
void Counter_Count(CallCounter* self, const vantor::Method*)
{
    ++vantor::Ref<CallCounter>(self)->calls;
}
} // namespace

VANTOR_CLASS_BEGIN(CallCounter, "ServicesTests", "CallCounter", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_METHOD("Count", &Counter_Count)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kTestClasses[] = {&CallCounter::VantorDescribe};
// Initialising this constant is what registers the image, before any test runs; the result is kept
// for SetUp to assert.
const bool s_TestImageHandedOver =
    kavraengine::AddScriptImage({"KavraServicesTests.dll", kTestClasses, std::size(kTestClasses)});
} // namespace

CallCounter* NewCounter()
{
    return vantor::New<CallCounter>();
}

vantor::Action* CountingAction(CallCounter* counter)
{
    // The counter is the delegate's target, so several actions made from one counter add to the
    // same count.
    return vantor::DelegateNew<vantor::Action>(counter, vantor::MethodOf<&Counter_Count>());
}

void RunClassInitializerAgain(vantor::Class* klass)
{
    // Gets the normal first initialisation out of the way, so that it cannot come later and
    // overwrite what a test has set. The call below is then a true second run.
    vantor::EnsureClassInitialized(klass);
    // The class must have a static constructor; without one the assertion fails.
    const vantor::Method* initializer = vantor::FindMethod(klass, ".cctor", 0);
    ASSERT_NE(initializer, nullptr);
    vantor::Object* exception = nullptr;
    vantor::RuntimeInvoke(initializer, nullptr, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
}

void ServicesTest::SetUp()
{
    ASSERT_TRUE(s_TestImageHandedOver);
    GameTest::SetUp();
    ResetResources();
    ClearLocalisation();
    // Comes before the write to LanguageIndex, so a first initialisation cannot replace the 0
    // afterwards.
    game::GameGlobals::EnsureInitialized();
    game::GameGlobals::LanguageIndex = 0;
}

void ServicesTest::TearDown()
{
    ClearLocalisation();
    game::GameGlobals::LanguageIndex = 0;
    SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
    GameTest::TearDown();
}

void ServicesTest::ResetResources()
{
    // Entries are dropped by swapping the whole manager, so a test can also call this midway to
    // make an earlier resource missing.
    resources = static_cast<ResourceManager*>(
        ::Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
}

void ServicesTest::AddResource(const char* path, ::Object& object)
{
    // The container holds its paths in lower case, as the build writes them.
    std::string lower(path);
    // Changes only ASCII letters: "Fonts/Main" becomes "fonts/main", and other bytes stay as they
    // are.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    resources->AddResource(lower, PPtr<::Object>(&object));
}

void ServicesTest::AddTextResource(const char* path, const char* text)
{
    auto* asset = static_cast<TextAsset*>(
        ::Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    asset->SetName(path);
    asset->SetScript(EngineString(text), true);
    AddResource(path, *asset);
}

kavraengine::Object* ServicesTest::AddFontResource(const char* path)
{
    auto* font =
        static_cast<Font*>(::Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    font->SetName(path);
    AddResource(path, *font);
    return static_cast<kavraengine::Object*>(ScriptingWrapperForObject(font));
}

vantor::Object* ServicesTest::AddBehaviourOfClass(::GameObject& target, vantor::Class* klass)
{
    ScriptingClassPtr scripting = klass;
    // A class gets its script asset on first use; further behaviours of that class find the
    // existing one.
    if (FindScriptForClass(scripting) == nullptr)
        CreateScriptAssetForClass(scripting)->SetName(klass->name);
    EngineString error;
    auto* behaviour = static_cast<ScriptBehaviour*>(
        AddComponent(target, ClassID::ScriptBehaviour, ToScripting(scripting), &error));
    // EXPECT does not end the test, so after a failure the caller receives null.
    EXPECT_NE(behaviour, nullptr) << error.c_str();
    return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}

void ServicesTest::ClearLocalisation()
{
    // Clears the tables of all languages, not just the one selected by LanguageIndex.
    for (int32_t language = 0; language < game::Localisation::kLanguageCount; ++language)
        game::TextTable::Clear(game::Localisation::TableOf(language), nullptr);
}
} // namespace servicestest
