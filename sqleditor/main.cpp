#include "platform/app/application.h"
#include "sqleditor/core/mainwindow.h"

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    TfmMain window;
    fmMain = &window;
    window.show();
    const int result = app.exec();
    fmMain = nullptr;
    return result;
}
