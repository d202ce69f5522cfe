/*
 * Sends one parameter of one row to or from the controller as a numbered command: "PC" to write or
 * "PV" to read, then a two-letter or two-digit directory code, a three-digit parameter code looked
 * up in CDeviceCodes, and the value. directoryCode maps the parameter's home table and column to
 * that directory code. numberedParam builds the command, exchanges it, checks the result, logs
 * rejections and stores a read value back into the parameter. Both subdirectory entry points hand
 * the whole walk to pass with its numbered flag set. The write side first asks alreadyWritten, so
 * a subdirectory reached twice in one selection is sent once.
 */
#include "core/app/CDownloadLog.h"
#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/link/ComStream.h"
#include "core/link/TarnProtocol.h"
#include "core/model/CDeviceCodes.h"
#include "core/model/CDirectory.h"
#include "core/model/ControllerLayout.h"
#include "core/transfer/CTransfer.h"

// The checks run in order, so inj_sys_config columns listed in configInjColumns give "CF" and its
// other columns fall through to "SY". Meter and product codes carry a one-based slot, so a row
// whose slotOfRow is 2 gives "M3", and recipe row 4 gives "05". An unknown table yields an empty
// string, which numberedParam reports as an error.
QString CTransfer::directoryCode(const QString& table, const QString& column, int row)
{
    static const QStringList configTables
        = { ControllerLayout::kLoadArmLayout, QStringLiteral("pulse_in_config"), QStringLiteral("pulse_out_config"),
              QStringLiteral("dig_in_config"), QStringLiteral("dig_out_config"), QStringLiteral("analog_io_config") };
    static const QStringList configInjColumns = { QStringLiteral("num_inj_used"), QStringLiteral("inj_pulse_mode_type"),
        QStringLiteral("inj_error_count"), QStringLiteral("inj_error_reset"), QStringLiteral("inj_error_amt") };
    static const QStringList systemTables
        = { ControllerLayout::kSystemTable, ControllerLayout::kSecurityTable, QStringLiteral("alarm_config"),
              QStringLiteral("user_alarm_config"), QStringLiteral("comm_config"), QStringLiteral("serial_port_config"),
              ControllerLayout::kPromptTable, QStringLiteral("injector_config"), QStringLiteral("inj_fc_config") };
    if (configTables.contains(table) || (table == QLatin1String("inj_sys_config") && configInjColumns.contains(column)))
        return QStringLiteral("CF");
    if (systemTables.contains(table) || table == QLatin1String("inj_sys_config"))
        return QStringLiteral("SY");
    if (table == ControllerLayout::kArmTable)
        return QStringLiteral("AR");
    if (table == ControllerLayout::kMeterTable)
        return QStringLiteral("M%1").arg(ControllerLayout::slotOfRow(row) + 1);
    if (table == ControllerLayout::kProductTable)
        return QStringLiteral("P%1").arg(ControllerLayout::slotOfRow(row) + 1);
    if (table == ControllerLayout::kRecipeTable)
        return QString::asprintf("%02d", row + 1);
    if (table == ControllerLayout::kRecipeInjectorTable)
        return QString::asprintf("%02d", ControllerLayout::recipeOfRow(row) + 1);
    return QString();
}

CTransfer::Step CTransfer::numberedParam(CDirectory& dir, CParam& p, int row, bool write)
{
    // These parameters are not exchanged but still count as a progress step, so the bar reaches
    // its end: read-only parameters on a write, directories with no address, and "_no" columns.
    if ((write && p.isReadOnly()) || addressFor(dir) == 0 || p.columnName.endsWith(QLatin1String("_no")))
        return stepProgress(QString()) ? Step::Next : Step::Stop;
    QString table, column;
    homeOf(dir, p, table, column);
    const QString directory = directoryCode(table, column, row);
    if (directory.isEmpty()) {
        reportMessage(QStringLiteral("Error: the table name %1 could not be identified...").arg(table));
        return Step::Stop;
    }
    // The code table is searched by table, column and the row's instance. Without a match no
    // command can be formed and the walk stops.
    const s_tarn_static_data_rec* rec
        = CDeviceCodes::instance().find(table, column, CDeviceCodes::instanceOfRow(table, row));
    if (!rec) {
        reportMessage(
            QStringLiteral("Error: the parameter could not be identified:\r\n%1, %2, %3").arg(table, column).arg(row));
        return Step::Stop;
    }
    // A value the layout counts as null is sent as nothing, leaving the command's last word empty.
    QString value = p.displayFormat(row);
    if (ControllerLayout::isNull(value))
        value.clear();
    // With directory "SY" and code 7, a write reads "PC SY 007 " followed by the value.
    const QString command = QStringLiteral("%1 %2 %3 %4")
                                .arg(write ? QStringLiteral("PC") : QStringLiteral("PV"), directory,
                                    QString::asprintf("%03d", rec->code), value);
    ++m_exchanges;
    const QByteArray sent = command.toLocal8Bit();
    // An empty result from sendCommand counts as a failed transmission: the visit is marked failed
    // and the walk stops at once.
    if (m_protocol.sendCommand(sent).isEmpty()) {
        m_visitFailed = true;
        m_protocol.reportError(QStringLiteral("Error in transmission of %1").arg(p.description), MsgButtons::OkCancel);
        return Step::Stop;
    }
    QByteArray answer;
    // The answer repeats the code, the directory code and the program code.
    const int status = m_protocol.receiveEcho(sent, answer, 3);
    noteSilence(status);
    if (status != ComStream::StatusOk)
        m_visitFailed = true;
    // Silence recorded by noteSilence ends the walk before any rejection is logged or the user is
    // asked.
    if (m_stoppedAnswering)
        return Step::Stop;
    // A rejection is logged with the controller's reason and the walk goes on. Any other fault
    // lets the user abort, retry the same parameter or ignore it.
    if (status == ComStream::Rejected) {
        m_log.add(write ? QStringLiteral("Unable to Program %1 %2 to %3 : %4")
                              .arg(dir.displayName(row), p.description, value, m_protocol.rejectionText())
                        : QStringLiteral("Unable to read %1 %2  : %3")
                              .arg(dir.displayName(row), p.description, m_protocol.rejectionText()));
    } else if (status != ComStream::StatusOk) {
        switch (m_protocol.reportError(QString(), MsgButtons::AbortRetryIgnore)) {
        case IDABORT:
            return Step::Stop;
        case IDRETRY:
            return Step::Retry;
        default:
            break;
        }
    } else if (!write) {
        // The value follows the directory and program codes, every word of it.
        QString read;
        if (parseAnswer(answer, 2, true, read))
            p.setValue(read, row);
    }
    // Progress text is built only when textDue allows. The read line shows the answer from its
    // fourth byte on, after a fixed "PV" label.
    const QString text = !textDue() ? QString()
        : write                     ? QStringLiteral("Downloading %1...\n    %2").arg(dir.displayName(row), command)
                                    : QStringLiteral("Reading %1...\n    Command: %2\n    Response: PV %3")
                      .arg(dir.displayName(row), command, QString::fromLocal8Bit(answer.mid(3)));
    return stepProgress(text) ? Step::Next : Step::Stop;
}

bool CTransfer::readSubdirectoryNumbered(CSubdirectory& sub) { return pass(sub, false, true); }

bool CTransfer::writeSubdirectoryNumbered(CSubdirectory& sub) { return alreadyWritten(sub) || pass(sub, true, true); }
