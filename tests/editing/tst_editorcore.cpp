/*
 * Exercises the editor core end to end with Qt Test: arm topology computed from a document, the
 * directory tree built from that topology, clipboard copy, encode, decode and paste between tree
 * nodes, parameter text and validation rules, dialog selection, printing, and applying edits
 * offline and online. initTestCase starts one core session for the whole run and sends settings to
 * a temporary file, while init gives every test a fresh default document, a fresh scripted user
 * interface and default settings, so each test may change m_doc freely. Most tests follow the same
 * path: change values through the EditorTestUtil helpers, recompute CLoadArmTopology, rebuild a
 * CDirectoryTree from document and topology, then find nodes and copy, paste or print them. The
 * tree is rebuilt after each layout change because a build reflects the document only as it was at
 * that call.
 */
#include "core/app/CAppSettings.h"
#include "core/config/CBrivaneDoc.h"
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"
#include "core/editing/CConfigClipboard.h"
#include "core/editing/CDirectoryTree.h"
#include "core/editing/CLoadArmTopology.h"
#include "core/editing/CParamCodeCache.h"
#include "core/editing/ParamEditing.h"
#include "core/model/CMetadata.h"
#include "core/session/CCoreSession.h"
#include "core/transfer/CModelPrinter.h"

#include "CScriptedUserInterface.h"
#include "EditorTestUtil.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace EditorTestUtil;

namespace {

// Collects the texts of the direct children in tree order, so a QCOMPARE against a list checks
// both the names and their order.
QStringList childTexts(const CTreeNode& n)
{
    QStringList t;
    for (const auto& c : n.children)
        t << c->text;
    return t;
}

// Searches only the direct children and returns the first whose text matches exactly, or nullptr
// when none does.
const CTreeNode* child(const CTreeNode& n, const QString& text)
{
    for (const auto& c : n.children) {
        if (c->text == text)
            return c.get();
    }
    return nullptr;
}

// Builds one entry per meter of the given arm from the topology arrays. The list is empty when the
// arm has no meters, which is what the unknown-code row of armLayout expects.
QList<int> productCounts(const CLoadArmTopology& t, int arm)
{
    QList<int> l;
    for (int m = 0; m < t.meterCount[size_t(arm)]; ++m)
        l << t.productCount[size_t(arm)][size_t(m)];
    return l;
}

// Makes a standalone parameter with no document behind it, for tests of the pure formatting and
// validation functions. The width is always 6.
CParam makeParam(uint8_t kind, float min, float max, uint8_t decimals = 0, const QStringList& choices = {})
{
    CParam p;
    p.kind = kind;
    p.minimum = min;
    p.maximum = max;
    p.decimals = decimals;
    p.width = 6;
    p.choices = choices;
    // One empty value makes row 0 exist, so valueText(p, 0) and the other row-0 calls have a value
    // to read.
    p.values = { QString() };
    return p;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows that Qt Test feeds to
// the slot of the same name without the suffix.
class TestEditorCore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void armLayout_data();
    void armLayout();
    void topologyFromDocument();
    void treeFollowsTopology();
    void treeFixedItemsAndDensity();
    void productsUnderRatioMeters();
    void recordLayout();
    void copyArmToArm();
    void copyRecipeToRecipe();
    void copySystemKeepsSerialPortRows();
    void longValues();
    void pasteCompatibility();
    void listTexts();
    void captions_data();
    void captions();
    void validation_data();
    void validation();
    void validateLikeTheDialogs_data();
    void validateLikeTheDialogs();
    void rangeTexts();
    void dialogChoice_data();
    void dialogChoice();
    void bitMaskDialogByKind();
    void fixedItemCopyKeepsEmptyValuesAndKeys();
    void labelsCarryOneNumber();
    void printShowsWhatTheTreeShows();
    void printedCodesAreTheListCodes();
    void blockKeys_data();
    void blockKeys();
    void offlineEdit();
    void onlineEdit();
    void deviceCodes();

private:
    // Lives as long as the test object, so the settings file inside it stays valid for every test.
    QTemporaryDir m_dir;
    // Created once in initTestCase and kept for the whole run; printedCodesAreTheListCodes reads
    // its default database directly.
    std::unique_ptr<CCoreSession> m_session;
    // Replaced in init, so the texts it records and the answers queued on it belong to one test
    // only.
    std::unique_ptr<CScriptedUserInterface> m_ui;
    // Replaced in init with a freshly created default document.
    std::unique_ptr<CBrivaneDoc> m_doc;
};

void TestEditorCore::initTestCase()
{
    // Redirects the settings store before the session or any document reads settings, so the run
    // neither reads nor writes a user's real settings.
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    // BRIVANE_SHARE_DIR comes from the build; the variable is set before the session starts so the
    // session can locate its data there.
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    // Turned off before any document exists, so no document made by the tests connects on its own;
    // onlineEdit sets its connection state explicitly.
    CBrivaneDoc::setAutoConnectAllowed(false);
    m_session = std::make_unique<CCoreSession>();
    // A failure here stops the whole suite, since every test needs the running session.
    QVERIFY(m_session->start());
}

void TestEditorCore::init()
{
    // A new scripted interface per test keeps texts() limited to this test's messages and drops
    // any answer a previous test queued but did not consume.
    m_ui = std::make_unique<CScriptedUserInterface>();
    // Restores default settings, undoing changes such as the confirmWrites switch that onlineEdit
    // makes.
    CAppSettings::active() = CAppSettings {};
    m_doc = std::make_unique<CBrivaneDoc>();
    // Every test starts from the default configuration that newDocument produces.
    QVERIFY(m_doc->newDocument());
    // Clears the flag that creating the document may set, so copyArmToArm's isModified check can
    // only pass because of its paste.
    m_doc->setModifiedFlag(false);
}

void TestEditorCore::armLayout_data()
{
    // Columns: the arm layout code, the number of products, the number of ratio products, and the
    // expected products per meter.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("products");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QList<int>>("perMeter");

    // Code 0 gives one meter with one product even when four products are given.
    QTest::newRow("straight") << 0 << 4 << 0 << QList<int> { 1 };
    QTest::newRow("sequential blender") << 1 << 5 << 0 << QList<int> { 5 };
    QTest::newRow("code 4 like 1") << 4 << 3 << 0 << QList<int> { 3 };
    // Code 2 gives one meter per product: three products make three meters of one.
    QTest::newRow("one meter per product") << 2 << 3 << 0 << QList<int> { 1, 1, 1 };
    // Codes 3 and 6 give one product per meter but stop at two meters, so five products still give
    // only two meters.
    QTest::newRow("code 3 at most two meters") << 3 << 5 << 0 << QList<int> { 1, 1 };
    QTest::newRow("code 6 at most two meters") << 6 << 1 << 0 << QList<int> { 1 };
    // Code 5 with four products and a ratio of two gives three meters, 1, 1 and 2: the two ratio
    // products share the last meter.
    QTest::newRow("ratio 2 of 4") << 5 << 4 << 2 << QList<int> { 1, 1, 2 };
    // An unrecognised code leaves the arm with no meters at all.
    QTest::newRow("unknown code") << 9 << 4 << 0 << QList<int> {};
}

void TestEditorCore::armLayout()
{
    QFETCH(int, code);
    QFETCH(int, products);
    QFETCH(int, ratio);
    QFETCH(QList<int>, perMeter);
    CLoadArmTopology t;
    // Arm index 2 is used to show that setArm fills that arm's entries rather than always the
    // first arm's.
    t.setArm(2, code, products, ratio);
    QCOMPARE(t.armCode[2], code);
    QCOMPARE(productCounts(t, 2), perMeter);
}

void TestEditorCore::topologyFromDocument()
{
    // The default document has two arms, and arm 0 has a single meter carrying five products.
    CLoadArmTopology t = CLoadArmTopology::compute(*m_doc);
    QCOMPARE(t.armCount, 2);
    QCOMPARE(productCounts(t, 0), QList<int> { 5 });
    // Arm 1 is assigned to bay A in the default configuration.
    QVERIFY(t.bayA);
    QVERIFY(!t.bayB);

    set(*m_doc, "load_arm_layout", "num_physical_arms", 0, "0");
    t = CLoadArmTopology::compute(*m_doc);
    QCOMPARE(t.armCount, 1);

    // An assignment of 0 on arm 0 leaves neither bay set; 3 sets both.
    QVERIFY(set(*m_doc, "arm_config", "bay_assignment", 0, "0", 0));
    t = CLoadArmTopology::compute(*m_doc);
    QVERIFY(!t.bayA && !t.bayB);

    QVERIFY(set(*m_doc, "arm_config", "bay_assignment", 0, "3", 0));
    t = CLoadArmTopology::compute(*m_doc);
    QVERIFY(t.bayA && t.bayB);

    // A digital input with a bay function shows both bays.
    QVERIFY(set(*m_doc, "arm_config", "bay_assignment", 0, "0", 0));
    QVERIFY(set(*m_doc, "dig_in_config", "dig_in_func", 17, "46"));
    t = CLoadArmTopology::compute(*m_doc);
    QVERIFY(t.bayA && t.bayB);
}

void TestEditorCore::treeFollowsTopology()
{
    // In the default document Bay A is the last root item only because the topology has bayA set.
    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    QCOMPARE(childTexts(tree.root()),
        (QStringList { "Config Directory", "System Directory", "Arm 1", "Arm 2", "Recipe Directory", "Bay A" }));
    // One meter with five products on arm 1.
    const CTreeNode* arm1 = child(tree.root(), "Arm 1");
    QVERIFY(arm1);
    const CTreeNode* meter = child(*arm1, "Meter 1");
    QVERIFY(meter);
    QCOMPARE(meter->image, int(CDirectoryTree::ImageMeter));
    int products = 0;
    // A product counts only if it has its own directory; the bool adds as 0 or 1.
    for (const auto& c : meter->children)
        products += c->image == CDirectoryTree::ImageProduct && c->directory();
    QCOMPARE(products, 5);

    // The bay assignments of all three arms are cleared, so the rebuilt root has no bay item and
    // ends with the Recipe Directory.
    makeThreeArms(*m_doc);
    for (int arm = 0; arm < 3; ++arm)
        QVERIFY(set(*m_doc, "arm_config", "bay_assignment", arm, "0", arm));
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    QCOMPARE(childTexts(tree.root()),
        (QStringList { "Config Directory", "System Directory", "Arm 1", "Arm 2", "Arm 3", "Recipe Directory" }));
    QCOMPARE(child(tree.root(), "Arm 3")->image, int(CDirectoryTree::ImageArm));

    // Code 3 with five products: two meters of one product; products 3 to 5 are not shown.
    set(*m_doc, "load_arm_layout", "arm3_config", 0, "3");
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    const CTreeNode* arm3 = child(tree.root(), "Arm 3");
    QStringList meters;
    // Only meter items are counted; the other children of an arm are skipped.
    for (const auto& c : arm3->children) {
        if (c->image == CDirectoryTree::ImageMeter) {
            meters << c->text;
            int n = 0;
            for (const auto& p : c->children)
                n += p->image == CDirectoryTree::ImageProduct && p->directory();
            QCOMPARE(n, 1);
        }
    }
    QCOMPARE(meters, (QStringList { "Meter 1", "Meter 2" }));
}

void TestEditorCore::treeFixedItemsAndDensity()
{
    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    const CTreeNode* system = child(tree.root(), "System Directory");
    QVERIFY(system);
    const QStringList systemItems = childTexts(*system);
    // These four fixed items are required under the System Directory; any other children are
    // allowed.
    for (const char* t :
        { "600 - Alarm Actions", "700 - Communications", "1100 - Injector System", "1600 - Split Architecture" })
        QVERIFY2(systemItems.contains(t), t);
    // The Communications item stands for the document's comm directory itself.
    QCOMPARE(child(*system, "700 - Communications")->directory(), m_doc->commDirectory());
    QCOMPARE(childTexts(*child(*system, "700 - Communications")), QStringList { "Serial Port" });
    QCOMPARE(childTexts(*child(*system, "600 - Alarm Actions")), QStringList { "User Alarms" });
    QCOMPARE(
        childTexts(*child(*system, "1100 - Injector System")), (QStringList { "Injector Flow Control", "Injectors" }));
    // The User Alarms item points at the first row of the user alarm table rather than at the
    // table's directory.
    QCOMPARE(child(*child(*system, "600 - Alarm Actions"), "User Alarms")->subdirectory(),
        m_doc->specialDirectory("user_alarm_config")->subdir(0));
    // The rows reached through the fixed items are never items of their own.
    for (const char* table : { "user_alarm_config", "serial_port_config", "injector_config", "inj_fc_config",
             "recipe_inj_config", "split_arch" })
        QVERIFY2(
            !tree.findText(m_doc->specialDirectory(table)->displayName()) || QByteArray(table) == "split_arch", table);

    // Densitometer screens hang under the meter's Density screen.
    const CTreeNode* meter = child(*child(tree.root(), "Arm 1"), "Meter 1");
    // Found under "Meter 1" of "Arm 1"; it must have at least two children and every child text
    // must contain "Densitometer".
    const CTreeNode* density = child(*meter, "300 - Density");
    QVERIFY(density);
    QVERIFY(childTexts(*density).size() >= 2);
    for (const QString& t : childTexts(*density))
        QVERIFY(t.contains("Densitometer"));

    // Each recipe shows its 24 injector rows through "Recipe Injectors".
    const CTreeNode* recipes = child(tree.root(), "Recipe Directory");
    // The default document has 50 recipes.
    QCOMPARE(int(recipes->children.size()), 50);
    // The eighth recipe, index 7, has its "Recipe Injectors" item first. It points at subdirectory
    // 7 * 24 = 168 of recipe_inj_config, so each recipe's 24 injector rows are stored together in
    // recipe order.
    const CTreeNode* injectors = recipes->children[7]->children.front().get();
    QCOMPARE(injectors->text, QString("Recipe Injectors"));
    QCOMPARE(injectors->subdirectory(), m_doc->specialDirectory("recipe_inj_config")->subdir(7 * 24));
}

void TestEditorCore::productsUnderRatioMeters()
{
    set(*m_doc, "load_arm_layout", "arm1_config", 0, "5");
    set(*m_doc, "load_arm_layout", "arm1_num_prds", 0, "4");
    set(*m_doc, "load_arm_layout", "arm1_ratio_prds", 0, "2");
    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    const CTreeNode* arm = child(tree.root(), "Arm 1");
    QList<QList<int>> perMeter;
    for (const auto& m : arm->children) {
        if (m->image != CDirectoryTree::ImageMeter)
            continue;
        QList<int> products;
        for (const auto& p : m->children) {
            // A product directory's instance is its number within the arm, counted from 0.
            if (p->image == CDirectoryTree::ImageProduct && p->directory())
                products << p->directory()->instance();
        }
        perMeter << products;
    }
    // Products 2 and 3 of the arm (from 0) both lie under the third meter.
    QCOMPARE(perMeter, (QList<QList<int>> { { 0 }, { 1 }, { 2, 3 } }));
}

void TestEditorCore::recordLayout()
{
    // Every field holds a distinct value, so each offset checked below can only match its own
    // field.
    CParamCopyRecord r;
    r.table = 0x0A0B;
    r.row = 0x0102;
    r.paramId = 0x11223344;
    r.subdirIndex = 7;
    r.securityLevel = -2;
    // 120 copies of U+00E9, one UTF-16 unit each, fill the value field exactly.
    r.value = QString(120, QChar(u'\u00e9'));
    CParamCopyRecord longer = r;
    // 130 characters are more than the field holds, so only the first 120 survive the round trip.
    longer.value = QString(130, QLatin1Char('x'));

    const QByteArray bytes = CConfigClipboard::encode({ r, longer });
    // Each record takes a fixed 256 bytes, so two records encode to 512.
    QCOMPARE(bytes.size(), 512);
    // Little-endian layout: table u16 at 0, row u16 at 2, parameter id u32 at 4, subdirectory
    // index u32 at 8, security level i16 at 12, and the UTF-16 value from 14.
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData()), quint16(0x0A0B));
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 2), quint16(0x0102));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(0x11223344));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 8), quint32(7));
    QCOMPARE(qFromLittleEndian<qint16>(bytes.constData() + 12), qint16(-2));
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 14), quint16(0xe9));
    // The 120th character, index 119, starts at 14 + 238.
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 14 + 2 * 119), quint16(0xe9));
    // The terminator and the rest of the field are zero.
    QVERIFY(bytes.mid(14 + 240, 2) == QByteArray(2, '\0'));

    // A trailing part record is not read.
    const QList<CParamCopyRecord> back = CConfigClipboard::decode(bytes + QByteArray(100, 'z'));
    QCOMPARE(back.size(), 2);
    QCOMPARE(back[0], r);
    // The longer value comes back cut to 120 characters.
    QCOMPARE(back[1].value, QString(120, QLatin1Char('x')));
}

void TestEditorCore::copyArmToArm()
{
    // Three arms, so a copy from arm 1 to arm 3 passes over arm 2, whose meter must stay
    // unchanged.
    makeThreeArms(*m_doc);
    for (int i = 0; i < 5; ++i)
        QVERIFY(set(*m_doc, "product_config", "product_name", i, QStringLiteral("SRC PRD %1").arg(i), i));
    QVERIFY(set(*m_doc, "arm_config", "arm_name", 0, "SOURCE ARM", 0));
    QVERIFY(set(*m_doc, "meter_config", "meter_tag", 0, "SOURCE METER", 0));
    // Arm 2's first meter is meter_config 6; its tag is saved to show that the paste does not
    // touch it.
    const QString arm2Meter = get(*m_doc, "meter_config", "meter_tag", 6, 6);

    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    // directory(doc, table, n) picks the table's directory for that instance; tree.find maps the
    // directory to its tree item.
    const CTreeNode* arm1 = tree.find(directory(*m_doc, "arm_config", 0));
    const CTreeNode* arm3 = tree.find(directory(*m_doc, "arm_config", 2));
    QVERIFY(arm1 && arm3);
    // Copying an arm also takes its meter and products, as the checks after the paste show.
    const QList<CParamCopyRecord> records = CConfigClipboard::copy(*m_doc, *arm1);
    QVERIFY(!records.isEmpty());
    // canPaste compares the destination with the source's description from sourceOf, before any
    // records are written.
    QVERIFY(CConfigClipboard::canPaste(arm3, CConfigClipboard::sourceOf(*arm1)));
    QCOMPARE(CConfigClipboard::paste(*m_doc, *arm3, records), CConfigClipboard::PasteResult::Pasted);

    QCOMPARE(get(*m_doc, "arm_config", "arm_name", 2, 2), QString("SOURCE ARM"));
    // Arm 3's first meter is meter_config 12 and its products are product_config 12 to 16, so the
    // arm's nested rows land on the destination arm's own meter and products.
    QCOMPARE(get(*m_doc, "meter_config", "meter_tag", 12, 12), QString("SOURCE METER"));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(get(*m_doc, "product_config", "product_name", 12 + i, 12 + i), QStringLiteral("SRC PRD %1").arg(i));
    QCOMPARE(get(*m_doc, "meter_config", "meter_tag", 6, 6), arm2Meter);
    // The document counts as modified only through this paste, since init cleared the flag.
    QVERIFY(m_doc->isModified());

    // The same data on a meter is refused and changes nothing.
    m_ui->clear();
    const CTreeNode* meter = tree.find(directory(*m_doc, "meter_config", 6));
    QVERIFY(!CConfigClipboard::canPaste(meter, CConfigClipboard::sourceOf(*arm1)));
    // Arm records pasted on a meter return Invalid, show the invalid-destination text through the
    // user interface, and leave the meter's tag as it was.
    QCOMPARE(CConfigClipboard::paste(*m_doc, *meter, records), CConfigClipboard::PasteResult::Invalid);
    QCOMPARE(m_ui->texts(), QStringList { CConfigClipboard::invalidDestinationText() });
    QCOMPARE(get(*m_doc, "meter_config", "meter_tag", 6, 6), arm2Meter);
}

void TestEditorCore::copyRecipeToRecipe()
{
    CDirectory* recipes = m_doc->specialDirectory("recipe_config");
    QVERIFY(set(*m_doc, "recipe_config", "recipe_name", 5, "RECIPE FIVE"));
    // Recipe 5's injector rows are 120 to 143, each given a distinct value 100 + j.
    for (int j = 0; j < 24; ++j)
        QVERIFY(set(*m_doc, "recipe_inj_config", "inj_stop_vol", 5 * 24 + j, QString::number(100 + j)));
    // Row 192 is recipe 8's first injector row, right after recipe 7's rows 168 to 191, so a paste
    // that ran over its 24 rows would change it.
    const QString before = get(*m_doc, "recipe_inj_config", "inj_stop_vol", 8 * 24);

    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    const CTreeNode* from = tree.find(recipes->subdir(5));
    const CTreeNode* to = tree.find(recipes->subdir(7));
    const QList<CParamCopyRecord> records = CConfigClipboard::copy(*m_doc, *from);
    const int recipeParams = int(recipes->subdir(0)->params().size());
    const int injParams = int(m_doc->specialDirectory("recipe_inj_config")->subdir(0)->params().size());
    // Copying a recipe includes all 24 of its injector rows, so the count is the recipe's
    // parameters plus 24 times one injector row's parameters.
    QCOMPARE(records.size(), recipeParams + 24 * injParams);

    QCOMPARE(CConfigClipboard::paste(*m_doc, *to, records), CConfigClipboard::PasteResult::Pasted);
    QCOMPARE(get(*m_doc, "recipe_config", "recipe_name", 7), QString("RECIPE FIVE"));
    for (int j = 0; j < 24; ++j)
        QCOMPARE(get(*m_doc, "recipe_inj_config", "inj_stop_vol", 7 * 24 + j), QString::number(100 + j));
    QCOMPARE(get(*m_doc, "recipe_inj_config", "inj_stop_vol", 8 * 24), before);
    // Copying reads the source and leaves it unchanged.
    QCOMPARE(get(*m_doc, "recipe_config", "recipe_name", 5), QString("RECIPE FIVE"));

    // A recipe's "Recipe Injectors" item carries its 24 rows alone.
    const CTreeNode* injFrom = from->children.front().get();
    const CTreeNode* injTo = tree.find(recipes->subdir(9))->children.front().get();
    const auto rows = CConfigClipboard::copy(*m_doc, *injFrom);
    // Copying from that item takes only the 24 injector rows, without the recipe's own parameters.
    QCOMPARE(rows.size(), 24 * injParams);
    QVERIFY(CConfigClipboard::canPaste(injTo, CConfigClipboard::sourceOf(*injFrom)));
    QCOMPARE(CConfigClipboard::paste(*m_doc, *injTo, rows), CConfigClipboard::PasteResult::Pasted);
    for (int j = 0; j < 24; ++j)
        QCOMPARE(get(*m_doc, "recipe_inj_config", "inj_stop_vol", 9 * 24 + j), QString::number(100 + j));
    // Recipe 9's rows are 216 to 239; row 240, the first of recipe 10, keeps its value.
    QCOMPARE(get(*m_doc, "recipe_inj_config", "inj_stop_vol", 10 * 24), before);
}

void TestEditorCore::copySystemKeepsSerialPortRows()
{
    CParam* port = param(*m_doc, "serial_port_config", "serial_port_config_id");
    // The serial port table has four rows, and the key parameter holds one value per row.
    QVERIFY(port && port->rowCount() == 4);
    CParam* baud = nullptr;
    for (const auto& p : m_doc->specialDirectory("serial_port_config")->subdir(0)->params()) {
        // The loop keeps overwriting, so the last integer column that is not a key is used; any
        // such column can show per-row values.
        if (!p->columnName.endsWith("_id") && p->kind == CParam::KindInteger)
            baud = p.get();
    }
    QVERIFY(baud);
    for (int r = 0; r < 4; ++r)
        baud->setValue(QString::number(r + 1), r);

    // A second, separate document is the paste target, so the check cannot read back the source
    // document's own values.
    CBrivaneDoc other;
    QVERIFY(other.newDocument());
    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    CDirectoryTree otherTree;
    otherTree.build(other, CLoadArmTopology::compute(other));
    const auto records = CConfigClipboard::copy(*m_doc, *tree.find(m_doc->systemDirectory()));
    QCOMPARE(CConfigClipboard::paste(other, *otherTree.find(other.systemDirectory()), records),
        CConfigClipboard::PasteResult::Pasted);
    // Each serial port keeps its own row rather than all landing on the first.
    CParam* pasted = other.specialDirectory("serial_port_config")->subdir(0)->findParam(baud->id);
    for (int r = 0; r < 4; ++r)
        QCOMPARE(pasted->value(r), QString::number(r + 1));
}

void TestEditorCore::longValues()
{
    CDirectory* recipes = m_doc->specialDirectory("recipe_config");
    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    // 119 'a' plus a final 'Z' is exactly the 120 characters a record holds, and the 'Z' shows
    // whether the last character survives.
    const QString exact = QString(119, QLatin1Char('a')) + QLatin1Char('Z');
    // Both the exact value and a 126-character value must arrive as the 120-character one, since
    // the record keeps only the first 120.
    for (const QString& value : { exact, exact + QStringLiteral("beyond") }) {
        QVERIFY(set(*m_doc, "recipe_config", "recipe_name", 1, value));
        // Encoding and decoding as the clipboard does subjects the copy to the fixed record
        // length.
        const auto records = CConfigClipboard::decode(
            CConfigClipboard::encode(CConfigClipboard::copy(*m_doc, *tree.find(recipes->subdir(1)))));
        // The result is not checked here; the destination's value shows the outcome.
        CConfigClipboard::paste(*m_doc, *tree.find(recipes->subdir(2)), records);
        QCOMPARE(get(*m_doc, "recipe_config", "recipe_name", 2), exact);
    }
}

void TestEditorCore::pasteCompatibility()
{
    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    CDirectory* system = m_doc->systemDirectory();
    // Source taken from the system directory's second screen.
    const auto src = CConfigClipboard::sourceOf(*tree.find(system->subdir(1)));
    // A single-row table's screens paste only onto the same screen.
    QVERIFY(CConfigClipboard::canPaste(tree.find(system->subdir(1)), src));
    QVERIFY(!CConfigClipboard::canPaste(tree.find(system->subdir(2)), src));
    // Neither a different screen of the same directory nor the system directory itself accepts
    // that screen's data.
    QVERIFY(!CConfigClipboard::canPaste(tree.find(system), src));
    // Screens of a table of many rows paste onto any instance.
    const auto meterScreen = CConfigClipboard::sourceOf(*tree.find(directory(*m_doc, "meter_config", 0)->subdir(1)));
    // Meter 1 of arm 1 and the meter of instance 6 on arm 2 accept each other's screen of the same
    // index.
    QVERIFY(CConfigClipboard::canPaste(tree.find(directory(*m_doc, "meter_config", 6)->subdir(1)), meterScreen));
    // The two grouping directories share a number but not a table.
    const auto configRoot = CConfigClipboard::sourceOf(*tree.find(m_doc->root()));
    QVERIFY(CConfigClipboard::canPaste(tree.find(m_doc->root()), configRoot));
    // Data from the config root is refused by the comm directory even though, by the comment
    // above, they share a number.
    QVERIFY(!CConfigClipboard::canPaste(tree.find(m_doc->commDirectory()), configRoot));
    // The recipe directory itself is never copied.
    QVERIFY(!CConfigClipboard::canCopy(tree.find(m_doc->specialDirectory("recipe_config"))));
    QVERIFY(CConfigClipboard::canCopy(tree.find(system)));
}

void TestEditorCore::listTexts()
{
    CParam real = makeParam(CParam::KindReal, 0, 999.9f, 2);
    // A decimal comma in the stored value is read as a point and shown with the parameter's two
    // decimals.
    real.values = { QStringLiteral("12,5") };
    QCOMPARE(ParamEditing::valueText(real, 0), QString("12.50"));
    // CParam::rangeText pads the minimum, giving "(  0.00 - 999.90)"; ParamEditing::rangeText in
    // rangeTexts formats differently.
    QCOMPARE(real.rangeText(), QString("(  0.00 - 999.90)"));

    // With a maximum of 255 and eight choices the value is shown as a set of bits: 5 has bits 0
    // and 2 set, which name "A" and "C".
    CParam bits = makeParam(CParam::KindInteger, 0, 255, 0, { "A", "B", "C", "D", "E", "F", "G", "H" });
    bits.values = { QStringLiteral("5") };
    QCOMPARE(ParamEditing::valueText(bits, 0), QString("A, C"));
    // With a maximum of 2 and three choices the value is an index: 2 selects "Auto".
    CParam choice = makeParam(CParam::KindInteger, 0, 2, 0, { "Off", "On", "Auto" });
    choice.values = { QStringLiteral("2") };
    QCOMPARE(ParamEditing::valueText(choice, 0), QString("Auto"));
    CParam missing = makeParam(CParam::KindText, 0, 8);
    // The stored text "(null)" is shown as empty.
    missing.values = { QStringLiteral("(null)") };
    QCOMPARE(ParamEditing::valueText(missing, 0), QString());

    CParam injNo = makeParam(CParam::KindInteger, 1, 24);
    injNo.columnName = QStringLiteral("inj_no");
    injNo.description = QStringLiteral("Injector Number");
    // Row 25 of recipe_inj_config is the second row of the second block of 24 and is shown as
    // injector 2.
    QCOMPARE(ParamEditing::listDescription(injNo, 25, "recipe_inj_config"), QString("Injector Number - 2"));
    CParam portId = makeParam(CParam::KindInteger, 0, 4);
    portId.columnName = QStringLiteral("serial_port_config_id");
    portId.description = QStringLiteral("Serial Port");
    // In serial_port_config the key description gets the row number plus one, so row 2 shows
    // "Serial Port - 3"; in arm_config the same parameter gets no number.
    QCOMPARE(ParamEditing::listDescription(portId, 2, "serial_port_config"), QString("Serial Port - 3"));
    QCOMPARE(ParamEditing::listDescription(portId, 2, "arm_config"), QString("Serial Port"));

    CParam clock = makeParam(CParam::KindText, 0, 8);
    clock.columnName = QStringLiteral("clock_entry");
    // Level index 2 is shown as "Level 3", but the clock_entry column never shows a level.
    clock.securityLevelIndex = 2;
    QCOMPARE(ParamEditing::levelText(clock), QString());
    clock.columnName = QStringLiteral("other");
    QCOMPARE(ParamEditing::levelText(clock), QString("Level 3"));
    // Index 5 gives no level text at all.
    clock.securityLevelIndex = 5;
    QCOMPARE(ParamEditing::levelText(clock), QString());
}

void TestEditorCore::captions_data()
{
    // Columns: table, subdirectory index, row, and the caption expected for a parameter described
    // as "Desc".
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("subIndex");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("caption");

    QTest::newRow("layout") << "load_arm_layout" << 0 << 0 << "System Layout : Desc";
    // Pulse inputs are numbered from 1 with two digits, so subdirectory 2 shows as "03".
    QTest::newRow("pulse input") << "pulse_in_config" << 2 << 2 << "Pulse Input 03 : Desc";
    QTest::newRow("alarm") << "alarm_config" << 0 << 0 << "System : Desc";
    // For single-subdirectory tables the row picks the number: row 2 of the serial ports is port
    // 3, row 9 of the user alarms is alarm 10.
    QTest::newRow("serial port 3") << "serial_port_config" << 0 << 2 << "Serial Port 3 : Desc";
    QTest::newRow("user alarm") << "user_alarm_config" << 0 << 9 << "User Alarm 10 : Desc";
    QTest::newRow("flow control") << "inj_fc_config" << 0 << 1 << "Inj Flow Control 2 : Desc";
    QTest::newRow("injector") << "injector_config" << 0 << 23 << "Injector 24 : Desc";
    // Subdirectory 48 is the first row of the third recipe, since 48 / 24 = 2; row 50 is two rows
    // further on and is injector 3.
    QTest::newRow("recipe injector") << "recipe_inj_config" << 48 << 50 << "Recipe 3 Injector 3 : Desc";
    QTest::newRow("arm") << "arm_config" << 1 << 1 << "Arm 2 : Desc";
}

void TestEditorCore::captions()
{
    QFETCH(QString, table);
    QFETCH(int, subIndex);
    QFETCH(int, row);
    QFETCH(QString, caption);
    // arm_config uses instance 1 so the caption reads "Arm 2"; all other tables use instance 0.
    CDirectory* dir = directory(*m_doc, table, table == "arm_config" ? 1 : 0);
    QVERIFY(dir);
    CParam p;
    p.description = QStringLiteral("Desc");
    QCOMPARE(ParamEditing::caption(*dir, dir->subdir(subIndex), row, p), caption);
}

void TestEditorCore::validation_data()
{
    // Columns: parameter kind, maximum, input text and expected message; an empty message means
    // the text is accepted. The minimum is always 0 and decimals 1, as set in validation.
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("maximum");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");

    QTest::newRow("in range") << int(CParam::KindReal) << 999.9f << "999.9"
                              << "";
    // Just above the maximum gives the range message, which shows the bounds without trailing
    // zeros.
    QTest::newRow("above maximum") << int(CParam::KindReal) << 999.9f << "1000"
                                   << "Enter a number between 0 and 999.9.";
    // These four values, 1e39, -1e38, an empty real and 1e400, get the short generic messages
    // instead of the range message.
    QTest::newRow("huge") << int(CParam::KindReal) << 999.9f << "1e39"
                          << "Value out of range";
    QTest::newRow("hugely negative") << int(CParam::KindReal) << 999.9f << "-1e38"
                                     << "Value out of range";
    QTest::newRow("empty") << int(CParam::KindReal) << 999.9f << ""
                           << "Value not valid";
    // Whole-number fields refuse letters, trailing text, commas, points and hexadecimal notation
    // alike with one message.
    QTest::newRow("no number") << int(CParam::KindInteger) << 10.f << "abc"
                               << "Enter a whole number, such as 12.";
    QTest::newRow("trailing text") << int(CParam::KindInteger) << 10.f << "7 units"
                                   << "Enter a whole number, such as 12.";
    QTest::newRow("trailing letters") << int(CParam::KindReal) << 999.9f << "12ab"
                                      << "Enter a number, such as 12.5.";
    QTest::newRow("comma in a whole number") << int(CParam::KindInteger) << 10.f << "5,5"
                                             << "Enter a whole number, such as 12.";
    QTest::newRow("point in a whole number") << int(CParam::KindInteger) << 10.f << "2.7"
                                             << "Enter a whole number, such as 12.";
    QTest::newRow("hexadecimal") << int(CParam::KindInteger) << 100.f << "0x10"
                                 << "Enter a whole number, such as 12.";
    // Real fields accept a decimal comma but refuse two decimal marks, trailing letters and "nan".
    QTest::newRow("decimal comma") << int(CParam::KindReal) << 999.9f << "5,5"
                                   << "";
    QTest::newRow("two decimal marks") << int(CParam::KindReal) << 999.9f << "1.2,5"
                                       << "Enter a number, such as 12.5.";
    // Blanks around an otherwise valid whole number are accepted.
    QTest::newRow("blanks around") << int(CParam::KindInteger) << 10.f << " 7 "
                                   << "";
    QTest::newRow("not a number") << int(CParam::KindReal) << 999.9f << "nan"
                                  << "Enter a number, such as 12.5.";
    QTest::newRow("beyond a double") << int(CParam::KindReal) << 999.9f << "1e400"
                                     << "Value out of range";
    // For text the maximum is the character limit: 8 passes, 9 fails, and empty passes.
    QTest::newRow("text of 8") << int(CParam::KindText) << 8.f << "ABCDEFGH"
                               << "";
    QTest::newRow("text of 9") << int(CParam::KindText) << 8.f << "ABCDEFGHI"
                               << "Enter no more than 8 characters.";
    QTest::newRow("empty text") << int(CParam::KindText) << 8.f << ""
                                << "";
}

void TestEditorCore::validation()
{
    QFETCH(int, kind);
    QFETCH(float, maximum);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    // Minimum 0 and one decimal for every row; only kind and maximum vary.
    const CParam p = makeParam(uint8_t(kind), 0, maximum, 1);
    QCOMPARE(ParamEditing::validate(p, text), problem);
}

// The command line's set checks with this function too: what a dialog refuses, set refuses.
void TestEditorCore::validateLikeTheDialogs_data()
{
    // Each row names a real parameter of the default document. A row with an empty stored column
    // must be refused; otherwise validate must pass and storedValue must turn the input into the
    // stored text.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // empty: refused

    // contract_hour accepts 23 and refuses 25, -1, letters, hexadecimal, 1e20 and trailing
    // letters.
    QTest::newRow("hour 25") << "system_config"
                             << "contract_hour"
                             << "25"
                             << "";
    QTest::newRow("hour -1") << "system_config"
                             << "contract_hour"
                             << "-1"
                             << "";
    QTest::newRow("hour abc") << "system_config"
                              << "contract_hour"
                              << "abc"
                              << "";
    QTest::newRow("hour 0x10") << "system_config"
                               << "contract_hour"
                               << "0x10"
                               << "";
    QTest::newRow("hour 1e20") << "system_config"
                               << "contract_hour"
                               << "1e20"
                               << "";
    QTest::newRow("hour 12ab") << "system_config"
                               << "contract_hour"
                               << "12ab"
                               << "";
    QTest::newRow("hour 23") << "system_config"
                             << "contract_hour"
                             << "23"
                             << "23";
    // num_physical_arms refuses 99 and words but accepts 3.
    QTest::newRow("arms 99") << "load_arm_layout"
                             << "num_physical_arms"
                             << "99"
                             << "";
    QTest::newRow("arms two") << "load_arm_layout"
                              << "num_physical_arms"
                              << "two"
                              << "";
    QTest::newRow("arms 3") << "load_arm_layout"
                            << "num_physical_arms"
                            << "3"
                            << "3";
    // ip_addr needs four unsigned parts of at most 255: a part of 999, only three parts or a
    // leading sign are refused.
    QTest::newRow("address 999") << "comm_config"
                                 << "ip_addr"
                                 << "999.1.1.1"
                                 << "";
    QTest::newRow("address of three") << "comm_config"
                                      << "ip_addr"
                                      << "10.1.1"
                                      << "";
    QTest::newRow("address signed") << "comm_config"
                                    << "ip_addr"
                                    << "+10.1.1.1"
                                    << "";
    QTest::newRow("address") << "comm_config"
                             << "ip_addr"
                             << "10.0.0.7"
                             << "10.0.0.7";
    // ref_temperature refuses 1e400, nan and inf, and stores "15,5" as "15.5".
    QTest::newRow("temperature 1e400") << "system_config"
                                       << "ref_temperature"
                                       << "1e400"
                                       << "";
    QTest::newRow("temperature nan") << "system_config"
                                     << "ref_temperature"
                                     << "nan"
                                     << "";
    QTest::newRow("temperature inf") << "system_config"
                                     << "ref_temperature"
                                     << "inf"
                                     << "";
    QTest::newRow("temperature decimal comma") << "system_config"
                                               << "ref_temperature"
                                               << "15,5"
                                               << "15.5";
    // terminal_name takes up to 24 characters and refuses a carriage return or an escape sequence.
    QTest::newRow("name of 25") << "system_config"
                                << "terminal_name" << QString(25, 'N') << "";
    QTest::newRow("name of 24") << "system_config"
                                << "terminal_name" << QString(24, 'N') << QString(24, 'N');
    QTest::newRow("name with a line break") << "system_config"
                                            << "terminal_name"
                                            << "TERMINAL\rDV"
                                            << "";
    QTest::newRow("name with an escape") << "system_config"
                                         << "terminal_name"
                                         << "A\x1b[2J"
                                         << "";
    // The key column and mac_address are refused whatever text is given.
    QTest::newRow("key column") << "user_alarm_config"
                                << "user_alarm_config_id"
                                << "5"
                                << "";
    QTest::newRow("reported by the controller") << "system_config"
                                                << "mac_address"
                                                << "00:11:22:33:44:55"
                                                << "";
    // prd_add_mask accepts 5, but 1 << 24 = 16777216, a 25th bit, is refused.
    QTest::newRow("additive bits") << "product_config"
                                   << "prd_add_mask"
                                   << "5"
                                   << "5";
    QTest::newRow("additive bit 25") << "product_config"
                                     << "prd_add_mask" << QString::number(1 << 24) << "";
}

void TestEditorCore::validateLikeTheDialogs()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QString, stored);
    // comm_config parameters are found through the comm directory's first subdirectory instead of
    // the param helper.
    const CParam* p = table == "comm_config" ? m_doc->commDirectory()->subdir(0)->findParamByColumn(column)
                                             : param(*m_doc, table, column);
    QVERIFY2(p, qPrintable(column));
    const QString problem = ParamEditing::validate(*p, text);
    if (stored.isEmpty()) {
        QVERIFY2(!problem.isEmpty(), qPrintable(text));
    } else {
        QCOMPARE(problem, QString());
        // Reached only when the row expects a stored value.
        QCOMPARE(ParamEditing::storedValue(*p, text), stored);
    }
}

void TestEditorCore::rangeTexts()
{
    CParam real = makeParam(CParam::KindReal, 0, 100, 4);
    // Unlike CParam::rangeText, trailing zeros are dropped despite four decimals: "(0 - 100)".
    QCOMPARE(ParamEditing::rangeText(real), QString("(0 - 100)"));
    real.minimum = -20;
    real.maximum = 999.9f;
    QCOMPARE(ParamEditing::rangeText(real), QString("(-20 - 999.9)"));
    const CParam text = makeParam(CParam::KindText, 0, 24);
    // Text parameters describe their length instead of a numeric range.
    QCOMPARE(ParamEditing::rangeText(text), QString("Enter up to 24 characters of text"));
}

void TestEditorCore::dialogChoice_data()
{
    // Columns: table, column and the expected dialog as an integer.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("dialog");

    // Within alarm_config the column decides: low_flow_alarm opens the alarm bits dialog while
    // powerfail_alarm stays general.
    QTest::newRow("alarm action") << "alarm_config"
                                  << "low_flow_alarm" << int(ParamEditing::Dialog::AlarmBits);
    QTest::newRow("alarm kept general") << "alarm_config"
                                        << "powerfail_alarm" << int(ParamEditing::Dialog::General);
    QTest::newRow("user alarm") << "user_alarm_config"
                                << "user_alarm_x_config" << int(ParamEditing::Dialog::AlarmBits);
    QTest::newRow("plumbing") << "injector_config"
                              << "inj_plumbing" << int(ParamEditing::Dialog::MeterBits);
    QTest::newRow("additives") << "arm_config"
                               << "add_stop_disable" << int(ParamEditing::Dialog::AdditiveBits);
    QTest::newRow("products") << "injector_config"
                              << "inj_prods" << int(ParamEditing::Dialog::ProductBits);
    QTest::newRow("address") << "comm_config"
                             << "gateway" << int(ParamEditing::Dialog::Address);
    QTest::newRow("general") << "arm_config"
                             << "arm_name" << int(ParamEditing::Dialog::General);
}

void TestEditorCore::dialogChoice()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, dialog);
    // This overload chooses by table and column name alone, without a parameter object.
    QCOMPARE(int(ParamEditing::dialogFor(table, column)), dialog);
}

void TestEditorCore::bitMaskDialogByKind()
{
    // Named nowhere among the bit dialogs, but a mask of 24 additives all the same.
    const CParam* mask = param(*m_doc, "product_config", "prd_add_mask");
    // prd_add_mask is recognised as a bit mask from the parameter itself.
    QVERIFY(mask && ParamEditing::isBitMask(*mask));
    // The parameter overload falls back to the generic ChoiceBits dialog for a mask that no name
    // rule covers.
    QCOMPARE(int(ParamEditing::dialogFor("product_config", *mask)), int(ParamEditing::Dialog::ChoiceBits));
    const CParam* named = param(*m_doc, "arm_config", "add_stop_disable");
    // A named column keeps its specific dialog in the parameter overload too.
    QCOMPARE(int(ParamEditing::dialogFor("arm_config", *named)), int(ParamEditing::Dialog::AdditiveBits));
    const CParam* choice = param(*m_doc, "load_arm_layout", "num_physical_arms");
    QCOMPARE(int(ParamEditing::dialogFor("load_arm_layout", *choice)), int(ParamEditing::Dialog::General));
}

void TestEditorCore::fixedItemCopyKeepsEmptyValuesAndKeys()
{
    CParam* message = param(*m_doc, "user_alarm_config", "user_alarm_x_message");
    CParam* key = param(*m_doc, "user_alarm_config", "user_alarm_config_id");
    QVERIFY(message && key);
    // Row 1's message is emptied in the source, to show that an empty value is copied rather than
    // skipped.
    message->setValue(QString(), 1);
    // A source whose key differs shows whether the paste renumbers the destination's rows.
    key->setValue("99", 0);

    CBrivaneDoc other;
    QVERIFY(other.newDocument());
    // The destination's row 1 holds text that the paste must clear.
    param(other, "user_alarm_config", "user_alarm_x_message")->setValue("KEEP ME NOT", 1);
    const QString otherKey = get(other, "user_alarm_config", "user_alarm_config_id", 0);

    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    CDirectoryTree otherTree;
    otherTree.build(other, CLoadArmTopology::compute(other));
    CDirectory* alarms = m_doc->specialDirectory("alarm_config");
    // Copied from the alarm_config directory item; the user alarm rows travel with it through the
    // fixed item beneath the system directory.
    const auto records = CConfigClipboard::copy(*m_doc, *tree.find(alarms));
    QCOMPARE(CConfigClipboard::paste(other, *otherTree.find(other.specialDirectory("alarm_config")), records),
        CConfigClipboard::PasteResult::Pasted);
    QCOMPARE(get(other, "user_alarm_config", "user_alarm_x_message", 1), QString());
    // The destination keeps its own key for row 0 even though the source's key is 99.
    QCOMPARE(get(other, "user_alarm_config", "user_alarm_config_id", 0), otherKey);
}

void TestEditorCore::labelsCarryOneNumber()
{
    makeThreeArms(*m_doc);
    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    const CTreeNode* arm2 = child(tree.root(), "Arm 2");
    QVERIFY(arm2);
    // The meter's number on its arm, and the product's, never the instance across arms.
    QVERIFY2(child(*arm2, "Meter 1"), qPrintable(childTexts(*arm2).join(", ")));
    QVERIFY(child(*child(*arm2, "Meter 1"), "Product 1"));
    // No label under arm 2 may end in two numbers separated by a blank.
    for (const QString& text : childTexts(*arm2))
        QVERIFY2(!QRegularExpression("\\d+ \\d+$").match(text).hasMatch(), qPrintable(text));
    QVERIFY(tree.findText("Injector Flow Control"));

    CModelPrinter printer(m_doc.get(), {});
    printer.printDirectory(*m_doc->root());
    printer.printDirectory(*m_doc->systemDirectory());
    // Instance 6 of meter_config is arm 2's first meter, so its heading must read "Meter 1".
    printer.printDirectory(*directory(*m_doc, "meter_config", 6));
    // Headings are the lines that start with five asterisks and a blank.
    const QStringList headings = printer.lines().filter(QRegularExpression("^\\*\\*\\*\\*\\* "));
    QCOMPARE(headings,
        (QStringList {
            "***** Config Directory *****", "***** System Directory *****", "***** Meter 1 Directory *****" }));
}

void TestEditorCore::printShowsWhatTheTreeShows()
{
    // The default layout has two arms.
    QCOMPARE(CLoadArmTopology::compute(*m_doc).armCount, 2);
    CModelPrinter printer(m_doc.get(), {});
    printer.printDocument();
    // Only arm, meter and product headings are counted.
    const QStringList headings = printer.lines().filter(QRegularExpression("^\\*\\*\\*\\*\\* (Arm|Meter|Product) "));
    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    int shown = 0;
    for (const auto& d : m_doc->directories()) {
        const QString& t = d->tableName();
        // Counts the arm, meter and product directories the tree shows; the printout must head
        // exactly as many.
        if ((t == "arm_config" || t == "meter_config" || t == "product_config") && tree.find(d.get()))
            ++shown;
    }
    QCOMPARE(int(headings.size()), shown);
    QCOMPARE(int(headings.filter("***** Arm ").size()), 2);
    // Directories reached through fixed items still print.
    QVERIFY(printer.lines().contains(m_doc->specialDirectory("serial_port_config")->subdir(3)->name()));
}

void TestEditorCore::printedCodesAreTheListCodes()
{
    // Expected codes straight from the default database, as the list reads them.
    QHash<QString, QString> expected;
    {
        // Reads the codes for system_config and feature_config with index_value 1 from the
        // session's default database.
        auto st = m_session->defaultDb()->newStatement("SELECT column_name, code FROM var_param_codes WHERE table_name "
                                                       "IN ('system_config', 'feature_config') AND index_value = 1");
        while (st->nextRow())
            expected.insert(st->columnText(0), QString::asprintf("%03d", st->columnInt(1)));
    }
    CDirectory* system = m_doc->systemDirectory();
    int compared = 0;
    for (const auto& sub : system->subdirs()) {
        // The Security Directory and subdirectories without parameters are skipped.
        if (sub->name() == QLatin1String("Security Directory") || sub->params().empty())
            continue;
        CModelPrinter printer(m_doc.get(), {});
        printer.printSubdirectory(*sub);
        for (const auto& p : sub->params()) {
            if (!expected.contains(p->columnName))
                continue;
            // codeOf must give the same three-digit code as the database.
            QCOMPARE(ParamEditing::codeOf(*system, sub.get(), *p), expected.value(p->columnName));
            // A printed line starts with the code right-aligned in four characters, a blank, then
            // the first 40 characters of the description; exactly one such line must exist per
            // parameter.
            const QString code = expected.value(p->columnName).rightJustified(4);
            QVERIFY2(printer.lines()
                         .filter(
                             QRegularExpression("^" + QRegularExpression::escape(code + " " + p->description.left(40))))
                         .size()
                    == 1,
                qPrintable(p->columnName));
            ++compared;
        }
    }
    // More than 50 comparisons are required, so a query that found nothing cannot pass the test.
    QVERIFY(compared > 50);

    // Every parameter the whole printout shows has its code.
    QStringList missing;
    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    for (const auto& d : m_doc->directories()) {
        for (const auto& sub : d->subdirs()) {
            // For bay_config only the subdirectory matching the directory's instance is checked.
            if (sub->paramCount() == 0 || (d->tableName() == "bay_config" && sub->index() != d->instance()))
                continue;
            for (const auto& p : sub->params()) {
                // Keys are exempt; every other parameter needs a code from codeOf.
                if (!ParamEditing::isKey(*p) && ParamEditing::codeOf(*d, sub.get(), *p).isEmpty())
                    missing << QStringLiteral("%1.%2/%3").arg(d->tableName(), p->columnName).arg(sub->index());
            }
        }
    }
    // The same column can be missing in many rows, so duplicates are dropped before the message
    // shows the count and at most 60 entries.
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(QString::number(missing.size()) + ": " + missing.mid(0, 60).join(", ")));
    // Keys are not printed: the row's heading names the row.
    CModelPrinter alarms(m_doc.get(), {});
    alarms.printDirectory(*m_doc->specialDirectory("user_alarm_config"));
    const QString keyName = param(*m_doc, "user_alarm_config", "user_alarm_config_id")->description;
    // A key line would start with five blanks and the key's description; none may be printed.
    QVERIFY(alarms.lines().filter(QRegularExpression("^ {5}" + QRegularExpression::escape(keyName) + " ")).isEmpty());

    // Every pulse input prints its code, the second as well as the first.
    CDirectory* pulses = m_doc->specialDirectory("pulse_in_config");
    QVERIFY(pulses && pulses->subdirCount() > 1);
    CModelPrinter printer(m_doc.get(), {});
    printer.printSubdirectory(*pulses->subdir(1));
    // The first line is the heading; each remaining line must start with an optional blank and a
    // code of three or four digits.
    const QStringList lines = printer.lines().mid(1);
    QVERIFY(!lines.isEmpty());
    for (const QString& line : lines)
        QVERIFY2(QRegularExpression("^ ?\\d{3,4} ").match(line).hasMatch(), qPrintable(line));
}

void TestEditorCore::blockKeys_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // Columns: table, column and whether isBlockKey must report a block key.
    QTest::addColumn<bool>("blockKey");
    QTest::newRow("user alarm row") << "user_alarm_config"
                                    << "user_alarm_config_id" << true;
    QTest::newRow("recipe injector number") << "recipe_inj_config"
                                            << "inj_no" << true;
    QTest::newRow("injector row") << "injector_config"
                                  << "injector_config_id" << true;
    // Among the block tables, a column that is not the table's key is not a block key.
    QTest::newRow("a value of a block row") << "serial_port_config"
                                            << "baud_rate" << false;
    // Keys of tables not listed in blocks show their value.
    QTest::newRow("arm number") << "arm_config"
                                << "arm_no" << false;
    QTest::newRow("meter row") << "meter_config"
                               << "meter_config_id" << false;
    QTest::newRow("id that is no key") << "product_config"
                                       << "product_id" << false;
}

void TestEditorCore::blockKeys()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    CParam p;
    p.tableName = table;
    p.columnName = column;
    // QTEST fetches the blockKey column of the current row and compares it with the result.
    QTEST(ParamEditing::isBlockKey(table, p), "blockKey");
}

void TestEditorCore::offlineEdit()
{
    CDirectory* dir = m_doc->systemDirectory();
    CParam* ref = param(*m_doc, "system_config", "ref_temperature");
    QVERIFY(ref);
    // Level -1 leaves the security level as it is; "3" is stored as "3.0".
    QVERIFY(ParamEditing::apply(*m_doc, *dir, *ref, 0, "3", -1));
    QCOMPARE(ref->value(0), QString("3.0"));
    // A decimal comma entered offline is stored with a point.
    QVERIFY(ParamEditing::apply(*m_doc, *dir, *ref, 0, "1,5", -1));
    QCOMPARE(ref->value(0), QString("1.5"));

    // A new level goes to every parameter of that id: the same column of every meter.
    CDirectory* meter0 = directory(*m_doc, "meter_config", 0);
    CParam* tag = param(*m_doc, "meter_config", "meter_tag", 0);
    // Picks a level that differs from the current one so the change is visible.
    const int newLevel = tag->securityLevelIndex == 1 ? 2 : 1;
    QVERIFY(ParamEditing::apply(*m_doc, *meter0, *tag, 0, "M0", newLevel));
    // meter_config 35 is another meter's tag, so its level changing shows that the new level
    // reaches every parameter with that id.
    QCOMPARE(param(*m_doc, "meter_config", "meter_tag", 35)->securityLevelIndex, int8_t(newLevel));
    QCOMPARE(tag->value(0), QString("M0"));
}

void TestEditorCore::onlineEdit()
{
    CDirectory* dir = m_doc->systemDirectory();
    CParam* ref = param(*m_doc, "system_config", "ref_temperature");
    const QString old = ref->value(0);
    const int oldLevel = ref->securityLevelIndex;
    // Online, apply goes through the confirmation and device write path.
    m_doc->setConnectionState(ConnectionState::Online);

    CAppSettings::active().confirmWrites = true;
    // The queued answer declines the confirmation question.
    m_ui->queueAnswer(IDNO);
    // Declining makes apply return false and leaves both the value and the level untouched.
    QVERIFY(!ParamEditing::apply(*m_doc, *dir, *ref, 0, "20", 0));
    QCOMPARE(ref->value(0), old);
    QCOMPARE(int(ref->securityLevelIndex), oldLevel);
    QCOMPARE(m_ui->texts(), QStringList { "You are currently online; are you sure you want to modify the device?" });

    // A write that does not reach the controller (here: no link at all) restores the
    // value; the level still changes in the model.
    CAppSettings::active().confirmWrites = false;
    // Without confirmation apply returns true, yet the value is restored while the level of 0
    // stays in the model.
    QVERIFY(ParamEditing::apply(*m_doc, *dir, *ref, 0, "20", 0));
    QCOMPARE(ref->value(0), old);
    QCOMPARE(int(ref->securityLevelIndex), 0);
}

void TestEditorCore::deviceCodes()
{
    // The cache is a process-wide instance, so each load below affects all later lookups.
    CParamCodeCache& codes = CParamCodeCache::instance();
    // Loads the codes of load_arm_layout for index 1; num_physical_arms gets "001" and an unknown
    // column gets an empty string.
    codes.load({ "load_arm_layout" }, 1);
    QCOMPARE(codes.code("num_physical_arms"), QString("001"));
    QCOMPARE(codes.code("no_such_column"), QString());
    // Names are bound: a quote in a table name finds nothing and runs nothing.
    codes.load({ "x') OR 1=1 OR ('" }, 1);
    // The earlier code is gone after the second load, so a load replaces the cache's contents
    // rather than adding to them.
    QCOMPARE(codes.code("num_physical_arms"), QString());
}

// Runs the suite without a GUI application object; the moc output included below supplies the slot
// metadata that Qt Test uses.
QTEST_GUILESS_MAIN(TestEditorCore)
#include "tst_editorcore.moc"
