#pragma once

#include "core/report/CacheItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// A report definition: items on a character grid of so many columns by so many
// lines per page, so many pages. The document of the editor wraps one of these.
// Files: ".tk4rep" (magic 30553) is read and written; ".RPX" (magic 30551, the
// previous generation) is read and its register references converted.
class CReport {
public:
    static constexpr quint32 kMagic = 30553;
    static constexpr quint32 kOldMagic = 30551;
    static constexpr int kMaxTitleLength = 32;
    static constexpr int kDefaultColumns = 80;
    static constexpr int kWideColumns = 132;
    static constexpr int kDefaultLines = 60;
    // The device file keeps lines and columns in one byte each.
    static constexpr int kMaxPageExtent = 255;
    static constexpr int kMaxPages = 999;
    // Its item records number lines in 16 bits.
    static constexpr int kMaxTotalLines = 65535;

    static QStringList charSetNames();

    CReport();
    CReport(const CReport& other);
    CReport& operator=(const CReport& other);

    // New-document state: the title given, 80 x 60, one page, form feed on, no items.
    void reset(const QString& title = QString());

    QString title;
    int columnsPerPage = kDefaultColumns;
    int linesPerPage = kDefaultLines;
    int pages = 1;
    int formFeed = 1;
    int charSet = 0;
    bool modified = false;

    int totalColumns() const { return columnsPerPage; }
    int totalLines() const { return linesPerPage * pages; }

    // The items, sorted by line, then column. Pointers stay valid until the item is
    // removed, so views may keep them.
    const std::vector<std::unique_ptr<CacheItem>>& items() const { return m_items; }
    int itemCount() const { return int(m_items.size()); }
    CacheItem* item(int index) const { return m_items[size_t(index)].get(); }
    int indexOf(const CacheItem* item) const;
    // Inserts before the first item that lies after it; returns the item.
    CacheItem* insertItem(std::unique_ptr<CacheItem> item);
    CacheItem* insertItem(const CacheItem& item) { return insertItem(std::make_unique<CacheItem>(item)); }
    // Takes an item out of the list (the caller may put it back with insertItem).
    std::unique_ptr<CacheItem> takeItem(CacheItem* item);
    // Puts an item whose line or column changed back in its sorted place.
    void resort(CacheItem* item);
    void clearItems() { m_items.clear(); }

    // Files. load() takes either magic; a path containing "rpx" (any case) leaves
    // the report modified so that it is saved in the current form. On failure the
    // report is left as it was and error says why.
    bool load(const QString& path, QString* error = nullptr);
    bool fromBytes(const QByteArray& bytes, QString* error = nullptr, bool* oldFormat = nullptr);
    QByteArray toBytes() const;
    // Writes a temporary file beside path and renames it over; clears modified.
    bool save(const QString& path, QString* error = nullptr);

    // The current value text of a register in an open configuration; a null
    // string when there is none.
    using ValueLookup = std::function<QString(uint32_t code)>;

    // Fills a data item's display text and width from its register: the
    // description, the enumeration text of the current value, or the format applied
    // to the current value; without one, the first enumeration text or a run of "N"
    // as wide as the item.
    static void refreshDisplay(CacheItem& item, const ValueLookup& values = {});

private:
    std::vector<std::unique_ptr<CacheItem>> m_items;
};
