/*
 * Reads and writes report definitions as archive bytes and files, and keeps the report's items in
 * an owned list sorted by CacheItem::before. toBytes writes a file header, the page settings, the
 * title and one tagged record per item. fromBytes reads the header and chooses the new or the
 * previous-generation item reader by its magic. It then checks the page extents and item positions
 * and sorts the items, and only then assigns the result to *this, so a failed read leaves the
 * report unchanged. Old records get their register references converted through the legacy
 * reference table and their display text filled from the catalogue. Copying a report copies every
 * item.
 */
#include "core/report/CReport.h"

#include "core/archive/CArchiveReader.h"
#include "core/archive/CArchiveWriter.h"
#include "core/archive/CFileHeader.h"
#include "core/db/CSafeSave.h"
#include "core/report/CLegacyReferences.h"
#include "core/report/CReportCatalogue.h"
#include "core/report/ReportDeviceFile.h"
#include "core/report/ReportFormat.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Written as the header description; kItemClass is the class name each item record is tagged with,
// and readNewItems rejects any other name.
const QByteArray kDescription = QByteArrayLiteral("TarnvikIV Report Def (.RPX)");
const QString kItemClass = QStringLiteral("CacheItem");

// Each UTF-16 code unit cut to its low byte, as the file stores the title.
QByteArray lowBytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(char(c.unicode() & 0xFF));
    return out;
}

// Smallest bytes an item takes in a .tk4rep list: the class index tag, seven
// integers and two empty strings with their marker.
constexpr qsizetype kMinItemBytes = 2 + 7 * 4 + 2 * 4;
// One record of a previous-generation file.
constexpr qsizetype kOldRecordSize = 4 + 4 + 4 + 4 + 14 + 255 + 4 + 4 + 4 + 2;

} // namespace

QStringList CReport::charSetNames()
{
    return { QStringLiteral("Default  (1252 - ISO Latin-1)"), QStringLiteral("Cyrillic (866 - Russian DOS)"),
        QStringLiteral("Cyrillic (1251 - Russian Windows)"), QStringLiteral("East European (1250)"),
        QStringLiteral("Greek (1253)") };
}

CReport::CReport() = default;

// Delegates to operator=, so the copy gets its own items rather than sharing the source's.
CReport::CReport(const CReport& other) { *this = other; }

// Each item is copied into a new object, so pointers a view holds into the source never point into
// the copy.
CReport& CReport::operator=(const CReport& other)
{
    // Without this guard, m_items.clear() would destroy the items before they could be copied.
    if (this == &other)
        return *this;
    title = other.title;
    columnsPerPage = other.columnsPerPage;
    linesPerPage = other.linesPerPage;
    pages = other.pages;
    formFeed = other.formFeed;
    charSet = other.charSet;
    modified = other.modified;
    m_items.clear();
    for (const auto& item : other.m_items)
        m_items.push_back(std::make_unique<CacheItem>(*item));
    return *this;
}

// The title is cut to kMaxTitleLength (32) characters, the same limit toBytes applies.
void CReport::reset(const QString& newTitle)
{
    title = newTitle.left(kMaxTitleLength);
    columnsPerPage = kDefaultColumns;
    linesPerPage = kDefaultLines;
    pages = 1;
    formFeed = 1;
    charSet = 0;
    modified = false;
    m_items.clear();
}

// Compares pointers one by one; gives -1 for an item this report does not hold.
int CReport::indexOf(const CacheItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

// The new item goes in front of the first item it comes before; if it comes before none, including
// in an empty list, it is appended. The returned pointer is owned by the list.
CacheItem* CReport::insertItem(std::unique_ptr<CacheItem> item)
{
    const auto at = std::find_if(
        m_items.begin(), m_items.end(), [&](const std::unique_ptr<CacheItem>& other) { return item->before(*other); });
    return m_items.insert(at, std::move(item))->get();
}

// Gives nullptr for an item not in the list. Only the unique_ptr moves, so the object and any
// pointers to it stay valid.
std::unique_ptr<CacheItem> CReport::takeItem(CacheItem* item)
{
    const int index = indexOf(item);
    if (index < 0)
        return nullptr;
    std::unique_ptr<CacheItem> out = std::move(m_items[size_t(index)]);
    m_items.erase(m_items.begin() + index);
    return out;
}

// The same object is taken out and put back, so its pointer does not change; an item not in this
// report is left alone.
void CReport::resort(CacheItem* item)
{
    std::unique_ptr<CacheItem> taken = takeItem(item);
    if (taken)
        insertItem(std::move(taken));
}

// A non-data item only gets its width from its text. A data item's text depends on the kind of
// item and on whether a value is available; an empty result becomes noneText.
void CReport::refreshDisplay(CacheItem& item, const ValueLookup& values)
{
    if (!item.isData()) {
        item.width = int(item.text.size());
        return;
    }
    const CReportColumn* entry = item.dataEntry();
    // values may be an empty function, which is the default; then value stays a null string, just
    // as when no column is found.
    const QString value = entry && values ? values(item.dataRegister) : QString();
    QString text;
    if (entry) {
        if (item.type == CacheItem::DataDescription) {
            text = entry->description;
        } else if (item.type == CacheItem::EnumValue && !entry->enumerations.isEmpty()) {
            // Without a configuration to take the value from, the first text stands in.
            text = value.isNull() ? entry->enumerations.first().second : entry->enumText(value.toInt());
        } else if (!value.isNull()) {
            // decimals may come out negative from the catalogue (6 significant digits with the
            // radix at 6 gives -1), so it is clamped to 0.
            text = ReportFormat::apply(item.format, value, entry->dataType, entry->width, qMax(entry->decimals, 0));
        } else {
            // The sample is a run of 'N' of the width sampleWidth gives: 5 gives "NNNNN".
            const int width = ReportFormat::sampleWidth(item.format, entry->width);
            text = QString(width, QChar('N'));
        }
    }
    // Without a catalogue column, or for an enumerated value that is not listed, text is empty and
    // the item shows noneText.
    item.setText(text.isEmpty() ? CacheItem::noneText() : text);
}

// The field order here must match fromBytes: page settings, title, count, then each item's tag and
// fields in the order readNewItems reads them.
QByteArray CReport::toBytes() const
{
    CArchiveWriter out;
    CFileHeader header;
    header.magic = kMagic;
    header.version = 0.01f;
    header.description = kDescription;
    header.notice = CFileHeader::defaultNotice();
    header.write(out);
    out.writeInt32(columnsPerPage);
    out.writeInt32(linesPerPage);
    out.writeInt32(pages);
    out.writeInt32(charSet);
    out.writeInt32(formFeed);
    // The title is cut to 32 characters before its low bytes fill the 33-byte field.
    out.writeFixedText(lowBytes(title.left(kMaxTitleLength)), 33);
    out.writeCount(quint32(m_items.size()));
    for (const auto& item : m_items) {
        // Schema 0 is the only schema readNewItems accepts.
        out.writeObjectTag(kItemClass, 0);
        out.writeInt32(item->line);
        out.writeInt32(item->column);
        out.writeInt32(item->type);
        out.writeUInt32(item->dataRegister);
        out.writeString(item->format);
        out.writeString(item->text);
        out.writeUInt32(item->refRegister);
        out.writeInt32(item->restriction);
        out.writeInt32(item->useRefAsOffset);
    }
    return out.data();
}

namespace {

// Stops at the first failure and reports it through the reader. Items read before the failure stay
// in the vector, but fromBytes throws them away.
bool readNewItems(CArchiveReader& in, std::vector<std::unique_ptr<CacheItem>>& items)
{
    // Passes the smallest size an item can take, 38 bytes (2 + 7·4 + 2·4).
    const quint32 count = in.readCount(kMinItemBytes);
    for (quint32 i = 0; i < count && in.ok(); ++i) {
        const qsizetype at = in.pos();
        const CArchiveReader::ObjectTag tag = in.readObjectTag();
        if (!in.ok())
            break;
        // at is the byte offset where the tag began, and the item number counts from 1.
        if (tag.isNull || tag.className != kItemClass) {
            in.fail(QStringLiteral("Item %1 at byte %2 is not a report item (class \"%3\").")
                        .arg(i + 1)
                        .arg(at)
                        .arg(tag.className));
            break;
        }
        if (tag.schema != 0) {
            in.fail(QStringLiteral("Item %1 at byte %2 has the unknown schema %3.").arg(i + 1).arg(at).arg(tag.schema));
            break;
        }
        auto item = std::make_unique<CacheItem>();
        item->line = in.readInt32();
        item->column = in.readInt32();
        item->type = in.readInt32();
        item->dataRegister = in.readUInt32();
        item->format = in.readString();
        item->text = in.readString();
        item->refRegister = in.readUInt32();
        item->restriction = in.readInt32();
        item->useRefAsOffset = in.readInt32();
        // The width is taken from the stored text, since the file does not keep it.
        item->width = int(item->text.size());
        // Only negative positions can be caught here; the upper bounds are checked in fromBytes
        // once the page size is known.
        if (in.ok() && (item->line < 0 || item->column < 0))
            in.fail(QStringLiteral("Item %1 lies at a negative line or column.").arg(i + 1));
        if (in.ok())
            items.push_back(std::move(item));
    }
    return in.ok();
}

// A previous-generation record becomes a device record, and that an item, the
// same way a file fetched from the device does.
bool readOldItems(CArchiveReader& in, std::vector<std::unique_ptr<CacheItem>>& items)
{
    // The old item count is 16 bits, followed by 16 bytes that are skipped.
    const quint16 count = in.readUInt16();
    in.skip(16);
    if (!in.ok())
        return false;
    // Each record takes 299 bytes, so a count of 10 needs 2990 remaining bytes. A damaged count is
    // rejected before any record is read.
    if (qsizetype(count) * kOldRecordSize > in.remaining()) {
        in.fail(QStringLiteral("The item count %1 is larger than the rest of the file (%2 bytes).")
                    .arg(count)
                    .arg(in.remaining()));
        return false;
    }
    const CLegacyReferences& refs = CLegacyReferences::instance();
    for (int i = 0; i < count && in.ok(); ++i) {
        const qint32 line = in.readInt32();
        const qint32 column = in.readInt32();
        const quint32 kind = in.readUInt32();
        const quint32 data = in.readUInt32();
        const QByteArray format = in.readFixedText(14);
        const QByteArray text = in.readFixedText(255);
        const quint32 ref = in.readUInt32();
        const qint32 restriction = in.readInt32();
        // Only the first flag byte is used; it sets useRefAsOffset for data values when it equals
        // 1.
        const QByteArray flags = in.readBytes(4);
        in.skip(2);
        if (!in.ok())
            break;
        if (line < 0 || column < 0) {
            in.fail(QStringLiteral("Item %1 lies at a negative line or column.").arg(i + 1));
            break;
        }
        auto item = std::make_unique<CacheItem>();
        item->line = line;
        item->column = column;
        item->format = QString::fromLatin1(format);
        item->restriction = restriction;
        // Kind 1 is a description, 2 user text and 3 an enumerated value; every other kind is read
        // as a data value.
        switch (kind) {
        case 1:
            item->type = CacheItem::DataDescription;
            break;
        case 2:
            item->type = CacheItem::UserText;
            break;
        case 3:
            item->type = CacheItem::EnumValue;
            break;
        default:
            item->type = CacheItem::DataValue;
            item->useRefAsOffset = flags.at(0) == 1 ? 1 : 0;
            break;
        }
        if (item->type == CacheItem::UserText) {
            item->setText(QString::fromLatin1(text));
        } else {
            // Converted with unitDefault off, as the declaration says reports do.
            item->dataRegister = refs.convert(data, false);
            item->refRegister = refs.convert(ref, false);
            // When a data reference names nothing, the item keeps its place but becomes user text
            // that shows invalidRegisterText, with format "%s" and no offset flag.
            if (item->dataRegister == 0) {
                item->type = CacheItem::UserText;
                item->format = QStringLiteral("%s");
                item->useRefAsOffset = 0;
                item->setText(CacheItem::invalidRegisterText());
            } else {
                // No value lookup is passed, so the item shows the first enumeration text or a run
                // of 'N'.
                CReport::refreshDisplay(*item);
            }
        }
        // This also covers user text stored empty.
        if (item->text.isEmpty())
            item->setText(CacheItem::noneText());
        items.push_back(std::move(item));
    }
    return in.ok();
}

} // namespace

bool CReport::fromBytes(const QByteArray& bytes, QString* error, bool* oldFormat)
{
    // Items are resolved in the catalogue, and old references through the reference table.
    CReportCatalogue::instance().ensureBuilt();
    // Neither result is checked; reading goes on in any case.
    CLegacyReferences::instance().ensureLoaded();
    CArchiveReader in(bytes);
    CFileHeader header;
    header.read(in);
    // The magic is only checked when the header itself was read without error.
    if (in.ok() && header.magic != kMagic && header.magic != kOldMagic)
        in.fail(QStringLiteral("This is not a report file (magic number %1).").arg(header.magic));

    CReport loaded;
    loaded.columnsPerPage = in.readInt32();
    loaded.linesPerPage = in.readInt32();
    loaded.pages = in.readInt32();
    loaded.charSet = in.readInt32();
    // For headers up to version 7.0 no form feed is read, and loaded keeps its default of 1.
    if (header.version > 7.0f)
        loaded.formFeed = in.readInt32();
    loaded.title = QString::fromLatin1(in.readFixedText(33, true));
    // Columns and lines must each lie in 1..255 and pages in 1..999, and lines times pages must be
    // at most 65535. For example, 255 lines by 300 pages gives 76500 and fails, although each
    // value alone is in range.
    if (in.ok()
        && (loaded.columnsPerPage < 1 || loaded.linesPerPage < 1 || loaded.pages < 1
            || loaded.columnsPerPage > kMaxPageExtent || loaded.linesPerPage > kMaxPageExtent
            || loaded.pages > kMaxPages || loaded.linesPerPage * loaded.pages > kMaxTotalLines))
        in.fail(QStringLiteral("The page size %1 x %2 x %3 is not valid.")
                    .arg(loaded.columnsPerPage)
                    .arg(loaded.linesPerPage)
                    .arg(loaded.pages));
    // Items are only read when the header and the page size passed.
    if (in.ok()) {
        if (header.magic == kOldMagic)
            readOldItems(in, loaded.m_items);
        else
            readNewItems(in, loaded.m_items);
    }
    // An item off the page could be neither shown nor moved in the editor.
    for (size_t i = 0; in.ok() && i < loaded.m_items.size(); ++i) {
        const CacheItem& item = *loaded.m_items[i];
        if (item.line >= loaded.totalLines() || item.column >= loaded.columnsPerPage)
            in.fail(QStringLiteral("Item %1 lies at line %2, column %3, outside the page of %4 lines by %5 columns.")
                        .arg(i + 1)
                        .arg(qint64(item.line) + 1) // a damaged file may hold the largest int
                        .arg(qint64(item.column) + 1)
                        .arg(loaded.totalLines())
                        .arg(loaded.columnsPerPage));
    }
    // loaded is discarded here, so *this keeps its earlier state.
    if (!in.ok()) {
        if (error)
            *error = in.errorString();
        return false;
    }
    // Files keep their items in order; one edited elsewhere may not, and the list stays sorted.
    std::stable_sort(loaded.m_items.begin(), loaded.m_items.end(),
        [](const std::unique_ptr<CacheItem>& a, const std::unique_ptr<CacheItem>& b) { return a->before(*b); });
    loaded.modified = false;
    *this = loaded;
    // oldFormat is only set when the read succeeds.
    if (oldFormat)
        *oldFormat = header.magic == kOldMagic;
    return true;
}

bool CReport::load(const QString& path, QString* error)
{
    QFile file(path);
    // An open failure names the full path, while a parse failure names only the file name.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QString why;
    if (!fromBytes(bytes, &why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), why);
        return false;
    }
    // The test covers the whole path, so a folder whose name contains "rpx" also leaves a .tk4rep
    // file modified.
    modified = path.toLower().contains(QLatin1String("rpx"));
    return true;
}

bool CReport::save(const QString& path, QString* error)
{
    if (!ReportDeviceFile::writeFile(path, toBytes(), error))
        return false;
    // modified stays set when the write fails.
    modified = false;
    return true;
}
