/*
 * Runs one file fetch or send with the controller inside a modal dialog. Browse fills the
 * read-only path, unless the path was fixed by the constructor. Start runs a CFileTransfer
 * synchronously within the click handler, and CDialogProgress feeds the label and bar and lets
 * events run between steps. While m_running is set, Escape, Exit and the window's close are
 * refused, and Start acts as Cancel for a fetch. The outcome decides whether the dialog accepts,
 * rejects or stays open for another file.
 */
#include "ui/filetransfer/CFileTransferDlg.h"

#include "core/app/CUserInterface.h"
#include "core/filetransfer/TransferKinds.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace TransferKinds;

namespace {

// Used as the window title and as the caption of every message box and file dialog.
const QString kCaption = QStringLiteral("Brivane File Transfer");

// "Name (*.x)|*.x|All Files (*.*)|*.*||" as a file dialog's filter list.
QString qtFilter(const QString& mfc)
{
    // Parts are taken in name/pattern pairs, and an odd part left at the end is dropped. Example
    // "Text (*.txt)|*.txt|All Files (*.*)|*.*||" gives "Text (*.txt);;All Files (*.*)".
    const QStringList parts = mfc.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts.at(i);
        // Qt separates patterns with blanks. A name without its own parentheses gets them added,
        // so "Logs|*.log;*.txt" gives "Logs (*.log *.txt)".
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!name.contains(QLatin1Char('(')))
            name += QStringLiteral(" (%1)").arg(patterns);
        filters << name;
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace

// The dialog's own bar and status line as the engine's progress.
class CFileTransferDlg::CDialogProgress : public CProgress {
public:
    // QPointer members turn null if the widgets are destroyed, so later calls write to nothing
    // instead of to freed objects.
    CDialogProgress(QLabel* status, QProgressBar* bar)
        : m_status(status)
        , m_bar(bar)
    {
    }
    void setText(const QString& text) override
    {
        if (m_status)
            m_status->setText(text);
    }
    // The third argument is ignored.
    void setRange(int lower, int upper, int) override
    {
        if (m_bar)
            m_bar->setRange(lower, upper);
    }
    void setPos(int pos) override
    {
        // The position is kept even when the bar is gone, so pos() still answers.
        m_pos = pos;
        if (m_bar)
            m_bar->setValue(pos);
    }
    int pos() const override { return m_pos; }
    bool pump() override
    {
        // Handles pending events for up to 50 ms per step, keeping the window painted and the
        // Cancel button clickable. It always returns true.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return true;
    }
    // Cancel reaches the engine directly.
    bool cancelled() const override { return false; }

private:
    QPointer<QLabel> m_status;
    QPointer<QProgressBar> m_bar;
    int m_pos = 0;
};

// m_request is declared before m_fixedPath, so the moved-in request is already set when
// m_fixedPath is computed from it. The path is fixed only for a send whose kind is neither
// Firmware nor AnyFile.
CFileTransferDlg::CFileTransferDlg(
    CTransferRequest request, const QString& path, QWidget* parent, CTransferClock* clock)
    : QDialog(parent)
    , m_request(std::move(request))
    , m_clock(clock)
    , m_fixedPath(!m_request.fetch && m_request.kind != Firmware && m_request.kind != AnyFile)
{
    setObjectName(QStringLiteral("fileTransfer"));
    setWindowTitle(kCaption);

    m_prompt = new QLabel(
        m_request.fetch ? QStringLiteral("Please select save location:") : QStringLiteral("Please select upload file:"),
        this);
    m_prompt->setObjectName(QStringLiteral("prompt"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("path"));
    // Read-only, so only Browse, or a fixed path from the constructor, puts text here.
    m_path->setReadOnly(true);
    m_path->setMinimumWidth(m_path->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    m_browse = new QPushButton(QStringLiteral("Browse..."), this);
    m_browse->setObjectName(QStringLiteral("browse"));
    m_start = new QPushButton(QStringLiteral("Start"), this);
    m_start->setObjectName(QStringLiteral("start"));
    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setObjectName(QStringLiteral("exit"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_status = new QLabel(QStringLiteral("Ready"), this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setFrameShape(QFrame::StyledPanel);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_browse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addLayout(pathRow);
    layout->addWidget(m_bar);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    // A fixed path is ready at once, so Start stays enabled. Otherwise Start waits for a usable
    // Browse choice.
    if (m_fixedPath) {
        m_path->setText(QDir::toNativeSeparators(path));
        m_path->setEnabled(false);
        m_browse->setEnabled(false);
    } else {
        m_start->setEnabled(false);
    }
    // With no default or auto-default button, pressing Enter clicks none of them.
    m_start->setDefault(false);
    m_start->setAutoDefault(false);
    m_exit->setAutoDefault(false);
    m_browse->setAutoDefault(false);

    connect(m_browse, &QPushButton::clicked, this, &CFileTransferDlg::browse);
    connect(m_start, &QPushButton::clicked, this, &CFileTransferDlg::start);
    connect(m_exit, &QPushButton::clicked, this, &CFileTransferDlg::reject);
}

CFileTransferDlg::~CFileTransferDlg()
{
    // A transfer only runs inside start(), which this object outlives.
    if (m_transfer)
        m_transfer->cancel();
}

// A fetch asks for a save name and adds the kind's default extension when the chosen name has no
// suffix. A send asks for an existing file.
void CFileTransferDlg::browse()
{
    CUserInterface& ui = CUserInterface::current();
    const QString filter = qtFilter(browseFilter(m_request.kind));
    QString chosen;
    if (m_request.fetch) {
        chosen = ui.saveFileName(kCaption, m_path->text(), filter);
        const QString ext = defaultExtension(m_request.kind);
        if (!chosen.isEmpty() && !ext.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
            chosen += ext; // the extension comes with its dot
    } else {
        chosen = ui.openFileName(kCaption, filter);
    }
    if (chosen.isEmpty())
        return;
    m_path->setText(QDir::toNativeSeparators(chosen));
    // The missing file's path stays in the field, but this call does not enable Start.
    if (!m_request.fetch && !QFileInfo::exists(chosen)) {
        ui.message(QStringLiteral("Invalid File Path"), kCaption);
        return;
    }
    m_start->setEnabled(true);
}

void CFileTransferDlg::lockControls(bool locked)
{
    // A fixed path keeps the path field and Browse disabled even after the transfer ends. Exit
    // follows the lock alone.
    const bool free = !locked && !m_fixedPath;
    m_path->setEnabled(free);
    m_browse->setEnabled(free);
    m_exit->setEnabled(!locked);
}

void CFileTransferDlg::start()
{
    // A second click during a fetch is its Cancel. The button is then disabled until run() returns
    // and the code below resets it.
    if (m_running) {
        // Start reads Cancel while a fetch runs.
        if (m_transfer)
            m_transfer->cancel();
        m_start->setText(QStringLiteral("Start"));
        m_start->setEnabled(false);
        return;
    }
    const QString path = QDir::fromNativeSeparators(m_path->text());
    // The file itself need not exist, as a fetch creates it, but its folder must.
    if (path.isEmpty() || !QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        CUserInterface::current().message(QStringLiteral("Please enter a valid file path."), kCaption);
        return;
    }

    // The transfer and its progress live on this stack frame. m_transfer points at the transfer
    // only until run() returns.
    CFileTransfer transfer(m_request, m_clock);
    CDialogProgress progress(m_status, m_bar);
    transfer.setProgress(&progress);
    // self turns null if the dialog is deleted while run() lets events through, and it is checked
    // once run() returns.
    const QPointer<CFileTransferDlg> self(this);
    m_transfer = &transfer;
    m_running = true;
    lockControls(true);
    if (m_request.fetch)
        m_start->setText(QStringLiteral("Cancel"));
    else
        m_start->setEnabled(false);
    // Blocks until the transfer ends, but events keep running through the progress pump.
    m_result = transfer.run(path);
    m_transfer = nullptr;
    m_running = false;
    if (!self)
        return;
    m_start->setText(QStringLiteral("Start"));
    lockControls(false);

    // The dialog closes on a connection failure. For firmware, the message is left to the caller
    // through run()'s result.
    if (m_result.outcome == CFileTransfer::Outcome::ConnectionFailed) {
        // The firmware command shows its own failure.
        if (m_request.kind != Firmware)
            CUserInterface::current().message(m_result.message, kCaption);
        reject();
        return;
    }
    // A successful upload of any file keeps the dialog open with an empty path, and Browse must
    // pick the next file before Start is enabled again.
    if (m_request.kind == AnyFile && m_result.ok()) {
        // Ready for the next file.
        m_path->clear();
        m_start->setEnabled(false);
        return;
    }
    if (m_result.ok())
        accept();
    else
        reject();
}

// The close button and system close are ignored while a transfer runs.
void CFileTransferDlg::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CFileTransferDlg::reject()
{
    // Escape and the window's close are refused while a transfer runs.
    if (m_running)
        return;
    QDialog::reject();
}

// Passes no path. If Exit is pressed before any Start, the returned result is the one the dialog
// was constructed with.
CFileTransfer::Result CFileTransferDlg::run(CTransferRequest request, QWidget* parent)
{
    CFileTransferDlg dlg(std::move(request), QString(), parent);
    dlg.exec();
    return dlg.lastResult();
}
