#pragma once

#include "core/db/CDbSQLite.h"
#include "sim/SimCommandHandler.h"
#include "sim/SimGrammar.h"

#include <QHash>
#include <QSet>
#include <QString>

// The controller's parameters, kept in a configuration file: DV and DC (or the
// numbered PV and PC) read and change values, XR and XW security levels. Arms are
// told apart by address, as on a real site: address n is arm n for arm, meter and
// product rows. Changes need program mode, which HI enters and LO leaves.
class SimParamStore : public SimCommandHandler {
public:
    // False (with the reason) when the file cannot serve as a store.
    bool open(const QString& path, QString* error);
    // Commands on these columns are refused with the given code.
    void rejectColumn(const QString& column, int code) { m_rejected.insert(column, code); }

    bool handle(int address, const QByteArray& command, QByteArray& answer) override;
    // Log-in and log-out are answered by the basic commands; the store notes them.
    void observe(int address, const QByteArray& command) override;

private:
    struct Target {
        QString table;
        QString column;
        int row = 0;
        QByteArray echo; // the words the answer repeats
        QString value; // what a change brings
    };
    SimGrammar::Result parse(int address, const QByteArray& command, Target& t) const;
    SimGrammar::Result parseNumbered(int address, const QByteArray& command, Target& t) const;
    bool hasColumn(const QString& table, const QString& column);

    CDbSQLite m_db;
    QHash<QString, int> m_rejected;
    QHash<QString, QSet<QString>> m_columns;
    bool m_programMode = false; // entered with HI at any address, left with LO
};
