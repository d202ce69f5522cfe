/*
 * Keeps the driver cards being edited and moves them between memory and files. load() reads every
 * row of card_reader from a SQLite file and replaces the list only once all rows have been read.
 * import3db() appends cards parsed from the older comma-separated text and records the lines it
 * refuses. save() copies the default database into a temporary file through CSafeSave, inserts the
 * cards in one transaction, and renames the file over the target. find(), paste() and the static
 * text helpers serve the editor; failures leave a user-readable message in m_error.
 */
#include "core/driverdb/CDriverDatabase.h"

#include "core/db/CDbSQLite.h"
#include "core/db/CSafeSave.h"
#include "core/db/CSqlStatement.h"
#include "core/driverdb/HidCardData.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

const QString kTable = QStringLiteral("card_reader");

QString notValid(const QString& path)
{
    return path + QStringLiteral(" does not appear to be a valid Tarnvik data file... aborting.");
}

// Numbers go in as numbers, as the columns expect; anything else keeps its text.
QVariant numberOrText(const QString& text)
{
    // "1234" binds the integer 1234 and "12a" stays text; "0012" binds 12, and load() pads the PIN
    // back to four characters.
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(text);
}

QString textOf(const CSqlStatement& stmt, int column)
{
    // A NULL column reads as empty here, not as the "(null)" that columnText() gives.
    return stmt.columnIsNull(column) ? QString() : stmt.columnText(column);
}

// Older files were written in the Western 8-bit code page; newer ones may be UTF-8.
QString decodeText(const QByteArray& bytes)
{
    // Strict UTF-8 comes first; any invalid sequence sends the whole text to the 8-bit fallback.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder western("windows-1252");
    // If the codec is not available, Latin-1 is used; it decodes any byte sequence.
    if (western.isValid())
        return western.decode(bytes);
    return QString::fromLatin1(bytes);
}

// A full database is a few hundred kilobytes as text; anything far beyond is no card list.
constexpr qint64 kMaxTextBytes = 16 * 1024 * 1024;

bool allDigits(const QString& text)
{
    // Empty text counts as all digits, so an empty PIN passes the check and is padded to "0000".
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A refused value as the user can read it: a line of binary garbage must not fill the screen.
QString shown(const QString& text)
{
    // A 25-character value shows its first 20 characters followed by "..."; unprintable characters
    // are shown as the replacement character.
    constexpr qsizetype kShown = 20;
    QString out;
    for (QChar c : QStringView(text).left(kShown))
        out += c.isPrint() ? c : QChar(QChar::ReplacementCharacter);
    if (text.size() > kShown)
        out += QStringLiteral("...");
    return out;
}

} // namespace

QString CDriverDatabase::padPin(const QString& pin)
{
    // PINs of four or more characters are returned as they are, blanks included.
    if (pin.size() >= 4)
        return pin;
    // "1 2" becomes "0" + "102" = "0102"; blanks are replaced only in a short PIN.
    return QString(4 - pin.size(), QLatin1Char('0')) + QString(pin).replace(QLatin1Char(' '), QLatin1Char('0'));
}

bool CDriverDatabase::load(const QString& path)
{
    m_error.clear();
    if (!QFileInfo::exists(path)) {
        m_error = path + QStringLiteral(" not found.");
        return false;
    }
    QList<CDriverCard> read;
    try {
        CDbSQLite db;
        // A file that cannot be opened and one without the card table both get the same "not
        // valid" message.
        if (!db.openExisting(path, true) || !db.hasTable(kTable)) {
            m_error = notValid(path);
            return false;
        }
        // SELECT * gives the table's own column order; its first six columns are taken in the
        // Field order.
        auto stmt = db.newStatement(QStringLiteral("SELECT * FROM ") + CDbSQLite::quoteIdentifier(kTable));
        // A table with fewer than six columns cannot fill a card.
        if (stmt->columnCount() < CDriverCard::FieldCount) {
            m_error = notValid(path);
            return false;
        }
        while (stmt->nextRow()) {
            CDriverCard card;
            for (int f = 0; f < CDriverCard::FieldCount; ++f)
                card.setField(f, textOf(*stmt, f));
            // Restores the leading zeros lost when save() stored a numeric PIN as an integer.
            card.pin = padPin(card.pin);
            read << card;
        }
        // nextRow() answers false both at the end and on an error; failed() tells them apart.
        if (stmt->failed()) {
            m_error = QStringLiteral("Could not read %1: %2").arg(path, db.lastErrorMessage());
            return false;
        }
    } catch (const CSqlError&) {
        m_error = notValid(path);
        return false;
    }
    // Assigned only after every row has been read, so a failed load keeps the previous cards.
    m_cards = read;
    return true;
}

bool CDriverDatabase::import3db(const QString& path)
{
    m_error.clear();
    m_refused.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.exists() ? file.errorString() : path + QStringLiteral(" not found.");
        return false;
    }
    // Checked before reading; the read is capped at the same size as well.
    if (file.size() > kMaxTextBytes) {
        m_error = QStringLiteral("%1 is too large to be a driver database (%2 bytes).").arg(path).arg(file.size());
        return false;
    }
    const QByteArray bytes = file.read(kMaxTextBytes);
    if (file.error() != QFileDevice::NoError) {
        m_error = file.errorString();
        return false;
    }
    // Split on "\n" only; the "\r" of a CRLF line is removed below.
    const QStringList lines = decodeText(bytes).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Line numbers count from 1 and include the blank lines that are skipped.
        const int number = i + 1;
        if (line.trimmed().isEmpty())
            continue;
        auto refuse = [&](const QString& reason) { m_refused << Refused { number, reason }; };
        // There is no quoting, so a comma inside a field makes more than six fields and the line
        // is refused.
        const QStringList f = line.split(QLatin1Char(','));
        if (f.size() != 6) {
            refuse(QStringLiteral("%1 fields where 6 are expected").arg(f.size()));
            continue;
        }
        // The previous generation's order: raw data, the three fields, PIN, card number.
        CDriverCard card { f.at(0), f.at(5), f.at(4), f.at(1), f.at(2), f.at(3) };
        if (card.idNumber.isEmpty()) {
            refuse(QStringLiteral("the raw card data is empty"));
            continue;
        }
        if (!HidCardData::isHex(card.idNumber)) {
            refuse(QStringLiteral("the raw card data \"%1\" is not hexadecimal").arg(shown(card.idNumber)));
            continue;
        }
        // The PIN is trimmed first, so " 12 " is accepted.
        if (!allDigits(card.pin.trimmed())) {
            refuse(QStringLiteral("the PIN \"%1\" is not a number").arg(shown(card.pin)));
            continue;
        }
        if (card.pin.trimmed().size() > 4) {
            refuse(QStringLiteral("the PIN \"%1\" has more than 4 digits").arg(shown(card.pin)));
            continue;
        }
        // count() includes cards already present before the import, so the limit applies to the
        // total; later lines are refused but still read.
        if (count() >= kMaxCards) {
            refuse(QStringLiteral("the database already holds %1 cards").arg(kMaxCards));
            continue;
        }
        card.pin = padPin(card.pin.trimmed());
        m_cards << card;
    }
    // True even when every line was refused; refused() lists them.
    return true;
}

bool CDriverDatabase::save(const QString& path, const QString& defaultFile)
{
    m_error.clear();
    // The old text format is only ever read: a database under its name would replace
    // the user's cards with bytes the next open takes for garbled text lines.
    if (path.endsWith(QLatin1String(".3db"), Qt::CaseInsensitive)) {
        m_error = QStringLiteral("Driver databases are saved as .tk4ddb files; %1 was left as it is.").arg(path);
        return false;
    }
    // CSafeSave resolves symbolic links, so saving through a link writes the file it points to.
    CSafeSave save(path);
    if (!save.begin(defaultFile)) {
        m_error = QStringLiteral("Could not open ") + path;
        if (!save.errorString().isEmpty())
            m_error += QStringLiteral("\n\n") + save.errorString();
        return false;
    }
    try {
        CDbSQLite db;
        // Opens the temporary copy, not the target; on any failure return, the destructor of save
        // deletes it and the target is untouched.
        if (!db.openExisting(save.tempPath()) || !db.hasTable(kTable)) {
            m_error = QStringLiteral("Could not open ") + path;
            return false;
        }
        // Strict mode makes a failing insert throw CSqlStepError, caught below, instead of going
        // unnoticed.
        db.setStrict(true);
        // A single transaction makes all the inserts one commit.
        if (!db.beginTransaction()) {
            m_error = QStringLiteral("Could not save %1: %2").arg(path, db.lastErrorMessage());
            return false;
        }
        // Rows are added to whatever rows the copied default database already holds.
        auto insert = db.newStatement(QStringLiteral("INSERT INTO card_reader (id_number, hid_num, pin, field_1, "
                                                     "field_2, field_3) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
        for (const CDriverCard& card : std::as_const(m_cards)) {
            // The card number and PIN go in as integers when they are numeric.
            insert->bindAll({ card.idNumber, numberOrText(card.hidNum), numberOrText(card.pin), card.field1,
                card.field2, card.field3 });
            insert->execute();
            insert->reset();
        }
        // Destroys the statement, finalizing it before the commit and the close, since statements
        // must go before their connection.
        insert.reset();
        if (!db.commitTransaction()) {
            m_error = QStringLiteral("Could not save %1: %2").arg(path, db.lastErrorMessage());
            return false;
        }
        // Closed before the rename, so SQLite has finished with the temporary file and its side
        // files.
        db.close();
    } catch (const CSqlError& e) {
        m_error = QStringLiteral("Could not save %1: %2").arg(path, e.message());
        return false;
    }
    // Only now is the target replaced; every earlier failure left it as it was.
    if (!save.commit()) {
        m_error = QStringLiteral("Could not save %1: %2").arg(path, save.errorString());
        return false;
    }
    return true;
}

void CDriverDatabase::recomputeCardNumbers()
{
    for (CDriverCard& card : m_cards)
        card.hidNum = HidCardData::cardNumberText(card.idNumber);
}

int CDriverDatabase::find(const QString& text, bool ignoreCase, int start, bool forward) const
{
    if (text.isEmpty() || m_cards.isEmpty())
        return -1;
    // Both the search text and each field are upper-cased, so the comparison ignores case.
    const QString wanted = ignoreCase ? text.toUpper() : text;
    const int step = forward ? 1 : -1;
    // A start outside 0..count()-1 runs no iterations and gives -1.
    for (int i = start; i >= 0 && i < count(); i += step) {
        const CDriverCard& card = m_cards.at(i);
        for (int f = 0; f < CDriverCard::FieldCount; ++f) {
            const QString field = ignoreCase ? card.field(f).toUpper() : card.field(f);
            // A substring of any one of the six fields is enough for a match.
            if (field.contains(wanted))
                return i;
        }
    }
    return -1;
}

int CDriverDatabase::paste(const QList<CDriverCard>& incoming, int at,
    const std::function<bool(const CDriverCard&, const CDriverCard&)>& replaceConflict, int* end)
{
    // at is clamped: -3 pastes at row 0, and a value past the end appends.
    int pos = qBound(0, at, count());
    int duplicates = 0;
    for (const CDriverCard& card : incoming) {
        // Equality compares all six fields.
        if (m_cards.contains(card)) {
            ++duplicates;
            continue;
        }
        bool skip = false;
        // Every existing card with the same raw data is offered in turn; declining one skips the
        // new card, and accepting removes the old one and keeps scanning.
        for (int i = 0; i < count(); ++i) {
            if (m_cards.at(i).idNumber != card.idNumber)
                continue;
            if (!replaceConflict || !replaceConflict(card, m_cards.at(i))) {
                skip = true;
                break;
            }
            m_cards.removeAt(i);
            // A removal above the insertion point moves it up: with pos 5, removing row 2 makes
            // pos 4, which is still before the same card.
            if (i < pos)
                --pos;
            // Stepping back re-examines the index the removal just shifted down.
            --i;
        }
        if (skip)
            continue;
        // pos++ keeps the pasted cards in their incoming order.
        m_cards.insert(pos++, card);
    }
    if (end)
        *end = pos;
    return duplicates;
}

QString CDriverDatabase::conflictQuestion(const CDriverCard& newCard, const CDriverCard& previous)
{
    auto describe = [](const CDriverCard& c) {
        return QStringLiteral("\tID:\t\"%1\"\n\tHID:\t\"%2\"\n\tPIN:\t\"%3\"\n\tField 1:\t\"%4\"\n\tField 2:\t\"%5\"\n"
                              "\tField 3:\t\"%6\"\n")
            .arg(c.idNumber, c.hidNum, c.pin, c.field1, c.field2, c.field3);
    };
    return QStringLiteral("Conflicting entries were found while pasting. Do you want to replace the previous entry "
                          "with the new one?\n\nNew:\n%1\n\nPrevious:\n%2")
        .arg(describe(newCard), describe(previous));
}

QString CDriverDatabase::duplicatesNote(int skipped)
{
    // 1 gives "There was 1 duplicate record skipped"; 3 gives "There were 3 duplicate records
    // skipped".
    return QStringLiteral("There %1 %2 duplicate record%3 skipped while pasting.")
        .arg(skipped == 1 ? QStringLiteral("was") : QStringLiteral("were"))
        .arg(skipped)
        .arg(skipped == 1 ? QString() : QStringLiteral("s"));
}

QString CDriverDatabase::positionText(int focusedCard, int count)
{
    // With count 7, focus 0 gives "Card 1 of 7"; -1, or any focus outside the list, gives "7
    // cards".
    if (focusedCard >= 0 && focusedCard < count)
        return QStringLiteral("Card %1 of %2").arg(focusedCard + 1).arg(count);
    return QStringLiteral("%1 cards").arg(count);
}
