/*
 * Binds four Qt input widgets to a field through a FieldLink each: its refresh signal leads to
 * showField(), and in the three text controls updateData leads to updateRecord(). The first user
 * edit asks the link for edit state; a refusal puts the field's value back, otherwise the link is
 * marked modified and updateRecord() later writes the text. Since edit() can refresh the control,
 * typed text is saved before the call and restored after it. A check box click or a combo box
 * choice is written at once.
 */
#include "platform/widgets/dbcontrols.h"

#include <QKeyEvent>

namespace widgets {

namespace {

// Entries are trimmed but the text is not: "Y; Yes" matches "yes", though not " yes".
bool matchesOneOf(const QString& text, const QString& values)
{
    const QStringList list = values.split(QLatin1Char(';'));
    for (const QString& value : list)
        if (text.compare(value.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString firstOf(const QString& values)
{
    return values.section(QLatin1Char(';'), 0, 0).trimmed();
}

} // namespace

// ---- TDBEdit

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(&m_link, &FieldLink::refresh, this, &TDBEdit::showField);
    connect(&m_link, &FieldLink::updateData, this, &TDBEdit::updateRecord);
    // textEdited comes from typing only, not from setText(), so showField() needs no guard here.
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::userEdited);
    showField();
}

void TDBEdit::setDataReadOnly(bool on)
{
    m_dataReadOnly = on;
    showField();
}

void TDBEdit::showField()
{
    setText(m_link.text());
    setReadOnly(m_dataReadOnly || !m_link.canModify());
}

void TDBEdit::userEdited()
{
    const QString typed = text();
    const int cursor = cursorPosition();
    // Once the link is modified, later keystrokes skip the request for edit state.
    if (!m_link.modified() && !m_link.edit()) {
        showField();
        return;
    }
    setText(typed);
    // setText() leaves the cursor at the end, which would disturb typing in the middle of the
    // text.
    setCursorPosition(cursor);
    m_link.setModified(true);
}

void TDBEdit::updateRecord()
{
    // Without pending input nothing is written, so merely passing through the control leaves the
    // field untouched.
    if (m_link.modified())
        m_link.setText(text());
}

void TDBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    updateRecord();
}

void TDBEdit::keyPressEvent(QKeyEvent* event)
{
    // Drops the pending input and consumes the key, so a surrounding dialog does not close. A
    // second Escape finds nothing pending and goes on to the base class.
    if (event->key() == Qt::Key_Escape && m_link.modified()) {
        m_link.setModified(false);
        showField();
        return;
    }
    // Written before the base class emits returnPressed, so its slots find the new value in the
    // field.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        updateRecord();
    QLineEdit::keyPressEvent(event);
}

// ---- TDBMemo

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    connect(&m_link, &FieldLink::refresh, this, &TDBMemo::showField);
    connect(&m_link, &FieldLink::updateData, this, &TDBMemo::updateRecord);
    connect(this, &QPlainTextEdit::textChanged, this, &TDBMemo::userEdited);
    showField();
}

void TDBMemo::setDataReadOnly(bool on)
{
    m_dataReadOnly = on;
    showField();
}

void TDBMemo::showField()
{
    // textChanged also fires for text set by code; without this flag a redisplay would count as
    // typing and request edit state.
    m_showing = true;
    setPlainText(m_link.text());
    m_showing = false;
    setReadOnly(m_dataReadOnly || !m_link.canModify());
}

void TDBMemo::userEdited()
{
    if (m_showing || m_link.modified())
        return;
    const QString typed = toPlainText();
    if (!m_link.edit()) {
        showField();
        return;
    }
    m_showing = true;
    setPlainText(typed);
    // setPlainText() puts the cursor at the start, so it is moved to the end for typing to go on.
    moveCursor(QTextCursor::End);
    m_showing = false;
    m_link.setModified(true);
}

void TDBMemo::updateRecord()
{
    if (m_link.modified())
        m_link.setText(toPlainText());
}

void TDBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    updateRecord();
}

// ---- TDBCheckBox

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent)
{
    setTristate(true);
    connect(&m_link, &FieldLink::refresh, this, &TDBCheckBox::showField);
    showField();
}

void TDBCheckBox::setValueChecked(const QString& values)
{
    m_checked = values;
    showField();
}

void TDBCheckBox::setValueUnchecked(const QString& values)
{
    m_unchecked = values;
    showField();
}

void TDBCheckBox::showField()
{
    const oracle::Field* field = m_link.field();
    Qt::CheckState state = Qt::PartiallyChecked;
    if (field && !field->isNull()) {
        const QString text = m_link.text();
        // The checked list is tried first, so a text found in both lists shows as checked.
        if (matchesOneOf(text, m_checked))
            state = Qt::Checked;
        else if (matchesOneOf(text, m_unchecked))
            state = Qt::Unchecked;
    }
    setCheckState(state);
    setEnabled(m_link.canModify());
}

// Replaces Qt's own toggling: the click changes the field, and the box follows when the link
// refreshes it. From the partly checked state a click writes the checked value.
void TDBCheckBox::nextCheckState()
{
    if (!m_link.edit())
        return;
    m_link.setText(checkState() == Qt::Checked ? firstOf(m_unchecked) : firstOf(m_checked));
}

// ---- TDBComboBox

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    connect(&m_link, &FieldLink::refresh, this, &TDBComboBox::showField);
    connect(&m_link, &FieldLink::updateData, this, &TDBComboBox::updateRecord);
    connect(this, &QComboBox::activated, this, &TDBComboBox::userChose);
    // lineEdit() is null until setEditable(true) has run, so the order in this constructor
    // matters.
    connect(lineEdit(), &QLineEdit::textEdited, this, &TDBComboBox::userEdited);
    showField();
}

void TDBComboBox::showField()
{
    m_showing = true;
    const QString text = m_link.text();
    // Matches the whole item text without regard to case. A value that is not among the items
    // gives -1, which clears the selection.
    const int index = findText(text, Qt::MatchFixedString);
    setCurrentIndex(index);
    // Comes after setCurrentIndex(), which rewrites the edit line; this way a value outside the
    // list is still shown exactly as stored.
    if (isEditable())
        setEditText(text);
    m_showing = false;
    setEnabled(m_link.canModify());
}

void TDBComboBox::userChose(int index)
{
    if (index < 0 || !m_link.edit()) {
        showField();
        return;
    }
    // A choice from the list is complete, so it does not wait for the focus to leave.
    m_link.setText(itemText(index));
}

void TDBComboBox::userEdited()
{
    if (m_showing || m_link.modified())
        return;
    const QString typed = currentText();
    if (!m_link.edit()) {
        showField();
        return;
    }
    // Restores the typed text that edit() may have replaced, with the flag up as in showField().
    m_showing = true;
    setEditText(typed);
    m_showing = false;
    m_link.setModified(true);
}

void TDBComboBox::updateRecord()
{
    if (m_link.modified())
        m_link.setText(currentText());
}

void TDBComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    updateRecord();
}

} // namespace widgets
