#pragma once

#include <QString>

struct ProgramState;

// The two operator roles, told apart by the password typed on the start screen alone.
enum class OperatorRole { Rejected, Administrator, User };

// The login check: the typed text against the administrator password first, then against the
// user password. Both compare exactly (case-sensitive, no trimming); an empty password is valid.
// When the two passwords are equal the administrator role wins.
OperatorRole RoleForPassword(const QString &typed, const ProgramState &state);
