#pragma once

struct ProgramState;
class CardWriter;
class IssueRecorder;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class Table;

// The controls of the "Options" box of the Readers page.
struct ReaderCardOptions {
    QRadioButton *RadioButton1 = nullptr; // "Existing reader"
    QRadioButton *RadioButton2 = nullptr; // "Change system code"
    QRadioButton *RadioButton3 = nullptr; // "New reader"
    QLineEdit *Edit2 = nullptr;           // the old system code
    QLabel *Label17 = nullptr;            // "Old code"
    QCheckBox *CheckBox1 = nullptr;       // "Clear memory of lost cards"
};

// "Save to card" on the Readers page: writes a configuration card for the current reader, with card
// number 0 and the system code the chosen mode names; and the mode choice, which shows the "Old code"
// edit only for "Change system code". Nothing is written to any table; the card written is recorded
// when a recorder is given.
class ReaderCardIssuer {
public:
    ReaderCardIssuer(ProgramState &state, CardWriter &writer, Table &readers,
                     const ReaderCardOptions &options, IssueRecorder *recorder = nullptr);
    ReaderCardIssuer(const ReaderCardIssuer &) = delete;
    ReaderCardIssuer &operator=(const ReaderCardIssuer &) = delete;

    void Button12Click();     // "Save to card"
    void RadioButton1Click(); // "Existing reader"
    void RadioButton2Click(); // "Change system code"
    void RadioButton3Click(); // "New reader"

private:
    void showOldCode(bool visible);

    ProgramState &m_state;
    CardWriter &m_writer;
    Table &m_readers;
    ReaderCardOptions m_options;
    IssueRecorder *m_recorder;
};
