/*
 * Folds text for search one character at a time: ASCII only has A to Z lowered, the Polish letters
 * go through a lookup table, and any other character is decomposed and stripped of its non-spacing
 * marks.
 */
#include "platform/base/TextFold.h"

namespace textfold {

namespace {

// The Polish letters with diacritics, capitals and small, and the plain letter each folds to.
constexpr char16_t PolishLetters[] = u"ĄĆĘŁŃÓŚŹŻąćęłńóśźż";
// Index-aligned with PolishLetters: the capital and small forms both map to the small plain
// letter, so Ł at index 3 and ł at index 12 both give l.
constexpr char16_t PlainLetters[] = u"acelnoszzacelnoszz";

void appendDecomposed(QChar letter, QString &out)
{
    // Canonical decomposition splits é into e and a combining acute accent; the mark is dropped
    // and the rest lowered.
    const QString decomposed = QString(letter).normalized(QString::NormalizationForm_D);
    for (const QChar part : decomposed) {
        if (part.category() != QChar::Mark_NonSpacing)
            out.append(part.toLower());
    }
}

} // namespace

void appendFolded(QStringView text, QString &out)
{
    for (const QChar letter : text) {
        const char16_t code = letter.unicode();
        if (code < 0x80) {
            out.append(code >= u'A' && code <= u'Z' ? QChar(code + (u'a' - u'A')) : letter);
            continue;
        }
        bool polish = false;
        for (int i = 0; PolishLetters[i] != 0; ++i) {
            if (PolishLetters[i] == code) {
                out.append(QChar(PlainLetters[i]));
                polish = true;
                break;
            }
        }
        if (!polish)
            appendDecomposed(letter, out);
    }
}

QString fold(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    appendFolded(text, folded);
    return folded;
}

} // namespace textfold
