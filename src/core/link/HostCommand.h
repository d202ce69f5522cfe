#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// One host command, built from its parts, so that it knows which of its words an
// answer must repeat and where the answer's value begins. No I/O.
class HostCommand {
public:
    // No command: nothing to send, and no answer answers it.
    HostCommand() = default;

    // A named parameter command: code (DV, DC, XR, XW), table, column, the row's
    // numbers, then the value, which may be empty (a read's) or left off altogether.
    // The answer repeats every word but the value.
    static HostCommand param(const QString& code, const QString& table, const QString& column,
        const QStringList& rowWords = QStringList(), const std::optional<QString>& value = std::nullopt);
    // A numbered program command: code (PV, PC), directory code, the three-digit
    // program code, then the value. The answer repeats the first three.
    static HostCommand numbered(
        const QString& code, const QString& directory, int program, const QString& value = QString());
    // A query sent whole (PV CF 001, VT ...): the answer repeats every word, and the
    // value follows them.
    static HostCommand query(QByteArrayView text);
    // A line as the user typed it: any answer is its answer.
    static HostCommand raw(QByteArrayView text);

    bool isNull() const { return m_bytes.isEmpty(); }
    const QString& text() const { return m_text; }
    // The bytes that go out.
    const QByteArray& bytes() const { return m_bytes; }
    // How many of the command's first words its answer repeats; 0 when any answer will do.
    int echoWords() const { return m_echoWords; }

    // True when the answer is to this command, not a late answer to another.
    bool answeredBy(QByteArrayView answer) const;
    // The value after the repeated words: the first word, or for a text every word
    // with the blanks between them collapsed. A text may be empty, a number may not;
    // false (value untouched) when the answer has no value where it belongs.
    bool valueIn(QByteArrayView answer, bool wholeText, QString& value) const;

private:
    HostCommand(QString text, int echoWords);

    QString m_text;
    QByteArray m_bytes;
    int m_echoWords = 0;
};
