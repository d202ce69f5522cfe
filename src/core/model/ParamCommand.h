#pragma once

#include <QByteArray>
#include <QString>

// The command that reads or writes one parameter row, or its security level, on the
// current controllers (DV, DC, XR, XW), and the value in its answer.
namespace ParamCommand {

enum Mode { Change = 0, Read = 1, ReadLevel = 2, WriteLevel = 3 };

struct Command {
    QString text; // empty when the table has no command form
    int tokens = -1; // words between the two-letter code and the value
};

Command build(int mode, const QString& table, const QString& column, int row, QString value);
// The word of an answer (echoed code already there) that holds the value.
bool parseAnswer(const QByteArray& answer, int tokens, bool wholeText, QString& value);

} // namespace ParamCommand
