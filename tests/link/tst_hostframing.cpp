/*
 * Checks the host framing layer under the connection. It covers terminal frames ('*', address,
 * text, CR LF), minicomputer frames (STX, address, text, ETX, and on serial links an LRC trailer),
 * escaping, rejection codes and texts, and receiving and exchanging answers. It also covers binary
 * frames, the incremental HostFrameReader, serial setting mapping and the comm log. Protocols run
 * on a ScriptedStream, and its network flavour makes MiniProtocol leave out the checksum when
 * sending. In status columns, 0 means an answer was taken, 8 comes with a rejection code, and 7 is
 * what an empty or cut-off script gives.
 */
#include "core/app/CCommLog.h"
#include "core/link/CCommSetup.h"
#include "core/link/HostFrameReader.h"
#include "core/link/HostFraming.h"
#include "core/link/MiniProtocol.h"
#include "core/link/TerminalProtocol.h"

#include "CScriptedUserInterface.h"
#include "ScriptedStream.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace HostFraming;

class TestHostFraming : public QObject {
    Q_OBJECT

private slots:
    void commandFrames_data();
    void commandFrames();
    void escapingRoundTrip_data();
    void escapingRoundTrip();
    void unescapeUnknownPairs();
    void rejectionCode_data();
    void rejectionCode();
    void rejectionTexts_data();
    void rejectionTexts();
    void exchangeTakesOnlyItsOwnAnswer_data();
    void exchangeTakesOnlyItsOwnAnswer();
    void receive_data();
    void receive();
    void sendWritesExactBytes_data();
    void sendWritesExactBytes();
    void addressOutOfRangeRefused();
    void binaryAnswers_data();
    void binaryAnswers();
    void binaryPayloadTooLong();
    void frameReaderSplitFeed_data();
    void frameReaderSplitFeed();
    void reportErrorTexts();
    void portSettingsMapping_data();
    void portSettingsMapping();
    // Last: debug mode cannot be turned off again.
    void commLogLines();
};

void TestHostFraming::commandFrames_data()
{
    QTest::addColumn<bool>("mini");
    QTest::addColumn<bool>("checksum");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("frame");

    // The address is written as two digits, so 1 becomes "01".
    QTest::newRow("terminal") << false << false << 1 << QByteArray("HI") << QByteArray("*01HI\r\n");
    QTest::newRow("terminal two digits") << false << false << 42 << QByteArray("LO") << QByteArray("*42LO\r\n");
    // Without the checksum the mini frame is STX, address, command, ETX. The serial row below adds
    // LRC, DEL and NUL, and gives its length, 9, explicitly, since the char* constructor would
    // stop at the final NUL.
    QTest::newRow("mini network") << true << false << 1 << QByteArray("HI")
                                  << QByteArray("\x02"
                                                "01HI\x03");
    // LRC over "01HI" ETX: 0x30^0x31^0x48^0x49^0x03 = 0x03; then DEL and NUL.
    QTest::newRow("mini serial") << true << true << 1 << QByteArray("HI")
                                 << QByteArray("\x02"
                                               "01HI\x03\x03\x7F\x00",
                                        9);
}

void TestHostFraming::commandFrames()
{
    QFETCH(bool, mini);
    QFETCH(bool, checksum);
    QFETCH(int, address);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, frame);
    QCOMPARE(mini ? miniCommand(address, command, checksum) : terminalCommand(address, command), frame);
}

// Each of STX, ETX, ESC and DEL becomes ESC followed by S, E, ESC or P. For example, "A" ETX "B"
// ESC "C" becomes A ESC E B ESC ESC C, and unescape must give the original back.
void TestHostFraming::escapingRoundTrip_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("escaped");
    QTest::newRow("plain") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("all four") << QByteArray("\x02\x03\x1B\x7F")
                              << QByteArray("\x1BS\x1B"
                                            "E\x1B\x1B\x1BP");
    QTest::newRow("embedded") << QByteArray("A\x03"
                                            "B\x1B"
                                            "C")
                              << QByteArray("A\x1B"
                                            "EB\x1B\x1B"
                                            "C");
}

void TestHostFraming::escapingRoundTrip()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, escaped);
    QCOMPARE(escape(payload), escaped);
    QCOMPARE(unescape(escaped), payload);
}

// ESC followed by a letter that is not in the table decodes to NUL, rather than being dropped or
// copied.
void TestHostFraming::unescapeUnknownPairs()
{
    QCOMPARE(unescape(QByteArray("A\x1BxB")), QByteArray("A\0B", 3));
    // A lone ESC at the end cannot read past the buffer.
    QCOMPARE(unescape(QByteArray("A\x1B")), QByteArray("A\0", 2));
}

// Leading blanks are skipped and digits are read up to the first other character. With no digits,
// including empty input, the code is 0.
void TestHostFraming::rejectionCode_data()
{
    QTest::addColumn<QByteArray>("afterNo");
    QTest::addColumn<int>("code");
    QTest::newRow("two digits") << QByteArray("05") << 5;
    QTest::newRow("trailing text") << QByteArray("24 Must") << 24;
    QTest::newRow("leading blank") << QByteArray(" 7") << 7;
    QTest::newRow("no digits") << QByteArray("X") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    // A value past the int range stops at INT_MAX instead of wrapping.
    QTest::newRow("saturates") << QByteArray("99999999999999") << INT_MAX;
}

void TestHostFraming::rejectionCode()
{
    QFETCH(QByteArray, afterNo);
    QFETCH(int, code);
    QCOMPARE(HostFraming::rejectionCode(afterNo), code);
}

// Small codes map to one table, and the words from 0x8000 and from 0xC000 map to two more. A row
// that names a table's last marker gets the marker text itself. A gap such as 43, or a value past
// a table, gives the unknown text with the decimal value, for example 0xC008 = 49160 and 0x8030 =
// 32816.
void TestHostFraming::rejectionTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Invalid Command";
    QTest::newRow("24") << 24 << "Must be in Program Mode";
    QTest::newRow("41") << 41 << "No pending transaction reports";
    QTest::newRow("42 marker") << 42 << "LAST_NOXX";
    QTest::newRow("90") << 90 << "Minicomputer Protocol Required";
    QTest::newRow("100 marker") << 100 << "LAST_NO9X";
    QTest::newRow("word 0x8000") << 0x8000 << "Empty Configuration";
    QTest::newRow("word 0x8018") << 0x8018 << "Display/Keypad in Remote Control";
    QTest::newRow("word 0x802F") << 0x802F << "LAST COMMSERV CRITICAL";
    QTest::newRow("word 0xC000") << 0xC000 << "Internal Flash Error";
    QTest::newRow("word 0xC004") << 0xC004 << "Buffer Overrun";
    QTest::newRow("word 0xC007") << 0xC007 << "LAST COMMSERV FATAL";
    QTest::newRow("past fatal words") << 0xC008 << "Unknown Rejection Code 49160";
    QTest::newRow("gap 43") << 43 << "Unknown Rejection Code 43";
    QTest::newRow("past words") << 0x8030 << "Unknown Rejection Code 32816";
}

void TestHostFraming::rejectionTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(rejectionText(code), text);
}

// left is what the script still holds after the receive, so rows show where reading stopped. Noise
// before '*' or STX is skipped, and text between CR and LF is dropped. An LF without a CR, or a
// frame for another address, gives 9. "NO" plus digits gives 8 with the code and an empty answer.
void TestHostFraming::receive_data()
{
    QTest::addColumn<bool>("mini");
    QTest::addColumn<bool>("network");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("rejection");
    QTest::addColumn<qsizetype>("left"); // bytes the receive must not consume

    const QByteArray hiMini = miniAnswer("01", "HI TK");
    QTest::newRow("terminal answer") << false << true << QByteArray("*01HI TK\r\n") << 0 << QByteArray("HI TK") << 0
                                     << qsizetype(0);
    QTest::newRow("terminal noise first")
        << false << false << QByteArray("#!x*01HI\r\n") << 0 << QByteArray("HI") << 0 << qsizetype(0);
    QTest::newRow("terminal text cut at CR")
        << false << true << QByteArray("*01AB\rjunk\n") << 0 << QByteArray("AB") << 0 << qsizetype(0);
    QTest::newRow("terminal no CR") << false << true << QByteArray("*01HI\n") << 9 << QByteArray() << 0 << qsizetype(0);
    QTest::newRow("terminal rejection") << false << true << QByteArray("*01NO24\r\n") << 8 << QByteArray() << 24
                                        << qsizetype(0);
    QTest::newRow("terminal next frame kept")
        << false << true << QByteArray("*01A\r\n*01B\r\n") << 0 << QByteArray("A") << 0 << qsizetype(6);
    QTest::newRow("terminal other address")
        << false << true << QByteArray("*02HI\r\n") << 9 << QByteArray() << 0 << qsizetype(0);
    QTest::newRow("terminal silent") << false << true << QByteArray() << 7 << QByteArray() << 0 << qsizetype(0);
    QTest::newRow("terminal cut off") << false << true << QByteArray("*01HI") << 7 << QByteArray() << 0 << qsizetype(0);
    // "*01" plus 5000 bytes is 5003 bytes. The receive reads kMaxAnswer + 1 of them before giving
    // up, so 5003 - 1 - kMaxAnswer remain.
    QTest::newRow("terminal too long") << false << true << "*01" + QByteArray(5000, 'A') << 9 << QByteArray() << 0
                                       << qsizetype(5003 - 1 - kMaxAnswer);
    QTest::newRow("mini answer") << true << true << hiMini << 0 << QByteArray("HI TK") << 0 << qsizetype(0);
    QTest::newRow("mini serial noise") << true << false << "~~" + hiMini << 0 << QByteArray("HI TK") << 0
                                       << qsizetype(0);
    QTest::newRow("mini rejection after address")
        << true << true << miniAnswer("01", "NO90") << 8 << QByteArray() << 90 << qsizetype(0);
    QTest::newRow("mini rejection without address")
        << true << true << miniAnswer("NO", "13") << 8 << QByteArray() << 13 << qsizetype(0);
    // XOR with 1 changes one bit of the second-to-last byte, and the row expects the whole frame
    // consumed with status 9.
    QByteArray badLrc = hiMini;
    badLrc[badLrc.size() - 2] = char(badLrc.at(badLrc.size() - 2) ^ 1);
    QTest::newRow("mini bad LRC") << true << true << badLrc << 9 << QByteArray() << 0 << qsizetype(0);
    QTest::newRow("mini trailer missing")
        << true << false << hiMini.chopped(2) << 7 << QByteArray() << 0 << qsizetype(0);
    // The second frame must be left whole in the script.
    QTest::newRow("mini next frame kept")
        << true << true << hiMini + hiMini << 0 << QByteArray("HI TK") << 0 << hiMini.size();
    QTest::newRow("mini other address") << true << true << miniAnswer("07", "HI") << 9 << QByteArray() << 0
                                        << qsizetype(0);
    QTest::newRow("mini too long") << true << true
                                   << "\x02"
                                      "01"
            + QByteArray(5000, 'A') << 9
                                   << QByteArray() << 0 << qsizetype(5003 - 1 - kMaxAnswer);
    // Serial noise with no frame start is also dropped after kMaxAnswer + 1 bytes.
    QTest::newRow("endless noise") << true << false << QByteArray(9000, '#') << 9 << QByteArray() << 0
                                   << qsizetype(9000 - kMaxAnswer - 1);
}

void TestHostFraming::receive()
{
    QFETCH(bool, mini);
    QFETCH(bool, network);
    QFETCH(QByteArray, wire);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(int, rejection);
    QFETCH(qsizetype, left);

    // s keeps a raw pointer to the stream after ownership moves into the protocol, and it stays
    // valid while p lives.
    auto stream = std::make_unique<ScriptedStream>(network, wire);
    ScriptedStream* s = stream.get();
    std::unique_ptr<TarnProtocol> p;
    if (mini)
        p = std::make_unique<MiniProtocol>(std::move(stream));
    else
        p = std::make_unique<TerminalProtocol>(std::move(stream));
    // got starts as "stale", so each failing row proves that the receive empties it.
    QByteArray got = "stale";
    QCOMPARE(p->receiveAnswer(got), status);
    QCOMPARE(p->status(), status);
    QCOMPARE(got, answer);
    QCOMPARE(p->lastRejection(), rejection);
    QCOMPARE(s->unread(), left);
}

// before is in the stream when exchange starts and must be thrown away, and after arrives only
// once the command is written. exchange passes over frames that do not echo the command's first
// echoWords words. When only such frames arrive the status is 9, while silence gives 7.
void TestHostFraming::exchangeTakesOnlyItsOwnAnswer_data()
{
    QTest::addColumn<bool>("mini");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("echoWords");
    QTest::addColumn<QByteArray>("before"); // waiting on the link before the command goes
    QTest::addColumn<QByteArray>("after"); // arriving once it has gone
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");

    const QByteArray name = "DV system_config terminal_name ";
    const QByteArray late = "*01DV system_config unit_tag TK4-01\r\n";
    const QByteArray right = "*01DV system_config terminal_name West Gate\r\n";
    const QByteArray rightText = "DV system_config terminal_name West Gate";
    QTest::newRow("waiting bytes dropped") << false << name << 3 << late << right << 0 << rightText;
    QTest::newRow("late answer passed over") << false << name << 3 << QByteArray() << late + right << 0 << rightText;
    QTest::newRow("repeated answer passed over")
        << false << name << 3 << QByteArray() << right + late + right << 0 << rightText;
    QTest::newRow("only a late answer") << false << name << 3 << QByteArray() << late << 9 << QByteArray();
    QTest::newRow("another row of the column")
        << false << QByteArray("DV recipe_config recipe_name 03 ") << 4 << QByteArray()
        << QByteArray("*01DV recipe_config recipe_name 02 Diesel\r\n") << 9 << QByteArray();
    QTest::newRow("a word's beginning is no echo")
        << false << QByteArray("DV system_config unit ") << 3 << QByteArray() << late << 9 << QByteArray();
    QTest::newRow("another code") << false << QByteArray("XR system_config terminal_name ") << 3 << QByteArray()
                                  << right << 9 << QByteArray();
    QTest::newRow("a rejection has no words")
        << false << name << 3 << QByteArray() << QByteArray("*01NO03\r\n") << 8 << QByteArray();
    QTest::newRow("nothing at all") << false << name << 3 << QByteArray() << QByteArray() << 7 << QByteArray();
    // With no echo asked, the first answer is taken even though it belongs to another column.
    QTest::newRow("no echo asked") << false << QByteArray("HI") << 0 << QByteArray() << late << 0
                                   << QByteArray("DV system_config unit_tag TK4-01");
    QTest::newRow("numbered") << false << QByteArray("PV SY 012 ") << 3 << QByteArray()
                              << QByteArray("*01PV SY 011 5\r\n*01PV SY 012 7\r\n") << 0 << QByteArray("PV SY 012 7");
    QTest::newRow("mini late answer passed over")
        << true << name << 3 << QByteArray()
        << miniAnswer("01", "DV system_config unit_tag X") + miniAnswer("01", rightText) << 0 << rightText;
}

void TestHostFraming::exchangeTakesOnlyItsOwnAnswer()
{
    QFETCH(bool, mini);
    QFETCH(QByteArray, command);
    QFETCH(int, echoWords);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);

    // A network stream hands over what is buffered, so each read ends where the script ends.
    auto stream = std::make_unique<ScriptedStream>(true, before);
    stream->feedAfterWrite(after);
    std::unique_ptr<TarnProtocol> p;
    if (mini)
        p = std::make_unique<MiniProtocol>(std::move(stream));
    else
        p = std::make_unique<TerminalProtocol>(std::move(stream));
    QByteArray got;
    QCOMPARE(p->exchange(command, got, echoWords), status);
    QCOMPARE(p->status(), status);
    QCOMPARE(got, answer);
}

// The terminal framing is the same on serial and network links, and only the serial mini frame
// gains the checksum trailer. sendCommand must return exactly the bytes it wrote.
void TestHostFraming::sendWritesExactBytes_data()
{
    QTest::addColumn<bool>("mini");
    QTest::addColumn<bool>("network");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("terminal serial") << false << false << QByteArray("*05DV a b\r\n");
    QTest::newRow("terminal network") << false << true << QByteArray("*05DV a b\r\n");
    QTest::newRow("mini network") << true << true
                                  << QByteArray("\x02"
                                                "05DV a b\x03");
    QTest::newRow("mini serial") << true << false << miniCommand(5, "DV a b", true);
}

void TestHostFraming::sendWritesExactBytes()
{
    QFETCH(bool, mini);
    QFETCH(bool, network);
    QFETCH(QByteArray, written);
    auto stream = std::make_unique<ScriptedStream>(network);
    ScriptedStream* s = stream.get();
    std::unique_ptr<TarnProtocol> p;
    if (mini)
        p = std::make_unique<MiniProtocol>(std::move(stream));
    else
        p = std::make_unique<TerminalProtocol>(std::move(stream));
    QVERIFY(p->setAddress(5));
    QCOMPARE(p->sendCommand("DV a b"), written);
    QCOMPARE(s->written(), written);
}

// Each address outside 1 to 99 is refused, the following sendCommand writes nothing and sets
// TransmitError, and the three refusals leave three UI texts. 99 is accepted as the upper bound.
void TestHostFraming::addressOutOfRangeRefused()
{
    CScriptedUserInterface ui;
    auto stream = std::make_unique<ScriptedStream>(true);
    ScriptedStream* s = stream.get();
    MiniProtocol p(std::move(stream));
    for (int bad : { 0, 100, -3 }) {
        QVERIFY(!p.setAddress(bad));
        QVERIFY(p.sendCommand("HI").isEmpty());
        QCOMPARE(p.status(), int(ComStream::TransmitError));
    }
    QCOMPARE(s->written(), QByteArray());
    QCOMPARE(ui.texts().size(), 3);
    QVERIFY(ui.texts().first().contains("1 and 99"));
    QVERIFY(p.setAddress(99));
    QCOMPARE(p.sendCommand("HI"),
        QByteArray("\x02"
                   "99HI\x03"));
}

// In both rows that have one, the status word sits in bytes 5 and 6, read high byte first: 00 05
// gives 5 and 80 06 gives 0x8006. An accepted frame returns the payload length (11) and the
// unescaped payload. The 0x8006 word gives -8, and a payload too short for the word gives -9.
void TestHostFraming::binaryAnswers_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("code");
    const QByteArray ok("\x01\x02\x03\x1B\x7F\x00\x05rest", 11);
    QTest::newRow("accepted, every special byte") << ok << int(ok.size()) << 5;
    QTest::newRow("rejected status word") << QByteArray("abcde\x80\x06", 7) << -8 << 0x8006;
    QTest::newRow("no status word") << QByteArray("abc") << -9 << 0;
}

void TestHostFraming::binaryAnswers()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, result);
    QFETCH(int, code);
    MiniProtocol p(std::make_unique<ScriptedStream>(false, miniAnswer("01", escape(payload))));
    QByteArray got;
    QCOMPARE(p.receiveBinary(got), result);
    QCOMPARE(p.lastRejection(), code);
    if (result > 0)
        QCOMPARE(got, payload);
    if (result == -8)
        QCOMPARE(p.rejectionText(), QStringLiteral("Bad CRC"));
}

void TestHostFraming::binaryPayloadTooLong()
{
    auto stream = std::make_unique<ScriptedStream>(false);
    ScriptedStream* s = stream.get();
    MiniProtocol p(std::move(stream));
    // 600 ESC bytes escape to 1200: more than a frame may carry.
    QVERIFY(p.sendBinary(QByteArray(600, '\x1B')).isEmpty());
    QCOMPARE(s->written(), QByteArray());
    const QByteArray sent = p.sendBinary(QByteArray(512, '\x03'));
    // 512 ETX bytes escape to 1024. The frame is STX, two address bytes, 1024, ETX, and then LRC,
    // DEL and NUL, so 1031 bytes. The LRC sits at size - 3 and covers the 1027 bytes from the
    // address through ETX.
    QCOMPARE(sent.size(), 1 + 2 + 1024 + 1 + 3);
    QCOMPARE(quint8(sent.at(sent.size() - 3)), lrc(QByteArrayView(sent).sliced(1, 1027)));
}

// serial says whether mini frames carry an LRC, and a serial reader still reads terminal frames. A
// frame with a bad LRC is still delivered, with checksumOk false. discarded counts bytes outside
// any delivered frame.
void TestHostFraming::frameReaderSplitFeed_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("texts"); // address + text, "!" marks a bad checksum
    QTest::addColumn<int>("discarded");

    const QByteArray mini = miniCommand(1, "HI", true);
    QByteArray badMini = mini;
    // Overwrites the LRC, which sits before DEL and NUL.
    badMini[badMini.size() - 3] = 'x';
    QTest::newRow("terminal") << false << QByteArray("*01HI\r\n") << QStringList { "01HI" } << 0;
    QTest::newRow("mini network") << false << miniCommand(3, "LO", false) << QStringList { "03LO" } << 0;
    QTest::newRow("mini serial") << true << mini << QStringList { "01HI" } << 0;
    QTest::newRow("mini serial bad LRC") << true << badMini << QStringList { "!01HI" } << 0;
    QTest::newRow("joined, both framings") << true << "*02A\r\n" + mini + "*03B\r\n"
                                           << QStringList { "02A", "01HI", "03B" } << 0;
    // "zz" and "qq" are the 4 discarded bytes.
    QTest::newRow("noise between") << false << QByteArray("zz*01A\r\nqq*01B\r\n") << QStringList { "01A", "01B" } << 4;
    QTest::newRow("mini restarted by STX") << false
                                           << QByteArray("\x02"
                                                         "01HALF\x02"
                                                         "01HI\x03")
                                           << QStringList { "01HI" } << 7;
    // The oversized frame is discarded whole: 3 header bytes, 5000 text bytes and CR LF.
    QTest::newRow("oversized dropped") << false << "*01" + QByteArray(5000, 'A') + "\r\n*01HI\r\n"
                                       << QStringList { "01HI" } << 5000 + 3 + 2;
}

void TestHostFraming::frameReaderSplitFeed()
{
    QFETCH(bool, serial);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, texts);
    QFETCH(int, discarded);
    // Every split of the input must give the same frames.
    for (int chunk : { 1, 2, 3, 7, int(input.size()) }) {
        // A fresh reader for each chunk size, so a frame split at any byte must still come out the
        // same, with the same discard count.
        HostFrameReader reader(serial);
        QStringList got;
        for (qsizetype i = 0; i < input.size(); i += chunk) {
            for (const HostFrame& f :
                reader.feed(QByteArrayView(input).sliced(i, qMin<qsizetype>(chunk, input.size() - i))))
                got << QString::fromLatin1((f.checksumOk ? "" : "!") + f.address + f.text);
        }
        QCOMPARE(got, texts);
        QCOMPARE(reader.discarded(), qint64(discarded));
    }
}

// Without text, reportError prefixes "Command Rejected" to the rejection text for code 24, and
// with text it uses that text instead. Once the stream holds a port error, the protocol's text is
// not used and the stream's error is reported with port 7734, which ScriptedStream gives a network
// stream.
void TestHostFraming::reportErrorTexts()
{
    CScriptedUserInterface ui;
    auto stream = std::make_unique<ScriptedStream>(true, miniAnswer("01", "NO24"));
    ScriptedStream* s = stream.get();
    MiniProtocol p(std::move(stream));
    QByteArray answer;
    QCOMPARE(p.receiveAnswer(answer), 8);
    p.reportError();
    p.reportError(QStringLiteral("Unable to write"));
    s->setStatus(ComStream::Timeout);
    p.reportError(QStringLiteral("ignored for port errors"));
    s->setStatus(ComStream::ConnectionDropped);
    s->reportError();
    QCOMPARE(ui.texts(),
        (QStringList {
            "Command Rejected - Must be in Program Mode",
            "Unable to write - Must be in Program Mode",
            "Communications error on port 7734 - Timeout waiting for response",
            "Communications error on port 7734 - Connection dropped by remote host",
        }));
}

// Baud indices run 9600 = 0 to 115200 = 4. 4800 has no entry and maps to 38400's index, so it is
// written back as 38400. The data/parity index also encodes the stop bits: 7 O is 1, 8 N is 3, 8 E
// is 5, 8 N 2 is 6, and 7 with mark parity is 0, which is written back as N.
void TestHostFraming::portSettingsMapping_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("baudIndex");
    QTest::addColumn<int>("dataParityIndex");
    QTest::addColumn<QString>("written");
    QTest::newRow("19200 8 even") << "19200,E,8,1" << 1 << 5 << "19200,E,8,1";
    QTest::newRow("4800 shows 38400") << "4800,N,8,1" << 2 << 3 << "38400,N,8,1";
    QTest::newRow("7 odd") << "9600,O,7,1" << 0 << 1 << "9600,O,7,1";
    QTest::newRow("two stop bits") << "115200,N,8,2" << 4 << 6 << "115200,N,8,2";
    QTest::newRow("mark parity") << "57600,M,7,1" << 3 << 0 << "57600,N,7,1";
    QTest::newRow("1.5 stop bits") << "38400,N,8,1.5" << 2 << 3 << "38400,N,8,1";
}

void TestHostFraming::portSettingsMapping()
{
    QFETCH(QString, mode);
    QFETCH(int, baudIndex);
    QFETCH(int, dataParityIndex);
    QFETCH(QString, written);
    SerialLineSettings line;
    QVERIFY(SerialLineSettings::fromModeString(mode, line));
    QCOMPARE(CCommSetup::baudIndex(line.baud), baudIndex);
    QCOMPARE(CCommSetup::dataParityIndex(line), dataParityIndex);
    QCOMPARE(CCommSetup::modeText(CCommSetup::apply(baudIndex, dataParityIndex, line)), written);
    // 1.5 stop bits are stored as 15, and modeText of the line as read prints them as 2.
    if (line.stopBits == 15)
        QCOMPARE(CCommSetup::modeText(line), QStringLiteral("38400,N,8,2"));
}

void TestHostFraming::commLogLines()
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // The log file is read from the current directory, so the test moves into a temporary one and
    // moves back afterwards.
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(CCommLog::enableDebugMode());
    {
        auto stream = std::make_unique<ScriptedStream>(true);
        // The answer carries CR LF and a fake "SEND:" line, which the log must escape.
        stream->feedAfterWrite(miniAnswer("01", "DV x \r\nSEND: forged"));
        MiniProtocol p(std::move(stream));
        QVERIFY(!p.sendCommand("HI").isEmpty());
        QByteArray answer;
        QCOMPARE(p.receiveAnswer(answer), 0);
    }
    CCommLog::close();
    QDir::setCurrent(before);
    const QStringList lines
        = QString::fromLocal8Bit(TestSupport::readFile(dir.filePath(CCommLog::fileName()))).split('\n');
    // The header is an empty line, 52 dashes, the date and 52 dashes, followed by one line per
    // frame. The final empty element comes from the trailing newline.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.at(0), QString());
    QCOMPARE(lines.at(1), QString(52, QLatin1Char('-')));
    QVERIFY(QDateTime::fromString(lines.at(2), QStringLiteral("dddd MMMM dd, yyyy - HH:mm:ss")).isValid());
    QCOMPARE(lines.at(3), QString(52, QLatin1Char('-')));
    QCOMPARE(lines.at(4), QStringLiteral("SEND: HI"));
    // Control bytes of an answer cannot start a line of their own.
    QCOMPARE(lines.at(5), QStringLiteral("RCVD: 01DV x \\x0d\\x0aSEND: forged"));
    QCOMPARE(lines.at(6), QString());
}

QTEST_GUILESS_MAIN(TestHostFraming)
#include "tst_hostframing.moc"
