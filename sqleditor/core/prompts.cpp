/*
 * Shows information, error and yes/no message boxes, modal and titled with programTitle();
 * question() returns true for Yes alone, so closing the box counts as no.
 */
#include "sqleditor/core/prompts.h"

#include "platform/app/programtitle.h"

#include <QMessageBox>

void Prompts::information(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, programTitle(), text);
}

void Prompts::error(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, programTitle(), text);
}

bool Prompts::question(QWidget* parent, const QString& text)
{
    return QMessageBox::question(parent, programTitle(), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
