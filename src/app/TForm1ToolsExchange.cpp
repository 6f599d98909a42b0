#include "app/TForm1.h"

#include "app/ImportUsersTool.h"

void TForm1::addExchangeTools()
{
    addImportUsersItem(*this);
}
