#pragma once

#include "ui/app/CMdiChild.h"

#include <QtGlobal>

#include <optional>

class CDirectory;
class CSubdirectory;
class QSplitter;

// The frame of a configuration: the directory tree beside the parameter list, and
// the selection both share (current directory, subdirectory and row).
class CChildFrame : public CMdiChild {
    Q_OBJECT

public:
    // treeView goes in the left pane, listView (the active view) in the right one.
    CChildFrame(
        CDocument* document, CDocTemplate* docTemplate, CView* treeView, CView* listView, QWidget* parent = nullptr);

    CView* treeView() const { return m_tree; }
    CView* listView() const { return m_list; }
    QSplitter* splitter() const { return m_splitter; }

    CDirectory* currentDirectory() const { return m_directory; }
    void setCurrentDirectory(CDirectory* directory) { m_directory = directory; }
    CSubdirectory* currentSubdirectory() const { return m_subdirectory; }
    void setCurrentSubdirectory(CSubdirectory* subdirectory) { m_subdirectory = subdirectory; }
    qint32 currentRow() const { return m_row; }
    void setCurrentRow(qint32 row) { m_row = row; }

    // Moves the focus from one pane to the other.
    void focusOtherPane();
    // The whole configuration, as Print prints it when no selection is asked for.
    bool canPrint() const override;
    bool printTo(QPrinter& printer) override;

    // The key of the parameter selected in the list, for the help command.
    std::optional<quint32> selectedParameterKey() const;

private:
    CView* m_tree;
    CView* m_list;
    QSplitter* m_splitter;
    CDirectory* m_directory = nullptr;
    CSubdirectory* m_subdirectory = nullptr;
    qint32 m_row = 0;
};
