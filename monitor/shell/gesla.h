#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class TfmMonitor;

// Stored passwords of the schemas VESK, MIVO_UTIL and RUZIVI of the current database. A stored password is
// never shown: its edit holds "*", which saves it unchanged; an empty edit saves an empty password.
class TfmGesla : public QWidget {
    Q_OBJECT
public:
    TfmGesla(TfmMonitor& context, QWidget* parent = nullptr);

    QLineEdit* edVesk;
    QLineEdit* edMivoutil;
    QLineEdit* edRuzivi;
    QPushButton* btShrani;
    QPushButton* btKonec;

    void FormCreate();
    void btShraniClick();
    void btKonecClick();

private:
    TfmMonitor& context_;
};
