#pragma once

#include <QString>

#include <functional>

class QWidget;

// The plain message boxes of the programs' windows. The programs use the platform's boxes; tests put a
// recorder in their place.
class Prompts {
public:
    virtual ~Prompts() = default;
    virtual void information(QWidget* parent, const QString& text);
    virtual void error(QWidget* parent, const QString& text);
    // A question with the buttons Yes and No; true when Yes is chosen.
    virtual bool question(QWidget* parent, const QString& text);
    // A question with the buttons Yes, No and Cancel.
    enum class Answer { Yes, No, Cancel };
    virtual Answer askYesNoCancel(QWidget* parent, const QString& text);

    // Runs a handler's work; an Oracle error or any other failure is shown in an error box and the window
    // goes on.
    void reportErrors(QWidget* parent, const std::function<void()>& work);
    // The same for automatic work (activation steps, timed refreshes): a session that runs another
    // thread's statement skips the work without a word, to be tried again the next time.
    void reportErrorsUnlessBusy(QWidget* parent, const std::function<void()>& work);
};
