/*
 * Runs menu journeys in the player against prefabs built in code, and reads back what the menus
 * show and store. SetUp writes the bundle; RunMenuJourney then hands the player a scene callback
 * that runs BuildMenuScene before the test's own build step. BuildMenuScene writes the prefabs to
 * a file, loads them back and registers them, with the echo texts, in the resource manager that
 * the menus load from. Members such as prefabs, echoKeys, fixedTexts and the screen size are read
 * during that call, so a test sets them first. Resources can be added only once the scene callback
 * has made the manager.
 */
#include "Game/Menus/Tests/Support/MenuRunSupport.h"

#include <fstream>
#include <set>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/GameImage.h"
#include "Game/Tests/Support/GameRunBundle.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Tests/Support/TestUiAssets.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Platform/Host/Screen.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace menustest
{
namespace ke = kavraengine;
using uikittest::JourneyRow;

namespace
{
void ClearLocalisation()
{
    for (int32_t language = 0; language < game::Localisation::kLanguageCount; ++language)
        game::TextTable::Clear(game::Localisation::TableOf(language), nullptr);
}

// Runs both before a scene is built and at teardown, so neither the next run nor the garbage
// collection finds objects held by these statics.
void ResetMenuStatics()
{
    game::PopupManager::s_Instance = nullptr;
    game::SoundManager::Instance = nullptr;
    game::ScreenFader::s_Instance = nullptr;
    ClearLocalisation();
}

vantor::Object* AddBehaviourOfClass(::GameObject& object, vantor::Class* klass)
{
    // The script asset is made once per class and found again for later behaviours. AddHierarchy
    // later writes it beside the behaviour that refers to it.
    ScriptingClassPtr scripting = klass;
    if (FindScriptForClass(scripting) == nullptr)
        CreateScriptAssetForClass(scripting)->SetName(klass->name);
    auto* behaviour = dynamic_cast<::ScriptBehaviour*>(
        AddComponent(object, ClassID::ScriptBehaviour, ToScripting(scripting), nullptr));
    // A failure here is recorded without ending the test, so callers can get null back.
    EXPECT_NE(behaviour, nullptr) << klass->name;
    return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}

// Adds the object, its components, the script assets of its behaviours, the clips of its audio sources
// and its children to the file.
void AddHierarchy(SerializedFileWriter& writer, ::GameObject& object, int& pathID, std::set<::Object*>& added)
{
    // IDs are handed out depth first and the object takes the first one, which is why the caller
    // can note pathID before the call as the root's ID. An object with a transform and one
    // behaviour whose script asset is new takes 1, 2 and 3, the asset 4, and its first child 5.
    writer.AddObject(pathID++, object);
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        ::Component* component = object.GetComponentPtrAtIndex(i);
        writer.AddObject(pathID++, *component);
        ::Object* asset = nullptr;
        if (auto* behaviour = dynamic_cast<::ScriptBehaviour*>(component))
            asset = behaviour->GetScriptAsset();
        else if (auto* source = dynamic_cast<::AudioSource*>(component))
            asset = source->GetClip();
        if (auto* behaviour = dynamic_cast<::ScriptBehaviour*>(component))
        {
            // The textures of the test atlas and font.
            ::Object* texture = nullptr;
            // The behaviour's instance is a managed object; cachedPtr leads from its texture to
            // the native one that the writer takes.
            if (auto* atlas = vantor::As<uikit::UIAtlas>(behaviour->GetInstance()))
                texture = atlas->texture.Get() != nullptr ? static_cast<::Object*>(atlas->texture->cachedPtr)
                                                          : nullptr;
            else if (auto* font = vantor::As<uikit::UIFont>(behaviour->GetInstance()))
                texture = font->mTexture.Get() != nullptr ? static_cast<::Object*>(font->mTexture->cachedPtr)
                                                          : nullptr;
            // The set is shared by all prefabs of the file, so a texture, clip or script asset
            // used by several of them gets a single ID. insert reports true only the first time.
            if (texture != nullptr && added.insert(texture).second)
                writer.AddObject(pathID++, *texture);
        }
        if (asset != nullptr && added.insert(asset).second)
            writer.AddObject(pathID++, *asset);
    }
    ::Transform& transform = object.GetTransform();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        AddHierarchy(writer, transform.GetChild(i).GetGameObject(), pathID, added);
}
} // namespace

void MenuRunTest::SetUp()
{
    bundletest::BundleContents contents;
    // levels is read here, so a fixture that changes it must do so before this SetUp runs.
    contents.levels = levels;
    gametest::WriteGameBundle(folder / "Bundle", &RegisterBundleClasses, contents);
    uikittest::ProbeLog().clear();
    TouchSource::Shared().Reset();
}

void MenuRunTest::TearDown()
{
    // The run's managed objects are unreachable once the player has stopped: their finalizers free the
    // native parts of what the prefabs' stored fields made (curves of the tweens). The services' statics
    // let go of theirs first.
    ResetMenuStatics();
    // Collection comes after the statics are cleared and before the base class tears down, with
    // the finalizers run explicitly in between.
    vantor::CollectGarbage();
    ScriptingFrameFinalizers();
    resources = nullptr;
    UiKitRunTest::TearDown();
}

shelltest::RunResult MenuRunTest::RunMenuJourney(const std::function<void()>& build,
                                                 const std::vector<JourneyRow>& rows, int frames)
{
    const auto menuScene = [&]
    {
        // A failed ASSERT in BuildMenuScene only returns from that function, so the fatal failure
        // is checked before the test builds on a half-made scene.
        BuildMenuScene();
        if (!HasFatalFailure() && build)
            build();
    };
    // Before the rows of each frame the sound probe looks at the sources.
    sounds.Reset();
    // The probe's rows are put ahead of the test's: 3 frames and 2 rows give 5 entries, the first
    // three being the looks for frames 1 to 3.
    std::vector<JourneyRow> all;
    all.reserve(rows.size() + size_t(frames));
    for (int frame = 1; frame <= frames; ++frame)
        all.push_back({frame, [this] { sounds.Look(); }, {}});
    all.insert(all.end(), rows.begin(), rows.end());
    std::vector<std::string> arguments;
    // Both sizes must be positive for a device profile to be written; otherwise the run gets no
    // extra arguments. Sizes of 1024 and 768 give the line screen-points = 1024x768.
    if (screenWidthPoints > 0 && screenHeightPoints > 0)
    {
        const std::string profile = folder / "Device.txt";
        const std::string script = folder / "Landscape.txt";
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before the run is started with its path.
        std::ofstream(profile) << "base = iphone6\nscreen-points = " << screenWidthPoints << "x"
                               << screenHeightPoints << "\n";
        std::ofstream(script) << "@0 rotate 4\n";
        arguments = {"--device", profile, "--script", script};
    }
    // The host makes its main screen from the first run's profile and keeps it: each run gets its own.
    Screen::ResetScreens();
    return RunFixedStep(menuScene, all, frames, std::move(arguments));
}

void MenuRunTest::BuildMenuScene()
{
    // The statics of the game's services outlive a run (the managed runtime is up from here on).
    ResetMenuStatics();
    resources = static_cast<ResourceManager*>(
        ::Object::CreateByClassID(ClassID::ResourceManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kResourceManager, resources);

    // The prefabs go through a file of the bundle folder (one per run): loaded back they are assets,
    // outside the scene, as the game's are.
    PopupRigHooks hooks{[](const char* name) -> ::GameObject&
                        { return uikittest::MakeObject(name, nullptr, kUiLayer); },
                        &AddBehaviourOfClass, kUiLayer};
    // The test atlas and font go first: the prefabs' sprites and labels reference them in the same file.
    const TestUiAssets uiAssets = BuildTestUiAssets(hooks);
    // BuildTestUiAssets takes the hooks itself, so atlas and font can be filled in only
    // afterwards, and before any popup prefab is built.
    hooks.atlas = uiAssets.atlas;
    hooks.font = uiAssets.font;
    // These two entries return roots that already exist and ignore the hooks. They capture
    // uiAssets by reference, so the list must not outlive this function.
    std::vector<PrefabEntry> all = {
        {kTestAtlasPath, [&uiAssets](const PopupRigHooks&) { return uiAssets.atlasObject; }},
        {kTestFontPath, [&uiAssets](const PopupRigHooks&) { return uiAssets.fontObject; }}};
    for (PrefabEntry& entry : PopupPrefabEntries())
        all.push_back(std::move(entry));
    // The sound manager is made from its prefab by the first sound, as in the game.
    all.push_back({game::texts::kSoundManagerPrefab, &BuildSoundManagerPrefab});
    all.push_back({game::texts::kScreenFaderOverlayPrefab, &BuildScreenOverlayPrefab});
    all.insert(all.end(), prefabs.begin(), prefabs.end());
    const std::string file = folder / ("Bundle/Data/menu-prefabs-" + std::to_string(++runCount));
    SerializedFileWriter writer;
    std::set<::Object*> added;
    int pathID = 1;
    std::vector<int> rootIDs;
    std::vector<::GameObject*> roots;
    for (const PrefabEntry& prefab : all)
    {
        ::GameObject* root = prefab.build(hooks);
        ASSERT_NE(root, nullptr) << prefab.path;
        // Taken before AddHierarchy moves pathID on. The counter runs through all prefabs: if the
        // first takes IDs 1 to 4, the second root is 5. rootIDs[i] therefore belongs to all[i],
        // which the loading loop relies on.
        rootIDs.push_back(pathID);
        roots.push_back(root);
        AddHierarchy(writer, *root, pathID, added);
    }
    ASSERT_TRUE(writer.WriteToFile(file.c_str())) << file;
    // The originals go only after the whole file is written, since later prefabs refer to the
    // atlas and font of the first two.
    for (::GameObject* root : roots)
        DestroyGameObjectHierarchy(*root);
    // The textures are no part of a game object hierarchy, so they are destroyed separately.
    for (::Object* texture : uiAssets.textures)
        DestroySingleObject(texture);
    for (size_t i = 0; i < all.size(); ++i)
    {
        const int id = GetPersistentManager().InstanceIDForPathAndPathID(file, rootIDs[i]);
        auto* loaded = dynamic_cast<::GameObject*>(LoadObjectFromInstanceID(id));
        ASSERT_NE(loaded, nullptr) << all[i].path;
        AddResource(all[i].path.c_str(), *loaded);
    }

    // The caption keys are always in the table; a test lists only the further keys its menus use.
    std::vector<EchoKey> keys = CaptionEchoKeys();
    keys.insert(keys.end(), echoKeys.begin(), echoKeys.end());
    AddTextResource(game::texts::kLocalisationAsset, EchoTable(keys, fixedTexts));
}

// Gives a test the same kind of hooks for objects built straight into the scene. It loads the
// atlas and font from the resources, so it is of use only after BuildMenuScene has registered
// them. If one isn't found, its hook keeps its default value.
game::PrefabHooks MenuRunTest::SceneHooks()
{
    game::PrefabHooks hooks;
    hooks.makeObject = [](const char* name)
    {
        return static_cast<ke::GameObject*>(
            ScriptingWrapperForObject(&uikittest::MakeObject(name, nullptr, kUiLayer)));
    };
    // The hooks speak in managed objects while the helper works on native ones, hence the step
    // through cachedPtr.
    hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
    { return AddBehaviourOfClass(*static_cast<::GameObject*>(object->cachedPtr), klass); };
    hooks.layer = kUiLayer;
    // The run's test atlas and font, while the resources hold them.
    vantor::Ref<ke::GameObject> atlas(
        vantor::As<ke::GameObject>(ke::Resources::Load(vantor::StringNew(kTestAtlasPath))));
    vantor::Ref<ke::GameObject> font(
        vantor::As<ke::GameObject>(ke::Resources::Load(vantor::StringNew(kTestFontPath))));
    if (atlas)
        hooks.atlas = atlas->GetComponent<uikit::UIAtlas>();
    if (font)
        hooks.font = font->GetComponent<uikit::UIFont>();
    return hooks;
}

void MenuRunTest::AddResource(const char* path, ::Object& object)
{
    ASSERT_NE(resources, nullptr) << "resources are made in frame 1";
    // The container holds its paths in lower case, as the build writes them.
    std::string lower(path);
    // Only ASCII letters change: Menu/Fader becomes menu/fader. Callers can pass paths in their
    // usual spelling.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    resources->AddResource(lower, PPtr<::Object>(&object));
}

void MenuRunTest::AddTextResource(const char* path, const std::string& text)
{
    auto* asset = static_cast<TextAsset*>(
        ::Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault));
    asset->SetName(path);
    asset->SetScript(EngineString(text.c_str()), true);
    AddResource(path, *asset);
}

std::string MenuRunTest::PopupPath(const std::string& part)
{
    // The path is built from the live window's own names, so it follows whichever popup is
    // showing. With an instance P, a window W and the part Title it ends in /P/W/Frame/Title.
    // Without a live window or a parent the result is empty.
    game::PopupWindow* window = game::PopupManager::GetInstance()->LiveWindow();
    if (window == nullptr)
        return "";
    ::GameObject* windowObject = uikit::NativeGameObject(window);
    ::Transform* instance = windowObject != nullptr ? windowObject->GetTransform().GetParent() : nullptr;
    if (instance == nullptr)
        return "";
    return std::string(game::texts::kUiRootName) + "/" + instance->GetGameObject().GetName() + "/" +
           windowObject->GetName() + "/Frame/" + part;
}

std::string MenuRunTest::Label(const std::string& path)
{
    ::GameObject* object = Find(path);
    uikit::UILabel* label = object != nullptr ? uikit::FindKit<uikit::UILabel>(*object) : nullptr;
    // The marker text keeps a missing object or label apart from a label whose text is empty.
    return label != nullptr ? servicestest::Utf8(label->GetText()) : "(no label)";
}

bool MenuRunTest::IsActive(const std::string& path)
{
    ::GameObject* object = Find(path);
    // False covers a missing object as well as an inactive one, so it doesn't prove that the path
    // exists.
    return object != nullptr && object->IsActiveInHierarchy();
}

float MenuRunTest::FaderOpacity()
{
    game::ScreenFader* fader = game::ScreenFader::s_Instance.Get();
    // -1 stands for no fader, which a fader at opacity 0 can't be mistaken for.
    return fader != nullptr ? fader->GetOpacity() : -1.0f;
}

std::vector<uikit::DrawItem> MenuRunTest::DrawItems() const
{
    if (camera == nullptr)
        return {};
    return uikit::GetDrawList(*camera).items;
}

// Returns the first item in list order whose path ends in the suffix. The match is by characters,
// not by path parts: Title also finds SubTitle. The pointer refers into items, so the caller must
// keep that vector alive and unchanged.
const uikit::DrawItem* MenuRunTest::DrawnAt(const std::vector<uikit::DrawItem>& items,
                                            const std::string& suffix)
{
    for (const uikit::DrawItem& item : items)
        if (item.path.size() >= suffix.size() &&
            item.path.compare(item.path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return &item;
    return nullptr;
}

std::vector<MenuRunTest::PrefabEntry> MenuRunTest::PopupPrefabEntries()
{
    return {
        {game::texts::kStandardPopupPrefab,
         [](const PopupRigHooks& h) { return BuildStandardPopupPrefab(h).root; }},
        {game::texts::kPagePopupPrefab, [](const PopupRigHooks& h) { return BuildPagePopupPrefab(h).root; }},
        {game::texts::kChoicePopupPrefab,
         [](const PopupRigHooks& h) { return BuildChoicePopupPrefab(h).root; }}};
}

std::pair<int, int> MenuRunTest::Balances()
{
    return {game::PlayerAccount::GetSoftCurrency(), game::PlayerAccount::GetHardCurrency()};
}

// Walks the stored JSON one path part at a time: cars/2/name takes the member cars, its element 2,
// then the member name. A missing step, an empty store, or an end on an array or object all read
// as (absent).
std::string MenuRunTest::StoredProfile(const std::string& path)
{
    constexpr const char* kAbsent = "(absent)";
    vantor::Ref<vantor::ManagedString> text(
        ke::PlayerPrefs::GetString(vantor::StringNew(game::texts::kProfileKey), vantor::StringNew("")));
    if (vantor::StringLength(text.Get()) == 0)
        return kAbsent;
    vantor::Ref<game::JsonNode> node(game::JsonNode::Parse(text.Get()));
    for (size_t start = 0; node.Get() != nullptr && start <= path.size();)
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string member = path.substr(start, end - start);
        // Digits count as an index only when the current node is an array; on an object they are
        // looked up as a member name.
        const bool index = !member.empty() && member.find_first_not_of("0123456789") == std::string::npos;
        if (index && node->AsArray() != nullptr)
        {
            const int at = std::stoi(member);
            node = at < node->GetCount() ? node->GetAt(at) : nullptr;
        }
        else
            node = node->AsObject() != nullptr ? node->Get(member.c_str()) : nullptr;
        if (vantor::As<game::JsonPlaceholder>(node.Get()) != nullptr) // what a missing member reads as
            node = nullptr;
        // After the last part this is one past the path's length, which ends the loop.
        start = end + 1;
    }
    if (node.Get() == nullptr || node->AsArray() != nullptr || node->AsObject() != nullptr)
        return kAbsent;
    return servicestest::Utf8(node->GetValue());
}

// Lists the levels the run asked for, in log order and with repeats, from the messages of their
// refused loads. It also checks the run itself: no script exceptions, and an exit status that
// agrees with whether a load was refused.
std::vector<std::string> MenuRunTest::SceneRequests(const shelltest::RunResult& result)
{
    constexpr int kRefusedLoadsStatus = 3; // the player's exit status after refused level loads
    std::vector<std::string> names;
    const std::string marker = "Level '";
    for (size_t at = result.log.find(marker); at != std::string::npos; at = result.log.find(marker, at + 1))
    {
        const size_t end = result.log.find("' (-1) couldn't be loaded", at);
        // The marker is 7 characters long, so for Level 'Garage' the name starts 7 past the match
        // and stops at the closing quote.
        if (end != std::string::npos)
            names.push_back(result.log.substr(at + marker.size(), end - at - marker.size()));
    }
    EXPECT_NE(result.log.find(", 0 script exceptions"), std::string::npos) << result.log;
    EXPECT_EQ(result.status, names.empty() ? 0 : kRefusedLoadsStatus) << result.log;
    return names;
}

// Counts matches that don't overlap: aa occurs twice in aaaa. The part must not be empty, because
// the search moves on by its length.
size_t MenuRunTest::CountOfText(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
} // namespace menustest
