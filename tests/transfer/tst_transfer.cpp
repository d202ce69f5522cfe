/*
 * Tests the transfer engine with no process or network, using an in-memory controller, and adds
 * table-driven checks of command text and the controller layout. MemoryController replaces the
 * protocol's exchange: each command is recorded in sent, and receiveAnswer builds the reply from
 * the last command, using CTransfer::buildCommand's echoWords to split the key words from the
 * value. Values are stored per address and key, and levels per table and column. Each test sets
 * rejections, echoes or an answer limit first, then builds a CTransfer over a document and the
 * controller, and reads the sent commands, the stored values, the download log or the transfer's
 * outcome. init clears the shared download log and builds a new scripted interface before every
 * test.
 */
#include "core/app/CAppSettings.h"
#include "core/app/CDownloadLog.h"
#include "core/config/CBrivaneDoc.h"
#include "core/editing/CDirectoryTree.h"
#include "core/link/ComStream.h"
#include "core/link/TarnProtocol.h"
#include "core/model/ControllerLayout.h"
#include "core/session/CCoreSession.h"
#include "core/transfer/CTransfer.h"

#include "CScriptedUserInterface.h"
#include "TestSupport.h"

#include <QHash>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A stream that counts as open from construction, accepts every write and reads nothing.
// MemoryController answers from the recorded command instead.
class NullStream : public ComStream {
public:
    NullStream()
        : ComStream(0)
    {
        m_open = true;
    }
    bool write(const QByteArray&) override { return true; }
    int read(QByteArray&, int, int) override { return 0; }
    QString describe(quint8) const override { return QStringLiteral("memory"); }
    int dataBits() const override { return 8; }
    void runSettingsDialog() override { }
    void setTimeout(int) override { }
};

// A controller in memory: keeps what DC and XW write and answers DV and XR with
// the command's words and the value, as the real one does.
class MemoryController : public TarnProtocol {
public:
    MemoryController()
        : TarnProtocol(std::make_unique<NullStream>(), false)
    {
    }

    // Keys also start with the address and '@' for data commands or '#' for numbered ones, for
    // example "3@meter_config k_factor 02".
    QHash<QString, QByteArray> values; // "table column offsets" -> value
    // Keyed by table and column only, with no address or row, so one level covers every arm and
    // row of a column.
    QHash<QString, QByteArray> levels;
    // A refusal's code goes to m_lastRejection. When only rejectLevels matched, the code is 3.
    QHash<QString, int> reject; // column -> rejection code
    QSet<QString> rejectLevels; // columns whose level commands are refused
    QSet<QString> echoOnce; // columns whose next command comes back as its own answer
    QList<QByteArray> sent;
    // Checked against sent.size(), which already counts the current command. With 40, commands 1
    // to 40 are answered and the 41st onward time out.
    int answerLimit = -1; // exchanges answered before it falls silent

    QByteArray sendCommand(QByteArrayView command) override
    {
        // Returned as the bytes sent; receiveAnswer parses m_last.
        m_last = command.toByteArray();
        sent << m_last;
        return m_last;
    }

    int receiveAnswer(QByteArray& answer) override
    {
        // Checked before anything else, so a silent controller stores nothing either.
        if (answerLimit >= 0 && sent.size() > answerLimit) {
            setStatus(ComStream::Timeout);
            return ComStream::Timeout;
        }
        QList<QByteArray> words = m_last.split(' ');
        const QByteArray code = words.takeFirst();
        // Example: "PC 03 002 Numbered Blend" at address 1 stores "1#03 002". A PV ignores any
        // trailing words and answers with the stored value, or "7" when none is stored.
        if (code == "PV" || code == "PC") {
            // Numbered commands: directory code and program code, then the value.
            const QString key
                = QString::number(address()) + QLatin1Char('#') + QString::fromLatin1(words.mid(0, 2).join(' '));
            if (code == "PC")
                values.insert(key, words.mid(2).join(' '));
            setStatus(ComStream::StatusOk);
            answer = code + ' ' + words.mid(0, 2).join(' ') + ' ' + values.value(key, "7");
            return ComStream::StatusOk;
        }
        const QString column = words.size() >= 2 ? QString::fromLatin1(words.at(1)) : QString();
        // QSet::remove is true only if the column was present, so each listed column loops back
        // exactly once.
        if (echoOnce.remove(column)) {
            // A loop-back: the command, never seen by the controller.
            setStatus(ComStream::StatusOk);
            answer = m_last;
            return ComStream::StatusOk;
        }
        const bool levelCommand = code == "XR" || code == "XW";
        // A refusal comes before any storing, so a refused DC or XW leaves values and levels
        // unchanged.
        if (reject.contains(column) || (levelCommand && rejectLevels.contains(column))) {
            m_lastRejection = reject.value(column, 3);
            setStatus(ComStream::Rejected);
            return ComStream::Rejected;
        }
        setStatus(ComStream::StatusOk);
        // Key words are echoWords minus the code word. For "DC recipe_inj_config inj_vol 02 07
        // 125" the table's echoWords is 5, so four key words remain and the value is "125". For
        // system_config it is 3, so everything after the column is the value.
        const int keyWords
            = CTransfer::buildCommand(1, QString::fromLatin1(words.value(0)), column, 0, QString()).echoWords() - 1;
        const QList<QByteArray> keyParts = words.mid(0, keyWords);
        // Arms are told apart by their address, as on the real link.
        const QString key = QString::number(address()) + QLatin1Char('@') + QString::fromLatin1(keyParts.join(' '));
        const QByteArray value = words.mid(keyWords).join(' ');
        // One level per column, as the controller keeps it.
        const QString levelKey = QString::fromLatin1(words.mid(0, 2).join(' '));
        if (code == "DC")
            values.insert(key, value);
        else if (code == "XW")
            levels.insert(levelKey, value);
        // An unread level answers "3" and an unset value answers "0", so a pull always gets a
        // value back.
        const QByteArray stored = code == "XR" ? levels.value(levelKey, "3") : values.value(key, "0");
        // The answer repeats the command's code and key words, then the value.
        answer = code + ' ' + keyParts.join(' ') + ' ' + stored;
        return ComStream::StatusOk;
    }

private:
    QByteArray m_last;
};

// The same table and column can appear in several subdirectories, so every copy gets the value at
// the given row. A negative level leaves the levels untouched.
void setEverywhere(
    CBrivaneDoc& doc, const QString& table, const QString& column, int row, const QString& value, int level = -1)
{
    for (const auto& dir : doc.directories())
        for (const auto& sub : dir->subdirs())
            for (const auto& p : sub->params())
                if (p->tableName == table && p->columnName == column) {
                    p->setValue(value, row);
                    if (level >= 0)
                        p->setSecurityLevel(level);
                }
}

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commands_data();
    void commands();
    void layoutRows_data();
    void layoutRows();
    void pushThenPullRoundTrip();
    void rejectionsAreLoggedAndThePassGoesOn();
    void nothingSentForReadOnlyOrMissingValues();
    void cancelStopsThePush();
    void selectedTransfers();
    void numberedCommands();
    void silentControllerEndsThePass();
    void echoedReadIsAskedAgain();
    void levelsOncePerColumn();
    void pullOutcomeAndProgress();

private:
    QTemporaryDir m_dir;
    // Started once and kept for the whole run; each CTransfer uses it.
    std::unique_ptr<CCoreSession> m_session;
    // Recreated by init, so a scripted cancel point or recorded texts never carry into the next
    // test.
    std::unique_ptr<CScriptedUserInterface> m_ui;
};

void TestTransfer::initTestCase()
{
    // The settings store and data directory must be set before the session starts.
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CBrivaneDoc::setAutoConnectAllowed(false);
    m_session = std::make_unique<CCoreSession>();
    QVERIFY(m_session->start());
}

// The download log is a shared instance, so it is cleared here and each test sees only its own
// lines.
void TestTransfer::init()
{
    m_ui = std::make_unique<CScriptedUserInterface>();
    CDownloadLog::instance().clear();
}

void TestTransfer::commands_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");
    // Modes 0, 1, 2 and 3 build DC, DV, XR and XW, going by the rows below.
    QTest::addColumn<int>("echoWords"); // 0: no command
    // Meters are counted six per arm, so row 7 is the second meter of arm 2, giving offset "02",
    // and row 8 gives "03". A DV has an empty value, which leaves a trailing space.
    QTest::newRow("meter row 8") << 1 << "meter_config"
                                 << "k_factor" << 7 << ""
                                 << "DV meter_config k_factor 02 " << 4;
    QTest::newRow("meter row 8 counted from 1") << 1 << "meter_config"
                                                << "k_factor" << 8 << ""
                                                << "DV meter_config k_factor 03 " << 4;
    // Recipe injectors are 24 per recipe, so row 25 is recipe 2, injector 2: "02 02".
    QTest::newRow("recipe injector row 25") << 0 << "recipe_inj_config"
                                            << "inj_used" << 25 << "1"
                                            << "DC recipe_inj_config inj_used 02 02 1" << 5;
    // System rows carry no offset, so only the code, table and column are echoed.
    QTest::newRow("no offset") << 3 << "system_config"
                               << "flow_rate_units" << 0 << "4"
                               << "XW system_config flow_rate_units 4" << 3;
    // Recipe rows count from 1, so row 9 becomes "10".
    QTest::newRow("one offset") << 2 << "recipe_config"
                                << "recipe_name" << 9 << ""
                                << "XR recipe_config recipe_name 10 " << 4;
    // These columns are sent under security_config and prompt_config rather than the table they
    // come from.
    QTest::newRow("security column") << 1 << "system_config"
                                     << "sec_input_1" << 0 << ""
                                     << "DV security_config sec_input_1 " << 3;
    QTest::newRow("security empty change") << 0 << "system_config"
                                           << "diag_sec_level" << 0 << ""
                                           << "DC security_config diag_sec_level 0" << 3;
    QTest::newRow("prompt column") << 1 << "comm_config"
                                   << "prompt_msg_3" << 0 << ""
                                   << "DV prompt_config prompt_msg_3 " << 3;
    // An unknown table yields empty text and zero echo words.
    QTest::newRow("unknown table") << 1 << "batch_data"
                                   << "batch_total" << 0 << ""
                                   << "" << 0;
    // An unknown mode still builds text, with "N/A" as the code.
    QTest::newRow("unknown mode") << 9 << "arm_config"
                                  << "valve_type" << 0 << "1"
                                  << "N/A arm_config valve_type 1" << 3;
}

void TestTransfer::commands()
{
    QFETCH(int, mode);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, row);
    QFETCH(QString, value);
    const HostCommand c = CTransfer::buildCommand(mode, table, column, row, value);
    QTEST(c.text(), "text");
    QTEST(c.echoWords(), "echoWords");
}

void TestTransfer::layoutRows_data()
{
    // Arm addresses 11 to 16, the controller's own 9.
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("arm");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("words");
    // Arm rows map one to one onto the six arm addresses. Row 6 has no arm and falls back to the
    // controller's address 9.
    QTest::newRow("first arm") << "arm_config" << 0 << 0 << 11 << "";
    QTest::newRow("last arm") << "arm_config" << 5 << 5 << 16 << "";
    QTest::newRow("no seventh arm") << "arm_config" << 6 << -1 << 9 << "";
    // Meter and product rows are six per arm, so rows 5 and 6 cross from arm 1 to arm 2, and row
    // 35 is arm 6's sixth product.
    QTest::newRow("last meter of arm 1") << "meter_config" << 5 << 0 << 11 << "06";
    QTest::newRow("first meter of arm 2") << "meter_config" << 6 << 1 << 12 << "01";
    QTest::newRow("last product") << "product_config" << 35 << 5 << 16 << "06";
    // Row 36 has no arm and takes the controller's address, yet its words still wrap to "01".
    QTest::newRow("past the last product") << "product_config" << 36 << -1 << 9 << "01";
    // Recipe injectors belong to no arm: row 47 is recipe 2, injector 24, and row 48 starts recipe
    // 3.
    QTest::newRow("last injector of recipe 2") << "recipe_inj_config" << 47 << -1 << 9 << "02 24";
    QTest::newRow("first injector of recipe 3") << "recipe_inj_config" << 48 << -1 << 9 << "03 01";
    QTest::newRow("bay row") << "bay_config" << 1 << -1 << 9 << "02";
    QTest::newRow("system") << "system_config" << 0 << -1 << 9 << "";
}

void TestTransfer::layoutRows()
{
    QFETCH(QString, table);
    QFETCH(int, row);
    QTEST(ControllerLayout::armOfRow(table, row), "arm");
    // The arm addresses are passed in order, with 9 as the fallback for rows that belong to no
    // arm.
    QTEST(ControllerLayout::addressOfRow(table, row, { 11, 12, 13, 14, 15, 16 }, 9), "address");
    QTEST(ControllerLayout::rowWords(table, row), "words");
}

void TestTransfer::pushThenPullRoundTrip()
{
    CBrivaneDoc a;
    QVERIFY(a.newDocument());
    // Level 2 goes out by XW and must come back by XR on the pull.
    setEverywhere(a, "recipe_config", "recipe_name", 4, "Premium Blend B", 2);
    // Row 13 is 2 × 6 + 1, which is arm 3, meter 2.
    setEverywhere(a, "meter_config", "k_factor", 13, "1012.75");
    setEverywhere(a, "system_config", "terminal_name", 0, "South Yard");
    // Row 30 is 24 + 6, which is recipe 2, injector 7: "02 07".
    setEverywhere(a, "recipe_inj_config", "inj_vol", 30, "125");

    MemoryController controller;
    CTransfer push(a, controller, CDownloadLog::instance());
    QVERIFY(push.pushAll());
    QVERIFY2(
        CDownloadLog::instance().lines().isEmpty(), qPrintable(CDownloadLog::instance().lines().mid(0, 3).join('\n')));
    // Recipe row 4 is stored under offset "05", at address 1.
    QVERIFY(controller.values.contains("1@recipe_config recipe_name 05"));
    // Meter 2 of arm 3 is addressed with arm 3's address and its offset within the arm.
    QCOMPARE(controller.values.value("3@meter_config k_factor 02"), QByteArray("1012.75"));
    QVERIFY(controller.sent.contains("DC recipe_inj_config inj_vol 02 07 125"));

    CBrivaneDoc b;
    QVERIFY(b.newDocument());
    // A fresh document pulled from the same controller must read back every value pushed from the
    // first one.
    CTransfer pull(b, controller, CDownloadLog::instance());
    QVERIFY(pull.pullAll());
    QVERIFY2(
        CDownloadLog::instance().lines().isEmpty(), qPrintable(CDownloadLog::instance().lines().mid(0, 3).join('\n')));
    QCOMPARE(b.findParam("recipe_config", "recipe_name")->value(4), QStringLiteral("Premium Blend B"));
    QCOMPARE(b.findParam("system_config", "terminal_name")->value(0), QStringLiteral("South Yard"));
    CDirectory* meterDir = nullptr;
    QCOMPARE(b.findParam("meter_config", "k_factor", &meterDir, 13)->value(13), QStringLiteral("1012.75"));
    QCOMPARE(int(b.findParam("recipe_config", "recipe_name")->securityLevelIndex), 2);
    // A full pull makes more than a thousand exchanges.
    QVERIFY(pull.exchanges() > 1000);
}

void TestTransfer::rejectionsAreLoggedAndThePassGoesOn()
{
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    MemoryController controller;
    // Every command on this column is refused, both value and level, with code 5.
    controller.reject.insert("terminal_name", 5);
    CTransfer push(doc, controller, CDownloadLog::instance());
    // writeDirectory still returns true after a refusal.
    QVERIFY(push.writeDirectory(*doc.systemDirectory()));
    const QStringList lines = CDownloadLog::instance().lines();
    // One line for the refused DC and one for the refused XW.
    QVERIFY(lines.size() >= 2);
    QVERIFY2(
        lines.filter(QRegularExpression("^Unable to Program System Directory Terminal Name to .* \\(DC system_config "
                                        "terminal_name .*\\) : .+"))
                .size()
            == 1,
        qPrintable(lines.join('\n')));
    QVERIFY(lines.filter(QRegularExpression("^Could Not Set Security Level for System Directory Terminal Name \\(XW "))
                .size()
        == 1);
    // Everything after the rejected parameter was still written.
    QVERIFY(controller.values.size() > 20);

    // A refused read is logged and its level is not asked for.
    CDownloadLog::instance().clear();
    CTransfer pull(doc, controller, CDownloadLog::instance());
    QVERIFY(pull.readDirectory(*doc.systemDirectory()));
    QVERIFY(CDownloadLog::instance()
                .lines()
                .filter(QRegularExpression(
                    "^Unable to read System Directory Terminal Name \\(DV system_config terminal_name \\) : .+"))
                .size()
        == 1);
    // After a failed read, no level read is attempted for that parameter, so no level failure is
    // logged.
    QVERIFY(CDownloadLog::instance().lines().filter("Could Not Get Security Level").isEmpty());

    // A refused level read is logged on its own.
    controller.reject.clear();
    // Only level commands are refused now, so the value read succeeds and the XR alone is logged.
    controller.rejectLevels.insert("terminal_name");
    CDownloadLog::instance().clear();
    QVERIFY(pull.readDirectory(*doc.systemDirectory()));
    QVERIFY2(CDownloadLog::instance().lines().size() == 1, qPrintable(CDownloadLog::instance().lines().join('\n')));
    QVERIFY(CDownloadLog::instance().lines().first().startsWith(
        "Could Not Get Security Level for System Directory Terminal Name: "));
}

void TestTransfer::nothingSentForReadOnlyOrMissingValues()
{
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    // "(null)" counts as no value, so no DC for this column may be sent.
    setEverywhere(doc, "system_config", "terminal_name", 0, "(null)");
    MemoryController controller;
    CTransfer push(doc, controller, CDownloadLog::instance());
    QVERIFY(push.writeDirectory(*doc.systemDirectory()));
    for (const QByteArray& c : std::as_const(controller.sent)) {
        // date_entry columns are never written.
        QVERIFY2(!c.contains(" date_entry"), c.constData());
        QVERIFY2(!c.startsWith("DC system_config terminal_name"), c.constData());
    }
}

void TestTransfer::cancelStopsThePush()
{
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    MemoryController controller;
    // The scripted interface cancels at progress 50.
    m_ui->cancelProgressAt(50);
    CTransfer push(doc, controller, CDownloadLog::instance());
    // pushAll returns false on cancel and stops within 150 commands. The controller's checking
    // message is never shown, so verification is not reached.
    QVERIFY(!push.pushAll());
    QVERIFY(controller.sent.size() < 150);
    QVERIFY(!m_ui->progressTexts().contains("Tarnvik is checking your entries..."));
}

void TestTransfer::selectedTransfers()
{
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    CDirectoryTree tree;
    // The tree needs the arm topology computed from the same document.
    tree.build(doc, CLoadArmTopology::compute(doc));
    MemoryController controller;
    auto countSent = [&](const QByteArray& prefix) {
        return int(std::count_if(
            controller.sent.begin(), controller.sent.end(), [&](const QByteArray& c) { return c.startsWith(prefix); }));
    };

    // Recipe 5: its own settings, then all 24 of its injector rows.
    CDirectory* recipes = doc.specialDirectory("recipe_config");
    // Subdirectory 4 is recipe 5, whose commands carry offset "05".
    const CTreeNode* recipe5 = tree.find(recipes->subdir(4));
    QVERIFY(recipe5);
    CTransfer push(doc, controller, CDownloadLog::instance());
    QVERIFY(push.pushSelected(*recipe5));
    QVERIFY(countSent("DC recipe_config recipe_name 05") == 1);
    QVERIFY(countSent("DC recipe_config recipe_name 04") == 0);
    QCOMPARE(countSent("DC recipe_inj_config inj_vol 05 "), 24);
    QCOMPARE(countSent("DC recipe_inj_config inj_vol 06 "), 0);
    // A selected push still ends with the controller's checking step.
    QVERIFY(m_ui->progressTexts().contains("Tarnvik is checking your entries..."));

    // A late system screen brings the directories that depend on it.
    controller.sent.clear();
    // Subdirectory 5 of the system directory pulls in the user alarm, serial port, injector and
    // injector flow control directories as well.
    const CTreeNode* lateScreen = tree.find(doc.systemDirectory()->subdir(5));
    QVERIFY(lateScreen);
    QVERIFY(push.pushSelected(*lateScreen));
    QVERIFY(countSent("DC user_alarm_config ") > 0);
    QVERIFY(countSent("DC serial_port_config ") > 0);
    QVERIFY(countSent("DC injector_config ") > 0);
    QVERIFY(countSent("DC inj_fc_config ") > 0);

    // An arm is read with its meters and products, at the arm's address.
    controller.sent.clear();
    // Arm index 1 is arm 2. After the pull the controller is left at address 2, and no recipe
    // reads are made.
    const CTreeNode* arm2 = tree.find(doc.armDirectory(1));
    QVERIFY(arm2);
    CTransfer pull(doc, controller, CDownloadLog::instance());
    QVERIFY(pull.pullSelected(*arm2));
    QVERIFY(countSent("DV arm_config ") > 0);
    QVERIFY(countSent("DV meter_config ") > 0);
    QVERIFY(countSent("DV product_config ") > 0);
    QCOMPARE(countSent("DV recipe_config "), 0);
    QCOMPARE(controller.address(), 2);
}

void TestTransfer::numberedCommands()
{
    // Directory codes depend on table, column and row: the same table gives CF or SY by column.
    // Meter row 8 is the third meter, giving M3, and product row 35 is the sixth, giving P6.
    // Recipe row 6 gives 07, and injector row 30 gives recipe 02. An unknown table gives an empty
    // code.
    QCOMPARE(CTransfer::directoryCode("load_arm_layout", "num_physical_arms", 0), QStringLiteral("CF"));
    QCOMPARE(CTransfer::directoryCode("inj_sys_config", "num_inj_used", 0), QStringLiteral("CF"));
    QCOMPARE(CTransfer::directoryCode("inj_sys_config", "inj_ratio_mode", 0), QStringLiteral("SY"));
    QCOMPARE(CTransfer::directoryCode("arm_config", "permissive_1_type", 3), QStringLiteral("AR"));
    QCOMPARE(CTransfer::directoryCode("meter_config", "k_factor", 8), QStringLiteral("M3"));
    QCOMPARE(CTransfer::directoryCode("product_config", "product_id", 35), QStringLiteral("P6"));
    QCOMPARE(CTransfer::directoryCode("recipe_config", "recipe_name", 6), QStringLiteral("07"));
    QCOMPARE(CTransfer::directoryCode("recipe_inj_config", "inj_vol", 30), QStringLiteral("02"));
    QCOMPARE(CTransfer::directoryCode("batch_data", "batch_total", 0), QString());

    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    CDirectoryTree tree;
    tree.build(doc, CLoadArmTopology::compute(doc));
    CDirectory* recipes = doc.specialDirectory("recipe_config");
    setEverywhere(doc, "recipe_config", "recipe_name", 2, "Numbered Blend");
    MemoryController controller;
    CTransfer push(doc, controller, CDownloadLog::instance());
    // Model 3 is set before the numbered write.
    push.setModel(3);
    QVERIFY(push.writeSubdirectoryNumbered(*recipes->subdir(2)));
    // Recipe row 2 goes out as the numbered command "PC 03 002".
    QVERIFY(controller.sent.contains("PC 03 002 Numbered Blend"));

    // The local value is changed so that the pull visibly restores the value the controller holds.
    setEverywhere(doc, "recipe_config", "recipe_name", 2, "changed here");
    CTransfer pull(doc, controller, CDownloadLog::instance());
    pull.setModel(3);
    QVERIFY(pull.pullSelected(*tree.find(recipes->subdir(2))));
    QCOMPARE(doc.findParam("recipe_config", "recipe_name")->value(2), QStringLiteral("Numbered Blend"));
    // The PV carries the document's current value, which MemoryController ignores when it answers.
    QVERIFY(controller.sent.contains("PV 03 002 changed here"));
}

void TestTransfer::silentControllerEndsThePass()
{
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    // The same document is used for a pull and then a push, each against a fresh controller.
    for (bool write : { false, true }) {
        m_ui->clear();
        MemoryController controller;
        // Answers 40 exchanges and then times out every one.
        controller.answerLimit = 40;
        CTransfer transfer(doc, controller, CDownloadLog::instance());
        QVERIFY(!(write ? transfer.pushAll() : transfer.pullAll()));
        // Three exchanges go unanswered, then the pass ends and says why, once.
        QCOMPARE(int(controller.sent.size()), 43);
        QCOMPARE(m_ui->texts(), QStringList { "The Tarnvik stopped answering - Timeout waiting for response" });
        QVERIFY(transfer.outcome().stopped);
        QVERIFY(!transfer.outcome().cancelled && !transfer.outcome().completed);
        // Outcome counts the parameters never reached, which here is more than a thousand.
        QVERIFY(transfer.outcome().notReached > 1000);
    }
}

// A read that comes back as it was sent reads as an empty text; it is only taken for
// one when the controller says so a second time.
void TestTransfer::echoedReadIsAskedAgain()
{
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    MemoryController controller;
    // The stored value that is returned once the first, echoed answer is asked again.
    controller.values.insert("1@system_config terminal_name", "West Gate");
    controller.values.insert("1@system_config site_address_2", "");
    controller.echoOnce = { "terminal_name", "site_address_2" };
    // site_address_2 starts non-empty, so reading back the stored empty text visibly clears it.
    setEverywhere(doc, "system_config", "site_address_2", 0, "old");
    CTransfer pull(doc, controller, CDownloadLog::instance());
    QVERIFY(pull.readDirectory(*doc.systemDirectory()));
    QCOMPARE(doc.findParam("system_config", "terminal_name")->value(0), QStringLiteral("West Gate"));
    QCOMPARE(doc.findParam("system_config", "site_address_2")->value(0), QString());
    // Two DV reads: the echo, then the real answer.
    QCOMPARE(controller.sent.count("DV system_config terminal_name "), 2);
    QVERIFY(CDownloadLog::instance().lines().isEmpty());
}

void TestTransfer::levelsOncePerColumn()
{
    CBrivaneDoc a;
    QVERIFY(a.newDocument());
    // Level index 1 is written out as "2", as the levels check below shows.
    setEverywhere(a, "meter_config", "k_factor", 0, "1000", 1);
    MemoryController controller;
    QVERIFY(CTransfer(a, controller, CDownloadLog::instance()).pushAll());
    QCOMPARE(controller.levels.value("meter_config k_factor"), QByteArray("2"));

    for (bool perRow : { false, true }) {
        controller.sent.clear();
        CBrivaneDoc b;
        QVERIFY(b.newDocument());
        // The local level 4 must be replaced by what the controller holds.
        setEverywhere(b, "meter_config", "k_factor", 0, "1000", 4);
        // The diagnostic setting, as written by hand in the settings file.
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        {
            // The QSettings object is destroyed at the end of this block, which writes the file
            // before it is loaded.
            QSettings file(ini, QSettings::IniFormat);
            file.setValue("General/ReadLevelPerRow", perRow ? 1 : 0);
        }
        CAppSettings::setStoreFileForTesting(ini);
        CAppSettings::active() = CAppSettings::load();
        CTransfer pull(b, controller, CDownloadLog::instance());
        // The settings are reset right after construction, yet levelPerRow still matches, so the
        // transfer reads the setting when it is built.
        CAppSettings::setStoreFileForTesting(QString());
        CAppSettings::active() = CAppSettings();
        QCOMPARE(pull.levelPerRow(), perRow);
        QVERIFY(pull.pullAll());
        QVERIFY(CDownloadLog::instance().lines().isEmpty());
        auto count = [&](const QByteArray& prefix) {
            return int(std::count_if(controller.sent.begin(), controller.sent.end(),
                [&](const QByteArray& c) { return c.startsWith(prefix); }));
        };
        // An empty text is read twice (once it could be a loop-back): each read counts once.
        int reads = 0;
        for (qsizetype i = 0; i < controller.sent.size(); ++i)
            if (controller.sent[i].startsWith("DV ") && (i == 0 || controller.sent[i - 1] != controller.sent[i]))
                ++reads;
        QSet<QByteArray> columns;
        for (const QByteArray& c : std::as_const(controller.sent))
            if (c.startsWith("XR "))
                columns.insert(c.split(' ').mid(1, 2).join(' '));
        QCOMPARE(count("XR "), perRow ? reads : int(columns.size()));
        // Per row, k_factor is read once for each of the 36 meters, six arms of six. Otherwise it
        // is read once in all.
        QCOMPARE(count("XR meter_config k_factor "), perRow ? 36 : 1);
        // Every meter of every arm has the column's level.
        for (const auto& directory : b.directories())
            for (const auto& sub : directory->subdirs())
                for (const auto& p : sub->params())
                    if (p->tableName == "meter_config" && p->columnName == "k_factor")
                        QCOMPARE(int(p->securityLevelIndex), 1);
    }
}

namespace {

// Keeps the progress window's range and its last position.
class RangeUserInterface : public CScriptedUserInterface {
public:
    // Upper bound from the last setRange call.
    int upper = -1;
    // Position from the last setPos call; -1 until one is made.
    int last = -1;
    std::unique_ptr<CProgress> beginProgress(const QString&) override
    {
        // Never cancels and always pumps, so only the range and the position matter.
        struct P : CProgress {
            RangeUserInterface& ui;
            int p = 0;
            explicit P(RangeUserInterface& u)
                : ui(u)
            {
            }
            void setText(const QString&) override { }
            void setRange(int, int up, int) override { ui.upper = up; }
            void setPos(int pos) override { ui.last = p = pos; }
            int pos() const override { return p; }
            bool pump() override { return true; }
            bool cancelled() const override { return false; }
        };
        return std::make_unique<P>(*this);
    }
};

} // namespace

void TestTransfer::pullOutcomeAndProgress()
{
    CBrivaneDoc doc;
    QVERIFY(doc.newDocument());
    MemoryController controller;
    // One parameter is refused, which must not stop the pull.
    controller.reject.insert("terminal_name", 3);
    {
        // Scoped so that this interface is destroyed before the scripted one is replaced below.
        RangeUserInterface ui;
        CTransfer pull(doc, controller, CDownloadLog::instance());
        QVERIFY(pull.pullAll());
        // The bar ends full, and only at the end.
        QCOMPARE(ui.last, ui.upper);
        QVERIFY(ui.upper > 1000);
        QVERIFY(pull.outcome().completed);
        // The pull still returns true and counts as completed, with one parameter failed.
        QCOMPARE(pull.outcome().failed, 1);
        QCOMPARE(CTransfer::pullEndText(pull.outcome()),
            QStringLiteral("Pull All finished: 1 parameter could not be read (see the Download Error Log)."));
    }
    controller.reject.clear();
    m_ui = std::make_unique<CScriptedUserInterface>();
    // A new scripted interface cancels at 100.
    m_ui->cancelProgressAt(100);
    CTransfer pull(doc, controller, CDownloadLog::instance());
    QVERIFY(!pull.pullAll());
    QVERIFY(pull.outcome().cancelled && !pull.outcome().stopped && !pull.outcome().completed);
    // notDone counts the parameters left over by the cancel, which here is more than a thousand.
    QVERIFY(pull.outcome().notDone() > 1000);
    QVERIFY(CTransfer::pullEndText(pull.outcome()).startsWith("Pull All cancelled: "));
    // A default Outcome marked completed, with nothing failed, gives the all-read text.
    CTransfer::Outcome all;
    all.completed = true;
    QCOMPARE(CTransfer::pullEndText(all), QStringLiteral("Pull All finished: every parameter was read."));
}

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
