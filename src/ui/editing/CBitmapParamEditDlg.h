#pragma once

#include "ui/editing/CParamEditDlg.h"

#include <QList>
#include <QPair>

class QCheckBox;

// An edit dialog whose check boxes stand for the bits of the value. The four kinds
// differ only in their boxes.
class CBitmapParamEditDlg : public CParamEditDlg {
    Q_OBJECT

public:
    using Box = QPair<int, QString>; // bit, label
    CBitmapParamEditDlg(const QList<Box>& boxes, const QString& instruction, QWidget* parent = nullptr);

    bool m_bits[32] = {};
    QCheckBox* box(int bit) const;

protected:
    void setBoxes(const QList<Box>& boxes) { m_boxes = boxes; }
    void buildValueArea(QFormLayout* form) override;
    void exchangeIn() override;
    bool exchangeOut() override;

private:
    QList<Box> m_boxes;
    QString m_instruction;
    QList<QCheckBox*> m_checks;
};

// The boxes of a bit-mask column without a dialog of its own: one per choice, bit i
// for choice i, named as the choices are.
class CChoiceBitmapDlg : public CBitmapParamEditDlg {
    Q_OBJECT
public:
    explicit CChoiceBitmapDlg(QWidget* parent = nullptr);

protected:
    void buildValueArea(QFormLayout* form) override;
    // Stores the ticked boxes and nothing else.
    bool exchangeOut() override;
};

class CAlarmBitmapDlg : public CBitmapParamEditDlg {
    Q_OBJECT
public:
    explicit CAlarmBitmapDlg(QWidget* parent = nullptr);
};

class CMeterBitmapDlg : public CBitmapParamEditDlg {
    Q_OBJECT
public:
    explicit CMeterBitmapDlg(QWidget* parent = nullptr);
};

class CProductBitmapDlg : public CBitmapParamEditDlg {
    Q_OBJECT
public:
    explicit CProductBitmapDlg(QWidget* parent = nullptr);
};

class CAdditiveBitmapDlg : public CBitmapParamEditDlg {
    Q_OBJECT
public:
    explicit CAdditiveBitmapDlg(QWidget* parent = nullptr);
};
