#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <optional>

// Help pages of the parameters: one page per parameter, named after its table and
// column ("arm_config-arm_flow_rate.htm"), installed in share/brivane/hlp beside bin/.
class CParameterHelp
{
public:
    enum Result { Opened, Skipped, Unavailable };

    using Opener = std::function<bool(const QUrl&)>;
    // The help topic of a parameter key: "table%%column", empty when unknown.
    using TopicLookup = std::function<QString(quint32 key)>;

    CParameterHelp();

    void setOpener(Opener opener) { m_opener = std::move(opener); }
    void setTopicLookup(TopicLookup lookup) { m_lookup = std::move(lookup); }

    // The folder of the pages: <program folder>/../share/brivane/hlp.
    static QString helpFolder();
    static QString pageOf(const QString& topic);
    // "table%%column" becomes "table-column".
    static QString topicName(const QString& helpTopic);

    // Opens the page of the parameter; asking twice in a row for the same one opens it
    // once, so a second F1 does not stack another browser tab. No key or no topic
    // tells the user that help is unavailable.
    Result showParameter(std::optional<quint32> key);
    Result showTopic(const QString& topic);
    // The general help: the index of all pages.
    bool showContents();

    const QString& lastTopic() const { return m_lastTopic; }

private:
    Opener m_opener;
    TopicLookup m_lookup;
    QString m_lastTopic;
};
