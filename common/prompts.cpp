#include "common/prompts.h"

#include "platform/app/programtitle.h"
#include "platform/oracle/oracleerror.h"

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

Prompts::Answer Prompts::askYesNoCancel(QWidget* parent, const QString& text)
{
    switch (QMessageBox::question(parent, programTitle(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

void Prompts::reportErrors(QWidget* parent, const std::function<void()>& work)
{
    try {
        work();
    } catch (const oracle::OracleError& failure) {
        error(parent, failure.text());
    } catch (const std::exception& failure) {
        error(parent, QString::fromLocal8Bit(failure.what()));
    }
}
