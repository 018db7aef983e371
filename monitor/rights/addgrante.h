#pragma once

#include "monitor/shell/monitorchild.h"

#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class StringGrid;
class TfmMonitor;

namespace oracle {
class Query;
}

// "ADD/REMOVE GRANTE": for one owner, object type and grantee (a user or a role), the rights the grantee
// holds on each object; chosen rights are granted or revoked on the selected objects.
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
    oracle::Query* quObjPrivs;
    oracle::Query* quDyn;

    void FormActivate() override;
    void cbTypeChange(const QString& typed);
    void btGrantRefreshClick();
    void btGrantRightsClick();
    void btRemoveRightsClick();

private:
    void setTexts() override;
    QStringList names(const QString& sql);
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
