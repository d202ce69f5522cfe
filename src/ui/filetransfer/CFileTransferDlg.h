#pragma once

#include "core/filetransfer/CFileTransfer.h"

#include <QDialog>

#include <memory>

class CTransferClock;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "Brivane File Transfer": one fetch or send with the controller's FTP server. The
// user picks the file with Browse and presses Start; while a fetch waits for the
// controller, Start reads Cancel. The window stays responsive during the transfer
// (the engine lets events run between its steps) but cannot be closed then.
class CFileTransferDlg : public QDialog {
    Q_OBJECT

public:
    // path: the document file of a send started from an editor (path and Browse are
    // then fixed). clock: tests hand in a faster one.
    explicit CFileTransferDlg(CTransferRequest request, const QString& path = QString(), QWidget* parent = nullptr,
        CTransferClock* clock = nullptr);
    ~CFileTransferDlg() override;

    // How the last Start ended.
    const CFileTransfer::Result& lastResult() const { return m_result; }
    bool isRunning() const { return m_running; }

    // Runs the dialog for a request; a connection failure of a firmware image is
    // returned in the result and shown by the caller, every other failure here.
    static CFileTransfer::Result run(CTransferRequest request, QWidget* parent);

    // Refused while a transfer runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class CDialogProgress;

    void browse();
    void start();
    // Path, Browse, Exit and the window's close while a transfer runs.
    void lockControls(bool locked);

    CTransferRequest m_request;
    CTransferClock* m_clock;
    bool m_fixedPath;
    bool m_running = false;
    CFileTransfer* m_transfer = nullptr;
    CFileTransfer::Result m_result;

    QLabel* m_prompt;
    QLineEdit* m_path;
    QPushButton* m_browse;
    QPushButton* m_start;
    QPushButton* m_exit;
    QProgressBar* m_bar;
    QLabel* m_status;
};
