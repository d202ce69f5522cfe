/*
 * Builds a directory's subdirectories and answers the tree's name and count questions for it and
 * its subdirectories. When a table's rows stand in for subdirectories, only subdirectory 0 holds
 * parameters; every other subdirectory reads that same list and differs only in the value row it
 * shows. Parameter counts are summed from the subdirectories up.
 */
#include "core/model/CDirectory.h"

// Example: subdirCount 0 and rowCount 4 give subdirCount 1, which with 4 rows switches to
// rows-as-subdirectories, so four subdirectories are made with indexes 0 to 3.
CDirectory::CDirectory(int number, const QString& tableName, int subdirCount, int rowCount, int instance)
    : CDirBase(KindDirectory)
    , m_number(number)
    , m_tableName(tableName)
    , m_rowCount(rowCount == 0 ? 1 : rowCount)
    , m_instance(instance)
{
    if (subdirCount == 0)
        subdirCount = 1;
    if (subdirCount <= 1 && m_rowCount > 1) {
        m_rowsAsSubdirs = true;
        subdirCount = m_rowCount;
    }
    m_subdirs.reserve(size_t(subdirCount));
    for (int i = 0; i < subdirCount; ++i)
        m_subdirs.push_back(std::make_unique<CSubdirectory>(i, this));
}

QString CDirectory::displayName(int row) const
{
    // A single row, or rows already shown one per subdirectory, needs no number; otherwise name
    // "Arm", row -1 and instance 2 give "Arm 3".
    if (m_rowCount < 2 || m_rowsAsSubdirs)
        return m_name;
    // A name that already carries its number (the meter's number on its arm) keeps it alone.
    if (!m_name.isEmpty() && m_name.back().isDigit())
        return m_name;
    // "%s %0.0d": the number without padding.
    return QStringLiteral("%1 %2").arg(m_name).arg((row < 0 ? m_instance : row) + 1);
}

int CDirectory::paramCount(int suppressBelowLevel) const
{
    int n = 0;
    for (const auto& s : m_subdirs)
        n += s->paramCount(suppressBelowLevel);
    return n;
}

// Only index 0 of a rows-as-subdirectories directory keeps parameters; a subdirectory without an
// owner keeps its own.
bool CSubdirectory::ownsParams() const { return !(m_owner && m_owner->rowsAsSubdirectories() && m_index != 0); }

const std::vector<std::unique_ptr<CParam>>& CSubdirectory::params() const
{
    return ownsParams() ? m_params : m_owner->subdir(0)->m_params;
}

int CSubdirectory::valueRow() const
{
    if (!m_owner)
        return 0;
    // Rows-as-subdirectories: subdirectory 3 shows row 3; otherwise every subdirectory shows the
    // directory's instance.
    return m_owner->rowsAsSubdirectories() ? m_index : m_owner->instance();
}

int CSubdirectory::paramCount(int suppressBelowLevel) const
{
    int n = 0;
    for (const auto& p : params()) {
        // Any column whose name contains "_id" or "_no" is left out of the count.
        if (p->columnName.contains(QLatin1String("_id")) || p->columnName.contains(QLatin1String("_no")))
            continue;
        // A nonzero threshold leaves out levels below it and index 5, which stands for no level.
        if (suppressBelowLevel != 0 && (p->securityLevelIndex < suppressBelowLevel || p->securityLevelIndex == 5))
            continue;
        ++n;
    }
    return n;
}

CParam* CSubdirectory::findParam(uint16_t id) const
{
    for (const auto& p : params()) {
        if (p->id == id)
            return p.get();
    }
    return nullptr;
}

CParam* CSubdirectory::findParamByColumn(const QString& column) const
{
    for (const auto& p : params()) {
        if (p->columnName == column)
            return p.get();
    }
    return nullptr;
}
