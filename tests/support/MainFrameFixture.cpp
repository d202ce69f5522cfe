/*
 * Sets up and tears down a full application instance for GUI tests, and offers helpers that answer
 * modal dialogs and let queued events run.
 */
#include "MainFrameFixture.h"

#include "core/app/BusyFlag.h"
#include "core/app/CAppSettings.h"
#include "ui/app/CBrivaneApp.h"
#include "ui/app/CMainFrame.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QSettings>
#include <QTimer>
#include <QtTest>

MainFrameFixture::MainFrameFixture() = default;

MainFrameFixture::~MainFrameFixture() = default;

bool MainFrameFixture::setUpFrame()
{
    if (!m_dir.isValid())
        return false;
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CAppSettings::setStoreFileForTesting(m_dir.filePath("settings.ini"));
    // False when the temporary folder is missing or cannot become the working folder.
    return QDir::setCurrent(m_dir.path());
}

void MainFrameFixture::resetFrame()
{
    QFile::remove(m_dir.filePath("settings.ini"));
    // Documents opened by the tests must not try to reach a controller.
    CAppSettings::store()->setValue("General/AutoConnect", 0);
    m_ui.clear();
}

void MainFrameFixture::closeFrame()
{
    if (m_app)
        m_app->exitInstance();
    m_app.reset();
    BusyFlag::set(false);
}

bool MainFrameFixture::start(const QStringList& args)
{
    // The old instance is destroyed before the new one is built, so two never exist at once.
    m_app.reset();
    m_app = std::make_unique<CBrivaneApp>(args);
    return m_app->initInstance();
}

// Dereferences m_app, so start() must have been called.
CMainFrame* MainFrameFixture::frame() const { return m_app->mainFrame(); }

CDocManager* MainFrameFixture::docs() const { return frame()->docManager(); }

void FrameTest::onNextDialog(std::function<void(QDialog*)> fn)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Polls every 10 ms. The timer has no parent and deletes itself only once a dialog appears, so
    // it keeps polling if none does.
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fn(dlg);
        }
    });
    timer->start();
}

void FrameTest::settle()
{
    // Three rounds of 300 ms: about 0.9 s in all.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(300);
    }
}
