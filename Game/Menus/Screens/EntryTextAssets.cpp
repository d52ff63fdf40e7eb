/*
 * Reads a JSON text asset into an object and composes the contents of three such assets as
 * strings. LoadText and then ParseObject report a missing or refused asset as null, so a caller
 * tests the result instead of catching. The composing functions take their member names from
 * texts:: constants; the splash screen reads the version through the same constant that writes it
 * here.
 */
#include "Game/Menus/Screens/EntryTextAssets.h"

#include "Game/App/Json/JsonNode.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/TextAsset.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game::entryassets
{
namespace ke = kavraengine;
using vantor::Ref;

vantor::ManagedString* LoadText(const char* path)
{
    // An asset of another type leaves the cast as null and takes the same exit as a missing one.
    Ref<ke::TextAsset> asset(vantor::As<ke::TextAsset>(ke::Resources::Load(vantor::StringNew(path))));
    if (!ke::Object::Exists(asset.Get()))
        return nullptr;
    return asset->get_text();
}

JsonObject* ParseObject(vantor::ManagedString* text)
{
    if (text == nullptr)
        return nullptr;
    Ref<JsonNode> root;
    try
    {
        // Only the runtime's managed exceptions are turned into null; any other C++ exception
        // passes through to the caller.
        root = JsonNode::Parse(text);
    }
    catch (const vantor::ManagedException&)
    {
        return nullptr;
    }
    return vantor::As<JsonObject>(root.Get());
}

namespace
{
// The value goes in as it stands, so it must already be valid JSON: a quoted text, an array or an
// object.
std::string Member(const char* name, const std::string& value)
{
    return std::string("\"") + name + "\": " + value;
}
// Nothing is escaped, so the text must not contain a quote, a backslash or a line break.
std::string Quoted(const char* text)
{
    return std::string("\"") + text + "\"";
}
} // namespace

std::string VersionAssetText()
{
    return "{" + Member(texts::kSplashVersionMember, Quoted("1.0.8")) + "}\n";
}

std::string NoticeAssetText()
{
    return "{" +
           Member(
               texts::kTitleNoticeMember,
               Quoted("Kavra Racing keeps your progress on this device. Signing in to an account also keeps "
                      "a copy on the account server, which you can download on another device.")) +
           "}\n";
}

std::string TextPanelAssetText()
{
    const std::string credit = std::string("{") + Quoted(texts::kTextPanelFieldAMember) + ": \"%s\", " +
                               Quoted(texts::kTextPanelFieldBMember) + ": \"%s\"}";
    auto entry = [&credit](const char* role, const char* name)
    {
        std::string text = credit;
        // Each find meets the first marker that is left, so the role fills the first field and
        // then the name the second. A role that itself contained the marker would receive the
        // name.
        text.replace(text.find("%s"), 2, role);
        text.replace(text.find("%s"), 2, name);
        return text;
    };
    // The first list holds objects with two fields, the other three hold plain strings.
    return "{\n  " +
           Member(texts::kTextPanelList1Member, "[" + entry("Game design", "The Kavra team") + ", " +
                                                    entry("Engine", "The Kavra team") + ", " +
                                                    entry("Cars and tracks", "The Kavra art team") + ", " +
                                                    entry("Music and sound", "The Kavra audio team") + "]") +
           ",\n  " +
           Member(texts::kTextPanelList2Member,
                  "[\"Our testers\", \"Our families\", \"Everyone who raced the early builds\"]") +
           ",\n  " +
           Member(texts::kTextPanelList3Member,
                  "[\"The physics library\", \"The font rasteriser\", \"The image codecs\", "
                  "\"The audio library\", \"The garbage collector\"]") +
           ",\n  " +
           Member(
               texts::kTextPanelList4Member,
               "[\"Drive safely on real roads.\", \"Progress is saved on this device after every race.\"]") +
           "\n}\n";
}
} // namespace game::entryassets
