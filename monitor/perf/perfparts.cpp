#include "monitor/perf/perfparts.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/session.h"
#include "platform/widgets/datasource.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace perfparts {

oracle::DataSet* dataSet(oracle::Session* session, QObject* owner, const QString& name, const QStringList& sql)
{
    auto* set = new oracle::DataSet(session, owner);
    set->setObjectName(name);
    set->setSQL(sql);
    set->setReadOnly(true);
    return set;
}

void openListed(oracle::DataSet& dataSet)
{
    oracle::CallTimeLimit limit(*dataSet.session(), kListCallLimitMs);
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

QPushButton* button(QWidget* owner, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QCheckBox* checkBox(QWidget* owner, const QString& name, const QString& caption)
{
    auto* box = new QCheckBox(caption, owner);
    box->setObjectName(name);
    return box;
}

QLabel* label(QWidget* owner, const QString& name, const QString& caption)
{
    auto* l = new QLabel(caption, owner);
    l->setObjectName(name);
    return l;
}

TThemedDBGrid* grid(QWidget* owner, const QString& name, oracle::DataSet* dataSet)
{
    auto* g = new TThemedDBGrid(owner);
    g->setObjectName(name);
    g->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    g->setDataSource(new widgets::DataSource(dataSet, owner));
    return g;
}

} // namespace perfparts
