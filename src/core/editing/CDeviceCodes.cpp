#include "CDeviceCodes.h"

CDeviceCodes::CDeviceCodes()
{
    // The tables are filled by the transfer code's data; until then each holds
    // only its terminator.
    for (auto& t : m_tables)
        t.push_back(s_tarn_static_data_rec{});
}

CDeviceCodes& CDeviceCodes::instance()
{
    static CDeviceCodes codes;
    return codes;
}

QString CDeviceCodes::codeText(const QString& tableName, const QString& columnName) const
{
    for (const auto& t : m_tables) {
        for (const auto& rec : t) {
            if (rec.code != 0 && rec.tableName == tableName && rec.columnName == columnName)
                return QString::number(rec.code);
        }
    }
    return QString();
}
