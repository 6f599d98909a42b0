#pragma once

#include <QString>

// The role a password typed on the start screen opens. Passwords compare exactly: case-sensitive,
// untrimmed, any length, empty included. When both stored passwords are equal the administrator
// wins.
enum class LoginRole { Administrator, User, Refused };

LoginRole CheckPassword(const QString &typed, const QString &adminPassword, const QString &userPassword);
