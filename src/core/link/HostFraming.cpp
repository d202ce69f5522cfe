/*
 * Port-free helpers of the host protocol. They build terminal and minicomputer frames with a
 * two-digit address and an XOR checksum, escape binary payloads with ESC pairs, and read rejection
 * numbers. They also name rejections and status words from four tables, test whether an answer
 * repeats a command's words, and render bytes for the log. The tables are read only by
 * rejectionText; nothing keeps state between calls.
 */
#include "core/link/HostFraming.h"

#include <QList>

#include <climits>

namespace HostFraming {

namespace {

    // Indexed directly by the number after NO, from 0 to 42.
    const char* const kNoTexts[] = {
        "Invalid Command",
        "In Program Mode",
        "Tarnvik IV Released",
        "Value out of Range",
        "Flow Active",
        "No Transaction Ever Done",
        "Operation Not Allowed",
        "Wrong Control Mode",
        "Transaction In Progress",
        "Alarm Condition",
        "Storage Full",
        "Operation Out of Sequence",
        "Power Failed During Transaction",
        "Comm Authorized",
        "Program Code Not Used",
        "Keypad/Display in Use",
        "Ticket Not In Printer",
        "No Keypad Data Pending",
        "No Transaction In Progress",
        "Option Not Installed",
        "Start after Stop Delay",
        "Permissive Delay Active",
        "Print Request Pending",
        "No Meter Enabled",
        "Must be in Program Mode",
        "Ticket Alarm During Transaction",
        "Volume Type Not Selected",
        "Exactly 1 Recipe Must be Enabled",
        "Batch Limit Reached",
        "Checking Entries",
        "Product/Recipe/Additive Not Assigned",
        "Invalid for Current Configuration",
        "No Key Ever Pressed",
        "Maximum active arms exceeded",
        "Transaction Not Standby",
        "Swing Arm out of Position",
        "Card-In Required",
        "Data Not Available",
        "Multiple Additives Enabled On Meter",
        "No Current Batch On This Arm",
        "Invalid Operation on virtual Arm",
        "No pending transaction reports",
        "LAST_NOXX",
    };

    // Indexed by the code minus 90, for codes 90 to 100.
    const char* const kNo9xTexts[] = {
        "Minicomputer Protocol Required",
        "Buffer Allocation Failure",
        "Keypad Locked",
        "Data Recall Failure",
        "Not in Program Mode",
        "Security Access Not Available",
        "Data Request Queued - Retry Later",
        "Busy - Archiving in Progress",
        "Undefined Error",
        "Tarnvik IV Internal Error",
        "LAST_NO9X",
    };

    // Binary status words 0x8000 to 0x802F, indexed by the word minus 0x8000.
    const char* const kStatusWordTexts[] = {
        "Empty Configuration",
        "Block Not Found",
        "Bad Message Format",
        "Block Out of Sequence",
        "Invalid Flash Data",
        "Data too large for Target Buffer",
        "Bad CRC",
        "No Configuration Available",
        "Download Already in Progress",
        "Bad Database Identifier",
        "In Program Mode",
        "Tarnvik IV Released",
        "Value Out of Range",
        "Flow Active",
        "No Transaction Ever Done",
        "Operation Not Allowed",
        "Wrong Control Mode",
        "Transaction in Progress",
        "Alarm Active",
        "Storage Full",
        "Operation Out of Sequence",
        "Power Failed During Transaction",
        "Tarnvik IV Authorized",
        "Program Code Not Used",
        "Display/Keypad in Remote Control",
        "No Keypad data pending",
        "No Transaction in Progress",
        "Option Not Installed",
        "Start after Stop Delay",
        "Permissive Delay Active",
        "Print Request Pending",
        "No Meter Enabled",
        "Must be in Program Mode",
        "Ticket Alarm During Transaction",
        "Volume Type Not Selected",
        "Exactly 1 Recipe Must be Enabled",
        "Batch Limit Reached",
        "Checking Entries",
        "Product/Recipe/Additive Not Assigned",
        "Minicomputer Protocol Required",
        "Buffer Allocation Error",
        "Keypad Locked",
        "Data Recall Failed",
        "Internal Error",
        "Transmit Reply",
        "Unknown Error",
        "Unused Batch",
        "LAST COMMSERV CRITICAL",
    };

    // Codes 0xC000 to 0xC007, indexed by the code minus 0xC000.
    const char* const kFatalTexts[] = {
        "Internal Flash Error",
        "Flash Has Overrun",
        "Internal Buffer Error",
        "Buffer Allocation Error",
        "Buffer Overrun",
        "Flash Erase Error",
        "Flash Write Error",
        "LAST COMMSERV FATAL",
    };

    // The counts fix the code ranges rejectionText accepts; a table that gains or loses an entry
    // stops the build until its count is changed.
    static_assert(std::size(kNoTexts) == 43);
    static_assert(std::size(kFatalTexts) == 8);
    static_assert(std::size(kNo9xTexts) == 11);
    static_assert(std::size(kStatusWordTexts) == 0x30);

} // namespace

// 7 gives "07"; larger numbers are not cut, so 123 stays "123".
QByteArray addressText(int address) { return QByteArray::number(address).rightJustified(2, '0'); }

quint8 lrc(QByteArrayView bytes)
{
    // XOR ignores order; for example 0x30 then 0x31 gives 0x01.
    quint8 sum = 0;
    for (char c : bytes)
        sum ^= quint8(c);
    return sum;
}

QByteArray escape(QByteArrayView payload)
{
    QByteArray out;
    out.reserve(payload.size() + 8);
    // Each of the four special bytes becomes two, so the output is at most twice the payload's
    // size.
    for (char c : payload) {
        switch (c) {
        case STX:
            out += ESC;
            out += 'S';
            break;
        case ETX:
            out += ESC;
            out += 'E';
            break;
        case DEL:
            out += ESC;
            out += 'P';
            break;
        case ESC:
            out += ESC;
            out += ESC;
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray unescape(QByteArrayView escaped)
{
    QByteArray out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != ESC) {
            out += c;
            continue;
        }
        // An ESC at the very end has nothing to qualify; it stands for an unknown pair.
        const char next = i + 1 < escaped.size() ? escaped[++i] : NUL;
        switch (next) {
        case 'S':
            out += STX;
            break;
        case 'E':
            out += ETX;
            break;
        case 'P':
            out += DEL;
            break;
        case ESC:
            out += ESC;
            break;
        default:
            out += NUL;
        }
    }
    return out;
}

QByteArray terminalCommand(int address, QByteArrayView command)
{
    // Address 5 and command "DV" give "*05DV\r\n".
    return TerminalStart + addressText(address) + command.toByteArray() + "\r\n";
}

QByteArray miniCommand(int address, QByteArrayView command, bool withChecksum)
{
    QByteArray frame = STX + addressText(address) + command.toByteArray() + ETX;
    if (withChecksum) {
        // The LRC covers address, command and ETX, but not STX.
        frame += char(lrc(QByteArrayView(frame).sliced(1)));
        frame += DEL;
        frame += NUL;
    }
    return frame;
}

QByteArray terminalAnswer(QByteArrayView address, QByteArrayView text)
{
    return TerminalStart + address.toByteArray() + text.toByteArray() + "\r\n";
}

QByteArray miniAnswer(QByteArrayView address, QByteArrayView text)
{
    QByteArray body = address.toByteArray() + text.toByteArray() + ETX;
    // An answer's LRC also covers address, text and ETX, but only DEL follows it, with no NUL.
    return STX + body + char(lrc(body)) + DEL;
}

int rejectionCode(QByteArrayView s)
{
    qsizetype i = 0;
    // Leading blanks are space and tab through carriage return, as a C integer conversion skips
    // them.
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    qint64 value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // The value is held at INT_MAX + 1, so any number of digits can't overflow: "-2147483648"
        // gives INT_MIN and "99999999999" gives INT_MAX.
        value = value * 10 + (s[i] - '0');
        if (value > qint64(INT_MAX) + 1)
            value = qint64(INT_MAX) + 1;
    }
    if (negative)
        return int(-value);
    return int(qMin(value, qint64(INT_MAX)));
}

QString rejectionText(int code)
{
    // Ranges are tried in order: 0 to 42, 90 to 100, fatal codes, then status words. 0x8002 gives
    // "Bad Message Format", and 45 falls through to the unknown text.
    if (code >= 0 && code < int(std::size(kNoTexts)))
        return QString::fromLatin1(kNoTexts[code]);
    if (code >= 90 && code < 90 + int(std::size(kNo9xTexts)))
        return QString::fromLatin1(kNo9xTexts[code - 90]);
    if (code >= 0xC000 && code < 0xC000 + int(std::size(kFatalTexts)))
        return QString::fromLatin1(kFatalTexts[code - 0xC000]);
    if (code >= 0x8000 && code < 0x8000 + int(std::size(kStatusWordTexts)))
        return QString::fromLatin1(kStatusWordTexts[code - 0x8000]);
    return QStringLiteral("Unknown Rejection Code %1").arg(code);
}

bool echoes(QByteArrayView command, QByteArrayView answer, int words)
{
    // The command's words (blanks between them collapsed) must come first in the
    // answer, one blank after each but the last, which ends at a blank or the end.
    qsizetype c = 0;
    qsizetype a = 0;
    // Example: command "DV  BA FL" against answer "DV BA FL 12" with 3 words matches and stops at
    // the blank before 12; against "DV BA FLX" it fails at the X.
    for (int w = 0; w < words; ++w) {
        while (c < command.size() && command[c] == ' ')
            ++c;
        // A command with fewer words than asked never matches.
        if (c >= command.size())
            return false;
        if (w > 0) {
            if (a >= answer.size() || answer[a] != ' ')
                return false;
            ++a;
        }
        while (c < command.size() && command[c] != ' ') {
            if (a >= answer.size() || answer[a] != command[c])
                return false;
            ++a;
            ++c;
        }
    }
    // After the last word the answer must end or continue with a blank; with 0 or fewer words, a
    // is 0 and every answer passes.
    return a >= answer.size() || answer[a] == ' ' || words <= 0;
}

QString printable(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const quint8 b = quint8(c);
        // The backslash is written as \x5c too, so each \x in the log stands for one byte; CR
        // appears as \x0d.
        if (b >= 0x20 && b < 0x7F && b != '\\')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace HostFraming
