#include "overview/RightsReportPrinter.h"

#include "platform/base/PlatformError.h"

#include <QFile>
#include <QFont>
#include <QPrinter>
#include <QTextDocument>

namespace rightsreport {

void print(const QString &html, QPrinter &printer)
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
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PlatformError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    file.close();

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("Dorvane"));
    print(html, printer);
    if (QFile(path).size() == 0)
        throw PlatformError(QStringLiteral("%1: the report could not be written").arg(path));
}

} // namespace rightsreport
