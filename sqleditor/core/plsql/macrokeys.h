#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// The macro keys of the PL/SQL editor: a tapped macro key types its character on release, a key held longer
// than 0.2592 seconds types its macro text once.
class MacroKeys {
public:
    using Clock = std::function<std::chrono::microseconds()>;
    static constexpr std::chrono::microseconds holdTime{259200};

    // `keys` holds one character per macro, `texts` the macro texts in the same order.
    MacroKeys(QString keys, QStringList texts, Clock clock);

    // What the editor inserts at the caret.
    struct Insert {
        QString text;
        bool macro = false;  // a macro text, to be prepared before insertion
    };

    // A key press with its text (one character, or empty for keys without one). Returns true when the
    // editor must not handle the key itself; `out` receives what to insert first.
    bool press(const QString& text, QList<Insert>& out);
    // A key release that is not an auto-repeat. A release while only Alt or only Ctrl is held is ignored.
    void release(bool onlyAltOrCtrl, QList<Insert>& out);

    bool pending() const { return pending_; }
    bool lastMacro() const { return lastMacro_; }

private:
    QString keys_;
    QStringList texts_;
    Clock clock_;
    bool pending_ = false;
    QChar lastKey_;
    std::chrono::microseconds currNow_{0};
    bool lastMacro_ = false;
};
