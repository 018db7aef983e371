#include "sqleditor/core/sysparams/paramrules.h"

#include <QDate>
#include <QRegularExpression>

namespace sysparams {

namespace {

bool isInteger(const QString& value)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(value).hasMatch())
        return false;
    bool fits = false;
    value.toLongLong(&fits);
    return fits;
}

bool isDate(const QString& value, const QString& dateFormat)
{
    if (QDate::fromString(value, dateFormat).isValid())
        return true;
    // Days and months may be written with one digit ("1.1.2011" for "dd.MM.yyyy").
    QString relaxed = dateFormat;
    relaxed.replace(QStringLiteral("dd"), QStringLiteral("d")).replace(QStringLiteral("MM"), QStringLiteral("M"));
    return QDate::fromString(value, relaxed).isValid();
}

} // namespace

ValueFields valueFields(const QString& entryDefinition)
{
    return {entryDefinition.contains(QLatin1Char('1')), entryDefinition.contains(QLatin1Char('2')),
            entryDefinition.contains(QLatin1Char('3')), entryDefinition.contains(QLatin1Char('M'))};
}

QStringList checkValue(const QString& value, const QString& type, const QString& allowed, const QString& dateFormat)
{
    QStringList messages;
    if (value.isEmpty())
        return messages;
    const bool typeFits = type == QLatin1String("N")   ? isInteger(value)
                          : type == QLatin1String("D") ? isDate(value, dateFormat)
                                                       : true;
    if (!typeFits)
        messages.append(QStringLiteral("Vrednost:  '") + value + QStringLiteral("'   ni tipa ") + type
                        + QStringLiteral("!"));
    QStringList choices;
    for (const QString& choice : allowed.split(QLatin1Char(','))) {
        if (!choice.trimmed().isEmpty())
            choices.append(choice.trimmed());
    }
    if (!choices.isEmpty() && !choices.contains(value.trimmed()))
        messages.append(QStringLiteral("Vrednost:  '") + value + QStringLiteral("'  ni v definiranih vrednostih!"));
    return messages;
}

CopyAction copyAction(const Definition& master, const std::optional<Definition>& partner)
{
    if (!partner)
        return CopyAction::Insert;
    return *partner == master ? CopyAction::Nothing : CopyAction::Update;
}

} // namespace sysparams
