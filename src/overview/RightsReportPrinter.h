#pragma once

#include <QString>

class QPagedPaintDevice;

// Lays out a report given as HTML on a printer's pages, or into a PDF file.
namespace rightsreport {

void print(const QString &html, QPagedPaintDevice &printer);
// Writes the PDF file (mode 0600) through the platform's file writer; a file that cannot be written is
// a PlatformError naming it, the step and the cause.
void savePdf(const QString &html, const QString &title, const QString &path);

} // namespace rightsreport
