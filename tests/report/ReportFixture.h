#pragma once

#include "core/db/CDbSQLite.h"
#include "core/model/CMetadata.h"
#include "core/report/CLegacyReferences.h"
#include "core/report/CReportCatalogue.h"

#include "TestSupport.h"

#include <QByteArray>
#include <QtEndian>

// The default database's metadata, catalogue and reference table, loaded once per test program.
inline bool loadReportMetadata()
{
    CDbSQLite db;
    if (!db.openExisting(TestSupport::defaultConfigPath(), true))
        return false;
    if (!CMetadata::instance().load(db) || !CReportCatalogue::instance().build(db))
        return false;
    return CLegacyReferences::instance().load(QStringLiteral(BRIVANE_SHARE_DIR "/report_reference_table.txt"));
}

// Little-endian pieces for writing file bytes by hand.
inline QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
inline QByteArray padded(const QByteArray& text, int size) { return text + QByteArray(size - text.size(), '\0'); }
