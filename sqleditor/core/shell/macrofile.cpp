#include "sqleditor/core/shell/macrofile.h"

#include "platform/text/textfile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString lineBreak = QStringLiteral("\r\n");

} // namespace

QStringList macroTextLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

MacroFile MacroFile::parse(const QStringList& lines)
{
    MacroFile file;
    enum class Kind { None, Shortcut, Popup } current = Kind::None;
    QStringList text;
    auto finish = [&] {
        if (current == Kind::Shortcut)
            file.shortcuts.last().text = text.join(lineBreak);
        else if (current == Kind::Popup)
            file.popups.last().text = text.join(lineBreak);
        text.clear();
    };
    for (const QString& line : lines) {
        if (line.startsWith(u'#')) {
            finish();
            file.shortcuts.append({line.mid(1), {}});
            current = Kind::Shortcut;
        } else if (line.startsWith(u'/')) {
            finish();
            file.popups.append({line.mid(1), {}});
            current = Kind::Popup;
        } else if (current == Kind::None) {
            file.looseLines.append(line);
        } else {
            text.append(line);
        }
    }
    finish();
    return file;
}

QStringList MacroFile::lines() const
{
    QStringList out = looseLines;
    for (const ShortcutMacro& macro : shortcuts) {
        out.append("#" + macro.key);
        out.append(macroTextLines(macro.text));
    }
    for (const PopupMacro& macro : popups) {
        out.append("/" + macro.caption);
        out.append(macroTextLines(macro.text));
    }
    return out;
}

namespace {

bool startsMacro(const QString& line)
{
    return line.startsWith(u'#') || line.startsWith(u'/');
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// The first line of the macro's text that would start another macro, or a line break in its name.
std::optional<MacroProblem> problemOf(MacroProblem::Kind kind, const QString& name, const QString& text)
{
    if (hasLineBreak(name))
        return MacroProblem{kind, name, 0, name};
    const QStringList lines = macroTextLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (startsMacro(lines.at(i)))
            return MacroProblem{kind, name, int(i + 1), lines.at(i)};
    return std::nullopt;
}

} // namespace

std::optional<MacroProblem> MacroFile::unwritable() const
{
    for (const QString& line : looseLines)
        if (startsMacro(line) || hasLineBreak(line))
            return MacroProblem{MacroProblem::Kind::Loose, line, 0, line};
    for (const ShortcutMacro& macro : shortcuts)
        if (auto problem = problemOf(MacroProblem::Kind::Shortcut, macro.key, macro.text))
            return problem;
    for (const PopupMacro& macro : popups)
        if (auto problem = problemOf(MacroProblem::Kind::Popup, macro.caption, macro.text))
            return problem;
    return std::nullopt;
}

std::optional<MacroFile> MacroFile::load(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    try {
        return parse(TextFile::load(path).lines);
    } catch (const TextFileError&) {
        return std::nullopt;
    }
}

void MacroFile::save(const QString& path) const
{
    TextFile::save(path, lines());
}
