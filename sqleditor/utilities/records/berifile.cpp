/*
 * Lets the user name a directory and a file on the database server and shows the file's text
 * read-only. The constructor prepares two PL/SQL blocks with their binds, builds the controls and
 * ends with FormCreate(), which runs the first block to fill in the directory. A click on Read
 * passes both edits to the second block and takes the text from its retNiz bind. Both blocks run
 * through paWait, so their results are used in callbacks and not after the call.
 */
#include "sqleditor/utilities/records/berifile.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/query.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/records/recordslogic.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmBeriFile::TfmBeriFile(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmBeriFile"));
    setWindowFlag(Qt::Window);
    resize(760, 540);
    paWait = new WindowWait(this);
    quBeriPot = new oracle::Query(fmMain.osOracle, this);
    quBeriPot->setObjectName(QStringLiteral("quBeriPot"));
    quBeriPot->setSQL(records::logFolderBlock());
    // The block hands the folder back in this bind, which FormCreate() reads after the run.
    quBeriPot->declareVariable(QStringLiteral("retPot"), oracle::VariableType::String);
    quBeri = new oracle::Query(fmMain.osOracle, this);
    quBeri->setObjectName(QStringLiteral("quBeri"));
    quBeri->setSQL(records::readFileBlock());
    quBeri->declareVariable(QStringLiteral("direktorij"), oracle::VariableType::String);
    quBeri->declareVariable(QStringLiteral("datoteka"), oracle::VariableType::String);
    // The whole text comes back in this one bind, hence the long type.
    quBeri->declareVariable(QStringLiteral("retNiz"), oracle::VariableType::LongString);

    edPath = windowparts::lineEdit(this, QStringLiteral("edPath"));
    edFileName = windowparts::lineEdit(this, QStringLiteral("edFileName"));
    meTekst = new QPlainTextEdit(this);
    meTekst->setObjectName(QStringLiteral("meTekst"));
    meTekst->setReadOnly(true);
    meTekst->setLineWrapMode(QPlainTextEdit::NoWrap);
    btRead = windowparts::button(this, QStringLiteral("btRead"), QString());
    btRead->setDefault(true);
    btExit = windowparts::button(this, QStringLiteral("btExit"), QString());

    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    top->addWidget(windowparts::label(this, QStringLiteral("laPath")), 0, 0);
    top->addWidget(edPath, 0, 1);
    top->addWidget(windowparts::label(this, QStringLiteral("laFileName")), 1, 0);
    top->addWidget(edFileName, 1, 1);
    top->addWidget(btRead, 0, 2);
    top->addWidget(btExit, 1, 2);
    layout->addLayout(top);
    layout->addWidget(meTekst, 1);

    // Read is the control here that starts a statement on the session; Exit is left out of the
    // list.
    paWait->setSessionControls({btRead});
    // This catches what the click itself throws; an error in the statement's answer is shown by
    // the callback in btReadClick().
    connect(btRead, &QPushButton::clicked, this, [this] { fmMain.prompts().reportErrors(this, [this] { btReadClick(); }); });
    // Enter goes through the button's click(), which does nothing while the button is disabled.
    connect(edFileName, &QLineEdit::returnPressed, btRead, &QPushButton::click);
    connect(btExit, &QPushButton::clicked, this, &QWidget::close);
    // The labels, buttons and paWait must exist before setTexts() runs, as it uses them unchecked.
    createWindow();
    fmMain.prompts().reportErrors(this, [this] { FormCreate(); });
}

void TfmBeriFile::setTexts()
{
    setWindowTitle(text("Read  Oracle's file", "Prikaži Oracle datoteko"));
    // The label is found by its object name, which must stay the same as in the constructor:
    // findChild() returns null for an unknown name.
    findChild<QLabel*>(QStringLiteral("laPath"))->setText(text("Directory:", "Direktorij"));
    findChild<QLabel*>(QStringLiteral("laFileName"))->setText(text("File Name:", "Datoteka"));
    btRead->setText(text("&Read", "&Beri"));
    btExit->setText(text("Exit", "&Konec"));
    paWait->setTexts(text("Running %1 s", "Izvajanje %1 s"), text("Break", "Prekini"));
}

void TfmBeriFile::FormCreate()
{
    // Without the host application's function the folder stays empty, to be typed, and the server says why.
    paWait->execute(*quBeriPot, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            // A break that the user pressed and that stopped the statement is not shown as an
            // error.
            if (!(answer.breakPressed && answer.broken()))
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        edPath->setText(quBeriPot->getVariable(QStringLiteral("retPot")).toString());
    });
}

void TfmBeriFile::btReadClick()
{
    quBeri->setVariable(QStringLiteral("direktorij"), edPath->text());
    quBeri->setVariable(QStringLiteral("datoteka"), edFileName->text());
    // Emptied so that the text of the former read is not carried into this run.
    quBeri->setVariable(QStringLiteral("retNiz"), QString());
    paWait->execute(*quBeri, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!(answer.breakPressed && answer.broken()))
                fmMain.prompts().error(this, answer.error->text());
            // The text of the file read before stays shown.
            return;
        }
        meTekst->setPlainText(records::viewerText(quBeri->getVariable(QStringLiteral("retNiz")).toString()));
    });
}
