#include "sqleditor/core/shell/editorwindow.h"

#include "tests/sqleditor/editorfixture.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// The smallest editor window: one label with a text in both languages, counting its real activations.
template <class QtWindow>
class SampleWindow : public EditorWindow<QtWindow> {
public:
    SampleWindow(TfmMain& context, WindowClose close) : EditorWindow<QtWindow>(context, close)
    {
        laText = new QLabel(this);
        this->createWindow();
    }

    QLabel* laText;
    int activations = 0;

protected:
    void setTexts() override { laText->setText(this->text("Save changes?", "Shranim spremembe?")); }
    void FormActivate() override { ++activations; }
};

class EditorWindowBase : public EditorWindowTest {};

void activate(QWidget& window)
{
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());
}

} // namespace

TEST_F(EditorWindowBase, SetsItsTextsOnceInTheProgramsLanguage)
{
    const struct {
        const char* language;
        const char* shown;
    } cases[] = {{"", "Save changes?"}, {"ENG", "Save changes?"}, {"SLO", "Shranim spremembe?"}, {"slo", "Save changes?"}};
    for (const auto& c : cases) {
        main->currLanguage = c.language;
        SampleWindow<QWidget> window(*main, WindowClose::Hide);
        EXPECT_EQ(window.laText->text(), QString::fromUtf8(c.shown)) << c.language;
    }
}

TEST_F(EditorWindowBase, AFreeWindowIsDeletedOnCloseAndAHiddenOneWaitsToBeShownAgain)
{
    QPointer<SampleWindow<QMainWindow>> freed = new SampleWindow<QMainWindow>(*main, WindowClose::Free);
    QPointer<SampleWindow<QDialog>> hidden = new SampleWindow<QDialog>(*main, WindowClose::Hide);
    freed->show();
    hidden->show();
    freed->close();
    hidden->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(freed.isNull());
    ASSERT_FALSE(hidden.isNull());
    EXPECT_FALSE(hidden->isVisible());
    hidden->show();
    EXPECT_TRUE(hidden->isVisible());
    delete hidden.data();
}

TEST_F(EditorWindowBase, OnlyARealActivationReachesTheWindow)
{
    SampleWindow<QMainWindow> window(*main, WindowClose::Hide);
    window.show();
    activate(window);
    EXPECT_EQ(window.activations, 1);

    QMessageBox box(QMessageBox::Information, "Title", "Text", QMessageBox::Ok, &window);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &box, [&box] {
        if (box.isActiveWindow())
            box.accept();
    });
    closer.start(5);
    box.exec();
    closer.stop();
    activate(window);
    EXPECT_EQ(window.activations, 1) << "a message box closing over the window is no activation";

    QWidget other;
    other.show();
    activate(other);
    activate(window);
    EXPECT_EQ(window.activations, 2);
}
