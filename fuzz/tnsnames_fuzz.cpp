// tnsnames.ora: any text gives well-formed aliases, and a file of entries with stray text between them gives
// exactly the aliases of its entries.
#include "fuzz/fuzzsupport.h"

#include "platform/oracle/tnsnames.h"

#include <algorithm>

namespace {

// Any text: each alias once, upper case, without blanks or the characters of the file's syntax.
void anyText(const QString& text)
{
    const QStringList aliases = oracle::parseTnsAliases(text);
    for (const QString& alias : aliases) {
        fuzz::expect(!alias.isEmpty() && alias == alias.toUpper(), "an alias is upper case and not empty");
        fuzz::expect(std::none_of(alias.begin(), alias.end(),
                                  [](QChar c) { return c.isSpace() || QStringLiteral("()=#,").contains(c); }),
                     "an alias holds no blank and no syntax character");
        fuzz::expect(aliases.count(alias) == 1, "each alias is listed once");
    }
}

QString pick(FuzzedDataProvider& provider, const QString& characters, size_t maxLength)
{
    QString text;
    const size_t length = provider.ConsumeIntegralInRange<size_t>(0, maxLength);
    for (size_t i = 0; i < length; ++i)
        text += characters.at(provider.ConsumeIntegralInRange<qsizetype>(0, characters.size() - 1));
    return text;
}

QString aliasName(FuzzedDataProvider& provider)
{
    static const QString first = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_");
    static const QString rest = first + QStringLiteral(".-$");
    return pick(provider, first, 1).leftJustified(1, u'X') + pick(provider, rest, 12);
}

// A parenthesised value with nested values, comments and line breaks inside.
QString value(FuzzedDataProvider& provider, int depth)
{
    QString text = QStringLiteral("(");
    while (provider.remaining_bytes() > 0 && !provider.ConsumeBool()) {
        switch (provider.ConsumeIntegralInRange(0, 3)) {
        case 0:
            text += pick(provider, QStringLiteral("ABCxyz019=._ \t\r\n"), 16);
            break;
        case 1:
            text += QStringLiteral("# ") + pick(provider, QStringLiteral("(()))=x "), 8) + QStringLiteral("\n");
            break;
        default:
            if (depth < 4)
                text += value(provider, depth + 1);
        }
    }
    return text + QStringLiteral(")");
}

// Entries "A, B = (...)" with stray ")", stray words and comments between them.
void entries(FuzzedDataProvider& provider)
{
    QString text;
    QStringList expected;
    while (provider.remaining_bytes() > 0) {
        switch (provider.ConsumeIntegralInRange(0, 3)) {
        case 0:
            text += QStringLiteral(")");
            break;
        case 1:
            text += QStringLiteral("\n") + pick(provider, QStringLiteral("stray words.\t "), 16)
                    + QStringLiteral("\n");
            break;
        case 2:
            text += QStringLiteral("\n# ") + pick(provider, QStringLiteral("A=(x)# "), 12) + QStringLiteral("\n");
            break;
        default: {
            QStringList names{aliasName(provider)};
            while (names.size() < 3 && provider.ConsumeBool())
                names.append(aliasName(provider));
            text += QStringLiteral("\n") + names.join(QStringLiteral(", ")) + QStringLiteral(" =")
                    + (provider.ConsumeBool() ? QStringLiteral("\n  ") : QStringLiteral(" ")) + value(provider, 0);
            for (const QString& name : names)
                if (name.toUpper() != QLatin1String("IFILE") && !expected.contains(name.toUpper()))
                    expected.append(name.toUpper());
        }
        }
    }
    fuzz::expect(oracle::parseTnsAliases(text) == expected, "every entry's aliases are read, and nothing else");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyText(QString::fromUtf8(fuzz::bytesOf(data, size)));
    FuzzedDataProvider provider(data, size);
    entries(provider);
    return 0;
}
