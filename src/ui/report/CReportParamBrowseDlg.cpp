/*
 * Lists the tables and their items in a tree, lets the user set up to three offsets for the chosen
 * item, and hands back its code with the offsets packed into an offset part and a product offset.
 * Moving to another tree entry rebuilds the offset fields from the item's table with default
 * values. select() builds them from a stored offset part instead, and readOffsets() packs the
 * field texts back. Each edit refreshes a sample through the caller's callback, and a find dialog,
 * made on first use, walks the tree by text.
 */
#include "ui/report/CReportParamBrowseDlg.h"

#include "core/app/CUserInterface.h"
#include "ui/editing/CFindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each tree node stores its table index and item index; table nodes store -1 as the item, so
// itemOf gives nullptr for them.
constexpr int kTableRole = Qt::UserRole;
constexpr int kItemRole = Qt::UserRole + 1;
const char* const kFieldNames[3] = { "Offset 1:", "Offset 2:", "Offset 3:" };

// The second test excludes keys containing "alarm_", which also contain "arm_".
bool isArmKey(const QString& key)
{
    return key.contains(QLatin1String("arm_")) && !key.contains(QLatin1String("alarm_"));
}

// The number of decimal digits in n, with negatives counted as zero: 120 gives 3.
int digitCount(int n) { return int(QString::number(qMax(0, n)).size()); }

// Pre-order successor that does not go into the item's children.
QTreeWidgetItem* nextSkippingChildren(QTreeWidgetItem* item)
{
    // Climbs toward the root until the item or an ancestor has a next sibling; past the last
    // top-level item it returns nullptr.
    while (item) {
        QTreeWidgetItem* parent = item->parent();
        QTreeWidget* tree = item->treeWidget();
        const int index = parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
        item = parent;
    }
    return nullptr;
}

// A pre-order step: the first child when there is one, otherwise the next node after this subtree.
QTreeWidgetItem* nextInWalk(QTreeWidgetItem* item)
{
    if (item->childCount() > 0)
        return item->child(0);
    return nextSkippingChildren(item);
}

} // namespace

CReportParamBrowseDlg::CReportParamBrowseDlg(const QList<Table>& tables, QWidget* parent)
    : QDialog(parent)
    , m_tables(tables)
    , m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("selectDataItem"));
    setWindowTitle(QStringLiteral("Select Data Item"));
    m_tree->setObjectName(QStringLiteral("dataItems"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumSize(360, 320);
    // Tree row t is table t and its child i is item i, which select() relies on when it indexes
    // the tree directly.
    for (int t = 0; t < m_tables.size(); ++t) {
        const Table& table = m_tables.at(t);
        auto* node = new QTreeWidgetItem(m_tree, { table.englishName });
        node->setData(0, kTableRole, t);
        node->setData(0, kItemRole, -1);
        for (int i = 0; i < table.items.size(); ++i) {
            auto* leaf = new QTreeWidgetItem(node, { table.items.at(i).description });
            leaf->setData(0, kTableRole, t);
            leaf->setData(0, kItemRole, i);
        }
    }

    auto* fields = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = new QLabel(QString::fromLatin1(kFieldNames[i]), this);
        m_fields[i] = new QLineEdit(QStringLiteral("0"), this);
        m_fields[i]->setObjectName(QStringLiteral("offset%1").arg(i + 1));
        fields->addWidget(m_labels[i], i, 0);
        fields->addWidget(m_fields[i], i, 1);
        m_labels[i]->hide();
        m_fields[i]->hide();
        // Hidden and disabled until showFields offers the field for the selected entry.
        m_fields[i]->setEnabled(false);
        connect(m_fields[i], &QLineEdit::textEdited, this, &CReportParamBrowseDlg::showSample);
    }
    m_sample = new QLabel(this);
    m_sample->setObjectName(QStringLiteral("sample"));
    fields->addWidget(m_sample, 3, 0, 1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* search = buttons->addButton(QStringLiteral("&Search"), QDialogButtonBox::ActionRole);
    search->setObjectName(QStringLiteral("search"));
    connect(search, &QPushButton::clicked, this, &CReportParamBrowseDlg::openSearch);
    connect(buttons, &QDialogButtonBox::accepted, this, &CReportParamBrowseDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CReportParamBrowseDlg::selectionChanged);
    // Double-clicking a table node only expands or collapses it; double-clicking an item accepts
    // at once.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (itemOf(item))
            accept();
    });
}

CReportParamBrowseDlg::~CReportParamBrowseDlg() = default;

const CReportParamBrowseDlg::Table* CReportParamBrowseDlg::tableOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    const int t = item->data(0, kTableRole).toInt();
    return t >= 0 && t < m_tables.size() ? &m_tables.at(t) : nullptr;
}

const CReportParamBrowseDlg::Item* CReportParamBrowseDlg::itemOf(const QTreeWidgetItem* item) const
{
    const Table* table = tableOf(item);
    if (!table)
        return nullptr;
    const int i = item->data(0, kItemRole).toInt();
    return i >= 0 && i < table->items.size() ? &table->items.at(i) : nullptr;
}

const CReportParamBrowseDlg::Table* CReportParamBrowseDlg::chosenTable() const
{
    for (const Table& table : m_tables) {
        for (const Item& item : table.items) {
            // m_chosen points into m_tables, so the owning table is found by comparing addresses.
            if (&item == m_chosen)
                return &table;
        }
    }
    return nullptr;
}

quint32 CReportParamBrowseDlg::chosenCode() const { return m_chosen ? m_chosen->code : 0; }

void CReportParamBrowseDlg::select(quint32 code, int offsetPart, int productOffset)
{
    // Only the bits under this mask are compared, so a stored code finds its entry whatever its
    // other bits hold.
    const quint32 key = code & 0x0FFFF000u;
    for (int t = 0; t < m_tables.size(); ++t) {
        const QList<Item>& items = m_tables.at(t).items;
        for (int i = 0; i < items.size(); ++i) {
            if ((items.at(i).code & 0x0FFFF000u) != key)
                continue;
            QTreeWidgetItem* leaf = m_tree->topLevelItem(t)->child(i);
            // Without the blocker, setCurrentItem would run selectionChanged and rebuild the
            // fields with default values; here they are built from the stored offsets instead.
            const QSignalBlocker block(m_tree);
            m_tree->setCurrentItem(leaf);
            m_tree->scrollToItem(leaf);
            showFields(true, offsetPart, productOffset);
            showSample();
            return;
        }
    }
}

void CReportParamBrowseDlg::selectionChanged()
{
    // A newly chosen entry shows 1 in each offered field.
    showFields(false, 0, 0);
    showSample();
}

void CReportParamBrowseDlg::setField(int index, const Field& field, const QString& value)
{
    // readOffsets later checks the field's text against this state.
    m_state[index] = field;
    QLineEdit* edit = m_fields[index];
    edit->setEnabled(field.offered);
    edit->setVisible(field.offered);
    m_labels[index]->setVisible(field.offered);
    if (field.offered) {
        m_labels[index]->setText(QStringLiteral("%1: (%2 - %3)").arg(field.label).arg(1).arg(field.size));
        // Limits typing to the digits of the largest entry: a size of 120 allows three.
        edit->setMaxLength(digitCount(field.size));
        edit->setText(value);
    } else {
        m_labels[index]->setText(QString::fromLatin1(kFieldNames[index]));
        // A field that is not offered goes back to the QLineEdit default length and holds "0",
        // which readOffsets treats as not given.
        edit->setMaxLength(32767);
        edit->setText(QStringLiteral("0"));
    }
}

void CReportParamBrowseDlg::showFields(bool fromRegister, int offsetPart, int productOffset)
{
    const Table* table = tableOf(m_tree->currentItem());
    // Offsets are shown only for an item, not a table node, and only in a table of more than one
    // row.
    const bool rows = itemOf(m_tree->currentItem()) && table && table->maxRows > 1;
    m_armSelection = false;
    if (!rows) {
        for (int i = 0; i < 3; ++i)
            setField(i, Field(), QString());
        return;
    }
    const int offsets = qMax(1, table->offsetCount);
    // Levels past the end of the table's list read as empty, so their range falls back to maxRows.
    const auto level = [table](int k) { return k < table->levels.size() ? table->levels.at(k) : Level(); };
    const auto fieldOf = [table](const Level& l, bool offered) {
        Field f;
        f.offered = offered;
        f.label = l.label + QStringLiteral(" #");
        f.size = l.entries > 0 ? l.entries : table->maxRows;
        return f;
    };

    // A table with one offset column has no level 1 of its own: its single field
    // is that one level.
    const Level second = level(offsets >= 2 ? 1 : 0);
    m_armSelection = isArmKey(second.keyName);
    // Arm levels are never offered; bay levels are offered only when the dialog starts from a
    // stored register.
    Field f1 = fieldOf(second, !m_armSelection && (fromRegister || !second.keyName.contains(QLatin1String("bay_"))));
    Field f0;
    if (offsets >= 2) {
        const Level first = level(0);
        m_armSelection = m_armSelection || isArmKey(first.keyName);
        f0 = fieldOf(first, !m_armSelection && (fromRegister || !first.keyName.contains(QLatin1String("bay_"))));
    }

    QString v0 = QStringLiteral("1");
    QString v1 = QStringLiteral("1");
    // Unpacks the offset part the way readOffsets packs it: with 8 entries in field 1, a part of
    // 11 gives field 1 = 3 and field 0 = 2, and a part of exactly 8 gives 8 and 1.
    if (fromRegister) {
        const int n = qMax(1, f1.size);
        const int u = offsetPart;
        v1 = QString::number(u == n ? n : u % n);
        int a = u == n ? 0 : u / n;
        if (f0.size > 0 && a != f0.size)
            a %= f0.size;
        v0 = QString::number(a + 1);
    }
    setField(0, f0, v0);
    setField(1, f1, v1);

    Field f2;
    // Only the batch_product_data table gets the third field, the product, taken from level 2.
    if (table->name == QLatin1String("batch_product_data"))
        f2 = fieldOf(level(2), true);
    setField(2, f2, fromRegister ? QString::number(productOffset) : QStringLiteral("1"));
}

bool CReportParamBrowseDlg::readOffsets(int& part, int& product, bool tell)
{
    int values[3] = { 0, 0, 0 };
    bool given[3] = { false, false, false };
    for (int i = 0; i < 3; ++i) {
        QLineEdit* edit = m_fields[i];
        // A field that is not offered, or that reads exactly "0", counts as not given and is not
        // checked.
        if (!m_state[i].offered || edit->text() == QLatin1String("0"))
            continue;
        const QString text = edit->text();
        const QString what = QStringLiteral("Invalid value entered for %1 %2:\n")
                                 .arg(QString::fromLatin1(kFieldNames[i]).chopped(1), m_state[i].label);
        bool digits = !text.isEmpty();
        for (QChar c : text)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        values[i] = digits ? text.toInt() : 0;
        // A field is refused when any character is not an ASCII digit, or when its value exceeds
        // the field's size.
        const QString problem = !digits   ? QStringLiteral("Invalid character detected.")
            : values[i] > m_state[i].size ? QStringLiteral("Value too large.")
                                          : QString();
        if (!problem.isEmpty()) {
            // With tell false, as when showSample runs during typing, a bad field only suppresses
            // the sample.
            if (tell) {
                CUserInterface::current().message(what + problem, windowTitle());
                edit->setFocus();
            }
            return false;
        }
        given[i] = true;
    }
    // Packs the two row offsets: with field 1 of size 8, field 0 = 2 and field 1 = 3 give 3 + 8 *
    // (2 - 1) = 11. With neither field given, the part is 0 for an arm selection and 1 otherwise.
    if (given[0])
        part = values[1] + qMax(1, m_state[1].size) * qMax(0, values[0] - 1);
    else if (given[1])
        part = values[1];
    else
        part = m_armSelection ? 0 : 1;
    // A product offset of 0 means none was given.
    product = given[2] ? values[2] : 0;
    return true;
}

void CReportParamBrowseDlg::accept()
{
    const Item* item = itemOf(m_tree->currentItem());
    // OK on a table node does nothing; a bad field keeps the dialog open after a message.
    if (!item || !readOffsets(m_offsetPart, m_productOffset, true))
        return;
    m_chosen = item;
    QDialog::accept();
}

void CReportParamBrowseDlg::setSampleSource(SampleSource source)
{
    // The sample for the current entry shows at once.
    m_sampleSource = std::move(source);
    showSample();
}

void CReportParamBrowseDlg::showSample()
{
    const Item* item = itemOf(m_tree->currentItem());
    int part = 0;
    int product = 0;
    // A sample needs a callback, an item and readable offsets, and an empty result clears the
    // label.
    const bool show = m_sampleSource && item && readOffsets(part, product, false);
    const QString sample = show ? m_sampleSource(item->code, part, product) : QString();
    m_sample->setText(sample.isEmpty() ? QString() : QStringLiteral("Sample: ") + sample);
}

void CReportParamBrowseDlg::openSearch()
{
    // Made once as a child of this dialog. Backward search and search from the cursor are disabled
    // because find only walks forward, from the first node or from the last hit.
    if (!m_find) {
        m_find = new CFindDialog(this);
        m_find->backwardButton()->setEnabled(false);
        m_find->fromCursorBox()->setEnabled(false);
        connect(m_find, &CFindDialog::findRequest, this, &CReportParamBrowseDlg::onFindRequest);
    }
    m_find->show();
    m_find->raise();
}

void CReportParamBrowseDlg::onFindRequest(int request, CFindDialog* dialog)
{
    if (request == CFindDialog::FindFromStart || request == CFindDialog::FindNext)
        find(dialog->findText(), dialog->ignoreCase(), request == CFindDialog::FindNext);
}

void CReportParamBrowseDlg::find(const QString& text, bool ignoreCase, bool next)
{
    QTreeWidgetItem* item = m_tree->topLevelItem(0);
    // Find next resumes after the last hit's subtree, so when the last hit was a table node, its
    // items are skipped.
    if (next && m_lastFound)
        item = nextSkippingChildren(m_lastFound);
    // Case is ignored by upper-casing both the search text and each node's text.
    const QString wanted = ignoreCase ? text.toUpper() : text;
    // Walks table and item nodes in pre-order; reaching the end shows a message and leaves the
    // selection and the last hit as they were.
    for (; item; item = nextInWalk(item)) {
        const QString shown = ignoreCase ? item->text(0).toUpper() : item->text(0);
        if (!shown.contains(wanted))
            continue;
        m_tree->scrollToItem(item);
        m_tree->setCurrentItem(item);
        m_lastFound = item;
        return;
    }
    CUserInterface::current().message(QStringLiteral("Text Not Found"), windowTitle());
}
