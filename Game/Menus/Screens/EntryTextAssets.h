#pragma once

// The entry screens' three text assets: reading one from the resources, and their contents as the game's
// data tools write them (the splash's version, the title's first-start notice and the title's text panel).
// Each is one JSON object; the members are the texts:: names of the splash and title screens.

#include <string>

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct JsonObject;

namespace entryassets
{
// The text of the text asset at the resource path; null when there is none (or it is no text asset).
vantor::ManagedString* LoadText(const char* path);
// The root object of the text; null for a null text, a text the JSON reader refuses, or a root that is not
// an object.
JsonObject* ParseObject(vantor::ManagedString* text);

// The assets' contents.
std::string VersionAssetText();
std::string NoticeAssetText();
std::string TextPanelAssetText();
} // namespace entryassets
} // namespace game
