#pragma once

#include "core/totals/CTotalsReader.h"
#include "ui/app/CView.h"

#include <QWidget>

class CConfigDocument;
class CTotalsChart;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// The non-resettable totals of a document's controller in three lists, read once
// right after the window opens.
class CTotalsView : public QWidget, public CView {
    Q_OBJECT

public:
    explicit CTotalsView(CConfigDocument* document, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void onInitialUpdate() override;
    void onUpdate(CView* sender, int hint) override;
    bool canPrint() const override;
    bool printTo(QPrinter& printer) override;
    bool updateCommand(CCmdUI& ui) override;
    bool onCommand(int id) override;

    // The three tables, each with its title and column titles, as tab-separated
    // lines that spreadsheets take.
    QString tabSeparatedText() const;
    void copy();

    // Reads every total (what the window does once after opening).
    void readAll();
    const CTotalsTables& tables() const { return m_tables; }
    QString statusText() const;
    bool isReading() const { return m_reading; }

private:
    void setUp();
    void fill();
    void print();

    CConfigDocument* m_config;
    QTreeWidget* m_products;
    QTreeWidget* m_additives;
    QTreeWidget* m_recipes;
    QLabel* m_status;
    CTotalsChart* m_chart;
    QComboBox* m_chartKind;
    QPushButton* m_print;
    QPushButton* m_close;
    CTotalsTables m_tables;
    bool m_setUp = false;
    bool m_reading = false;
};
