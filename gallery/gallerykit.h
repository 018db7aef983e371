#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace gallery {

// Lets the event loop run for `milliseconds`, so that windows lay out and paint.
void processEvents(int milliseconds = 50);
// Runs the event loop until `condition` holds; false when it did not within `milliseconds`.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000);
// A picture that does not show what its name says is a failure of the gallery: throws with `what`.
void expect(bool shown, const char* what);

// Writes windows as the screen shows them, each under a title bar that carries its caption, into one
// folder. Each family promises the names of its pictures; a promised picture not written, or written
// empty, is a failure.
class Gallery {
public:
    explicit Gallery(const QString& folder);

    void promise(const QStringList& names);
    void shoot(QWidget* window, const QString& name);

    const QStringList& written() const { return written_; }
    // The promised pictures that are missing or empty.
    QStringList missing() const;

private:
    QString folder_;
    QStringList promised_;
    QStringList written_;
};

// The common main of the gallery programs: checks the arguments, creates the offscreen application and the
// folder, runs `shoot` and prints the pictures written; a failure is printed and ends the program with 1.
// `shoot` returns the unexpected events it saw (messages, unanswered statements).
int runGallery(int argc, char* argv[], const std::function<QStringList(Gallery&)>& shoot);

} // namespace gallery
