#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <optional>

// Help pages of the parameters: one page per parameter, named after its table and
// column ("arm_config-arm_flow_rate.htm"), installed in share/brivane/hlp beside bin/.
// The pages are shown in a help window of the program, which needs no browser.
class CParameterHelp {
public:
    enum Result { Opened, Skipped, Unavailable };

    // Shows a page; false when it could not be shown.
    using Opener = std::function<bool(const QUrl&)>;
    // The help topic of a parameter key: "table%%column", empty when unknown.
    using TopicLookup = std::function<QString(quint32 key)>;

    // Topics come from the parameter metadata and pages open in the help window,
    // unless the caller sets its own.
    CParameterHelp();
    ~CParameterHelp();
    CParameterHelp(const CParameterHelp&) = delete;
    CParameterHelp& operator=(const CParameterHelp&) = delete;

    // The program's help: the first one made and still alive (the application's),
    // so the list, the edit dialogs and the ribbon share one lookup and one opener.
    static CParameterHelp& shared();

    void setOpener(Opener opener) { m_opener = std::move(opener); }
    void setTopicLookup(TopicLookup lookup) { m_lookup = std::move(lookup); }

    // The folder of the pages: <program folder>/../share/brivane/hlp.
    static QString helpFolder();
    static QString pageOf(const QString& topic);
    // "table%%column" becomes "table-column".
    static QString topicName(const QString& helpTopic);
    // Shows a page in the program's help window; false (and nothing shown) when the
    // page does not exist.
    static bool showInWindow(const QUrl& page);

    // Opens the page of the parameter; asking twice in a row for the same one opens it
    // once, so a second F1 does not stack another page. No key or no topic tells the
    // user that help is unavailable; a page that cannot be shown says where it is.
    // again: open it even when it was the last one asked for (a dialog's Help button).
    Result showParameter(std::optional<quint32> key, bool again = false);
    Result showTopic(const QString& topic, bool again = false);
    // The general help: the index of all pages.
    bool showContents();

    const QString& lastTopic() const { return m_lastTopic; }

private:
    bool open(const QUrl& url);

    Opener m_opener;
    TopicLookup m_lookup;
    QString m_lastTopic;
};
