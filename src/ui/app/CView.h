#pragma once

#include "ui/app/CCommandTarget.h"

#include <QtGlobal>

#include <optional>

class CDocument;
class QPrinter;
class QWidget;

// What every view of a document is besides its widget: a view class derives from a
// Qt widget and from CView, and returns itself from widget().
class CView : public CCommandTarget {
public:
    explicit CView(CDocument* document);
    ~CView() override;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    CDocument* document() const { return m_document; }
    virtual QWidget* widget() = 0;

    // Called once, when the frame is first shown with the document loaded.
    virtual void onInitialUpdate() { onUpdate(nullptr, 0); }
    // The document changed; hint says how, when the document knows.
    virtual void onUpdate(CView* sender, int hint)
    {
        (void)sender;
        (void)hint;
    }
    // Prints what this view prints on the given printer (Print Preview draws into
    // one); false when the view prints nothing.
    virtual bool printTo(QPrinter& printer)
    {
        (void)printer;
        return false;
    }
    virtual bool canPrint() const { return false; }
    // The parameter whose help the user asks for, when this view shows parameters.
    virtual std::optional<quint32> selectedParameterKey() const { return std::nullopt; }

    // Called by a document that goes before its views.
    void detachDocument() { m_document = nullptr; }

private:
    CDocument* m_document;
};
