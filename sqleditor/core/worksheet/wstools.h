#pragma once

#include "sqleditor/core/worksheet/wsbuilders.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class TfmWorkSheet;

// The file dialogs of the worksheet's file commands (tests put their own in place). An empty name means
// the user cancelled.
class WsFileDialogs {
public:
    virtual ~WsFileDialogs() = default;
    virtual QString openFileName(QWidget* parent, const QString& folder);
    virtual QString saveFileName(QWidget* parent, const QString& folder);
};

// The worksheet's statement builders and editor tools: the procedure, select and help pages, the string
// literal conversion, the result grid as text, the live query, the macro keys and the Ctrl+D and Ctrl+T
// shortcuts of the editor, and opening and saving files. Created by the worksheet, it adds its pages,
// menu items and handlers to it.
class TWsEditorTools : public QObject {
    Q_OBJECT
public:
    explicit TWsEditorTools(TfmWorkSheet& sheet);

    void setFileDialogs(std::unique_ptr<WsFileDialogs> dialogs);
    void setMacroClock(WorksheetMacroKeys::Clock clock);

    void ExecuteFunction1Click();
    void PrepareSelectStatement1Click();
    void CovertDelphiString1Click();
    void spConvertToAsciiClick();
    void MakeQueryLive1Click();  // also the button btLive
    void Open2Click();
    void Save2Click();
    void SaveAs1Click();
    void spClearMemoClick();
    void spClearClick();
    void Help1Click();

    bool firstTimeFunc = true;
    QString currentFile;
    QString nizErrStr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createPages();
    void createMenu();
    void connectButtons();
    void setTexts();
    bool editorKeyPress(QEvent* event);
    void editorKeyRelease(QEvent* event);
    void insertAtCaret(const QString& text);
    void replaceEditorText(const QString& text);
    QStringList editorLines() const;
    void showFileCaption();
    void saveTo(const QString& path, bool output);
    void guarded(const std::function<void()>& work);

    TfmWorkSheet& m_sheet;
    std::unique_ptr<WsFileDialogs> m_dialogs;
    WorksheetMacroKeys m_macroKeys;
};
