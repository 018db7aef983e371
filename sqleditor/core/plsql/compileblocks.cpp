#include "sqleditor/core/plsql/compileblocks.h"

#include "sqleditor/core/shell/texthelpers.h"

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool endsBlock(const QString& line)
{
    return line.startsWith(QLatin1Char('/')) && !line.startsWith(QLatin1String("/*"));
}

bool isBlank(const QString& line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

QList<CompileBlock> splitBlocks(const QStringList& lines)
{
    QList<CompileBlock> blocks;
    CompileBlock block;
    bool trigger = false;
    bool beginFound = false;
    const auto finish = [&](int nextBase) {
        if (!block.editorLines.isEmpty()) {
            block.text = f_venPodpicje(block.text);
            blocks.append(std::move(block));
        }
        block = CompileBlock();
        block.base = nextBase;
        trigger = false;
        beginFound = false;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (endsBlock(line)) {
            finish(i + 1);
            continue;
        }
        if (isBlank(line))
            continue;
        const QString upper = line.toUpper();
        if (upper.contains(QLatin1String("TRIGGER")))
            trigger = true;
        if (trigger && !beginFound && upper.contains(QLatin1String("BEGIN"))) {
            block.triggerOffset = int(block.editorLines.size());
            beginFound = true;
        }
        block.text += line;
        block.text += kCrLf;
        block.editorLines.append(i);
    }
    finish(int(lines.size()));
    return blocks;
}

QStringList editorLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

QString lastnik(const QStringList& lines, const QString& connUser)
{
    for (int i = 0; i < std::min<qsizetype>(2, lines.size()); ++i) {
        const qsizetype dot = lines.at(i).indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        const QString before = lines.at(i).left(dot);
        qsizetype blank = before.size() - 1;
        while (blank >= 0 && !before.at(blank).isSpace())
            --blank;
        QString owner = before.mid(blank + 1).left(100);
        if (owner.size() >= 2 && owner.startsWith(QLatin1Char('"')) && owner.endsWith(QLatin1Char('"')))
            owner = owner.mid(1, owner.size() - 2);
        else
            owner = owner.toUpper();
        return owner.isEmpty() ? connUser.toUpper() : owner;
    }
    return connUser.toUpper();
}

void CompileErrors::clear()
{
    errors_.clear();
    current_ = 1;
    block_ = nullptr;
}

void CompileErrors::startBlock(const CompileBlock& block)
{
    block_ = &block;
    started_ = false;
    current_ = 1;
}

bool CompileErrors::take(const ErrorRow& row)
{
    if (block_ == nullptr || count() >= maxErrors)
        return false;
    if (!started_) {
        started_ = true;
        object_ = row.object;
        lastDdlTime_ = row.lastDdlTime;
        // The trigger offset applies to the triggers, not to packages that mention one.
        offset_ = row.object.startsWith(QLatin1String("PCK")) ? 0 : block_->triggerOffset;
    } else if (row.object != object_ || row.lastDdlTime != lastDdlTime_) {
        return false;
    }
    TNapake error;
    error.objekt = row.object;
    error.vrsta = editorLineOf(*block_, row.line, offset_) + 1;
    error.kolona = row.position;
    error.napaka = row.text;
    errors_.append(std::move(error));
    return true;
}

const TNapake& CompileErrors::step(int by)
{
    current_ = std::clamp(current_ + by, 1, std::max(1, count()));
    return errors_.at(current_ - 1);
}

QString CompileErrors::describe(const TNapake& error)
{
    return QString::number(error.vrsta) + QLatin1Char('/') + QString::number(error.kolona) +
           QLatin1String("   ") + error.napaka;
}

int CompileErrors::editorLineOf(const CompileBlock& block, int serverLine, int triggerOffset)
{
    if (block.editorLines.isEmpty())
        return block.base;
    const qsizetype index = std::clamp<qsizetype>(qsizetype(serverLine) - 1 + triggerOffset, 0,
                                                  block.editorLines.size() - 1);
    return block.editorLines.at(index);
}
