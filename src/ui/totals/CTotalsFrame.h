#pragma once

#include "ui/app/CMdiChild.h"

class CConfigDocument;
class CTotalsView;
class QMdiArea;

// The tab of a document's totals: at most one per document, closed with it.
class CTotalsFrame : public CMdiChild {
    Q_OBJECT

public:
    CTotalsFrame(CConfigDocument* document, QWidget* parent = nullptr);

    CTotalsView* view() const { return m_view; }

    // Activates the document's totals tab, or opens one (which starts the read).
    static CTotalsFrame* open(QMdiArea* area, CConfigDocument* document);
    static CTotalsFrame* of(const CConfigDocument* document);

private:
    CTotalsView* m_view;
};
