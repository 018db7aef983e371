#include "sqleditor/core/shell/editorwindow.h"

#include "sqleditor/core/shell/mainwindow.h"

#include <QLatin1String>

bool slovenianTexts(const TfmMain& context)
{
    return context.currLanguage == QLatin1String("SLO");
}
