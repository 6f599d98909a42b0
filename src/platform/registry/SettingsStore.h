#pragma once

#include <QString>
#include <cstdint>

// The per-user settings key, opened and closed at each use. A backend keeps one named key of the
// current user with typed values: 32-bit integers and texts (other types are kept as they are, so
// that reading one as an integer or a text can tell "wrong type").
//
// Reads and writes act on the key opened last. Failures are thrown as PlatformError with the
// registry's own messages:
//   "Failed to get data for '%s'"   an integer value that is missing or holds more than four bytes
//   "Invalid data type for '%s'"    a value of another type than the one asked for
//   "Failed to set data for '%s'"   no key is open, or the value could not be stored (a backend
//                                   adds where the key is kept and the system's cause)
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // Where the key is kept, as the operator would look for it (for a file backend, the file).
    virtual QString keyLocation(const QString &keyName) const = 0;

    // Opens the key. Without canCreate a missing key is not created and false is returned; with it
    // a missing key is created at once (empty). False also when the key cannot be created; later
    // reads and writes then fail. A key that exists but cannot be read throws PlatformError.
    virtual bool openKey(const QString &keyName, bool canCreate) = 0;
    virtual void closeKey() = 0;
    virtual bool hasOpenKey() const = 0;

    virtual bool valueExists(const QString &name) const = 0;
    // Whether the key gives the value more than once (a hand-edited file can; a registry cannot).
    virtual bool valueGivenTwice(const QString &name) const
    {
        Q_UNUSED(name);
        return false;
    }
    virtual int32_t readInteger(const QString &name) const = 0;
    virtual QString readString(const QString &name) const = 0; // a missing value reads as empty text
    virtual void writeInteger(const QString &name, int32_t value) = 0;
    virtual void writeString(const QString &name, const QString &value) = 0;
};

// Opens a key for the lifetime of a scope and closes it again, also when a read or write throws.
class OpenSettingsKey {
public:
    OpenSettingsKey(SettingsStore &store, const QString &keyName, bool canCreate)
        : m_store(store), m_opened(store.openKey(keyName, canCreate))
    {}
    ~OpenSettingsKey() { m_store.closeKey(); }
    OpenSettingsKey(const OpenSettingsKey &) = delete;
    OpenSettingsKey &operator=(const OpenSettingsKey &) = delete;

    bool opened() const { return m_opened; }

private:
    SettingsStore &m_store;
    bool m_opened;
};
