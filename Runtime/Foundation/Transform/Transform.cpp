#include "Runtime/Foundation/Transform/Transform.h"

Transform::Transform(MemoryLabel label, ObjectCreateMode mode)
    : Component(label, mode), m_PendingChangeMask(kPositionChanged | kRotationChanged | kScaleChanged),
      m_WantsChangeMessage(0), m_Children(kMemDynamicArray)
{
}

Transform::~Transform() = default;

bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* walk = this; walk != nullptr; walk = walk->GetParent())
        if (walk == &other)
            return true;
    return false;
}

int Transform::FindChild(const Transform& child) const
{
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i].Get() == &child)
            return int(i);
    return -1;
}

void Transform::RemoveChild(const Transform& child)
{
    int index = FindChild(child);
    if (index >= 0)
        m_Children.erase(m_Children.begin() + index);
}

void Transform::RemoveFromParent()
{
    Transform* parent = GetParent();
    if (parent != nullptr)
        parent->RemoveChild(*this);
    m_Father = LazyPtr<Transform>();
}

void Transform::TakeLocalStateOf(const Transform& /*dropped*/)
{
    m_PendingChangeMask |= kPositionChanged | kRotationChanged | kScaleChanged;
}
