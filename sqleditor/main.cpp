#include "sqleditor/core/mainwindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    TfmMain window;
    fmMain = &window;
    window.show();
    const int result = app.exec();
    fmMain = nullptr;
    return result;
}
