/*
 * Edits a parameter whose value is a set of bits by showing one check box per listed bit. The
 * constructor stores the (bit, label) list, and buildValueArea, run from the base dialog's
 * prepare, creates the boxes in that order, so m_boxes and m_checks stay parallel by index.
 * exchangeIn unpacks the value into m_bits and ticks each box from its bit. exchangeOut reads the
 * boxes back into m_bits and packs all 32 flags, so a bit without a box keeps what it had. The
 * subclasses differ only in the boxes they pass; the choice dialog fills its list from the
 * parameter just before building.
 */
#include "ui/editing/CBitmapParamEditDlg.h"

#include "core/editing/ParamEditing.h"
#include "core/model/CParam.h"
#include "core/model/ControllerLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>

namespace {

// Makes count boxes on bits 0 to count-1, labelled from one: label "Meter" with count 3 gives
// "Meter 1", "Meter 2" and "Meter 3" on bits 0, 1 and 2. A count of zero or less gives an empty
// list.
QList<CBitmapParamEditDlg::Box> numbered(const QString& label, int count)
{
    QList<CBitmapParamEditDlg::Box> boxes;
    for (int i = 0; i < count; ++i)
        boxes << CBitmapParamEditDlg::Box(i, QStringLiteral("%1 %2").arg(label).arg(i + 1));
    return boxes;
}

} // namespace

CBitmapParamEditDlg::CBitmapParamEditDlg(const QList<Box>& boxes, const QString& instruction, QWidget* parent)
    : CParamEditDlg(parent)
    , m_boxes(boxes)
    , m_instruction(instruction)
{
    setObjectName(QStringLiteral("bitmapEditDlg"));
}

// Searches by bit number rather than position and stops at the shorter list, so it returns null
// before buildValueArea has made the boxes, or when no box carries that bit.
QCheckBox* CBitmapParamEditDlg::box(int bit) const
{
    for (int i = 0; i < m_boxes.size() && i < m_checks.size(); ++i) {
        if (m_boxes.at(i).first == bit)
            return m_checks.at(i);
    }
    return nullptr;
}

void CBitmapParamEditDlg::buildValueArea(QFormLayout* form)
{
    if (!m_instruction.isEmpty()) {
        auto* note = new QLabel(m_instruction, this);
        note->setWordWrap(true);
        form->addRow(note);
    }
    auto* grid = new QGridLayout;
    // Long lists go in columns of six.
    const int perColumn = m_boxes.size() > 8 ? 6 : int(m_boxes.size());
    for (int i = 0; i < m_boxes.size(); ++i) {
        auto* check = new QCheckBox(m_boxes.at(i).second, this);
        check->setObjectName(QStringLiteral("bit%1").arg(m_boxes.at(i).first));
        // Fills down a column before moving across to the next one.
        grid->addWidget(check, i % perColumn, i / perColumn);
        m_checks << check;
    }
    form->addRow(grid);
    // The range text is hidden because the ticked boxes are the value.
    setShowsRange(false);
}

void CBitmapParamEditDlg::exchangeIn()
{
    // Each of the 32 bits becomes a flag before the base runs, so the boxes below start from the
    // value as the caller passed it.
    const quint32 value = ParamEditing::bitsOf(m_newValue);
    for (int i = 0; i < 32; ++i)
        m_bits[i] = value & (1u << i);
    // The base sets the caption, help, range and level; this build made no choice list or
    // new-value edit for it to fill.
    CParamEditDlg::exchangeIn();
    for (int i = 0; i < m_boxes.size(); ++i)
        m_checks.at(i)->setChecked(m_bits[m_boxes.at(i).first]);
}

bool CBitmapParamEditDlg::exchangeOut()
{
    // The level is read here because the base exchangeOut is not called.
    m_securityLevel = levelBox()->currentIndex();
    for (int i = 0; i < m_boxes.size(); ++i)
        m_bits[m_boxes.at(i).first] = m_checks.at(i)->isChecked();
    // All 32 flags are packed, so bits with no box keep what exchangeIn read: a value of 0x30,
    // edited with boxes only on bits 0 to 3, still has bits 4 and 5 set.
    quint32 value = 0;
    for (int i = 0; i < 32; ++i) {
        if (m_bits[i])
            value |= 1u << i;
    }
    m_newValue = ParamEditing::valueOfBits(value);
    return true;
}

CChoiceBitmapDlg::CChoiceBitmapDlg(QWidget* parent)
    : CBitmapParamEditDlg({}, QString(), parent)
{
}

// The boxes come from m_param at build time, because the caller fills m_param after construction.
// Only the first 32 choices get a box, and with no parameter there are no boxes.
void CChoiceBitmapDlg::buildValueArea(QFormLayout* form)
{
    QList<Box> boxes;
    if (m_param) {
        for (int i = 0; i < m_param->choices.size() && i < 32; ++i)
            boxes << Box(i, m_param->choices.at(i));
    }
    setBoxes(boxes);
    CBitmapParamEditDlg::buildValueArea(form);
}

bool CChoiceBitmapDlg::exchangeOut()
{
    CBitmapParamEditDlg::exchangeOut();
    // Clears every bit above the last choice, so set bits that have no box are dropped: five
    // choices give the mask 0x1f. With no parameter, or with 32 or more choices, all bits are
    // kept, and the full mask avoids shifting by 32.
    const int count = m_param ? int(std::min<qsizetype>(m_param->choices.size(), 32)) : 32;
    const quint32 mask = count >= 32 ? 0xffffffffu : (1u << count) - 1;
    m_newValue = ParamEditing::valueOfBits(ParamEditing::bitsOf(m_newValue) & mask);
    return true;
}

// The alarm actions use bits 0 to 4; higher bits keep their value through an edit.
CAlarmBitmapDlg::CAlarmBitmapDlg(QWidget* parent)
    : CBitmapParamEditDlg(
        { { 0, QStringLiteral("Allow Clearing in Run or Ready Mode") }, { 1, QStringLiteral("Energize Alarm Relay 1") },
            { 2, QStringLiteral("Energize Alarm Relay 2") }, { 3, QStringLiteral("Send Notification Email") },
            { 4, QStringLiteral("Allow Flow to Continue") } },
        QString(), parent)
{
}

// Bits 0 to kMetersPerArm-1 are the arm's meters, and the next bit up is the downstream box.
CMeterBitmapDlg::CMeterBitmapDlg(QWidget* parent)
    : CBitmapParamEditDlg(numbered(QStringLiteral("Meter"), ControllerLayout::kMetersPerArm)
            << Box(ControllerLayout::kMetersPerArm, QStringLiteral("Downstream")),
        QStringLiteral("Check the appropriate boxes to select that meter.  Check downstream if plumbed after header."),
        parent)
{
}

// One box for each product, on bits 0 to kProductsPerArm-1.
CProductBitmapDlg::CProductBitmapDlg(QWidget* parent)
    : CBitmapParamEditDlg(numbered(QStringLiteral("Product"), ControllerLayout::kProductsPerArm), QString(), parent)
{
}

CAdditiveBitmapDlg::CAdditiveBitmapDlg(QWidget* parent)
    : CBitmapParamEditDlg(numbered(QStringLiteral("Additive"), ControllerLayout::kInjectors), QString(), parent)
{
}
