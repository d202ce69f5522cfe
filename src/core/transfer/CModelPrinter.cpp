/*
 * Builds fixed-pitch printout lines for a document's directories into m_lines, then lays them out
 * on pages. printDocument() walks the directories, and printDirectory() prints a heading, the
 * directory's own parameters and its subdirectories through printSubdirectory(). Each parameter
 * becomes one line from paramLine(), with printable() and the Options filtering what appears.
 * pages() and text() only read m_lines, so they may be called after any mix of print calls.
 */
#include "core/transfer/CModelPrinter.h"

#include "core/app/CAppSettings.h"
#include "core/config/CBrivaneDoc.h"
#include "core/editing/CDirectoryTree.h"
#include "core/editing/CLoadArmTopology.h"
#include "core/editing/CParamCodeCache.h"
#include "core/editing/ParamEditing.h"
#include "core/model/CDirectory.h"
#include "core/model/ControllerLayout.h"

#include <QRegularExpression>

namespace {

// Truncates before padding, so every field is exactly width characters wide: fit("7", 4, false)
// gives "   7".
QString fit(const QString& text, int width, bool left = true)
{
    QString t = text.left(width);
    return left ? t.leftJustified(width, QLatin1Char(' ')) : t.rightJustified(width, QLatin1Char(' '));
}

} // namespace

CModelPrinter::Options CModelPrinter::Options::fromSettings()
{
    const CAppSettings& s = CAppSettings::active();
    return Options { s.suppressUnused, s.printSecLvl, s.suppressBelowLvl };
}

CModelPrinter::CModelPrinter(const CBrivaneDoc* doc, Options options)
    : m_doc(doc)
    , m_options(options)
{
}

void CModelPrinter::printDocument()
{
    if (!m_doc)
        return;
    // Arms, meters, products and bays print only when the tree shows them: a layout of
    // two arms prints two arms, not all six with their 36 meters and products.
    CDirectoryTree tree;
    tree.build(*m_doc, CLoadArmTopology::compute(*m_doc));
    for (const auto& dir : m_doc->directories()) {
        const QString& table = dir->tableName();
        const bool byLayout = table == ControllerLayout::kArmTable || ControllerLayout::isArmSlotTable(table)
            || table == ControllerLayout::kBayTable;
        if (byLayout && !tree.find(dir.get()))
            continue;
        printDirectory(*dir);
    }
}

void CModelPrinter::printDirectory(const CDirectory& dir)
{
    // "System Directory" is not printed as "System Directory Directory".
    QString name = dir.displayName(-1);
    if (!name.endsWith(QLatin1String("Directory")))
        name += QStringLiteral(" Directory");
    // A heading line is always followed by one blank line.
    m_lines << QStringLiteral("***** %1 *****").arg(name) << QString();
    const bool bay = dir.tableName() == ControllerLayout::kBayTable;
    for (const auto& p : dir.ownParams()) {
        if (printable(*p))
            m_lines << paramLine(*p, dir.instance(), ParamEditing::codesOf(dir, nullptr).code(p->columnName));
    }
    for (const auto& sub : dir.subdirs()) {
        // A bay directory prints only the subdirectory whose index equals its own instance and
        // skips the rest.
        if (bay && sub->index() != dir.instance())
            continue;
        // Subdirectories with no parameter at the suppression level print nothing, not even their
        // name.
        if (sub->paramCount(m_options.suppressBelowLvl) > 0)
            printSubdirectory(*sub);
    }
}

bool CModelPrinter::isUnusedRecipe(const CSubdirectory& sub) const
{
    const CDirectory* dir = sub.owner();
    if (!dir || !m_doc)
        return false;
    int recipe;
    if (dir->tableName() == ControllerLayout::kRecipeTable)
        recipe = sub.valueRow();
    else if (dir->tableName() == ControllerLayout::kRecipeInjectorTable)
        recipe = ControllerLayout::recipeOfRow(sub.valueRow());
    else
        return false;
    // A recipe counts as unused only when recipe_used exists and holds exactly "0" for that
    // recipe; any other value, or no such parameter, prints it.
    const CParam* used = m_doc->findParam(ControllerLayout::kRecipeTable, QStringLiteral("recipe_used"));
    return used && used->value(recipe) == QLatin1String("0");
}

void CModelPrinter::printSubdirectory(const CSubdirectory& sub)
{
    if (m_options.suppressUnused && isUnusedRecipe(sub))
        return;
    m_lines << sub.name();
    const int row = sub.valueRow();
    const CParamCodeCache* codes = sub.owner() ? &ParamEditing::codesOf(*sub.owner(), &sub) : nullptr;
    for (const auto& p : sub.params()) {
        // A row's key is its heading already ("User Alarm 03"); it has no code of its own.
        if (printable(*p) && !ParamEditing::isKey(*p))
            m_lines << paramLine(*p, row, codes ? codes->code(p->columnName) : QString());
    }
}

bool CModelPrinter::printable(const CParam& p) const
{
    // Level 0 prints everything. Level 2 hides indices 0 and 1 and also index 5.
    if (m_options.suppressBelowLvl != 0
        && (p.securityLevelIndex < m_options.suppressBelowLvl || p.securityLevelIndex == 5))
        return false;
    return true;
}

QString CModelPrinter::paramLine(const CParam& p, int row, const QString& code) const
{
    // Code 4 right-aligned, description 40 and value 32 (raw 4 plus choice text 28). Code "12",
    // "Low Flow" and value "150" give "  12 Low Flow" padded to 40, a blank, then "150".
    QString line = fit(code, 4, false) + QLatin1Char(' ') + fit(p.description, 40) + QLatin1Char(' ');
    if (p.hasChoices()) {
        const QString raw = p.value(row);
        const bool missing = ControllerLayout::isNull(raw);
        line
            += fit(missing ? QString() : raw, 4) + fit(missing ? QString() : p.choiceText(CParam::leadingInt(raw)), 28);
    } else {
        QString value = p.displayFormat(row);
        if (ControllerLayout::isNull(value))
            value.clear();
        line += fit(value, 32);
    }
    if (m_options.printSecLvl) {
        const int level = p.securityLevelIndex;
        // Index 2 prints "    3"; indices outside 0..4 print "    N/A".
        line += (level < 0 || level > 4) ? QStringLiteral("    N/A") : QStringLiteral("    %1").arg(level + 1);
    }
    // Trailing blanks are cut, so the padded value field does not trail, and a line of blanks
    // becomes an empty line.
    return line.trimmed().isEmpty() ? QString() : QString(line).remove(QRegularExpression(QStringLiteral("\\s+$")));
}

QList<QStringList> CModelPrinter::pages(const QString& heading) const
{
    QList<QStringList> result;
    QStringList page;
    auto startPage = [&]() {
        page.clear();
        // Each page opens with kFirstLine blank lines, the heading replacing the second.
        for (int i = 0; i < kFirstLine; ++i)
            page << QString();
        if (!heading.isEmpty())
            page[1] = heading;
    };
    startPage();
    for (const QString& line : m_lines) {
        // A page is closed once it holds kLinesPerPage lines, so 81 printed lines fit a page: 200
        // lines make pages of 81, 81 and 38. With no lines, one page of just the opening lines
        // results.
        if (page.size() >= kLinesPerPage) {
            result << page;
            startPage();
        }
        page << line;
    }
    result << page;
    return result;
}

QString CModelPrinter::text(const QString& heading) const
{
    QStringList out;
    for (const QStringList& page : pages(heading))
        out << page.join(QLatin1Char('\n'));
    // Pages are joined by a newline and a form feed, and the whole text ends with a newline.
    return out.join(QStringLiteral("\n\f")) + QLatin1Char('\n');
}
