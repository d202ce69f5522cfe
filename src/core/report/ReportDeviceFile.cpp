/*
 * Converts report definitions to and from the controller's binary report file and stores them in
 * the data folder. compile turns each item into one fixed-size record, putting its text into a
 * string area and its registers into a register list; each record points into those areas by
 * index. read walks the same three sections in the same order and rebuilds the items, mapping each
 * register back to a code through the metadata key map and the report catalogue. registerCode
 * undoes the row split that registerBytes makes. The data-folder and transfer functions wrap both
 * with busy and choice checks, safe saving and messages to the user.
 */
#include "core/report/ReportDeviceFile.h"

#include "core/app/BusyFlag.h"
#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"
#include "core/db/CSafeSave.h"
#include "core/model/CMetadata.h"
#include "core/report/CReport.h"
#include "core/report/CReportCatalogue.h"
#include "core/report/ReportOffsets.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace ReportDeviceFile {

namespace {

    // A register entry holds the table name in bytes 0-49 and the column name in bytes 50-99, each
    // cut to 49 characters so that a NUL always ends it; bytes 100-102 hold the row offset.
    constexpr int kNameSize = 50;
    const QString kFormFeed = QStringLiteral("\f");

    struct ChoiceInfo {
        const char* text;
        const char* file;
    };
    // Indexed by choice; the same index, plus 3, is the choice's transfer kind.
    const ChoiceInfo kChoices[kChoiceCount] = {
        { "User Configured Report 1 - Batch Detail", "BAT_RPT1.CFG" },
        { "User Configured Report 1 - Transaction Report", "TRANRPT1.CFG" },
        { "User Configured Report 2 - Batch Detail", "BAT_RPT2.CFG" },
        { "User Configured Report 2 - Transaction Report", "TRANRPT2.CFG" },
        { "Prove Report", "PROVERPT.CFG" },
    };

    bool validChoice(int choice) { return choice >= 0 && choice < kChoiceCount; }

    void put16(QByteArray& rec, int at, quint16 v) { qToLittleEndian<quint16>(v, rec.data() + at); }
    void put32(QByteArray& rec, int at, quint32 v) { qToLittleEndian<quint32>(v, rec.data() + at); }
    quint16 get16(const char* p, int at) { return qFromLittleEndian<quint16>(p + at); }
    quint32 get32(const char* p, int at) { return qFromLittleEndian<quint32>(p + at); }

    // The controller's texts are 8-bit; a character it cannot show becomes "?".
    QByteArray eightBit(const QString& text) { return text.toLatin1(); }

    // The fixed 8-bit field from a NUL-padded area: the bytes before the first NUL.
    QByteArray field(const char* p, int size)
    {
        const QByteArray raw(p, size);
        const qsizetype nul = raw.indexOf('\0');
        return nul < 0 ? raw : raw.left(nul);
    }

    // "alarm_" is excluded because it contains "arm_": "arm_count" counts as an arm column,
    // "alarm_high" does not.
    bool isArmColumn(const QString& column)
    {
        return column.contains(QLatin1String("arm_")) && !column.contains(QLatin1String("alarm_"));
    }

    bool isBatchProductTable(const QString& table) { return table == QLatin1String("batch_product_data"); }

    // Entries of level 1; a table whose level 1 counts nothing is split by 1, which
    // keeps the row offset whole in the first offset byte.
    int levelOneEntries(const QString& table)
    {
        const int n = ReportOffsets::level(table, 1).entries;
        return n > 0 ? n : 1;
    }

    bool hasUnnumberedLevel(const QString& table)
    {
        return ReportOffsets::isUnnumbered(ReportOffsets::level(table, 0).keyName)
            || ReportOffsets::isUnnumbered(ReportOffsets::level(table, 1).keyName);
    }

    // Splits the row into bytes 100 and 101 when the table has more than one level. Example with 8
    // level-1 entries, numbered levels, row 19: byte 100 = 19 / 8 + 1 = 3, byte 101 = 19 % 8 = 3.
    // A row equal to the entry count is written as byte 100 = 1 (0 + 1), byte 101 = 8, not as 2
    // and 0.
    QByteArray registerBytes(uint32_t code, const CReportColumn& entry)
    {
        QByteArray reg(kRegisterSize, '\0');
        const QByteArray table = entry.tableName.toLatin1().left(kNameSize - 1);
        const QByteArray column = entry.columnName.toLatin1().left(kNameSize - 1);
        std::copy(table.begin(), table.end(), reg.begin());
        std::copy(column.begin(), column.end(), reg.begin() + kNameSize);

        const bool bpd = isBatchProductTable(entry.tableName);
        // For batch_product_data the row is bits 4-11 of the code and the low nibble goes to byte
        // 102. For example, low code bits 0x123 give row 0x12 and byte 102 = 3; other tables use
        // all 12 low bits as the row.
        const int u = bpd ? int((code >> 4) & 0xFF) : int(code & 0xFFF);
        const int levels = ReportOffsets::levelCount(entry.tableName);
        int b100 = 0;
        int b101 = 0;
        // A single-level table keeps the row whole in byte 100, except that arm columns always
        // write 0.
        if (levels <= 1) {
            b100 = isArmColumn(entry.columnName) ? 0 : u;
        } else {
            const int n = levelOneEntries(entry.tableName);
            b100 = (u != n ? u / n : 0) + (hasUnnumberedLevel(entry.tableName) ? 0 : 1);
            b101 = u != n ? u % n : n;
        }
        // Only the low byte of each part is stored.
        reg[100] = char(b100 & 0xFF);
        reg[101] = char(b101 & 0xFF);
        reg[102] = bpd ? char(code & 0xF) : '\0';
        return reg;
    }

    // A register of the file back into a register code; 0 when its table and column
    // are not a parameter of this database or not printable.
    uint32_t registerCode(const char* reg)
    {
        // Table and column are taken up to their first NUL, or the whole 50 bytes when there is
        // none.
        const QString table = QString::fromLatin1(field(reg, kNameSize));
        const QString column = QString::fromLatin1(field(reg + kNameSize, kNameSize));
        // The key is found by the name "table%%column"; an unknown pair gives a negative key and
        // so code 0.
        const int key = CMetadata::instance().parameterKey(table + QStringLiteral("%%") + column);
        if (key < 0)
            return 0;
        // The code holds the key in bits 12-27, the catalogue entry's type code from bit 28, and
        // the row in the low 12 bits.
        uint32_t code = uint32_t(key & 0xFFFF) << 12;
        const CReportColumn* entry = CReportCatalogue::instance().find(code);
        // The key map and the catalogue count columns alike; a file naming a column
        // the catalogue places elsewhere is not taken at its word.
        if (!entry || entry->tableName != table || entry->columnName != column)
            return 0;
        code |= uint32_t(entry->typeCode()) << 28;

        const int b100 = quint8(reg[100]);
        const int b101 = quint8(reg[101]);
        const int b102 = quint8(reg[102]);
        // Removes the + 1 that compile adds to byte 100, never going below 0.
        auto less = [](int b) { return b > 0 ? b - 1 : 0; };
        const bool bpd = isBatchProductTable(table);
        int levels = ReportOffsets::levelCount(table);
        // compile splits a three-level batch_product_data row over bytes 100 and 101 like a
        // two-level table and keeps its own nibble in byte 102, so it is read back as two levels.
        if (bpd && levels == 3)
            levels = 2;
        const int n = levelOneEntries(table);
        int row;
        if (levels <= 1)
            row = b100;
        else if (levels == 2)
            // An unnumbered level is written without its + 1, so it is read without the - 1:
            // the exact inverse of the compile for every row offset.
            row = hasUnnumberedLevel(table) ? b101 + n * b100 : b101 + n * less(b100);
        else
            row = b102 + n * less(b101);
        // batch_product_data puts the row back into bits 4-11 and byte 102's low nibble into bits
        // 0-3, as registerBytes split them.
        if (bpd)
            code |= (uint32_t(row & 0xFF) << 4) | uint32_t(b102 & 0xF);
        else
            code |= uint32_t(row) & 0xFFF;
        return code;
    }

    // Only word 0 (value 1) and the page size in bytes 9 and 10 are set; read takes the page size
    // from those same two bytes.
    QByteArray headerRecord(const CReport& report)
    {
        QByteArray rec(kRecordSize, '\0');
        put16(rec, 0, 1);
        rec[9] = char(report.linesPerPage & 0xFF);
        rec[10] = char(report.columnsPerPage & 0xFF);
        return rec;
    }

} // namespace

QString choiceText(int choice) { return validChoice(choice) ? QString::fromLatin1(kChoices[choice].text) : QString(); }
QString fileName(int choice) { return validChoice(choice) ? QString::fromLatin1(kChoices[choice].file) : QString(); }
// Choices 0-4 map to transfer kinds 3-7; choiceOfTransferKind is the inverse.
int transferKind(int choice) { return validChoice(choice) ? choice + 3 : -1; }
int choiceOfTransferKind(int kind) { return kind >= 3 && kind <= 7 ? kind - 3 : -1; }

QStringList choiceTexts()
{
    QStringList out;
    for (int i = 0; i < kChoiceCount; ++i)
        out << choiceText(i);
    return out;
}

QString corruptItemMessage(const QString& itemText)
{
    return QStringLiteral("Item '%1' was found to be corrupt.\n\n  Please delete and re-add the item.").arg(itemText);
}

// The records come first, then the texts, then the registers. Each item record holds the line at 0
// and the column at 4 (both 1-based, 16-bit), the marker 3 at byte 9, the format in bytes 10-23,
// the kind at 44, the first and second indexes at 48 and 52, and the restriction at 56.
CompileResult compile(const CReport& report, const std::function<QString(uint32_t)>& values)
{
    CompileResult result;
    if (report.itemCount() == 0) {
        result.error = QStringLiteral("No Entries Defined. Nothing to upload.");
        return result;
    }
    if (report.itemCount() > kMaxItems) {
        result.error
            = QStringLiteral("Too many report elements exist - reduce size/simplify\nMax count: %1\nCurrent count: %2")
                  .arg(kMaxItems)
                  .arg(report.itemCount());
        return result;
    }

    std::vector<const CacheItem*> items;
    for (const auto& item : report.items()) {
        // The column limit of 0xFFFF leaves room for column + 1 in the 16-bit field.
        if (item->line >= CReport::kMaxTotalLines || item->column >= 0xFFFF) {
            result.error = QStringLiteral("Item '%1' lies at line %2, column %3, beyond what the controller can print.")
                               .arg(item->text)
                               .arg(item->line + 1)
                               .arg(item->column + 1);
            return result;
        }
        items.push_back(item.get());
    }
    // The form feed is a text item of its own after the last one, on its line, in
    // the page's last column; it exists only in the compiled file.
    CacheItem formFeed;
    // items cannot be empty here because an empty report was refused above. The form feed takes
    // the line of the last item in the report's own order. formFeed lives until the function
    // returns, so the pointer stored in items stays valid.
    if (report.formFeed) {
        formFeed.line = items.back()->line;
        formFeed.column = report.columnsPerPage - 1;
        formFeed.setText(kFormFeed);
        items.push_back(&formFeed);
    }

    QByteArray records = headerRecord(report);
    QByteArray strings;
    QByteArray registers;
    int stringCount = 0;
    int registerCount = 0;
    for (const CacheItem* item : items) {
        QByteArray rec(kRecordSize, '\0');
        put16(rec, 0, quint16(item->line + 1));
        put16(rec, 4, quint16(item->column + 1));
        // Byte 9 is nonzero in every item record. read takes a record whose first eight bytes and
        // byte 9 are all zero as the end of the list.
        rec[9] = 3;
        // The format is cut to 14 bytes so it fits bytes 10-23; read stops at the first NUL or
        // after 14 bytes.
        const QByteArray format = eightBit(item->format).left(CacheItem::kMaxFormatLength);
        std::copy(format.begin(), format.end(), rec.begin() + 10);
        quint32 kind = kKindText;
        quint32 first = 0;
        quint32 second = 0;
        if (!item->isData()) {
            // An empty text would look like the double NUL that ends the text area, so an empty
            // text or the invalid-register marker is written as a single space.
            const bool blank = item->text.isEmpty() || item->text == CacheItem::invalidRegisterText();
            strings += blank ? QByteArray(" ") : eightBit(item->text);
            strings += '\0';
            // For a text record, first is the text's index in the string area.
            first = quint32(stringCount++);
        } else {
            switch (item->type) {
            case CacheItem::DataDescription:
                kind = kKindDescription;
                break;
            case CacheItem::EnumValue: {
                kind = kKindEnum;
                const CReportColumn* entry = item->dataEntry();
                // Without values, or without a catalogue entry, value is null and the item stays
                // an enumeration. A current value that has no enumeration text turns the item into
                // a plain value.
                const QString value = entry && values ? values(item->dataRegister) : QString();
                if (!value.isNull() && entry->enumText(value.toInt()).isEmpty())
                    kind = kKindValue;
                break;
            }
            default:
                // The offset kind is used only when the flag is set and a reference register
                // exists.
                kind = item->useRefAsOffset && item->refRegister ? kKindValueRefOffset : kKindValue;
                break;
            }
            const CReportColumn* data = item->dataEntry();
            if (!data) {
                // The record keeps its data kind but gets no registers, and its indexes stay 0.
                result.corruptItems << item->text;
            } else {
                // Data register first, reference second, for every kind (0xFFF2 too);
                // the reader takes them in the same order.
                registers += registerBytes(item->dataRegister, *data);
                first = quint32(registerCount++);
                // The data register always comes before the reference, so a real reference index
                // is at least 1. read therefore treats a second index of 0 as no reference. A
                // reference missing from the catalogue is left out.
                if (const CReportColumn* ref = item->refEntry()) {
                    registers += registerBytes(item->refRegister, *ref);
                    second = quint32(registerCount++);
                }
            }
        }
        put32(rec, 44, kind);
        put32(rec, 48, first);
        put32(rec, 52, second);
        put16(rec, 56, quint16(item->restriction));
        records += rec;
    }
    // The all-zero record ends the item list. The extra NUL after the last text ends the text
    // area; with no texts at all, the area is that single NUL.
    records += QByteArray(kRecordSize, '\0');
    strings += '\0';
    result.bytes = records + strings + registers;
    return result;
}

// Builds into a separate report and assigns it to report only at the end, so every failure leaves
// report as it was. The title and character set are kept from report because the file does not
// hold them.
bool read(const QByteArray& bytes, CReport& report, QString* error, const std::function<QString(uint32_t)>& values)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (bytes.size() > kMaxFileSize)
        return fail(QStringLiteral("The report file is %1 bytes long; at most %2 bytes can be read.")
                        .arg(bytes.size())
                        .arg(kMaxFileSize));
    // The file must hold at least a full header record.
    if (bytes.size() < kRecordSize)
        return fail(QStringLiteral("The report file is truncated: it has no complete header record."));
    const char* p = bytes.constData();
    const int size = int(bytes.size());

    CReport loaded;
    loaded.title = report.title;
    loaded.charSet = report.charSet;
    loaded.linesPerPage = quint8(p[9]);
    loaded.columnsPerPage = quint8(p[10]);
    // A zero page size would make the page count below divide by zero.
    if (loaded.linesPerPage < 1 || loaded.columnsPerPage < 1)
        return fail(QStringLiteral("The report file's header gives no page size."));

    struct Record {
        int line, column;
        QByteArray format;
        quint32 kind, first, second;
        int restriction;
    };
    QList<Record> records;
    int at = kRecordSize;
    for (;;) {
        // Every record, including the all-zero end record, must fit completely inside the file.
        if (at + kRecordSize > size)
            return fail(QStringLiteral("The report file is truncated: item record %1 at byte %2 is incomplete.")
                            .arg(records.size() + 1)
                            .arg(at));
        const char* r = p + at;
        at += kRecordSize;
        // The end record is recognised by bytes 0-7 and byte 9 only. An item record always has a
        // line of at least 1 in its first bytes, so it never matches.
        if (QByteArray(r, 8) == QByteArray(8, '\0') && r[9] == 0)
            break;
        Record rec;
        rec.line = get16(r, 0);
        rec.column = get16(r, 4);
        if (rec.line == 0 || rec.column == 0)
            return fail(QStringLiteral("Item record %1 has line %2, column %3: both count from 1.")
                            .arg(records.size() + 1)
                            .arg(rec.line)
                            .arg(rec.column));
        // An item starting right of the page could be neither shown nor moved in the editor.
        if (rec.column > loaded.columnsPerPage)
            return fail(QStringLiteral("Item record %1 starts in column %2 of a page %3 columns wide.")
                            .arg(records.size() + 1)
                            .arg(rec.column)
                            .arg(loaded.columnsPerPage));
        rec.format = field(r + 10, CacheItem::kMaxFormatLength);
        rec.kind = get32(r, 44);
        rec.first = get32(r, 48);
        rec.second = get32(r, 52);
        rec.restriction = get16(r, 56);
        records.append(rec);
    }

    // Texts are read until an empty one, i.e. a NUL right at the start of a text. A text still
    // open at the end of the data fails the read.
    QStringList strings;
    for (;;) {
        if (at >= size)
            return fail(QStringLiteral("The report file's texts do not end with a double NUL."));
        if (p[at] == '\0') {
            ++at;
            break;
        }
        const int start = at;
        while (at < size && p[at] != '\0')
            ++at;
        if (at >= size)
            return fail(QStringLiteral("The report file's texts do not end with a double NUL."));
        strings << QString::fromLatin1(p + start, at - start);
        ++at;
    }

    // Whatever follows the texts must be whole 103-byte register entries. An unknown register
    // becomes code 0 but keeps its place, so the record indexes still line up.
    const int registerBytesLeft = size - at;
    if (registerBytesLeft % kRegisterSize != 0)
        return fail(QStringLiteral("The report file's register list is %1 bytes long, not a multiple of %2.")
                        .arg(registerBytesLeft)
                        .arg(kRegisterSize));
    QList<uint32_t> codes;
    for (; at < size; at += kRegisterSize)
        codes.append(registerCode(p + at));

    int lastLine = 0;
    for (int i = 0; i < records.size(); ++i) {
        const Record& rec = records[i];
        auto item = std::make_unique<CacheItem>();
        item->line = rec.line - 1;
        item->column = rec.column - 1;
        item->format = QString::fromLatin1(rec.format);
        item->restriction = rec.restriction;
        switch (rec.kind) {
        case kKindText:
            // Only text indexes are checked strictly. A data record whose index lies outside the
            // register list gets code 0 and is handled as an invalid register below.
            if (rec.first >= quint32(strings.size()))
                return fail(QStringLiteral("Item record %1 names text %2; the file holds %3.")
                                .arg(i + 1)
                                .arg(rec.first)
                                .arg(strings.size()));
            item->type = CacheItem::UserText;
            item->setText(strings[int(rec.first)]);
            break;
        case kKindDescription:
            item->type = CacheItem::DataDescription;
            break;
        case kKindEnum:
            item->type = CacheItem::EnumValue;
            break;
        case kKindValue:
            item->type = CacheItem::DataValue;
            break;
        case kKindValueRefOffset:
            item->type = CacheItem::DataValue;
            item->useRefAsOffset = 1;
            break;
        default:
            return fail(QStringLiteral("Item record %1 has the unknown kind 0x%2.").arg(i + 1).arg(rec.kind, 0, 16));
        }
        if (item->isData()) {
            item->dataRegister = rec.first < quint32(codes.size()) ? codes[int(rec.first)] : 0;
            item->refRegister = rec.second != 0 && rec.second < quint32(codes.size()) ? codes[int(rec.second)] : 0;
            // A data item without a usable register becomes a text item showing the
            // invalid-register marker. compile writes that item back as a single space.
            if (item->dataRegister == 0) {
                item->type = CacheItem::UserText;
                item->format = QStringLiteral("%s");
                item->refRegister = 0;
                item->useRefAsOffset = 0;
                item->setText(CacheItem::invalidRegisterText());
            } else {
                CReport::refreshDisplay(*item, values);
            }
        }
        lastLine = qMax(lastLine, item->line);
        // The last text record "\f" is the form feed of the report, not an item.
        if (i == records.size() - 1 && item->type == CacheItem::UserText && item->text == kFormFeed) {
            loaded.formFeed = 1;
            break;
        }
        loaded.formFeed = 0;
        loaded.insertItem(std::move(item));
    }
    // With no records the loop never runs, so formFeed is set here.
    if (records.isEmpty())
        loaded.formFeed = 0;
    // The file does not say how many pages there were: as many as the lowest item needs.
    loaded.pages = lastLine / loaded.linesPerPage + 1;
    loaded.modified = true;
    report = loaded;
    return true;
}

// Writes into the temporary path given by CSafeSave and commits only after a complete write and
// flush. Each failure returns before the commit, with the error of the step that failed.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    CSafeSave save(path);
    if (!save.begin()) {
        if (error)
            *error = save.errorString();
        return false;
    }
    QFile file(save.tempPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    if (!save.commit()) {
        if (error)
            *error = save.errorString();
        return false;
    }
    return true;
}

QString compileToDataFolder(const CReport& report, int choice)
{
    // A busy application or an invalid choice returns empty without telling the user.
    if (BusyFlag::isSet() || !validChoice(choice))
        return QString();
    // Compiled without values, so enumerated items are always written as enumerations.
    const CompileResult result = compile(report);
    if (!result.error.isEmpty()) {
        reportMessage(result.error);
        return QString();
    }
    // Corrupt items are reported one by one, but the file is still written.
    for (const QString& text : result.corruptItems)
        reportMessage(corruptItemMessage(text));
    const QString path = CDataFolder::pathOf(fileName(choice));
    std::unique_ptr<CProgress> progress
        = CUserInterface::current().beginProgress(QStringLiteral("Downloading Report..."));
    if (progress)
        progress->setText(QStringLiteral("Sending..."));
    if (!writeFile(path, result.bytes)) {
        // The progress display is closed before the failure message is shown; on success it is
        // closed at return.
        progress.reset();
        reportMessage(QStringLiteral("Unable to create output file."));
        return QString();
    }
    return path;
}

bool readFromDataFolder(int choice, CReport& report, QString* error)
{
    if (BusyFlag::isSet() || !validChoice(choice))
        return false;
    QFile file(CDataFolder::pathOf(fileName(choice)));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    // One byte more than the limit shows a file that is too large without reading all of it.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    return read(bytes, report, error);
}

QString compileReportFile(const QString& reportPath, int choice)
{
    CReport report;
    QString error;
    if (!report.load(reportPath, &error)) {
        reportMessage(error);
        return QString();
    }
    return compileToDataFolder(report, choice);
}

// Returns false without a message when the kind is not 3-7 or the fetched file cannot be opened.
// Errors from reading or saving are shown to the user.
bool convertFetchedFile(int kind, const QString& deviceFile, const QString& chosenPath)
{
    if (choiceOfTransferKind(kind) < 0)
        return false;
    QFile file(deviceFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    CReport report;
    // read keeps the title of the report it is given, so the new report is titled after the chosen
    // file's base name first.
    report.reset(QFileInfo(chosenPath).completeBaseName());
    QString error;
    if (!read(file.read(kMaxFileSize + 1), report, &error)) {
        reportMessage(error);
        return false;
    }
    if (!report.save(chosenPath, &error)) {
        reportMessage(error);
        return false;
    }
    return true;
}

} // namespace ReportDeviceFile
