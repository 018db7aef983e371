#pragma once

#include "monitor/shell/monitorchild.h"

#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class StringGrid;
class TfmMonitor;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
struct RunAnswer;
}

// "ADD/REMOVE GRANTE": for one owner, object type and grantee (a user or a role), the rights the grantee
// holds on each object; chosen rights are granted or revoked on the selected objects. Its lists and its
// GRANT and REVOKE statements run in the background (`paWait`), the statements one after another.
class TfmAddGrante : public MonitorChild {
    Q_OBJECT
public:
    explicit TfmAddGrante(TfmMonitor& context);

    QComboBox* cbUser;
    QComboBox* cbType;
    QLineEdit* edObject;
    QComboBox* cbGranteUser;
    QComboBox* cbGranteRole;
    QListWidget* cblRights;
    QPushButton* btGrantRights;
    QPushButton* btRemoveRights;
    QCheckBox* cbAutoRefresh;
    QPushButton* btGrantRefresh;
    QCheckBox* cbWithout;
    StringGrid* sgGrante;
    QPushButton* btGrantExit;
    oracle::DataSet* quObjPrivs;
    oracle::DataSet* quNames; // the users and the roles for the combo boxes
    oracle::Query* quDyn;
    WindowWait* paWait;

    void FormActivate() override;
    void cbTypeChange(const QString& typed);
    void btGrantRefreshClick();
    void btGrantRightsClick();
    void btRemoveRightsClick();

private:
    void setTexts() override;
    // Reads the names `sql` lists in the background and hands them to `then`.
    void readNames(const QString& sql, std::function<void(const QStringList&)> then);
    // Shows a failure the user did not ask for with Break; true when the statement worked.
    bool shown(const oracle::RunAnswer& answer);
    // Runs statements[at] and the rest of them, asking after a failure whether to go on.
    void applyNext(QStringList statements, int at);
    void fillCombo(QComboBox* combo, const QStringList& items, const QString& text);
    QString grantee() const;
    // Empties the grid once the owner, type or grantee shown differ from those it was listed for.
    void listingChanged();
    // Grants or revokes the checked rights on the selected lines, for the owner, type and grantee they were
    // listed for.
    void ApplyRights(const QString& verb, const QString& preposition);

    // What the grid was listed for.
    struct Listing {
        QString owner;
        QString type;
        QString grantee;
    };
    std::optional<Listing> listed_;
};
