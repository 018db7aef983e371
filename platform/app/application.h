#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// The program's application object. Every event, timer tick and queued slot call passes through notify();
// an exception that escapes its handler ends only that handler: it is shown in an error box and the
// program goes on. A SilentAbort ends the handler without a box.
class Application : public QApplication {
    Q_OBJECT
public:
    // Shows the text of an exception that escaped an event handler.
    using ErrorPresenter = std::function<void(const QString& message)>;

    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Replaces the error box (tests capture the message instead); an empty presenter restores the box.
    void setErrorPresenter(ErrorPresenter presenter);

    // The text shown for an exception: its message, or a fixed text for exceptions that carry none.
    static QString messageOf(const std::exception_ptr& error);

    // The modal error box used unless a presenter is set; without a display the message is recorded instead.
    static void showErrorBox(const QString& message);

private:
    void present(const std::exception_ptr& error);

    ErrorPresenter presenter_;
};
