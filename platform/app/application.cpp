#include "platform/app/application.h"

#include "platform/app/nodisplay.h"
#include "platform/app/programtitle.h"
#include "platform/app/silentabort.h"

#include <QMessageBox>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const SilentAbort&) {
        return false;
    } catch (...) {
        present(std::current_exception());
        return false;
    }
}

void Application::setErrorPresenter(ErrorPresenter presenter)
{
    presenter_ = std::move(presenter);
}

QString Application::messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        return text.isEmpty() ? QStringLiteral("Unknown error.") : text;
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

void Application::showErrorBox(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, programTitle(), message, QMessageBox::Ok, activeWindow());
    box.exec();
}

void Application::present(const std::exception_ptr& error)
{
    const QString message = messageOf(error);
    try {
        if (presenter_)
            presenter_(message);
        else if (NoDisplay::active())
            NoDisplay::record(message);
        else
            showErrorBox(message);
    } catch (...) {
        // An error box that cannot be shown must not take the program down with it.
    }
}
