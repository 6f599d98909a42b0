#pragma once

#include <QString>

class QPrinter;

// Lays out a report given as HTML on a printer's pages, or into a PDF file.
namespace rightsreport {

void print(const QString &html, QPrinter &printer);
// Writes the PDF file; a file that cannot be written is a PlatformError naming it and the cause.
void savePdf(const QString &html, const QString &title, const QString &path);

} // namespace rightsreport
