#include "sqleditor/core/mainwindow.h"

#include <QMdiArea>

TfmMain* fmMain = nullptr;

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent), mdiArea_(new QMdiArea(this))
{
    setObjectName("fmMain");
    setWindowTitle("PL/SQL Editor");
    setCentralWidget(mdiArea_);
    resize(1000, 700);
}
