// One owned car as a profile stores it: the input is JSON text (UTF-8) read by the game's JSON reader; the
// root and, when present, its "car" member go through the car reader. A car that comes back must be
// complete (model, specification, kit and both finishes), must write again, and its written object must read
// back into a car with the same model. Text the JSON reader refuses ends in its managed exception; anything
// else (a crash, another exception, an incomplete car) is a finding.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Game/App/Json/JsonNode.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/ProfileSaveContext.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/UiKitRuntime.h"

namespace
{
[[noreturn]] void Finding(const char* what)
{
    std::fprintf(stderr, "fuzz: garage car: %s\n", what);
    std::abort();
}

void CheckCar(game::JsonNode* object)
{
    vantor::Ref<game::GarageCar> car = game::ProfileSaveContext::ReadGarageCar(object);
    if (!car)
        return;
    if (!car->carInfo || !car->spec || !car->bodyKit || !car->bodyFinish || !car->rimFinish)
        Finding("a loaded car is incomplete");
    vantor::Ref<game::JsonNode> written = game::ProfileSaveContext::BuildCarObject(car.Get());
    vantor::Ref<game::JsonNode> reread = game::JsonNode::Parse(written->ToCompactString());
    vantor::Ref<game::GarageCar> again = game::ProfileSaveContext::ReadGarageCar(reread.Get());
    if (!again || again->carInfo.Get() != car->carInfo.Get())
        Finding("a written car does not read back");
    // The figures read the specification, the torque text and the level records.
    (void)car->GetPower();
    (void)car->GetCarClass();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    if (!fuzz::StartGameRuntime())
        Finding("the managed runtime did not start on the game image");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vantor::Ref<vantor::ManagedString> text =
        vantor::StringNewWithLength(reinterpret_cast<const char*>(data), size);
    vantor::Ref<game::JsonNode> root;
    try
    {
        root = game::JsonNode::Parse(text.Get());
    }
    catch (const vantor::ManagedException&)
    {
        return 0; // the reader's own refusal
    }
    if (!root)
        return 0;
    try
    {
        CheckCar(root.Get());
        vantor::Ref<game::JsonNode> member = root->Get(game::texts::kGarageCarMember);
        // (A placeholder equals none; asking it for its object would create the member.)
        if (game::JsonNode::NotEquals(member.Get(), nullptr))
            CheckCar(member.Get());
    }
    catch (const vantor::ManagedException& e)
    {
        char message[vantor::kExceptionMessageBufferSize];
        vantor::ExceptionGetMessageUtf8(e.GetObject(), message, sizeof message);
        std::fprintf(stderr, "fuzz: garage car: raised %s: %s\n", e.GetObject()->klass->name, message);
        std::abort();
    }
    return 0;
}
