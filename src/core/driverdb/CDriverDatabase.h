#pragma once

#include "core/driverdb/CDriverCard.h"

#include <QList>
#include <QString>

#include <functional>

// The cards of one driver database and its files: the editor's own SQLite file,
// whose table card_reader holds one row per card, and the previous generation's
// comma-separated text. The messages it leaves in errorString() are the user's.
class CDriverDatabase {
public:
    static constexpr int kMaxCards = 1000;

    // A line of an imported text file that was not taken, and why.
    struct Refused {
        int line = 0;
        QString reason;
    };

    QList<CDriverCard>& cards() { return m_cards; }
    const QList<CDriverCard>& cards() const { return m_cards; }
    int count() const { return int(m_cards.size()); }
    void clear() { m_cards.clear(); }

    const QString& errorString() const { return m_error; }
    // Lines the last import refused, in file order.
    const QList<Refused>& refused() const { return m_refused; }

    // Replaces the cards with those of a database file (the default one for a new
    // database). A missing file, a file that is no SQLite database and one without
    // the card table each give their message.
    bool load(const QString& path);
    // Appends the cards of a previous-generation file. Lines that do not hold a
    // card are listed in refused() and skipped; false only when the file cannot be read.
    bool import3db(const QString& path);
    // Writes every card into a copy of the default database, built beside the
    // target and renamed over it only when complete.
    bool save(const QString& path, const QString& defaultFile);

    // Every card's number read anew from its raw data.
    void recomputeCardNumbers();

    // The first card from start on (forward) or back (backward), both ends included,
    // with a field that holds text; -1 when none. ignoreCase compares upper-cased.
    int find(const QString& text, bool ignoreCase, int start, bool forward) const;

    // Pasting cards before a row. A card equal to one already here is skipped and
    // counted; one with the raw data of another asks replaceConflict(new, previous):
    // true drops the previous card, false skips the new one. Returns how many
    // duplicates were skipped; *end is the row after the last inserted card.
    int paste(const QList<CDriverCard>& incoming, int at,
        const std::function<bool(const CDriverCard&, const CDriverCard&)>& replaceConflict, int* end = nullptr);

    // A short PIN right-aligned to four characters, its blanks zeros ("12" -> "0012").
    static QString padPin(const QString& pin);
    // The question asked for a card whose raw data is already in the list.
    static QString conflictQuestion(const CDriverCard& newCard, const CDriverCard& previous);
    // The note after a paste that skipped duplicates.
    static QString duplicatesNote(int skipped);
    // "Card %d of %d" or "%d cards".
    static QString positionText(int focusedCard, int count);

private:
    QList<CDriverCard> m_cards;
    QList<Refused> m_refused;
    QString m_error;
};
