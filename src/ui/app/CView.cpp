/*
 * A view joins its document's view list while it lives; a null document skips both steps.
 */
#include "ui/app/CView.h"

#include "ui/app/CDocument.h"

CView::CView(CDocument* document)
    : m_document(document)
{
    if (m_document)
        m_document->addView(this);
}

CView::~CView()
{
    if (m_document)
        m_document->removeView(this);
}
