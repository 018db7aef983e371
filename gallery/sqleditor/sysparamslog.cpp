// The system parameters window on both its pages and the host application's log viewer with a month's
// entries, in the gallery.

#include "gallery/sqleditor/editorgallery.h"

#include "platform/oracle/dataset.h"
#include "platform/widgets/dbcontrols.h"
#include "sqleditor/core/mivolog/logmodel.h"
#include "sqleditor/core/mivolog/mivolog.h"
#include "sqleditor/core/sysparams/sistemskiparametri.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>

#include <memory>

using gallery::expect;

namespace {

using oracle::FieldType;
using oracle::scripted::Call;
using oracle::scripted::Column;
using oracle::scripted::Response;
using oracle::scripted::Row;

// Feeds two windows from scripted answers and shoots them: a log handed out piece by piece from
// kLog, and parameter rows chosen by the partner bound to the query. Both sets of rules are
// installed before either window is opened, because the windows are answered from them when shown
// or refreshed. Each window is then driven through its own controls and checked before its
// pictures are taken. In kLog a line starting with ## opens an entry and the indented lines below
// it are its description, which makes four entries.
const QString kLog = "##02 07:58:12/NOVAKA/OBRACUN PLAC/trajanje 184 s\r\n"
                     "  obdobje 11.2026, 1.284 delavcev\r\n"
                     "  zapisov v PLACE_OBR: 38.520\r\n"
                     "##02 10:14:40/KRAJNCM/ZAKLEP/\r\n"
                     "  tabela RACUNI zaklenjena 62 s\r\n"
                     "  seja 417 (PC-RACUNOVODSTVO)\r\n"
                     "##03 16:02:05/BATCH/FAKTURIRANJE/\r\n"
                     "  izdanih racunov: 2.915\r\n"
                     "  trajanje 1.422 s\r\n"
                     "##04 09:31:55/ZUPANB/IZVOZ DDV/\r\n"
                     "  datoteka DDV_2026_11.xml\r\n";

void scriptLogPackage(EditorFixture& fixture)
{
    fixture.server->onPattern("select val1_107 from vesk.pr107par where attr_007='LogDirPath'")
        .returns({{"VAL1_107"}}, {{"/u01/vesk/log"}});
    // The read position is shared because the answering lambda outlives this function and must
    // keep its place from one call to the next.
    auto at = std::make_shared<qsizetype>(0);
    // Each call returns the next 100 characters, and the last piece is simply shorter. Pieces
    // ignore line ends: the first one stops inside the third line of kLog, so the text is whole
    // only once they are joined. When nothing is left the answer is END and the position returns
    // to 0, so that another refresh reads the log from the start.
    fixture.server->onPattern("vesk.pckOsnUtil.MIVO_showLog").answers([at](const Call&) {
        Response response;
        if (*at >= kLog.size()) {
            response.outValues.insert("RETNIZ", QStringLiteral("END"));
            *at = 0;
        } else {
            response.outValues.insert("RETNIZ", kLog.mid(*at, 100));
            *at += 100;
        }
        return response;
    });
}

void scriptParameters(EditorFixture& fixture)
{
    QList<Column> columns{{"ROWID"}, {"PARAM_PARTNER"}, {"PARAM_IME"}, {"PARAM_TIP"}, {"PARAM_NABOR"},
                          {"PARAM_VNOS_VREDNOSTI"}, {"PARAM_VRED1"}, {"PARAM_VRED2"}, {"PARAM_VRED3"},
                          {"PARAM_MEMO", FieldType::Long}, {"DATUMIPL", FieldType::Date}, {"USER_IPL"}};
    const QDateTime entered(QDate(2026, 10, 5), QTime(0, 0));
    auto row = [entered](const char* id, const char* partner, const char* name, const char* type, const char* allowed,
                         const char* entry, const char* value1, const char* value2, const char* memo) {
        // The values must stay in the order of columns, twelve of each. The third value is null in
        // every row, and the date and user are the same throughout.
        return Row{id, partner, name, type, allowed, entry, value1, value2, QString(), memo, entered, "MIV"};
    };
    const QList<Row> setup{row("AAAR1", "SETUP", "DNI_ZAPADLOSTI", "N", "", "1", "", "", ""),
                           row("AAAR2", "SETUP", "IZPIS_RACUNA", "C", "PDF,TISK,EPOSTA", "12", "", "", ""),
                           row("AAAR3", "SETUP", "ZACETEK_OBDOBJA", "D", "", "1", "", "", ""),
                           row("AAAR4", "SETUP", "OPOMBA_RACUNA", "C", "", "M", "", "", "")};
    // The same four names as in setup, now with values. The entry code goes with what is filled
    // in: 1 has the first value, 12 the first two, M only the memo.
    const QList<Row> partner{row("AAAR11", "KOVINAR", "DNI_ZAPADLOSTI", "N", "", "1", "30", "", ""),
                             row("AAAR12", "KOVINAR", "IZPIS_RACUNA", "C", "PDF,TISK,EPOSTA", "12", "PDF", "EPOSTA", ""),
                             row("AAAR13", "KOVINAR", "ZACETEK_OBDOBJA", "D", "", "1", "01.01.2026", "", ""),
                             row("AAAR14", "KOVINAR", "OPOMBA_RACUNA", "C", "", "M", "", "",
                                 "Plačilo na TRR SI56 0201 0001 2345 678.")};
    // The lambda copies the columns and rows, since it is called after this function has returned.
    // PARTNER bound as SETUP gets the definitions; any other partner gets KOVINAR's rows.
    fixture.server->onPattern("from mivo_util\\.sistemski_parametri xxx where").answers([=](const Call& call) {
        Response response;
        response.columns = columns;
        response.rows = call.binds.value("PARTNER").toString() == "SETUP" ? setup : partner;
        return response;
    });
}

} // namespace

void shootSysParamsLogWindows(EditorGallery& editor)
{
    editor.gallery.promise({"mivolog_entries", "sysparams_definicija", "sysparams_vnos"});
    scriptLogPackage(editor.fixture);
    scriptParameters(editor.fixture);

    auto* log = new TfmMivoLog(editor.main);
    log->resize(760, 520);
    log->show();
    log->edMonth->setText("11");
    log->edYear->setText("2026");
    log->btRefresh->click();
    // Row 2 is expected to show the lock entry of 02 10:14:40, which is second in kLog; that fits
    // a list running from the latest entry to the earliest. The description must hold the indented
    // lines but not the heading, hence the check that ZAKLEP is absent.
    log->sgPrikaz->setCurrentIndex(log->logModel->index(2, 0));
    expect(log->logModel->rowCount() == 4 && log->meOpis->toPlainText().contains("ZAKLEP") == false
               && log->meOpis->toPlainText().contains("tabela RACUNI"),
           "four entries, the third one's description");
    editor.gallery.shoot(log, "mivolog_entries");
    log->close();

    auto* parameters = new TfmSistemskiParametri(editor.main);
    parameters->resize(780, 560);
    parameters->show();
    gallery::waitFor([parameters] { return !parameters->busy(); });
    expect(parameters->quSisPar->recordCount() == 4, "four master definitions");
    parameters->quSisPar->locate("PARAM_IME", "IZPIS_RACUNA");
    editor.gallery.shoot(parameters, "sysparams_definicija");
    parameters->pcStrani->setCurrentWidget(parameters->tabVnos);
    parameters->edPartner->setText("KOVINAR");
    parameters->btVnosOsvezi->click();
    // The refresh asks for KOVINAR's rows in place of the definitions, so the wait comes first and
    // the record is located again afterwards.
    gallery::waitFor([parameters] { return !parameters->busy(); });
    parameters->quSisPar->locate("PARAM_IME", "IZPIS_RACUNA");
    // IZPIS_RACUNA has entry code 12, so the second field is offered and the third is not.
    // isHidden() looks at the field's own state and does not depend on whether its parents are on
    // screen.
    expect(!parameters->dbeParVred2->isHidden() && parameters->dbeParVred3->isHidden(),
           "the partner's values, two of them asked for");
    editor.gallery.shoot(parameters, "sysparams_vnos");
    parameters->close();
}
