#pragma once

#include "core/model/ParamCommand.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>

class CBrivaneDoc;
class CConnection;
class CDirectory;
class CDownloadLog;
class CParam;
class CProgress;
class CSubdirectory;
class TarnProtocol;
struct CTreeNode;

// Pull and push: one command and one answer per parameter, values and security
// levels, with the named commands of the current controllers (DV, DC, XR, XW).
// A parameter that fails is logged and the pass goes on.
class CTransfer {
public:
    enum Mode {
        ModeChange = ParamCommand::Change,
        ModeRead = ParamCommand::Read,
        ModeReadLevel = ParamCommand::ReadLevel,
        ModeWriteLevel = ParamCommand::WriteLevel
    };

    using Command = ParamCommand::Command;
    static Command buildCommand(int mode, const QString& table, const QString& column, int row, const QString& value)
    {
        return ParamCommand::build(mode, table, column, row, value);
    }
    // The word of an answer (echoed code already there) that holds the value.
    static bool parseAnswer(const QByteArray& answer, int tokens, bool wholeText, QString& value)
    {
        return ParamCommand::parseAnswer(answer, tokens, wholeText, value);
    }

    CTransfer(CBrivaneDoc& doc, TarnProtocol& protocol, CDownloadLog& log);

    // The command set of the controller: 4 (named commands) or 3 (numbered PV and PC).
    // The selected transfers follow it; Pull All and Push All always use the named set.
    void setModel(int model) { m_model = model; }
    // The device directory code of a column for PV and PC, or an empty text.
    static QString directoryCode(const QString& table, const QString& column, int row);
    bool readSubdirectoryNumbered(CSubdirectory& sub);
    bool writeSubdirectoryNumbered(CSubdirectory& sub);

    // The progress window of the pass, or none.
    void setProgress(CProgress* progress) { m_progress = progress; }
    // Sets the progress range (and remembers its upper bound, which tells a
    // recipe's injector pass to walk all of the recipe's rows).
    void setProgressRange(int lower, int upper);

    bool readSubdirectory(CSubdirectory& sub);
    bool writeSubdirectory(CSubdirectory& sub);
    bool readDirectory(CDirectory& dir);
    bool writeDirectory(CDirectory& dir);

    // How the last pass over the whole configuration (or a selection) ended.
    struct Outcome {
        bool completed = false; // every parameter was visited
        bool cancelled = false; // the user cancelled
        bool stopped = false; // the controller stopped answering, or the user chose Abort
        int failed = 0; // parameter rows whose value or level could not be carried over
        int notReached = 0; // parameter rows a cancelled or stopped pass never came to
        // Parameter rows not carried over, the ones never reached included.
        int notDone() const { return failed + notReached; }
    };
    const Outcome& outcome() const { return m_outcome; }

    // The whole configuration, behind a progress window of its own. The connection
    // check comes before and, for a push, leaving program mode after: with a link,
    // the push leaves program mode itself while its window still shows that the
    // controller checks the entries.
    bool pullAll();
    bool pushAll(CConnection* logOutThrough = nullptr);

    // The commands as the user gives them, once the document is online: the
    // connection check, the pass, and for a push leaving program mode
    // ("Download Complete!") and coming back online. A cancelled push stays in
    // program mode: nothing more is sent. A pull ends with a status-bar text that
    // says how it ended and how many parameters could not be read; outcome, when
    // given, tells a complete pull from a cancelled or partial one.
    static bool pullAllCommand(CBrivaneDoc& doc, CDownloadLog& log, Outcome* outcome = nullptr);
    static bool pushAllCommand(CBrivaneDoc& doc, CDownloadLog& log, Outcome* outcome = nullptr);
    // The status-bar text for the end of a pull.
    static QString pullEndText(const Outcome& outcome);

    // A pull reads each column's security level once (from the first row that
    // gives one) and gives it to every row and every instance of that column, as
    // the file keeps one level per column. Reading it for every row instead is
    // kept for diagnostics.
    void setLevelPerRow(bool perRow) { m_levelPerRow = perRow; }
    bool levelPerRow() const { return m_levelPerRow; }
    // What every new transfer starts with (the user's diagnostic setting).
    static void setLevelPerRowByDefault(bool perRow);
    static bool levelPerRowByDefault();

    // Exchanges in a row that may go without an answer before a pass gives up.
    static constexpr int kMaxSilentExchanges = 3;

    // The tree's selection (and what the tree shows below it), behind a progress
    // window of its own. A push also sends the directories that depend on it.
    bool pullSelected(const CTreeNode& node);
    // With a link, it leaves program mode while the window still shows the check.
    bool pushSelected(const CTreeNode& node, CConnection* logOutThrough = nullptr);

    int exchanges() const { return m_exchanges; }

private:
    enum class Step { Next, Retry, Stop };
    bool pass(CSubdirectory& sub, bool write, bool numbered);
    // True (and nothing to send) when this selection has written the subdirectory already.
    bool alreadyWritten(const CSubdirectory& sub);
    bool children(const CTreeNode& node, bool write);
    bool dependents(const CTreeNode& node);
    Step readParam(CDirectory& dir, CParam& p, int row);
    Step writeParam(CDirectory& dir, CParam& p, int row);
    Step numberedParam(CDirectory& dir, CParam& p, int row, bool write);
    int addressFor(const CDirectory& dir) const;
    void homeOf(const CDirectory& dir, const CParam& p, QString& table, QString& column) const;
    // One command and its answer, which must echo the command's first echoWords words.
    int exchange(const QString& command, QByteArray& answer, int echoWords);
    // Counts exchanges without an answer; true (after telling the user once) when
    // the controller has stopped answering.
    bool noteSilence(int status);
    // The parameter rows a pass over these directories visits (each steps the progress once).
    int visits(const CDirectory& dir) const;
    int allVisits() const;
    void takeLevel(CParam& p, int index);
    void beginOutcome(int planned);
    void endOutcome(bool ok);
    bool stepProgress(const QString& text);
    // True when the progress text may change again (and from now on counts as changed).
    bool textDue();
    static constexpr int kTextIntervalMs = 50;
    QString rejectionSuffix(int status) const;

    CBrivaneDoc& m_doc;
    TarnProtocol& m_protocol;
    CDownloadLog& m_log;
    CProgress* m_progress = nullptr;
    int m_exchanges = 0;
    int m_upper = 100;
    bool m_recipeRun = false;
    int m_model = 4;
    bool m_selection = false;
    QSet<const CSubdirectory*> m_written;
    Outcome m_outcome;
    int m_planned = 0;
    int m_visited = 0;
    int m_silent = 0;
    bool m_stoppedAnswering = false;
    bool m_visitFailed = false;
    bool m_levelPerRow = levelPerRowByDefault();
    QHash<QString, int> m_columnLevels; // "table column" -> level index read in this pull
    QElapsedTimer m_textShown;
};
