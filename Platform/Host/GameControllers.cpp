/*
 * Keeps the one process-wide pad list and the switch that hides it from name lookups; pads stay
 * connected while the switch is off.
 */
#include "Platform/Host/GameControllers.h"

#include <cstring>

namespace
{
GameControllerClass s_Class;
bool s_Available = true;
} // namespace

void GameController::PressPause()
{
    if (m_PausedHandler)
        m_PausedHandler(*this);
}

GameControllerClass* GameControllerClass::FindByName(const char* name)
{
    return s_Available && name != nullptr && std::strcmp(name, "GCController") == 0 ? &s_Class : nullptr;
}

void GameControllerClass::Connect(int number, GameController::Profile profile)
{
    // Dropping the number first keeps numbers unique, and the new pad joins at the end: pads 1, 2
    // become 2, 1 when 1 reconnects.
    Disconnect(number);
    m_Controllers.push_back(std::make_shared<GameController>(number, profile));
}

void GameControllerClass::Disconnect(int number)
{
    std::erase_if(m_Controllers, [number](const auto& pad) { return pad->GetNumber() == number; });
}

GameController* GameControllerClass::Find(int number)
{
    for (const auto& pad : m_Controllers)
        if (pad->GetNumber() == number)
            return pad.get();
    return nullptr;
}

void SetGameControllerFrameworkAvailable(bool available)
{
    s_Available = available;
}

void ResetGameControllers()
{
    s_Available = true;
    // Disconnect removes at least the front pad, so the loop ends.
    while (!s_Class.Controllers().empty())
        s_Class.Disconnect(s_Class.Controllers().front()->GetNumber());
}
