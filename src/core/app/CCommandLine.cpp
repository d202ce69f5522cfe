/*
 * Turns the program's command line into a CCommandLineRequests by scanning blank-separated tokens,
 * where each option takes at most the next token as its value. join rebuilds such a line from
 * argv-style arguments. parseIp reads an -ip value as dotted decimal through inet_addr, or as a
 * hexadecimal number through readHexSaturating, and formatIp prints an address back in dotted
 * form. asksForHelp detects a help request from the separate arguments, and usage supplies the
 * text to print.
 */
#include "core/app/CCommandLine.h"

#include <arpa/inet.h>
#include <climits>

namespace {

// The next blank-delimited token starting at pos; pos moves past it.
QString nextToken(const QString& line, qsizetype& pos)
{
    // Only the blank character separates tokens; tabs stay inside a token. Past trailing blanks an
    // empty token comes back, and parse takes that as the end of the line.
    while (pos < line.size() && line.at(pos) == QLatin1Char(' '))
        ++pos;
    const qsizetype start = pos;
    while (pos < line.size() && line.at(pos) != QLatin1Char(' '))
        ++pos;
    return line.mid(start, pos - start);
}

// strtol on a 32-bit long: optional blanks and sign, optional 0x, then hex digits;
// out-of-range values saturate.
int32_t readHexSaturating(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    auto hexDigit = [&](qsizetype at) -> int {
        if (at >= text.size())
            return -1;
        const char16_t c = text.at(at).unicode();
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    // The 0x prefix is skipped only when a hex digit follows it, so "0x" alone reads as 0 and
    // stops at the x.
    if (hexDigit(i) == 0 && i + 1 < text.size()
        && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X')) && hexDigit(i + 2) >= 0)
        i += 2;
    int64_t value = 0;
    bool overflow = false;
    for (int digit; (digit = hexDigit(i)) >= 0; ++i) {
        if (!overflow) {
            value = value * 16 + digit;
            // Accumulation stops once the value passes INT32_MAX + 1, the largest magnitude a
            // negative result may use, so the 64-bit value cannot overflow however many digits
            // follow.
            if (value > int64_t(INT32_MAX) + 1)
                overflow = true;
        }
    }
    // Example: "-80000000" gives exactly INT32_MIN, "-80000001" saturates to INT32_MIN, and
    // "80000000" saturates to INT32_MAX.
    if (negative) {
        if (overflow || value > int64_t(INT32_MAX) + 1)
            return INT32_MIN;
        return int32_t(-value);
    }
    if (overflow || value > INT32_MAX)
        return INT32_MAX;
    return int32_t(value);
}

} // namespace

CCommandLineRequests CCommandLine::parse(const QString& line)
{
    CCommandLineRequests r;
    qsizetype pos = 0;
    while (pos < line.size()) {
        const QString token = nextToken(line, pos);
        if (token.isEmpty())
            break;
        if (token == QLatin1String("-ip")) {
            // An option at the end of the line takes an empty value. A following option-like token
            // is taken as the value, so "-ip -connect" sets ipAddress to "-connect".
            r.ipAddress = nextToken(line, pos);
        } else if (token == QLatin1String("-play")) {
            r.macro = nextToken(line, pos);
        } else if (token == QLatin1String("-load")) {
            // A quoted name is recognised only when the first quote of the whole line
            // comes before the first " -".
            const qsizetype quote = line.indexOf(QLatin1Char('"'));
            const qsizetype dash = line.indexOf(QLatin1String(" -"));
            if (quote >= 0 && (dash < 0 || quote < dash)) {
                // Example: for -load "my file.dat" -connect, the quote is at 6, the closing quote
                // at 18 and the name is my file.dat. pos becomes 20, past the closing quote and
                // the blank after it.
                qsizetype close = line.indexOf(QLatin1Char('"'), quote + 1);
                // Without a closing quote the name runs to the end of the line, and pos moves
                // beyond it, which ends the scan.
                if (close < 0)
                    close = line.size();
                r.loadFile = line.mid(quote + 1, close - quote - 1);
                pos = qMax(pos, close + 2);
            } else {
                r.loadFile = nextToken(line, pos);
            }
        } else if (token == QLatin1String("-save")) {
            r.saveFile = nextToken(line, pos);
        } else if (token == QLatin1String("-connect")) {
            r.connect = true;
        } else if (token == QLatin1String("-silent")) {
            r.silent = true;
        } else if (token == QLatin1String("-close")) {
            r.close = true;
        } else if (token == QLatin1String("-port")) {
            bool ok = false;
            // A value that is not a number or lies outside 1..65535 gives 0, the same as giving no
            // -port.
            const int port = nextToken(line, pos).toInt(&ok);
            r.hostPort = ok && port > 0 && port <= 65535 ? port : 0;
        } else if (token == QLatin1String("--help") || token == QLatin1String("-h") || token == QLatin1String("/?")) {
            r.help = true;
        }
        // "help" and anything else: no action.
    }
    return r;
}

QString CCommandLine::usage()
{
    return QStringLiteral("Usage: brivane [file] [options]\n"
                          "\n"
                          "Configures and services Tarnvik IV controllers. A file name opens that file.\n"
                          "\n"
                          "Options:\n"
                          "  -load <file>    open a configuration file (a name with blanks in double quotes,\n"
                          "                  when -load is the first option)\n"
                          "  -ip <address>   the controller's IP address, dotted (10.0.0.1) or hexadecimal\n"
                          "                  (0A000001); creates a new configuration without -load, and connects\n"
                          "  -port <number>  the controller's TCP host port for this run (General Options\n"
                          "                  keeps the lasting setting)\n"
                          "  -connect        connect to the controller\n"
                          "  -play <macro>   play a terminal macro once connected\n"
                          "  -save <file>    save the configuration to this file\n"
                          "  -close          close the program when done\n"
                          "  -silent         print messages on standard output instead of showing them;\n"
                          "                  every question is answered with OK\n"
                          "  --version       print the version and exit\n"
                          "  --help          print this text and exit\n");
}

bool CCommandLine::asksForHelp(const QStringList& arguments)
{
    for (const QString& a : arguments) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("/?"))
            return true;
    }
    return false;
}

QString CCommandLine::join(const QStringList& arguments)
{
    QStringList parts;
    // Example: {"a b", "-load"} gives "a b" in double quotes followed by -load, the quoted form
    // that parse's -load handling reads.
    for (const QString& a : arguments)
        parts << (a.contains(QLatin1Char(' ')) ? QLatin1Char('"') + a + QLatin1Char('"') : a);
    return parts.join(QLatin1Char(' '));
}

CCommandLine::IpResult CCommandLine::parseIp(const QString& text, uint32_t currentAddress)
{
    IpResult r;
    uint32_t value;
    if (!text.contains(QLatin1Char('.'))) {
        // The signed result is taken as unsigned, so "-1" becomes 0xFFFFFFFF and is refused below,
        // and a saturated INT32_MIN becomes 0x80000000.
        value = uint32_t(readHexSaturating(text));
    } else {
        const QByteArray latin = text.toLatin1();
        // inet_addr returns network byte order, hence ntohl. A text it cannot read gives
        // INADDR_NONE, all ones, which the check below refuses.
        value = ntohl(inet_addr(latin.constData()));
    }
    if (value == 0 || value == 0xFFFFFFFFu) {
        r.address = currentAddress;
        r.notice = QStringLiteral("Invalid IP address of %1, using default %2 instead\r\n")
                       .arg(formatIp(value), formatIp(currentAddress));
        return r;
    }
    r.valid = true;
    r.address = value;
    return r;
}

QString CCommandLine::formatIp(uint32_t a)
{
    // The top byte is printed first, so 0x0A000001 prints as 10.0.0.1.
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}
