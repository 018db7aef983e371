#pragma once

#include "platform/widgets/fieldlink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace widgets {

// Data-aware controls: each shows one field of the current record of its data source and writes what the
// user types back into it (the data set enters edit state on the first keystroke when the data source
// allows it; the value is written when the control loses the focus, when Enter is pressed, or before the
// record is posted). Without an active data set or field they are empty and read-only.

class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setDataField(name); }
    QString dataField() const { return m_link.dataField(); }
    void setDataReadOnly(bool on);
    // Writes pending input into the field now.
    void updateRecord();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showField();
    void userEdited();

    FieldLink m_link;
    bool m_dataReadOnly = false;
};

class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setDataField(name); }
    QString dataField() const { return m_link.dataField(); }
    void setDataReadOnly(bool on);
    void updateRecord();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void userEdited();

    FieldLink m_link;
    bool m_dataReadOnly = false;
    bool m_showing = false;
};

// Checked when the field's text equals one of the values of valueChecked (separated by ";", compared
// without regard to case), unchecked for one of valueUnchecked, partly checked for NULL or any other
// value. Clicking writes the first value of the list.
class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setDataField(name); }
    QString dataField() const { return m_link.dataField(); }
    void setValueChecked(const QString& values);
    void setValueUnchecked(const QString& values);
    QString valueChecked() const { return m_checked; }
    QString valueUnchecked() const { return m_unchecked; }

protected:
    void nextCheckState() override;

private:
    void showField();

    FieldLink m_link;
    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
};

// A combo box on a field: the items are the choices, the edit line (when editable) takes any text.
class TDBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setDataField(name); }
    QString dataField() const { return m_link.dataField(); }
    void updateRecord();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void userChose(int index);
    void userEdited();

    FieldLink m_link;
    bool m_showing = false;
};

} // namespace widgets
