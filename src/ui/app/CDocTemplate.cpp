/*
 * Splits a newline-separated document string into fields, then derives extensions, file matching
 * and dialog filters from the FilterExt and FilterName fields. Documents come from the document
 * factory and are tracked in this template's list. Frames come from the frame factory when one is
 * set; otherwise a plain CMdiChild is wrapped around a single view.
 */
#include "ui/app/CDocTemplate.h"

#include "ui/app/CDocument.h"
#include "ui/app/CMdiChild.h"
#include "ui/app/CView.h"

#include <QFileInfo>

CDocTemplate::CDocTemplate(int resourceId, const QString& docString, const QString& kindName)
    : m_resourceId(resourceId)
    , m_kindName(kindName)
{
    // An empty string leaves no fields, so hasDocString is false and every docString lookup gives
    // an empty string.
    if (!docString.isEmpty())
        m_fields = docString.split(QLatin1Char('\n'));
}

QString CDocTemplate::docString(DocStringIndex index) const { return m_fields.value(index); }

QStringList CDocTemplate::extensions() const
{
    QStringList out;
    // Example: " .TK4 ; tk4;.dat" gives TK4 and dat; tk4 is dropped as a case-insensitive
    // duplicate.
    for (QString ext : docString(FilterExt).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        ext = ext.trimmed();
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        if (!ext.isEmpty() && !out.contains(ext, Qt::CaseInsensitive))
            out << ext;
    }
    return out;
}

bool CDocTemplate::matchesFile(const QString& path) const
{
    // Only the first extension is the kind's own; further ones are what it can also read.
    const QStringList exts = extensions();
    if (exts.isEmpty())
        return false;
    return QFileInfo(path).suffix().compare(exts.first(), Qt::CaseInsensitive) == 0;
}

QString CDocTemplate::fileDialogFilter() const
{
    QString name = docString(FilterName);
    const int paren = int(name.indexOf(QLatin1Char('(')));
    // Text from the first parenthesis on is dropped, so "Config Files (*.x)" becomes "Config
    // Files"; a parenthesis at index 0 is kept.
    if (paren > 0)
        name = name.left(paren).trimmed();
    QStringList patterns;
    for (const QString& ext : extensions()) {
        // For TK4 the variants yield *.TK4 and then *.tk4; the duplicate produced by an
        // already-upper extension is skipped.
        for (const QString& variant : { ext, ext.toUpper(), ext.toLower() }) {
            const QString pattern = QStringLiteral("*.") + variant;
            if (!patterns.contains(pattern))
                patterns << pattern;
        }
    }
    return QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
}

CDocument* CDocTemplate::createDocument()
{
    if (!m_documentFactory)
        return nullptr;
    CDocument* document = m_documentFactory();
    if (document)
        addDocument(document);
    return document;
}

CMdiChild* CDocTemplate::createFrame(CDocument* document)
{
    // A frame factory takes precedence over the view factory.
    if (m_frameFactory)
        return m_frameFactory(document);
    if (!m_viewFactory)
        return nullptr;
    CView* view = m_viewFactory(document);
    if (!view)
        return nullptr;
    auto* frame = new CMdiChild(document, this);
    frame->setMainView(view);
    return frame;
}

void CDocTemplate::addDocument(CDocument* document)
{
    if (!m_documents.contains(document)) {
        m_documents.append(document);
        // Adding the same document twice neither duplicates the entry nor sets the template again.
        document->setDocTemplate(this);
    }
}

void CDocTemplate::removeDocument(CDocument* document) { m_documents.removeAll(document); }

QString CDocTemplate::nextUntitledTitle()
{
    QString name = docString(DocName);
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    // The counter only grows, so titles are not reused within one template's lifetime.
    return name + QString::number(++m_untitledCount);
}
