/*
 * Puts the landscape setup in two places that must agree: a property list written as text, and
 * fields set on a PlayerSettings object. Both take the product name from one constant, but each
 * spells out its orientations itself.
 */
#include "Tools/GameData/GameAppSettings.h"

#include <cstdio>

#include "Runtime/Player/Settings/PlayerSettings.h"

namespace gamebundle
{
std::string GameInfoPlistText()
{
    // The name goes in unescaped, so it must hold no & or <.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<plist version=\"1.0\">\n<dict>\n"
                       "<key>CFBundleName</key><string>") +
           kGameProductName +
           "</string>\n"
           "<key>UIStatusBarHidden</key><true/>\n"
           "<key>UISupportedInterfaceOrientations</key>\n<array>\n"
           "<string>UIInterfaceOrientationLandscapeLeft</string>\n"
           "<string>UIInterfaceOrientationLandscapeRight</string>\n"
           "</array>\n</dict>\n</plist>\n";
}

std::string BundleFolderOf(const std::string& dataFolder)
{
    std::string folder = dataFolder;
    // Trailing slashes would make the folder its own parent: "out/Data/" becomes "out/Data", then
    // "out". "Data" gives "." and "/Data" gives "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
}

bool WriteGameInfoPlist(const std::string& bundleFolder, std::string& error)
{
    const std::string path = bundleFolder + "/Info.plist";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const std::string text = GameInfoPlistText();
    const bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered text may reach the disk only at the close, so a failed close counts as a failed
    // write.
    if (file != nullptr && std::fclose(file) != 0)
        error = "cannot write " + path;
    if (!written)
    {
        error = "cannot write " + path;
        return false;
    }
    // A failed close shows only in error, so callers must pass it in empty.
    return error.empty();
}

void ApplyGameAppSettings(PlayerSettings& settings)
{
    settings.m_DefaultScreenOrientation = kGameScreenOrientation;
    settings.m_AllowedAutorotateToPortrait = false;
    settings.m_AllowedAutorotateToPortraitUpsideDown = false;
    settings.m_AllowedAutorotateToLandscapeRight = true;
    settings.m_AllowedAutorotateToLandscapeLeft = true;
    settings.m_ProductName = kGameProductName;
}
} // namespace gamebundle
