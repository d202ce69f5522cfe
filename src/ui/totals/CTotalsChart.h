#pragma once

#include <QList>
#include <QString>
#include <QWidget>

struct CTotalsTables;

// Bars of one kind of total: a group for each arm, a bar for each of its products,
// so that the arm and product that carried the volume stand out.
class CTotalsChart : public QWidget {
    Q_OBJECT

public:
    struct Bar {
        QString product;
        double value = 0;
        bool operator==(const Bar& o) const { return product == o.product && value == o.value; }
    };
    struct Group {
        QString arm;
        QList<Bar> bars;
        bool operator==(const Group& o) const { return arm == o.arm && bars == o.bars; }
    };

    explicit CTotalsChart(QWidget* parent = nullptr);

    // The groups of the product table for a kind (0: IV ... 4: mass); a refused or
    // unreadable cell counts as 0.
    static QList<Group> groupsOf(const CTotalsTables& tables, int kind);

    void setTables(const CTotalsTables& tables);
    void setKind(int kind);
    int kind() const { return m_kind; }
    const QList<Group>& groups() const { return m_groups; }
    QSize sizeHint() const override { return { 320, 220 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Group> m_groups;
    const CTotalsTables* m_tables = nullptr;
    int m_kind = 0;
};
