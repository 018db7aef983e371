/*
 * Tests the edit, memo, check box and combo box that are bound to one field of a data set. Each
 * control gets a data source and then a field name; from there the record fills the control, and
 * typing or clicking puts the data set into Edit. The controls differ in when their value reaches
 * the field: text waits for Enter or the post, while a click or a chosen item is written at once.
 * Simulated keys and clicks are used, and the update sent to the scripted server is checked for
 * the new value.
 */
#include "platform/widgets/dbcontrols.h"

#include "tests/platform/widgets/widgetstest.h"

#include <QTest>

using oracle::DataSet;
using namespace widgets;

namespace {

class DbControlsTest : public widgetstest::EmpTest {
protected:
    void SetUp() override
    {
        // Set before any test posts, so that the update is answered as having changed one row.
        server->onPattern("^update emp set").rowsProcessed(1);
        openEmp(3);
    }
    // Gives the value back if the update carried it, otherwise an invalid QVariant, so a missing
    // bind fails the comparison in the test.
    QVariant sentValue(const QString& value) const
    {
        const QVariantList binds = sent(QStringLiteral("update")).binds.values();
        return binds.contains(value) ? QVariant(value) : QVariant();
    }
};

} // namespace

TEST_F(DbControlsTest, EditFollowsTheRecordAndPostsWhatIsTyped)
{
    TDBEdit edit;
    edit.setDataSource(&source);
    // The lower-case name still finds the field ENAME.
    edit.setDataField(QStringLiteral("ename"));
    edit.show();
    EXPECT_EQ(edit.text(), QStringLiteral("EMP1"));
    emp.next();
    EXPECT_EQ(edit.text(), QStringLiteral("EMP2"));

    edit.setFocus();
    // With the old text selected, typing replaces it instead of adding to it.
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("KING"));
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    EXPECT_EQ(edit.text(), QStringLiteral("KING"));
    // The focus is still in the edit and Enter was not pressed, so the post itself has to collect
    // the typed text.
    emp.post();
    EXPECT_EQ(sentValue(QStringLiteral("KING")), QVariant(QStringLiteral("KING")));
    EXPECT_EQ(emp.fieldByName(QStringLiteral("ENAME"))->asString(), QStringLiteral("KING"));
}

TEST_F(DbControlsTest, EscapeDropsTheTypingAndEnterWritesTheField)
{
    TDBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("SAL"));
    edit.show();
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("12"));
    // Puts back the value the field still holds, as the typed "12" was never written to it.
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), QStringLiteral("100.5"));

    edit.selectAll();
    // The comma is read as a decimal sign; after Enter the edit shows the field's own form,
    // "7.25".
    QTest::keyClicks(&edit, QStringLiteral("7,25"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(emp.fieldByName(QStringLiteral("SAL"))->asFloat(), 7.25);
    EXPECT_EQ(edit.text(), QStringLiteral("7.25"));
}

TEST_F(DbControlsTest, ControlsAreReadOnlyWithoutSomethingToChange)
{
    // Three bindings side by side: a field that can't be changed but still shows its value, a name
    // the data set doesn't have, and an ordinary field as the contrast.
    TDBEdit rowId;
    rowId.setDataSource(&source);
    rowId.setDataField(QStringLiteral("ROWID"));
    TDBEdit unknown;
    unknown.setDataSource(&source);
    unknown.setDataField(QStringLiteral("NOSUCHFIELD"));
    TDBEdit name;
    name.setDataSource(&source);
    name.setDataField(QStringLiteral("ENAME"));
    EXPECT_TRUE(rowId.isReadOnly());
    EXPECT_EQ(rowId.text(), QStringLiteral("AAA1"));
    EXPECT_TRUE(unknown.isReadOnly());
    EXPECT_FALSE(name.isReadOnly());

    // Without auto edit a key press may not start an edit, so the typed "X" is dropped and the old
    // text stays.
    source.setAutoEdit(false);
    name.show();
    name.setFocus();
    QTest::keyClicks(&name, QStringLiteral("X"));
    EXPECT_EQ(emp.state(), DataSet::State::Browse);
    EXPECT_EQ(name.text(), QStringLiteral("EMP1"));

    // A disabled source blanks its controls and locks them, although the data set is still open.
    source.setEnabled(false);
    EXPECT_EQ(name.text(), QString());
    EXPECT_TRUE(name.isReadOnly());
    // Closed while the source is disabled, so enabling it again must find no record and leave the
    // text empty.
    emp.close();
    source.setEnabled(true);
    EXPECT_EQ(name.text(), QString());
}

TEST_F(DbControlsTest, MemoWritesItsTextBeforeThePost)
{
    TDBMemo memo;
    memo.setDataSource(&source);
    memo.setDataField(QStringLiteral("ENAME"));
    memo.show();
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("EMP1"));
    memo.setFocus();
    memo.selectAll();
    QTest::keyClicks(&memo, QStringLiteral("AB"));
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    // Nothing but the post follows the typing, so the memo's text must be written to the field
    // before the update is built.
    emp.post();
    EXPECT_EQ(sentValue(QStringLiteral("AB")), QVariant(QStringLiteral("AB")));
}

TEST_F(DbControlsTest, CheckBoxShowsAndWritesItsValues)
{
    TDBCheckBox box;
    box.setDataSource(&source);
    // A list separated by semicolons: any of its values shows as checked.
    box.setValueChecked(QStringLiteral("EMP1;EMP3"));
    box.setValueUnchecked(QStringLiteral("EMP2"));
    box.setDataField(QStringLiteral("ENAME"));
    const Qt::CheckState expected[] = {Qt::Checked, Qt::Unchecked, Qt::Checked};
    for (int record = 0; record < 3; ++record) {
        emp.setRecNo(record);
        EXPECT_EQ(box.checkState(), expected[record]) << record;
    }
    // The data set is still at its third record, whose COMM matches neither list, which gives the
    // third state.
    box.setDataField(QStringLiteral("COMM"));
    EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);

    box.setDataField(QStringLiteral("ENAME"));
    emp.setRecNo(1);
    box.show();
    // Checking writes the first value of the list, so "EMP2" becomes "EMP1" and not "EMP3".
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    EXPECT_EQ(box.checkState(), Qt::Checked);
    EXPECT_EQ(emp.fieldByName(QStringLiteral("ENAME"))->asString(), QStringLiteral("EMP1"));
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    EXPECT_EQ(box.checkState(), Qt::Unchecked);
    EXPECT_EQ(emp.fieldByName(QStringLiteral("ENAME"))->asString(), QStringLiteral("EMP2"));
}

TEST_F(DbControlsTest, ComboBoxWritesTheChosenItem)
{
    TDBComboBox combo;
    combo.addItems({QStringLiteral("CLERK"), QStringLiteral("EMP2"), QStringLiteral("MANAGER")});
    combo.setDataSource(&source);
    combo.setDataField(QStringLiteral("ENAME"));
    emp.setRecNo(1);
    // The index follows the item whose text equals the field value, "EMP2" at position 1.
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.currentText(), QStringLiteral("EMP2"));
    combo.show();
    combo.setFocus();
    // One step down selects "MANAGER", and the field has it before any post.
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(emp.state(), DataSet::State::Edit);
    EXPECT_EQ(emp.fieldByName(QStringLiteral("ENAME"))->asString(), QStringLiteral("MANAGER"));
    emp.post();
    EXPECT_EQ(sentValue(QStringLiteral("MANAGER")), QVariant(QStringLiteral("MANAGER")));
}
