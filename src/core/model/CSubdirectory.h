#pragma once

#include "core/model/CDirBase.h"
#include "core/model/CParam.h"

#include <QString>

#include <memory>
#include <vector>

class CDirectory;

// A screen of a table, or one row of a table shown by rows.
class CSubdirectory : public CDirBase {
public:
    CSubdirectory(int index, CDirectory* owner)
        : CDirBase(KindSubdirectory)
        , m_index(index)
        , m_owner(owner)
    {
    }

    int index() const { return m_index; }
    CDirectory* owner() const { return m_owner; }
    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // A table shown by rows keeps one parameter list, in its first subdirectory;
    // every row's subdirectory shows that list at its own row.
    const std::vector<std::unique_ptr<CParam>>& params() const;
    bool ownsParams() const;
    // The row of the values this subdirectory shows.
    int valueRow() const;
    void addParam(std::unique_ptr<CParam> p) { m_params.push_back(std::move(p)); }
    void clearParams() { m_params.clear(); }

    // Parameters that the list and the print show: no key or offset columns, and
    // none below the printing level limit when one is set.
    int paramCount(int suppressBelowLevel = 0) const;
    CParam* findParam(uint16_t id) const;
    CParam* findParamByColumn(const QString& column) const;

private:
    int m_index;
    CDirectory* m_owner;
    QString m_name;
    std::vector<std::unique_ptr<CParam>> m_params;
};
