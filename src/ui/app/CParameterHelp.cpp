#include "ui/app/CParameterHelp.h"

#include "core/app/CUserInterface.h"
#include "core/model/CMetadata.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>

namespace {

CParameterHelp* g_shared = nullptr;

QPointer<QTextBrowser> g_window;

} // namespace

CParameterHelp::CParameterHelp()
    : m_opener(&CParameterHelp::showInWindow)
    , m_lookup([](quint32 key) { return CMetadata::instance().helpTopic(int(key)); })
{
    if (!g_shared)
        g_shared = this;
}

CParameterHelp::~CParameterHelp()
{
    if (g_shared == this)
        g_shared = nullptr;
}

CParameterHelp& CParameterHelp::shared()
{
    if (g_shared)
        return *g_shared;
    static CParameterHelp fallback;
    // The fallback stands in only until a real one is made.
    if (g_shared == &fallback)
        g_shared = nullptr;
    return fallback;
}

QString CParameterHelp::helpFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/brivane/hlp"));
}

QString CParameterHelp::pageOf(const QString& topic)
{
    return helpFolder() + QLatin1Char('/') + topic + QStringLiteral(".htm");
}

QString CParameterHelp::topicName(const QString& helpTopic)
{
    QString topic = helpTopic;
    return topic.replace(QStringLiteral("%%"), QStringLiteral("-"));
}

bool CParameterHelp::showInWindow(const QUrl& page)
{
    if (!page.isLocalFile() || !QFileInfo::exists(page.toLocalFile()))
        return false;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    // Above a modal edit dialog the window must belong to it, or the dialog blocks it.
    QWidget* owner = QApplication::activeModalWidget();
    if (g_window && g_window->parentWidget() != owner)
        delete g_window;
    if (!g_window) {
        // One window for every page; its links lead to the other pages of the folder.
        g_window = new QTextBrowser(owner);
        g_window->setWindowFlag(Qt::Window);
        g_window->setAttribute(Qt::WA_DeleteOnClose);
        // An open help page must not keep the program running after its main window closes.
        g_window->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_window, [] { delete g_window; });
        g_window->setObjectName(QStringLiteral("helpWindow"));
        g_window->setWindowTitle(QStringLiteral("Brivane Help"));
        g_window->setOpenExternalLinks(true);
        g_window->resize(640, 520);
    }
    g_window->setSource(page);
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return true;
}

bool CParameterHelp::open(const QUrl& url)
{
    if (m_opener && m_opener(url))
        return true;
    reportMessage(QStringLiteral("The help page could not be shown. It is the file\n%1")
                      .arg(QDir::toNativeSeparators(url.toLocalFile())),
        QString(), MsgButtons::Ok, MsgIcon::Warning);
    return false;
}

CParameterHelp::Result CParameterHelp::showParameter(std::optional<quint32> key, bool again)
{
    QString topic;
    if (key && m_lookup)
        topic = topicName(m_lookup(*key));
    return showTopic(topic, again);
}

CParameterHelp::Result CParameterHelp::showTopic(const QString& topic, bool again)
{
    if (topic.isEmpty()) {
        reportMessage(QStringLiteral("Help for this parameter is unavailable at this time."));
        return Unavailable;
    }
    if (topic == m_lastTopic && !again) {
        m_lastTopic.clear();
        return Skipped;
    }
    m_lastTopic = topic;
    // A topic is a table and a column name; anything that could leave the help folder is refused.
    if (topic.contains(QLatin1Char('/')) || topic.contains(QLatin1Char('\\')) || topic.contains(QStringLiteral(".."))) {
        reportMessage(QStringLiteral("Help for this parameter is unavailable at this time."));
        return Unavailable;
    }
    if (!open(QUrl::fromLocalFile(pageOf(topic)))) {
        m_lastTopic.clear();
        return Unavailable;
    }
    return Opened;
}

bool CParameterHelp::showContents() { return open(QUrl::fromLocalFile(helpFolder() + QStringLiteral("/index.htm"))); }
