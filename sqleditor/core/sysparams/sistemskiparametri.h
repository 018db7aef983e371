#pragma once

#include "common/openwork.h"
#include "sqleditor/core/shell/editorwindow.h"

#include "platform/widgets/dbnavigator.h"
#include "sqleditor/core/sysparams/paramrules.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TfmMain;
class TThemedDBGrid;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
}
namespace widgets {
class DataSource;
class TDBComboBox;
class TDBEdit;
class TDBMemo;
}

// The system parameters of the tool schema (MIVO_UTIL.SISTEMSKI_PARAMETRI), shown modally: the master
// definitions of partner "SETUP" on the page "Definicija", their copy to one partner, and that partner's
// values on the page "Vnos", each checked against its definition before it is posted. A value that does not
// fit stops the post and stays in its field; nothing is rolled back. All on the main session: the lists and
// the copy (each definition's check and its write one after another, then the commit and the partner's list)
// run in the background through `paWait`; closing the window meanwhile breaks the statement and closes.
class TfmSistemskiParametri : public EditorWindow<QDialog>, public OpenWorkOwner {
    Q_OBJECT
public:
    explicit TfmSistemskiParametri(TfmMain& context, QWidget* parent = nullptr);
    ~TfmSistemskiParametri() override;

    // Open work on the main session: a posted value whose commit was cancelled or refused.
    oracle::Session* openWorkSession() const override;
    OpenWork openWork() const override;
    QString openWorkName() const override { return windowTitle(); }
    void sendOpenWork() override;
    void openWorkEnded(OpenWorkEnd end) override;

    // ---- handlers ----
    void FormCreate();
    void btOsveziClick();
    void btVnosOsveziClick();
    void btNovPartnerClick();
    void dbnSisParClick(widgets::TDBNavigator::Button button);
    bool DBNVnosBeforeAction(widgets::TDBNavigator::Button button);
    void DBGrid2CellClick();
    void btKonecClick();

    // A list or the copy runs on the server.
    bool busy() const;

    // ---- components ----
    oracle::DataSet* quSisPar = nullptr;
    widgets::DataSource* dsSisPar = nullptr;
    oracle::Query* quPreveri = nullptr;
    oracle::Query* quInsert = nullptr;
    oracle::Query* quUpdate = nullptr;
    oracle::Query* quCommit = nullptr;
    WindowWait* paWait = nullptr;
    QTabWidget* pcStrani = nullptr;
    QWidget* tabDefinicija = nullptr;
    QWidget* tabVnos = nullptr;
    // page "Definicija"
    TThemedDBGrid* DBGrid1 = nullptr;
    widgets::TDBEdit* dbeParIme = nullptr;
    widgets::TDBComboBox* dbeParTip = nullptr;
    widgets::TDBEdit* dbeIzbira = nullptr;
    widgets::TDBEdit* dbeVnosDef = nullptr;
    widgets::TDBEdit* dbePartner = nullptr;
    widgets::TDBEdit* dbeDatumIpl = nullptr;
    widgets::TDBEdit* dbeUserIpl = nullptr;
    widgets::TDBNavigator* dbnSisPar = nullptr;
    QLineEdit* edParam = nullptr;
    QPushButton* btOsvezi = nullptr;
    QPushButton* btKonec = nullptr;
    // page "Vnos"
    TThemedDBGrid* DBGrid2 = nullptr;
    widgets::TDBEdit* DBEParameter = nullptr;
    widgets::TDBComboBox* DBComboBox1 = nullptr;
    widgets::TDBEdit* DBEMoznostIzbire = nullptr;
    widgets::TDBEdit* dbeParVred1 = nullptr;
    widgets::TDBEdit* dbeParVred2 = nullptr;
    widgets::TDBEdit* dbeParVred3 = nullptr;
    widgets::TDBMemo* DBEParMemo = nullptr;
    widgets::TDBNavigator* DBNVnos = nullptr;
    QLineEdit* edPartner = nullptr;
    QLineEdit* edParamFLT = nullptr;
    QPushButton* btVnosOsvezi = nullptr;
    QPushButton* btNovPartner = nullptr;
    QPushButton* Button1 = nullptr;

    // ---- texts ----
    QString nizNiPartnerja;
    QString nizShraniSpremembe;
    QString nizNiShranjeno;

protected:
    void setTexts() override;
    void reject() override;

private:
    // Commits a post; a refused commit keeps the value on the page in edit and says so.
    void commitPost();
    bool m_uncommitted = false; // a post waits for its commit
    bool m_sending = false;     // the guard posts the edit and commits it with the other work
    void buildDefinicija();
    void buildVnos();
    bool CheckValue(const QString& value);
    void ShowValueFields();
    // Checks the shown values of the current record in the order 1, 2, 3, up to the first that does not fit.
    bool valuesFit();
    // Reopens the list for a partner and a name filter in the background; `then` runs once it is open.
    void listParameters(const QString& partner, const QString& nameFilter, std::function<void()> then = {});
    // Runs `query` in the background and `then` on its answer; a failure is shown (a break is not) and ends
    // the chain.
    void step(oracle::Query& query, std::function<void()> then);
    // The copy of the master definitions to `partner`, from the definition at `index` on.
    struct Master {
        QString name;
        sysparams::Definition definition;
    };
    void copyDefinitions(std::shared_ptr<const QList<Master>> masters, qsizetype index, const QString& partner);
    void writeDefinition(std::shared_ptr<const QList<Master>> masters, qsizetype index, const QString& partner);
    // A record being edited is posted or dropped as the user chooses; false when the user stays with it.
    bool finishEditing();
    void checked(const std::function<void()>& work);

    QList<std::pair<QLabel*, const char*>> labels_;
    QFormLayout* vnosForm_ = nullptr;
};
