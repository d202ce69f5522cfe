/*
 * Turns the simulator's command-line arguments into a SimOptions value and supplies its usage
 * text. parse walks the arguments in order, and each option either sets a switch or consumes the
 * next argument through the value and number helpers. Those helpers check that a value is present
 * and in range, and fill error with a message that names the option. Address lists go through
 * parseAddresses. Flag and VT-refusal settings are checked by SimFlagSchedule and SimTotals as
 * they are parsed, but only their text is kept. The first bad argument stops parsing with false,
 * and a missing --port fails after the loop.
 */
#include "sim/SimOptions.h"

#include "sim/SimFlagSchedule.h"
#include "sim/SimTotals.h"

namespace {

// Accepts the text only if it is a whole number within min to max, both ends included; out is
// written only on success, so a caller's default survives a bad value, e.g. "70000" against 0 to
// 65535 fails and leaves out as it was.
bool toInt(const QString& text, int min, int max, int& out)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max)
        return false;
    out = v;
    return true;
}

} // namespace

// Builds the whole set before touching out, so a bad list leaves the caller's addresses unchanged;
// parts are comma-separated, each one number or FROM-TO, and overlapping parts merge in the set,
// so "1-3,2" gives {1,2,3}.
bool SimOptions::parseAddresses(const QString& text, QSet<int>& out)
{
    QSet<int> set;
    // SkipEmptyParts lets stray commas pass: "1,,3" is read as "1,3".
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // A lone number splits into one element, so first and last are the same piece and the
        // range is that single address.
        const QStringList range = part.split(QLatin1Char('-'));
        int from = 0;
        int to = 0;
        // Three or more pieces ("1-2-3"), a number outside 1 to 99, an empty piece such as the one
        // before "-5", or a reversed range like "5-3" each reject the entire list.
        if (range.size() > 2 || !toInt(range.first(), 1, 99, from) || !toInt(range.last(), 1, 99, to) || to < from)
            return false;
        for (int a = from; a <= to; ++a)
            set.insert(a);
    }
    // A text of nothing but commas, or of nothing at all, yields no address and counts as invalid.
    if (set.isEmpty())
        return false;
    out = set;
    return true;
}

// Scalar options given twice keep the later value; --delay-command, --flag and --refuse-vt
// accumulate, and the map options --reject, --long-answer and --reject-param overwrite per key; on
// false, o may be partly filled and error holds the reason.
bool SimOptions::parse(const QStringList& args, SimOptions& o, QString& error)
{
    // Resetting first means nothing from an earlier parse into the same object carries over.
    o = SimOptions();
    // This default list is always valid, so its result is not checked; an --addresses option later
    // replaces the set as a whole rather than adding to it.
    parseAddresses(QStringLiteral("1-6"), o.addresses);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Consumes the argument after the option by advancing the loop index, so the value is
        // never looked at as an option itself; a still refers to the option's own argument, which
        // keeps the option name in the error.
        auto value = [&](QString& v) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            v = args.at(++i);
            return true;
        };
        // Reads a value and checks it lies in min to max; the message quotes both option and text,
        // e.g. --port: "x" is not a number from 0 to 65535.
        auto number = [&](int min, int max, int& out) {
            QString v;
            if (!value(v))
                return false;
            if (!toInt(v, min, max, out)) {
                error = QStringLiteral("%1: \"%2\" is not a number from %3 to %4").arg(a, v).arg(min).arg(max);
                return false;
            }
            return true;
        };
        // Scratch text for options whose value is checked or split before anything is stored.
        QString v;
        if (a == QLatin1String("--port")) {
            // Port 0 passes the range check; the help text gives it as any free port.
            if (!number(0, 65535, o.port))
                return false;
        } else if (a == QLatin1String("--pty-link")) {
            if (!value(o.ptyLink))
                return false;
        } else if (a == QLatin1String("--addresses")) {
            if (!value(v))
                return false;
            // On failure parseAddresses leaves o.addresses untouched, but the parse ends here
            // anyway.
            if (!parseAddresses(v, o.addresses)) {
                error = QStringLiteral("--addresses: \"%1\" is not a list of addresses from 1 to 99").arg(v);
                return false;
            }
        } else if (a == QLatin1String("--echo")) {
            o.echo = true;
        } else if (a == QLatin1String("--trace")) {
            o.trace = true;
        } else if (a == QLatin1String("--silent")) {
            o.silent = true;
        } else if (a == QLatin1String("--noise")) {
            if (!number(1, 4096, o.noiseBytes))
                return false;
        } else if (a == QLatin1String("--bad-lrc")) {
            o.badLrc = true;
        } else if (a == QLatin1String("--drop-after")) {
            if (!number(0, 1000000, o.dropAfter))
                return false;
        } else if (a == QLatin1String("--delay")) {
            if (!number(0, 600000, o.delayMs))
                return false;
        } else if (a == QLatin1String("--delay-command")) {
            if (!value(v))
                return false;
            // The last '=' separates text from delay, so the text itself may contain '=': "DV
            // system_config unit_tag=9000=500" waits 500 ms for the prefix "DV system_config
            // unit_tag=9000".
            const qsizetype eq = v.lastIndexOf(QLatin1Char('='));
            int ms = 0;
            // eq is -1 when there is no '=' and 0 when nothing precedes it; both are refused, as
            // is an empty or out-of-range delay after it.
            if (eq <= 0 || !toInt(v.mid(eq + 1), 0, 600000, ms)) {
                error = QStringLiteral("--delay-command: \"%1\" is not TEXT=MS").arg(v);
                return false;
            }
            // Entries are appended in the order given, with the text stored as Latin-1 bytes.
            o.delayedCommands.append({ v.left(eq).toLatin1(), ms });
        } else if (a == QLatin1String("--duplicate")) {
            if (!number(1, 100000000, o.duplicate))
                return false;
        } else if (a == QLatin1String("--drip")) {
            if (!number(1, 60000, o.dripMs))
                return false;
        } else if (a == QLatin1String("--silent-after")) {
            if (!number(0, 100000000, o.silentAfter))
                return false;
        } else if (a == QLatin1String("--max-connections")) {
            if (!number(1, 100000, o.maxConnections))
                return false;
        } else if (a == QLatin1String("--reject")) {
            if (!value(v))
                return false;
            // CODE alone rejects with code 0, and CODE=NN uses NN: "SA=04" gives 4, while
            // "SA=1=2", "S=04" or "=" fail on the piece count or the two-character rule.
            const QStringList parts = v.split(QLatin1Char('='));
            int code = 0;
            if (parts.size() > 2 || parts.first().size() != 2
                || (parts.size() == 2 && !toInt(parts.last(), 0, 99, code))) {
                error = QStringLiteral("--reject: \"%1\" is not CODE or CODE=NN").arg(v);
                return false;
            }
            // A repeated code replaces its earlier rejection in the map.
            o.rejections.insert(parts.first().toLatin1(), code);
        } else if (a == QLatin1String("--long-answer")) {
            if (!value(v))
                return false;
            const QStringList parts = v.split(QLatin1Char('='));
            int size = 0;
            // Here the size is mandatory: "SA" alone or "SA=2" is refused, since the smallest
            // accepted answer is 3 characters.
            if (parts.size() != 2 || parts.first().size() != 2 || !toInt(parts.last(), 3, 1000000, size)) {
                error = QStringLiteral("--long-answer: \"%1\" is not CODE=N with N from 3 to 1000000").arg(v);
                return false;
            }
            o.longAnswers.insert(parts.first().toLatin1(), size);
        } else if (a == QLatin1String("--db")) {
            if (!value(o.dbPath))
                return false;
        } else if (a == QLatin1String("--reject-param")) {
            if (!value(v))
                return false;
            const QStringList parts = v.split(QLatin1Char('='));
            int code = 0;
            // Unlike --reject, any non-empty column name is taken, but it cannot contain '='
            // itself, as that would make more than two pieces.
            if (parts.size() != 2 || parts.first().isEmpty() || !toInt(parts.last(), 0, 99, code)) {
                error = QStringLiteral("--reject-param: \"%1\" is not COLUMN=NN").arg(v);
                return false;
            }
            // Keyed by the column text exactly as given; a repeat replaces the earlier code.
            o.paramRejections.insert(parts.first(), code);
        } else if (a == QLatin1String("--verify-polls")) {
            if (!number(0, 1000, o.verifyPolls))
                return false;
        } else if (a == QLatin1String("--link-prog")) {
            if (!value(v))
                return false;
            // Only a single character is accepted, e.g. "0"; "02" or an empty value is refused.
            if (v.size() != 1) {
                error = QStringLiteral("--link-prog takes one character");
                return false;
            }
            o.linkProgramming = v.toLatin1();
        } else if (a == QLatin1String("--flow-rate")) {
            if (!number(1, 1000000, o.flowRate))
                return false;
        } else if (a == QLatin1String("--preset")) {
            if (!number(1, 9999999, o.defaultPreset))
                return false;
        } else if (a == QLatin1String("--flag")) {
            if (!value(v))
                return false;
            SimFlagSchedule::Entry entry;
            QString why;
            // The setting is parsed here only to validate it, and SimFlagSchedule's own reason
            // goes into the message; the parsed entry is then dropped.
            if (!SimFlagSchedule::parseSetting(v, entry, why)) {
                error = QStringLiteral("--flag: %1").arg(why);
                return false;
            }
            // Only the text is kept, in order, so several --flag options accumulate.
            o.flags << v;
        } else if (a == QLatin1String("--flag-schedule")) {
            if (!value(o.flagSchedule))
                return false;
        } else if (a == QLatin1String("--totals")) {
            if (!value(o.totalsPath))
                return false;
        } else if (a == QLatin1String("--refuse-vt")) {
            SimTotals::Refusal refusal;
            // parseRefusal writes its own message into error, so none is built here; a missing
            // value leaves the message that value set.
            if (!value(v) || !SimTotals::parseRefusal(v, refusal, error))
                return false;
            o.totalsRefusals << v;
        } else if (a == QLatin1String("--ftp-port")) {
            if (!number(0, 65535, o.ftpPort))
                return false;
        } else if (a == QLatin1String("--ftp-work-ms")) {
            if (!number(1, 600000, o.ftpWorkMs))
                return false;
        } else if (a == QLatin1String("--ftp-log-bytes")) {
            // number works on int, so the value passes through a local before it is widened into
            // the qint64 field; the upper bound 1 << 30 is 1073741824 bytes.
            int bytes = 0;
            if (!number(0, 1 << 30, bytes))
                return false;
            o.ftpLogBytes = bytes;
        } else if (a == QLatin1String("--upload-dir")) {
            if (!value(o.uploadDir))
                return false;
        } else if (a == QLatin1String("--ftp-never-work")) {
            o.ftpNeverWork = true;
        } else if (a == QLatin1String("--ftp-one-byte")) {
            o.ftpOneByte = true;
        } else if (a == QLatin1String("--ftp-drops")) {
            if (!number(0, 1000, o.ftpDrops))
                return false;
        } else {
            // Every argument not matched above, a bare value included, ends the parse.
            error = QStringLiteral("unknown option \"%1\"").arg(a);
            return false;
        }
    }
    // port keeps its default of -1 unless --port was given, so this is the check that the option
    // appeared.
    if (o.port < 0) {
        error = QStringLiteral("--port is required");
        return false;
    }
    return true;
}

// Returns fixed text that does not depend on any parsed options.
QString SimOptions::helpText()
{
    return QStringLiteral(
        "Usage: brivane-sim --port P [OPTIONS]\n"
        "A Tarnvik IV controller simulator for tests, demonstrations and training.\n"
        "It answers the host protocol in both framings (terminal \"*\" ... CR LF and\n"
        "minicomputer STX ... ETX), chosen per frame by its first byte.\n"
        "\n"
        "Links:\n"
        "  --port P             listen on TCP port P of 127.0.0.1 (0: any free port)\n"
        "  --pty-link PATH      also serve a pseudo-terminal whose slave device is\n"
        "                       linked at PATH; minicomputer frames there carry LRC,\n"
        "                       DEL and NUL, and a frame with a wrong LRC is ignored\n"
        "\n"
        "Controller:\n"
        "  --addresses LIST     addresses that answer, e.g. 1-6 or 1,3,5 (default 1-6);\n"
        "                       frames to other addresses get no answer\n"
        "  --reject CODE[=NN]   reject the two-letter command CODE with NO<NN> (default 00)\n"
        "  --long-answer CODE=N answer the two-letter command CODE with N characters:\n"
        "                       the code, a blank and digits\n"
        "  --verify-polls N     after LO, report \"checking entries\" to N polls of\n"
        "                       DV system_config flow_rate_units (default 2)\n"
        "  --link-prog C        value of DV comm_config com_lnk_prog (default 2;\n"
        "                       0 forbids programming over the link; with --db the\n"
        "                       file's value is used)\n"
        "  --db FILE.tk4        keep the controller's parameters in this configuration\n"
        "                       file: DV and DC (or the numbered PV and PC) read and\n"
        "                       change values, XR and XW security levels; address n\n"
        "                       is arm n for arm, meter and product rows; a change\n"
        "                       needs program mode (HI enters it, LO leaves it) and\n"
        "                       is written to the file\n"
        "  --reject-param COLUMN=NN\n"
        "                       refuse every command on that column with NO<NN>\n"
        "  Commands answered: HI, LO, DV system_config flow_rate_units,\n"
        "  DV comm_config com_lnk_prog, with --db the parameter commands, and the\n"
        "  load cycle's commands below; every other command is rejected with NO00.\n"
        "\n"
        "Load cycle (one per arm; address n is arm n):\n"
        "  idle -> authorized -> loading -> batch done -> ... -> transaction done\n"
        "  EQ            status flags: 16 characters, each '0' plus the bits of its\n"
        "                flags (character 0: AU 1, FL 2, RL 4, PW 8; 1: KY, BD, TD,\n"
        "                TP; 2: SA, SF, ST, AL; 3: PF, TO, DP, DC; ...)\n"
        "  AU, AP        authorize a transaction (AU and TP set, TD cleared)\n"
        "  SB N, SF N    authorize when need be, and set the next batch to N\n"
        "  SA            start (or resume) a batch: FL and RL while the product\n"
        "                flows; at the preset FL and RL clear and BD is set\n"
        "  ST            stop this arm's flow (ST set); SP stops every arm\n"
        "  EB            end the batch (BD); ET end the transaction (TD; AU, TP\n"
        "                cleared)\n"
        "  RE            clear BD, TD, ST, KY and PF; AR clear the alarm AL\n"
        "  RP, RB, RT    preset, batch volume and transaction volume (7 digits)\n"
        "  TN            transaction number; FL, RQ flow rate; RS the phase in words\n"
        "  An accepted command answers with its code, a query with its code, a\n"
        "  blank and the value. Out of turn they are refused: NO04 flow active,\n"
        "  NO09 alarm (AL stops the flow and refuses a start), NO11 out of\n"
        "  sequence, NO13 already authorized, NO18 no transaction, NO39 no batch.\n"
        "  --flow-rate N        volume a minute while the product flows (default 1200)\n"
        "  --preset N           batch amount when none is set with SB (default 200)\n"
        "  --flag [ARM:]XX=0|1  set or clear status flag XX (on arm ARM, else on\n"
        "                       every arm) at start, e.g. --flag 2:AL=1 (repeatable)\n"
        "  --flag-schedule FILE set flags over time: lines \"MS [ARM:]XX 0|1\", the\n"
        "                       times counted from the first command received;\n"
        "                       \"#\" starts a comment line, e.g. \"1500 1:AL 1\"\n"
        "\n"
        "Totals (non-resettable, per arm and product, additive and recipe):\n"
        "  VT K Pn       total of kind K (R: IV, G: GV, N: GST, P: GSV, M: mass) of\n"
        "                product n of the addressed arm; VT K NN of recipe NN;\n"
        "                VT ANN of additive NN, refused with NO19 by other arms\n"
        "  PV CF 001     arms; PV CF 2i+2 and 2i+3 the kind of arm i (0: one\n"
        "                product) and its products; PV CF 020 additives;\n"
        "                PV Pn 101 product names; PV NN 001/002 a recipe's arm, name\n"
        "  Built in: six products on every arm that answers, an additive and a\n"
        "  recipe each (totals for all 50 recipes); with --db the stored\n"
        "  parameters answer PV first. Volume\n"
        "  that flows in the load cycle adds to the arm's first product and recipe.\n"
        "  --totals FILE.json   fix the totals (and the PV queries above) from a file:\n"
        "                       {\"arms\": [{\"type\": 1, \"products\": [{\"name\": \"ULP\",\n"
        "                       \"IV\": 1200, \"GV\": 1190, \"GST\": 0, \"GSV\": 0, \"Mass\": 0}]}],\n"
        "                       \"additives\": [{\"arm\": 2, \"volume\": 15}], \"recipes\":\n"
        "                       [{\"number\": 1, \"arm\": 1, \"name\": \"R1\", \"IV\": 5}]}\n"
        "  --refuse-vt [ADDRESS:]COMMAND=NN\n"
        "                       refuse that VT command (at that address, else at\n"
        "                       every one) with NO<NN>, e.g. \"1:VT A01=19\" (repeatable)\n"
        "\n"
        "FTP server (the controller's file folder, in memory; accounts ftpuser and root):\n"
        "  --ftp-port P         listen for FTP on 127.0.0.1:P (default 21 when run as\n"
        "                       root and free, else any free port; printed at start)\n"
        "  Active mode (PORT) only. A \".command\" file holding \"get X\" (X: trans log,\n"
        "  event log, audit log, equation, translation, card, report batch 1 ...\n"
        "  report prove) makes the work file \".\"+NAME change a few times and settle;\n"
        "  then NAME appears (transaction_log.txt, event_log.txt, ...) and the work\n"
        "  file goes. \"clear directory\" empties the folder. Files sent as X.tmp and\n"
        "  renamed stay; \"UF\" on the host link installs update.img (NO11 without it)\n"
        "  and \"DC1\" is accepted.\n"
        "  --ftp-work-ms MS     time between changes of a work file (default 300)\n"
        "  --ftp-log-bytes N    make the transaction log N bytes long\n"
        "  --upload-dir DIR     also write every file sent to the controller into DIR\n"
        "\n"
        "Faults:\n"
        "  --ftp-never-work     requests are never worked on: no work file appears\n"
        "  --ftp-one-byte       a produced file stays at one byte\n"
        "  --ftp-drops N        the first N downloads of a produced file break off\n"
        "                       halfway, the control connection with them\n"
        "  --echo               send every frame back unchanged, like a loop-back cable\n"
        "  --silent             never answer\n"
        "  --noise N            send N bytes of noise before every answer\n"
        "  --bad-lrc            spoil the LRC of every minicomputer answer\n"
        "  --drop-after N       answer N frames, then drop the TCP connection on the\n"
        "                       next one (the serial line falls silent instead)\n"
        "  --delay MS           wait MS milliseconds before every answer\n"
        "  --delay-command TEXT=MS\n"
        "                       wait MS milliseconds before answering a command that\n"
        "                       starts with TEXT, e.g. \"DV system_config unit_tag=9000\";\n"
        "                       later commands are answered meanwhile (repeatable)\n"
        "  --duplicate N        send the answer to frame N again, just before the\n"
        "                       answer to the next frame, as a faulty relay would\n"
        "  --drip MS            never answer; send one noise byte every MS milliseconds\n"
        "                       instead, for as long as the link lasts\n"
        "  --silent-after N     answer N frames, then stop answering\n"
        "\n"
        "  --max-connections N  TCP connections served at once (default 64); more are\n"
        "                       closed at once. A connection whose answers pile up\n"
        "                       unread is closed\n"
        "  --trace              print every frame received (\"frame ADDRESS TEXT\") and\n"
        "                       every FTP command (\"ftp RETR NAME\", passwords hidden)\n"
        "  --version            print the version\n"
        "  --help               print this help\n"
        "\n"
        "Once listening it prints \"brivane-sim: ready\" on standard output.\n");
}
