#pragma once
// What the operation sequence targets share about the game objects an input makes (FuzzSupport.cpp
// implements it): a pool the input picks from, and adding components.

#include <cmath>
#include <cstddef>
#include <vector>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Transform/Transform.h"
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
    // A new game object ("Fuzz", with a transform) under a picked parent for one draw in three, placed at
    // position() (drawn after the parent), remembered.
    template <class DrawPosition> void Make(DrawPosition position)
    {
        GameObject* parent = m_Input.U8() % 3 == 0 ? Pick() : nullptr;
        GameObject* object = CreateGameObjectWithComponents("Fuzz", "Transform", nullptr);
        if (parent != nullptr)
            object->GetTransform().SetParent(&parent->GetTransform());
        object->GetTransform().SetPosition(position());
        Remember(object);
    }
    // A picked game object's transform moved to vector(), turned number() radians about the axis (0 x,
    // 1 y, 2 z), scaled by vector(), or given a picked parent (or none).
    template <class DrawVector, class DrawNumber>
    void MoveTransform(int axis, DrawVector vector, DrawNumber number)
    {
        GameObject* object = Pick();
        if (object == nullptr)
            return;
        Transform& transform = object->GetTransform();
        switch (m_Input.U8() % 4)
        {
        case 0:
            transform.SetPosition(vector());
            break;
        case 1:
        {
            const float half = number() * 0.5f;
            float q[3] = {0.0f, 0.0f, 0.0f};
            q[axis] = std::sin(half);
            transform.SetRotation(Quaternionf(q[0], q[1], q[2], std::cos(half)));
            break;
        }
        case 2:
            transform.SetLocalScale(vector());
            break;
        default:
        {
            GameObject* parent = Pick();
            transform.SetParent(parent != nullptr ? &parent->GetTransform() : nullptr);
            break;
        }
        }
    }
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
