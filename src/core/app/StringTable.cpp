/*
 * Looks up a numbered message text in a table built on first use; unknown numbers give an empty
 * string.
 */
#include "core/app/StringTable.h"

#include <QHash>

QString StringTable::text(int id)
{
    static const QHash<int, QString> table = {
        { IDS_SOCKETS_INIT_FAILED, QStringLiteral("Windows sockets initialization failed.") },
    };
    return table.value(id);
}
