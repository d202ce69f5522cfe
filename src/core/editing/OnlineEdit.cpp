/*
 * Sends one edited value to the controller over the document's link protocol. It aims the protocol
 * at the row's address and sends a change command built by ParamCommand from the value's display
 * text. A success may then send a second command for the security level. The link's state follows
 * the answer: a refusal leaves it read-only, and an accepted value brings it online.
 */
#include "core/editing/OnlineEdit.h"

#include "core/app/CDownloadLog.h"
#include "core/config/CBrivaneDoc.h"
#include "core/editing/ParamCommand.h"
#include "core/link/CConnection.h"
#include "core/link/ComStream.h"
#include "core/link/TarnProtocol.h"
#include "core/model/CDirectory.h"
#include "core/model/ControllerLayout.h"

namespace OnlineEdit {

bool send(CBrivaneDoc& doc, const CDirectory& dir, const CParam& p, int row, int levelIndex)
{
    TarnProtocol* protocol = doc.link().protocol();
    CDownloadLog& log = CDownloadLog::instance();
    if (!protocol)
        return false;
    const CLinkSettings& s = doc.settings();
    // The address depends on the table and row as well as on the link's arm and communication
    // addresses.
    protocol->setAddress(ControllerLayout::addressOfRow(dir.tableName(), row, s.armAddress, s.comAddress));

    QString value = p.displayFormat(row);
    // Trailing spaces of the formatted value are dropped before it is sent.
    while (value.endsWith(QLatin1Char(' ')))
        value.chop(1);
    const HostCommand cmd = ParamCommand::build(ParamCommand::Change, dir.tableName(), p.columnName, row, value);
    QByteArray answer;
    // A table with no command form counts as a protocol error, and nothing is sent.
    const int status = cmd.isNull() ? int(ComStream::ProtocolError) : protocol->exchange(cmd, answer);
    if (status != ComStream::StatusOk) {
        if (status == ComStream::Rejected) {
            log.add(QStringLiteral("Unable to set %1 %2 to %3 \n").arg(dir.displayName(row), p.description, value));
            doc.setConnectionState(ConnectionState::ReadOnly);
        } else {
            // Failures other than a refusal log an empty entry and leave the link state alone.
            log.add(QString());
        }
        return false;
    }
    if (doc.connectionState() < ConnectionState::Online)
        doc.setConnectionState(ConnectionState::Online);
    if (levelIndex >= 0 && levelIndex != p.securityLevelIndex) {
        const HostCommand level = ParamCommand::build(
            ParamCommand::WriteLevel, dir.tableName(), p.columnName, row, QString::number(levelIndex + 1));
        // A failed level write is only logged; the value already went through, so send still
        // reports success.
        if (protocol->exchange(level, answer) != ComStream::StatusOk)
            log.add(QStringLiteral("Unable to set security level %1 for %2 %3\n")
                        .arg(levelIndex + 1)
                        .arg(dir.displayName(row), p.description));
    }
    return true;
}

} // namespace OnlineEdit
