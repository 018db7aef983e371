/*
 * Gives Qt's pending events a turn during long work.
 */
#include "monitor/analysis/analysisparts.h"

#include <QCoreApplication>

namespace analysisparts {

void processMessages()
{
    QCoreApplication::processEvents();
}

} // namespace analysisparts
