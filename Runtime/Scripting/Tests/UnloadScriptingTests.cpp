/*
 * Checks which objects survive an unload of unused assets once the scripting hooks are installed.
 * Each test builds objects, records their instance IDs, runs Unload and then asks by ID what is
 * left. The flag given to Unload decides whether references held only by managed code count, and
 * script objects about to go must first receive their disable callbacks.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Unload/UnloadUnusedAssets.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingUnloadHooks.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/Tests/ScriptBehaviourTestSupport.h"

// The behaviour test support has a stand-in Camera under the engine's name: its names are seen only here.
namespace unloadscriptingtest
{
using namespace behaviourtest;

namespace
{
class UnloadScriptingTest : public ScriptBehaviourTest
{
protected:
    // The hooks go in after the base fixture is ready and come out before it is torn down.
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        InstallUnloadScriptingHooks();
    }
    void TearDown() override
    {
        // Drops the static reference so that it cannot keep an object alive into the next test.
        SetKeptObject(nullptr);
        UninstallUnloadScriptingHooks();
        ScriptBehaviourTest::TearDown();
    }

    // Looks up by ID because a pointer to an unloaded object would dangle.
    static bool Alive(int instanceID) { return Object::LookupInstanceID(instanceID) != nullptr; }

    static void Unload(bool managedReferences)
    {
        ScopedLogCapture quiet;
        UnloadUnusedAssets(managedReferences);
    }

    // Gives direct access to a managed field by adding its offset to the object's address. Nothing
    // checks the type, so T must match the field's declared type, and the name must exist in the
    // class.
    template <class T> static T& FieldOf(ScriptingObjectPtr instance, const char* name)
    {
        ScriptingFieldPtr field = ScriptingClassGetField(ScriptingObjectGetClass(instance), name);
        return *reinterpret_cast<T*>(reinterpret_cast<char*>(instance) + ScriptingFieldGetOffset(field));
    }

    // A stored game object with its transform; the IDs of both.
    static std::vector<int> MakePrefab(Transform*& transform)
    {
        GameObject& prefab = MakeGameObject("Prefab", false);
        transform = prefab.QueryComponent<Transform>();
        // The game object and its transform are separate objects with their own IDs, so both are
        // marked.
        prefab.SetIsPersistent(true);
        transform->SetIsPersistent(true);
        return {prefab.GetInstanceID(), transform->GetInstanceID()};
    }
};

TEST_F(UnloadScriptingTest, AnAssetHeldByAStaticFieldIsKeptOnlyWithManagedReferences)
{
    Object* asset = Make<TextAsset>();
    const int assetID = asset->GetInstanceID();
    SetKeptObject(ScriptingWrapperForObject(asset));

    Unload(true);
    EXPECT_TRUE(Alive(assetID));
    // The static field still holds the wrapper, but without managed references it is not followed
    // and the asset goes.
    Unload(false);
    EXPECT_FALSE(Alive(assetID));
}

TEST_F(UnloadScriptingTest, AScriptFieldKeepsAStoredPrefabAndTheScriptAssetStays)
{
    for (bool managedReferences : {true, false})
    {
        SCOPED_TRACE(managedReferences ? "with managed references" : "through the stored fields");
        Transform* target = nullptr;
        const std::vector<int> used = MakePrefab(target);
        Transform* other = nullptr;
        // The control: built in the same way but referenced by nothing, so it has to disappear.
        const std::vector<int> unused = MakePrefab(other);
        GameObject& car = MakeGameObject("Car");
        ScriptBehaviour* tuned = Add(car, "Tuned");
        ASSERT_NE(tuned, nullptr);
        // The field names only the transform, yet the prefab's game object has to survive with it.
        FieldOf<ScriptingObjectPtr>(tuned->GetInstance(), "target") = ScriptingWrapperForObject(target);

        Unload(managedReferences);
        for (int id : used)
            EXPECT_TRUE(Alive(id));
        for (int id : unused)
            EXPECT_FALSE(Alive(id));
        EXPECT_TRUE(Alive(tuned->GetScriptInstanceID()));
        // Clears the scene so that the first round's car cannot hold anything in the second.
        DestroyAllGameObjects();
    }
}

TEST_F(UnloadScriptingTest, UnusedScriptObjectsGetTheirUnloadCallbacksBeforeDeletion)
{
    ScriptBehaviour* settings = Make<ScriptBehaviour>();
    settings->SetScript(ScriptFor("Settings").GetInstanceID());
    const int settingsID = settings->GetInstanceID();
    GameObject& car = MakeGameObject("Car");
    ASSERT_NE(Add(car, "Recorder"), nullptr);
    // Adding the Recorder may already have logged callbacks; only those from the unload should be
    // compared.
    TestScript().log.clear();
    std::vector<bool> aliveInCallback;
    TestScript().action = [&](ScriptBehaviour* behaviour, const std::string&)
    { aliveInCallback.push_back(behaviour != nullptr && Alive(settingsID)); };

    Unload(true);
    EXPECT_EQ(JoinLog(), "OnDisable OnDisableINTERNAL") << "the scene's behaviour is not told";
    // One entry per callback: the object could still be found by its ID during both.
    EXPECT_EQ(aliveInCallback, (std::vector<bool>{true, true}));
    EXPECT_FALSE(Alive(settingsID));
}

TEST_F(UnloadScriptingTest, AScriptObjectThatDestroysItselfInOnDisableIsNotCalledAgain)
{
    ScriptBehaviour* settings = Make<ScriptBehaviour>();
    settings->SetScript(ScriptFor("Settings").GetInstanceID());
    const int settingsID = settings->GetInstanceID();
    TestScript().log.clear();
    TestScript().action = [](ScriptBehaviour* behaviour, const std::string& event)
    {
        // Destroys the object from inside its first callback, so the OnDisableINTERNAL seen in the
        // previous test must not follow.
        if (event == "OnDisable" && behaviour != nullptr)
            DestroySingleObject(behaviour);
    };

    Unload(true);
    EXPECT_EQ(JoinLog(), "OnDisable");
    EXPECT_FALSE(Alive(settingsID));
}
} // namespace
} // namespace unloadscriptingtest
