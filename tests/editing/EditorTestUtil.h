/*
 * Helpers let editing tests read and write a loaded configuration by table name, column name and
 * row, without walking its directory tree.
 */
#pragma once

#include "core/config/CBrivaneDoc.h"
#include "core/model/CDirectory.h"

// Finds and sets values of a configuration by table, column and directory instance.
namespace EditorTestUtil {

// Returns the first non-root directory of the table whose instance matches, or one whose rows are
// subdirectories, since there the instance doesn't choose it; null if none.
inline CDirectory* directory(const CBrivaneDoc& doc, const QString& table, int instance = 0)
{
    for (const auto& d : doc.directories()) {
        if (d->tableName() == table && (d->instance() == instance || d->rowsAsSubdirectories())
            && d.get() != doc.root())
            return d.get();
    }
    return nullptr;
}

inline CParam* param(const CBrivaneDoc& doc, const QString& table, const QString& column, int instance = 0)
{
    CDirectory* d = directory(doc, table, instance);
    if (!d)
        return nullptr;
    // The first subdirectory holding the column wins.
    for (const auto& s : d->subdirs()) {
        if (CParam* p = s->findParamByColumn(column))
            return p;
    }
    return nullptr;
}

inline bool set(const CBrivaneDoc& doc, const QString& table, const QString& column, int row, const QString& value,
    int instance = 0)
{
    CParam* p = param(doc, table, column, instance);
    // False when the column isn't found or setValue refuses the value.
    return p && p->setValue(value, row);
}

inline QString get(const CBrivaneDoc& doc, const QString& table, const QString& column, int row, int instance = 0)
{
    CParam* p = param(doc, table, column, instance);
    return p ? p->value(row) : QStringLiteral("<none>");
}

// Three arms, the third laid out like the first (one meter, five products).
inline void makeThreeArms(const CBrivaneDoc& doc)
{
    set(doc, QStringLiteral("load_arm_layout"), QStringLiteral("num_physical_arms"), 0, QStringLiteral("3"));
    set(doc, QStringLiteral("load_arm_layout"), QStringLiteral("arm3_config"), 0, QStringLiteral("1"));
    set(doc, QStringLiteral("load_arm_layout"), QStringLiteral("arm3_num_prds"), 0, QStringLiteral("5"));
}

} // namespace EditorTestUtil
