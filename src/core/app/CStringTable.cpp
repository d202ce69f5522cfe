/*
 * Looks up a numbered message text; unknown numbers give an empty string.
 */
#include "core/app/CStringTable.h"

#include <QHash>

QString CStringTable::text(int id)
{
    static const QHash<int, QString> table = {
        {IDS_SOCKETS_INIT_FAILED, QStringLiteral("Windows sockets initialization failed.")},
    };
    return table.value(id);
}
