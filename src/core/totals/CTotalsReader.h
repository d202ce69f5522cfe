#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class CProgress;
class TarnProtocol;

// The controller's non-resettable totals in three tables, as the totals window
// shows them: by product for each arm, by additive, and by recipe.
struct CTotalsTables {
    // Each row: the label, then one cell per kind (products, recipes) or the volume (additives).
    QList<QStringList> products;
    QList<QStringList> additives;
    QList<QStringList> recipes;
    void clear()
    {
        products.clear();
        additives.clear();
        recipes.clear();
    }
};

// Reads every total with one command and one answer at a time, on the calling
// thread, behind a progress window with Cancel. Rows read before a cancel or a
// lost link are kept.
class CTotalsReader {
public:
    static constexpr int kArms = 6;
    static constexpr int kAdditives = 24;
    static constexpr int kRecipes = 50;
    static constexpr int kKinds = 5;
    static constexpr int kCellWidth = 7;
    // Column titles of the kinds, and the letter the totals command names each with.
    static const QStringList& kindTitles();
    static constexpr std::array<char, kKinds> kKindLetters = { 'R', 'G', 'N', 'P', 'M' };

    enum class Outcome { Done, Cancelled, CommError };

    static QString readingText() { return QStringLiteral("Retrieving totals from Tarnvik..."); }
    static QString doneText() { return QStringLiteral("Values read successfully"); }
    static QString cancelledText() { return QStringLiteral("Read Aborted by User"); }
    static QString commErrorText() { return QStringLiteral("Read Aborted due to communications error"); }

    // armAddress[i] is arm i+1's address, 0 for an arm without one; armCount is how
    // many arms the document has (the additive retry goes no further).
    CTotalsReader(TarnProtocol& protocol, const std::array<int, kArms>& armAddress, int armCount);

    // Status texts go here as they change; by default to the status bar of the seam.
    void setStatusHandler(std::function<void(const QString&)> handler) { m_status = std::move(handler); }
    // Called whenever a table changed, so that a window can show rows as they come.
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    Outcome read();
    const CTotalsTables& tables() const { return m_tables; }
    const QString& statusText() const { return m_statusText; }
    int exchanges() const { return m_exchanges; }

    // Products on one arm (0-based), or on every arm with arm -1; nullopt when the
    // link failed.
    std::optional<int> productCount(int arm);

    // One command and its answer; a refusal comes back as nine blanks, "NO" and the
    // code, and a failure (already reported) as nothing.
    std::optional<QByteArray> exchange(const QByteArray& command);

private:
    bool readProducts();
    bool readAdditives();
    bool readRecipes();
    // Reads the five kinds of one row into cells; false when the read must stop.
    bool readKinds(const QByteArray& subject, QStringList& row, double* sums);
    bool step(int count);
    void setStatus(const QString& text);
    void changed();
    // The answer's text from a 0-based position on.
    static QByteArray from(const QByteArray& answer, int index) { return answer.mid(index); }
    static int intValue(const QByteArray& text);
    static double cellValue(const QString& cell);
    static QString cellOf(const QByteArray& answer);

    TarnProtocol& m_protocol;
    std::array<int, kArms> m_armAddress;
    int m_armCount;
    int m_defaultAddress;
    CTotalsTables m_tables;
    CProgress* m_progress = nullptr;
    int m_lastStatus = 0;
    Outcome m_outcome = Outcome::Done;
    QString m_statusText;
    int m_exchanges = 0;
    std::function<void(const QString&)> m_status;
    std::function<void()> m_changed;
};
