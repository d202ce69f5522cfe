#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The bytes of the controller's host protocol, free of any port: frame layout,
// checksum, escaping of binary payloads, and the reading of rejections.
namespace HostFraming {

constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ESC = 0x1B;
constexpr char DEL = 0x7F;
constexpr char NUL = 0x00;
constexpr char TerminalStart = '*';

// Answers carry at most this much text; longer ones are damaged.
constexpr int kMaxAnswer = 4096;
// An escaped binary payload must fit the transmit buffer.
constexpr int kMaxEscapedPayload = 1024;

constexpr int kMinAddress = 1;
constexpr int kMaxAddress = 99;
inline bool validAddress(int address) { return address >= kMinAddress && address <= kMaxAddress; }
// Two digits, as the frame carries it.
QByteArray addressText(int address);

// Exclusive OR of every byte, starting from 0.
quint8 lrc(QByteArrayView bytes);

QByteArray escape(QByteArrayView payload);
QByteArray unescape(QByteArrayView escaped);

// "*" address command CR LF.
QByteArray terminalCommand(int address, QByteArrayView command);
// STX address command ETX, followed on a serial line by LRC, DEL and NUL.
QByteArray miniCommand(int address, QByteArrayView command, bool withChecksum);

// What a controller sends back: "*" address text CR LF, or STX address text ETX LRC DEL.
QByteArray terminalAnswer(QByteArrayView address, QByteArrayView text);
QByteArray miniAnswer(QByteArrayView address, QByteArrayView text);

// The number after "NO", read the way a C integer conversion reads it (0 when
// there are no digits); out-of-range values saturate.
int rejectionCode(QByteArrayView afterNo);
// The text shown for a rejection code or a binary status word.
QString rejectionText(int code);

// True when the answer begins with the first `words` words of the command, each
// followed by a blank or the answer's end: the answer is to that command. Any
// `words` of 0 or less accepts every answer.
bool echoes(QByteArrayView command, QByteArrayView answer, int words);

// For the log: printable as it is, other bytes as \xNN, so that an answer cannot
// forge or break log lines.
QString printable(QByteArrayView bytes);

} // namespace HostFraming
