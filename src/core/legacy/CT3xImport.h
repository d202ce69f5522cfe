#pragma once

#include "core/legacy/CT3xReader.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class CBrivaneDoc;
class CDirectory;
class CDownloadLog;
class CParam;
struct s_tarn_static_data_rec;

// Carries a previous-generation configuration file into a configuration document:
// the header into the link settings, each record through the old code tables into
// the parameter it now is. Values without a counterpart are skipped with a line in
// the download error log.
class CT3xImport {
public:
    CT3xImport(CBrivaneDoc& doc, CDownloadLog& log);

    // The whole import: checks the file, starts the document from the default
    // configuration and carries over every value it can. A refused file leaves the
    // document as it was; the user has been told why.
    bool run(const QString& path);
    // The values alone, into the configuration the document holds now.
    bool importValues(const QString& path);

    // Makes the import the configuration document's way of opening .t3x files.
    static void install();

private:
    bool import(const QString& path, bool fromDefaults);
    void resolveIds();
    void applyHeader(const CT3xHeader& header);
    void apply(const CT3xRecord& record);
    int receivingInstance(const CT3xRecord& record, const s_tarn_static_data_rec& code);
    CDirectory* directoryOf(const s_tarn_static_data_rec& code, int instance, int& subdirectory) const;
    // A parameter of the directory in any of its subdirectories.
    static CParam* paramIn(const CDirectory* dir, int id, int subdirectory = -1);
    // A parameter of a table that has no directory of its own, wherever it is shown.
    CParam* paramAnywhere(int id, int instance, CDirectory** found) const;
    QString normalised(const CParam& p, const QString& text) const;
    void store(CParam& p, const QString& value, int row, int level);
    void productDensity(const CT3xRecord& record, CDirectory* dir, int instance);
    static QString directoryName(const CDirectory* dir, int instance);
    void unavailable(const CT3xRecord& record);
    void addLine(const QString& line);

    CBrivaneDoc& m_doc;
    CDownloadLog& m_log;

    // Metadata ids of the columns that are converted on the way.
    struct Ids {
        int apiTable = -1, injApiTable = -1, commProtocol = -1, refDens = -1, refDensUnits = -1;
        int injDensUnits = -1, densUnits = -1, tcoeffExpansion = -1;
        QList<int> addresses; // ip_addr, netmask, gateway, dns_server, network_printer
        int networkPrinter = -1;
        QHash<int, int> alarmPairs; // first column -> second column
    } m_ids;

    bool m_inSection = false;
    int m_section = 0;
    int m_table = -1;
    int m_recipe = -1;
    QString m_lastDensUnits;
    QHash<QString, int> m_directoriesOfTable;
};
