#include "overview/RightsReportPrinter.h"

#include "platform/base/PlatformError.h"
#include "platform/files/SafeFile.h"

#include <QBuffer>
#include <QFont>
#include <QPdfWriter>
#include <QTextDocument>

namespace rightsreport {

void print(const QString &html, QPagedPaintDevice &printer)
{
    QTextDocument document;
    // In points: a font the program sized in pixels would print at the printer's own tiny pixels.
    QFont font = document.defaultFont();
    font.setPointSize(10);
    document.setDefaultFont(font);
    document.setHtml(html);
    document.print(&printer);
}

void savePdf(const QString &html, const QString &title, const QString &path)
{
    // Laid out in memory (a report is small), then written through the one file writer: a failure
    // leaves the file that was there, never half a PDF.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200); // as a high-resolution printer lays it out
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Dorvane"));
        print(html, writer);
    }
    if (pdf.isEmpty())
        throw PlatformError(QStringLiteral("%1: the report could not be laid out").arg(path));
    files::writeFileAtomically(path, pdf, 0600);
}

} // namespace rightsreport
