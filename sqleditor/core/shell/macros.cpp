#include "sqleditor/core/shell/macros.h"

#include "sqleditor/core/shell/macrofile.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

void parseEditorMacros(const MacroTables& tables, const QStringList& currMacros)
{
    if (!tables.mcKeys.isEmpty() || tables.nrMacros != 0)
        return;
    const MacroFile file = MacroFile::parse(currMacros);
    for (const ShortcutMacro& macro : file.shortcuts) {
        if (macro.key.isEmpty())
            continue;
        if (tables.mcKeys.size() == maxShortcutMacros)
            break;
        tables.mcKeys.append(macro.key.at(0));
        tables.mcMacro.append(macro.text);
    }
    for (const PopupMacro& macro : file.popups) {
        if (tables.nrMacros == maxPopupMacros)
            break;
        tables.mcMacroHeader.append(macro.caption.left(maxPopupCaption));
        tables.stMacro.append(macro.text);
        ++tables.nrMacros;
    }
}

void preberiMacroTipke(const MacroTables& tables, const QStringList& currMacros, QObject* editForma,
                       QMenu* pmMacros, const std::function<void(int)>& onMacro)
{
    parseEditorMacros(tables, currMacros);
    for (int j = 1; j <= tables.nrMacros; ++j) {
        auto* item = new QAction(tables.mcMacroHeader.at(j - 1), editForma);
        item->setObjectName("Macro" + QString::number(j));
        QObject::connect(item, &QAction::triggered, item, [onMacro, j] { onMacro(j); });
        pmMacros->addAction(item);
    }
}

QString prepareInsertTemplate(bool newline, const QString& niz, const QString& clipboard,
                              const QString& newLine)
{
    const QString word = clipboard.isEmpty() || clipboard.size() > 10 ? QStringLiteral("?") : clipboard;
    const QString capitalised = word.left(1).toUpper() + word.mid(1);
    QString text;
    text.reserve(niz.size());
    for (qsizetype i = 0; i < niz.size(); ++i) {
        if (niz.at(i) == u':' && i + 1 < niz.size() && niz.at(i + 1) == u'?') {
            text += i > 0 && niz.at(i - 1) == u' ' ? word : capitalised;
            ++i;
        } else {
            text += niz.at(i);
        }
    }
    const QString around = newline ? newLine : QString();
    return around + text + around;
}

QString prepareInsertTemplate(bool newline, const QString& niz)
{
    return prepareInsertTemplate(newline, niz, getClipboard(), QStringLiteral("\r"));
}

QString clipboardWord(const QString& clipboardText)
{
    return clipboardText.size() > 10 ? QString() : clipboardText;
}

QString getClipboard()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard == nullptr ? QString() : clipboardWord(clipboard->text());
}

QString brezNL(const QString& niz)
{
    return QString(niz).replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
}
