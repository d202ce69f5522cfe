#pragma once

#include "core/app/CUserInterface.h"

#include <functional>

class QWidget;

// Real dialogs for the core's questions.
class CQtUserInterface : public CUserInterface {
public:
    explicit CQtUserInterface(QWidget* parent = nullptr);
    void setParentWidget(QWidget* parent) { m_parent = parent; }
    // Status texts go to the main frame once one exists.
    void setStatusSink(std::function<void(const QString&)> sink) { m_status = std::move(sink); }

    int message(const QString& text, const QString& caption, MsgButtons buttons, MsgIcon icon) override;
    std::unique_ptr<CProgress> beginProgress(const QString& title) override;
    int chooseEntry(const QString& title, const QStringList& entries) override;
    QString openFileName(const QString& title, const QString& filter) override;
    QString saveFileName(const QString& title, const QString& suggested, const QString& filter) override;
    void setStatusText(const QString& text) override;
    void pumpEvents() override;

private:
    // Dialogs belong to the given window, else to the main frame.
    QWidget* owner() const;

    QWidget* m_parent;
    std::function<void(const QString&)> m_status;
};
