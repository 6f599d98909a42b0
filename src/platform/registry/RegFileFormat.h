#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The Windows registry export format REGEDIT4 as used for the settings file:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\SoftwareRegQ5]
//   "Port"=dword:00000001
//   "sys_nr"="1"
//
// Texts are written quoted with \\ and \" escaped; a text holding a line break or another control
// character is written as hex(1): with its UTF-8 bytes and a closing 00, so every text survives a
// round trip. Values of other types (hex:, hex(N):) are kept byte for byte. The file is UTF-8.
namespace regfile {

enum RegType : uint32_t { String = 1, ExpandString = 2, Binary = 3, Dword = 4 };

struct Value {
    enum class Form { Quoted, Dword, Hex };

    QString name; // "" for the default value written as @
    Form form = Form::Quoted;
    uint32_t type = String; // registry type; for Hex the number in hex(N) (3 for plain hex:)
    QString text;           // Quoted
    uint32_t dword = 0;     // Dword
    QByteArray bytes;       // Hex

    static Value fromText(const QString &name, const QString &text);
    static Value fromDword(const QString &name, uint32_t value);

    // Size of the data as the registry would report it (texts as UTF-16 with the closing 0).
    qsizetype dataSize() const;
    bool isText() const { return type == String || type == ExpandString; }
    // The text of a text value (Quoted, or hex(1)/hex(2) bytes as UTF-8 without closing zeros).
    QString textValue() const;
};

struct Section {
    QString path; // e.g. HKEY_CURRENT_USER\SoftwareRegQ5
    QList<Value> values;
    // The values the file gives more than once (the last one counts), as first spelt. A serialized
    // section gives each value once.
    QStringList givenTwice = {};

    // Value names match without regard to case, as in the registry.
    const Value *find(const QString &name) const;
    // Replaces a value of the same name in place (keeping the name as first written), else
    // appends it.
    void set(const Value &value);
};

struct Document {
    QList<Section> sections;

    Section *find(const QString &path);
    const Section *find(const QString &path) const;
};

struct ParseError {
    int line = 0; // 1-based; 0 for faults of the whole file
    QString reason;
};

// Parses a whole file. A file that is not REGEDIT4, or holds a line that cannot be read, gives a
// ParseError naming the line; nothing is ever guessed.
struct ParseResult {
    std::optional<Document> document;
    ParseError error;
};
ParseResult parse(const QByteArray &content);

QByteArray serialize(const Document &document);

} // namespace regfile
