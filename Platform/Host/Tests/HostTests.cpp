/*
 * Exercises the host layer bottom up: text parsers first, then the environment built from parsed
 * options, then whole application runs. The parser tests feed literal text and compare values or
 * exact error strings. The application tests write an event script into a temporary folder, run
 * the loop in this process, and compare a log of delegate callbacks, each tagged with the turn it
 * arrived on. Much of the state is process-wide (environment, URL opener, exception handler,
 * callback log), so tests restore it before they end, and ConfigureHostEnvironment is paired with
 * TeardownHostEnvironment. Times follow from 60 turns to the virtual second, with launch at turn
 * -1.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Host/Application.h"
#include "Platform/Host/Bundle.h"
#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/EventScript.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/PropertyList.h"
#include "Platform/Host/NetAccess.h"
#include "Platform/Host/Reachability.h"
#include "Platform/Host/Tests/HostRunSupport.h"
#include "Platform/Host/SystemURLOpener.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

namespace
{
// Replaces the file's whole content. The stream closes on return, so a reader opened afterwards
// sees all of the text. An open or write failure is not reported here; it would show up in the
// assertions that follow.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// One document covers each value kind the parser maps, plus a comment and a DOCTYPE to skip. The
// character references decode by number: &#x41; is hexadecimal 65, "A", and &#66; is decimal, "B",
// which gives "AB".
TEST(PropertyList, TheInformationDictionarySubset)
{
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
        "<plist version=\"1.0\"><dict>\n"
        "  <!-- a comment -->\n"
        "  <key>UILaunchStoryboardName</key><string>LaunchScreen</string>\n"
        "  <key>UIStatusBarHidden</key><true/>\n"
        "  <key>Count</key><integer>-12</integer>\n"
        "  <key>Scale</key><real>1.5</real>\n"
        "  <key>Orientations</key><array><string>A &amp; B</string><string>&#x41;&#66;</string></array>\n"
        "  <key>Empty</key><string/>\n"
        "</dict></plist>\n";
    PropertyListValue root;
    std::string error;
    ASSERT_TRUE(ParsePropertyList(text, root, error)) << error;
    // Find returns null for an absent key, so this stops the test before the next line
    // dereferences the result.
    ASSERT_NE(root.Find("UILaunchStoryboardName"), nullptr);
    EXPECT_EQ(root.Find("UILaunchStoryboardName")->text, "LaunchScreen");
    EXPECT_TRUE(root.Find("UIStatusBarHidden")->boolean);
    EXPECT_EQ(root.Find("Count")->integer, -12);
    EXPECT_EQ(root.Find("Scale")->real, 1.5);
    const PropertyListValue* orientations = root.Find("Orientations");
    ASSERT_EQ(orientations->array.size(), 2u);
    EXPECT_EQ(orientations->array[0].text, "A & B");
    EXPECT_EQ(orientations->array[1].text, "AB");
    // A self-closing string is present with empty text, unlike a missing key, for which Find gives
    // null.
    EXPECT_EQ(root.Find("Empty")->text, "");
    EXPECT_EQ(root.Find("Missing"), nullptr);
}

// Each pair holds an input and a fragment of its error. Fragments are matched with find because
// the message may carry more, such as the byte position.
TEST(PropertyList, MalformedTextIsRefusedWithItsReason)
{
    // In the second case the value after the key is missing, so the parser meets </dict> where a
    // value element should start and reports an unknown element.
    const char* cases[][2] = {
        {"", "<plist> expected"},
        {"<plist><dict><key>a</key></dict></plist>", "unknown element"},
        {"<plist><dict><string>a</string></dict></plist>", "<key> expected"},
        {"<plist><integer>12x</integer></plist>", "bad integer"},
        {"<plist><string>a &bogus; b</string></plist>", "unknown entity &bogus;"},
        {"<plist><string>open</plist>", "</string> expected"},
        {"<plist><dict></dict></plist>trailing", "text after </plist>"},
        {"<plist><array><array><array>", "unexpected end"},
    };
    for (const auto& c : cases)
    {
        PropertyListValue root;
        std::string error;
        EXPECT_FALSE(ParsePropertyList(c[0], root, error)) << c[0];
        EXPECT_NE(error.find(c[1]), std::string::npos) << c[0] << " -> " << error;
    }
    // A hundred arrays are opened and none closed. The three-level case above ends in "unexpected
    // end"; here the depth limit must trip before the text runs out, which keeps the nesting of
    // hostile or broken input bounded.
    std::string deep = "<plist>";
    for (int i = 0; i < 100; ++i)
        deep += "<array>";
    PropertyListValue root;
    std::string error;
    EXPECT_FALSE(ParsePropertyList(deep, root, error));
    EXPECT_NE(error.find("nesting too deep"), std::string::npos) << error;
}

// Walks one Bundle through a missing, a malformed and a good Info.plist. The file is read at the
// first lookup after SetPath and the outcome is kept, so a failure is logged once however many
// keys are asked for.
TEST(Bundle, AMissingOrMalformedInfoFileIsReportedOnceAndDefaultsServe)
{
    TemporaryFolder folder;
    Bundle bundle;
    bundle.SetPath(folder.Path());
    {
        ScopedLogCapture log;
        // Two different keys are looked up against the missing file, yet the log below must hold a
        // single entry.
        EXPECT_EQ(bundle.GetInfoString("UILaunchStoryboardName"), nullptr);
        EXPECT_EQ(bundle.GetInfoString("UIStatusBarStyle"), nullptr);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_NE(log.All().find("Info.plist is missing in " + folder.Path() + "; the defaults are used"),
                  std::string::npos)
            << log.All();
    }
    WriteText(folder / "Info.plist", "<plist><dict><key>k</key></plist>");
    // Setting the same path again drops the remembered result; without it the bundle would go on
    // answering from the earlier failed read and the new file would go unseen.
    bundle.SetPath(folder.Path());
    {
        ScopedLogCapture log;
        EXPECT_EQ(bundle.GetInfoString("k"), nullptr);
        EXPECT_EQ(bundle.GetInfoString("k"), nullptr);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_NE(log.All().find("Info.plist in " + folder.Path() + " is malformed (unknown element at byte"),
                  std::string::npos)
            << log.All();
    }
    WriteText(folder / "Info.plist",
              "<plist><dict><key>UILaunchStoryboardName</key><string>Launch</string></dict></plist>");
    // The trailing slash is removed from the stored path, so paths joined from it hold no double
    // slash and compare equal to the folder's own.
    bundle.SetPath(folder.Path() + "/");
    EXPECT_EQ(bundle.GetBundlePath(), folder.Path());
    ASSERT_NE(bundle.GetInfoString("UILaunchStoryboardName"), nullptr);
    EXPECT_EQ(*bundle.GetInfoString("UILaunchStoryboardName"), "Launch");
    EXPECT_EQ(bundle.PathForResource("Info", "plist"), folder / "Info.plist");
    // A resource name that climbs out of the bundle yields an empty path, not a path outside the
    // folder.
    EXPECT_EQ(bundle.PathForResource("../etc/passwd", ""), "");
}

// Pins the values of the built-in profiles by name. Model and system version are optionals, hence
// the dereference; the sizes are in points and the scale turns them into pixels.
TEST(DeviceProfile, TheBuiltinProfiles)
{
    struct Case
    {
        const char* name;
        const char* model;
        const char* version;
        int width, height;
        float scale;
        const char* idiom;
    };
    const Case cases[] = {
        {"iphone6", "iPhone7,2", "9.0", 375, 667, 2.0f, "phone"},
        {"iphone6plus", "iPhone7,1", "9.0", 414, 736, 3.0f, "phone"},
        {"iphone5s", "iPhone6,1", "8.1", 320, 568, 2.0f, "phone"},
        {"ipad-air2", "iPad5,3", "9.0", 768, 1024, 2.0f, "pad"},
        {"legacy-7", "iPhone5,2", "7.1", 320, 568, 2.0f, "phone"},
    };
    for (const Case& c : cases)
    {
        DeviceProfile profile;
        std::string error;
        ASSERT_TRUE(LoadDeviceProfile(c.name, profile, error)) << error;
        EXPECT_EQ(*profile.model, c.model);
        EXPECT_EQ(*profile.systemVersion, c.version);
        EXPECT_EQ(profile.screenWidthPoints, c.width);
        EXPECT_EQ(profile.screenHeightPoints, c.height);
        EXPECT_EQ(profile.scale, c.scale);
        EXPECT_EQ(profile.idiom, c.idiom);
    }
    // Pixels are points times scale: 414 x 3 = 1242 and 736 x 3 = 2208.
    DeviceProfile plus;
    GetBuiltinDeviceProfile("iphone6plus", plus);
    EXPECT_EQ(plus.GetScreenWidthPixels(), 1242);
    EXPECT_EQ(plus.GetScreenHeightPixels(), 2208);
}

TEST(DeviceProfile, AProfileFileAndItsBadLines)
{
    DeviceProfile profile;
    std::string error;
    ASSERT_TRUE(
        ParseDeviceProfileText("# an old phone\nbase = legacy-7\nsystem-version = 6.1\ndevice-name =\n"
                               "vendor-uuid = none\nreachability = cellular\nscreen-points = 320x480\n"
                               "touch = no\n",
                               "old.txt", profile, error))
        << error;
    EXPECT_EQ(*profile.model, "iPhone5,2");
    EXPECT_EQ(*profile.systemVersion, "6.1");
    // An empty value and the word "none" both clear an optional, which leaves it without a value,
    // as opposed to holding an empty string.
    EXPECT_FALSE(profile.deviceName.has_value());
    EXPECT_FALSE(profile.vendorUUID.has_value());
    EXPECT_EQ(*profile.reachabilityFlags, 0x40002u);
    EXPECT_EQ(profile.screenHeightPoints, 480);
    EXPECT_FALSE(profile.touchSupported);
    // Every built-in phone has a touch screen, as a profile without the key.
    EXPECT_TRUE(DeviceProfile{}.touchSupported);
    // The same profile object still holds touch = no from the parse above. That it reads true
    // afterwards shows that values of an earlier parse do not leak into the next.
    ASSERT_TRUE(ParseDeviceProfileText("base = ipad-air2\n", "pad.txt", profile, error)) << error;
    EXPECT_TRUE(profile.touchSupported);

    const char* cases[][2] = {
        {"model iPhone7,2", "device profile p:1: \"key = value\" expected"},
        {"\ncolour = red", "device profile p:2: unknown key \"colour\""},
        {"scale = 0", "device profile p:1: scale must be 1 to 4"},
        {"screen-points = 320", "device profile p:1: screen-points must be WIDTHxHEIGHT, each 1 to 16384"},
        {"gyroscope = maybe", "device profile p:1: gyroscope must be yes or no"},
        {"touch = 1", "device profile p:1: touch must be yes or no"},
        {"base = iphone99", "device profile p:1: unknown base profile \"iphone99\""},
        {"idiom = watch", "device profile p:1: idiom must be phone or pad"},
        {"reachability = fast",
         "device profile p:1: reachability must be none, wifi, cellular, unavailable or a flag number"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(ParseDeviceProfileText(c[0], "p", profile, error)) << c[0];
        EXPECT_EQ(error, c[1]);
    }
    // The argument is either a built-in name or a file path, and the message says that both
    // readings failed.
    EXPECT_FALSE(LoadDeviceProfile("/nonexistent/profile", profile, error));
    EXPECT_NE(error.find("--device /nonexistent/profile: neither a built-in profile"), std::string::npos)
        << error;
}

// The parser sorts events by turn and keeps file order among equals: the two @10 lines stay
// resign, then memory-warning. Seconds become turns at 60 a second, so @0.5s is turn 30 and lands
// last although it is written second.
TEST(EventScript, LinesByTurnAndSecondsInFileOrder)
{
    EventScript script;
    std::string error;
    ASSERT_TRUE(
        ParseEventScript("# life\n@10 resign\n@0.5s activate\n@10 memory-warning\n@2 open-url kavra://x "
                         "source=app annotation=two words\n@launch local-notification {\"a\":1}\n"
                         "  \n@1 quit\n",
                         "s", script, error))
        << error;
    // Seven lines carry text, but the comment yields nothing and the @launch line goes to its own
    // field, which leaves five timed events.
    ASSERT_EQ(script.events.size(), 5u);
    EXPECT_EQ(script.events[0].kind, ScriptEvent::kQuit);
    EXPECT_EQ(script.events[1].kind, ScriptEvent::kOpenURL);
    EXPECT_EQ(script.events[1].url, "kavra://x");
    EXPECT_EQ(*script.events[1].sourceApplication, "app");
    // The annotation takes the rest of the line, spaces included, so it has to be the last part of
    // an open-url line.
    EXPECT_EQ(*script.events[1].annotation, "two words");
    EXPECT_EQ(script.events[2].kind, ScriptEvent::kResign);
    EXPECT_EQ(script.events[2].tick, 10);
    EXPECT_EQ(script.events[3].kind, ScriptEvent::kMemoryWarning);
    EXPECT_EQ(script.events[4].tick, 30);
    EXPECT_EQ(*script.launchLocalNotification, "{\"a\":1}");
    EXPECT_FALSE(script.launchRemoteNotification.has_value());

    // Each text has one faulty line, and the whole message is compared. Byte offsets count from
    // the start of the JSON argument, not of the line: in {"a":} the missing value is noticed at
    // the closing brace, byte 5.
    const char* cases[][2] = {
        {"resign", "script s:1: \"@TICK\" or \"@SECONDSs\" expected, not \"resign\""},
        {"@-1 resign", "script s:1: \"@TICK\" or \"@SECONDSs\" expected, not \"@-1\""},
        {"@1", "script s:1: a command is missing"},
        {"@1 explode", "script s:1: unknown command \"explode\""},
        {"@1 resign now", "script s:1: resign takes no arguments"},
        {"@1 open-url", "script s:1: open-url needs a URL"},
        {"@1 open-url u colour=red", "script s:1: unknown open-url part \"colour=red\""},
        {"@launch local-notification", "script s:1: @launch local-notification needs its JSON text"},
        {"@launch alarm {}", "script s:1: @launch takes local-notification or remote-notification"},
        {"@1 local-notification",
         "script s:1: local-notification needs its JSON text (value expected at byte 0)"},
        {"@1 local-notification {\"a\":}",
         "script s:1: local-notification needs its JSON text (value expected at byte 5)"},
        {"@1 remote-notification \"text\"", "script s:1: remote-notification needs a JSON object"},
        {"@1 device-token", "script s:1: device-token needs an even count of hexadecimal digits"},
        {"@1 device-token abc", "script s:1: device-token needs an even count of hexadecimal digits"},
        {"@1 device-token 0g", "script s:1: device-token needs an even count of hexadecimal digits"},
        {"@1 register-error no quotes", "script s:1: register-error takes a text in double quotes"},
        {"@1 reachability 3", "script s:1: reachability takes 0, 1 or 2"},
        {"@1 reachability", "script s:1: reachability takes 0, 1 or 2"},
    };
    // The script and error objects are reused, so each failure must replace the previous message
    // and not append to it.
    for (const auto& c : cases)
    {
        EXPECT_FALSE(ParseEventScript(c[0], "s", script, error)) << c[0];
        EXPECT_EQ(error, c[1]);
    }
}

// A capture line names a file of the capture folder: a plain name, never a path nor a hidden file.
TEST(EventScript, ACaptureLineTakesAPlainFileNameOnly)
{
    EventScript script;
    std::string error;
    // Also checks the ordering again: @2s is turn 120, so the capture on turn 1 comes first though
    // it is written second.
    ASSERT_TRUE(ParseEventScript("@2s capture splash_0.title-A\n@1 capture x\n", "s", script, error)) << error;
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(script.events[0].kind, ScriptEvent::kCapture);
    EXPECT_EQ(script.events[0].target, "x");
    EXPECT_EQ(script.events[1].tick, 120);
    EXPECT_EQ(script.events[1].target, "splash_0.title-A");
    // The longest accepted name has 100 characters; the last refused case below has 101, so the
    // two sit on either side of the limit.
    ASSERT_TRUE(ParseEventScript("@1 capture " + std::string(100, 'n') + "\n", "s", script, error)) << error;

    const std::string usage = "script s:1: capture needs a plain file name (1 to 100 letters, digits, '.', '_' "
                              "or '-', not beginning with '.'), not \"";
    // The second member is the name as the message quotes it. It is the whole rest of the line, so
    // "two words" is refused as one name with a space in it and not as a surplus argument.
    const std::pair<std::string, std::string> refused[] = {
        {"@1 capture", ""},
        {"@1 capture ../up", "../up"},
        {"@1 capture a/b", "a/b"},
        {"@1 capture /tmp/x", "/tmp/x"},
        {"@1 capture a\\b", "a\\b"},
        {"@1 capture ..", ".."},
        {"@1 capture .hidden", ".hidden"},
        {"@1 capture two words", "two words"},
        {"@1 capture $(rm)", "$(rm)"},
        {"@1 capture caf\xc3\xa9", "caf\xc3\xa9"},
        {"@1 capture " + std::string(101, 'n'), std::string(101, 'n')},
    };
    for (const auto& [line, name] : refused)
    {
        EXPECT_FALSE(ParseEventScript(line, "s", script, error)) << line;
        EXPECT_EQ(error, usage + name + "\"") << line;
    }
}

// One command line and its expected outcome. The arguments leave out the program name, which the
// test puts in front.
struct SwitchCase
{
    std::vector<const char*> arguments;
    const char* error; // null: accepted
    // What is handed on to the engine, program name first. It is compared for accepted lines
    // alone, so refused cases leave it empty.
    std::vector<std::string> engineArguments;
};

TEST(JSONValue, ValuesAsPropertyListValues)
{
    PropertyListValue value;
    std::string error;
    ASSERT_TRUE(
        ParseJSONValue(" {\"a\": [1, -2.5e1, true, false, null], \"s\": \"t\\u00e9\\n\\ud83d\\ude00\", "
                       "\"big\": 9223372036854775808, \"a\": 7}\n",
                       value, error))
        << error;
    ASSERT_EQ(value.kind, PropertyListValue::kDictionary);
    // A repeated key keeps its place and takes the last value.
    ASSERT_EQ(value.dictionary.size(), 3u);
    EXPECT_EQ(value.dictionary[0].first, "a");
    EXPECT_EQ(value.Find("a")->integer, 7);
    EXPECT_EQ(value.Find("s")->text, "t\xc3\xa9\n\xf0\x9f\x98\x80");
    // 9223372036854775808 is one more than the largest signed 64-bit integer, so the number is
    // kept as a real instead of wrapping to a negative value.
    EXPECT_EQ(value.Find("big")->kind, PropertyListValue::kReal);
    ASSERT_TRUE(ParseJSONValue("[1, -2.5e1, true, false, null, \"\\ud800x\"]", value, error));
    ASSERT_EQ(value.array.size(), 6u);
    EXPECT_EQ(value.array[0].kind, PropertyListValue::kInteger);
    // A fraction or an exponent makes the number a real even when its value is whole: -2.5e1 is
    // -25.0.
    EXPECT_EQ(value.array[1].real, -25.0);
    EXPECT_TRUE(value.array[2].boolean);
    EXPECT_EQ(value.array[3].kind, PropertyListValue::kBoolean);
    EXPECT_EQ(value.array[4].kind, PropertyListValue::kNull);
    // Half a surrogate pair has no UTF-8 form. It is replaced by U+FFFD, the bytes ef bf bd, and
    // the parse goes on with the "x" after it.
    EXPECT_EQ(value.array[5].text, "\xef\xbf\xbdx");

    // The offset names the byte that cannot be accepted: in "tab<TAB>here" the quote is byte 0 and
    // the raw tab byte 4. For input that ends too early it is the length of the text, as with the
    // open string of five bytes.
    const char* cases[][2] = {
        {"", "value expected at byte 0"},
        {"{\"a\" 1}", "':' expected at byte 5"},
        {"[1 2]", "',' or ']' expected at byte 3"},
        {"{\"a\":1,}", "key expected at byte 7"},
        {"\"tab\there\"", "control character in string at byte 4"},
        {"\"\\x\"", "unknown escape at byte 2"},
        {"01", "text after the value at byte 1"},
        {"1.", "digits expected after '.' at byte 2"},
        {"tru", "unknown literal at byte 0"},
        {"\"open", "unterminated string at byte 5"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(ParseJSONValue(c[0], value, error)) << c[0];
        EXPECT_EQ(error, c[1]) << c[0];
    }
    // Brackets 1 to 64 are accepted as nesting; the 65th, at byte 64, goes over the limit. Depth
    // is checked before the missing content is noticed, so the error is not about the end of the
    // text.
    std::string deep(65, '[');
    EXPECT_FALSE(ParseJSONValue(deep, value, error));
    EXPECT_EQ(error, "nesting too deep at byte 64");
}

// Splits a command line into the host's own options and the switches passed to the engine. Host
// options are consumed, known engine switches are forwarded as typed, and anything else is refused
// unless it stands after "--".
TEST(HostOptions, OptionsAndForwardedSwitches)
{
    // Engine switches match without regard to case but keep their spelling, as -BATCHMODE shows.
    // After "--" even "--bundle" is forwarded instead of being read as a host option that lacks
    // its value. Counts stop at 2147483647, so 2147483648 is refused, not wrapped.
    const SwitchCase cases[] = {
        {{"--bundle", "/b", "--frames", "3"}, nullptr, {"p"}},
        {{"-BATCHMODE", "--ticks", "0"}, nullptr, {"p", "-BATCHMODE"}},
        {{"-automated", "--", "-logFile", "x", "--bundle"},
         nullptr,
         {"p", "-automated", "-logFile", "x", "--bundle"}},
        {{"--batchmode"}, "unknown argument --batchmode", {}},
        {{"-nographics"}, "unknown argument -nographics", {}},
        {{"--frames", "-1"}, "--frames needs a whole number from 0 to 2147483647", {}},
        {{"--ticks", "2147483648"}, "--ticks needs a whole number from 0 to 2147483647", {}},
        {{"--ticks", "1", "--frames", "1"}, "--ticks and --frames exclude each other", {}},
        {{"--clock", "fast"}, "--clock needs virtual or real", {}},
        {{"--api"}, "--api needs auto, gles3, gles2, metal-shim or none", {}},
        {{"--device"}, "--device needs a name or a file", {}},
        {{"--script", ""}, "--script needs a file", {}},
        {{"--home"}, "--home needs a folder", {}},
        {{"--write-metadata", "/m", "--bundle", "/b"}, "--write-metadata stands alone", {}},
        {{"--write-metadata", "/m", "-batchmode"}, "--write-metadata stands alone", {}},
        {{"--net", "on", "--open-urls"}, nullptr, {"p"}},
        {{"--net"}, "--net needs off, loopback or on", {}},
        {{"--net", "wifi"}, "--net needs off, loopback or on", {}},
        {{"--rating", "unavailable"}, nullptr, {"p"}},
        {{"--rating", "off"}, "--rating needs available or unavailable", {}},
        {{"--rating"}, "--rating needs available or unavailable", {}},
        {{"--write-metadata", "/m", "--rating", "available"}, "--write-metadata stands alone", {}},
        {{"--video-share", "not-ready"}, nullptr, {"p"}},
        {{"--video-share"}, "--video-share needs available, unsupported or not-ready", {}},
        {{"--video-share", "unavailable"}, "--video-share needs available, unsupported or not-ready", {}},
        {{"--write-metadata", "/m", "--video-share", "available"}, "--write-metadata stands alone", {}},
        {{"--write-metadata", "/m", "--net", "on"}, "--write-metadata stands alone", {}},
        {{"--audio", "null", "--audio-wav", "run.wav"}, nullptr, {"p"}},
        {{"--audio", "loud"}, "--audio needs auto, device or null", {}},
        {{"--audio-wav"}, "--audio-wav needs a file", {}},
        {{"--ads", "unavailable", "--ads", "available"}, nullptr, {"p"}},
        {{"--ads"}, "--ads needs available or unavailable", {}},
        {{"--ads", "off"}, "--ads needs available or unavailable", {}},
        {{"--window", "99999x10"}, "--window needs a size WxH of 0 to 65535 pixels each", {}},
        {{"--write-metadata", "/m", "--window"}, "--write-metadata stands alone", {}},
    };
    // A fresh options object serves each case, so an accepted line cannot pass on values left by
    // the one before.
    for (const SwitchCase& c : cases)
    {
        std::vector<const char*> argv = {"p"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        HostOptions options;
        std::string error;
        bool accepted = ParseHostOptions(int(argv.size()), argv.data(), options, error);
        // Acceptance is checked before the text, and the first argument is printed to tell the
        // cases apart when one fails.
        EXPECT_EQ(accepted, c.error == nullptr)
            << (c.arguments.empty() ? "" : c.arguments[0]) << ": " << error;
        if (c.error != nullptr)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_EQ(options.engineArguments, c.engineArguments);
    }
    const char* all[] = {"p",        "--api",     "metal-shim", "--clock", "real",
                         "--device", "ipad-air2", "--script",   "s"};
    HostOptions options;
    std::string error;
    ASSERT_TRUE(ParseHostOptions(9, all, options, error)) << error;
    EXPECT_EQ(options.api, HostRenderingAPI::kMetalShim);
    EXPECT_EQ(options.clock, HostClockMode::kReal);
    EXPECT_EQ(options.device, "ipad-air2");
    // -1 means that no limit was given. It has to differ from 0, which is a valid count: --ticks 0
    // is accepted above.
    EXPECT_EQ(options.ticks, -1);
    EXPECT_EQ(options.frames, -1);
    // Web requests reach only this machine and no URL is handed on unless asked.
    EXPECT_EQ(options.net, HostNetAccess::kLoopback);
    EXPECT_FALSE(options.openURLs);
    EXPECT_TRUE(options.adsAvailable);
    const char* noAds[] = {"p", "--ads", "unavailable"};
    ASSERT_TRUE(ParseHostOptions(3, noAds, options, error)) << error;
    EXPECT_FALSE(options.adsAvailable);
    EXPECT_EQ(options.videoShare, HostVideoShare::kAvailable);
    const struct
    {
        const char* value;
        HostVideoShare chosen;
    } videoCases[] = {{"unsupported", HostVideoShare::kUnsupported},
                      {"not-ready", HostVideoShare::kNotReady},
                      {"available", HostVideoShare::kAvailable}};
    // The options object is shared by the three runs and "available", the default, comes last. It
    // must therefore replace the "not-ready" left by the run before, which a test of the default
    // alone would not show.
    for (const auto& c : videoCases)
    {
        const char* video[] = {"p", "--video-share", c.value};
        ASSERT_TRUE(ParseHostOptions(3, video, options, error)) << error;
        EXPECT_EQ(options.videoShare, c.chosen) << c.value;
    }
}

// The size after --window is optional, so the parser has to look at the next argument and take it
// only when it has the form of a size.
TEST(HostOptions, TheWindowTakesAnOptionalSize)
{
    struct Case
    {
        std::vector<const char*> arguments;
        int width, height;
        int64_t frames;
    };
    // Without a size both dimensions are 0, and an explicit 0x0 gives the same result, so the
    // window flag, not the size, tells whether a window was asked for. A frames value of -1 shows
    // that no limit was set.
    const Case cases[] = {
        {{"--window"}, 0, 0, -1},
        {{"--window", "800x600"}, 800, 600, -1},
        // The next option is not a size: it stays an option.
        {{"--window", "--frames", "5"}, 0, 0, 5},
        {{"--window", "0x0", "--frames", "2"}, 0, 0, 2},
        {{"--frames", "3", "--window", "320x480"}, 320, 480, 3},
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> argv = {"p"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        HostOptions options;
        std::string error;
        ASSERT_TRUE(ParseHostOptions(int(argv.size()), argv.data(), options, error)) << error;
        EXPECT_TRUE(options.window);
        EXPECT_EQ(options.windowWidth, c.width);
        EXPECT_EQ(options.windowHeight, c.height);
        EXPECT_EQ(options.frames, c.frames);
    }
    // "800x600x" is no size: it is refused as an unknown argument.
    const char* trailing[] = {"p", "--window", "800x600x"};
    // Compare 99999x10 in the test above: it has the form of a size and gets a range error, while
    // this text does not have that form and so is left over as an argument of its own.
    HostOptions options;
    std::string error;
    EXPECT_FALSE(ParseHostOptions(3, trailing, options, error));
}

// Off and loopback both force reachability to 0, so the application sees no network even though
// loopback still permits requests to this machine. With access on the value is -1, the same as
// when no environment is configured.
TEST(HostEnvironment, NetChoiceDrivesAccessAndReachability)
{
    TemporaryFolder folder;
    struct Case
    {
        HostNetAccess net;
        int reachability;
    };
    const Case cases[] = {{HostNetAccess::kOff, 0}, {HostNetAccess::kLoopback, 0}, {HostNetAccess::kOn, -1}};
    for (const Case& c : cases)
    {
        HostOptions options;
        options.home = folder / "Home";
        options.net = c.net;
        options.openURLs = c.net == HostNetAccess::kOn;
        std::string error;
        ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
        EXPECT_EQ(GetHostNetAccess(), c.net);
        EXPECT_EQ(GetHostReachability(), c.reachability);
        EXPECT_EQ(GetHostOpensURLs(), options.openURLs);
        // Teardown inside the loop returns each setting to its default. The checks below therefore
        // prove that nothing carries over to the next case or to later tests.
        TeardownHostEnvironment();
        EXPECT_EQ(GetHostNetAccess(), HostNetAccess::kLoopback);
        EXPECT_EQ(GetHostReachability(), -1);
        EXPECT_FALSE(GetHostOpensURLs());
    }
}

// With automatic audio the clock decides: virtual time captures the mix, real time plays on the
// device. An explicit choice wins over the clock, as the third case shows with a device under
// virtual time.
TEST(HostEnvironment, AudioChoiceFollowsTheClockAndTheAudioOption)
{
    TemporaryFolder folder;
    struct Case
    {
        HostClockMode clock;
        HostAudioMode audio;
        AudioKit::HostOutput output;
    };
    const Case cases[] = {
        {HostClockMode::kVirtual, HostAudioMode::kAuto, AudioKit::HostOutput::kCaptureVirtual},
        {HostClockMode::kReal, HostAudioMode::kAuto, AudioKit::HostOutput::kDevice},
        {HostClockMode::kVirtual, HostAudioMode::kDevice, AudioKit::HostOutput::kDevice},
        {HostClockMode::kReal, HostAudioMode::kNull, AudioKit::HostOutput::kNull},
    };
    for (const Case& c : cases)
    {
        HostOptions options;
        options.home = folder / "Home";
        options.clock = c.clock;
        options.audio = c.audio;
        std::string error;
        ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
        EXPECT_TRUE(AudioKit::HostAudioBackendInstalled());
        const AudioKit::HostAudioChoice choice = AudioKit::GetHostAudioBackend();
        EXPECT_EQ(choice.output, c.output);
        // The capture output is the one that follows the host's clock, so it alone is given a
        // function to read the time from.
        EXPECT_EQ(choice.clockSeconds != nullptr, c.output == AudioKit::HostOutput::kCaptureVirtual);
        TeardownHostEnvironment();
        EXPECT_FALSE(AudioKit::HostAudioBackendInstalled());
    }
}

// Ties the mixer to the virtual clock: audio advances by the turns set here and not by elapsed
// real time, so the length of the file can be checked to the byte.
TEST(HostEnvironment, VirtualClockRunMixesItsTimeIntoTheAudioFile)
{
    TemporaryFolder folder;
    HostOptions options;
    options.home = folder / "Home";
    options.audioWav = folder / "run.wav";
    std::string error;
    ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
    AudioKit::System* system = nullptr;
    ASSERT_EQ(AudioKit::System_Create(&system), AudioKit::kOk);
    int drivers = 0;
    system->getNumDrivers(&drivers);
    EXPECT_EQ(drivers, 1);
    ASSERT_EQ(system->init(100, 0, nullptr), AudioKit::kOk);
    // One second of turns: 46 whole blocks of 1024 frames are due.
    SetHostClockTurn(60);
    // The update reads the clock and mixes the blocks that have become due. A partly elapsed block
    // waits, so the count is a whole number of blocks: 46 x 1024 = 47104 frames.
    system->update();
    unsigned high = 0, low = 0;
    system->getDSPClock(&high, &low);
    EXPECT_EQ(low, 46u * 1024u);
    // The system is released while the environment that supplies its output and clock still
    // exists. The file is measured after both steps, once the output has ended.
    system->release();
    TeardownHostEnvironment();
    // Opening at the end makes tellg return the file size. The 47104 frames take 8 bytes each,
    // 376832 in all, and the fixed 58 bytes bring the total to 376890.
    std::ifstream in(options.audioWav, std::ios::binary | std::ios::ate);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(size_t(in.tellg()), size_t(58 + 46 * 1024 * 8));
}

// Checks both which URLs are passed on and how: the URL must reach the program as a single
// argument with no shell in between, or the $(touch ...) inside it would run and leave a file
// behind.
TEST(SystemURLOpener, OnlyWebAndMailURLsGoOutAsOneArgument)
{
    TemporaryFolder folder;
    // "echo" stands in for the opener: it writes its one argument to the standard output it inherits,
    // which is a file here while the openers run.
    std::string record = folder / "opened.txt";
    SetHostURLOpenerProgram("echo");
    // Through a shell this would make the file.
    std::string url = "https://example.com/a?b=1&c=$(touch " + (folder / "made") + ");d";
    EXPECT_FALSE(HostOpenURLWithSystem(url)); // opening is off
    SetHostOpensURLs(true);
    struct Case
    {
        std::string url;
        bool opened;
    };
    // The scheme decides, without regard to case. Files, scripts, the application's own scheme and
    // an empty URL are turned down before a program is started.
    const Case cases[] = {
        {url, true},
        {"HTTP://example.com/", true},
        {"mailto:someone@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"kavra://deep/link", false},
        {"", false},
    };
    // Text still buffered in stdout would otherwise be written after the switch and end up among
    // the recorded URLs.
    std::fflush(stdout);
    // Keeps the real standard output so it can be put back after the openers have run.
    int saved = ::dup(1);
    // Close-on-exec applies to this descriptor alone. The copy that dup2 places on descriptor 1
    // does not inherit the flag, so the started programs still write into the file.
    int file = ::open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(file, 1);
    std::vector<bool> opened;
    // Results are collected and compared later, because a failure message printed now would go
    // into the record file.
    for (const Case& c : cases)
        opened.push_back(HostOpenURLWithSystem(c.url));
    SetHostURLOpenerProgram(folder.Path().c_str()); // a folder cannot be started
    bool folderOpened = HostOpenURLWithSystem("http://example.com/");
    // The openers run aside; wait for their three lines.
    std::string text;
    // Waits up to 500 x 10 ms, about 5 seconds, and leaves as soon as three line ends are present.
    // The whole file is read again each time, so a line seen half written is completed by a later
    // pass.
    for (int i = 0; i < 500 && std::count(text.begin(), text.end(), '\n') < 3; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ::dup2(saved, 1);
    ::close(saved);
    ::close(file);
    // Both settings belong to the process, so they go back to their defaults for the tests that
    // follow.
    SetHostOpensURLs(false);
    SetHostURLOpenerProgram(nullptr);

    for (size_t i = 0; i < opened.size(); ++i)
        EXPECT_EQ(opened[i], cases[i].opened) << cases[i].url;
    EXPECT_FALSE(folderOpened);
    std::vector<std::string> lines;
    // Cuts the text at line ends. A last piece without a line end is dropped, and "end" is
    // assigned in the condition so that the step can continue just behind it.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // The openers run side by side and may finish in any order. Sorting fixes it: upper case
    // "HTTP" comes before "https", and "mailto" last.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"HTTP://example.com/", url, "mailto:someone@example.com"}));
    // A nonzero result means the file does not exist, so the command inside the URL was passed as
    // text and not run.
    EXPECT_NE(::access((folder / "made").c_str(), F_OK), 0);
}

// An observer registers for a name and, if it wishes, for one sender. The addresses of the local
// integers serve as identities and their values are not used.
TEST(NotificationCenter, ObserversByNameAndObject)
{
    NotificationCenter center;
    std::vector<std::string> seen;
    int owner = 0, other = 0, sender = 0;
    center.AddObserver(&owner, "a", [&](const Notification& n) { seen.push_back("owner:" + n.name); });
    center.AddObserver(
        &other, "a", [&](const Notification&) { seen.push_back("other"); }, &sender);
    // This callback removes its own owner while the post that called it is still under way, so the
    // center has to cope with its list changing during delivery. The removal covers all names of
    // that owner, "a" included.
    center.AddObserver(&owner, "b",
                       [&](const Notification& n)
                       {
                           seen.push_back("b:" + *static_cast<const std::string*>(n.userInfo));
                           center.RemoveObserver(&owner);
                       });
    // An empty callback is not registered, so a later post cannot call an empty function.
    center.AddObserver(&owner, "ignored", NotificationCallback());
    EXPECT_EQ(center.CountObservers("ignored"), 0u);
    // With no sender, "other" is passed over because it waits for &sender; the second post reaches
    // both. After "b" has removed the owner, the last post finds "other" alone, which gives the
    // five entries expected below.
    center.Post("a");
    center.Post("a", &sender);
    // Passed by address and cast back by the callback, so it must be a std::string and must live
    // until Post returns.
    std::string info = "info";
    center.Post("b", nullptr, &info);
    center.Post("a", &sender);
    EXPECT_EQ(seen, (std::vector<std::string>{"owner:a", "owner:a", "other", "b:info", "other"}));
}

// A delegate that records its callbacks and what the tests ask of it per callback.
std::vector<std::string> s_Calls;
// An optional reaction of the running test, called after the entry is logged and given the call
// text without its turn. It often captures locals of the test by reference, so the fixture clears
// it before the next test.
std::function<void(const std::string&)> s_OnCall;

// Turns each delegate callback into one line of the log, so a whole run can be compared as a list
// of strings. Arguments are made part of the line, and an absent optional argument leaves no trace
// in it.
class RecordingDelegate : public ApplicationDelegate
{
public:
    // Appends "call@turn". It reads the turn from the shared application, so it works only while a
    // run is in progress. The reaction comes last, so a call that stops the loop or throws is
    // already in the log.
    void Record(const std::string& call)
    {
        s_Calls.push_back(call + "@" + std::to_string(Application::Shared()->GetTurn()));
        if (s_OnCall)
            s_OnCall(call);
    }
    bool DidFinishLaunching(const LaunchOptions& options) override
    {
        // The launch notification is added after a colon, "launch:{}" for an empty JSON object,
        // while a plain launch gives just "launch".
        Record("launch" + std::string(options.localNotification ? ":" + *options.localNotification : ""));
        return true;
    }
    void DidBecomeActive() override { Record("active"); }
    void WillResignActive() override { Record("resign"); }
    void DidEnterBackground() override { Record("background"); }
    void WillEnterForeground() override { Record("foreground"); }
    void DidReceiveMemoryWarning() override { Record("memory"); }
    void SignificantTimeChange() override { Record("time"); }
    void WillTerminate() override { Record("terminate"); }
    bool OpenURL(const std::string& url, const std::string* source, const std::string* annotation) override
    {
        // Source and annotation are null when the script gave none, so "open-url u" is logged as
        // "url:u" with nothing behind it.
        Record("url:" + url + (source ? " " + *source : "") + (annotation ? " " + *annotation : ""));
        return true;
    }
    void EngineQuitRequested() override { Record("quit"); }
    void DidReceiveLocalNotification(const std::string& notification) override
    {
        Record("local:" + notification);
    }
    void DidReceiveRemoteNotification(const std::string& notification) override
    {
        Record("remote:" + notification);
    }
    void DidRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) override
    {
        // The token arrives as raw bytes, not as the script's hexadecimal text: 0FA0 is two bytes
        // and logs "token:2 0fa0". Its digits are added just for this one expected value, so the
        // log stays printable.
        Record("token:" + std::to_string(token.size()) +
               (token == std::string("\x0f\xa0", 2) ? " 0fa0" : ""));
    }
    void DidFailToRegisterForRemoteNotificationsWithError(const std::string* error) override
    {
        // A register-error line without a text arrives as a null pointer and is logged as
        // "(none)", distinct from an empty text.
        Record("error:" + (error != nullptr ? *error : std::string("(none)")));
    }
};

// The factory registered under the class name. The application looks it up by that name and owns
// the delegate it returns.
std::unique_ptr<ApplicationDelegate> MakeRecordingDelegate()
{
    return std::make_unique<RecordingDelegate>();
}

// Gives each run a registered delegate, an empty log and a folder of its own, and takes the
// environment down afterwards, even if an assertion ended the test early.
class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registered before each test under the same name, so the order of the tests does not
        // matter.
        RegisterApplicationDelegateClass("RecordingDelegate", &MakeRecordingDelegate);
        s_Calls.clear();
        s_OnCall = nullptr;
    }
    void TearDown() override
    {
        // The reaction may refer to locals of the test body, which are gone by now; it is dropped
        // before anything else can call it.
        s_OnCall = nullptr;
        // This also runs for a test that has already torn the environment down or has not
        // configured one, so teardown must accept being called without a live environment.
        TeardownHostEnvironment();
    }
    // Returns the exit status of the run. The environment is left configured, so a test can still
    // look at it before TearDown.
    int Run(const std::string& script, std::vector<const char*> arguments)
    {
        return hosttest::RunApplication(folder, script, arguments, "RecordingDelegate");
    }
    // Holds the script and the home folder of the run. As a member it outlives TearDown, so the
    // files still exist while the environment is taken down.
    TemporaryFolder folder;
};

// Launch and activation come at turn -1, before the first turn. Events of one turn keep their
// script order. The quit at turn 4 is only reported to the delegate and the loop goes on; the
// limit of 6 lets turns 0 to 5 pass and terminates on turn 6.
TEST_F(ApplicationTest, LaunchActivationThenEventsInTurnOrderUntilTheTickLimit)
{
    int status = Run("@launch local-notification {}\n@2 resign\n@2 background\n@3 foreground\n@3 activate\n"
                     "@4 memory-warning\n@4 significant-time-change\n@4 open-url u\n@4 quit\n",
                     {"--ticks", "6"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"launch:{}@-1", "active@-1", "resign@2", "background@2",
                                                 "foreground@3", "active@3", "memory@4", "time@4", "url:u@4",
                                                 "quit@4", "terminate@6"}));
}

// Covers the events that carry data. The two local notifications double as probes: the first reads
// the reachability at turn 1, the second at turn 4, after the command of turn 3 has changed it.
TEST_F(ApplicationTest, NotificationTokenErrorAndReachabilityEvents)
{
    std::vector<int> reachability;
    s_OnCall = [&](const std::string& call)
    {
        // A prefix test: rfind with start 0 can match at the beginning only.
        if (call.rfind("local:", 0) == 0)
            reachability.push_back(GetHostReachability());
    };
    int status = Run("@1 local-notification {\"n\":1}\n@1 remote-notification {\"aps\":{\"badge\":2}}\n"
                     "@2 device-token 0FA0\n@2 register-error \"no network\"\n@2 register-error\n"
                     "@3 reachability 1\n@4 local-notification [2]\n",
                     {"--ticks", "5"});
    EXPECT_EQ(status, 0);
    // The reachability command has no entry of its own, since it changes host state without
    // calling the delegate.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"launch@-1", "active@-1", "local:{\"n\":1}@1",
                                                 "remote:{\"aps\":{\"badge\":2}}@1", "token:2 0fa0@2",
                                                 "error:no network@2", "error:(none)@2", "local:[2]@4",
                                                 "terminate@5"}));
    // The default --net loopback reports no network until the script's command says otherwise.
    EXPECT_EQ(reachability, (std::vector<int>{0, 1}));
    // The run's value goes with the environment.
    TeardownHostEnvironment();
    EXPECT_EQ(GetHostReachability(), -1);
}

// Shows how posted blocks, the display link and script events interleave. An interval of 3 that
// starts at turn 1 fires at 1, 4 and 7, and the frame limit of 3 ends the run on turn 8.
TEST_F(ApplicationTest, BlocksRunOnALaterTurnAndTheLinkFiresAtItsInterval)
{
    std::vector<int64_t> frames;
    std::vector<double> times;
    s_OnCall = [&](const std::string& call)
    {
        // Limits the setup to the activation at launch; a later "active" must not install a second
        // display link.
        if (call != "active" || Application::Shared()->GetTurn() != -1)
            return;
        // Even a delay of zero does not run the block inside this callback. It waits for the next
        // turn and logs "block@0". The inner functions keep references to frames and times, which
        // belong to the test body and outlive the run.
        MainQueueAfter(0.0,
                       [&]
                       {
                           s_Calls.push_back("block@" + std::to_string(Application::Shared()->GetTurn()));
                           Application::Shared()->SetDisplayLink(
                               [&]
                               {
                                   frames.push_back(Application::Shared()->GetTurn());
                                   times.push_back(GetTimeSinceStartup());
                                   // Queued from within a frame, so it is held for the following
                                   // turn: frames 1 and 4 give "queued@2" and "queued@5". The
                                   // block of frame 7 would be due on turn 8, where termination
                                   // comes first.
                                   MainQueueAsync(
                                       [] {
                                           s_Calls.push_back(
                                               "queued@" + std::to_string(Application::Shared()->GetTurn()));
                                       });
                               },
                               3);
                       });
    };
    EXPECT_EQ(Run("@4 resign\n", {"--frames", "3"}), 0);
    EXPECT_EQ(frames, (std::vector<int64_t>{1, 4, 7}));
    // A resign is delivered before that turn's frame; the block queued by a frame runs on the next turn;
    // the turn after the last frame terminates before anything else.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"launch@-1", "active@-1", "block@0", "queued@2", "resign@4",
                                                 "queued@5", "terminate@8"}));
    // Guards the indexing on the next line. Three turns of virtual time are 3/60, or 0.05 seconds,
    // apart from rounding.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], 3.0 / 60.0, 1e-9);
}

TEST_F(ApplicationTest, DelayedBlocksRunAtTheFirstTurnAtOrAfterTheirDelay)
{
    // Queued at turn -1 (launch): a delay rounds up to whole turns of 1/60 s, counted from that turn.
    s_OnCall = [&](const std::string& call)
    {
        if (call != "active" || Application::Shared()->GetTurn() != -1)
            return;
        // Worked from turn -1: 0.02 s is 1.2 turns and 0.03 s is 1.8, both rounded up to 2, so
        // turn 1. 0.035 s is 2.1 turns, rounded up to 3, so turn 2. Zero still waits for one turn,
        // turn 0.
        for (double delay : {0.0, 0.02, 0.03, 0.035})
            MainQueueAfter(delay,
                           [delay]
                           {
                               s_Calls.push_back(std::to_string(int(delay * 1000)) + "ms@" +
                                                 std::to_string(Application::Shared()->GetTurn()));
                           });
    };
    EXPECT_EQ(Run("", {"--ticks", "4"}), 0);
    // Launch, activation and the four blocks must all be present before the range below is cut
    // out, or its iterators would run past the end.
    ASSERT_GE(s_Calls.size(), 6u);
    const std::vector<std::string> blocks(s_Calls.begin() + 2, s_Calls.begin() + 6);
    EXPECT_EQ(blocks, (std::vector<std::string>{"0ms@0", "20ms@1", "30ms@1", "35ms@2"}));
}

// The run has no tick limit, so Stop alone ends it. The background event of the same turn is
// dropped, no "terminate" is delivered, and the value given to Stop becomes the exit status.
TEST_F(ApplicationTest, StopEndsTheLoopWithItsStatusAndNothingMoreIsDelivered)
{
    s_OnCall = [](const std::string& call)
    {
        if (call == "resign")
            Application::Shared()->Stop(1);
    };
    EXPECT_EQ(Run("@1 resign\n@1 background\n@2 activate\n", {}), 1);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"launch@-1", "active@-1", "resign@1"}));
    // The shared application exists for the length of a run, so callers outside one must expect
    // null.
    EXPECT_EQ(Application::Shared(), nullptr);
}

// Stop takes effect before the loop has begun: neither the activation nor a first turn follows.
TEST_F(ApplicationTest, AStopDuringLaunchSkipsTheActivation)
{
    s_OnCall = [](const std::string& call)
    {
        if (call == "launch")
            Application::Shared()->Stop(1);
    };
    EXPECT_EQ(Run("", {}), 1);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"launch@-1"}));
}

// A script's terminate ends the run in order: the delegate is told, the status is 0, and the
// resign behind it on the same turn is not delivered. Observers get the matching notifications in
// the same sequence as the callbacks.
TEST_F(ApplicationTest, TerminateAndTheNotificationsThatFollowTheCallbacks)
{
    std::vector<std::string> posted;
    int observer = 0;
    for (const char* name : {kApplicationDidFinishLaunchingNotification,
                             kApplicationDidBecomeActiveNotification, kApplicationWillTerminateNotification})
        NotificationCenter::Default().AddObserver(&observer, name,
                                                  [&](const Notification& n) { posted.push_back(n.name); });
    EXPECT_EQ(Run("@3 terminate\n@3 resign\n", {}), 0);
    // The default center outlives this test while the callbacks refer to its local list, so they
    // are removed before that list goes away.
    NotificationCenter::Default().RemoveObserver(&observer);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"launch@-1", "active@-1", "terminate@3"}));
    EXPECT_EQ(posted, (std::vector<std::string>{kApplicationDidFinishLaunchingNotification,
                                                kApplicationDidBecomeActiveNotification,
                                                kApplicationWillTerminateNotification}));
}

TEST_F(ApplicationTest, AnUnknownDelegateClassIsRefused)
{
    ::testing::internal::CaptureStderr();
    // The class lookup fails before a run starts. The result is status 1 and a message on standard
    // error, and no arguments are needed to get that far.
    EXPECT_EQ(Application::Run(0, nullptr, "NoSuchDelegate"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Unable to instantiate the application delegate NoSuchDelegate\n");
}

// Follows the home folder through three set-ups: a given folder, a temporary one, and a failure
// caused by an unreadable script.
TEST(HostEnvironment, HomeFoldersAndTheEnginesRoot)
{
    TemporaryFolder folder;
    HostOptions options;
    options.home = folder / "Home";
    std::string error;
    ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
    EXPECT_EQ(HostHomeDirectory(), folder / "Home");
    // The engine's folder functions must point below the given home, so a run leaves the real
    // user's folders alone.
    EXPECT_EQ(GetCachesDirectory(), EngineString((folder / "Home/Library/Caches").c_str()));
    EXPECT_EQ(GetDocumentsDirectory(), EngineString((folder / "Home/Documents").c_str()));
    TeardownHostEnvironment();
    EXPECT_EQ(HostHomeDirectory(), "");

    // Without --home a temporary HOME is made and removed again.
    ASSERT_TRUE(ConfigureHostEnvironment(HostOptions(), error)) << error;
    // Copied while the environment is up, because HostHomeDirectory returns an empty text after
    // teardown and the path is needed once more below.
    std::string temporary = HostHomeDirectory();
    EXPECT_TRUE(IsDirectoryCreated((temporary + "/tmp").c_str()));
    TeardownHostEnvironment();
    EXPECT_FALSE(IsDirectoryCreated(temporary.c_str()));

    options.script = folder / "missing.txt";
    EXPECT_FALSE(ConfigureHostEnvironment(options, error));
    EXPECT_EQ(error, "--script " + (folder / "missing.txt") + ": the file cannot be read");
}

// A folder used to run as an empty script and /dev/zero to be read without end.
TEST(HostScriptFile, AScriptMustBeARegularFileOrAFIFOOfBoundedSize)
{
    TemporaryFolder folder;
    std::string error;
    EventScript script;
    // A folder and two character devices. The type of the file is what rules them out, before any
    // content counts: /dev/null would read as an empty script and /dev/zero would not end.
    for (const std::string& refused : {folder.Path(), std::string("/dev/zero"), std::string("/dev/null")})
    {
        EXPECT_FALSE(LoadEventScript(refused, script, error)) << refused;
        EXPECT_EQ(error, "--script " + refused + ": not a regular file or a FIFO");
    }
    const std::string large = folder / "large.txt";
    {
        // The inner scope closes the stream, so the full size is on disk before the script is
        // loaded.
        std::ofstream out(large, std::ios::binary);
        // One byte over the limit. The text is a single comment line, which would be a valid
        // script if it were shorter, so size is the sole reason to refuse it.
        out << std::string(kMaxEventScriptBytes + 1, '#');
    }
    EXPECT_FALSE(LoadEventScript(large, script, error));
    EXPECT_EQ(error, "--script " + large + ": the script is larger than 4 MiB");

    // A FIFO is read to its end; an endless writer is cut at the limit.
    const std::string pipe = folder / "events.fifo";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A second thread is needed because opening a FIFO blocks until the other end is opened too;
    // writer and loader on one thread would wait forever.
    std::thread writer(
        [&]
        {
            std::ofstream out(pipe, std::ios::binary);
            const std::string chunk(65536, '#');
            // Writes in blocks of 65536 bytes until the limit has been passed. The loader may stop
            // reading sooner, and the check of the stream then ends the loop.
            for (size_t written = 0; written <= kMaxEventScriptBytes && out; written += chunk.size())
                out << chunk;
        });
    EXPECT_FALSE(LoadEventScript(pipe, script, error));
    EXPECT_EQ(error, "--script " + pipe + ": the script is larger than 4 MiB");
    // The thread refers to the path above, and destroying a thread that has not been joined would
    // terminate the process.
    writer.join();

    HostOptions options;
    options.home = folder / "Home";
    options.script = folder.Path();
    // The same check must hold when the script is named through the options, with the same message
    // passed up.
    EXPECT_FALSE(ConfigureHostEnvironment(options, error));
    EXPECT_EQ(error, "--script " + folder.Path() + ": not a regular file or a FIFO");
}

TEST(HostDeathTest, AnAssertionNamesItsPlaceAndAborts)
{
    // This style starts the test program anew for the child instead of just forking, which matters
    // in a process where other tests have used threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The expected output is a regular expression, so the asterisks and brackets of the message
    // are escaped. The child must die by SIGABRT; a normal exit with a failure status would not
    // pass.
    EXPECT_EXIT(HandleAssertionFailure("-[Controller start:]", "Controller.cpp", 12, "started twice"),
                ::testing::KilledBySignal(SIGABRT),
                "\\*\\*\\* Assertion failure in -\\[Controller start:\\], Controller.cpp:12\nstarted twice");
    // Without a file name the message puts a placeholder in its place but keeps the line number.
    EXPECT_EXIT(HandleAssertionFailure("m", nullptr, 3, "t"), ::testing::KilledBySignal(SIGABRT),
                "Assertion failure in m, <Unknown File>:3");
}

int s_HandlerCalls = 0;
// Leaves its mark on standard error because the death test runs it in a child process: the parent
// sees the child's output but none of its variables.
void CountingHandler(const HostException& exception)
{
    ++s_HandlerCalls;
    std::fprintf(stderr, "handled %s\n", exception.name.c_str());
}

// Order matters here: the handler's line has to come before the termination message, and the
// process must still abort after the handler returns.
TEST_F(ApplicationTest, AnUncaughtExceptionReachesTheHandlerThenAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Set before the death test statement. The child repeats the test from its start up to that
    // statement, so it installs the handler and the reaction for itself.
    SetUncaughtExceptionHandler(&CountingHandler);
    s_OnCall = [](const std::string& call)
    {
        // Thrown from inside a delegate callback, so the exception has to pass through the
        // application's loop before it counts as uncaught.
        if (call == "resign")
            throw HostException{"NSInternalInconsistencyException", "bad state", {}};
    };
    // The run takes place in the child alone; the parent's log stays empty, and the check rests on
    // the signal and the text.
    EXPECT_EXIT(
        Run("@1 resign\n", {}), ::testing::KilledBySignal(SIGABRT),
        "handled NSInternalInconsistencyException\n\\*\\*\\* Terminating app due to uncaught exception "
        "'NSInternalInconsistencyException', reason: 'bad state'");
    // The handler is process-wide and would otherwise stay installed for later tests.
    SetUncaughtExceptionHandler(nullptr);
}
} // namespace
