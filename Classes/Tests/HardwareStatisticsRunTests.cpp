/*
 * Starts the player in child processes and checks when it sends its hardware statistics report and
 * what that report holds. Callbacks inside the child print name=value lines about the engine's
 * state and, with a loopback server, the raw HTTP request that arrived. The parent then picks that
 * output apart with Seen and FormFields and compares the two views. Runs within a test depend on
 * the stored "StatsDone" preference: the first test needs its first run to leave it behind, the
 * second needs it to stay unset.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/Host/HostEnvironment.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Player/PlayerLoop/PlayerState.h"
#include "Runtime/Player/Tests/Web/LoopbackHttpServer.h"
#include "Runtime/Player/Web/WWW.h"
#include "Runtime/Player/Web/WWWBackend.h"
#include "Runtime/iOS/HardwareStatistics.h"
#include "Runtime/iOS/PlatformUtilities.h"
#include "Runtime/iOS/SystemInformation.h"

namespace
{
const std::string kReportSalt = "0123456789abcdefghijKLMNOPQR";

// The form body's fields in order.
std::vector<std::pair<std::string, std::string>> FormFields(const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    size_t from = 0;
    // The <= gives an empty piece its own entry: "a=1&" yields ("a","1") and ("",""), and an empty
    // body yields one pair of empty strings. A stray separator thus shows up in the field count.
    while (from <= body.size())
    {
        size_t end = body.find('&', from);
        std::string field = body.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // Only the first '=' splits, so "a=b=c" becomes ("a","b=c"); a piece without one becomes a
        // name with an empty value. Nothing is unescaped, so callers compare against the encoded
        // form.
        size_t equals = field.find('=');
        fields.emplace_back(field.substr(0, equals),
                            equals == std::string::npos ? "" : field.substr(equals + 1));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return fields;
}

// The value of a "name=value" line the run printed, or "(none)".
std::string Seen(const std::string& text, const std::string& name)
{
    // The leading newline ties the name to the start of a line, so asking for "id" can't match
    // inside "uuid=". It also means that a line at the very start of the text isn't found.
    const size_t at = text.find("\n" + name + "=");
    if (at == std::string::npos)
        return "(none)";
    // Skips the newline, the name and the '='. On a last line without a newline, the count below
    // becomes huge and substr stops at the end of the text.
    const size_t from = at + name.size() + 2;
    return text.substr(from, text.find('\n', from) - from);
}

class HardwareStatisticsRunTest : public shelltest::ShellRunTest
{
protected:
    // Runs three frames in a child process. The first link frame prints what it sees of the report and
    // what the running engine describes, and pumps the request until its answer is in (5 s at most); the
    // end of the run prints whether the request was released.
    // With a server, the child starts one on 127.0.0.1 for one request, adds its URL as the endpoint and
    // prints the request it received between "request-begin" and "request-end".
    shelltest::RunResult RunReport(std::vector<std::string> arguments, const std::string& salt,
                                   bool withServer = false)
    {
        // Static because two callbacks share it without capturing it: the one that extends the
        // arguments creates the server, and the one at the end of the run reads and destroys it.
        static std::unique_ptr<webtest::LoopbackServer> s_Server;
        // Goes in front so that a caller's list may end with "--" and further arguments without
        // the frame count landing behind that marker.
        arguments.insert(arguments.begin(), {"--frames", "3"});
        return RunInChild(
            arguments,
            [salt](int frame)
            {
                if (frame != 3)
                    return;
                WWW* request = GetPlayerState().hardwareStatisticsRequest;
                const HardwareStatisticsValues values = GatherHardwareStatisticsValues();
                // The order of the parts matters: the test hashes this text and expects the
                // report's "hash" field to match.
                const std::string mixed = salt + values.uuid.c_str() + values.os.c_str() +
                                          values.cpu.c_str() + values.gfxName.c_str() +
                                          values.gfxVendor.c_str() + values.gfxVersion.c_str();
                // Starts with a newline because Seen needs one before each name. HasKey is asked
                // first so that an absent preference prints differently from an empty one.
                std::printf("\nrequest=%d\nstatsdone=%s\nbody=%s\nmixed=%s\nuuid=%s\n", request != nullptr,
                            PlayerPrefs::HasKey("StatsDone") ? PlayerPrefs::GetString("StatsDone").c_str()
                                                             : "(unset)",
                            BuildHardwareStatisticsBody(values, salt.c_str()).c_str(), mixed.c_str(),
                            values.uuid.c_str());
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                // With no request the loop is skipped at once, so runs that send nothing don't
                // wait for the deadline.
                while (request != nullptr && !request->IsDownloadFinished() &&
                       std::chrono::steady_clock::now() < until)
                {
                    UpdateWebRequests();
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            },
            []
            {
                // A run that never had a request also prints 1 here, so the value says something
                // only together with request=1.
                std::string text = std::string("\nreleased=") +
                                   (GetPlayerState().hardwareStatisticsRequest == nullptr ? "1" : "0") + "\n";
                if (s_Server != nullptr)
                {
                    s_Server->Join();
                    // The end marker follows the last byte of the request directly, with no added
                    // newline, so the body can be compared exactly.
                    text += "request-begin\n" + s_Server->Request() + "request-end\n";
                    s_Server.reset();
                }
                return text;
            },
            [withServer](std::vector<std::string>& all)
            {
                if (!withServer)
                    return;
                s_Server = std::make_unique<webtest::LoopbackServer>("200 OK", "thanks", 1);
                all.insert(all.end(), {"--hwstats-url", s_Server->URL("/HWStats.cgi")});
            });
    }
};
} // namespace

TEST_F(HardwareStatisticsRunTest, TheFirstStartPostsTheReportOnceAndReleasesItAtShutdown)
{
    // The salt is given twice, as a flag for the engine and as an argument for the callback. The
    // two must be equal, or the body and hash comparisons fail.
    shelltest::RunResult run =
        RunReport({"--device", "iphone5s", "--hwstats-salt", kReportSalt}, kReportSalt, true);
    ASSERT_EQ(run.status, 0) << run.log;
    // A reference, so it shows the second run's output once run is assigned again below; checks on
    // the first run must come before that.
    const std::string& seen = run.stdoutText;
    EXPECT_EQ(Seen(seen, "request"), "1");
    EXPECT_EQ(Seen(seen, "statsdone"), "yes");
    // Released by the player's shutdown.
    EXPECT_EQ(Seen(seen, "released"), "1");

    const size_t begin = seen.find("request-begin\n");
    const size_t end = seen.rfind("request-end\n");
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos && end > begin) << seen;
    // 14 is the length of "request-begin\n". With begin at 100 and end at 400, this takes 286
    // characters from 114.
    const std::string request = seen.substr(begin + 14, end - begin - 14);
    EXPECT_EQ(request.rfind("POST /HWStats.cgi HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos)
        << request;
    EXPECT_NE(request.find("\r\nX-Kavra-Version: 4.7.2f1\r\n"), std::string::npos) << request;
    const std::string body = request.substr(request.find("\r\n\r\n") + 4);

    // Exactly what the running engine describes, field by field.
    EXPECT_EQ(body, Seen(seen, "body"));
    const std::vector<std::pair<std::string, std::string>> fields = FormFields(body);
    const char* names[] = {"os",       "cpu",   "gfxname", "gfxvendor", "gfxversion", "gfxdriver",
                           "cpucount", "ram",   "vram",    "screen",    "platform",   "flags",
                           "hash",     "appId", "uuid",    "model",     "kavra",      "build"};
    // Fatal on a mismatch, since the loop and the fixed indexes below rely on exactly 18 entries.
    ASSERT_EQ(fields.size(), 18u) << body;
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i].first, names[i]);
    // Values are still form-encoded here, with '+' for each space; the hash check below uses the
    // plain "iPhone OS 8.1".
    EXPECT_EQ(fields[0].second, "iPhone+OS+8.1");
    EXPECT_EQ(fields[9].second, "640+x+1136");
    EXPECT_EQ(fields[10].second, "8");
    // The bundle's build settings: a debug build with dynamic batching; the null device has neither depth
    // textures nor shadow samplers.
    EXPECT_EQ(fields[11].second, "-1073739582");
    EXPECT_EQ(fields[13].second, "com.Company.ProductName");
    EXPECT_EQ(fields[14].second, Seen(seen, "uuid"));
    EXPECT_EQ(fields[15].second, "iPhone6,1");
    EXPECT_EQ(fields[16].second, "4.7.2f1");
    EXPECT_EQ(fields[17].second, "4.7.2f1");
    // The hash is the digest of the salt and the unescaped texts.
    const std::string mixed = Seen(seen, "mixed");
    EXPECT_EQ(mixed.rfind(kReportSalt + Seen(seen, "uuid") + "iPhone OS 8.1", 0), 0u) << mixed;
    uint8_t digest[16];
    ComputeMD5(mixed.data(), mixed.size(), digest);
    EXPECT_EQ(fields[12].second, BytesToHexString(digest, 16).c_str());

    // The next start finds "StatsDone" and sends nothing.
    run = RunReport({"--device", "iphone5s", "--hwstats-url", "http://127.0.0.1:9/HWStats.cgi"}, kReportSalt);
    // This run had an endpoint, so request=0 comes from the stored preference and not from a
    // missing URL.
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(Seen(run.stdoutText, "request"), "0");
    EXPECT_EQ(Seen(run.stdoutText, "statsdone"), "yes");
}

TEST_F(HardwareStatisticsRunTest, OffWithoutAnEndpointInBatchModeAndForAnEndpointThatIsNotAllowed)
{
    const char kRefused[] =
        "Hardware statistics are not sent: the endpoint must be an https URL, or http to this machine";
    const struct
    {
        std::vector<std::string> arguments;
        bool refused;
    } cases[] = {
        {{}, false},
        {{"--hwstats-url", ""}, false},
        {{"-batchmode", "--hwstats-url", "http://127.0.0.1:9/HWStats.cgi"}, false},
        {{"--hwstats-url", "http://127.0.0.1:9/HWStats.cgi", "--", "-automated"}, false},
        {{"--hwstats-url", "ftp://127.0.0.1/HWStats.cgi"}, true},
        {{"--hwstats-url", "http://stats.example.invalid/HWStats.cgi"}, true},
        {{"--hwstats-url", "http://127.0.0.1@stats.example.invalid/HWStats.cgi"}, true},
    };
    for (const auto& c : cases)
    {
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments.back();
        shelltest::RunResult run = RunReport(c.arguments, kReportSalt);
        ASSERT_EQ(run.status, 0) << label << run.log;
        EXPECT_EQ(Seen(run.stdoutText, "request"), "0") << label;
        // Nothing was attempted, so a later start with an endpoint still reports.
        EXPECT_EQ(Seen(run.stdoutText, "statsdone"), "(unset)") << label;
        size_t first = run.log.find(kRefused);
        EXPECT_EQ(first != std::string::npos, c.refused) << label << run.log;
        if (first != std::string::npos)
        {
            // Searching on from just past the first hit proves that the message is logged once per
            // run.
            EXPECT_EQ(run.log.find(kRefused, first + 1), std::string::npos) << label;
        }
    }
}
