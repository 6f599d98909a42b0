#pragma once

#include <QString>
#include <QStringView>

// Text as the searches compare it: lower case and without diacritics, so that "lodz" finds "Łódź".
// The Polish letters are mapped directly (Ł and ł have no decomposition); any other letter loses
// the marks of its canonical decomposition.
namespace textfold {

QString fold(QStringView text);
// Appends the folded text to out, reusing its capacity.
void appendFolded(QStringView text, QString &out);

} // namespace textfold
