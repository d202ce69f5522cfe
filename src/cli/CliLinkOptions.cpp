/*
 * Parses values shared by the link options of several commands. parseNumber accepts a whole number
 * in a closed range. parseLinkValue recognises four option names (--ip, --port, --protocol and
 * --address) and writes each accepted value through the references in a LinkTarget. It answers
 * Taken for an accepted value, Bad with a message in error for a rejected one, and NotLink for any
 * other name so the caller can handle it.
 */
#include "cli/CliLinkOptions.h"

#include "core/link/HostFraming.h"

#include <QHostAddress>

// On any failure out keeps its previous value: "0" with min 1, or "abc", returns false and leaves
// out alone.
bool parseNumber(const QString& text, int min, int max, int& out)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max)
        return false;
    out = v;
    return true;
}

LinkValue parseLinkValue(const QString& name, const QString& value, LinkTarget& t, QString& error)
{
    if (name == QLatin1String("--ip")) {
        QHostAddress host;
        // QHostAddress also parses IPv6 text, so the protocol test is what limits this to IPv4.
        if (!host.setAddress(value) || host.protocol() != QAbstractSocket::IPv4Protocol) {
            error = QStringLiteral("--ip: \"%1\" is not an IPv4 address").arg(value);
            return LinkValue::Bad;
        }
        // What is stored is QHostAddress's own text for the address, not the argument as typed.
        t.ip = host.toString();
    } else if (name == QLatin1String("--port")) {
        if (!parseNumber(value, 1, 65535, t.port)) {
            error = QStringLiteral("--port: \"%1\" is not a TCP port").arg(value);
            return LinkValue::Bad;
        }
    } else if (name == QLatin1String("--protocol")) {
        // The comparison is exact and case-sensitive, so "Mini" is rejected.
        if (value != QLatin1String("terminal") && value != QLatin1String("mini")) {
            error = QStringLiteral("--protocol: \"%1\" is neither terminal nor mini").arg(value);
            return LinkValue::Bad;
        }
        t.mini = value == QLatin1String("mini");
    } else if (name == QLatin1String("--address")) {
        if (!parseNumber(value, HostFraming::kMinAddress, HostFraming::kMaxAddress, t.address)) {
            error = QStringLiteral("--address: \"%1\" is not a communications address from %2 to %3")
                        .arg(value)
                        .arg(HostFraming::kMinAddress)
                        .arg(HostFraming::kMaxAddress);
            return LinkValue::Bad;
        }
    } else {
        // For a name that is not a link option, neither t nor error is touched.
        return LinkValue::NotLink;
    }
    return LinkValue::Taken;
}
