#pragma once

#include <QObject>
#include <QStringList>

// The download error log: one line for every parameter that a transfer, an import
// or an online edit could not carry over. One per program; the view follows it.
class CDownloadLog : public QObject {
    Q_OBJECT

public:
    static CDownloadLog& instance();

    void add(const QString& line);
    void clear();
    const QStringList& lines() const { return m_lines; }
    // The title of the document whose transfer writes the log.
    const QString& documentTitle() const { return m_title; }
    void setDocumentTitle(const QString& title);

signals:
    void lineAdded(const QString& line);
    void cleared();
    void titleChanged(const QString& title);

private:
    QStringList m_lines;
    QString m_title;
};
