/*
 * Maps item type codes to their display names and looks up an item's data and reference register
 * codes in the process-wide report catalogue; a zero reference code gives nullptr without a
 * lookup.
 */
#include "core/report/CacheItem.h"

#include "core/report/CReportCatalogue.h"

QString CacheItem::typeText(int type)
{
    switch (type) {
    case DataValue:
        return QStringLiteral("Run/Program Data Value");
    case DataDescription:
        return QStringLiteral("Run/Program Data Description");
    case UserText:
        return QStringLiteral("User-defined Text");
    case EnumValue:
        return QStringLiteral("Enumerated Value");
    default:
        // Any code outside the four types, such as -1 or 4, gives a null string.
        return QString();
    }
}

const CReportColumn* CacheItem::dataEntry() const { return CReportCatalogue::instance().find(dataRegister); }

const CReportColumn* CacheItem::refEntry() const
{
    return refRegister ? CReportCatalogue::instance().find(refRegister) : nullptr;
}
