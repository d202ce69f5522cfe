/*
 * Maps each look number to a Qt style, a palette and a ribbon style sheet, and applies the chosen
 * look to the whole application. The Office 2007 colour is shared state. apply records the last
 * Office 2007 colour chosen. resolve then turns any number from ID_VIEW_APPLOOK_OFF_2007_FIRST up
 * to the blue one into that recorded colour before a style or colours are picked. apply also
 * stores the look that current reports, which is the default until apply runs. Unknown numbers
 * fall back to the default in apply and to the blue colours in coloursOf.
 */
#include "ui/app/AppLook.h"

#include "ui/app/CommandId.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

// The look last passed through apply, after an invalid number has been replaced by the default.
int g_current = AppLook::kDefault;
// The last Office 2007 colour picked through apply. It starts as blue, and resolve returns it for
// the numbers from ID_VIEW_APPLOOK_OFF_2007_FIRST up to, but not including, the blue one.
int g_office2007 = ID_VIEW_APPLOOK_OFF_2007_BLUE;

// One look's colours. The initialisers in coloursOf fill these eleven fields in declared order, so
// adding or reordering a field shifts every colour in every look.
struct Colours {
    QColor window, base, alternate, button, text, highlight, highlightedText;
    QColor ribbonTop, ribbonBottom, panelBorder, caption;
};

// Gives the colours of an already resolved look. Any number without a case of its own gets the
// Office 2007 blue set.
Colours coloursOf(int look)
{
    switch (look) {
    case ID_VIEW_APPLOOK_WIN_2000:
        return { "#d4d0c8", "#ffffff", "#f1efe9", "#d4d0c8", "#000000", "#0a246a", "#ffffff", "#d4d0c8", "#d4d0c8",
            "#808080", "#d4d0c8" };
    case ID_VIEW_APPLOOK_OFF_XP:
        return { "#f6f5f2", "#ffffff", "#f3f2ee", "#e6e3dc", "#1e1e1e", "#b6bdd2", "#000000", "#fbfaf8", "#e6e3dc",
            "#a7a4a0", "#dbd8d1" };
    case ID_VIEW_APPLOOK_WIN_XP:
        return { "#ece9d8", "#ffffff", "#f6f4ea", "#ece9d8", "#000000", "#316ac5", "#ffffff", "#fbfaf4", "#e3dfc8",
            "#9d9a85", "#d6d2bd" };
    case ID_VIEW_APPLOOK_OFF_2003:
        return { "#dbe8fb", "#ffffff", "#eef4fd", "#c4daf9", "#10223f", "#f9c25a", "#000000", "#e3efff", "#9ebff0",
            "#6591cd", "#7ba4e0" };
    case ID_VIEW_APPLOOK_VS_2005:
        return { "#eeede5", "#ffffff", "#f7f6f1", "#e1dfd2", "#1c1c1c", "#c1d2ee", "#000000", "#f8f7f2", "#dcd9c8",
            "#a5a28f", "#e4e2d6" };
    case ID_VIEW_APPLOOK_VS_2008:
        return { "#e9ecf4", "#ffffff", "#f2f4f9", "#d6dbe9", "#1b1f2a", "#3399ff", "#ffffff", "#f4f6fb", "#cfd6e6",
            "#8e9bbc", "#bcc7de" };
    case ID_VIEW_APPLOOK_OFF_2007_BLACK:
        return { "#3a3d42", "#2b2d31", "#34373c", "#4b4f56", "#eaeaea", "#e59b2f", "#000000", "#5a5e66", "#2f3236",
            "#1b1c1f", "#26282b" };
    case ID_VIEW_APPLOOK_OFF_2007_SILVER:
        return { "#eceef2", "#ffffff", "#f4f5f7", "#d9dde4", "#22262d", "#a7b3c6", "#000000", "#f8f9fb", "#d2d7df",
            "#9aa3b1", "#c5ccd7" };
    case ID_VIEW_APPLOOK_OFF_2007_AQUA:
        return { "#e0eff1", "#ffffff", "#eef7f8", "#bde0e4", "#0e2a2e", "#3ba6b6", "#ffffff", "#f0fafb", "#a9d8de",
            "#5fa9b4", "#8ccbd3" };
    case ID_VIEW_APPLOOK_WINDOWS_7:
        return { "#f0f0f0", "#ffffff", "#f7f7f7", "#e9eef6", "#000000", "#3399ff", "#ffffff", "#ffffff", "#dce7f5",
            "#a0b3cd", "#e3ebf6" };
    case ID_VIEW_APPLOOK_OFF_2007_BLUE:
    default:
        return { "#dfe9f5", "#ffffff", "#eef3fa", "#c4d8ef", "#15284b", "#ffd36b", "#000000", "#e7f0fb", "#b9d1ee",
            "#8db2e3", "#a7c4ea" };
    }
}

// A number from ID_VIEW_APPLOOK_OFF_2007_FIRST up to, but not including, the blue entry becomes
// the last Office 2007 colour applied. Every other number passes through unchanged. styleName,
// palette and ribbonStyleSheet all resolve first.
int resolve(int look)
{
    if (look >= ID_VIEW_APPLOOK_OFF_2007_FIRST && look < ID_VIEW_APPLOOK_OFF_2007_BLUE)
        return g_office2007;
    return look;
}

} // namespace

QList<AppLook::Entry> AppLook::ribbonEntries()
{
    return {
        { ID_VIEW_APPLOOK_OFF_2007_BLUE, QStringLiteral("Office 2007 (&Blue Style)") },
        { ID_VIEW_APPLOOK_OFF_2007_BLACK, QStringLiteral("Office 2007 (B&lack Style)") },
        { ID_VIEW_APPLOOK_OFF_2007_SILVER, QStringLiteral("Office 2007 (&Silver Style)") },
        { ID_VIEW_APPLOOK_OFF_2007_AQUA, QStringLiteral("Office 2007 (&Aqua Style)") },
        { ID_VIEW_APPLOOK_WINDOWS_7, QStringLiteral("Win&dows 7") },
    };
}

QList<AppLook::Entry> AppLook::otherEntries()
{
    return {
        { ID_VIEW_APPLOOK_WIN_2000, QStringLiteral("Windows &2000") },
        { ID_VIEW_APPLOOK_OFF_XP, QStringLiteral("Office &XP") },
        { ID_VIEW_APPLOOK_WIN_XP, QStringLiteral("&Windows XP") },
        { ID_VIEW_APPLOOK_OFF_2003, QStringLiteral("Office 200&3") },
        { ID_VIEW_APPLOOK_VS_2005, QStringLiteral("Visual Studio 200&5") },
        { ID_VIEW_APPLOOK_VS_2008, QStringLiteral("Visual Studio 200&8") },
    };
}

// Any number between the Windows 2000 and Windows 7 identifiers, both included, counts as valid,
// whether or not coloursOf has a case for it.
bool AppLook::isValid(int look) { return look >= ID_VIEW_APPLOOK_WIN_2000 && look <= ID_VIEW_APPLOOK_WINDOWS_7; }

QString AppLook::styleName(int look)
{
    // The two oldest looks keep the flat, bevelled classic controls.
    switch (resolve(look)) {
    // When QStyleFactory lists no Windows style (the key match ignores case), these two looks fall
    // back to Fusion like the rest.
    case ID_VIEW_APPLOOK_WIN_2000:
    case ID_VIEW_APPLOOK_WIN_XP:
        if (QStyleFactory::keys().contains(QStringLiteral("Windows"), Qt::CaseInsensitive))
            return QStringLiteral("Windows");
        return QStringLiteral("Fusion");
    default:
        return QStringLiteral("Fusion");
    }
}

QPalette AppLook::palette(int look)
{
    const Colours c = coloursOf(resolve(look));
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.alternate);
    p.setColor(QPalette::ToolTipBase, c.base);
    p.setColor(QPalette::ToolTipText, c.text);
    // Light text (lightness above 128) means a dark look, so placeholders take the text darkened
    // to 1/1.6 of its brightness. Dark text gets a fixed grey instead.
    p.setColor(QPalette::PlaceholderText, c.text.lightness() > 128 ? c.text.darker(160) : QColor("#8a8a8a"));
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, c.highlightedText);
    // The bevel shades all derive from the button colour. lighter(150) is 1.5 times its brightness
    // and darker(300) a third of it, so each look gets matching 3D edges without more table
    // entries.
    p.setColor(QPalette::Light, c.button.lighter(150));
    p.setColor(QPalette::Midlight, c.button.lighter(115));
    p.setColor(QPalette::Mid, c.button.darker(130));
    p.setColor(QPalette::Dark, c.button.darker(170));
    p.setColor(QPalette::Shadow, c.button.darker(300));
    // Disabled text also follows the dark-or-light test on the text lightness.
    const QColor disabled = c.text.lightness() > 128 ? QColor("#7d7d7d") : QColor("#9a9a9a");
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

QString AppLook::ribbonStyleSheet(int look)
{
    const Colours c = coloursOf(resolve(look));
    // Windows 2000 gets a solid ribbon background and square panel corners. Every other look gets
    // a vertical gradient from ribbonTop to ribbonBottom and 3px corners.
    const bool flat = resolve(look) == ID_VIEW_APPLOOK_WIN_2000;
    const QString background = flat ? c.ribbonTop.name()
                                    : QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
                                          .arg(c.ribbonTop.name(), c.ribbonBottom.name());
    // lighter(100) leaves the colour unchanged, so the black look hovers with its plain highlight.
    // The others use the highlight at 1.4 times its brightness.
    const QColor hover = c.highlight.lighter(resolve(look) == ID_VIEW_APPLOOK_OFF_2007_BLACK ? 100 : 140);
    // The multi-argument arg fills %1 to %7 in one pass by number, not by order of appearance: %1
    // background, %2 panel border, %3 caption, %4 text, %5 hover, %6 corner radius, %7 disabled
    // button text.
    return QStringLiteral(
        "#ribbonCategories { background: %1; border-bottom: 1px solid %2; }"
        "#ribbonCategories QScrollArea, #ribbonCategories QScrollArea > QWidget > QWidget { background: transparent; }"
        "CRibbonPanel { background: transparent; border: 1px solid %2; border-radius: %6px; }"
        "CRibbonPanel QLabel#panelCaption { background: %3; color: %4; border-top: 1px solid %2; padding: 1px 4px; }"
        "CRibbonPanel QToolButton { background: transparent; color: %4; border: 1px solid transparent; border-radius: "
        "3px; padding: 1px; }"
        "CRibbonPanel QToolButton:hover { background: %5; border: 1px solid %2; }"
        "CRibbonPanel QToolButton:pressed { background: %5; }"
        "CRibbonPanel QToolButton:disabled { color: %7; }")
        .arg(background, c.panelBorder.name(), c.caption.name(), c.text.name(), hover.name(),
            flat ? QStringLiteral("0") : QStringLiteral("3"),
            c.text.lightness() > 128 ? QStringLiteral("#8a8a8a") : QStringLiteral("#8d8d8d"));
}

int AppLook::apply(int look)
{
    // Unknown numbers are replaced by the default before anything is stored, so current never
    // reports an invalid look.
    if (!isValid(look))
        look = kDefault;
    // Only a direct pick in the blue-to-aqua range updates the remembered Office 2007 colour. The
    // numbers resolve maps lie below this range, so applying one of them reuses the stored colour.
    if (look >= ID_VIEW_APPLOOK_OFF_2007_BLUE && look <= ID_VIEW_APPLOOK_OFF_2007_AQUA)
        g_office2007 = look;
    g_current = look;
    const QString name = styleName(look);
    // The style is recreated only when its name changes, ignoring case, so switching between two
    // Fusion looks swaps only the palette. If QStyleFactory cannot create the style, the old one
    // stays.
    if (QApplication::style()->name().compare(name, Qt::CaseInsensitive) != 0) {
        if (QStyle* style = QStyleFactory::create(name))
            QApplication::setStyle(style);
    }
    // The palette is set on every call, because colours differ even between looks that share a
    // style.
    QApplication::setPalette(palette(look));
    return look;
}

int AppLook::current() { return g_current; }
