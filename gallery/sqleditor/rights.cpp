// The rights granting in the gallery: a grant to a role that failed on two objects.

#include "gallery/sqleditor/editorgallery.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/rights/grantall.h"
#include "tests/fixtures/windowwaiting.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using gallery::expect;
using gallery::processEvents;

void scriptRightsDatabase(EditorFixture& fixture)
{
    fixture.server->onPattern("dodelipravice\\(niz\\)")
        .out("VIZHOD", QStringLiteral("PARTNER - ORA-01917: user or role 'PLV_BRANJE' does not exist\r\n"
                                      "RACUN - ORA-01917: user or role 'PLV_BRANJE' does not exist\r\n"));
}

void shootRightsWindows(EditorGallery& editor)
{
    editor.gallery.promise({QStringLiteral("rights_errors")});
    scriptRightsDatabase(editor.fixture);
    auto* window = new TfmGrantAll(editor.main);
    window->edOwner->setText(QStringLiteral("VESK"));
    window->edTip->setText(QStringLiteral("TABLE"));
    window->edPravice->setText(QStringLiteral("SELECT"));
    window->edUporabnik->setText(QStringLiteral("PLV_BRANJE"));
    window->show();
    window->btGrantee->click();
    fixtures::answered(*window->wait);
    processEvents(100);
    expect(window->laAction->text() == QLatin1String("ERRORS") && window->meError->isVisible(),
           "the rights window lists the two objects that failed");
    editor.gallery.shoot(window, QStringLiteral("rights_errors"));
    delete window;
}
