#pragma once

// The rig of the web tests: the services' rig with the shell's connection layer (loopback only), the
// account server's in-process stand-in as the base address (through the environment setting), the
// runner's and the busy overlay's prefabs (the overlay under a UI root), the standard popup, the
// preferences store in a temporary folder, and frames run until the replies have come. Every log line
// of a test is captured; none may hold a text the test marked as secret.

#include <functional>
#include <string>
#include <vector>

#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/App/Tests/Support/AccountStandIn.h"
#include "Game/App/Web/WebRequestRunner.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace game
{
struct LoadingOverlay;
struct UiFader;
} // namespace game

namespace apptest
{
using TextList = vantor::List<vantor::Ref<vantor::ManagedString>>;

// Records what the services hand their callbacks, in order.
struct WebRecorder : vantor::Object
{
    VANTOR_DECLARE_CLASS(WebRecorder);
    vantor::Ref<TextList> successes;
    vantor::Ref<TextList> failures;
    int32_t done; // parameterless callbacks

    static WebRecorder* New();
    game::TextCallback* Success();
    game::TextCallback* Failure();
    vantor::Action* Done();
    std::vector<std::string> Successes() const;
    std::vector<std::string> Failures() const;
    size_t Calls() const;
};

class WebTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Frames of the player loop (each followed by a short real pause, so replies arrive) until `done`
    // holds or `seconds` of real time have passed; whether it held.
    bool FramesUntil(const std::function<bool()>& done, double seconds = 20.0);
    void Frames(int count);
    // Loads a localisation table of (key, English text) rows.
    void UseTexts(const std::vector<std::pair<std::string, std::string>>& rows);
    // Texts no captured log line may contain.
    void MarkSecret(const std::string& text) { secrets.push_back(text); }

    static game::WebRequestRunner* Runner() { return game::WebRequestRunner::GetInstance(); }
    static game::LoadingOverlay* Overlay();
    game::UiFader* OverlayFader();
    static vantor::ManagedString* Url(const char* path);
    // The fields of a request as (name, value) pairs.
    static accountstub::FormFields FieldsOf(const StandInRequest& request) { return request.fields; }

    AccountStandIn standIn;
    ScopedLogCapture log;
    std::vector<std::string> secrets;
    std::string prefsFolder;
    ::GameObject* uiRoot = nullptr;
};
} // namespace apptest
