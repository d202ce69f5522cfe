#pragma once

#include "core/db/CDbSQLite.h"
#include "core/model/CMetadata.h"

#include "TestSupport.h"

#include <QString>

#include <memory>

// The default database's metadata, which references and their texts are read from.
inline bool loadDefaultMetadata(std::unique_ptr<CDbSQLite>& db)
{
    db = std::make_unique<CDbSQLite>();
    return db->openExisting(TestSupport::defaultConfigPath(), true) && CMetadata::instance().load(*db);
}

// The reference number of a column's row, built from the documented bit layout.
inline uint32_t referenceOf(const QString& table, const QString& column, uint32_t row)
{
    const int key = CMetadata::instance().parameterKey(table + QStringLiteral("%%") + column);
    return key < 0 ? 0 : (uint32_t(key) << 12) | row;
}
