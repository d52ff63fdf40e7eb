#pragma once

// Motion: what the skeletal animator plays. It adds to a named object the list of its users (controllers,
// override controllers, animators), linked both ways, which it tells when it changes.

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/UserList.h"

class Motion : public NamedObject
{
    DECLARE_OBJECT_CLASS(Motion, NamedObject)

    Motion(MemoryLabel label, ObjectCreateMode mode);
    ~Motion() override;

    // Links the user's list with this motion's users, both ways.
    virtual void AddUser(UserList& user);
    virtual bool IsAnimatorMotion() const = 0;

    UserList& GetUsers() { return m_Users; }

protected:
    UserList m_Users;
};
