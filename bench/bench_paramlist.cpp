// Filling the parameter list with its largest blocks (the 24 recipe injector rows
// of a recipe, and the 24 injectors), against a baseline that fills a plain
// QTreeWidget of the same columns with the same number of rows already formatted.
// The security level column is on, so every cell the list can show is filled.
#include "core/app/CAppSettings.h"
#include "core/config/CBrivaneDoc.h"
#include "core/session/CCoreSession.h"
#include "ui/app/CChildFrame.h"
#include "ui/config/CConfigDocument.h"
#include "ui/editing/CDirectoryView.h"
#include "ui/editing/CParamListView.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

constexpr double kTarget = 3.0;

double fillRatio(const char* name, CChildFrame& frame, CDirectoryView& tree, CParamListView& list, CSubdirectory* sub)
{
    tree.select(sub);
    const int rows = list.rowCountShown();
    QList<QStringList> texts;
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << list.topLevelItem(r)->text(c);
        texts << cells;
    }
    QTreeWidget plain;
    plain.setColumnCount(list.columnCount());
    plain.setRootIsDecorated(false);
    plain.setUniformRowHeights(true);
    plain.resize(list.size());
    plain.show();

    auto fill = [&] { list.fill(frame.currentSubdirectory()); };
    auto baseline = [&] {
        plain.setUpdatesEnabled(false);
        plain.clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(texts.size());
        for (const QStringList& cells : std::as_const(texts))
            items << new QTreeWidgetItem(cells);
        plain.addTopLevelItems(items);
        plain.setCurrentItem(plain.topLevelItem(0));
        plain.setUpdatesEnabled(true);
    };
    const auto [seconds, base] = bestInterleaved(40, fill, baseline);
    char label[96];
    std::snprintf(label, sizeof label, "%s (%d rows)", name, rows);
    // The baseline's texts are formatted already; ours formats codes, values,
    // comments and levels as it goes, so three times a bare fill is the guard.
    printRatio(label, seconds, base, kTarget);
    std::printf("%-40s %8.3f ms per fill\n", "", seconds * 1e3);
    return seconds / base;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv(
        "QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    CAppSettings::setStoreFileForTesting(dir.filePath("settings.ini"));
    qputenv("BRIVANE_DATA_DIR", BRIVANE_SHARE_DIR);
    CBrivaneDoc::setAutoConnectAllowed(false);
    CCoreSession session;
    if (!session.start())
        return 1;
    CAppSettings::active().showSecLvl = true;

    auto* doc = new CConfigDocument;
    doc->onNewDocument();
    auto* tree = new CDirectoryView(doc);
    auto* list = new CParamListView(doc);
    auto* frame = new CChildFrame(doc, nullptr, tree, list);
    frame->resize(1200, 800);
    frame->show();
    tree->onInitialUpdate();
    list->onInitialUpdate();

    CBrivaneDoc* core = doc->core();
    CSubdirectory* recipeInjectors = core->specialDirectory(QStringLiteral("recipe_inj_config"))->subdir(24 * 4);
    CSubdirectory* injectors = core->specialDirectory(QStringLiteral("injector_config"))->subdir(0);
    const double recipe = fillRatio("fill recipe injectors", *frame, *tree, *list, recipeInjectors);
    const double worst = std::max(recipe, fillRatio("fill injectors", *frame, *tree, *list, injectors));

    delete frame;
    delete doc;
    return worst <= kTarget ? 0 : 1;
}
