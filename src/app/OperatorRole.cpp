#include "app/OperatorRole.h"

#include "app/ProgramState.h"

OperatorRole RoleForPassword(const QString &typed, const ProgramState &state)
{
    if (typed == state.AdminPassword)
        return OperatorRole::Administrator;
    if (typed == state.UserPassword)
        return OperatorRole::User;
    return OperatorRole::Rejected;
}
