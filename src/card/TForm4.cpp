#include "card/TForm4.h"

TForm4::TForm4(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Information about card "));
}
