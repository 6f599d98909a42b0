/*
 * Keeps each settings key as a REGEDIT4 file and serves typed reads and writes from an in-memory
 * copy of it. openKey either parses the whole file through readDocument or, when allowed, creates
 * the folder and a one-section file through createKey. The parsed document then sits in m_key
 * until closeKey. Reads look values up only in that copy. Each write serializes a changed copy
 * through the replaceable file writer and adopts it only after the file was written. m_noKey
 * records why no key is open, so a write without a key can name the file and the cause.
 */
#include "platform/registry/RegFileSettingsStore.h"

#include "platform/base/PlatformError.h"
#include "platform/files/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Cap of 1 MiB on a settings file; a bigger one is refused as damaged rather than read.
constexpr qint64 LargestSettingsFile = 1024 * 1024;

QString sectionPathFor(const QString &keyName)
{
    return QStringLiteral("HKEY_CURRENT_USER\\") + keyName;
}

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// A key name is one path component: no separators, no control characters, not . or ..
bool isValidKeyName(const QString &keyName)
{
    // Brackets are refused too, since the name ends up inside the [section] header of the file.
    return !keyName.isEmpty() && keyName != QLatin1String(".") && keyName != QLatin1String("..") &&
           !keyName.contains(QLatin1Char('/')) && !keyName.contains(QLatin1Char('\\')) &&
           !keyName.contains(QLatin1Char('[')) && !keyName.contains(QLatin1Char(']')) &&
           !hasControlCharacter(keyName);
}

[[noreturn]] void failedToGet(const QString &name)
{
    throw PlatformError(QStringLiteral("Failed to get data for '%1'").arg(name));
}

// The registry's message first, then the file and the system's cause, so the operator can act.
[[noreturn]] void failedToSet(const QString &name, const QString &file, const QString &cause)
{
    throw PlatformError(
        QStringLiteral("Failed to set data for '%1'.\nThe settings file %2 cannot be written: %3.")
            .arg(name, QDir::toNativeSeparators(file), cause));
}

// Makes the folder (mode 0700) and any missing folders above it; returns what failed, else "".
QString makeFolder(const QString &path, mode_t mode = S_IRWXU)
{
    const QFileInfo info(path);
    if (info.isDir())
        return {};
    const QString parent = info.absolutePath();
    // Missing ancestors are made first, by recursion that stops at the root (whose parent is
    // itself) or at the first existing folder; they get mode 0777 before the umask, while only the
    // settings folder itself gets the mode asked for.
    if (parent != info.absoluteFilePath() && !QFileInfo::exists(parent)) {
        const QString failure = makeFolder(parent, S_IRWXU | S_IRWXG | S_IRWXO);
        if (!failure.isEmpty())
            return failure;
    }
    if (::mkdir(QFile::encodeName(path).constData(), mode) != 0)
        return QStringLiteral("cannot create the folder %1: %2")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

[[noreturn]] void invalidType(const QString &name)
{
    throw PlatformError(QStringLiteral("Invalid data type for '%1'").arg(name));
}

} // namespace

QString replaceSettingsFile(const QString &path, const QByteArray &data)
{
    try {
        files::writeFileAtomically(path, data, S_IRUSR | S_IWUSR);
    } catch (const PlatformError &error) {
        QString failure = error.message();
        // Lowercases the first letter because the text is placed after "cannot be written: " in
        // failedToSet's message.
        failure[0] = failure[0].toLower(); // it follows a colon in the store's message
        return failure;
    }
    return {};
}

RegFileSettingsStore::RegFileSettingsStore(const QString &folder, FileReplacer replaceFile)
    : m_folder(folder), m_replaceFile(std::move(replaceFile))
{}

QString RegFileSettingsStore::defaultFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is treated like an unset one.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("dorvane"));
}

QString RegFileSettingsStore::filePath(const QString &keyName) const
{
    return QDir(m_folder).filePath(keyName + QStringLiteral(".reg"));
}

QString RegFileSettingsStore::keyLocation(const QString &keyName) const
{
    return QDir::toNativeSeparators(filePath(keyName));
}

bool RegFileSettingsStore::openKey(const QString &keyName, bool canCreate)
{
    // Closing first means a failed open never leaves the previous key open; the default cause
    // stands for a missing file opened without canCreate.
    closeKey();
    m_noKey = {filePath(keyName), QStringLiteral("it does not exist")};
    if (!isValidKeyName(keyName)) {
        m_noKey.cause = QStringLiteral("'%1' is not a valid key name").arg(keyName);
        return false;
    }
    const QString path = m_noKey.filePath;
    const QFileInfo info(path);
    // A symlink counts even when its target is missing, so a dangling link is read (and its
    // failure reported) rather than replaced by a new file.
    if (info.exists() || info.isSymLink()) {
        m_key = OpenKey{sectionPathFor(keyName), path, readDocument(path)};
        return true;
    }
    if (!canCreate)
        return false;
    return createKey(keyName, path);
}

regfile::Document RegFileSettingsStore::readDocument(const QString &path) const
{
    QFile file(path);
    // The folder check runs before open, so when it hits, no open was tried, error() is still
    // NoError, and the message says it is a folder.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Cannot read the settings file %1: %2")
                                .arg(QDir::toNativeSeparators(path), file.error() == QFileDevice::NoError
                                                                         ? QStringLiteral("it is a folder")
                                                                         : file.errorString()));
    if (file.size() > LargestSettingsFile)
        throw PlatformError(QStringLiteral("The settings file %1 is damaged: it is larger than %2 bytes")
                                .arg(QDir::toNativeSeparators(path))
                                .arg(LargestSettingsFile));
    // size() was checked just above, so this reads the whole file.
    const regfile::ParseResult result = regfile::parse(file.read(LargestSettingsFile + 1));
    if (!result.document) {
        const QString where =
            result.error.line > 0 ? QStringLiteral("line %1: ").arg(result.error.line) : QString();
        throw PlatformError(QStringLiteral("The settings file %1 is damaged: %2%3")
                                .arg(QDir::toNativeSeparators(path), where, result.error.reason));
    }
    return *result.document;
}

bool RegFileSettingsStore::createKey(const QString &keyName, const QString &path)
{
    // The folder is made only when a key is being created, never on a plain open; an empty result
    // means success.
    m_noKey.cause = makeFolder(m_folder);
    if (!m_noKey.cause.isEmpty())
        return false;
    regfile::Document document;
    // The new file holds just the empty section, so the key exists from now on, before any value
    // is written, and a later open reads it back.
    document.sections.append(regfile::Section{sectionPathFor(keyName), {}});
    m_noKey.cause = m_replaceFile(path, regfile::serialize(document));
    if (!m_noKey.cause.isEmpty())
        return false;
    m_key = OpenKey{sectionPathFor(keyName), path, document};
    return true;
}

void RegFileSettingsStore::closeKey()
{
    // Keeps the file path so that a write after closing names the file with the cause "not open".
    if (m_key)
        m_noKey = {m_key->filePath, QStringLiteral("the settings key is not open")};
    m_key.reset();
}

const regfile::Value *RegFileSettingsStore::findValue(const QString &name) const
{
    if (!m_key)
        return nullptr;
    // A file whose section is missing or named otherwise reads as having no values.
    const regfile::Section *section = m_key->document.find(m_key->sectionPath);
    return section ? section->find(name) : nullptr;
}

bool RegFileSettingsStore::valueExists(const QString &name) const
{
    return findValue(name) != nullptr;
}

int32_t RegFileSettingsStore::readInteger(const QString &name) const
{
    const regfile::Value *value = findValue(name);
    // As the registry does: a value that does not fit the four bytes asked for cannot be read at
    // all; one that fits but is of another type is the wrong type.
    if (!value || value->dataSize() > 4)
        failedToGet(name);
    if (value->type != regfile::Dword)
        invalidType(name);
    // The cast keeps the bit pattern: dword:ffffffff reads as -1.
    if (value->form == regfile::Value::Form::Dword)
        return int32_t(value->dword);
    // A shorter hex(4) value is padded with zeros and read little-endian: bytes 01 02 become 01 02
    // 00 00, which is 513.
    QByteArray bytes = value->bytes;
    bytes.resize(4, '\0');
    return qFromLittleEndian<int32_t>(bytes.constData());
}

QString RegFileSettingsStore::readString(const QString &name) const
{
    // Unlike readInteger, a missing value is not an error here, but a missing key is.
    if (!m_key)
        failedToGet(name);
    const regfile::Value *value = findValue(name);
    // Empty data is checked before the type, so an empty value of any type reads as empty text.
    if (!value || value->dataSize() == 0)
        return {};
    if (!value->isText())
        invalidType(name);
    return value->textValue();
}

void RegFileSettingsStore::writeInteger(const QString &name, int32_t value)
{
    // The cast keeps the bits: -1 is stored as dword:ffffffff.
    writeValue(regfile::Value::fromDword(name, uint32_t(value)));
}

void RegFileSettingsStore::writeString(const QString &name, const QString &value)
{
    writeValue(regfile::Value::fromText(name, value));
}

void RegFileSettingsStore::writeValue(const regfile::Value &value)
{
    if (!m_key)
        failedToSet(value.name, m_noKey.filePath, m_noKey.cause);
    // The name is refused before any change, so neither the file nor the copy in memory is
    // touched.
    if (hasControlCharacter(value.name))
        failedToSet(value.name, m_key->filePath, QStringLiteral("the value name holds a control character"));
    // Works on a copy: m_key->document is replaced only after the file was written, so a failed
    // write leaves memory matching the file on disk.
    regfile::Document changed = m_key->document;
    regfile::Section *section = changed.find(m_key->sectionPath);
    if (!section) {
        // A file read without this key's section gets one appended, and its other sections are
        // kept.
        changed.sections.append(regfile::Section{m_key->sectionPath, {}});
        section = &changed.sections.last();
    }
    section->set(value);
    // The whole document is written again, so every other value and section goes back out
    // unchanged.
    const QString failure = m_replaceFile(m_key->filePath, regfile::serialize(changed));
    if (!failure.isEmpty())
        failedToSet(value.name, m_key->filePath, failure);
    m_key->document = std::move(changed);
}
