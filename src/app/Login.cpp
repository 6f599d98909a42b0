#include "app/Login.h"

LoginRole CheckPassword(const QString &typed, const QString &adminPassword, const QString &userPassword)
{
    if (typed == adminPassword)
        return LoginRole::Administrator;
    if (typed == userPassword)
        return LoginRole::User;
    return LoginRole::Refused;
}
