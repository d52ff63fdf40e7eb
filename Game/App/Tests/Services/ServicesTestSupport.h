#pragma once

// The rig of the game services' tests: the game's test rig with a resource manager whose entries the
// tests set (text assets, fonts, prefabs), behaviours of any managed image added to objects, and the
// localisation tables emptied before and after each test.

#include <string>

#include "Game/Tests/Support/GameTestSupport.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Scripting/ScriptBehaviour.h"

class ResourceManager;

namespace servicestest
{
// Counts its calls: the target of the callbacks the tests hand to the services.
struct CallCounter : vantor::Object
{
    VANTOR_DECLARE_CLASS(CallCounter);
    int32_t calls;
};
CallCounter* NewCounter();
// An Action that counts into the counter.
vantor::Action* CountingAction(CallCounter* counter);
// Runs the managed class's initialiser again, as a fresh process would.
void RunClassInitializerAgain(vantor::Class* klass);

class ServicesTest : public gametest::GameTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A text asset of `text` at the resource path.
    void AddTextResource(const char* path, const char* text);
    // An engine font at the resource path: its managed object.
    kavraengine::Object* AddFontResource(const char* path);
    void AddResource(const char* path, ::Object& object);
    // A new, empty resource manager in place of the current one.
    void ResetResources();

    // A behaviour of the managed class T added to the object; its managed instance.
    template <class T> static T* AddBehaviour(::GameObject& target)
    {
        return static_cast<T*>(AddBehaviourOfClass(target, vantor::ClassOf<T>()));
    }
    static vantor::Object* AddBehaviourOfClass(::GameObject& target, vantor::Class* klass);

    static void ClearLocalisation();

    ResourceManager* resources = nullptr;
};

inline vantor::ManagedString* S(const char* text)
{
    return vantor::StringNew(text);
}

inline std::string Utf8(const vantor::ManagedString* text)
{
    if (text == nullptr)
        return "(null)";
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.pop_back();
    return out;
}
} // namespace servicestest
