#include "sqleditor/core/plsql/macrokeys.h"

#include <utility>

namespace {

constexpr std::chrono::microseconds kDay = std::chrono::hours(24);

} // namespace

MacroKeys::MacroKeys(QString keys, QStringList texts, Clock clock)
    : keys_(std::move(keys)), texts_(std::move(texts)), clock_(std::move(clock))
{
}

bool MacroKeys::press(const QString& text, QList<Insert>& out)
{
    const QChar key = text.size() == 1 ? text.at(0) : QChar();
    const qsizetype index = key.isNull() ? -1 : keys_.indexOf(key);
    if (index < 0) {
        if (pending_ && !lastMacro_ && !text.isEmpty()) {
            out.append(Insert{QString(lastKey_), false});
            pending_ = false;
        }
        return false;
    }
    const std::chrono::microseconds now = clock_();
    if (!pending_) {
        pending_ = true;
        lastKey_ = key;
        currNow_ = now;
        lastMacro_ = false;
    } else if (key != lastKey_) {
        if (!lastMacro_)
            out.append(Insert{QString(lastKey_), false});
        lastKey_ = key;
        currNow_ = now - kDay;
        lastMacro_ = false;
    } else if (now - currNow_ > holdTime) {
        if (index < texts_.size())
            out.append(Insert{texts_.at(index), true});
        currNow_ = now + kDay;
        lastMacro_ = true;
    }
    return true;
}

void MacroKeys::release(bool onlyAltOrCtrl, QList<Insert>& out)
{
    if (onlyAltOrCtrl || !pending_)
        return;
    if (!lastMacro_)
        out.append(Insert{QString(lastKey_), false});
    pending_ = false;
    lastKey_ = QChar();
    lastMacro_ = false;
}
