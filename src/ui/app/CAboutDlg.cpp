/*
 * Builds the About dialog and runs its hidden debug switch. An event filter on the logo turns each
 * left press or double click into a call to logoClicked. logoClicked counts the clicks, shows the
 * count from the sixth click and enables debug mode from the tenth. A licence link, hidden at
 * start, opens whatever file licenseFile finds. When debug mode is already on, the constructor
 * presets the count so the dialog opens already showing the debug message.
 */
#include "ui/app/CAboutDlg.h"

#include "core/app/BrivaneVersion.h"
#include "core/app/CCommLog.h"
#include "core/app/CDataFolder.h"
#include "ui/app/AppIcons.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("About Brivane for Tarnvik(r) IV"));

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("aboutLogo"));
    m_logo->setPixmap(AppIcons::logo(64, devicePixelRatioF()));
    m_logo->setCursor(Qt::PointingHandCursor);
    // Clicks reach the dialog through eventFilter, because QLabel has no clicked signal.
    m_logo->installEventFilter(this);

    auto* name = new QLabel(QStringLiteral("<b>Brivane for Tarnvik IV</b>"), this);
    auto* version = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(BRIVANE_VERSION_STRING)), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    auto* owner = new QLabel(QStringLiteral("Veltrane"), this);

    // Starts hidden at 0; logoClicked fills it in and shows it only from the sixth click.
    m_counter = new QLabel(QStringLiteral("0"), this);
    m_counter->setObjectName(QStringLiteral("aboutCounter"));
    m_counter->hide();

    m_link = new QLabel(QStringLiteral("<a href=\"license\">Open Source License Information</a>"), this);
    m_link->setObjectName(QStringLiteral("aboutLicense"));
    m_link->hide();
    // Does nothing when licenseFile returns an empty string, so a missing file raises no error.
    connect(m_link, &QLabel::linkActivated, this, [] {
        const QString file = licenseFile();
        if (!file.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    });

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addWidget(owner);
    text->addWidget(m_counter);
    text->addWidget(m_link);
    text->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(m_logo, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);

    // Presetting 10 and clicking once gives 11, which is above both 9 and 5, so the counter shows
    // the debug message at once. enableDebugMode is skipped because debug mode is already on.
    if (CCommLog::debugMode()) {
        m_clicks = 10;
        logoClicked();
    }
}

void CAboutDlg::logoClicked()
{
    ++m_clicks;
    QString label;
    // From the tenth click on (counts 10, 11, 12 and so on) the label is the message, and debug
    // mode is switched on only if it is off. Counts 6 to 9 show the number itself.
    if (m_clicks > 9) {
        label = QStringLiteral("Debug mode enabled!");
        if (!CCommLog::debugMode())
            CCommLog::enableDebugMode();
    } else {
        label = QString::number(m_clicks);
    }
    if (m_clicks > 5) {
        m_counter->setText(label);
        m_counter->show();
    }
    update();
}

QString CAboutDlg::licenseFile()
{
    // An empty data folder means the working directory.
    const QString folder = CDataFolder::current().isEmpty() ? QStringLiteral(".") : CDataFolder::current();
    const QString path = QDir(folder).filePath(QStringLiteral("test.pdf"));
    return QFileInfo::exists(path) ? path : QString();
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Quick clicks arrive as double clicks; each one counts.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    // The cast holds because both accepted event types are mouse events. Returning true stops the
    // label from also handling the click.
    if (watched == m_logo && press && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        logoClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
