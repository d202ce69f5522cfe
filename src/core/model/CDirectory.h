#pragma once

#include "core/model/CDirBase.h"
#include "core/model/CSubdirectory.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

// One parameter table of the configuration, or one instance of it (an arm, a
// meter, a product, a bay). Its subdirectories are the table's screens or rows.
class CDirectory : public CDirBase {
public:
    // A subdirectory or row count of 0 counts as 1; a table of several rows asked
    // for at most one subdirectory gets one subdirectory per row.
    CDirectory(int number, const QString& tableName, int subdirCount, int rowCount, int instance);

    int number() const { return m_number; }
    const QString& tableName() const { return m_tableName; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // The tree's text: the name, with the instance number for a directory of several rows.
    QString displayName(int row = -1) const;

    int rowCount() const { return m_rowCount; }
    int instance() const { return m_instance; }
    void setInstance(int instance) { m_instance = instance; }
    bool rowsAsSubdirectories() const { return m_rowsAsSubdirs; }
    int subdirCount() const { return int(m_subdirs.size()); }
    CSubdirectory* subdir(int i) const
    {
        return i >= 0 && i < int(m_subdirs.size()) ? m_subdirs[size_t(i)].get() : nullptr;
    }
    const std::vector<std::unique_ptr<CSubdirectory>>& subdirs() const { return m_subdirs; }

    // Parameters shown on the directory itself; none in the standard layout.
    const std::vector<std::unique_ptr<CParam>>& ownParams() const { return m_ownParams; }
    void addOwnParam(std::unique_ptr<CParam> p) { m_ownParams.push_back(std::move(p)); }

    QList<CDirectory*>& children() { return m_children; }
    const QList<CDirectory*>& children() const { return m_children; }

    int paramCount(int suppressBelowLevel = 0) const;

private:
    int m_number;
    QString m_tableName;
    QString m_name;
    int m_rowCount;
    int m_instance;
    bool m_rowsAsSubdirs = false;
    std::vector<std::unique_ptr<CSubdirectory>> m_subdirs;
    std::vector<std::unique_ptr<CParam>> m_ownParams;
    QList<CDirectory*> m_children;
};
