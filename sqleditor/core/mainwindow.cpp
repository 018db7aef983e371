/*
 * Builds the main window as an MDI frame with a fixed name, caption and starting size.
 */
#include "sqleditor/core/mainwindow.h"

#include <QMdiArea>

TfmMain* fmMain = nullptr;

TfmMain::TfmMain(const QStringList& arguments, QWidget* parent) : QMainWindow(parent), mdiArea_(new QMdiArea(this))
{
    Q_UNUSED(arguments);
    setObjectName("fmMain");
    setWindowTitle("PL/SQL Editor");
    setCentralWidget(mdiArea_);
    resize(1000, 700);
}

TfmMain::~TfmMain() = default;
