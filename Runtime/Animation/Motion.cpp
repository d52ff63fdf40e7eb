/*
 * Passes the motion itself to its user list and links users mutually.
 */
#include "Runtime/Animation/Motion.h"

Motion::Motion(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode), m_Users(this) {}

Motion::~Motion() = default;

void Motion::AddUser(UserList& user)
{
    UserList::LinkMutual(user, m_Users);
}
