#include "CParameterHelp.h"

#include "app/CUserInterface.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>

CParameterHelp::CParameterHelp()
    : m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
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

CParameterHelp::Result CParameterHelp::showParameter(std::optional<quint32> key)
{
    QString topic;
    if (key && m_lookup)
        topic = topicName(m_lookup(*key));
    return showTopic(topic);
}

CParameterHelp::Result CParameterHelp::showTopic(const QString& topic)
{
    if (topic.isEmpty()) {
        reportMessage(QStringLiteral("Help for this parameter is unavailable at this time."));
        return Unavailable;
    }
    if (topic == m_lastTopic) {
        m_lastTopic.clear();
        return Skipped;
    }
    m_lastTopic = topic;
    // A topic is a table and a column name; anything that could leave the help folder is refused.
    if (topic.contains(QLatin1Char('/')) || topic.contains(QLatin1Char('\\')) || topic.contains(QStringLiteral(".."))) {
        reportMessage(QStringLiteral("Help for this parameter is unavailable at this time."));
        return Unavailable;
    }
    m_opener(QUrl::fromLocalFile(pageOf(topic)));
    return Opened;
}

bool CParameterHelp::showContents()
{
    return m_opener(QUrl::fromLocalFile(helpFolder() + QStringLiteral("/index.htm")));
}
