#pragma once

#include <QString>
#include <optional>

// The role a password typed on the start screen opens. Passwords compare exactly: case-sensitive,
// untrimmed, any length, empty included. When both stored passwords are equal the administrator
// wins. A password that was not loaded (nullopt) matches nothing.
enum class LoginRole { Administrator, User, Refused };

LoginRole CheckPassword(const QString &typed, const std::optional<QString> &adminPassword,
                        const std::optional<QString> &userPassword);
