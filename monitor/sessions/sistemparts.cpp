#include "monitor/sessions/sistemparts.h"

#include "monitor/shell/monitorwindow.h"
#include "monitor/sessions/sistem.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace sistemparts {

oracle::DataSet* dataSet(QObject* owner, const QString& name, const QStringList& sql)
{
    auto* set = new oracle::DataSet(fmMonitor->osOracle, owner);
    set->setObjectName(name);
    set->setSQL(sql);
    set->setReadOnly(true);
    return set;
}

void declareStrings(oracle::DataSet& dataSet, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        dataSet.declareVariable(QString::fromLatin1(name), oracle::VariableType::String);
}

void openListed(oracle::DataSet& dataSet)
{
    oracle::CallTimeLimit limit(*dataSet.session(), TfmSistem::kListCallLimitMs);
    dataSet.close();
    dataSet.open();
}

QLineEdit* lineEdit(QWidget* owner, const QString& name, const QString& text)
{
    auto* edit = new QLineEdit(text, owner);
    edit->setObjectName(name);
    return edit;
}

QLineEdit* upperEdit(QWidget* owner, const QString& name)
{
    QLineEdit* edit = lineEdit(owner, name);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
    return edit;
}

QPushButton* button(QWidget* owner, const QString& name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QCheckBox* checkBox(QWidget* owner, const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, owner);
    box->setObjectName(name);
    return box;
}

TThemedDBGrid* grid(QWidget* owner, const QString& name, widgets::DataSource* source, TThemedDBGrid::Options options)
{
    auto* g = new TThemedDBGrid(owner);
    g->setObjectName(name);
    g->setOptions(options);
    g->setDataSource(source);
    return g;
}

TThemedDBGrid* grid(QWidget* owner, const QString& name, oracle::DataSet* dataSet)
{
    return grid(owner, name, new widgets::DataSource(dataSet, owner));
}

} // namespace sistemparts
