#include "monitor/shell/gesla.h"

#include "common/kript.h"
#include "monitor/shell/monitorwindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* passwordEdit(QWidget* owner, const QString& name)
{
    auto* edit = new QLineEdit(QStringLiteral("*"), owner);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TfmGesla::TfmGesla(TfmMonitor& context, QWidget* parent)
    : QWidget(parent, Qt::Window),
      edVesk(passwordEdit(this, QStringLiteral("edVesk"))),
      edMivoutil(passwordEdit(this, QStringLiteral("edMivoutil"))),
      edRuzivi(passwordEdit(this, QStringLiteral("edRuzivi"))),
      btShrani(new QPushButton(QStringLiteral("Shrani"), this)),
      btKonec(new QPushButton(QStringLiteral("Konec"), this)),
      context_(context)
{
    setObjectName(QStringLiteral("fmGesla"));
    setWindowTitle(QStringLiteral("Gesla"));
    btShrani->setObjectName(QStringLiteral("btShrani"));
    btKonec->setObjectName(QStringLiteral("btKonec"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("VESK: "), edVesk);
    form->addRow(QStringLiteral("MIVO_UTIL :"), edMivoutil);
    form->addRow(QStringLiteral("RUZIVI :"), edRuzivi);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btShrani);
    buttons->addWidget(btKonec);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("( * pomeni, da se geslo ne spremeni"), this));
    layout->addWidget(new QLabel(QStringLiteral(" prazno pa , da je geslo prazno !)"), this));
    layout->addLayout(buttons);
    connect(btShrani, &QPushButton::clicked, this, &TfmGesla::btShraniClick);
    connect(btKonec, &QPushButton::clicked, this, &TfmGesla::btKonecClick);
    FormCreate();
}

void TfmGesla::FormCreate()
{
    const std::pair<QLineEdit*, QString> schemas[] = {
        {edVesk, QStringLiteral("VESK")}, {edMivoutil, QStringLiteral("MIVO_UTIL")}, {edRuzivi, QStringLiteral("RUZIVI")}};
    for (const auto& [edit, schema] : schemas) {
        if (TKript::vzemiGeslo(context_.currServer, schema).isEmpty())
            edit->clear();
    }
}

void TfmGesla::btShraniClick()
{
    TKript::shraniGesla(context_.currServer, edVesk->text(), edMivoutil->text(), edRuzivi->text());
    close();
}

void TfmGesla::btKonecClick()
{
    close();
}
