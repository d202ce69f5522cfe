#include "core/translation/LgxLiterals.h"

#include "core/app/CDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace LgxLiterals {

bool load(const QString& path, QStringList& texts, QString& error)
{
    texts.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The literal list %1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    // The list is a few hundred kilobytes; anything far larger is not it.
    const QByteArray bytes = file.read(8 << 20);
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (lines.size() != kCount || lines.last() != lastText()) {
        error = QStringLiteral("The literal list %1 is damaged: it must hold %2 texts ending in \"%3\".")
                    .arg(path)
                    .arg(kCount)
                    .arg(lastText());
        return false;
    }
    texts = lines;
    return true;
}

const QStringList& builtIn(QString* error)
{
    static QStringList texts;
    static QString loadError;
    static QString loadedFrom;
    // The user's data folder holds only the default databases; the list then comes
    // from the shared files installed with the program.
    QString path = CDataFolder::pathOf(fileName());
    if (!QFileInfo::exists(path))
        path = QDir(CDataFolder::installedShareFolder()).filePath(fileName());
    if (texts.isEmpty() || loadedFrom != path) {
        loadedFrom = path;
        loadError.clear();
        if (!load(path, texts, loadError))
            texts.clear();
    }
    if (error)
        *error = loadError;
    return texts;
}

} // namespace LgxLiterals
