#pragma once

#include <QWidget>

class QTabWidget;
class QTextEdit;
class QToolButton;

// The worksheet's help page: optimizer hints with examples, and examples of SELECT statements.
class TWsHelpPage : public QWidget {
    Q_OBJECT
public:
    explicit TWsHelpPage(QWidget* parent = nullptr);

    void shHelpHintClick();
    void spSelExpClick();

    QToolButton* shHelpHint = nullptr;
    QToolButton* spSelExp = nullptr;
    QTabWidget* pcHelp = nullptr;
    QWidget* TabHelpHints = nullptr;
    QTextEdit* meHelpHints = nullptr;
    QWidget* tabHelpSelect = nullptr;
    QTextEdit* meHelpSelect = nullptr;
};
