/*
 * Checks which script classes may be added to a game object, which error text a refusal gives, and
 * which required components are added along with a script. The scripting hooks are lambdas that
 * answer from a table of classes, so a test changes the rules by editing that table. Setting up a
 * script component records its class in a second map, from which the tests read back what each
 * component is. Both maps are shared by all tests here and are refilled or emptied before each
 * one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"

using namespace gameobjecttest;

namespace
{
// A stand-in for the scripting bridge: classes are addresses described by this table.
struct FakeClass
{
    const char* nameSpace;
    const char* name;
    // Drives two hooks: the result of the script type query, and whether the class has a script
    // asset at all.
    bool hasScript;
    int scriptType;
    bool editorScript;
    // Kept in order, and may hold null; the hook copies the list unchanged.
    std::vector<ScriptingClass*> required;
};

// The hooks look classes up with operator[], so an unlisted address silently gains an entry with
// null names and no script instead of failing.
std::map<ScriptingClass*, FakeClass>& Classes()
{
    static std::map<ScriptingClass*, FakeClass> s_Classes;
    return s_Classes;
}

// Keyed by component address. Addresses can be reused once a component is gone, so entries must
// not survive into the next test.
std::map<const Component*, ScriptingClass*>& ScriptOf()
{
    static std::map<const Component*, ScriptingClass*> s_ScriptOf;
    return s_ScriptOf;
}

ScriptingClass* ClassAt(uintptr_t address)
{
    return reinterpret_cast<ScriptingClass*>(address);
}

// The addresses are just map keys and are not dereferenced here.
ScriptingClass* const kSteer = ClassAt(0x100);
ScriptingClass* const kNeedy = ClassAt(0x200);
ScriptingClass* const kHelper = ClassAt(0x300);
ScriptingClass* const kOrphan = ClassAt(0x400);
ScriptingClass* const kRigidbody = ClassAt(0x500);
ScriptingClass* const kUnknownEngine = ClassAt(0x600);

const ComponentScriptingHooks& FakeHooks()
{
    static const ComponentScriptingHooks s_Hooks = []
    {
        // Value-initialized, so each hook not assigned below is null.
        ComponentScriptingHooks hooks{};
        hooks.setupScriptBehaviour = [](Component& component, ScriptingClass* klass)
        {
            ScriptOf()[&component] = klass;
            return true;
        };
        hooks.getClassName = [](ScriptingClass* klass) { return Classes()[klass].name; };
        hooks.getClassNamespace = [](ScriptingClass* klass) { return Classes()[klass].nameSpace; };
        // Identity alone counts as derivation here; no hierarchy is modelled.
        hooks.classIsSubclassOf = [](ScriptingClass* klass, ScriptingClass* base) { return klass == base; };
        hooks.scriptTypeOfClass = [](ScriptingClass* klass, int* type, bool* editor, EngineString* name)
        {
            // The reference stays valid because inserting into a std::map does not move its
            // elements. The outputs are filled even when the result says there is no script.
            const FakeClass& fake = Classes()[klass];
            *type = fake.scriptType;
            *editor = fake.editorScript;
            *name = fake.name;
            return fake.hasScript;
        };
        hooks.requiredScriptClasses = [](ScriptingClass* klass, std::vector<ScriptingClass*>& out)
        { out = Classes()[klass].required; };
        hooks.scriptAssetClass = [](ScriptingClass* klass)
        { return Classes()[klass].hasScript ? klass : static_cast<ScriptingClass*>(nullptr); };
        // Rigidbody is the one engine class with a scripting class, which is what makes
        // kUnknownEngine a class in the engine namespace without an engine counterpart.
        hooks.classIDScriptingClass = [](int classID)
        { return classID == ClassID::Rigidbody ? kRigidbody : static_cast<ScriptingClass*>(nullptr); };
        // A component that was not set up as a script gets a null entry, which reads as "no
        // script".
        hooks.scriptClassOfComponent = [](const Component& component) { return ScriptOf()[&component]; };
        return hooks;
    }();
    return s_Hooks;
}

class ScriptComponentRulesTest : public GameObjectTest
{
protected:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        // The whole table is assigned anew because a test below edits the Steer entry in place.
        // The requirements of Needy cover one kind each: null, engine class, script, class without
        // a script, and unknown engine class. Rigidbody's namespace is spelled in lower case, yet
        // it must still be taken as an engine class.
        Classes() = {
            {kSteer, {"Game", "Steer", true, 0, false, {}}},
            {kNeedy,
             {"Game", "Needy", true, 0, false, {nullptr, kRigidbody, kHelper, kOrphan, kUnknownEngine}}},
            {kHelper, {"Game", "Helper", true, 0, false, {}}},
            {kOrphan, {"Game", "Orphan", false, 0, false, {}}},
            {kRigidbody, {"kavraengine", "Rigidbody", false, 0, false, {}}},
            {kUnknownEngine, {"KavraEngine", "Nothing", false, 0, false, {}}},
        };
        ScriptOf().clear();
        SetComponentScriptingHooks(&FakeHooks());
    }

    // The class IDs, scripts by name.
    static std::vector<std::string> Contents(GameObject& gameObject)
    {
        std::vector<std::string> contents;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentPtrAtIndex(i);
            // The lookup inserts a null entry for engine components, which then fall back to their
            // class name.
            ScriptingClass* script = ScriptOf()[component];
            contents.push_back(script != nullptr ? Classes()[script].name
                                                 : component->GetClassName().c_str());
        }
        return contents;
    }
};

// Runs each combination of script type and editor flag against a new object, and expects either an
// added component with an empty error or one exact text.
TEST_F(ScriptComponentRulesTest, ScriptTypesOtherThanABehaviourAreRefusedWithTheFirstTextThatApplies)
{
    struct Case
    {
        bool hasScript;
        int type;
        bool editor;
        const char* message; // null: added
    };
    // The order of the checks shows in the pairs. Type -3 with the editor flag gives the file name
    // text, so that test comes before the editor one. Type -4 gives the editor text with the flag
    // and the abstract text without it. Types 1, -2 and -7 share the general text. Without a
    // script, even -3 is accepted.
    const Case cases[] = {
        {true, 0, false, nullptr},
        {false, -3, false, nullptr},
        {true, -3, true,
         "Can't add script behaviour Steer. The scripts file name does not match the name of the class "
         "defined in "
         "the script!"},
        {true, -4, true,
         "Can't add script behaviour Steer because it is an editor script. To attach a script it needs to be "
         "outside the 'Editor' folder."},
        // The editor flag is read only for scripts that are no behaviour.
        {true, 0, true, nullptr},
        {true, -5, false, "Can't add script behaviour Steer. The script can't be an interface!"},
        {true, -4, false, "Can't add script behaviour Steer. The script class can't be abstract!"},
        {true, -1, false,
         "Script Steer has not finished compilation yet. Please wait until compilation of the script has "
         "finished "
         "and try again."},
        {true, -6, false, "Can't add script behaviour Steer. Generic ScriptBehaviours are not supported!"},
        {true, 1, false,
         "Can't add script behaviour Steer. The script needs to derive from ScriptBehaviour!"},
        {true, -2, false,
         "Can't add script behaviour Steer. The script needs to derive from ScriptBehaviour!"},
        {true, -7, false,
         "Can't add script behaviour Steer. The script needs to derive from ScriptBehaviour!"},
    };
    for (const Case& c : cases)
    {
        // A reference into the shared table, so the hooks see these edits at once.
        FakeClass& steer = Classes()[kSteer];
        steer.hasScript = c.hasScript;
        steer.scriptType = c.type;
        steer.editorScript = c.editor;
        // A new object per case keeps the component count below meaningful: 1 means that a refusal
        // left just the Transform.
        GameObject& gameObject = MakeObject("Car");
        EngineString error;
        Component* added = AddComponentToGameObject(gameObject, ClassID::ScriptBehaviour, kSteer, &error);
        std::string label = std::to_string(c.type) + (c.editor ? " editor" : "");
        if (c.message == nullptr)
        {
            EXPECT_NE(added, nullptr) << label;
            EXPECT_EQ(error, "") << label;
            continue;
        }
        EXPECT_EQ(added, nullptr) << label;
        EXPECT_EQ(error, c.message) << label;
        EXPECT_EQ(gameObject.GetComponentCount(), 1) << label;
    }
}

TEST_F(ScriptComponentRulesTest, ScriptRequirementsAddEngineClassesAndScriptsFirstAndSkipTheRest)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> present;
        std::vector<std::string> contents;
    };
    // The requirement list of Needy is null, Rigidbody, Helper, Orphan, Nothing. Two survive, in
    // list order, and go in ahead of Needy itself. When Rigidbody is already there it is not added
    // twice, so both cases end with the same contents.
    const Case cases[] = {
        // Null, a script without asset and an engine-namespace class that is no engine class are skipped.
        {"nothing present", {}, {"Transform", "Rigidbody", "Helper", "Needy"}},
        {"engine class present", {ClassID::Rigidbody}, {"Transform", "Rigidbody", "Helper", "Needy"}},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeObject("Car", c.present);
        EngineString error;
        Component* needy = AddComponentToGameObject(gameObject, ClassID::ScriptBehaviour, kNeedy, &error);
        ASSERT_NE(needy, nullptr) << c.name << ": " << error;
        // The returned component must be the requested script, not one of its requirements, and
        // must come last.
        EXPECT_EQ(gameObject.GetComponentPtrAtIndex(gameObject.GetComponentCount() - 1), needy) << c.name;
        EXPECT_EQ(Contents(gameObject), c.contents) << c.name;
    }
    // A second one finds its requirements present.
    GameObject& gameObject = MakeObject("Twice");
    // The error output may be null. Needy itself may repeat, while Rigidbody and Helper stay
    // single.
    ASSERT_NE(AddComponentToGameObject(gameObject, ClassID::ScriptBehaviour, kNeedy, nullptr), nullptr);
    ASSERT_NE(AddComponentToGameObject(gameObject, ClassID::ScriptBehaviour, kNeedy, nullptr), nullptr);
    EXPECT_EQ(Contents(gameObject),
              (std::vector<std::string>{"Transform", "Rigidbody", "Helper", "Needy", "Needy"}));
}
} // namespace
