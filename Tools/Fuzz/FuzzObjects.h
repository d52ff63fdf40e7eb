#pragma once
// What the operation sequence targets share about the game objects an input makes (FuzzSupport.cpp
// implements it): a pool the input picks from, and adding components.

#include <cstddef>
#include <vector>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace fuzz
{
// The game objects an operation sequence made, by instance ID (up to kMaxObjects; once full, a new one
// takes the place the input picks). Destroyed ones are found no more.
class GameObjectPool
{
public:
    static constexpr size_t kMaxObjects = 16;

    explicit GameObjectPool(InputReader& input) : m_Input(input) {}
    GameObject* Pick();
    template <class T> T* PickComponent()
    {
        GameObject* object = Pick();
        return object != nullptr ? object->QueryComponent<T>() : nullptr;
    }
    void Remember(GameObject* object);
    const std::vector<int>& IDs() const { return m_Objects; }

private:
    InputReader& m_Input;
    std::vector<int> m_Objects;
};

// A component of class T added to the game object; null when the engine refuses it.
template <class T> T* AddTo(GameObject& object)
{
    EngineString error;
    return static_cast<T*>(AddComponent(object, T::kClassID, nullptr, &error));
}
} // namespace fuzz
