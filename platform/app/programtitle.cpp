#include "platform/app/programtitle.h"

#include <QCoreApplication>
#include <QFileInfo>

QString programTitle()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
