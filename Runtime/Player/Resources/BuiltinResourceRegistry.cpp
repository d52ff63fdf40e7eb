/*
 * Turns a fixed table of built-in assets into an index searched by name and class.
 * InitBuiltinResources resolves the class name of each row to a number, reserves an instance ID
 * and sorts the result; FindEntry runs a binary search over that order, and GetResource turns the
 * instance ID it finds into an object and checks its class. Sorting and searching share one
 * comparison, EntryLess, and must keep doing so or existing rows would be missed. Before the first
 * InitBuiltinResources, and after Clear, the index is empty and lookups return null.
 */
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"

// Shared by all rows: this path and a row's pathID together are the key from which its instance ID
// is obtained.
const char* const BuiltinResourceRegistry::kResourceFile = "Library/kavra default resources";

namespace
{
// In registration order; the table is sorted afterwards.
const BuiltinResourceRow kRows[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {60, "Shadow-ScreenBlur.shader", "Shader"},
    {61, "Camera-DepthTexture.shader", "Shader"},
    {62, "Camera-DepthNormalTexture.shader", "Shader"},
    {63, "Internal-PrePassLighting.shader", "Shader"},
    {64, "Internal-PrePassCollectShadows.shader", "Shader"},
    {65, "Internal-CombineDepthNormals.shader", "Shader"},
    {66, "Internal-BlitCopy.shader", "Shader"},
    {67, "Shadow-ScreenBlurRotated.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {102, "Internal-Flare.shader", "Shader"},
    {105, "Internal-Halo.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {9000, "Internal-GUITextureClip.shader", "Shader"},
    {9001, "Internal-GUITextureClipText.shader", "Shader"},
    {9002, "Internal-GUITexture.shader", "Shader"},
    {9003, "Internal-GUITextureBlit.shader", "Shader"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10104, "Font.mat", "Material"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {10753, "Sprites-Default.shader", "Shader"},
    {10754, "Sprites-Default.mat", "Material"},
    {11000, "GameSkin/GameSkin.guiskin", "ScriptBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11998, "DeveloperConsole", "ScriptAsset"},
    {11999, "UserAuthorizationDialog", "ScriptAsset"},
    {12000, "Terrain", "ScriptAsset"},
    {12001, "GUISkin", "ScriptAsset"},
};

// Orders by the bytes of the name, then by class ID. The right-hand side comes as a separate name
// and class ID, so the search needs no temporary Entry. The three "Arial.ttf" rows (Material,
// Font, Texture2D) end up side by side and differ only in the class ID.
bool EntryLess(const BuiltinResourceRegistry::Entry& a, const char* name, int classID)
{
    const int order = std::strcmp(a.name, name);
    return order < 0 || (order == 0 && a.classID < classID);
}
} // namespace

void BuiltinResourceRegistry::InitBuiltinResources()
{
    // Without this a second call would append the whole table again. Pointers handed out earlier
    // by FindEntry point into this vector and must not be used after it.
    m_Entries.clear();
    PersistentManager& persistentManager = GetPersistentManager();
    for (const BuiltinResourceRow& row : kRows)
    {
        // A row whose class name is unknown is still stored and still gets an instance ID; with -1
        // it sorts ahead of real classes of the same name.
        const int classID = Object::StringToClassID(row.className);
        const int32_t instanceID = persistentManager.InstanceIDForPathAndPathID(kResourceFile, row.pathID);
        m_Entries.push_back(Entry{row.name, classID, row.pathID, instanceID});
    }
    // Byte order puts "GameSkin/button active.png" before "GameSkin/button.png", because a space
    // is less than a dot. Rows equal in both name and class would keep their table order, so the
    // one listed first would be found.
    std::stable_sort(m_Entries.begin(), m_Entries.end(),
                     [](const Entry& a, const Entry& b) { return EntryLess(a, b.name, b.classID); });
}

const BuiltinResourceRegistry::Entry* BuiltinResourceRegistry::FindEntry(int classID, const char* name) const
{
    // Rows whose class is not in the build carry -1 and are never found.
    if (name == nullptr || classID < 0)
        return nullptr;
    // The search value 0 is a dummy: the lambda captures the real key, and lower_bound only ever
    // calls it with an entry on the left.
    auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), 0,
                                  [name, classID](const Entry& entry, int)
                                  { return EntryLess(entry, name, classID); });
    // The search yields the first row not less than the key, which may be another class or another
    // name. Asking for "Arial.ttf" with a class ID above all three of its rows lands on
    // "Camera-DepthNormalTexture.shader", so both parts are compared again.
    if (found == m_Entries.end() || found->classID != classID || std::strcmp(found->name, name) != 0)
        return nullptr;
    // Points into m_Entries and stays valid until the next InitBuiltinResources or Clear.
    return &*found;
}

Object* BuiltinResourceRegistry::GetResource(int classID, const char* name) const
{
    const Entry* entry = FindEntry(classID, name);
    if (entry == nullptr)
        return nullptr;
    Object* object = DereferenceInstanceID(entry->instanceID);
    // The table only says which class the row should have; the loaded object is tested itself
    // before a caller casts it.
    if (object != nullptr && object->IsDerivedFrom(classID))
        return object;
    // The name cannot be null here, since FindEntry has already turned a null name away.
    ErrorString(std::string("The resource ") + name + " could not be loaded from the resource file!");
    return nullptr;
}

const BuiltinResourceRow* GetBuiltinResourceRows(size_t& count)
{
    // Counted by the compiler from the array, so adding a row needs no second change.
    count = std::size(kRows);
    return kRows;
}

// Built on the first call, which avoids depending on the order in which globals of other files are
// constructed.
BuiltinResourceRegistry& GetBuiltinResourceRegistry()
{
    // Destroyed at exit; holds only static texts and numbers.
    static BuiltinResourceRegistry s_Registry;
    return s_Registry;
}
