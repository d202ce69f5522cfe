#pragma once

#include "ui/app/CMdiChild.h"

class CEmulatorView;

// The tab of a document's terminal. It shows the document beside its configuration
// frame: closing it leaves the document open, closing the document closes it.
class CEmulatorFrame : public CMdiChild
{
    Q_OBJECT

public:
    CEmulatorFrame(CDocument* document, CDocTemplate* docTemplate, QWidget* parent = nullptr);

    CEmulatorView* view() const { return m_view; }
    // The terminal frame of the document, or nullptr when it has none.
    static CEmulatorFrame* of(const CDocument* document);

private:
    CEmulatorView* m_view;
};
