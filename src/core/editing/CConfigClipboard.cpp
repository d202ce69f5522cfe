/*
 * Turns the parameter values under a tree item into flat records, packs them into 256-byte
 * little-endian blocks, and writes them back under another item. copy walks the selection through
 * Copier, which tags each value with a table number, row, parameter id and subdirectory index.
 * canPaste compares the destination with a Source taken by sourceOf at copy time. paste then maps
 * each record's table and row onto the destination's directories, moving arm, meter and product
 * rows by the distance between the copied and selected instances.
 */
#include "core/editing/CConfigClipboard.h"

#include "core/app/CUserInterface.h"
#include "core/config/CBrivaneDoc.h"
#include "core/editing/CDirectoryTree.h"
#include "core/editing/ParamEditing.h"
#include "core/model/CMetadata.h"
#include "core/model/ControllerLayout.h"

#include <QtEndian>

#include <cstring>

namespace {

// True when the table equals one of the given ASCII names; an empty list gives false.
bool tableIn(const QString& table, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (table == QLatin1String(n))
            return true;
    }
    return false;
}

// The arm table and the tables isArmSlotTable accepts share the per-instance row handling in
// Copier::visit and paste.
bool isArmMeterProduct(const QString& table)
{
    return table == ControllerLayout::kArmTable || ControllerLayout::isArmSlotTable(table);
}

// The first columns that mark a row of a table reached through a fixed tree item,
// and the table each stands for.
QString switchedTable(const CSubdirectory& sub)
{
    const auto& params = sub.params();
    // A subdirectory with no parameters keeps its directory's own table number.
    if (params.empty())
        return QString();
    const QString& column = params.front()->columnName;
    if (column == QLatin1String("user_alarm_config_id"))
        return QStringLiteral("user_alarm_config");
    if (column == QLatin1String("serial_port_config_id"))
        return QStringLiteral("serial_port_config");
    if (column == QLatin1String("injector_config_id"))
        return QStringLiteral("injector_config");
    if (column == QLatin1String("inj_fc_config_id"))
        return QStringLiteral("inj_fc_config");
    if (column == QLatin1String("inj_no"))
        return ControllerLayout::kRecipeInjectorTable;
    return QString();
}

bool firstColumnIs(const CSubdirectory* sub, const char* column)
{
    return sub && !sub->params().empty() && sub->params().front()->columnName == QLatin1String(column);
}

// Collects the records of one copy, which the caller reads once all visits are done. m_selected is
// used only to tell whether a load_arm_layout directory is the selected item itself.
class Copier {
public:
    Copier(const CTreeNode& selected)
        : m_selected(selected)
    {
    }

    void visit(const CSubdirectory& s)
    {
        const CDirectory* owner = s.owner();
        const QString& table = owner->tableName();
        // For these tables a record's row is the directory instance, not the subdirectory
        // position: a directory of instance 5 copies row 5 from every subdirectory it visits.
        const bool byDirectory = table == ControllerLayout::kSystemTable || isArmMeterProduct(table)
            || (table == QLatin1String("load_arm_layout") && m_selected.data == owner);
        const int row = byDirectory ? owner->instance() : s.index();
        int tableNumber = owner->number();
        const QString switched = switchedTable(s);
        // Rows reached through fixed items are tagged with their own table's number so paste finds
        // their directory. When the metadata has no number for that table (n < 0), the owner's
        // number stays.
        if (!switched.isEmpty()) {
            const int n = CMetadata::instance().tableNumber(switched);
            tableNumber = n >= 0 ? n : owner->number();
        }
        for (const auto& p : s.params()) {
            // A parameter with fewer rows than the chosen row has nothing to copy and gives no
            // record.
            if (row >= p->rowCount())
                continue;
            // Empty values are copied too, so that a paste clears what the source left empty.
            const QString value = p->value(row);
            CParamCopyRecord r;
            r.table = uint16_t(tableNumber);
            r.row = uint16_t(row);
            r.paramId = p->id;
            r.subdirIndex = uint32_t(s.index());
            // Levels outside 0 to 5 are stored as 0.
            r.securityLevel
                = int16_t(p->securityLevelIndex >= 0 && p->securityLevelIndex <= 5 ? p->securityLevelIndex : 0);
            r.value = value.left(CParamCopyRecord::kMaxValueChars);
            records << r;
        }
    }

    void visitAll(const CDirectory& d)
    {
        for (const auto& s : d.subdirs())
            visit(*s);
    }

    // The rows reached through a fixed item: the item's subdirectory and those after it.
    void visitChain(const CSubdirectory& first)
    {
        const CDirectory* owner = first.owner();
        // Runs from the given subdirectory to the owner's last one, in index order.
        for (int i = first.index(); i < owner->subdirCount(); ++i)
            visit(*owner->subdir(i));
    }

    void visitChild(const CTreeNode& k, const CDirectory& d, int depth)
    {
        // Under these directories a child item points at a subdirectory of another table, so its
        // whole chain is copied instead of a directory.
        if (tableIn(d.tableName(), { "alarm_config", "comm_config", "inj_sys_config" })) {
            if (const CSubdirectory* s = k.subdirectory()) {
                visitChain(*s);
                return;
            }
        }
        const CDirectory* kd = k.directory();
        // Any other child that is not a directory adds nothing.
        if (!kd)
            return;
        visitAll(*kd);
        // Only the selection's own children recurse one level further, so a copy reaches
        // grandchildren but goes no deeper.
        if (depth == 0) {
            for (const auto& kk : k.children)
                visitChild(*kk, *kd, 1);
        }
    }

    QList<CParamCopyRecord> records;

private:
    const CTreeNode& m_selected;
};

} // namespace

QString CConfigClipboard::mimeType()
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"BrivaneConfigData\"");
}

QString CConfigClipboard::invalidDestinationText()
{
    return QStringLiteral("The paste operation cannot be completed, clipboard data invalid for this destination.");
}

QByteArray CConfigClipboard::encode(const QList<CParamCopyRecord>& records)
{
    // The buffer starts zeroed, so unused value characters and the last two bytes of each record
    // stay 0. A value shorter than 120 characters therefore ends in a zero character, which decode
    // stops at.
    QByteArray bytes(qsizetype(records.size()) * CParamCopyRecord::kSize, '\0');
    char* out = bytes.data();
    for (const CParamCopyRecord& r : records) {
        // Each record is laid out as: table at offset 0, row at 2, parameter id at 4, subdirectory
        // index at 8, security level at 12, and the value as UTF-16 units from 14 up to 253.
        qToLittleEndian<uint16_t>(r.table, out);
        qToLittleEndian<uint16_t>(r.row, out + 2);
        qToLittleEndian<uint32_t>(r.paramId, out + 4);
        qToLittleEndian<uint32_t>(r.subdirIndex, out + 8);
        qToLittleEndian<int16_t>(r.securityLevel, out + 12);
        const QString v = r.value.left(CParamCopyRecord::kMaxValueChars);
        for (qsizetype i = 0; i < v.size(); ++i)
            qToLittleEndian<uint16_t>(v.at(i).unicode(), out + 14 + 2 * i);
        // Every record takes exactly kSize bytes whatever its value length, so record i starts at
        // i * 256.
        out += CParamCopyRecord::kSize;
    }
    return bytes;
}

QList<CParamCopyRecord> CConfigClipboard::decode(const QByteArray& bytes)
{
    QList<CParamCopyRecord> records;
    const char* in = bytes.constData();
    // Trailing bytes short of a full record are dropped; for example, 600 bytes give two records.
    for (qsizetype left = bytes.size(); left >= CParamCopyRecord::kSize;
         left -= CParamCopyRecord::kSize, in += CParamCopyRecord::kSize) {
        CParamCopyRecord r;
        r.table = qFromLittleEndian<uint16_t>(in);
        r.row = qFromLittleEndian<uint16_t>(in + 2);
        r.paramId = qFromLittleEndian<uint32_t>(in + 4);
        r.subdirIndex = qFromLittleEndian<uint32_t>(in + 8);
        r.securityLevel = qFromLittleEndian<int16_t>(in + 12);
        QString v;
        for (int i = 0; i < CParamCopyRecord::kMaxValueChars; ++i) {
            const char16_t c = qFromLittleEndian<uint16_t>(in + 14 + 2 * i);
            // A zero character ends the value. A full 120-character value has no zero inside its
            // slot and is read to the loop's limit.
            if (c == 0)
                break;
            v.append(QChar(c));
        }
        r.value = v;
        records << r;
    }
    return records;
}

bool CConfigClipboard::canCopy(const CTreeNode* node)
{
    if (!node || !node->data)
        return false;
    if (node->subdirectory())
        return true;
    // A whole recipe directory is refused here, and copy also returns no records for it.
    return node->directory()->tableName() != ControllerLayout::kRecipeTable;
}

CConfigClipboard::Source CConfigClipboard::sourceOf(const CTreeNode& node)
{
    Source s;
    const CDirectory* d = node.ownerDirectory();
    // A node with no owning directory gives an invalid Source, which canPaste refuses.
    if (!d)
        return s;
    s.valid = true;
    s.subdirectory = node.subdirectory() != nullptr;
    s.table = d->number();
    s.tableName = d->tableName();
    s.subdirIndex = s.subdirectory ? node.subdirectory()->index() : 0;
    return s;
}

bool CConfigClipboard::canPaste(const CTreeNode* node, const Source& source)
{
    if (!node || !node->data || !source.valid)
        return false;
    const Source dest = sourceOf(*node);
    // Item kind, table number and table name must all match; the name separates directories that
    // share a number.
    if (dest.subdirectory != source.subdirectory || dest.table != source.table || dest.tableName != source.tableName)
        return false;
    // In a directory of fewer than two rows, a subdirectory only takes a copy made from the same
    // subdirectory index. With more rows, any subdirectory of the table can take it.
    if (dest.subdirectory && node->ownerDirectory()->rowCount() < 2 && dest.subdirIndex != source.subdirIndex)
        return false;
    return true;
}

QList<CParamCopyRecord> CConfigClipboard::copy(const CBrivaneDoc& doc, const CTreeNode& node)
{
    (void)doc;
    Copier c(node);
    if (const CSubdirectory* s0 = node.subdirectory()) {
        const CDirectory* d = s0->owner();
        const QString& table = d->tableName();
        // The selected subdirectory's table decides the extent: one subdirectory, one recipe's
        // injector rows, or the chain to the end of the directory.
        if (table == ControllerLayout::kSystemTable || isArmMeterProduct(table)
            || table == ControllerLayout::kRecipeTable
            || tableIn(table,
                { "pulse_in_config", "pulse_out_config", "dig_in_config", "dig_out_config", "analog_io_config" })) {
            c.visit(*s0);
        } else if (table == ControllerLayout::kRecipeInjectorTable) {
            // One recipe's injector rows, not every row after them.
            for (int i = s0->index();
                 i < d->subdirCount() && i < s0->index() + ControllerLayout::kInjectorRowsPerRecipe; ++i)
                c.visit(*d->subdir(i));
        } else {
            c.visitChain(*s0);
        }
        // A recipe item's first child is the Recipe Injectors item that CDirectoryTree::build
        // adds. Its injector rows follow the recipe's own values, counting only subdirectories
        // whose first column is inj_no, up to kInjectorRowsPerRecipe.
        if (table == ControllerLayout::kRecipeTable && !node.children.empty()) {
            if (const CSubdirectory* inj = node.children.front()->subdirectory()) {
                const CDirectory* injDir = inj->owner();
                int visited = 0;
                for (int i = inj->index();
                     i < injDir->subdirCount() && visited < ControllerLayout::kInjectorRowsPerRecipe; ++i) {
                    const CSubdirectory* s = injDir->subdir(i);
                    if (!firstColumnIs(s, "inj_no"))
                        continue;
                    c.visit(*s);
                    ++visited;
                }
            }
        }
    } else if (const CDirectory* d = node.directory()) {
        if (d->tableName() == ControllerLayout::kRecipeTable)
            return {};
        c.visitAll(*d);
        // After the directory's own subdirectories, its child items are added in tree order.
        for (const auto& k : node.children)
            c.visitChild(*k, *d, 0);
    }
    return c.records;
}

CConfigClipboard::PasteResult CConfigClipboard::paste(
    CBrivaneDoc& doc, const CTreeNode& node, const QList<CParamCopyRecord>& records)
{
    if (records.isEmpty() || !node.data)
        return PasteResult::Nothing;

    const auto& dirs = doc.directories();
    CSubdirectory* selSub = node.subdirectory();
    CDirectory* dd = node.ownerDirectory();
    // Arm, meter, product and system destinations take their row from the directory instance;
    // other subdirectory selections use the subdirectory index.
    int baseRow = selSub && !isArmMeterProduct(dd->tableName()) && dd->tableName() != ControllerLayout::kSystemTable
        ? selSub->index()
        : dd->instance();
    // When the destination is the load_arm_layout directory numbered 999, records are matched
    // against the directory that follows it in the document's list.
    if (dd->number() == 999 && dd->tableName() == ControllerLayout::kLoadArmLayout) {
        for (size_t i = 0; i + 1 < dirs.size(); ++i) {
            if (dirs[i].get() == dd) {
                dd = dirs[i + 1].get();
                break;
            }
        }
    }
    // Only the first record's table is compared. A mismatch reports the invalid-destination text
    // and returns before anything is written.
    if (records.front().table != dd->number()) {
        reportMessage(invalidDestinationText());
        return PasteResult::Invalid;
    }

    // Records of arms, meters and products land on the items below the selection,
    // moved by the distance between the copied and the selected instance.
    auto descendant = [&node](int table, int instance) -> CDirectory* {
        for (const auto& k : node.children) {
            for (const CTreeNode* n : { k.get() }) {
                if (CDirectory* d = n->directory(); d && d->number() == table && d->instance() == instance)
                    return d;
                for (const auto& kk : n->children) {
                    if (CDirectory* d = kk->directory(); d && d->number() == table && d->instance() == instance)
                        return d;
                }
            }
        }
        return nullptr;
    };

    // Example: rows copied from arm 0 and pasted on arm 2 give shift -2. An arm record of row 0
    // then targets instance 2, and a meter record of row r pasted on that arm targets instance r +
    // 2 * kMetersPerArm.
    const int shift = int(records.front().row) - dd->instance();
    const bool armFamily = isArmMeterProduct(dd->tableName());
    const bool toRecipe = firstColumnIs(selSub, "recipe_used");
    int injNoId = -1;
    // The id of the recipe injector table's inj_no column marks where each copied injector row
    // starts. It stays -1 when that table or column is absent.
    if (CDirectory* ri = doc.specialDirectory(ControllerLayout::kRecipeInjectorTable); ri && ri->subdir(0)) {
        if (const CParam* p = ri->subdir(0)->findParamByColumn(QStringLiteral("inj_no")))
            injNoId = p->id;
    }
    const int recipeInjTable = CMetadata::instance().tableNumber(ControllerLayout::kRecipeInjectorTable);
    const int recipeTable = CMetadata::instance().tableNumber(ControllerLayout::kRecipeTable);
    static const QStringList ownRowTables = { ControllerLayout::kSystemTable, ControllerLayout::kArmTable,
        ControllerLayout::kMeterTable, ControllerLayout::kProductTable, QStringLiteral("user_alarm_config"),
        QStringLiteral("serial_port_config"), QStringLiteral("injector_config"), QStringLiteral("inj_fc_config") };

    // counter numbers the injector rows met so far, reaching 0 at the first inj_no record. row
    // carries over from one record to the next unless a case below sets it.
    int counter = -1;
    int row = baseRow;
    for (const CParamCopyRecord& r : records) {
        CDirectory* target = nullptr;
        // Arm-family records are placed by instance below the selection rather than by table
        // lookup; a record with table number 999 never takes this path.
        if (armFamily && r.table != 999) {
            CDirectory* probe = nullptr;
            for (const auto& d : dirs) {
                if (d->number() == r.table) {
                    probe = d.get();
                    break;
                }
            }
            if (probe && isArmMeterProduct(probe->tableName())) {
                const bool sameTable = int(r.table) == dd->number();
                const int move = sameTable || dd->tableName() != ControllerLayout::kArmTable
                    ? shift
                    : shift * ControllerLayout::kMetersPerArm;
                const int instance = int(r.row) - move;
                target = sameTable && instance == dd->instance() ? dd : descendant(r.table, instance);
                // A record with no place in the destination's layout is left out.
                if (!target)
                    continue;
                row = target->instance();
            }
        }
        // Other records go to the first directory with their table number that either shares the
        // destination's instance or keeps its rows as subdirectories. Among directories numbered
        // 999, only comm_config is taken.
        if (!target) {
            for (const auto& d : dirs) {
                if (d->number() != int(r.table))
                    continue;
                if (d->number() == 999 && d->tableName() != QLatin1String("comm_config"))
                    continue;
                if (d->instance() == dd->instance() || d->rowsAsSubdirectories()) {
                    target = d.get();
                    break;
                }
            }
            // A record whose table has no such directory ends the paste. Records already written
            // stay, and the document is still marked modified.
            if (!target)
                break;
            const CSubdirectory* probeSub = target->subdir(int(r.subdirIndex));
            if (int(r.table) == recipeInjTable && recipeInjTable >= 0) {
                if (int(r.paramId) == injNoId)
                    ++counter;
                const int base = selSub ? selSub->index() : baseRow;
                // On a recipe selection (first column recipe_used), injector rows start at that
                // recipe's first injector row; otherwise they start at the selected row. Example:
                // with base 3 and no recipe selection, the third inj_no record gives row 5.
                row = toRecipe ? ControllerLayout::firstRowOfRecipe(base) + counter : base + counter;
            } else if (probeSub && target->rowsAsSubdirectories() && int(r.table) != recipeTable) {
                row = probeSub->index();
            } else if (dd->tableName() == ControllerLayout::kSystemTable) {
                row = dd->instance();
            } else if (selSub && !ownRowTables.contains(target->tableName())) {
                row = selSub->index();
            }
        }
        CSubdirectory* sub = target->subdir(int(r.subdirIndex));
        if (!sub)
            continue;
        CParam* p = sub->findParam(uint16_t(r.paramId));
        // A row keeps its own number: pasting alarm 1 onto alarm 3 must not renumber it.
        if (p && !ParamEditing::isKey(*p)) {
            p->setValue(r.value, row); // a row beyond the table is ignored
            p->setSecurityLevel(r.securityLevel);
        }
    }
    // The flag is set and views are refreshed whenever the destination matched, even if every
    // record was skipped.
    doc.setModifiedFlag(true);
    emit doc.updateAllViews();
    return PasteResult::Pasted;
}
