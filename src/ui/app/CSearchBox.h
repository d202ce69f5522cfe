#pragma once

#include <QComboBox>

// The find dialog's text box: Enter files the text at the top of its history,
// which keeps the last fifteen texts, newest first.
class CSearchBox : public QComboBox {
    Q_OBJECT

public:
    static constexpr int kHistory = 15;

    explicit CSearchBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
