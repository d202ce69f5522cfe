#pragma once

#include <QDialog>
#include <QLabel>

class QLabel;

// "About Brivane for Tarnvik(r) IV". Ten clicks on the picture switch debug mode
// (and with it the communications log) on.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // One click on the picture.
    void logoClicked();
    quint16 clickCount() const { return m_clicks; }
    QLabel* counterLabel() const { return m_counter; }
    QWidget* logo() const { return m_logo; }

    // The file the license link opens; empty when it does not exist.
    static QString licenseFile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_logo;
    QLabel* m_counter;
    QLabel* m_link;
    quint16 m_clicks = 0;
};
