#pragma once

#include "ui/app/CMdiChild.h"

class CEmulatorView;

// The tab of a document's terminal. It shows the document beside its configuration
// frame: closing it leaves the document open, closing the document closes it.
class CEmulatorFrame : public CMdiChild {
    Q_OBJECT

public:
    CEmulatorFrame(CDocument* document, CDocTemplate* docTemplate, QWidget* parent = nullptr);
    ~CEmulatorFrame() override;

    CEmulatorView* view() const { return m_view; }
    // The terminal frame of the document, or nullptr when it has none.
    static CEmulatorFrame* of(const CDocument* document);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool engineBusy() const;
    // Stops the running line and closes once it is over.
    void closeWhenIdle();
    void followEngine();

    CEmulatorView* m_view;
    bool m_closeWhenIdle = false;
};
