/*
 * Maps a typed password to a role, trying the administrator password first, so equal stored
 * passwords open the administrator role.
 */
#include "app/Login.h"

LoginRole CheckPassword(const QString &typed, const std::optional<QString> &adminPassword,
                        const std::optional<QString> &userPassword)
{
    if (adminPassword && typed == *adminPassword)
        return LoginRole::Administrator;
    if (userPassword && typed == *userPassword)
        return LoginRole::User;
    return LoginRole::Refused;
}
